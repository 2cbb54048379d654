// Shared pieces of the provider tests: a loopback HTTP fixture that records
// each request and answers from a script (or stalls, or drops the
// connection), a remote configuration put in place as if it had just been
// fetched and verified, and frame pumps.
#pragma once

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/RemoteConfig.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "testing/LoopbackServer.h"

namespace ProvidersTesting {

// One request as Handle parsed it. Headers are not kept.
struct HttpExchange {
    std::string method;
    std::string target;  // path and query
    std::string body;
};

// kAnswer writes a response, kStall holds the connection open until the server stops, and kDrop
// closes it without sending a byte.
enum class ReplyMode { kAnswer, kStall, kDrop };

struct FixtureReply {
    int status = 200;
    std::string body;
    ReplyMode mode = ReplyMode::kAnswer;
    std::string location;  // sent as Location when not empty

    static FixtureReply Status(int status, std::string body = std::string()) {
        FixtureReply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    // Status, body and location are irrelevant for kStall and kDrop, since Handle returns before
    // it reads them.
    static FixtureReply Mode(ReplyMode mode) {
        FixtureReply r;
        r.mode = mode;
        return r;
    }
};

// Tests call the public methods on their own thread while Handle runs on the server's, so mutex_
// guards the script, the default and the record.
class HttpFixture {
public:
    HttpFixture() : server_([this](int fd, Gantry::Testing::LoopbackServer& s) { Handle(fd, s); }) {}

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
    // Answers in order; once they run out, the default answers.
    void Script(const FixtureReply& reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        script_.push_back(reply);
    }
    void SetDefault(const FixtureReply& reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        default_ = reply;
    }
    // Returns a copy made under the lock, so the caller can walk it while more requests arrive.
    std::vector<HttpExchange> Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_.size();
    }

private:
    // Serves one request per connection; the server closes fd afterwards. Connections are handled
    // one at a time, so a stalled one keeps later ones waiting until the server stops.
    void Handle(int fd, Gantry::Testing::LoopbackServer& server) {
        std::string data;
        char chunk[4096];
        size_t headerEnd = std::string::npos;
        // TCP may split the head anywhere, so it reads on until the blank line. A peer that
        // closes, fails or times out first leaves no record.
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
            if (got <= 0) return;
            data.append(chunk, static_cast<size_t>(got));
        }
        HttpExchange exchange;
        const std::string head = data.substr(0, headerEnd);
        const size_t sp1 = head.find(' ');
        const size_t sp2 = head.find(' ', sp1 + 1);
        exchange.method = head.substr(0, sp1);
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from index 4.
        exchange.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t length = 0;
        const size_t cl = head.find("Content-Length:");
        // 15 is the length of "Content-Length:"; stoul skips the space after it and stops at the
        // line end. Without the header the length stays 0 and no more is read.
        if (cl != std::string::npos) length = std::stoul(head.substr(cl + 15));
        // The read that completed the head may already have brought part of the body.
        std::string body = data.substr(headerEnd + 4);
        while (body.size() < length) {
            ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
            if (got <= 0) return;
            body.append(chunk, static_cast<size_t>(got));
        }
        exchange.body = body;
        FixtureReply reply;
        {
            // Recording and choosing the reply share one lock, so the nth complete request takes
            // the nth scripted reply. The lock is released before stalling or writing, so tests
            // can still query the fixture, and a client holding its answer finds the request
            // already counted.
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(exchange);
            if (!script_.empty()) {
                reply = script_.front();
                script_.pop_front();
            } else {
                reply = default_;
            }
        }
        if (reply.mode == ReplyMode::kDrop) return;
        // Watches Stopping(), because the server's destructor joins this thread and would
        // otherwise wait forever.
        if (reply.mode == ReplyMode::kStall) {
            while (!server.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return;
        }
        std::string response = "HTTP/1.1 " + std::to_string(reply.status) +
                               " Scripted\r\nContent-Length: " + std::to_string(reply.body.size()) +
                               "\r\nConnection: close\r\n";
        if (!reply.location.empty()) response += "Location: " + reply.location + "\r\n";
        response += "\r\n" + reply.body;
        Gantry::Testing::LoopbackServer::WriteAll(fd, response.data(), response.size());
    }

    mutable std::mutex mutex_;
    std::deque<FixtureReply> script_;
    FixtureReply default_;
    std::vector<HttpExchange> received_;
    // Declared last on purpose: its thread starts once the mutex and queues exist, and it is
    // destroyed first, joining that thread before they go.
    Gantry::Testing::LoopbackServer server_;
};

// The configuration as the fetcher hands it over once verified.
inline void SetRemoteConfig(Gantry::ServiceManager& manager, const Json::Value& config) {
    // Kept across calls, so the first signature starts with 1 and the next with 2. After 255 it
    // wraps to 0, which still differs from the one before.
    static uint8_t serial = 0;
    Json::StreamWriterBuilder builder;
    const std::string text = Json::writeString(builder, config);
    uint8_t signature[Gantry::kRemoteConfigSignatureSize] = {};
    signature[0] = ++serial;  // a new signature each time, or the change is ignored
    const uint8_t data[1] = {1};
    manager.GetConfig()->OnFetchResult(Gantry::kRemoteConfigUpdated,
                                       Gantry::AsciiString("cfg.providers.test"), text.c_str(), signature,
                                       data, 1, 0);
}

// Never sleeps, so an answer still on its way from a fixture thread may be missed; use PumpUntil
// for those.
inline void Frames(int count) {
    for (int i = 0; i < count; ++i) Gantry::ServiceManager::GetInstance().Update();
}

// Runs frames until the condition holds; the fixtures answer on their own threads.
inline bool PumpUntil(const std::function<bool()>& done) {
    // The limit turns a condition that never holds into a false result instead of a hang.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
        Gantry::ServiceManager::GetInstance().Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so a condition met by the last frame still counts. It is therefore called
    // repeatedly and must not change what it tests.
    return done();
}

}  // namespace ProvidersTesting
