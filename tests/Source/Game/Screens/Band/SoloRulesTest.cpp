// The solo tap game's rules on a fixed 60 Hz step, without a screen.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Game/Screens/Band/SoloRules.h"

namespace Tunemoor {

namespace {

// One step is both the time given to the rules and the advance of the recorder's clock. Tolerances
// below are multiples of it because an event can only show on a frame boundary.
constexpr float kStep = 1.0f / 60.0f;

// Keeps counts and times of what the rules report. Frame moves the clock after Step, so an event
// carries the time at the start of its frame: anything raised in the very first frame is stamped
// 0.
class Recorder : public ISoloRulesEvents {
public:
    void OnIdleNudge() override { nudges.push_back(now); }
    // The conditional picks the counter itself, not a copy, so one increment serves both; every
    // kind other than Standard counts as bonus.
    void OnSpawnPoint(SoloPointKind kind) override { ++(kind == SoloPointKind::Standard ? standard : bonus); }
    void OnBonusBurst(int32_t count) override {
        bursts.push_back(now);
        burstPoints += count;
    }
    void OnTimeUp() override { timeUp = now; }
    void OnLaunchFlight(int32_t slot, int32_t order) override { flights.push_back({now, slot, order}); }
    void OnFireStart() override { fireStarts.push_back(now); }
    void OnFireEnd() override { fireEnds.push_back(now); }

    struct Flight {
        float at;
        int32_t slot;
        int32_t order;
    };
    float now = 0.0f;
    int standard = 0, bonus = 0, burstPoints = 0;
    // Negative means the time-up event has not come, so a game that never ends also fails the time
    // checks.
    float timeUp = -1.0f;
    std::vector<float> nudges, bursts, fireStarts, fireEnds;
    std::vector<Flight> flights;
};

class SoloRulesTest : public ::testing::Test {
protected:
    // Reset has to come before Start, since a tap between the two is ignored. The default rate is
    // about 1.714 points a second, or about 24 in a game of 14 seconds.
    void Begin(int32_t taps, float rate = SoloRules::PointRate(50, 1)) {
        rules.Reset(rate, taps);
        rules.Start();
    }
    void Frame(bool fastMode = false, bool hint = false) {
        SoloFrame frame;
        frame.dt = kStep;
        frame.fastMode = fastMode;
        frame.hintShown = hint;
        frame.inspirado = inspirado;
        rules.Step(frame, events);
        events.now += kStep;
    }
    // The cap of 2000 frames is about 33 seconds, well over the 840 frames of a plain game, so
    // rules that never finish fail a check instead of hanging the run.
    void RunToEnd(int cap = 2000) {
        for (int i = 0; i < cap && rules.IsActive(); ++i) Frame();
    }

    SoloRules rules;
    Recorder events;
    // Passed to the rules anew each frame and separate from the taps given to Begin. Left at 0, it
    // keeps idle nudges out of a test.
    int32_t inspirado = 0;
};

TEST(SoloArithmetic, RatesRepeatsAndTallyTimes) {
    EXPECT_FLOAT_EQ(SoloRules::PointRate(50, 1), 150.0f * 1.6f / 140.0f);
    EXPECT_FLOAT_EQ(SoloRules::PointRate(0, 4), 100.0f * 1.75f * 1.6f / 140.0f);
    // 13 is 2 x 6 + 1: each of the six gets 2 and the remainder goes to the first, so the sum
    // stays 13.
    const int32_t thirteen[6] = {3, 2, 2, 2, 2, 2};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(SoloRules::FlightRepeats(13, i), thirteen[i]) << i;
        EXPECT_EQ(SoloRules::FlightRepeats(0, i), 0) << i;
        EXPECT_EQ(SoloRules::FlightRepeats(6, i), 1) << i;
    }
    EXPECT_FLOAT_EQ(SoloRules::TallyDuration(0, 0), 0.12f);
    // The 13 adds nothing beside the 20: 20 x 0.022 + 0.12 = 0.56 seconds.
    EXPECT_FLOAT_EQ(SoloRules::TallyDuration(13, 20), 20 * 0.022f + 0.12f);
}

TEST_F(SoloRulesTest, WithoutTapsOnlyStandardPointsComeForFourteenSeconds) {
    Begin(0);
    RunToEnd();
    EXPECT_NEAR(events.timeUp, 14.0f, 2 * kStep);
    // The excess of each point is dropped, so a little under 14 x rate.
    const float expected = 14.0f * rules.GetPointRate();
    EXPECT_LE(events.standard, static_cast<int>(expected));
    EXPECT_GE(events.standard, static_cast<int>(expected) - 1);
    EXPECT_EQ(events.bonus, 0);
    EXPECT_TRUE(events.bursts.empty());
    EXPECT_TRUE(events.fireStarts.empty());
    EXPECT_TRUE(events.nudges.empty()) << "no inspirado, no nudge";
    EXPECT_EQ(rules.GetIntensity(), 1.0f);
    EXPECT_EQ(rules.GetBarWidth(), SoloRules::kBarEmpty);
    // Nothing in this test lands a point, so every one spawned still counts as in flight.
    EXPECT_EQ(rules.GetPointsInFlight(), events.standard);
}

TEST_F(SoloRulesTest, SixQuickTapsFlyFiveAtOnceAndTheSixthWhenTheFirstLands) {
    Begin(10);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rules.Tap(), SoloTap::Taken);
    // A tap is spent when it is taken, not when it flies: 10 - 6 leaves 4 before any frame has
    // run.
    EXPECT_EQ(rules.GetTapsLeft(), 4);
    Frame();
    ASSERT_EQ(events.flights.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(events.flights[i].order, i);
        // Slots run one ahead of the order and wrap: order 0 takes slot 1, order 4 takes slot 0.
        EXPECT_EQ(events.flights[i].slot, (i + 1) % 5);
    }
    // At intensity 1.0 each of the five adds 0.33.
    EXPECT_NEAR(rules.GetPendingBoost() + (rules.GetIntensity() - 1.0f), 5 * 0.33f, 1e-4f);
    while (events.flights.size() == 5u && events.now < 1.0f) Frame();
    ASSERT_EQ(events.flights.size(), 6u);
    EXPECT_NEAR(events.flights[5].at, 0.3f + kStep, 1.5f * kStep);
    // The order counts within one launch, so the late sixth tap starts again at 0.
    EXPECT_EQ(events.flights[5].order, 0);
    EXPECT_EQ(rules.GetPendingTaps(), 0);
}

TEST_F(SoloRulesTest, FireComesAfterPointSixSecondsBurstsEveryThreeAndEndsAtOnePointFive) {
    Begin(10);
    // Ten taps in two bursts hold the top; then the intensity sinks by itself.
    for (int i = 0; i < 5; ++i) rules.Tap();
    float crossedAt = -1.0f;
    bool tappedAgain = false;
    while (rules.IsActive() && events.fireEnds.empty()) {
        // The second five taps keep the fire alive past 3.1 seconds, which the second burst needs.
        if (!tappedAgain && events.now >= 1.0f) {
            for (int i = 0; i < 5; ++i) rules.Tap();
            tappedAgain = true;
        }
        const float before = rules.GetIntensity();
        Frame();
        // Only the first upward crossing counts. The clock has already moved on here, so this time
        // is the frame's end while event times are frame starts; the 1.5 step tolerance absorbs
        // that.
        if (crossedAt < 0.0f && before < 1.55f && rules.GetIntensity() >= 1.55f) crossedAt = events.now;
    }
    ASSERT_GT(crossedAt, 0.0f);
    ASSERT_EQ(events.fireStarts.size(), 1u);
    EXPECT_NEAR(events.fireStarts[0] - crossedAt, 0.6f, 1.5f * kStep);
    ASSERT_GE(events.bursts.size(), 2u);
    EXPECT_NEAR(events.bursts[0] - events.fireStarts[0], 0.1f, 1.5f * kStep);
    EXPECT_NEAR(events.bursts[1] - events.bursts[0], 3.0f, 1.5f * kStep);
    EXPECT_GT(events.burstPoints, 0);

    ASSERT_EQ(events.fireEnds.size(), 1u);
    // The fire lights from 1.55 but goes out only at 1.5, so a value between the two does not
    // switch it.
    EXPECT_LE(rules.GetIntensity(), 1.5f);
    EXPECT_FALSE(rules.IsOnFire());
    EXPECT_EQ(rules.GetBurstTimer(), 0.0f);
    const size_t bursts = events.bursts.size();
    RunToEnd();
    EXPECT_EQ(events.bursts.size(), bursts) << "no burst once the fire is out";
}

TEST_F(SoloRulesTest, TopIntensityRunsTheClockDouble) {
    // A tap every third frame is 20 a second, at most 280 in 14 seconds, so 1000 cannot run out.
    Begin(1000);
    for (int frame = 0; rules.IsActive(); ++frame)
        if (frame % 3 == 0)
            rules.Tap(), Frame();
        else
            Frame();
    // Most of the game at the top: it ends well before fourteen seconds.
    EXPECT_LT(events.timeUp, 10.0f);
}

TEST_F(SoloRulesTest, FastModeEndsTheGameInAnEleventh) {
    Begin(0);
    while (rules.IsActive() && events.now < 20.0f) Frame(true);
    // Without taps the intensity stays at 1, leaving fast mode as the only speed-up: 14 / 11 is
    // about 1.27 seconds.
    EXPECT_NEAR(events.timeUp, 14.0f / 11.0f, 2 * kStep);
}

TEST_F(SoloRulesTest, AHintFreezesEverythingUntilItCloses) {
    Begin(10);
    for (int i = 0; i < 30; ++i) Frame();
    rules.Tap();
    const float time = rules.GetTimeLeft();
    const int points = events.standard;
    // Ten seconds of hint, nearly a whole game. The recorder's clock runs on meanwhile; only the
    // rules stand still.
    for (int i = 0; i < 600; ++i) Frame(false, true);
    EXPECT_EQ(rules.GetTimeLeft(), time);
    EXPECT_EQ(rules.GetIntensity(), 1.0f);
    EXPECT_EQ(events.standard, points);
    EXPECT_TRUE(events.flights.empty());
    Frame();
    EXPECT_EQ(events.flights.size(), 1u) << "the tap flies once the hint has gone";
    EXPECT_LT(rules.GetTimeLeft(), time);
}

TEST_F(SoloRulesTest, TapsNeedAGameAndInspirado) {
    rules.Reset(1.0f, 1);
    // Ignored means no game is running; Refused, below, means the taps are used up. Neither adds
    // to the taps used.
    EXPECT_EQ(rules.Tap(), SoloTap::Ignored);
    rules.Start();
    EXPECT_EQ(rules.Tap(), SoloTap::Taken);
    EXPECT_EQ(rules.Tap(), SoloTap::Refused);
    EXPECT_EQ(rules.GetTapsUsed(), 1);
    EXPECT_EQ(rules.GetTapsLeft(), 0);
}

TEST_F(SoloRulesTest, IdlePlayersGetANudgeEveryThreeSecondsWhileInspiradoLasts) {
    inspirado = 5;
    Begin(5);
    while (rules.IsActive() && events.nudges.size() < 2) Frame();
    ASSERT_EQ(events.nudges.size(), 2u);
    EXPECT_NEAR(events.nudges[0], 3.0f, 1.5f * kStep);
    // The next three seconds count only once the push has worn off.
    EXPECT_GT(events.nudges[1] - events.nudges[0], 3.0f);
    // The gap is 3 idle seconds plus the time the first push takes to fade, which must stay under
    // 1.5 seconds.
    EXPECT_LT(events.nudges[1] - events.nudges[0], 4.5f);
    EXPECT_EQ(rules.GetTapsUsed(), 0) << "a nudge spends nothing";
}

}  // namespace

}  // namespace Tunemoor
