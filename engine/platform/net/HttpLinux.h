// HTTP over libcurl's multi interface. Transfers advance and complete only
// inside HttpClientLinux::Update, so callbacks run on the caller's thread.
// TLS peers and host names are always verified.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/net/Http.h"

struct curl_slist;

namespace Gantry {

struct CurlLibrary;

// Network error codes reported as the status of a failed request. They are
// negative, as callers expect of network failures.
enum HttpNetworkError : int32_t {
    kHttpErrorUnknown = -1,
    kHttpErrorTimedOut = -1001,
    kHttpErrorUnsupportedUrl = -1002,
    kHttpErrorCannotFindHost = -1003,
    kHttpErrorCannotConnect = -1004,
    kHttpErrorConnectionLost = -1005,
    kHttpErrorTooManyRedirects = -1007,
    // A redirect from https to plain http: the rest of the exchange would
    // travel in the clear.
    kHttpErrorInsecureRedirect = -1022,
    // The decoded reply body grew past the request's limit.
    kHttpErrorBodyTooLarge = -1103,
    kHttpErrorSecureConnectionFailed = -1200,
    kHttpErrorServerCertificateUntrusted = -1202,
};

// Redirects followed before a request fails.
inline constexpr int kHttpMaxRedirects = 10;

// Same scheme, host (any letter case) and port, default ports filled in.
// Cookies and credentials go only to the origin of the request's own URL.
bool IsSameHttpOrigin(const std::string& a, const std::string& b);
// A redirect may lead only to http or https, and never from https to http.
int32_t CheckHttpRedirect(const std::string& from, const std::string& to);  // 0 or a network error
// Limits a curl handle to http and https, by the protocol list where libcurl
// knows it (7.85 on) and by the older bit mask where it does not. False when
// neither took: the handle would reach files and every other protocol.
bool RestrictToWebProtocols(const CurlLibrary& curl, void* handle);

class HttpRequestLinux : public HttpRequest {
public:
    HttpRequestLinux(const HttpRequest& request, void* multi);
    ~HttpRequestLinux() override;

    void Start() override;
    void CreateResponse() override;

    bool IsFinished() const { return m_finished; }
    bool IsTaken() const { return m_taken; }  // collected for delivery by an Update
    void Take() { m_taken = true; }
    void* GetHandle() const { return m_handle; }  // the curl easy handle
    // Called by the client when curl reports the transfer done. A redirect
    // starts the next hop on the same handle instead of finishing.
    void OnTransferDone(int curlCode);

private:
    static size_t OnData(char* data, size_t size, size_t count, void* self);
    // The caller's headers; credentials and cookies only for the request's own origin.
    void SetHeaders(bool sameOrigin);
    // Starts the hop to the redirect target; false when the request failed instead.
    bool FollowRedirect(long status, const char* target);
    void Fail(int32_t status);

    void* m_multi;
    void* m_handle = nullptr;
    curl_slist* m_headerList = nullptr;
    std::vector<uint8_t> m_sentBody;
    std::string m_cookieText;
    std::string m_currentUrl;
    int m_redirects = 0;
    bool m_bodyTooLarge = false;
    bool m_finished = false;
    bool m_taken = false;
    bool m_added = false;
};

class HttpClientLinux : public HttpClient {
public:
    HttpClientLinux();
    ~HttpClientLinux() override;

    void Update() override;
    void Send(const HttpRequest& request) override;
    bool HasPendingRequests() const override { return !m_inFlight.empty(); }

private:
    void* m_multi = nullptr;  // the curl multi handle, made by the first Send
    bool m_curlTried = false;
    std::vector<std::unique_ptr<HttpRequestLinux>> m_inFlight;
};

}  // namespace Gantry
