#include "support/OnlineFixture.h"

#include <poll.h>

namespace OrbwireTesting {

namespace {

// Frames to wait for loopback answers: generous, and never part of an assertion on time.
constexpr int kMaxFrames = 3000;
// 3000 frames of 5 ms make a wait of about 15 seconds, plus the time the updates take.
constexpr int kFrameMilliseconds = 5;

}  // namespace

void OnlineFixture::SetUp() {
    folder_ = MakeTempFolder("orbwire-test-");
    ASSERT_FALSE(folder_.empty());
    standin_ = std::make_unique<StandinProcess>(folder_ + "/standin");
    ASSERT_TRUE(standin_->Start());
    host_ = new TestHost(folder_ + "/save", folder_ + "/app");
    client_ = Orbwire::RefPtr<Orbwire::Client>::Adopt(
        Orbwire::Client::Create({"tunemoor", standin_->GetUniverse(), "build-1"}, host_.Get()));
    ASSERT_TRUE(client_);
    recorder_ = new Recorder();
}

void OnlineFixture::TearDown() {
    // Let every transfer end before the client and host go.
    if (host_ && client_) {
        PumpUntil([&] { return !host_->HasPendingRequests() && client_->GetRequestQueue().GetCount() == 0; });
    } else if (host_) {
        // A failed assertion ends SetUp early and gtest still runs TearDown, so the host can be
        // there without a client.
        PumpHostOnly();
    }
    client_.Reset();
    host_.Reset();
    recorder_.Reset();
    // The child goes before the folder, because its state lies inside it.
    standin_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool OnlineFixture::PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < kMaxFrames; ++i) {
        if (done()) return true;
        host_->Update();
        client_->Update();
        if (done()) return true;
        poll(nullptr, 0, kFrameMilliseconds);
    }
    return done();
}

void OnlineFixture::PumpHostOnly() {
    for (int i = 0; i < kMaxFrames && host_->HasPendingRequests(); ++i) {
        host_->Update();
        poll(nullptr, 0, kFrameMilliseconds);
    }
}

void OnlineFixture::Send(const char* service, const char* method, Recorder* target) {
    Orbwire::Request request(service, method);
    request.GetParams().AppendString("test-device");
    request.Send(client_.Get(), target, &Recorder::OnReply, 0);
}

}  // namespace OrbwireTesting
