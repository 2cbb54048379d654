// The hub's counters over real script calls: increases wait for their
// collect, decreases show at once, and a reset drops what is in flight.
#include <gtest/gtest.h>

#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "engine/ui/Component.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kCashText = ".PlayerAttributes.BucketsContainer.CashButton.CashText";
constexpr const char* kCashButton = ".PlayerAttributes.BucketsContainer.CashButton";

// Each test starts from a running hub with 1000 cash already taken in by the counters, and the
// figures the tests expect are worked from that baseline.
class HubCountersTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // A fatal failure here ends SetUp and makes GoogleTest skip the test body, so no test goes
        // on with a hub that did not start.
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("cash", 1000);
        server->SetStat("tutorial", 13);
        // What a load reports: every counter read afresh.
        model->OnCurrencyChanged.Raise(kCounterMaskAll, model, 0);
    }
    const HubCounters::Value& Cash() { return hub->GetCounters().Get(kCounterCash); }
    // The value the text is rolling towards, not the digits drawn this frame. A missing or
    // differently typed component gives -1, which matches no expected amount, so the comparison
    // fails instead of crashing.
    double CashTarget() {
        auto* text = dynamic_cast<ComponentRollingText*>(Find(kCashText));
        return text ? text->GetTargetValue() : -1.0;
    }
};

TEST_F(HubCountersTest, CashByTheModelsCallsAndTheCollects) {
    struct Case {
        const char* what;
        int32_t delta;    // through the "increment_stat" script
        int32_t collect;  // AddCash afterwards, 0 for none
        bool resetFirst;  // a mask-0 reset between the change and the collect
        int32_t pending;
        int32_t shown;
        bool wobbles;  // right after the change
    };
    // In the third row the collect of 400 exceeds the 300 pending and is refused whole, not cut
    // down to 300. In the fourth the reset already shows 1500 with nothing pending, so the late
    // collect of 500 must not make it 2000.
    const Case cases[] = {
        {"earned waits for its collect", 500, 500, false, 0, 1500, false},
        {"spent rolls down at once", -200, 0, false, 0, 800, true},
        {"a collect larger than pending moves nothing", 300, 400, false, 300, 1000, false},
        {"a reset drops what is in flight", 500, 500, true, 0, 1500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one hub, and the third leaves 300 pending, so the stat is put back and
        // every counter read afresh before each change.
        server->SetStat("cash", 1000);
        model->OnCurrencyChanged.Raise(kCounterMaskAll, model, 0);
        StepFrames(2);
        ASSERT_EQ(Cash().shown, 1000);
        model->IncrementStat("cash", c.delta, false, false);
        ASSERT_EQ(model->GetStat("cash"), 1000 + c.delta);
        EXPECT_EQ(IsPlaying(kCashButton, "wobble"), c.wobbles);
        if (c.delta > 0) {
            EXPECT_EQ(Cash().pending, c.delta);
            EXPECT_EQ(Cash().shown, 1000);
            EXPECT_EQ(CashTarget(), 1000.0) << "an increase shows only when collected";
        } else {
            EXPECT_EQ(CashTarget(), 1000.0 + c.delta);
        }
        if (c.resetFirst) model->OnCurrencyChanged.Raise(kCounterMaskAll, model, 0);
        if (c.collect > 0) {
            hub->GetCounters().AddCash(c.collect, false, 0.0f);
            Step();
        }
        EXPECT_EQ(Cash().pending, c.pending);
        EXPECT_EQ(Cash().shown, c.shown);
        EXPECT_EQ(CashTarget(), static_cast<double>(c.shown));
        // Gives the spent row's wobble time to end, since the next row expects none right after
        // its change.
        StepFrames(30);
    }
}

TEST_F(HubCountersTest, SilentChangesAreDropped) {
    server->SetStat("cash", 1200);
    // The last argument is 1 here and 0 for a full reading. The counter keeps 1000 as its last
    // value and the extra 200 never becomes pending.
    model->OnCurrencyChanged.Raise(kCounterMaskCash, model, 1);
    EXPECT_EQ(Cash().last, 1000);
    EXPECT_EQ(Cash().pending, 0);
}

TEST_F(HubCountersTest, SongAttributeCountersCapAtTheSongAndStillInSolos) {
    model->AddSong(BandModel::SongCompletion());
    SongRecord* song = model->GetCurrentSong();
    ASSERT_NE(song, nullptr);
    song->attributeTotals[2] = 100;
    struct Case {
        uint32_t phase;
        int32_t expected;
    };
    // Writing adds 50 to 80 and stops at the song's total of 100, not 130; both solo phases ignore
    // the 50 and stay at 80.
    for (const Case& c : {Case{kPhaseWriting, 100}, Case{kPhaseSolo, 80}, Case{kPhaseSoloDone, 80}}) {
        SCOPED_TRACE(c.phase);
        // Back to 80 for each phase, or the 100 reached while writing would carry into the solo
        // cases.
        hub->GetCounters().SetSongAttribute(2, 80, false);
        model->SetPhase(c.phase);
        hub->GetCounters().AddHudCounter(2, 50);
        EXPECT_EQ(hub->GetCounters().GetSongAttribute(2), c.expected);
        EXPECT_EQ(Text(".mainscreen@GameControls.Mp3Slot.Mp3.Mp3Contents.SongAttribute_2"),
                  std::to_string(c.expected));
    }
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
