/*
 * Tests the HTTP client end to end against loopback servers, and its redirect rules, request
 * fields and URL encoding directly. A server handler records what arrived in seen, under seenLock,
 * and then answers; the test's own thread calls Update until the callback has stored enough
 * entries in completions. HttpRoutesTest builds on this with replies chosen by path, for redirects
 * and body limits. Further tests swap curl's option function for the C trampoline, to see what
 * happens when libcurl refuses to limit the protocols.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fstream>

#include "engine/core/Warning.h"
#include "engine/platform/net/CurlLibrary.h"
#include "engine/platform/net/CurlSetoptTrampoline.h"
#include "engine/platform/net/Http.h"
#include "engine/platform/net/HttpLinux.h"
#include "testing/LoopbackServer.h"

namespace {

using Gantry::Testing::LoopbackServer;

// Holds a request as it came over the wire, with header lines unparsed, so a test can also detect
// a line that should not have been sent.
struct SeenRequest {
    std::string requestLine;
    std::vector<std::string> headers;
    std::string body;

    std::string Header(const std::string& name) const {
        for (const std::string& h : headers) {
            size_t colon = h.find(':');
            if (colon != std::string::npos && strcasecmp(h.substr(0, colon).c_str(), name.c_str()) == 0) {
                size_t start = h.find_first_not_of(' ', colon + 1);
                return start == std::string::npos ? "" : h.substr(start);
            }
        }
        return "<none>";
    }
};

// Reads one HTTP/1.1 request: the head up to the blank line, then Content-Length bytes.
bool ReadRequest(int fd, SeenRequest& out) {
    std::string head;
    char c;
    // Reads byte by byte so that nothing behind the blank line is taken from the socket; the body
    // is read separately below. A connection that closes early ends the read with false.
    while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
        if (::recv(fd, &c, 1, 0) != 1) return false;
        head += c;
    }
    size_t pos = head.find("\r\n");
    out.requestLine = head.substr(0, pos);
    size_t length = 0;
    // The last two bytes of the head are the blank line, so the header lines end at size - 2. For
    // "GET / HTTP/1.1", "A: 1" and the blank line the head has 24 bytes: pos starts at 16, moves
    // to 22 after the one header, and the loop ends.
    for (pos += 2; pos < head.size() - 2;) {
        size_t end = head.find("\r\n", pos);
        std::string line = head.substr(pos, end - pos);
        out.headers.push_back(line);
        if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) length = std::stoul(line.substr(15));
        pos = end + 2;
    }
    out.body.resize(length);
    return length == 0 || LoopbackServer::ReadExactly(fd, out.body.data(), length);
}

// Content-Length and the closed connection tell the client where the body ends. Extra headers must
// be whole lines, each with its own line break, because they are inserted as they are. An empty
// type leaves the Content-Type line out.
void HttpRespond(int fd, int status, const std::string& type, const std::string& body,
                 const std::string& extraHeaders = "") {
    std::string reply = "HTTP/1.1 " + std::to_string(status) +
                        " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    if (!type.empty()) reply += "Content-Type: " + type + "\r\n";
    reply += extraHeaders;
    reply += "\r\n" + body;
    LoopbackServer::WriteAll(fd, reply.data(), reply.size());
}

// What a callback saw, copied out of the request and response so that it can be checked after the
// callback. hadBody separates a response without a body from one whose text is empty.
struct Completion {
    std::string url;
    int status = 0;
    bool received = false;
    std::string contentType;
    Gantry::AsciiString body;
    bool hadBody = false;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Copies the result and stores it before running the test's hook, so a hook that calls Update
    // or Send again already finds this completion counted.
    void OnComplete(Gantry::HttpRequest* request, Gantry::HttpResponse* response) {
        Completion c;
        EXPECT_TRUE(insideUpdate);  // completions arrive only inside Update
        EXPECT_NE(request, nullptr);
        ASSERT_NE(response, nullptr);
        if (request != nullptr) c.url = request->GetUrl();
        c.status = response->GetStatusCode();
        c.received = response->received;
        c.contentType = response->contentType.ToStdString();
        // Reading the body as a string also uses it up, so it is done once, here.
        c.hadBody = response->ReadBodyAsString(c.body);
        completions.push_back(c);
        if (onComplete) onComplete();
    }

    Gantry::HttpCallback Callback() { return Gantry::HttpCallback(this, &HttpClientTest::OnComplete); }

    std::string Url(uint16_t port, const char* path = "/x") {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // The cap only ends a hung wait: a loaded machine can take seconds over
    // a TLS context's first certificate load.
    bool PumpUntil(size_t count) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (completions.size() < count && std::chrono::steady_clock::now() < until) {
            // Raised around Update alone, so a callback made from Send, or from anywhere else,
            // fails the check in OnComplete.
            insideUpdate = true;
            client->Update();
            insideUpdate = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The count is a total since the test began, so a caller waiting for one more passes
        // completions.size() + 1.
        return completions.size() >= count;
    }

    // Declared first and so destroyed last, after the members that the callback writes to. This
    // relies on a destroyed client making no callbacks, which
    // DestroyingClientWithRequestsInFlightCallsNothing checks.
    std::unique_ptr<Gantry::HttpClient> client = Gantry::HttpClient::Create();
    std::vector<Completion> completions;
    // An optional hook that runs at the end of each callback, still inside Update.
    std::function<void()> onComplete;
    bool insideUpdate = false;
    // Guards seen, which server handlers fill while the test's thread may be reading it.
    std::mutex seenLock;
    std::vector<SeenRequest> seen;

    // Builds a handler that gives the same answer to each request. It records before it answers,
    // so by the time a test has the completion, the request is already in seen.
    LoopbackServer::Handler Recording(int status, const std::string& type, const std::string& body) {
        // The arguments are captured by value because the handler outlives this call. It also uses
        // the fixture through this, so a server must be gone before the fixture is; a local
        // variable in the test body is.
        return [this, status, type, body](int fd, LoopbackServer&) {
            SeenRequest r;
            if (!ReadRequest(fd, r)) return;
            {
                std::lock_guard<std::mutex> lock(seenLock);
                seen.push_back(r);
            }
            HttpRespond(fd, status, type, body);
        };
    }
};

// A reply by request path: status, extra header lines and body.
struct Reply {
    int status = 200;
    // Whole header lines, each ending in its own line break.
    std::string headers;
    std::string body;
};

// Serves several paths from one server. A test fills routes before it sends the first request,
// since the handler reads the map under seenLock while the tests fill it without the lock.
class HttpRoutesTest : public HttpClientTest {
protected:
    LoopbackServer::Handler Routes() {
        return [this](int fd, LoopbackServer&) {
            SeenRequest r;
            if (!ReadRequest(fd, r)) return;
            Reply reply;
            {
                std::lock_guard<std::mutex> lock(seenLock);
                seen.push_back(r);
                // Cuts the path out of the request line: "GET /same HTTP/1.1" becomes "/same
                // HTTP/1.1" after the first space and "/same" after the next. A path that is not
                // in the map gets a 404.
                const std::string path = r.requestLine.substr(r.requestLine.find(' ') + 1);
                auto it = routes.find(path.substr(0, path.find(' ')));
                if (it != routes.end())
                    reply = it->second;
                else
                    reply.status = 404;
            }
            HttpRespond(fd, reply.status, "text/plain", reply.body, reply.headers);
        };
    }

    // Sends one request that carries an Authorization header, a client cookie and a form body, and
    // waits for it to end. A maxBody of 0 keeps the request's default limit rather than setting a
    // limit of zero.
    Completion Fetch(const std::string& url, int32_t method = Gantry::kHttpGet, size_t maxBody = 0,
                     bool discard = false) {
        Gantry::HttpRequest request(url, method);
        request.AddHeader("Authorization:Bearer session-token");
        // The client's cookies go with every request it sends.
        if (!cookieSet_) client->AddCookie("session=s3cret");
        // The client keeps its cookies from one request to the next, so one call per test is
        // enough.
        cookieSet_ = true;
        // Goes out with a POST only; a GET leaves it behind.
        request.AppendBody("form=1", 6);
        if (maxBody != 0) request.SetMaxBodySize(maxBody);
        request.SetDiscardBody(discard);
        request.SetCallback(Callback());
        client->Send(request);
        EXPECT_TRUE(PumpUntil(completions.size() + 1));
        return completions.empty() ? Completion() : completions.back();
    }

    std::map<std::string, Reply> routes;
    bool cookieSet_ = false;
};

// compressBound gives the largest size the output can need. compress2 then stores the real size in
// its place, and the string is cut to that. The result is in zlib format, which is what the HTTP
// "deflate" encoding means.
std::string Deflated(const std::string& plain) {
    uLongf size = compressBound(plain.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
              plain.size(), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// A request that discards the body keeps the real status whatever the size.
TEST_F(HttpRoutesTest, DecodedBodiesStopAtTheRequestsLimit) {
    LoopbackServer server(Routes());
    const std::string big(4u << 20, 'z');
    routes["/plain"] = {200, "", std::string(1000, 'p')};
    routes["/packed"] = {200, "Content-Encoding: deflate\r\n", Deflated(big)};
    ASSERT_LT(routes["/packed"].body.size(), 64u * 1024);  // small on the wire, 4 MiB decoded
    // The limit is inclusive and counts decoded bytes: 1000 bytes pass a limit of 1000 and fail at
    // 999, and the packed body fails at 256 KiB although less than 64 KiB travels. With discard
    // set, the same two limits no longer turn the status into an error.
    struct Case {
        const char* path;
        size_t limit;
        int32_t status;
        size_t bodySize;
        bool discard = false;
    } cases[] = {
        {"/plain", 1000, 200, 1000},
        {"/plain", 999, Gantry::kHttpErrorBodyTooLarge, 0},
        {"/packed", 256 * 1024, Gantry::kHttpErrorBodyTooLarge, 0},
        {"/packed", 0, 200, big.size()},  // the default limit takes it
        {"/plain", 999, 200, 0, true},
        {"/packed", 256 * 1024, 200, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit) + (c.discard ? " discarded" : ""));
        const Completion done = Fetch(Url(server.Port(), c.path), Gantry::kHttpGet, c.limit, c.discard);
        // Also true for a body that was too large: the request has ended, whatever its status.
        EXPECT_TRUE(done.received);
        EXPECT_EQ(done.status, c.status);
        EXPECT_EQ(done.hadBody ? done.body.Length() : 0u, c.bodySize);
    }
}

TEST_F(HttpRoutesTest, CookiesAndCredentialsStayWithTheirOrigin) {
    LoopbackServer server(Routes());
    const std::string port = std::to_string(server.Port());
    routes["/same"] = {302, "Location: /landing\r\n", ""};
    routes["/other"] = {302, "Location: http://localhost:" + port + "/landing\r\n", ""};
    routes["/back"] = {302, "Location: http://localhost:" + port + "/home\r\n", ""};
    routes["/home"] = {302, "Location: http://127.0.0.1:" + port + "/landing\r\n", ""};
    routes["/post"] = {303, "Location: /landing\r\n", ""};
    routes["/loop"] = {307, "Location: /loop\r\n", ""};
    routes["/landing"] = {200, "", "landed"};

    struct Hop {
        std::string host, cookie, authorization;
    };
    // Returns the requests recorded since the last call and empties the list, so each fetch is
    // judged by its own hops.
    auto hops = [&] {
        std::vector<Hop> out;
        std::lock_guard<std::mutex> lock(seenLock);
        for (const SeenRequest& r : seen)
            out.push_back({r.Header("Host"), r.Header("Cookie"), r.Header("Authorization")});
        seen.clear();
        return out;
    };
    const std::string here = "127.0.0.1:" + port, there = "localhost:" + port;

    EXPECT_EQ(Fetch(Url(server.Port(), "/same")).status, 200);
    for (const Hop& h : hops()) {
        EXPECT_EQ(h.host, here);
        EXPECT_EQ(h.cookie, "session=s3cret");
        EXPECT_EQ(h.authorization, "Bearer session-token");
    }

    const Completion crossed = Fetch(Url(server.Port(), "/other"));
    EXPECT_EQ(crossed.status, 200);
    EXPECT_EQ(std::string(crossed.body.CStr()), "landed");
    std::vector<Hop> seenHops = hops();
    // Must hold before the entries are indexed below.
    ASSERT_EQ(seenHops.size(), 2u);
    EXPECT_EQ(seenHops[0].cookie, "session=s3cret");
    EXPECT_EQ(seenHops[1].host, there);
    // Another host gets neither the cookie nor the Authorization header, though the redirect
    // itself is followed.
    EXPECT_EQ(seenHops[1].cookie, "<none>");
    EXPECT_EQ(seenHops[1].authorization, "<none>");

    // Back at the request's own origin after a detour, they are sent again.
    EXPECT_EQ(Fetch(Url(server.Port(), "/back")).status, 200);
    seenHops = hops();
    ASSERT_EQ(seenHops.size(), 3u);
    EXPECT_EQ(seenHops[1].cookie, "<none>");
    EXPECT_EQ(seenHops[2].host, here);
    EXPECT_EQ(seenHops[2].cookie, "session=s3cret");

    // 303 after a POST fetches the next page with GET and no body.
    EXPECT_EQ(Fetch(Url(server.Port(), "/post"), Gantry::kHttpPost).status, 200);
    {
        std::lock_guard<std::mutex> lock(seenLock);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].requestLine, "POST /post HTTP/1.1");
        EXPECT_EQ(seen[0].body, "form=1");
        EXPECT_EQ(seen[1].requestLine, "GET /landing HTTP/1.1");
        EXPECT_EQ(seen[1].body, "");
    }
    // Called to empty the list, so that the count for the loop starts from zero.
    hops();

    const Completion looped = Fetch(Url(server.Port(), "/loop"));
    EXPECT_EQ(looped.status, Gantry::kHttpErrorTooManyRedirects);
    EXPECT_FALSE(looped.hadBody);
    // The first request plus as many followed redirects as allowed. The redirect after those gives
    // the error and is not fetched.
    EXPECT_EQ(hops().size(), size_t(Gantry::kHttpMaxRedirects) + 1);
}

TEST(HttpRedirectPolicy, OriginsAndDowngrades) {
    // sameOrigin decides whether credentials may travel along, verdict whether the redirect is
    // followed at all, with 0 for yes. A missing port counts as the scheme's default, so port 80
    // equals none for http, and host names compare without case. Leaving https for http is refused
    // for any host, while a scheme outside the web is reported as unsupported even when coming
    // from https.
    struct Case {
        const char* from;
        const char* to;
        bool sameOrigin;
        int32_t verdict;
    } cases[] = {
        {"http://127.0.0.1:80/a", "http://127.0.0.1/b", true, 0},
        {"https://Example.test/a", "https://example.test:443/b?c", true, 0},
        {"http://127.0.0.1:8080/", "http://localhost:8080/", false, 0},
        {"http://example.test/", "http://example.test:8080/", false, 0},
        {"http://example.test/", "https://example.test/", false, 0},  // an upgrade is fine
        {"https://example.test/", "http://example.test/", false, Gantry::kHttpErrorInsecureRedirect},
        {"https://example.test/", "http://elsewhere.test/", false, Gantry::kHttpErrorInsecureRedirect},
        {"http://example.test/", "file:///etc/passwd", false, Gantry::kHttpErrorUnsupportedUrl},
        {"https://example.test/", "ftp://example.test/", false, Gantry::kHttpErrorUnsupportedUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(Gantry::IsSameHttpOrigin(c.from, c.to), c.sameOrigin);
        EXPECT_EQ(Gantry::CheckHttpRedirect(c.from, c.to), c.verdict);
    }
}

TEST_F(HttpClientTest, GetWithHeadersAndCookiesCompletesOnlyInUpdate) {
    // Built with an explicit length, because a plain literal would end at the zero byte.
    const std::string body("ab\0cd", 5);
    LoopbackServer server(Recording(200, "text/plain; charset=utf-8", body));
    client->AddCookie("a=1");
    client->AddCookie("b=2");
    {
        Gantry::HttpRequest request(Url(server.Port(), "/get?q=1"), Gantry::kHttpGet);
        request.AddHeader("X-Time:12:30:45");  // splits into more than two parts: not sent
        request.AddHeader("X-Plain:value");
        request.AddHeader("NoColonHere");
        request.AddHeader("X-Injected:1\r\nX-Evil: 2");
        // One colon, so it splits into a name and a value; the line break in
        // the name would still start a header line of its own.
        request.AddHeader("X-Smuggled\r\nX-Forged:3");
        request.AddCookie("c=3");          // the sent copy has only the client's cookies
        request.AppendBody("ignored", 7);  // GET sends no body
        request.SetCallback(Callback());
        client->Send(request);
    }  // the caller's request may go away at once
    // Send has only queued the work at this point: the request is pending and no callback has run.
    EXPECT_TRUE(client->HasPendingRequests());
    EXPECT_TRUE(completions.empty());
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_FALSE(client->HasPendingRequests());
    const Completion& c = completions[0];
    EXPECT_EQ(c.status, 200);
    EXPECT_TRUE(c.received);
    EXPECT_EQ(c.contentType, "text/plain; charset=utf-8");
    ASSERT_TRUE(c.hadBody);
    // All five bytes were sent, but the string conversion stops at the zero byte.
    EXPECT_EQ(c.body, "ab");  // the text ends at the zero byte

    ASSERT_EQ(seen.size(), 1u);
    const SeenRequest& r = seen[0];
    EXPECT_EQ(r.requestLine, "GET /get?q=1 HTTP/1.1");
    EXPECT_EQ(r.Header("X-Time"), "<none>");
    EXPECT_EQ(r.Header("X-Plain"), "value");
    EXPECT_EQ(r.Header("NoColonHere"), "<none>");
    EXPECT_EQ(r.Header("X-Injected"), "<none>");
    EXPECT_EQ(r.Header("X-Evil"), "<none>");
    EXPECT_EQ(r.Header("X-Forged"), "<none>");
    // The client's cookies are joined with a semicolon in the order they were added, and the
    // request's own c=3 is absent.
    EXPECT_EQ(r.Header("Cookie"), "a=1;b=2");
    EXPECT_EQ(r.body, "");
}

TEST_F(HttpClientTest, MethodsAndBodies) {
    // A DELETE and a GET drop their body, and an unknown method such as 7 is sent as GET. An empty
    // POST stays a POST and announces a length of 0.
    struct Case {
        int32_t method;
        const char* verb;
        const char* body;
        const char* sent;
    } cases[] = {
        {Gantry::kHttpPost, "POST", "name=value&x=1", "name=value&x=1"},
        {Gantry::kHttpPost, "POST", "", ""},
        {Gantry::kHttpPut, "PUT", "put body", "put body"},
        {Gantry::kHttpDelete, "DELETE", "not sent", ""},
        {7, "GET", "not sent", ""},
    };
    LoopbackServer server(Recording(201, "application/json", "{}"));
    for (const Case& c : cases) {
        Gantry::HttpRequest request;
        request.SetUrl(Url(server.Port(), "/m"));
        request.SetMethod(c.method);
        request.AddHeader("Content-Type:application/x-orbwire");
        request.AppendBody(c.body, strlen(c.body));
        request.SetCallback(Callback());
        client->Send(request);
        // Waits for each request before sending the next, so that seen, completions and cases
        // share one index below.
        ASSERT_TRUE(PumpUntil(completions.size() + 1)) << c.verb;
    }
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].verb);
        EXPECT_EQ(seen[i].requestLine, std::string(cases[i].verb) + " /m HTTP/1.1");
        EXPECT_EQ(seen[i].body, cases[i].sent);
        EXPECT_EQ(completions[i].status, 201);
        EXPECT_EQ(std::string(completions[i].body.CStr()), "{}");
    }
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-orbwire");
    EXPECT_EQ(seen[1].Header("Content-Length"), "0");
}

TEST_F(HttpClientTest, FailuresReportNegativeStatusWithEmptyBody) {
    // A readable local file: a file URL must fail, not deliver it.
    const std::string local = ::testing::TempDir() + "http-client-local-" + std::to_string(getpid()) + ".txt";
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // request names it.
    std::ofstream(local) << "local contents";
    std::atomic<bool> release{false};
    // Reads the request but holds back the answer, so that the first case can end only by its
    // one-second timeout.
    LoopbackServer silent([&](int fd, LoopbackServer& self) {
        SeenRequest r;
        ReadRequest(fd, r);
        self.WaitFor(release);
    });
    struct Case {
        std::string url;
        int timeout;
        int32_t status;
    } cases[] = {
        {Url(silent.Port()), 1, Gantry::kHttpErrorTimedOut},
        {Url(LoopbackServer::ClosedPort()), 60, Gantry::kHttpErrorCannotConnect},
        {"file://" + local, 60, Gantry::kHttpErrorUnsupportedUrl},  // only http and https
        {"gopher://127.0.0.1:1/", 60, Gantry::kHttpErrorUnsupportedUrl},
    };
    // The requests are in flight together, so the quick failures are not held up by the one that
    // has to time out.
    for (const Case& c : cases) {
        Gantry::HttpRequest request(c.url, Gantry::kHttpGet);
        request.SetTimeout(c.timeout);
        request.SetCallback(Callback());
        client->Send(request);
    }
    ASSERT_TRUE(PumpUntil(std::size(cases)));
    release = true;
    // Completions come in the order the requests end, so each is matched to
    // its own request by its URL.
    ASSERT_EQ(completions.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto done = std::find_if(completions.begin(), completions.end(),
                                 [&](const Completion& d) { return d.url == c.url; });
        ASSERT_NE(done, completions.end());
        EXPECT_EQ(done->status, c.status);
        // Set although no response came: it marks the request as ended, not as successful.
        EXPECT_TRUE(done->received);
        EXPECT_FALSE(done->hadBody);
    }
    std::remove(local.c_str());
}

// A stand-in for a libcurl that refuses some options, as one older or newer
// than the headers does with an option it does not know.
struct FakeSetopt {
    // Static because the handler is a bare function pointer with no room for a context. Values
    // therefore survive from case to case and have to be set again for each.
    static inline bool refuseList = false, refuseMask = false;
    static inline std::vector<std::pair<CURLoption, std::string>> asked;
    // Logs each option with its value as text and refuses it if told to. An option other than the
    // protocol list is logged as a number, which suits code that sets just the list and the mask.
    // The curl handle is not used, so a null one will do.
    static CURLcode Handle(CURL*, CURLoption option, const SetoptValue* value) {
        std::string text;
        bool refused = false;
        if (option == static_cast<CURLoption>(CURLOPTTYPE_STRINGPOINT + 318)) {  // the protocol list
            text = static_cast<const char*>(value->pointer);
            refused = refuseList;
        } else {
            text = std::to_string(value->number);
            refused = refuseMask;
        }
        asked.emplace_back(option, text);
        return refused ? CURLE_UNKNOWN_OPTION : CURLE_OK;
    }
};

// The stand-in reads each option's value with the type curl gives it.
TEST(CurlSetoptStandIn, ReadsEachOptionsValueByItsKind) {
    // Static so that the lambda can reach it without a capture; with one it would not convert to
    // the plain function pointer that the C side takes.
    static SetoptValue seen;
    SetSetoptHandler([](CURL*, CURLoption, const SetoptValue* value) {
        seen = *value;
        return CURLE_OK;
    });
    curl_slist item{const_cast<char*>("A: b"), nullptr};
    char text[] = "x";
    SetoptTrampoline(nullptr, CURLOPT_HTTPHEADER, &item);
    EXPECT_EQ(seen.kind, kSetoptList);
    EXPECT_EQ(seen.list, &item);
    SetoptTrampoline(nullptr, CURLOPT_RESOLVE, &item);
    EXPECT_EQ(seen.kind, kSetoptList);
    // The URL option lies in the same number range as the two lists above, but must come out as a
    // plain pointer.
    SetoptTrampoline(nullptr, CURLOPT_URL, text);
    EXPECT_EQ(seen.kind, kSetoptPointer);
    EXPECT_EQ(seen.pointer, text);
    // The L matters: the trampoline reads a long, and a variadic call does not convert an int to
    // one.
    SetoptTrampoline(nullptr, CURLOPT_TIMEOUT, 30L);
    EXPECT_EQ(seen.kind, kSetoptLong);
    EXPECT_EQ(seen.number, 30L);
    // Clears the handler so that later calls do not land in this test's lambda.
    SetSetoptHandler(nullptr);
}

TEST(HttpProtocolLimit, FallsBackToTheMaskAndFailsWhenNeitherTakes) {
    // A table of its own, so the one shared by the process keeps its real function.
    Gantry::CurlLibrary curl;
    curl.EasySetopt = &SetoptTrampoline;
    SetSetoptHandler(&FakeSetopt::Handle);
    const auto list = static_cast<CURLoption>(CURLOPTTYPE_STRINGPOINT + 318);
    const auto mask = static_cast<CURLoption>(CURLOPTTYPE_LONG + 181);
    // The expected mask as decimal text, the form FakeSetopt logs it in: HTTP is 1 and HTTPS is 2,
    // which gives "3".
    const std::string web = std::to_string(CURLPROTO_HTTP | CURLPROTO_HTTPS);
    // The mask is tried only after the list was refused, so the first case has a single entry in
    // asked. The limit fails only when both are refused.
    struct Case {
        bool refuseList, refuseMask, limited;
        std::vector<std::pair<CURLoption, std::string>> asked;
    } cases[] = {
        {false, false, true, {{list, "http,https"}}},
        {true, false, true, {{list, "http,https"}, {mask, web}}},
        {true, true, false, {{list, "http,https"}, {mask, web}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.refuseList) + std::to_string(c.refuseMask));
        FakeSetopt::refuseList = c.refuseList;
        FakeSetopt::refuseMask = c.refuseMask;
        FakeSetopt::asked.clear();
        EXPECT_EQ(Gantry::RestrictToWebProtocols(curl, nullptr), c.limited);
        EXPECT_EQ(FakeSetopt::asked, c.asked);
    }
}

// The real libcurl, but one that takes neither protocol limit; every other
// option goes through as it was asked, with the type its kind has.
struct NoProtocolLimit {
    // Must be set before the handler is installed, because Handle forwards to it.
    static inline CURLcode (*real)(CURL*, CURLoption, ...) = nullptr;
    static inline std::vector<CURLoption> asked;
    static inline std::vector<std::string> warnings;
    static void Warn(const char* text) { warnings.emplace_back(text); }
    static CURLcode Handle(CURL* handle, CURLoption option, const SetoptValue* value) {
        asked.push_back(option);
        if (option == static_cast<CURLoption>(CURLOPTTYPE_STRINGPOINT + 318) ||
            option == static_cast<CURLoption>(CURLOPTTYPE_LONG + 181))
            return CURLE_UNKNOWN_OPTION;
        // A variadic function takes its argument with the type the caller passes, so each kind
        // needs a call of its own. Handing the record on, or choosing the wrong member, would give
        // libcurl a value it reads wrongly.
        switch (value->kind) {
            case kSetoptLong:
                return real(handle, option, value->number);
            case kSetoptOffset:
                return real(handle, option, value->offset);
            case kSetoptWriteFunction:
                return real(handle, option, value->writeFunction);
            case kSetoptList:
                return real(handle, option, value->list);
            case kSetoptPointer:
                break;
        }
        return real(handle, option, value->pointer);
    }
};

// Where the limit cannot be set nothing is fetched: each request completes
// as one whose connection could not be made, and the reason is told once.
TEST_F(HttpClientTest, RequestsThatCannotBeLimitedToTheWebAreRefused) {
    const std::string local =
        ::testing::TempDir() + "http-client-unlimited-" + std::to_string(getpid()) + ".txt";
    std::ofstream(local) << "local contents";
    LoopbackServer server(Recording(200, "text/plain", "fetched"));
    // This table is shared by the whole process, so what is changed in it here has to be put back
    // before the test ends.
    auto* curl = const_cast<Gantry::CurlLibrary*>(Gantry::CurlLibrary::Get());
    ASSERT_NE(curl, nullptr);
    // Saved before the trampoline replaces it, both for Handle to forward to and to restore
    // afterwards.
    NoProtocolLimit::real = curl->EasySetopt;
    NoProtocolLimit::asked.clear();
    NoProtocolLimit::warnings.clear();
    curl->EasySetopt = &SetoptTrampoline;
    SetSetoptHandler(&NoProtocolLimit::Handle);
    const Gantry::DebugSink sink = Gantry::SetWarningSink(&NoProtocolLimit::Warn);
    // The second address is an ordinary one that would otherwise succeed: without the limit even
    // that must not be fetched.
    for (const std::string& url : {"file://" + local, Url(server.Port())}) {
        Gantry::HttpRequest request(url, Gantry::kHttpGet);
        request.SetCallback(Callback());
        client->Send(request);
    }
    // The result is kept rather than asserted on the spot. A failed ASSERT returns from the test
    // at once and would skip the restoring steps below.
    const bool delivered = PumpUntil(2);
    curl->EasySetopt = NoProtocolLimit::real;
    Gantry::SetWarningSink(sink);
    std::remove(local.c_str());
    ASSERT_TRUE(delivered);
    for (const Completion& c : completions) {
        EXPECT_EQ(c.status, 0);
        EXPECT_TRUE(c.received);
        EXPECT_FALSE(c.hadBody);
    }
    EXPECT_TRUE(seen.empty());
    // The URL was never given to curl, so the refusal comes before a transfer is set up.
    EXPECT_EQ(std::count(NoProtocolLimit::asked.begin(), NoProtocolLimit::asked.end(), CURLOPT_URL), 0);
    // Once for the process, not once a request: no other test here meets such a
    // libcurl, so the first run of this one says it and a repeat says nothing.
    static int runs = 0;
    const auto told =
        std::count_if(NoProtocolLimit::warnings.begin(), NoProtocolLimit::warnings.end(),
                      [](const std::string& w) { return w.find("cannot be limited") != w.npos; });
    // The first run in this process expects one warning, and a repeated run expects none.
    EXPECT_EQ(told, ++runs == 1 ? 1 : 0);
    // No warning besides that one may have been given.
    EXPECT_EQ(NoProtocolLimit::warnings.size(), static_cast<size_t>(told));
}

TEST_F(HttpClientTest, HttpsToPlainServerFailsVerification) {
    // Answers the TLS greeting with plain HTTP text. The handshake has to fail, and the "ok" must
    // not come through as a body.
    LoopbackServer server([](int fd, LoopbackServer&) {
        char hello[64];
        ::recv(fd, hello, sizeof(hello), 0);
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        // One less than the array, to leave out the literal's closing zero.
        LoopbackServer::WriteAll(fd, reply, sizeof(reply) - 1);
    });
    Gantry::HttpRequest request("https://127.0.0.1:" + std::to_string(server.Port()) + "/", Gantry::kHttpGet);
    request.SetCallback(Callback());
    client->Send(request);
    ASSERT_TRUE(PumpUntil(1));
    // Any negative status will do, since the test does not depend on how the TLS failure is
    // classified.
    EXPECT_LT(completions[0].status, 0);
    EXPECT_FALSE(completions[0].hadBody);
}

// The same request object is sent twice, the second time from within its own callback. Send works
// on a copy, so the caller's object can be reused.
TEST_F(HttpClientTest, CallbackMaySendAgain) {
    LoopbackServer server(Recording(200, "", "again"));
    Gantry::HttpRequest request(Url(server.Port()), Gantry::kHttpGet);
    request.SetCallback(Callback());
    onComplete = [&] {
        onComplete = nullptr;
        client->Send(request);
        EXPECT_TRUE(client->HasPendingRequests());
    };
    client->Send(request);
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(completions.size(), 1u);  // the second is delivered by a later Update
    ASSERT_TRUE(PumpUntil(2));
    EXPECT_EQ(std::string(completions[1].body.CStr()), "again");
}

// A request stays in flight while its callback runs, and an Update from
// inside a callback neither delivers it again nor deletes it under the caller.
TEST_F(HttpClientTest, ARequestIsPendingDuringItsCallbackAndAnUpdateThereSkipsIt) {
    LoopbackServer server(Recording(200, "", "once"));
    Gantry::HttpRequest request(Url(server.Port()), Gantry::kHttpGet);
    request.SetCallback(Callback());
    std::vector<bool> pendingInside;
    // This hook stays in place, so a request delivered again by the nested Update would run it a
    // second time and add another entry to pendingInside.
    onComplete = [&] {
        pendingInside.push_back(client->HasPendingRequests());
        client->Update();
    };
    client->Send(request);
    ASSERT_TRUE(PumpUntil(1));
    // Raised by hand because this Update is called outside PumpUntil. A second delivery here would
    // then show in the count below.
    insideUpdate = true;
    client->Update();
    insideUpdate = false;
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(pendingInside, std::vector<bool>{true});
    EXPECT_FALSE(client->HasPendingRequests());
}

TEST_F(HttpClientTest, DestroyingClientWithRequestsInFlightCallsNothing) {
    std::atomic<bool> release{false};
    LoopbackServer server([&](int fd, LoopbackServer& self) {
        SeenRequest r;
        ReadRequest(fd, r);
        // Holds the answer back until the client is gone, so the request cannot complete before
        // that.
        self.WaitFor(release);
    });
    Gantry::HttpRequest request(Url(server.Port()), Gantry::kHttpGet);
    request.SetCallback(Callback());
    client->Send(request);
    insideUpdate = true;
    // A few updates let the transfer get under way, so the client is destroyed with work in
    // flight.
    for (int i = 0; i < 10; ++i) client->Update();
    insideUpdate = false;
    client.reset();
    release = true;
    EXPECT_TRUE(completions.empty());
}

TEST(HttpRequest, FieldsAndBody) {
    Gantry::HttpRequest request("http://127.0.0.1/", Gantry::kHttpPost);
    EXPECT_EQ(request.GetTimeout(), 60);
    // A negative timeout is stored as 0.
    request.SetTimeout(-5);
    EXPECT_EQ(request.GetTimeout(), 0);
    request.AppendBody("hello", 5);
    request.AppendBody(" world", 6);
    char front[8] = {};
    // With false the bytes are only looked at and the size stays 11. With true they are removed
    // from the front: after "hello " is taken, 5 are left, and asking for 100 yields just those.
    EXPECT_EQ(request.ReadBody(front, 5, false), 5u);
    EXPECT_EQ(request.GetBodySize(), 11u);
    EXPECT_EQ(request.ReadBody(front, 6, true), 6u);
    EXPECT_EQ(std::string(front, 6), "hello ");
    EXPECT_EQ(request.GetBodySize(), 5u);
    EXPECT_EQ(request.ReadBody(front, 100, true), 5u);
    EXPECT_EQ(request.GetBodySize(), 0u);

    request.AddHeader("A:1");
    request.AddCookie("k=v");
    EXPECT_EQ(request.GetMaxBodySize(), Gantry::kHttpDefaultMaxBodySize);
    request.SetMaxBodySize(4096);
    // A copy takes over the URL, method, timeout, headers and body limit, but neither the cookies
    // nor the response.
    Gantry::HttpRequest copy(request);
    EXPECT_EQ(copy.GetMaxBodySize(), 4096u);
    EXPECT_EQ(copy.GetUrl(), "http://127.0.0.1/");
    EXPECT_EQ(copy.GetMethod(), Gantry::kHttpPost);
    EXPECT_EQ(copy.GetTimeout(), 0);
    EXPECT_EQ(copy.GetHeaders(), request.GetHeaders());
    EXPECT_TRUE(copy.GetCookies().empty()) << "a copy has no cookies";
    EXPECT_EQ(copy.GetResponse(), nullptr);
    copy.NotifyComplete();  // no callback: nothing happens

    Gantry::HttpResponse response;
    // 200 is the starting value, before anything has arrived, so the status alone does not show
    // success; received is still false.
    EXPECT_EQ(response.GetStatusCode(), 200);
    EXPECT_FALSE(response.received);
    Gantry::AsciiString text("kept");
    // Without a body the call returns false and leaves the caller's string as it was.
    EXPECT_FALSE(response.ReadBodyAsString(text));
    EXPECT_STREQ(text.CStr(), "kept");
    response.AppendBody("ab\0cd", 5);
    EXPECT_TRUE(response.ReadBodyAsString(text));
    EXPECT_EQ(text.Length(), 2u);  // up to the zero byte
    EXPECT_STREQ(text.CStr(), "ab");
    EXPECT_TRUE(response.body.empty());  // all of it used up
}

TEST(HttpRequest, UrlEncode) {
    // encodeAll decides about characters such as &, which stays by default and becomes %26 with
    // it, while ~, / and ? are escaped even without it. spaceAsPlus affects spaces alone. Bytes
    // beyond ASCII are escaped one by one, so a two-byte character gives two escapes.
    struct Case {
        const char* in;
        bool encodeAll, spaceAsPlus;
        const char* out;
    } cases[] = {
        {"a b&c", false, false, "a%20b&c"},
        {"a b&c", false, true, "a+b&c"},
        {"a b&c", true, false, "a%20b%26c"},
        {"k=v", true, true, "k%3Dv"},
        {"-._*~/?", false, false, "-._*%7E%2F%3F"},
        {"\xC3\xA9", false, false, "%C3%A9"},
        {"", false, false, ""},
        {nullptr, false, false, ""},
    };
    for (const Case& c : cases) {
        // Starts with a value to show that the output is replaced, for empty and null input as
        // well.
        Gantry::AsciiString out("old");
        Gantry::UrlEncode(c.in, out, c.encodeAll, c.spaceAsPlus);
        EXPECT_STREQ(out.CStr(), c.out) << (c.in ? c.in : "null");
    }
}

}  // namespace
