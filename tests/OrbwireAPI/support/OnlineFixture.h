// A client on a test host, talking to a stand-in child on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "support/StandinProcess.h"
#include "support/TestHost.h"

namespace OrbwireTesting {

// Records every reply it is handed.
class Recorder : public Orbwire::RefCounted {
public:
    struct Reply {
        int32_t id;
        int32_t context;
        std::string error;   // JSON
        std::string result;  // JSON
    };
    void OnReply(Orbwire::Request& r, Orbwire::Value* error, Orbwire::Value* result) {
        replies.push_back({r.GetId(), r.GetContext(), error->ToJson(), result->ToJson()});
        if (then) then(r);
    }
    std::vector<Reply> replies;
    std::function<void(Orbwire::Request&)> then;
};

class OnlineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Frames (host transfers, then the client) until the condition holds;
    // false when the stand-in never answered.
    bool PumpUntil(const std::function<bool()>& done);
    // Host transfers only, until none is pending.
    void PumpHostOnly();
    void Send(const char* service, const char* method, Recorder* target);

    std::string folder_;
    std::unique_ptr<StandinProcess> standin_;
    Orbwire::RefPtr<TestHost> host_;
    Orbwire::RefPtr<Orbwire::Client> client_;
    Orbwire::RefPtr<Recorder> recorder_;
};

}  // namespace OrbwireTesting
