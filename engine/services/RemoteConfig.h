// Remote configuration: a JSON object published by the maker, encrypted with
// AES-128-CBC and signed with RSA-1024 over SHA-512, fetched from DNS TXT
// records or over HTTP. Both fetchers verify in steps of at most 500 us per
// frame and report once through the result callback.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/crypto/Aes.h"
#include "engine/core/crypto/Rsa.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class DnsMessage;
class HttpClient;
class HttpRequest;
class HttpResponse;

inline constexpr size_t kRemoteConfigSignatureSize = 128;
// Untrusted size: larger data texts are refused.
inline constexpr size_t kRemoteConfigMaxDataText = 96 * 1024;

enum RemoteConfigResult : int32_t {
    kRemoteConfigUnchanged = 0,
    kRemoteConfigUpdated = 1,
    kRemoteConfigFailed = 2
};

enum FetcherState : int32_t {
    kFetcherIdle = 0,
    kFetcherRunning = 1,
    kFetcherUnchanged = 3,
    kFetcherMissingAnswer = 4,
    kFetcherFailed = 5,
};

// True when the 128 signature bytes differ from the stored ones.
using SignatureTest = Delegate1<bool, const uint8_t*>;
// (kind, name, decrypted text, signature, data, data length, expiry in seconds since 1970).
using RemoteConfigCallback = Delegate<int32_t(int32_t, const AsciiString&, const char*, const uint8_t*,
                                              const uint8_t*, int32_t, int64_t)>;

// Built from the deployment settings REMOTE_CONFIG_RSA_MODULUS and
// REMOTE_CONFIG_RSA_EXPONENT (hexadecimal), on first use.
const RsaPublicKey& GetRemoteConfigKey();
// AES-128-CBC under the deployment settings AES_KEY and AES_IV.
const AesCipher& GetRemoteConfigCipher();
// Tests: the key and cipher are built again from the settings on next use.
void ResetRemoteConfigCrypto();

// Verifies the signature over the data at once.
bool VerifyRemoteConfig(const uint8_t* data, size_t length, const uint8_t* signature);
// The decrypted text, cut at its zero padding; false when there is no data.
bool DecryptRemoteConfig(const uint8_t* data, size_t length, std::string& text);

class RemoteConfigFetcher {
public:
    virtual ~RemoteConfigFetcher() = default;
    virtual void Start(const AsciiString& name, const SignatureTest& test,
                       const RemoteConfigCallback& callback) = 0;
    virtual void Update() = 0;

    int32_t GetState() const { return m_state; }

protected:
    // What every fetch starts from: nothing received, nothing verified.
    void BeginFetch(const AsciiString& name, const SignatureTest& test, const RemoteConfigCallback& callback);
    // Decodes the Base64 data and signature, then begins the verification.
    void DecodeAndVerify(const std::string& dataText, const char* signatureText);
    // Takes decoded signature and data: Unchanged when the signature is the
    // stored one, else begins the stepwise verification.
    void BeginVerification();
    // Continues a pending verification; reports Updated or Failed when done.
    void ContinueVerification();
    void Fail();

    int32_t m_state = kFetcherIdle;
    SignatureTest m_test;
    RemoteConfigCallback m_callback;
    int64_t m_expiry = 0;
    AsciiString m_name;
    std::vector<uint8_t> m_signature;
    std::vector<uint8_t> m_data;
    std::unique_ptr<RsaOperation> m_verification;
};

// Fetches "<base URL><name>json": {"data", "signature", "expire"}.
class CdnConfigFetcher final : public RemoteConfigFetcher {
public:
    CdnConfigFetcher();
    ~CdnConfigFetcher() override;

    void Start(const AsciiString& name, const SignatureTest& test,
               const RemoteConfigCallback& callback) override;
    void Update() override;
    void OnResponse(HttpRequest* request, HttpResponse* response);

    // "expire" as seconds of freshness, clamped to 60..3600.
    static uint32_t ClampExpire(uint32_t seconds);

private:
    std::unique_ptr<HttpClient> m_client;
};

// Reads the root TXT record "B;count-hex;first piece", then the signature
// record B and the pieces "0.B", "1.B", ... all at once.
class DnsTxtConfigFetcher final : public RemoteConfigFetcher {
public:
    static constexpr int32_t kMaxPieces = 255;

    DnsTxtConfigFetcher() = default;
    // Queries still out must not answer a fetcher that is gone.
    ~DnsTxtConfigFetcher() override;

    void Start(const AsciiString& name, const SignatureTest& test,
               const RemoteConfigCallback& callback) override;
    void Update() override;
    void OnRootRecord(DnsMessage* reply);
    void OnPieceRecord(DnsMessage* reply);

private:
    void Query(const AsciiString& owner, void (DnsTxtConfigFetcher::*handler)(DnsMessage*));
    void Assemble();

    int32_t m_received = 0;
    int32_t m_count = -1;
    std::vector<AsciiString> m_rootParts;
    AsciiString m_baseName;
    std::map<AsciiString, AsciiString, AsciiStringLess> m_records;
};

}  // namespace Gantry
