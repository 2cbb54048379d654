/*
 * Checks what a gift-code redeemer sends by putting a small HTTP service on loopback in front of
 * it, and checks that an empty service address sends nothing. The service announces its port
 * through an environment variable, stores the head of the request it receives and answers with a
 * chosen status; the test pumps the redeemer until it has no pending request, then compares the
 * stored head. The variable belongs to the whole process, so each test removes it again before it
 * ends.
 */
#include "app/HttpGiftCodeRedeemer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Warning.h"
#include "tests/testing/LoopbackServer.h"

namespace Tunemoor {

namespace {

// A gift-code service on loopback that keeps the head of the request it gets.
struct GiftService {
    explicit GiftService(int status)
        : server([this, status](int fd, Gantry::Testing::LoopbackServer&) {
              std::string head;
              char c;
              while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
              {
                  // The head is stored before the reply goes out, so a client that has seen the
                  // answer finds the request already there.
                  std::lock_guard<std::mutex> lock(mutex);
                  request = head;
              }
              const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                                        " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
              Gantry::Testing::LoopbackServer::WriteAll(fd, reply.data(), reply.size());
          }) {
        const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
        ::setenv("TUNEMOOR_GIFT_CODE_SERVICE_URL", url.c_str(), 1);
    }
    ~GiftService() { ::unsetenv("TUNEMOOR_GIFT_CODE_SERVICE_URL"); }
    std::string Request() {
        std::lock_guard<std::mutex> lock(mutex);
        return request;
    }

    std::mutex mutex;
    std::string request;
    // Declared last: the mutex and the string its handler uses are built before it and destroyed
    // after it.
    Gantry::Testing::LoopbackServer server;
};

// Polls until the request is answered, at most ten seconds.
void UntilAnswered(HttpGiftCodeRedeemer& redeemer) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (redeemer.HasPendingRequests() && std::chrono::steady_clock::now() < until) {
        redeemer.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(redeemer.HasPendingRequests());
}

// The code travels percent-encoded in the query of a GET without a body;
// whatever the service answers is taken without complaint.
TEST(HttpGiftCodeRedeemer, CodesTravelInTheQueryOfABodilessGet) {
    // Unescaped, the & would start a second parameter; here the space becomes %20, & becomes %26
    // and = becomes %3D.
    struct Case {
        int status;
        const char* code;
        const char* line;
    } cases[] = {
        {200, "AB 1&x=y", "GET /gifts?code=AB%201%26x%3Dy HTTP/1.1"},
        {404, "WRONG", "GET /gifts?code=WRONG HTTP/1.1"},
        {200, "", "GET /gifts?code= HTTP/1.1"},
    };
    for (const Case& c : cases) {
        // Built before the redeemer, so the address is already in the environment.
        GiftService service(c.status);
        HttpGiftCodeRedeemer redeemer;
        redeemer.Redeem(c.code);
        UntilAnswered(redeemer);
        const std::string request = service.Request();
        EXPECT_EQ(request.substr(0, request.find("\r\n")), c.line) << c.code;
        EXPECT_EQ(request.find("Content-Length"), std::string::npos) << c.code;
    }
}

TEST(HttpGiftCodeRedeemer, WithoutAServiceAddressNothingIsSent) {
    ::setenv("TUNEMOOR_GIFT_CODE_SERVICE_URL", "", 1);
    // Static, because a lambda without captures can still name it; it outlives a repeated run,
    // hence the clear.
    static std::string printed;
    printed.clear();
    Gantry::DebugSink previous = Gantry::SetWarningSink([](const char* text) { printed += text; });
    HttpGiftCodeRedeemer redeemer;
    redeemer.Redeem("CODE");
    Gantry::SetWarningSink(previous);
    ::unsetenv("TUNEMOOR_GIFT_CODE_SERVICE_URL");
    EXPECT_FALSE(redeemer.HasPendingRequests());
    EXPECT_NE(printed.find("no gift-code service configured"), std::string::npos) << printed;
}

}  // namespace

}  // namespace Tunemoor
