// HTTP over libcurl's multi interface. Transfers advance and complete only
// inside HttpClientLinux::Update, so callbacks run on the caller's thread.
// TLS peers and host names are always verified.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Http.h"

struct curl_slist;

namespace Gantry {

// Network error codes reported as the status of a failed request. They are
// negative, as callers expect of network failures.
enum HttpNetworkError : int32_t {
    kHttpErrorUnknown = -1,
    kHttpErrorTimedOut = -1001,
    kHttpErrorUnsupportedUrl = -1002,
    kHttpErrorCannotFindHost = -1003,
    kHttpErrorCannotConnect = -1004,
    kHttpErrorConnectionLost = -1005,
    kHttpErrorSecureConnectionFailed = -1200,
    kHttpErrorServerCertificateUntrusted = -1202,
};

class HttpRequestLinux : public HttpRequest {
public:
    HttpRequestLinux(const HttpRequest& request, void* multi);
    ~HttpRequestLinux() override;

    void Start() override;
    void CreateResponse() override;

    bool IsFinished() const { return m_finished; }
    void* GetHandle() const { return m_handle; }  // the curl easy handle
    // Called by the client when curl reports the transfer done.
    void OnTransferDone(int curlCode);

private:
    static size_t OnData(char* data, size_t size, size_t count, void* self);

    void* m_multi;
    void* m_handle = nullptr;
    curl_slist* m_headerList = nullptr;
    std::vector<uint8_t> m_sentBody;
    std::string m_cookieText;
    bool m_finished = false;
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
    void* m_multi;  // the curl multi handle
    std::vector<std::unique_ptr<HttpRequestLinux>> m_inFlight;
};

}  // namespace Gantry
