/*
 * Fetches a signed, encrypted configuration by name and hands its decrypted text to a callback. A
 * JSON document over HTTP or a set of DNS TXT records yields Base64 data and signature; from there
 * both paths are one: decode, ask the caller's test whether the signature is new, check it against
 * the data, then decrypt. Start only sends the first request, so Update must be called repeatedly
 * to drive the network client and advance the RSA work in slices. The key and cipher are shared by
 * the fetchers and built from settings on first use.
 */
#include "engine/services/RemoteConfig.h"

#include <cstdio>
#include <cstring>

#include <json/value.h>

#include "config/Deployment.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/crypto/Base64.h"
#include "engine/core/crypto/Sha2.h"
#include "engine/core/io/JsonReader.h"
#include "engine/platform/net/DnsClient.h"
#include "engine/platform/net/DnsMessage.h"
#include "engine/platform/net/Http.h"

namespace Gantry {

namespace {

// Given to each ContinueApply call, so a longer RSA operation spreads over several Update calls.
constexpr uint32_t kVerifyBudgetMicroseconds = 500;

std::unique_ptr<RsaPublicKey> g_key;
std::unique_ptr<AesCbcCipher> g_cipher;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters that are not hex digits are skipped, so separators may stand between digits. "ABC"
// has three digits, so high starts at 0 and the result is 0A BC.
std::vector<uint8_t> HexBytes(const std::string& text) {
    std::vector<uint8_t> out;
    int high = -1;
    // An odd digit count reads as if a leading zero were there.
    size_t digits = 0;
    for (char c : text)
        if (HexDigit(c) >= 0) ++digits;
    if (digits % 2 == 1) high = 0;
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    return out;
}

}  // namespace

const RsaPublicKey& GetRemoteConfigKey() {
    if (!g_key) {
        std::vector<uint8_t> modulus = HexBytes(Tunemoor::Config::Get("REMOTE_CONFIG_RSA_MODULUS"));
        std::vector<uint8_t> exponent = HexBytes(Tunemoor::Config::Get("REMOTE_CONFIG_RSA_EXPONENT"));
        g_key =
            std::make_unique<RsaPublicKey>(modulus.data(), modulus.size(), exponent.data(), exponent.size());
    }
    return *g_key;
}

// Unlike the RSA settings, the key and IV are used as raw characters, not hexadecimal.
const AesCipher& GetRemoteConfigCipher() {
    if (!g_cipher) {
        std::string key = Tunemoor::Config::Get("AES_KEY");
        std::string iv = Tunemoor::Config::Get("AES_IV");
        // Cut or zero-filled to the exact sizes, because SetKey gets bare pointers and no lengths.
        key.resize(kAesKeySize, '\0');
        iv.resize(kAesBlockSize, '\0');
        g_cipher = std::make_unique<AesCbcCipher>();
        g_cipher->SetKey(key.data(), iv.data());
    }
    return *g_cipher;
}

// References handed out earlier by the two getters dangle after this call.
void ResetRemoteConfigCrypto() {
    g_key.reset();
    g_cipher.reset();
}

// The signature must point at kRemoteConfigSignatureSize bytes, as no length comes with it.
bool VerifyRemoteConfig(const uint8_t* data, size_t length, const uint8_t* signature) {
    if (data == nullptr || length == 0 || signature == nullptr) return false;
    uint8_t digest[kSha512DigestSize];
    Sha512Digest(data, length, digest);
    return GetRemoteConfigKey().VerifySha512(signature, kRemoteConfigSignatureSize, digest);
}

bool DecryptRemoteConfig(const uint8_t* data, size_t length, std::string& text) {
    if (data == nullptr || length == 0) return false;
    // A last partial block decrypts as if zero-filled; the text keeps the data's length.
    text.assign(length, '\0');
    GetRemoteConfigCipher().DecryptInPlace(data, length, text.data());
    // The first zero byte ends the text, wherever it stands; without one the full data length is
    // kept. Data that decrypts to a leading zero gives an empty text and still answers true.
    size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return true;
}

// The state is settled before the callback runs, so a callback that reads GetState sees
// kFetcherFailed.
void RemoteConfigFetcher::Fail() {
    m_state = kFetcherFailed;
    m_verification.reset();
    m_callback.Invoke(kRemoteConfigFailed, m_name, nullptr, nullptr, nullptr, 0, 0);
}

void RemoteConfigFetcher::BeginFetch(const AsciiString& name, const SignatureTest& test,
                                     const RemoteConfigCallback& callback) {
    m_test = test;
    m_callback = callback;
    m_name = name;
    m_expiry = 0;
    m_state = kFetcherRunning;
    // A half-done verification of an earlier fetch must go, or CdnConfigFetcher::OnResponse would
    // ignore the new reply.
    m_verification.reset();
}

void RemoteConfigFetcher::DecodeAndVerify(const std::string& dataText, const char* signatureText) {
    m_data.assign(dataText.size() + 1, 0);
    m_signature.assign(std::strlen(signatureText) + 1, 0);
    int dataLength = Base64Decode(dataText.c_str(), m_data.data(), m_data.size());
    int signatureLength = Base64Decode(signatureText, m_signature.data(), m_signature.size());
    // The buffers were sized by the encoded text, so they shrink to what was decoded. A zero or
    // negative result leaves them empty, which BeginVerification refuses.
    m_data.resize(dataLength > 0 ? static_cast<size_t>(dataLength) : 0);
    m_signature.resize(signatureLength > 0 ? static_cast<size_t>(signatureLength) : 0);
    BeginVerification();
}

void RemoteConfigFetcher::BeginVerification() {
    // The exact size matters because the test below gets only a pointer and reads it as 128 bytes.
    if (m_data.empty() || m_signature.size() != kRemoteConfigSignatureSize) {
        Fail();
        return;
    }
    // Asked before the RSA work, so an unchanged configuration costs no verification. The report
    // still carries the new expiry.
    if (!m_test.Invoke(m_signature.data())) {
        m_state = kFetcherUnchanged;
        m_callback.Invoke(kRemoteConfigUnchanged, m_name, nullptr, nullptr, nullptr, 0, m_expiry);
        return;
    }
    m_verification = GetRemoteConfigKey().BeginApply(m_signature.data(), m_signature.size());
}

void RemoteConfigFetcher::ContinueVerification() {
    // Update calls this whether or not anything is pending; without a verification there is
    // nothing to do.
    if (m_state != kFetcherRunning || !m_verification) return;
    if (!GetRemoteConfigKey().ContinueApply(*m_verification, kVerifyBudgetMicroseconds)) return;
    uint8_t digest[kSha512DigestSize];
    Sha512Digest(m_data.data(), m_data.size(), digest);
    // The operation is handed over here, and the digest is computed only once the stepwise part is
    // complete.
    bool verified = GetRemoteConfigKey().FinishVerifySha512(std::move(m_verification), digest);
    std::string text;
    // The order counts: decryption runs only when the signature matched.
    if (!verified || !DecryptRemoteConfig(m_data.data(), m_data.size(), text)) {
        Fail();
        return;
    }
    // The callback gets the data still encrypted, beside the decrypted text. The text pointer is
    // to a local string, so it must be copied if it is needed after the call.
    m_callback.Invoke(kRemoteConfigUpdated, m_name, text.c_str(), m_signature.data(), m_data.data(),
                      static_cast<int32_t>(m_data.size()), m_expiry);
}

// ---- HTTP -------------------------------------------------------------------

CdnConfigFetcher::CdnConfigFetcher() : m_client(HttpClient::Create()) {}

// Defined here because the header only forward-declares HttpClient, and unique_ptr needs the full
// type to delete it.
CdnConfigFetcher::~CdnConfigFetcher() = default;

// For example 0 gives 60, 600 stays 600 and 86400 gives 3600.
uint32_t CdnConfigFetcher::ClampExpire(uint32_t seconds) {
    if (seconds <= 60) return 60;
    if (seconds >= 3600) return 3600;
    return seconds;
}

void CdnConfigFetcher::Start(const AsciiString& name, const SignatureTest& test,
                             const RemoteConfigCallback& callback) {
    BeginFetch(name, test, callback);
    std::string url = Tunemoor::Config::Get("REMOTE_CONFIG_CDN_URL");
    url += name.View();
    // No dot is added, so a name must bring its own: "main." becomes "main.json".
    url += "json";
    HttpRequest request(url, kHttpGet);
    request.SetCallback(HttpCallback(this, &CdnConfigFetcher::OnResponse));
    m_client->Send(request);
}

void CdnConfigFetcher::Update() {
    // The client goes first, so a response delivered here gets its first verification slice in the
    // same call.
    m_client->Update();
    ContinueVerification();
}

void CdnConfigFetcher::OnResponse(HttpRequest* /*request*/, HttpResponse* response) {
    // A reply counts only while the fetch runs and no verification has begun.
    if (m_state != kFetcherRunning || m_verification) return;
    if (response == nullptr || response->GetStatusCode() != 200 || response->body.empty()) {
        Fail();
        return;
    }
    JsonObjectReader document;
    const char* body = reinterpret_cast<const char*>(response->body.data());
    if (!document.Parse(std::string_view(body, response->body.size()))) {
        Fail();
        return;
    }
    // No text is longer than the document holding it.
    std::string dataText = document.GetString("data", response->body.size());
    std::string signatureText = document.GetString("signature", response->body.size());
    const Json::Value* found = document.Find("expire");
    // A missing "expire" becomes JSON null, which is neither number nor bool and so fails below.
    const Json::Value& expire = found != nullptr ? *found : Json::Value::nullSingleton();
    if (!document.Has("data") || !document.Has("signature") || document.HasBadMember() ||
        !(expire.isNumeric() || expire.isBool())) {
        Fail();
        return;
    }
    uint32_t seconds = 0;
    if (expire.isBool()) {
        seconds = expire.asBool() ? 1 : 0;
    } else if (expire.type() == Json::realValue) {
        double d = expire.asDouble();
        // Saturates, since converting an out-of-range double to uint32_t is undefined. 90.7 gives
        // 90 and -5.5 gives 0, later clamped to 60.
        seconds = d <= 0 ? 0 : d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
    } else if (expire.isInt64()) {
        // Integers keep their low 32 bits: -1 becomes 4294967295, which clamps to 3600.
        seconds = static_cast<uint32_t>(static_cast<uint64_t>(expire.asInt64()));
    } else {
        seconds = static_cast<uint32_t>(expire.asUInt64());
    }
    // Set before decoding, because DecodeAndVerify may report Unchanged at once and passes this
    // expiry.
    m_expiry = GetClock().WallSeconds() + ClampExpire(seconds);

    DecodeAndVerify(dataText, signatureText.c_str());
}

// ---- DNS TXT ----------------------------------------------------------------

DnsTxtConfigFetcher::~DnsTxtConfigFetcher() {
    DnsClient* client = DnsClient::FindInstance();
    if (client == nullptr) return;
    // Requests are matched by callback, so each of the two handlers needs its own removal.
    client->RemoveRequests(DnsCallback(this, &DnsTxtConfigFetcher::OnRootRecord));
    client->RemoveRequests(DnsCallback(this, &DnsTxtConfigFetcher::OnPieceRecord));
}

void DnsTxtConfigFetcher::Start(const AsciiString& name, const SignatureTest& test,
                                const RemoteConfigCallback& callback) {
    BeginFetch(name, test, callback);
    m_received = 0;
    m_count = -1;
    m_records.clear();
    Query(name, &DnsTxtConfigFetcher::OnRootRecord);
}

// Sends one TXT question; recursion is asked for so that the server resolves the name itself.
void DnsTxtConfigFetcher::Query(const AsciiString& owner, void (DnsTxtConfigFetcher::*handler)(DnsMessage*)) {
    DnsMessage query;
    query.flags = kDnsFlagRecursionDesired;
    DnsQuestion& question = query.AddQuestion();
    question.name = owner.ToStdString();
    question.type = kDnsTypeTxt;
    question.dnsClass = kDnsClassIn;
    DnsClient::GetInstance().AddRequest(query, DnsCallback(this, handler));
}

void DnsTxtConfigFetcher::Update() {
    DnsClient::GetInstance().Update();
    ContinueVerification();
}

void DnsTxtConfigFetcher::OnRootRecord(DnsMessage* reply) {
    if (reply == nullptr || reply->answers.empty()) {
        Fail();
        return;
    }
    const DnsRecord& answer = reply->answers.front();
    std::string text = DnsTxtRecord::GetText(answer);
    // The expiry follows the root record's TTL alone, without the clamp of the HTTP path.
    m_expiry = GetClock().WallSeconds() + static_cast<int64_t>(answer.ttl);

    m_rootParts.clear();
    size_t start = 0;
    // Splits at semicolons and drops empty parts, so "B;;2;abc" gives the same three parts as
    // "B;2;abc".
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) m_rootParts.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    if (m_rootParts.size() != 3) {
        Fail();
        return;
    }
    // The count as scanf's "%x" reads it: blanks, a sign and "0x" may lead,
    // and reading stops at the first character that is not a hex digit.
    unsigned int count = 0;
    // The count is hexadecimal: "10" means 16 pieces. "-1" reads as 4294967295 and is refused by
    // the limit, which also bounds the number of queries sent.
    if (std::sscanf(m_rootParts[1].CStr(), "%x", &count) != 1 || count > static_cast<uint32_t>(kMaxPieces)) {
        Fail();
        return;
    }
    m_baseName = m_rootParts[0];
    m_count = static_cast<int32_t>(count);
    // Both counters are set before the queries go out, because OnPieceRecord compares them to find
    // the last reply.
    m_received = 0;
    // The signature record shares the pieces' handler and is told apart later by its name. With a
    // count of 0 it is the only query, and the root's piece is the whole data.
    Query(m_baseName, &DnsTxtConfigFetcher::OnPieceRecord);
    for (int32_t i = 0; i < m_count; ++i) {
        AsciiString owner;
        owner.AppendInt(i);
        owner.AppendChar('.');
        owner.Append(m_baseName);
        Query(owner, &DnsTxtConfigFetcher::OnPieceRecord);
    }
}

void DnsTxtConfigFetcher::OnPieceRecord(DnsMessage* reply) {
    // Counted before any check, so empty replies count too. With 2 pieces the third reply is the
    // last, the signature being the extra one.
    ++m_received;
    bool last = m_received == m_count + 1;
    // After an empty reply the rest are only counted, and the failure is reported with the last
    // one, when no query of this fetch is still out.
    if (m_state == kFetcherMissingAnswer) {
        if (last) Fail();
        return;
    }
    if (m_state != kFetcherRunning) return;
    if (reply == nullptr || reply->answers.empty()) {
        if (last) {
            Fail();
        } else {
            m_state = kFetcherMissingAnswer;
        }
        return;
    }
    const DnsRecord& answer = reply->answers.front();
    // Kept under the answer's own name, since replies may come in any order.
    m_records[AsciiString(answer.name)] = AsciiString(DnsTxtRecord::GetText(answer));
    if (last) Assemble();
}

// Joins the root's piece and the numbered pieces in number order, whatever order they came in.
void DnsTxtConfigFetcher::Assemble() {
    std::string dataText = m_rootParts[2].ToStdString();
    for (int32_t i = 0; i < m_count; ++i) {
        AsciiString owner;
        owner.AppendInt(i);
        owner.AppendChar('.');
        owner.Append(m_baseName);
        auto found = m_records.find(owner);
        // A piece that came back under another name counts as missing. The size is checked before
        // appending, so a piece that would pass the limit is never added.
        if (found == m_records.end() || dataText.size() + found->second.Length() > kRemoteConfigMaxDataText) {
            Fail();
            return;
        }
        dataText += found->second.View();
    }
    auto signature = m_records.find(m_baseName);
    if (signature == m_records.end()) {
        Fail();
        return;
    }
    DecodeAndVerify(dataText, signature->second.CStr());
}

}  // namespace Gantry
