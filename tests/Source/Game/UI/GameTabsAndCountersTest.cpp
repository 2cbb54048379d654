/*
 * Checks two widgets by driving them through their public calls and synthetic touches, then
 * reading back properties, child order, text and recorded sounds. The tab tests build their
 * components under a tab set, call Load, and send whole press and release passes, with a further
 * UI update where the result appears between passes. The counter tests instead step the widget's
 * own layout at 60 frames a second, so a roll takes a known number of steps.
 */
#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/ComponentTab.h"
#include "tests/Source/Game/Scene/RecordingSoundOutput.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"

namespace Tunemoor {

using Gantry::AsciiString;
using Gantry::Colour;
using Gantry::Component;
using Gantry::Vector3;

namespace {

class GameTabs : public GameWidgetFixture {
protected:
    // Adds a 100 by 50 tab under the set, with the two children whose ids the tests look up. Tabs
    // are added before Load lays out the tree.
    ComponentTab* AddTab(const char* id, float x) {
        auto* tab = Add<ComponentTab>("ComponentTab", id, x, 0, 100, 50, set);
        tree.Add("ComponentVisual", "tabSelected", tab);
        tree.Add("ComponentVisual", "tabUnselected", tab);
        return tab;
    }
    void SetUp() override {
        GameWidgetFixture::SetUp();
        set = Add<ComponentTabSet>("ComponentTabSet", "set", 0, 0, 400, 50);
    }
    ComponentTabSet* set = nullptr;
};

TEST_F(GameTabs, PushLookMultipliesChannelsIntoTheLowEightBitsAndRestores) {
    ComponentTab* tab = AddTab("a", 0);
    tab->SetProperty<bool>("colourChangeWhenPush2", true);
    tab->SetProperty<Colour>("colourPush2", Colour(2, 1, 0, 255));
    tab->SetProperty<bool>("scaleChangeWhenPush2", true);
    tab->SetProperty<float>("scalePush2", 0.5f);
    tab->SetProperty<bool>("centerXWhenPush2", true);
    Component* label =
        tree.Add("ComponentText", "label", tab, {{"colour", "200,100,50,255"}, {"position", "40,10,0"}});
    Component* rolling = tree.Add("ComponentRollingText", "count", tab, {{"position", "40,10,0"}});
    Load();
    Down(10, 10);
    // Red is 200 * 2 = 400, of which the low eight bits are 144; green is 100 * 1 and blue 50 * 0.
    // Alpha is expected to stay 255.
    EXPECT_EQ(PropertyOf<Colour>(label, "colour"), Colour(144, 100, 0, 255));
    EXPECT_EQ(PropertyOf<Colour>(tab->FindChild("tabSelected"), "colour"), Colour(255, 255, 255, 255));
    // The offset from x 20 grows by the push scale: 40 + 20 * 0.5 gives 50.
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(label, "position").x, 40.0f + (40.0f - 20.0f) * 0.5f);
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(label, "scale").x, 0.5f);
    // A class derived from the text is not scaled.
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(rolling, "scale").x, 1.0f);
    Up(10, 10);
    // The old values must have been kept: dividing the tint out again could not restore them,
    // since blue was multiplied by 0 and red lost its high bits.
    EXPECT_EQ(PropertyOf<Colour>(label, "colour"), Colour(200, 100, 50, 255));
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(label, "position").x, 40.0f);
    EXPECT_FLOAT_EQ(PropertyOf<Vector3>(label, "scale").x, 1.0f);
}

// Logs, in firing order, the label's tint, the tab's own pressed colour and the press.
struct TouchOrderLog {
    std::vector<std::string> entries;
    void OnLabelChanged(Component*, Gantry::BindablePropertyBase* property, bool&) {
        if (property->GetName() == "colour") entries.push_back("look");
    }
    void OnTabChanged(Component*, Gantry::BindablePropertyBase* property, bool&) {
        if (property->GetName() == "colour") entries.push_back("button");
    }
    void OnPressed(Component*, bool&) { entries.push_back("pressed"); }
};

TEST_F(GameTabs, LookChangesBeforeTheButtonHandlesTheTouch) {
    ComponentTab* tab = AddTab("a", 0);
    tab->SetProperty<bool>("colourChangeWhenPush2", true);
    Component* label = tree.Add("ComponentText", "label", tab, {{"colour", "200,100,50,255"}});
    Load();
    TouchOrderLog log;
    label->OnPropertyChangedEvent.AddListener(&log, &TouchOrderLog::OnLabelChanged);
    tab->OnPropertyChangedEvent.AddListener(&log, &TouchOrderLog::OnTabChanged);
    tab->OnButtonPressed.AddListener(&log, &TouchOrderLog::OnPressed);
    Down(10, 10);
    Up(10, 10);
    // Press and release both change the label's colour before the tab's own; the pressed event
    // comes last, after the looks are back.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"look", "button", "look", "button", "pressed"}));
}

TEST_F(GameTabs, ReleasingATabSelectsItAndReleasingOutsideDoesNot) {
    ComponentTab* a = AddTab("a", 0);
    ComponentTab* b = AddTab("b", 100);
    ComponentTab* c = AddTab("c", 200);
    Load();
    // Pressed inside b, which spans x 100 to 200, but released away from the tabs, so c stays last
    // as it was added last.
    Down(150, 25);
    Up(600, 400);
    ui().Update(0.0f);
    EXPECT_STREQ(set->GetLastChild()->GetId().CStr(), "c");
    EXPECT_TRUE(a->FindChild("tabUnselected")->IsEnabled());
    Down(150, 25);
    Up(150, 25);
    ui().Update(0.0f);  // the manager moves it to the front between passes
    EXPECT_EQ(set->GetLastChild(), b);
    for (ComponentTab* tab : {a, b, c}) {
        SCOPED_TRACE(tab->GetId().CStr());
        bool chosen = tab == b;
        EXPECT_EQ(tab->FindChild("tabSelected")->IsEnabled(), chosen);
        EXPECT_EQ(tab->FindChild("tabUnselected")->IsEnabled(), !chosen);
        EXPECT_EQ(PropertyOf<bool>(tab, "inputEnabled"), !chosen);
    }
}

class GameRollingText : public GameWidgetFixture {
protected:
    void SetUp() override {
        GameWidgetFixture::SetUp();
        // The classic locale has no digit grouping, so 1500 is written 1500 and not 1,500.
        SetDisplayLocale(std::locale::classic());
        text = tree.Add<ComponentRollingText>("ComponentRollingText", "n", screen);
        text->GetOrCreateProperty<int32_t>("targetValue", 0);
        text->GetOrCreateProperty<AsciiString>("prefix", AsciiString("$"));
        text->GetOrCreateProperty<AsciiString>("postfix", AsciiString(" cash"));
        Load();
    }
    void Step(float seconds) {
        // Adding 0.5 rounds to the nearest frame count, so a product just below a whole number
        // does not lose a frame: 1.1 seconds gives 66 steps.
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i)
            text->UpdateLayout(1.0f / 60.0f);
    }
    std::string Text() { return PropertyOf<AsciiString>(text, "text").CStr(); }

    ComponentRollingText* text = nullptr;
};

TEST_F(GameRollingText, RollsLinearlyOverTwoSeconds) {
    text->SetTargetValue(1500, false);
    Step(1.0f);
    // Half of two seconds gives half of 1500. One frame moves 1500 / 120 = 12.5, so the tolerance
    // of 1 catches a roll that is a frame off.
    EXPECT_NEAR(text->shownValue, 750.0, 1.0);
    Step(1.1f);
    EXPECT_EQ(text->shownValue, 1500.0);
    EXPECT_EQ(Text(), "$1500 cash");
}

TEST_F(GameRollingText, NegativeValuesLeadWithTheSign) {
    text->SetTargetValue(-20, false);
    Step(2.1f);
    EXPECT_EQ(Text(), "-$20 cash");
}

TEST_F(GameRollingText, TargetWritesThroughTheProperty) {
    text->SetProperty<int32_t>("targetValue", 30);
    EXPECT_EQ(text->GetTargetValue(), 30.0);
}

TEST_F(GameRollingText, LogisticEasingLingersAtTheStart) {
    text->easingMode = ComponentRollingText::kEaseLogistic;
    text->SetTargetValue(10000, false);
    Step(0.5f);
    // A linear roll would be at 2500 here; this curve has covered less than a thousandth of the
    // way, yet meets the midpoint at one second.
    EXPECT_LT(text->shownValue, 10.0);
    Step(0.5f);
    EXPECT_NEAR(text->shownValue, 5000.0, 100.0);
}

TEST_F(GameRollingText, RollSoundsStartOnlyForAChangeAndEndWithTheirEndSound) {
    RecordingSoundOutput sound;
    text->soundsEnabled = true;
    text->SetRollUpSound(10);
    text->SetRollDownSound(20);
    text->SetTargetValue(0, true);
    // The counter already stands at 0, so asking for 0 starts no roll and no sound.
    EXPECT_TRUE(sound.played.empty());
    text->SetTargetValue(100, true);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0], AudioManager::SoundEventName(10));
    Step(2.1f);
    ASSERT_EQ(sound.played.size(), 2u);
    // The upward roll ends with event 11, one above the start id it was given.
    EXPECT_EQ(sound.played[1], AudioManager::SoundEventName(11));
}

}  // namespace
}  // namespace Tunemoor
