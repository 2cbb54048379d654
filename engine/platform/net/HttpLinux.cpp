#include "engine/platform/net/HttpLinux.h"

#include <strings.h>

#include <algorithm>
#include <atomic>

#include "engine/core/Warning.h"
#include "engine/platform/net/CurlLibrary.h"

namespace Gantry {
namespace {

// Only for calls on a handle that curl made: the library is open then.
const CurlLibrary& Curl() {
    return *CurlLibrary::Get();
}

int32_t ToNetworkError(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return kHttpErrorTimedOut;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return kHttpErrorUnsupportedUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kHttpErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            return kHttpErrorCannotConnect;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return kHttpErrorConnectionLost;
        case CURLE_PEER_FAILED_VERIFICATION:
            return kHttpErrorServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return kHttpErrorSecureConnectionFailed;
        default:
            return kHttpErrorUnknown;
    }
}

// A header text goes out only when it splits at ':' into exactly a name and
// a value (a value holding ':' is not sent), and holds no line breaks, which
// would let a value smuggle in further header lines.
bool IsSendableHeader(const std::string& header) {
    return std::count(header.begin(), header.end(), ':') == 1 &&
           header.find_first_of("\r\n") == std::string::npos && header.find('\0') == std::string::npos;
}

// Headers that carry credentials: sent only to the request's own origin.
bool IsCredentialHeader(const std::string& header) {
    const std::string name = header.substr(0, header.find(':'));
    return strcasecmp(name.c_str(), "Authorization") == 0 || strcasecmp(name.c_str(), "Cookie") == 0 ||
           strcasecmp(name.c_str(), "Proxy-Authorization") == 0;
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Origin {
    std::string scheme, host, port;
    bool valid = false;
};

Origin ParseOrigin(const std::string& url) {
    Origin o;
    const CurlLibrary* curl = CurlLibrary::Get();
    CURLU* u = curl != nullptr ? curl->Url() : nullptr;
    if (u == nullptr) return o;
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl->UrlSet(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl->UrlGet(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl->UrlGet(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl->UrlGet(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        o.scheme = scheme;
        o.host = host;
        for (char& c : o.host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        o.port = port;
        o.valid = true;
    }
    curl->Free(scheme);
    curl->Free(host);
    curl->Free(port);
    curl->UrlCleanup(u);
    return o;
}

}  // namespace

bool IsSameHttpOrigin(const std::string& a, const std::string& b) {
    const Origin x = ParseOrigin(a), y = ParseOrigin(b);
    return x.valid && y.valid && x.scheme == y.scheme && x.host == y.host && x.port == y.port;
}

int32_t CheckHttpRedirect(const std::string& from, const std::string& to) {
    const Origin x = ParseOrigin(from), y = ParseOrigin(to);
    if (!y.valid || (y.scheme != "http" && y.scheme != "https")) return kHttpErrorUnsupportedUrl;
    if (x.scheme == "https" && y.scheme == "http") return kHttpErrorInsecureRedirect;
    return 0;
}

bool RestrictToWebProtocols(const CurlLibrary& curl, void* handle) {
    CURL* easy = static_cast<CURL*>(handle);
    // The library is opened at run time and may be older than these headers:
    // an option it does not know is refused, not applied, so each is checked.
#if LIBCURL_VERSION_NUM >= 0x075500
    if (curl.EasySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK) return true;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    const long mask = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    const bool set = curl.EasySetopt(easy, CURLOPT_PROTOCOLS, mask) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
#pragma GCC diagnostic pop
#endif
    return set;
}

HttpRequestLinux::HttpRequestLinux(const HttpRequest& request, void* multi)
    : HttpRequest(request), m_multi(multi) {}

HttpRequestLinux::~HttpRequestLinux() {
    if (m_handle != nullptr) {
        if (m_added) Curl().MultiRemoveHandle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(m_handle));
        Curl().EasyCleanup(static_cast<CURL*>(m_handle));
    }
    if (m_headerList != nullptr) Curl().SlistFreeAll(m_headerList);
}

void HttpRequestLinux::CreateResponse() {
    m_response = std::make_unique<HttpResponse>();
}

size_t HttpRequestLinux::OnData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequestLinux*>(self);
    const size_t n = size * count;
    if (request->m_discardBody) return n;
    std::vector<uint8_t>& body = request->m_response->body;
    // Checked on the decoded bytes as they arrive: a small compressed reply
    // never gets to grow past the limit in memory.
    if (n > request->m_maxBodySize || body.size() > request->m_maxBodySize - n) {
        request->m_bodyTooLarge = true;
        return 0;  // anything but n stops the transfer
    }
    request->m_response->AppendBody(data, n);
    return n;
}

void HttpRequestLinux::SetHeaders(bool sameOrigin) {
    CURL* handle = static_cast<CURL*>(m_handle);
    // No "Expect: 100-continue" pause before larger bodies.
    curl_slist* list = Curl().SlistAppend(nullptr, "Expect:");
    for (const std::string& header : m_headers) {
        if (!IsSendableHeader(header) || (!sameOrigin && IsCredentialHeader(header))) continue;
        list = Curl().SlistAppend(list, header.c_str());
    }
    Curl().EasySetopt(handle, CURLOPT_HTTPHEADER, list);
    Curl().SlistFreeAll(m_headerList);
    m_headerList = list;
    Curl().EasySetopt(handle, CURLOPT_COOKIE,
                      sameOrigin && !m_cookieText.empty() ? m_cookieText.c_str() : nullptr);
}

void HttpRequestLinux::Start() {
    CreateResponse();
    // No multi handle: curl could not be opened.
    CURL* handle = m_multi != nullptr ? Curl().EasyInit() : nullptr;
    m_handle = handle;
    if (handle == nullptr) {
        Fail(0);
        return;
    }
    m_currentUrl = m_url;
    // Only the web: a URL from outside must not reach files or other protocols.
    // Refused, the request completes as one whose connection could not be made.
    if (!RestrictToWebProtocols(Curl(), handle)) {
        // The library does not change while the game runs: said once.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            WarningPrint("Gantry: this libcurl cannot be limited to http and https; requests refused\n");
        Fail(0);
        return;
    }
    Curl().EasySetopt(handle, CURLOPT_URL, m_url.c_str());
    Curl().EasySetopt(handle, CURLOPT_PRIVATE, this);
    Curl().EasySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    Curl().EasySetopt(handle, CURLOPT_TIMEOUT, static_cast<long>(m_timeout));
    Curl().EasySetopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().EasySetopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Redirects are followed here, hop by hop, so that each one is checked
    // and cookies and credentials stay with the origin they were meant for.
    Curl().EasySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().EasySetopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    Curl().EasySetopt(handle, CURLOPT_WRITEFUNCTION, &HttpRequestLinux::OnData);
    Curl().EasySetopt(handle, CURLOPT_WRITEDATA, this);

    switch (m_method) {
        case kHttpPost:
        case kHttpPut:
            m_sentBody.resize(m_body.size());
            ReadBody(m_sentBody.data(), m_sentBody.size(), true);
            Curl().EasySetopt(handle, CURLOPT_POST, 1L);
            Curl().EasySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(m_sentBody.size()));
            Curl().EasySetopt(handle, CURLOPT_POSTFIELDS,
                              m_sentBody.empty() ? "" : (const char*)m_sentBody.data());
            if (m_method == kHttpPut) Curl().EasySetopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case kHttpDelete:
            Curl().EasySetopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
        default:
            Curl().EasySetopt(handle, CURLOPT_HTTPGET, 1L);
            break;
    }

    for (const std::string& cookie : m_cookies) {
        if (cookie.find_first_of("\r\n") != std::string::npos) continue;
        if (!m_cookieText.empty()) m_cookieText += ';';
        m_cookieText += cookie;
    }
    SetHeaders(true);

    if (Curl().MultiAddHandle(static_cast<CURLM*>(m_multi), handle) != CURLM_OK) {
        Fail(0);
        return;
    }
    m_added = true;
}

void HttpRequestLinux::Fail(int32_t status) {
    // A failed request delivers no partial body.
    m_finished = true;
    m_response->received = true;
    m_response->statusCode = status;
    m_response->body.clear();
    m_response->contentType.Clear();
}

bool HttpRequestLinux::FollowRedirect(long status, const char* target) {
    const std::string next = target;  // curl's text goes away with the next hop
    if (++m_redirects > kHttpMaxRedirects) {
        Fail(kHttpErrorTooManyRedirects);
        return false;
    }
    if (const int32_t refused = CheckHttpRedirect(m_currentUrl, next); refused != 0) {
        Fail(refused);
        return false;
    }
    CURL* handle = static_cast<CURL*>(m_handle);
    CURLM* multi = static_cast<CURLM*>(m_multi);
    Curl().MultiRemoveHandle(multi, handle);
    m_added = false;
    // As browsers do: 303 asks for the next page with GET, and so do 301 and
    // 302 after a POST; 307 and 308 repeat the request as it was.
    if ((status == 303 && m_method != kHttpGet) ||
        ((status == 301 || status == 302) && m_method == kHttpPost)) {
        m_method = kHttpGet;
        Curl().EasySetopt(handle, CURLOPT_CUSTOMREQUEST, nullptr);
        Curl().EasySetopt(handle, CURLOPT_HTTPGET, 1L);
    }
    m_currentUrl = next;
    Curl().EasySetopt(handle, CURLOPT_URL, m_currentUrl.c_str());
    SetHeaders(IsSameHttpOrigin(m_url, m_currentUrl));
    m_response->body.clear();
    m_response->contentType.Clear();
    if (Curl().MultiAddHandle(multi, handle) != CURLM_OK) {
        Fail(0);
        return false;
    }
    m_added = true;
    return true;
}

void HttpRequestLinux::OnTransferDone(int curlCode) {
    CURL* handle = static_cast<CURL*>(m_handle);
    if (m_bodyTooLarge) {
        Fail(kHttpErrorBodyTooLarge);
        return;
    }
    if (curlCode != CURLE_OK) {
        Fail(ToNetworkError(static_cast<CURLcode>(curlCode)));
        return;
    }
    long status = 0;
    Curl().EasyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    if (IsRedirectStatus(status) &&
        Curl().EasyGetinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
        FollowRedirect(status, location);  // the next hop, or the request failed
        return;
    }
    m_finished = true;
    m_response->received = true;
    m_response->statusCode = static_cast<int32_t>(status);
    char* type = nullptr;
    if (Curl().EasyGetinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
        m_response->contentType = type;
}

HttpClientLinux::HttpClientLinux() = default;

HttpClientLinux::~HttpClientLinux() {
    m_inFlight.clear();  // each request takes its handle out of the multi handle
    if (m_multi != nullptr) Curl().MultiCleanup(static_cast<CURLM*>(m_multi));
}

void HttpClientLinux::Send(const HttpRequest& request) {
    // curl is opened by the first request, not by a client made early.
    if (m_multi == nullptr && !m_curlTried) {
        m_curlTried = true;
        if (const CurlLibrary* curl = CurlLibrary::Get()) m_multi = curl->MultiInit();
    }
    auto copy = std::make_unique<HttpRequestLinux>(request, m_multi);
    for (const std::string& cookie : m_cookies) copy->AddCookie(cookie);
    HttpRequestLinux* started = copy.get();
    m_inFlight.push_back(std::move(copy));
    started->Start();
}

void HttpClientLinux::Update() {
    if (m_inFlight.empty()) return;
    CURLM* multi = static_cast<CURLM*>(m_multi);
    if (multi != nullptr) {
        int running = 0;
        Curl().MultiPerform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = Curl().MultiInfoRead(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            HttpRequestLinux* request = nullptr;
            Curl().EasyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
            if (request != nullptr) request->OnTransferDone(message->data.result);
        }
    }

    // Deliver in order, each request still in flight during its callback. A
    // callback may Send again (a later Update delivers that) or Update again:
    // a request already taken by an Update is left to that Update alone.
    std::vector<HttpRequestLinux*> finished;
    for (const auto& request : m_inFlight) {
        if (request->IsFinished() && !request->IsTaken()) {
            request->Take();
            finished.push_back(request.get());
        }
    }
    for (HttpRequestLinux* request : finished) {
        request->NotifyComplete();
        auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                               [request](const auto& held) { return held.get() == request; });
        if (it != m_inFlight.end()) m_inFlight.erase(it);  // deletes it, its response with it
    }
}

std::unique_ptr<HttpClient> HttpClient::Create() {
    return std::make_unique<HttpClientLinux>();
}

void HttpClient::PlatformInit(HttpClient* /*client*/) {}

}  // namespace Gantry
