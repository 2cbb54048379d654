/*
 * Checks how a server time is worked out from the local clock and one reply, kept as a difference,
 * stored, and dropped when the local clock looks unreliable. A manual clock gives the wall time,
 * and a test server answers with whatever a test sets through Control. A measurement needs its
 * steps in order: set the reply, Start, PumpHostOnly, then the request queue's Update. Several
 * tests build further ServerTime objects on the same client and leave the clock still between
 * request and reply, so the round trip is zero.
 */
#include <gtest/gtest.h>

#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/ServerTime.h"
#include "support/OnlineFixture.h"
#include "testing/ManualClock.h"

namespace Orbwire {
namespace {

class TimeEvents : public IServerTimeListener {
public:
    void OnServerTimeSynchronised(ServerTime*) override { ++synchronised; }
    void OnServerTimeReset(ServerTime*) override { ++reset; }
    int synchronised = 0;
    int reset = 0;
};

class ServerTimeTest : public OrbwireTesting::OnlineFixture {
protected:
    void SetUp() override {
        // The clock is set before the base SetUp so that everything built there already sees 4990.
        clock_.wallSeconds = 4990;
        OnlineFixture::SetUp();
        // GetServerTime returns a reference that is already counted, so Adopt takes it over; a
        // plain RefPtr would add a second one that nobody releases.
        time_ = RefPtr<ServerTime>::Adopt(client_->GetServerTime());
        events_ = new TimeEvents();
        time_->AddListener(events_.Get());
    }
    void TearDown() override {
        // The listener is taken off and the reference dropped before the base fixture takes its
        // own parts down.
        time_->RemoveListener(events_.Get());
        time_.Reset();
        OnlineFixture::TearDown();
    }
    // Sends the first request at 4990 and takes the stand-in's 5000 at 4994.
    void Synchronise() {
        ASSERT_NE(standin_->Control("{\"clock\":5000}"), "");
        time_->Start();
        ASSERT_TRUE(time_->IsRequestInFlight());
        // This brings the reply in without handling it, so the clock can move on first. The
        // queue's Update then handles it at 4994, which makes a round trip of 4 seconds.
        PumpHostOnly();
        clock_.wallSeconds = 4994;
        client_->GetRequestQueue().Update();
        ASSERT_TRUE(time_->IsSynchronised());
    }

    Gantry::Testing::ScopedManualClock clock_;
    RefPtr<ServerTime> time_;
    RefPtr<TimeEvents> events_;
};

TEST_F(ServerTimeTest, HalfTheRoundTripIsTakenOff) {
    EXPECT_EQ(time_->GetServerTime(), 4990);  // no measurement, no file: the local time
    Synchronise();
    // The reply of 5000 less half of the 4 seconds gives 4998. The difference is local minus
    // server, 4994 - 4998 = -4, and is subtracted from the local time on each reading.
    EXPECT_EQ(time_->GetServerTime(), 4998);
    EXPECT_EQ(time_->GetTimeDifference(), -4);
    EXPECT_EQ(events_->synchronised, 1);
    EXPECT_EQ(client_->GetServerTimeNow(), 4998u);
    // "Time.json" keeps the measurement for the next start.
    RefPtr<DataFile> file = new DataFile(client_.Get(), client_->BuildSavePath("Time.json"));
    ASSERT_TRUE(file->Load());
    EXPECT_EQ(file->GetData()->ToJson(), "{\"servertime\":4998,\"timedif\":-4}");
}

TEST_F(ServerTimeTest, ARestartUsesTheStoredDifferenceUntilMeasuredAgain) {
    Synchronise();
    // A second object on the same client plays the restarted one: it has no measurement of its own
    // and takes the difference of -4 from the stored file.
    RefPtr<ServerTime> restarted = new ServerTime(client_.Get());
    RefPtr<TimeEvents> events = new TimeEvents();
    restarted->AddListener(events.Get());
    client_->SetUniverse("", "build-1");  // no request this time
    restarted->Start();
    // Start reports a reset even though a stored difference is at hand, because that difference
    // does not count as synchronised.
    EXPECT_EQ(events->reset, 1);
    EXPECT_FALSE(restarted->IsSynchronised());
    clock_.wallSeconds = 6000;
    restarted->Update();
    // 6000 - (-4) = 6004.
    EXPECT_EQ(restarted->GetServerTime(), 6004);
    restarted->RemoveListener(events.Get());
}

TEST_F(ServerTimeTest, RepliesThatAreNoNumberWaitAndChangeNothing) {
    // After C++ and JSON unescaping the first reply is 123 inside quotes, which is a JSON string
    // and so not a number.
    const char* replies[] = {"\\\"123\\\"", "[1]", "nope", "inf", "{}"};
    for (const char* reply : replies) {
        ASSERT_NE(standin_->Control(std::string("{\"utcText\":\"") + reply + "\"}"), "") << reply;
        // A new object for each reply keeps the countdown of the previous one out of the check.
        RefPtr<ServerTime> time = new ServerTime(client_.Get());
        time->Start();
        PumpHostOnly();
        client_->GetRequestQueue().Update();
        EXPECT_FALSE(time->IsSynchronised()) << reply;
        EXPECT_EQ(time->GetCountdown(), ServerTime::kRetryCountdown) << reply;
        EXPECT_EQ(time->GetServerTime(), 4990) << reply;
    }
}

// Any JSON number is a measurement, taken as an unsigned 32-bit number.
TEST_F(ServerTimeTest, NumbersAreTakenUnsigned) {
    // Whole numbers wrap modulo 2^32 while they fit in 64 bits: 4294972296 - 4294967296 = 5000,
    // and -5 becomes 4294967291. Past 64 bits they stop at 4294967295. Numbers with a fraction or
    // an exponent are cut to whole seconds and clamped instead, so 1e10 gives the maximum and -2.5
    // gives 0.
    const struct {
        const char* reply;
        int64_t seconds;
    } cases[] = {
        {"-5", 4294967291},   {"4294972296", 5000}, {"18446744073709556616", 4294967295},
        {"1e10", 4294967295}, {"1e40", 4294967295}, {"-2.5", 0},
        {"5000.9", 5000},     {"5e3", 5000},
    };
    for (const auto& c : cases) {
        ASSERT_NE(standin_->Control(std::string("{\"utcText\":\"") + c.reply + "\"}"), "") << c.reply;
        RefPtr<ServerTime> time = new ServerTime(client_.Get());
        time->Start();
        PumpHostOnly();
        client_->GetRequestQueue().Update();
        EXPECT_TRUE(time->IsSynchronised()) << c.reply;
        EXPECT_EQ(time->GetServerTime(), c.seconds) << c.reply;
    }
}

TEST_F(ServerTimeTest, TheClockGoingBackInvalidatesAndAsksAgainWhenTheWaitIsOver) {
    Synchronise();
    // One second back, from 4994 to 4993, is enough to drop the measurement.
    clock_.wallSeconds -= 1;
    time_->Update();
    EXPECT_FALSE(time_->IsSynchronised());
    EXPECT_EQ(events_->reset, 1);
    const int32_t left = time_->GetCountdown();
    // The loop uses up all but one of the remaining updates, so the request must go out exactly on
    // the last one, neither earlier nor later.
    for (int32_t i = 1; i < left; ++i) time_->Update();
    EXPECT_FALSE(time_->IsRequestInFlight());
    time_->Update();
    EXPECT_TRUE(time_->IsRequestInFlight());
}

TEST_F(ServerTimeTest, GapsAddUpUntilTheMeasurementIsInvalid) {
    Synchronise();
    for (int i = 0; i < 10; ++i) {
        clock_.wallSeconds += 61;
        time_->Update();
        EXPECT_TRUE(time_->IsSynchronised()) << i;
    }
    EXPECT_EQ(time_->GetGapSeconds(), 610);
    // The tenth step brings the sum to 610 and is still accepted. This update finds that total too
    // large although the clock has not moved since.
    time_->Update();
    EXPECT_FALSE(time_->IsSynchronised());
}

// A fractional reply is read exactly: single precision would move a time of
// today by up to a minute.
TEST_F(ServerTimeTest, AFractionalReplyKeepsItsWholeSeconds) {
    clock_.wallSeconds = 1700000000;
    ASSERT_NE(standin_->Control("{\"utcText\":\"1700000063.5\"}"), "");
    RefPtr<ServerTime> time = new ServerTime(client_.Get());
    time->Start();
    PumpHostOnly();
    client_->GetRequestQueue().Update();
    ASSERT_TRUE(time->IsSynchronised());
    EXPECT_EQ(time->GetServerTime(), 1700000063);
    // The half second is dropped before the difference is taken: 1700000000 - 1700000063 = -63.
    EXPECT_EQ(time->GetTimeDifference(), -63);
}

// The reply is read whole, however much space surrounds its number.
TEST_F(ServerTimeTest, ANumberInALongReplyIsAMeasurement) {
    clock_.wallSeconds = 5000;
    ASSERT_NE(standin_->Control("{\"utcText\":\"" + std::string(300, ' ') + "5003\\n\"}"), "");
    RefPtr<ServerTime> time = new ServerTime(client_.Get());
    time->Start();
    PumpHostOnly();
    client_->GetRequestQueue().Update();
    ASSERT_TRUE(time->IsSynchronised());
    EXPECT_EQ(time->GetServerTime(), 5003);
}

// Times are kept in 64 bits: a 32-bit local time would wrap to a negative
// number here and read as the clock going back.
TEST_F(ServerTimeTest, CrossingTwoToTheThirtyFirstIsNoClockGoingBack) {
    clock_.wallSeconds = 2147483646;
    ASSERT_NE(standin_->Control("{\"clock\":2147483646}"), "");
    RefPtr<ServerTime> time = new ServerTime(client_.Get());
    time->Start();
    PumpHostOnly();
    client_->GetRequestQueue().Update();
    ASSERT_TRUE(time->IsSynchronised());
    // This goes from 2^31 - 2 to 2^31, the first value that a signed 32-bit number cannot hold.
    clock_.wallSeconds += 2;
    time->Update();
    EXPECT_TRUE(time->IsSynchronised());
    EXPECT_EQ(time->GetServerTime(), 2147483648);
}

TEST_F(ServerTimeTest, TimesPast2038StayRight) {
    // 2040-01-01: beyond a signed 32-bit count of seconds.
    clock_.wallSeconds = 2208988800;
    ASSERT_NE(standin_->Control("{\"clock\":2208988810}"), "");
    RefPtr<ServerTime> time = new ServerTime(client_.Get());
    time->Start();
    PumpHostOnly();
    client_->GetRequestQueue().Update();
    ASSERT_TRUE(time->IsSynchronised());
    EXPECT_EQ(time->GetServerTime(), 2208988810);
    EXPECT_EQ(time->GetTimeDifference(), -10);
}

}  // namespace
}  // namespace Orbwire
