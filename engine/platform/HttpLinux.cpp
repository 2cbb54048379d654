/*
 * Runs HTTP requests through one curl multi handle owned by the client. Send copies the request,
 * adds the client's cookies and starts the copy, which sets up its own easy handle and joins it to
 * the multi handle. Update drives the transfers, finds the request behind each finished one
 * through curl's private pointer, and notifies those that are done. A request that could not start
 * is marked finished with status 0 and takes the same path, so its completion also comes from
 * Update, not from Send.
 */
#include "engine/platform/HttpLinux.h"

#include <curl/curl.h>

#include <mutex>

namespace Gantry {
namespace {

// Several curl codes share one reported error. A code not listed, such as the one for too many
// redirects, becomes kHttpErrorUnknown, -1.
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

// A header text goes out only as "Name:Value" with a non-empty name and no
// line breaks, which would let a value smuggle in further header lines.
bool IsSendableHeader(const std::string& header) {
    size_t colon = header.find(':');
    return colon != std::string::npos && colon > 0 && header.find_first_of("\r\n") == std::string::npos &&
           header.find('\0') == std::string::npos;
}

void GlobalInit() {
    // Several clients, even on different threads, set curl up only once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpRequestLinux::HttpRequestLinux(const HttpRequest& request, void* multi)
    : HttpRequest(request), m_multi(multi) {}

// The easy handle must leave the multi handle before it is cleaned up, and the header list is
// freed last because the easy handle refers to it until then.
HttpRequestLinux::~HttpRequestLinux() {
    if (m_handle != nullptr) {
        if (m_added) curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(m_handle));
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
    }
    curl_slist_free_all(m_headerList);
}

void HttpRequestLinux::CreateResponse() {
    m_response = std::make_unique<HttpResponse>();
}

// curl may call this many times for one response. Returning a count other than the one passed in
// would make curl abort the transfer.
size_t HttpRequestLinux::OnData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequestLinux*>(self);
    request->m_response->AppendBody(data, size * count);
    return size * count;
}

void HttpRequestLinux::Start() {
    // The response must exist first, because the failure paths below and OnData write to it.
    CreateResponse();
    CURL* handle = curl_easy_init();
    m_handle = handle;
    if (handle == nullptr) {
        m_finished = true;
        m_response->statusCode = 0;
        m_response->received = true;
        return;
    }
    curl_easy_setopt(handle, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(handle, CURLOPT_PRIVATE, this);
    // Keeps curl from using signals for timeouts, which would disturb a program with other
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Whole seconds for the entire transfer, redirects included; 0 means no limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(m_timeout));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Only the web: a URL from outside must not reach files or other protocols.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpRequestLinux::OnData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);

    switch (m_method) {
        case kHttpPost:
        case kHttpPut:
            // curl does not copy POSTFIELDS, so the body is kept in m_sentBody, which must stay
            // unchanged until the transfer ends.
            m_sentBody.resize(m_body.size());
            ReadBody(m_sentBody.data(), m_sentBody.size(), true);
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_sentBody.size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS,
                             m_sentBody.empty() ? "" : (const char*)m_sentBody.data());
            // PUT reuses the POST set-up and replaces only the method word.
            if (m_method == kHttpPut) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case kHttpDelete:
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
        default:
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
            break;
    }

    // No "Expect: 100-continue" pause before larger bodies.
    m_headerList = curl_slist_append(m_headerList, "Expect:");
    for (const std::string& header : m_headers)
        if (IsSendableHeader(header)) m_headerList = curl_slist_append(m_headerList, header.c_str());
    // curl keeps only the pointer, so the list has to outlive the transfer.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, m_headerList);

    // Cookies join into one header value: a=1 and b=2 give a=1;b=2. One that contains a line break
    // is left out whole.
    for (const std::string& cookie : m_cookies) {
        if (cookie.find_first_of("\r\n") != std::string::npos) continue;
        if (!m_cookieText.empty()) m_cookieText += ';';
        m_cookieText += cookie;
    }
    if (!m_cookieText.empty()) curl_easy_setopt(handle, CURLOPT_COOKIE, m_cookieText.c_str());

    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), handle) != CURLM_OK) {
        m_finished = true;
        m_response->statusCode = 0;
        m_response->received = true;
        return;
    }
    // Set only after curl accepted the handle, so the destructor removes only what was added.
    m_added = true;
}

void HttpRequestLinux::OnTransferDone(int curlCode) {
    m_finished = true;
    m_response->received = true;
    CURL* handle = static_cast<CURL*>(m_handle);
    // CURLE_OK means that an HTTP answer arrived, not that it reports success: a 404 comes through
    // here with status 404.
    if (curlCode == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        m_response->statusCode = static_cast<int32_t>(status);
        char* type = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
            m_response->contentType = type;
    } else {
        // A failed transfer delivers no partial body.
        m_response->statusCode = ToNetworkError(static_cast<CURLcode>(curlCode));
        m_response->body.clear();
        m_response->contentType.Clear();
    }
}

HttpClientLinux::HttpClientLinux() {
    GlobalInit();
    m_multi = curl_multi_init();
}

HttpClientLinux::~HttpClientLinux() {
    m_inFlight.clear();  // each request takes its handle out of the multi handle
    if (m_multi != nullptr) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpClientLinux::Send(const HttpRequest& request) {
    auto copy = std::make_unique<HttpRequestLinux>(request, m_multi);
    for (const std::string& cookie : m_cookies) copy->AddCookie(cookie);
    HttpRequestLinux* started = copy.get();
    m_inFlight.push_back(std::move(copy));
    started->Start();
}

void HttpClientLinux::Update() {
    if (m_inFlight.empty()) return;
    CURLM* multi = static_cast<CURLM*>(m_multi);
    // Without a multi handle adding fails, so Start has already finished each request and only the
    // delivery below is left.
    if (multi != nullptr) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            HttpRequestLinux* request = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
            if (request != nullptr) request->OnTransferDone(message->data.result);
        }
    }

    // Deliver in order; a callback may Send again, which a later Update delivers.
    std::vector<std::unique_ptr<HttpRequestLinux>> finished;
    // Finished requests leave m_inFlight before a callback runs, so a Send made from one can grow
    // that list without disturbing this loop. They are destroyed when Update returns, after the
    // last callback.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        if ((*it)->IsFinished()) {
            finished.push_back(std::move(*it));
            it = m_inFlight.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& request : finished) request->NotifyComplete();
}

std::unique_ptr<HttpClient> HttpClient::Create() {
    return std::make_unique<HttpClientLinux>();
}

void HttpClient::PlatformInit(HttpClient* /*client*/) {}

}  // namespace Gantry
