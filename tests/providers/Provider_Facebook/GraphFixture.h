// The social graph on 127.0.0.1: answers GET "/<id>" with scripted replies and
// records every request line ("GET /111", "DELETE /111_555").
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testing/LoopbackServer.h"

namespace FacebookTesting {

// Serve() can run while a test calls Answer() or Requests(), so replies_ and requests_ are touched
// only under mutex_.
class GraphFixture {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    // The handler keeps this object's address, so the fixture has to stay where it was built.
    GraphFixture() : server_([this](int fd, Gantry::Testing::LoopbackServer&) { Serve(fd); }) {}

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.Port()) + "/"; }
    void Answer(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = std::move(reply);
    }
    // Hands out a copy, so a test can sort it while more requests arrive.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve(int fd) {
        std::string head;
        char c;
        // Reads byte by byte up to the blank line that ends the headers, giving up the search at
        // 16384 bytes.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            if (!Gantry::Testing::LoopbackServer::ReadExactly(fd, &c, 1)) return;
            head += c;
        }
        const std::string method = head.substr(0, head.find(' '));
        // From "GET /111?a=b HTTP/1.1" this takes "/111?a=b", and the next step cuts it to "/111",
        // so replies match whatever the query says.
        std::string target =
            head.substr(method.size() + 1, head.find(' ', method.size() + 1) - method.size() - 1);
        const std::string path = target.substr(0, target.find('?'));
        Reply reply{404, "{}"};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the answer is written, so a client holding its reply finds the
            // request listed.
            requests_.push_back(method + " " + path);
            auto found = replies_.find(path);
            // A deletion succeeds for any path, even one with no scripted reply; other methods get
            // 404 there.
            if (method == "DELETE") {
                reply = {200, "true"};
            } else if (found != replies_.end()) {
                reply = found->second;
            }
        }
        std::string response =
            "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: application/json\r\n" +
            "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        Gantry::Testing::LoopbackServer::WriteAll(fd, response.data(), response.size());
        Gantry::Testing::LoopbackServer::WriteAll(fd, reply.body.data(), reply.body.size());
    }

    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
    Gantry::Testing::LoopbackServer server_;  // last: stops before the rest goes
};

}  // namespace FacebookTesting
