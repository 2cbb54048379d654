#include <gtest/gtest.h>

#include "OrbwireAPI/Public/ServerTime.h"
#include "engine/services/ITimeService.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"
#include "providers/Provider_Orbwire/TimeService_Orbwire.h"
#include "testing/ManualClock.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

// The device clock stands still unless the test moves it, so the measured
// server time is exact.
class TimeServiceTest : public ProviderTest {
protected:
    static constexpr int64_t kServerSeconds = 2000000000;

    Gantry::ITimeService* StartWithServerClock(int64_t serverSeconds) {
        // Set before going online so that the first measurement already sees this clock;
        // 2000000000 is sent as {"clock":2000000000}.
        standin->Control("{\"clock\":" + std::to_string(serverSeconds) + "}");
        StartOnline(1);
        return Gantry::ServiceManager::GetInstance().GetService<Gantry::ITimeService>();
    }

    // Constructed after the ProviderTest base and destroyed before it.
    Gantry::Testing::ScopedManualClock clock;
};

TEST_F(TimeServiceTest, FollowsTheServiceClockOnceMeasured) {
    Gantry::ITimeService* time = StartWithServerClock(kServerSeconds);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(GetOrbwireProvider()->GetTimeService(), nullptr);
    ASSERT_TRUE(Pump([&] { return time->GetStatus() == TimeService_Orbwire::kSynchronised; }));
    EXPECT_EQ(time->GetTime(), kServerSeconds);

    // The estimate runs on with the device clock.
    clock.AdvanceSeconds(30.0);
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(time->GetStatus(), TimeService_Orbwire::kSynchronised);
    // No tolerance is needed: 2000000000 plus the 30 seconds advanced gives exactly 2000000030.
    EXPECT_EQ(time->GetTime(), kServerSeconds + 30);
}

TEST_F(TimeServiceTest, AnswersTheDeviceClockUntilAReplyIsUsable) {
    // Not a number: no measurement, and the library retries later.
    standin->Control("{\"utcText\":\"\\\"noon\\\"\"}");
    // The helper sends a second control message holding only the clock, so the test relies on
    // utcText staying in force.
    Gantry::ITimeService* time = StartWithServerClock(kServerSeconds);
    ASSERT_NE(time, nullptr);
    Orbwire::RefPtr<Orbwire::ServerTime> serverTime =
        Orbwire::RefPtr<Orbwire::ServerTime>::Adopt(GetOrbwireProvider()->GetClient()->GetServerTime());
    // Answered and waiting to retry.
    ASSERT_TRUE(Pump([&] {
        // No request in flight could also mean none was sent yet, so the countdown must also lie
        // within the retry range.
        return !serverTime->IsRequestInFlight() && serverTime->GetCountdown() > 0 &&
               serverTime->GetCountdown() <= Orbwire::ServerTime::kRetryCountdown;
    }));
    EXPECT_EQ(time->GetStatus(), TimeService_Orbwire::kNotSynchronised);
    EXPECT_EQ(time->GetTime(), clock.wallSeconds);
}

TEST_F(TimeServiceTest, ADeviceClockJumpAsksForANewMeasurement) {
    Gantry::ITimeService* time = StartWithServerClock(kServerSeconds);
    ASSERT_NE(time, nullptr);
    ASSERT_TRUE(Pump([&] { return time->GetStatus() == TimeService_Orbwire::kSynchronised; }));
    // One second past the limit, the smallest whole-second jump that exceeds it.
    clock.AdvanceSeconds(static_cast<double>(Orbwire::ServerTime::kMaxJumpSeconds + 1));
    // A single Update rather than a Pump, which could run on until a new reply had synchronised
    // the service again.
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(time->GetStatus(), TimeService_Orbwire::kNotSynchronised);
}

}  // namespace
