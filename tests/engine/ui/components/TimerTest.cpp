/*
 * Checks how a timer component turns its duration properties into text and how it counts down to
 * its finished event. Properties set before loading are split into units when loading ends. After
 * that, time passes either through stepped frames, when the timer counts by itself, or through
 * direct Tick calls. Most tests read the result from the "text" property, which is updated as the
 * time or the properties change.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/components/ComponentTimer.h"
#include "tests/engine/ui/components/ScrollingWidgetsSupport.h"
#include "tests/testing/FakeTextObjects.h"

using namespace Gantry;

namespace {

class Timer : public WidgetTest::ScrollingFixture {
protected:
    void SetUp() override {
        ScrollingFixture::SetUp();
        ui().SetDefaultFontPath("fontstruetype/default-font.ttf");
    }
    // The properties are handed over at creation, so they are all set before loading splits the
    // seconds into larger units.
    ComponentTimer* AddTimer(Testing::PropertyTexts properties) {
        timer = tree.Add<ComponentTimer>("ComponentTimer", "timer", screen, properties);
        Load();
        return timer;
    }
    std::string Shown() { return timer->FindProperty<AsciiString>("text")->GetValue().CStr(); }
    int32_t Unit(const char* name) { return timer->FindProperty<int32_t>(name)->GetValue(); }

    Testing::FakeTextObjects text;
    ComponentTimer* timer = nullptr;
};

// Counts the finished events and leaves the event's bool as it came.
struct Counter {
    int fired = 0;
    void Finished(Component*, bool&) { ++fired; }
};

}  // namespace

TEST_F(Timer, FormatsTheDurationAsTheExamplesShow) {
    struct Case {
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds; with minutes as the largest unit the
        // hour folds in, giving 62:05. Of the placeholders only {0} is replaced.
        Testing::PropertyTexts properties;
        float elapsed;  // counted off a whole second above the duration
        const char* shown;
    } cases[] = {
        {{{"seconds", "5"}}, 0, "5"},
        {{{"seconds", "5"}, {"alwaysPadSeconds", "True"}}, 0, "05"},
        {{{"seconds", "65"}}, 0, "1:05"},
        {{{"seconds", "3725"}}, 0, "1:02:05"},
        {{{"seconds", "3725"}, {"maxDisplayItem", "Minutes"}}, 0, "62:05"},
        {{{"days", "1"}, {"hours", "1"}, {"minutes", "1"}, {"seconds", "1"}}, 0, "1:01:01:01"},
        {{{"seconds", "5"}, {"minDisplayItem", "Hours"}}, 0, "0:00:05"},
        {{{"seconds", "6"}, {"millisecondDigitsToDisplay", "2"}}, 0.5445f, "5:45"},
        {{{"seconds", "6"}, {"millisecondDigitsToDisplay", "5"}}, 0.5445f, "5:455"},
        {{{"seconds", "65"}, {"text", "Back in {0} ({1})"}}, 0, "Back in 1:05 ({1})"},
        {{{"seconds", "2"},
          {"minutes", "3"},
          {"alwaysPadMinutes", "True"},
          {"alwaysPadHours", "True"},
          {"minDisplayItem", "Hours"}},
         0,
         "00:03:02"},
        // Only the short form builds a time; the others show an empty one.
        {{{"seconds", "65"}, {"timeFormat", "Medium"}}, 0, ""},
        {{{"seconds", "65"}, {"timeFormat", "Long"}, {"text", "T-{0}"}}, 0, "T-"},
        {{{"seconds", "65"}, {"timeFormat", "Long"}, {"millisecondDigitsToDisplay", "2"}}, 0, ""},
    };
    for (const Case& c : cases) {
        // The timer does not count by itself here, so only the Tick below can take time off.
        timer = tree.Add<ComponentTimer>("ComponentTimer", "timer", screen, {{"selfCountdown", "False"}});
        for (auto& [name, value] : c.properties) Testing::SetPropertyText(timer, name, value);
        Load();
        // 6 - 0.5445 leaves 5.4555 seconds. Two digits show 45, so the fraction is cut and not
        // rounded, and asking for five digits still shows only three.
        if (c.elapsed > 0) timer->Tick(c.elapsed, false);
        EXPECT_EQ(Shown(), c.shown) << c.shown;
        timer->RemoveFromParent();
        delete timer;
    }
}

TEST_F(Timer, SecondsFromTheScreenFileAreNormalisedWhenLoadingEnds) {
    AddTimer({{"seconds", "3725"}, {"selfCountdown", "False"}});
    EXPECT_EQ(Unit("hours"), 1);
    EXPECT_EQ(Unit("minutes"), 2);
    EXPECT_EQ(Unit("seconds"), 5);
    EXPECT_EQ(Shown(), "1:02:05");

    ComponentTimer* later =
        tree.Add<ComponentTimer>("ComponentTimer", "later", screen, {{"selfCountdown", "False"}});
    // Loading is over before the seconds are set, so they stay whole and the text reads 3725.
    later->FinishLoading();
    Testing::SetPropertyText(later, "seconds", "3725");
    EXPECT_EQ(later->FindProperty<AsciiString>("text")->GetValue(), "3725");
    EXPECT_EQ(later->GetTotalSeconds(), 3725);
    // Setting the largest unit splits the seconds that were left whole.
    Testing::SetPropertyText(later, "maxDisplayItem", "Hours");
    EXPECT_EQ(later->FindProperty<AsciiString>("text")->GetValue(), "1:02:05");

    // More weeks than 32 bits of seconds hold: the longest time that fits.
    Testing::SetPropertyText(later, "weeks", "4000");
    // 4000 weeks of 604800 seconds are 2419200000, above INT32_MAX at 2147483647, so the total
    // stops there instead of wrapping round.
    EXPECT_EQ(later->GetTotalSeconds(), INT32_MAX);
}

TEST_F(Timer, ACountdownFiresOnceWhenTheTimeIsReallySpent) {
    AddTimer({{"seconds", "5"}});
    Counter counter;
    timer->OnCountdownFinished.AddListener(&counter, &Counter::Finished);
    Step();
    EXPECT_EQ(Shown(), "4");
    int firedAt = 0;
    // The first frame was stepped above, so counting goes on from 2. Running to 400, far past the
    // end, shows that the event does not fire again.
    for (int frame = 2; frame <= 400; ++frame) {
        Step();
        if (counter.fired && !firedAt) firedAt = frame;
    }
    // It ends when the whole seconds reach 0: after 4 s at 60 updates a
    // second (the first update takes 5 down to 4), give or take rounding.
    EXPECT_GE(firedAt, 240);
    EXPECT_LE(firedAt, 242);
    EXPECT_EQ(counter.fired, 1);
    EXPECT_EQ(Shown(), "0");
    EXPECT_FALSE(timer->HasTimeLeft());

    // Half a second left over once the whole seconds are gone is dropped.
    Testing::SetPropertyText(timer, "seconds", "2");
    // 2 - 1.5 leaves no whole second, so this tick finishes the countdown and the remaining 0.5 is
    // cleared.
    EXPECT_TRUE(timer->Tick(1.5f, true));
    EXPECT_EQ(timer->GetFraction(), 0.0f);
    EXPECT_EQ(counter.fired, 2);
    EXPECT_FALSE(timer->Tick(1.0f, true));  // nothing left to count
    EXPECT_EQ(counter.fired, 2);
}

TEST_F(Timer, WithoutSelfCountdownTheTextOnlyFollowsProperties) {
    AddTimer({{"seconds", "5"}, {"selfCountdown", "False"}});
    // Two seconds of frames leave the text alone, while a changed property shows at once without a
    // frame.
    Step(120);
    EXPECT_EQ(Shown(), "5");
    Testing::SetPropertyText(timer, "seconds", "9");
    EXPECT_EQ(Shown(), "9");
}
