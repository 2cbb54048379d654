// The engine's HTTP client interface. Requests complete asynchronously and
// are handed back only inside the owning client's Update, on the caller's
// thread. The request and response passed to a completion are valid only
// during the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class HttpRequest;

class HttpResponse {
public:
    int32_t GetStatusCode() const { return statusCode; }
    void AppendBody(const void* bytes, size_t length);
    size_t ReadBody(void* destination, size_t n, bool remove);
    // Takes the whole body off the response; the text is the body up to its
    // first zero byte. False, and the text untouched, when the body is empty.
    bool ReadBodyAsString(AsciiString& out);

    AsciiString contentType;
    std::vector<uint8_t> body;
    // 200 until completion; then the HTTP status, a negative network error
    // code, or 0 when no connection could be made.
    int32_t statusCode = 200;
    bool received = false;
};

using HttpCallback = Delegate2<void, HttpRequest*, HttpResponse*>;

enum HttpMethod : int32_t { kHttpGet = 0, kHttpPost = 1, kHttpPut = 2, kHttpDelete = 3 };

// The largest decoded reply body a request takes unless its sender knows a
// smaller limit. A compressed reply can decode to far more than it sends, so
// the limit applies to the decoded bytes as they arrive.
inline constexpr size_t kHttpDefaultMaxBodySize = size_t(32) << 20;

class HttpRequest {
public:
    HttpRequest();
    HttpRequest(const std::string& url, int32_t method);
    // Copies url, method, callback, timeout, body limit, discard, headers
    // and body; never the cookies or the response.
    HttpRequest(const HttpRequest& other);
    HttpRequest& operator=(const HttpRequest&) = delete;
    virtual ~HttpRequest();

    virtual void Start() {}
    virtual void CreateResponse() {}
    virtual HttpResponse* GetResponse() { return m_response.get(); }
    // Calls the callback with this request and its response, when set.
    virtual void NotifyComplete();

    void SetUrl(const std::string& url) { m_url = url; }
    const std::string& GetUrl() const { return m_url; }
    void SetMethod(int32_t method) { m_method = method; }
    int32_t GetMethod() const { return m_method; }
    // "Name:Value"; everything after the first ':' is the value.
    void AddHeader(const std::string& header) { m_headers.push_back(header); }
    const std::vector<std::string>& GetHeaders() const { return m_headers; }
    void AddCookie(const std::string& cookie) { m_cookies.push_back(cookie); }
    const std::vector<std::string>& GetCookies() const { return m_cookies; }
    void SetCallback(const HttpCallback& callback) { m_callback = callback; }

    void AppendBody(const void* bytes, size_t length);
    size_t ReadBody(void* destination, size_t n, bool remove);
    size_t GetBodySize() const { return m_body.size(); }

    // Negative values become 0.
    void SetTimeout(int32_t seconds) { m_timeout = seconds < 0 ? 0 : seconds; }
    int32_t GetTimeout() const { return m_timeout; }

    // A reply whose decoded body grows past this is cut off where it passes
    // it and the request fails.
    void SetMaxBodySize(size_t bytes) { m_maxBodySize = bytes; }
    size_t GetMaxBodySize() const { return m_maxBodySize; }
    // For a sender that needs only the status: the reply's body is read off
    // the connection and thrown away, so it neither counts against the limit
    // nor takes memory.
    void SetDiscardBody(bool discard) { m_discardBody = discard; }
    bool GetDiscardBody() const { return m_discardBody; }

protected:
    std::string m_url;
    int32_t m_method = kHttpGet;
    std::vector<std::string> m_headers;
    std::vector<uint8_t> m_body;
    std::unique_ptr<HttpResponse> m_response;
    HttpCallback m_callback;
    std::vector<std::string> m_cookies;
    int32_t m_timeout = 60;
    size_t m_maxBodySize = kHttpDefaultMaxBodySize;
    bool m_discardBody = false;
};

class HttpClient {
public:
    // The platform client, owned by the caller.
    static std::unique_ptr<HttpClient> Create();
    // The platform's network set-up hook; nothing to do on Linux beyond Create.
    static void PlatformInit(HttpClient* client);

    virtual ~HttpClient() = default;
    // Delivers the completions of finished requests.
    virtual void Update() {}
    // Copies the request, so the caller's may be a temporary.
    virtual void Send(const HttpRequest& request) = 0;
    virtual bool HasPendingRequests() const = 0;

    // Sent with every request of this client.
    void AddCookie(const std::string& cookie) { m_cookies.push_back(cookie); }

protected:
    std::vector<std::string> m_cookies;
};

// Percent-encodes for a URL: letters, digits and - . * _ stay; a space becomes
// '+' with spaceAsPlus; '&' and '=' stay unless encodeAll; every other byte
// becomes %XX with upper-case digits.
void UrlEncode(const char* text, AsciiString& out, bool encodeAll, bool spaceAsPlus);

}  // namespace Gantry
