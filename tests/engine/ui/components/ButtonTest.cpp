/*
 * Builds a small widget tree under one input-enabled screen, sends it synthetic pointer input
 * through the UI manager, and checks what buttons, toggles, radios and expanding items fire and
 * how they look afterwards. Commands and listeners append strings to one log shared by the
 * fixture, so a single comparison covers both which handlers ran and in what order. A test adds
 * its widgets, sets the properties that loading must see, calls Load, then attaches handlers and
 * taps. Some tests fire events or call the widget directly to reach states that a full input pass
 * would not produce.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RegisteredVar.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"
#include "engine/ui/commands/UICommand.h"
#include "engine/ui/components/ComponentButton.h"
#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentText.h"
#include "tests/engine/ui/UIInputSupport.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;
using Log = std::vector<std::string>;

namespace {

// A UI command that leaves a trace in the fixture's log. It keeps a plain pointer, so the log has
// to be alive whenever the command runs.
class RecordCommand : public IUICommand {
public:
    explicit RecordCommand(Log* log) : log_(log) {}
    AsciiString GetName() const override { return "Record"; }
    // Puts 1 in the low sixteen bits and 1 in the high sixteen, 65537 in all; Attach supplies
    // exactly one parameter.
    uint32_t GetParameterCountRange() const override { return 1u | (1u << 16); }
    const AsciiString* GetParameterDefinitions(int32_t& count) const override {
        count = 0;
        return nullptr;
    }
    int32_t Execute(Component*, const CommandParameters& p) override {
        // An empty parameter list logs an empty string, so p[0] is not read when there is nothing
        // there.
        log_->push_back(p.empty() ? "" : p[0].CStr());
        return kUICommandContinue;
    }

private:
    Log* log_;
};

// An aggregate with veto last and defaulted, so that {&log, "tag"} is enough to build one that
// does not veto.
struct Listener {
    Log* log;
    std::string tag;
    void Component1(Component*) { log->push_back(tag); }
    void Pressed(Component*, bool&) { log->push_back(tag); }
    void Checked(bool* value) {
        // The value is logged before the veto overwrites it, so a refused check still shows as
        // "changed true". With a value already false the veto alters nothing.
        log->push_back(tag + (*value ? " true" : " false"));
        if (veto) *value = false;
    }
    bool veto = false;
};

class Buttons : public WidgetTest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Pass sends positions as fractions of a 960 by 640 view, so the pointer range has to run
        // from 0 to 1 on both axes.
        InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
        ui().RegisterCommand(new RecordCommand(&log));
        screen = tree.Add<ComponentScreen>("ComponentScreen", "s", nullptr, {{"inputEnabled", "True"}});
    }
    // Places a 100 by 50 widget at (x, 0) under the given parent, or under the screen when parent
    // is null. T has to agree with the type string. An x of 150 becomes the position "150,0,0".
    template <typename T>
    T* Add(const char* type, const char* id, float x, Component* parent = nullptr) {
        char position[32];
        snprintf(position, sizeof position, "%g,0,0", x);
        return tree.Add<T>(
            type, id, parent ? parent : screen,
            {{"inputEnabled", "True"}, {"position", position}, {"width", "100"}, {"height", "50"}});
    }
    void Load() {
        tree.Load();
        // Radios join their group on the first update, not at load. A step of zero seconds gets
        // that done without moving any animation on.
        ui().Update(0.0f);
    }
    // A whole input pass at one pointer position.
    bool Pass(float x, float y, uint32_t type, uint32_t code, float value = 1.0f) {
        // Both axes go in before the event under test, so that it is judged at the new position: x
        // = 50 is sent as 50 / 960, about 0.052. The result tells only whether that last event was
        // consumed, not the axis moves.
        ui().BeginInput();
        ui().HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisX, x / 960.0f));
        ui().HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisY, y / 640.0f));
        bool consumed = ui().HandleInputEvent(UITest::MakeEvent(type, code, value));
        ui().EndInput();
        return consumed;
    }
    bool Down(float x, float y) { return Pass(x, y, kInputButton | kInputPressed, kInputMouseButton1); }
    bool Up(float x, float y) { return Pass(x, y, kInputButton | kInputReleased, kInputMouseButton1, 0.0f); }
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }
    // Takes the command list part of an event, so the same call serves press, toggle and
    // check-changed events. The text becomes the command's one parameter and thus its log entry.
    static void Attach(UICommandList& event, const char* text) {
        event.AppendCommand({AsciiString("Record"), {AsciiString(text)}});
    }
    // The component must have a colour property, as the lookup is dereferenced at once.
    static Colour ColourOf(Component* c) { return c->FindProperty<Colour>("colour")->GetValue(); }

    ComponentScreen* screen = nullptr;
    Log log;
};

TEST_F(Buttons, ATapFiresOnceManagerFirstThenCommandsThenListeners) {
    auto* button = Add<ComponentButton>("ComponentButton", "b", 0);
    Load();
    Listener manager{&log, "manager"}, listener{&log, "listener"};
    ui().buttonPressed.AddListener(&manager, &Listener::Component1);
    Attach(button->OnButtonPressed, "command");
    button->OnButtonPressed.AddListener(&listener, &Listener::Pressed);
    EXPECT_TRUE(Down(50, 25));
    EXPECT_TRUE(button->ShowsPressed());
    // The pressed look halves the colour channels, 255 to 127, and leaves alpha at 255.
    EXPECT_EQ(ColourOf(button), Colour(127, 127, 127, 255));
    // The press alone fires nothing; the three log entries come with the release.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Up(50, 25));
    EXPECT_EQ(log, (Log{"manager", "command", "listener"}));
    EXPECT_EQ(ColourOf(button), Colour(255, 255, 255, 255));
    EXPECT_EQ(ui().GetFocus(), nullptr);

    // Moving out and releasing outside leaves the released look and fires nothing.
    log.clear();
    Down(50, 25);
    // Moves the pointer off the button with no button event, so the look must revert before the
    // release arrives.
    Pass(500, 400, kInputAxis | kInputMoved, kInputMouseAxisX, 500.0f / 960.0f);
    EXPECT_FALSE(button->ShowsPressed());
    Up(500, 400);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ColourOf(button), Colour(255, 255, 255, 255));
    // The manager is a singleton and manager is a local, so the listener has to come off before
    // the test returns.
    ui().buttonPressed.RemoveListener(&manager, &Listener::Component1);
}

TEST_F(Buttons, AScreenWithoutInputKeepsTheButtonStill) {
    auto* button = Add<ComponentButton>("ComponentButton", "b", 0);
    Load();
    Attach(button->OnButtonPressed, "fired");
    // The button's own inputEnabled stays true; switching off the screen's is enough to stop the
    // tap.
    screen->SetProperty<bool>("inputEnabled", false);
    Tap(50, 25);
    EXPECT_FALSE(button->ShowsPressed());
    EXPECT_TRUE(log.empty());
}

TEST_F(Buttons, KeyNameBindsAnInputWithoutATouch) {
    auto* button = Add<ComponentButton>("ComponentButton", "b", 0);
    button->SetProperty<AsciiString>("KeyName", AsciiString("MouseButton1"));
    Load();
    EXPECT_EQ(button->GetKeyCode(), static_cast<int32_t>(kInputMouseButton1));
    Attach(button->OnButtonPressed, "fired");
    uint16_t code = kInputMouseButton1;
    // Calls the button directly with the bound code, so no pointer position is involved and the
    // press fires at once, with no release.
    EXPECT_TRUE(button->HandleInput(code));
    EXPECT_EQ(log, (Log{"fired"}));
    button->SetProperty<AsciiString>("KeyName", AsciiString(""));
    EXPECT_EQ(button->GetKeyCode(), 0);
    EXPECT_FALSE(button->HandleInput(code));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Buttons, CaptionFollowsTheButtonAfterAResize) {
    auto* button = Add<ComponentButton>("ComponentButton", "b", 0);
    // The id btnText is what makes this child the button's caption. Its offset of 5 must be gone
    // by the end, when the caption fills the button.
    Component* caption = tree.Add("ComponentText", "btnText", button, {{"position", "5,5,0"}});
    Load();
    ASSERT_EQ(button->GetCaption(), caption);
    button->SetProperty<float>("width", 240.0f);
    button->SetProperty<float>("height", 70.0f);
    EXPECT_FLOAT_EQ(caption->FindProperty<float>("width")->GetValue(), 240.0f);
    EXPECT_FLOAT_EQ(caption->FindProperty<float>("height")->GetValue(), 70.0f);
    EXPECT_FLOAT_EQ(caption->FindProperty<Vector3>("position")->GetValue().x, 0.0f);
}

TEST_F(Buttons, ToggleFlipsAndAnnouncesAndAListenerCanVeto) {
    auto* toggle = Add<ComponentButtonToggle>("ComponentButtonToggle", "t", 0);
    Component* on = tree.Add("ComponentVisual", "enabledTexture", toggle);
    Component* off = tree.Add("ComponentVisual", "disabledTexture", toggle);
    Load();
    // Unchecked is the starting state, so the disabledTexture child shows and the enabledTexture
    // child does not.
    EXPECT_FALSE(on->IsEnabled());
    EXPECT_TRUE(off->IsEnabled());
    Attach(toggle->OnToggleOn, "on");
    Attach(toggle->OnToggleOff, "off");
    Listener checked{&log, "changed"};
    toggle->OnCheckChangedEvent.AddListener(&checked, &Listener::Checked);
    Tap(50, 25);
    EXPECT_TRUE(toggle->IsChecked());
    EXPECT_TRUE(on->IsEnabled());
    EXPECT_FALSE(off->IsEnabled());
    // The toggle's own event runs before the check-changed event.
    EXPECT_EQ(log, (Log{"on", "changed true"}));
    log.clear();
    checked.veto = true;
    Tap(50, 25);
    EXPECT_EQ(log, (Log{"off", "changed false"}));
    EXPECT_FALSE(toggle->IsChecked());
    // The veto undoes the flip: on, the listener, then off again.
    log.clear();
    Tap(50, 25);
    // Undoing the flip runs the off command but does not announce a second change.
    EXPECT_EQ(log, (Log{"on", "changed true", "off"}));
    EXPECT_FALSE(toggle->IsChecked());
    // Released outside: nothing changes.
    checked.veto = false;
    Down(50, 25);
    Up(500, 400);
    EXPECT_FALSE(toggle->IsChecked());
}

TEST_F(Buttons, InitStateVarChecksAtLoadAndOnEachEnable) {
    // The variable has to exist before Load, which is when the toggle first reads it.
    RegisteredVarHolder holder("ui3.toggle.state", "true");
    auto* toggle = Add<ComponentButtonToggle>("ComponentButtonToggle", "t", 0);
    toggle->SetProperty<AsciiString>("initStateVar", AsciiString("ui3.toggle.state"));
    Load();
    EXPECT_TRUE(toggle->IsChecked());
    toggle->SetChecked(false);
    // The disable and enable pair makes the toggle read the variable again, which overrides the
    // SetChecked(false) above.
    toggle->SetEnabled(false);
    toggle->SetEnabled(true);
    EXPECT_TRUE(toggle->IsChecked());
}

TEST_F(Buttons, RadioGroupKeepsOneChecked) {
    ComponentButtonRadio* radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i] =
            Add<ComponentButtonRadio>("ComponentButtonRadio", ("r" + std::to_string(i)).c_str(), 150.0f * i);
        radios[i]->SetProperty<int32_t>("groupId", 2);
    }
    Component* firstOff =
        tree.Add("ComponentVisual", "disabledTexture", radios[0], {{"colour", "10,10,10,255"}});
    // Not in the group before its first update: checking another leaves it.
    tree.Load();
    radios[0]->SetChecked(true);
    radios[1]->SetChecked(true);
    EXPECT_TRUE(radios[0]->IsChecked());
    ui().Update(0.0f);
    ASSERT_EQ(ui().GetRadioGroup(2).size(), 3u);
    Attach(radios[0]->OnToggleOff, "first off");
    Attach(radios[0]->OnCheckChangedEvent, "first changed");
    // Unchecks the second radio first, so that the tap has a change to make. The first is still
    // checked, and x = 175 falls in the second, which spans 150 to 250.
    radios[1]->SetChecked(false);
    Tap(175, 25);
    EXPECT_TRUE(radios[1]->IsChecked());
    EXPECT_FALSE(radios[0]->IsChecked());
    // The radio unchecked by its group fires both its off event and its check-changed event,
    // though it was not tapped itself.
    EXPECT_EQ(log, (Log{"first off", "first changed"}));
    EXPECT_EQ(ColourOf(firstOff), Colour(255, 255, 255, 255));

    // Moving a radio to another group, and out of every group.
    radios[2]->SetProperty<int32_t>("groupId", 3);
    EXPECT_EQ(ui().GetRadioGroup(2).size(), 2u);
    EXPECT_EQ(ui().GetRadioGroup(3).size(), 1u);
    // Group -1 means no group, so checking this radio no longer unchecks the second one.
    radios[0]->SetProperty<int32_t>("groupId", -1);
    radios[0]->SetChecked(true);
    EXPECT_TRUE(radios[1]->IsChecked());
    Component* doomed = radios[1];
    // The second radio is the last member of group 2 by now, and destroying it must also take it
    // out of the group.
    ui().DestroyComponent(doomed);
    EXPECT_TRUE(ui().GetRadioGroup(2).empty());
}

TEST_F(Buttons, ExpandingItemEasesOutOverThreeTenths) {
    auto* item = Add<ComponentExpandingItem>("ComponentExpandingItem", "e", 0);
    item->SetProperty<bool>("holdsInput", true);  // the touch-up reaches only the focus holder
    Component* arrow = tree.Add("ComponentVisual", "arrow", item);
    Component* hidden = tree.Add("ComponentVisual", "hidden", item);
    item->SetProperty<AsciiString>("dropArrowComp", AsciiString("arrow"));
    item->SetProperty<AsciiString>("hiddenComponent", AsciiString("hidden"));
    Load();
    EXPECT_EQ(ColourOf(hidden).a, 0);  // transparent before any tap
    // Add asked for a height of 50, but the item stands at 100 once loaded, and the expanded
    // height is a multiple of that 100.
    EXPECT_FLOAT_EQ(item->FindProperty<float>("height")->GetValue(), 100.0f);
    Attach(item->m_onButtonPressed, "pressed");
    Tap(50, 50);
    EXPECT_EQ(log, (Log{"pressed"}));
    // The heights fit 100 + 100 * (1 - (1 - t)^5), with t the share of 0.3 seconds gone. At 0.1
    // seconds t is 1/3 and (2/3)^5 is about 0.1317, giving 186.83; at 0.2 seconds it gives 199.59.
    // The fourth step shows that the height stays at 200 once the time is up.
    const float expected[] = {186.83f, 199.59f, 200.0f, 200.0f};
    for (float h : expected) {
        ui().Update(0.1f);
        EXPECT_NEAR(item->FindProperty<float>("height")->GetValue(), h, 0.01f);
    }
    EXPECT_NEAR(arrow->FindProperty<Rotation>("rotation")->GetValue().z, -90.0f, 0.01f);
    EXPECT_EQ(ColourOf(hidden).a, 255);

    // A touch-up without a touch-down neither fires nor toggles.
    log.clear();
    Component* e = item;
    bool handled = false;
    // Fired straight at the item, so no touch-down came before it. The event still counts as
    // handled, and the factor of 2 left by the earlier tap stays.
    item->OnTouchUpEvent.Fire(e, Vector2{50, 50}, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(item->GetHeightFactor(), 2.0f);
}

TEST_F(Buttons, ExpandingItemWithMultiplierOneAndWhenNotTouchable) {
    auto* item = Add<ComponentExpandingItem>("ComponentExpandingItem", "e", 0);
    item->SetProperty<bool>("holdsInput", true);
    item->SetProperty<float>("expandMult", 1.0f);
    Load();
    Tap(50, 50);
    // With a multiplier of 1 the expanded size equals the closed one, so a tap leaves the height
    // at 100.
    EXPECT_FLOAT_EQ(item->GetHeightFactor(), 1.0f);
    ui().Update(0.1f);
    EXPECT_FLOAT_EQ(item->FindProperty<float>("height")->GetValue(), 100.0f);

    // Back to 2, so that a wrongly accepted touch would show up as a factor of 2.
    item->SetProperty<float>("expandMult", 2.0f);
    Attach(item->m_onButtonPressed, "pressed");
    screen->SetProperty<bool>("inputEnabled", false);
    Component* e = item;
    bool handled = false;
    item->OnTouchDownEvent.Fire(e, Vector2{50, 50}, handled);
    // Cleared between the two events, so that the check below speaks for the touch-up alone.
    handled = false;
    item->OnTouchUpEvent.Fire(e, Vector2{50, 50}, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(item->GetHeightFactor(), 1.0f);
}

}  // namespace
