// Messages queued for the push broker (kept at the pause) and for analytics
// survive a process killed outright, and go out once after the restart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"
#include "providers/Provider_Kontagent/AnalyticsService_Kontagent.h"
#include "providers/Provider_Kontagent/KontagentMessageQueue.h"
#include "providers/Provider_Kontagent/Provider_Kontagent.h"
#include "providers/Provider_OtherLevels/Provider_OtherLevels.h"
#include "providers/Provider_OtherLevels/PushService_OtherLevels.h"
#include "tests/engine/services/ServicesTestSupport.h"
#include "tests/providers/ProvidersTestSupport.h"

using namespace Tunemoor;
using ProvidersTesting::FixtureReply;
using ProvidersTesting::PumpUntil;

namespace {

// Checks that queued messages pass from one process to the next through saved files, not memory. A
// forked child starts both providers without server addresses, queues one push event and one
// analytics event, and kills itself. The parent then starts the same providers against loopback
// servers and pumps frames until both queues are drained. Launch is the shared step: it sets the
// two service pointers the test works through, so it must run before either is used.
class CrashRestartTest : public ServicesTesting::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Gantry::ApplicationEvents::ResetForTests();
        Gantry::ResetNotificationsForTests();
        setenv("TUNEMOOR_PUSH_DEVICE_TOKEN", "<ab12>", 1);
        Put("svc/Provider_OtherLevels.xml", "<provider><sku value='tm'/></provider>");
        Put("svc/Provider_Kontagent.xml", "<provider><IAnalyticsService/></provider>");
    }
    void TearDown() override {
        Gantry::ServiceManager::ResetForTests();
        unsetenv("TUNEMOOR_PUSH_DEVICE_TOKEN");
        Gantry::ApplicationEvents::ResetForTests();
        ServicesTest::TearDown();
    }
    // An empty broker skips the whole remote configuration, the analytics address included, so
    // that run has nowhere to send and its messages stay queued.
    void Launch(const std::string& broker, const std::string& analytics) {
        Gantry::ServiceManager& m = Start("<serviceManager/>");
        if (!broker.empty()) {
            Json::Value remote;
            remote["push"]["uri"] = broker;
            remote["kontagent"]["uri"] = analytics;
            remote["kontagent"]["key"] = "K";
            ProvidersTesting::SetRemoteConfig(m, remote);
        }
        Provider_OtherLevels::Register(m);
        Provider_Kontagent::Register(m);
        m.InitialiseProviders();
        push = m.GetProvider<Provider_OtherLevels>()->GetPushService();
        analytics_ = m.GetProvider<Provider_Kontagent>()->GetAnalyticsService();
    }
    // Counts requests, not occurrences: one that holds the text in both target and body counts
    // once, so a result of 2 means two sends.
    static size_t CountWith(const std::vector<ProvidersTesting::HttpExchange>& got, const std::string& part) {
        return std::count_if(got.begin(), got.end(), [&](const ProvidersTesting::HttpExchange& e) {
            return e.target.find(part) != std::string::npos || e.body.find(part) != std::string::npos;
        });
    }

    PushService_OtherLevels* push = nullptr;
    AnalyticsService_Kontagent* analytics_ = nullptr;
};

TEST_F(CrashRestartTest, QueuedMessagesOutliveAKillAndAreDeliveredOnce) {
    // Forking before any HttpFixture exists leaves the child without a copy of the servers, while
    // it still inherits what SetUp prepared.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Launch("", "");
        push->SendEvent("quest", "crash-push");
        // The push queue is kept from the pause the system gives an
        // application before it kills it; the analytics queue from the send.
        Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();
        analytics_->SendCustomEvent("crash-kt", nullptr, nullptr, nullptr, nullptr, nullptr, Json::Value());
        raise(SIGKILL);  // no destructor, no save on the way out
        _exit(0);
    }
    int status = 0;
    // Returns only once the child is dead, so it can no longer be writing the files the parent is
    // about to load.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    ProvidersTesting::HttpFixture broker, server;
    server.SetDefault(FixtureReply::Status(200, "1"));
    Launch(broker.BaseUrl(), server.BaseUrl());
    // Checked before any frame is pumped: the one message in each queue must have come from the
    // child's files.
    ASSERT_EQ(push->GetQueuedCount(), 1u);
    ASSERT_EQ(analytics_->GetQueue()->GetMessages().size(), 1u);
    // Empty queues are not enough, as a message in flight has left its queue but could still come
    // back if refused.
    ASSERT_TRUE(PumpUntil([&] {
        return push->GetQueuedCount() == 0 && !push->IsRequestInFlight() &&
               analytics_->GetQueue()->GetMessages().empty() &&
               analytics_->GetQueue()->GetInFlightCount() == 0;
    }));
    EXPECT_EQ(CountWith(broker.Received(), "crash-push"), 1u);
    EXPECT_EQ(CountWith(server.Received(), "n=crash-kt"), 1u);

    // Delivered means gone: another start sends neither again.
    Gantry::ServiceManager::ResetForTests();
    Launch(broker.BaseUrl(), server.BaseUrl());
    EXPECT_EQ(push->GetQueuedCount(), 0u);
    EXPECT_TRUE(analytics_->GetQueue()->GetMessages().empty());
    // Gives the second start 700 frames in which a leftover message would go out. The servers
    // still hold the earlier requests, so the counts must stay at 1, not drop to 0.
    ProvidersTesting::Frames(700);
    EXPECT_EQ(CountWith(broker.Received(), "crash-push"), 1u);
    EXPECT_EQ(CountWith(server.Received(), "n=crash-kt"), 1u);
}

}  // namespace
