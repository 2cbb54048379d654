#include <gtest/gtest.h>

#include "engine/platform/input/InputManager.h"
#include "tests/engine/ui/UIInputSupport.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace Gantry;
using UITest::AxisEvent;
using UITest::Box;
using UITest::ButtonEvent;
using Log = std::vector<std::string>;

namespace {

class UIInputRouting : public UITest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
    }
    void TearDown() override {
        InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
        UIFixture::TearDown();
    }
    // A screen that takes input, below the root.
    Component* MakeScreen() {
        Start();
        auto* screen = new UITest::ComponentScreen();
        screen->SetId("s");
        screen->SetProperty<bool>("inputEnabled", true);
        ui().GetRoot()->AddChild(screen);
        return screen;
    }
    Box* AddBox(Component* parent, const char* id, float x0 = 0, float y0 = 0, float x1 = 100,
                float y1 = 100) {
        auto* box = new Box(&log, id, x0, y0, x1, y1);
        parent->AddChild(box);
        return box;
    }
    // Pointer at (x, y) in the 960 x 640 screen.
    bool MoveTo(float x, float y) {
        bool a = ui().HandleInputEvent(AxisEvent(kInputMouseAxisX, x / 960.0f));
        bool b = ui().HandleInputEvent(AxisEvent(kInputMouseAxisY, y / 640.0f));
        return a || b;
    }
    bool Press() { return ui().HandleInputEvent(ButtonEvent(kInputMouseButton1, kInputPressed)); }
    bool Release() { return ui().HandleInputEvent(ButtonEvent(kInputMouseButton1, kInputReleased)); }

    Log log;
};

TEST_F(UIInputRouting, BeforeInitNothingIsRouted) {
    ui().BeginInput();
    EXPECT_FALSE(ui().HandleInputEvent(ButtonEvent(kInputMouseButton1, kInputPressed)));
    EXPECT_FALSE(ui().HandleInputEvent(AxisEvent(kInputMouseAxisX, 0.5f)));
    EXPECT_FALSE(ui().EndInput());
    EXPECT_FALSE(ui().IsPointerDown());
}

TEST_F(UIInputRouting, StackOfThreeStopsAtTheAcceptingMiddle) {
    struct Case {
        bool takesObscured;
        Log expected;
    } cases[] = {
        {true, {"top:down", "middle:obscured"}},
        {false, {"top:down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.takesObscured);
        Component* screen = MakeScreen();
        AddBox(screen, "bottom")->handles = true;
        Box* middle = AddBox(screen, "middle");
        middle->accepts = true;
        middle->SetTakesObscuredTouches(c.takesObscured);
        AddBox(screen, "top")->handles = true;
        log.clear();
        ui().BeginInput();
        MoveTo(50, 50);
        EXPECT_TRUE(Press());
        EXPECT_TRUE(ui().EndInput());
        EXPECT_EQ(log, c.expected);
        EXPECT_TRUE(ui().IsPointerDown());
        ui().ResetForTests();
    }
}

TEST_F(UIInputRouting, KeysGoToFocusThenKeyboardThenReceiversLastToFirst) {
    UITest::FakeKeyboard keyboard;
    Component* screen = MakeScreen();
    Box* focus = AddBox(screen, "focus");
    focus->key = 5;
    Box* first = AddBox(screen, "first");
    first->key = 5;
    first->SetTakesHandledInput(true);
    Box* second = AddBox(screen, "second");
    second->key = 5;
    second->handles = true;
    Box* other = AddBox(screen, "other");
    other->key = 6;
    ui().SetFocus(focus);

    ui().BeginInput();
    EXPECT_TRUE(ui().HandleInputEvent(ButtonEvent(5, kInputPressed)));
    // The focus holder declined; once second handled it only first still hears it.
    EXPECT_EQ(log, (Log{"focus:key", "second:key", "first:key"}));

    log.clear();
    keyboard.shown = 1;
    ui().BeginInput();
    EXPECT_TRUE(ui().HandleInputEvent(ButtonEvent(5, kInputPressed)));
    EXPECT_EQ(log, (Log{"focus:key"}));
    EXPECT_EQ(keyboard.keys, (std::vector<uint32_t>{5}));

    // A focus holder that takes the key keeps it from the keyboard.
    log.clear();
    focus->handles = true;
    EXPECT_TRUE(ui().HandleInputEvent(ButtonEvent(5, kInputPressed)));
    EXPECT_EQ(keyboard.keys.size(), 1u);
}

TEST_F(UIInputRouting, StartUpInitialisesTheKeyboardOnce) {
    UITest::FakeKeyboard keyboard;
    Start();
    EXPECT_EQ(keyboard.initialiseCalls, 1);
    ui().Clear();
    Start();
    EXPECT_EQ(keyboard.initialiseCalls, 1);
}

TEST_F(UIInputRouting, ConsumptionLastsForTheRestOfThePass) {
    Component* screen = MakeScreen();
    AddBox(screen, "a", 0, 0, 100, 100)->handles = true;
    ui().BeginInput();
    EXPECT_FALSE(MoveTo(500, 500));
    EXPECT_FALSE(Press());  // nothing under the pointer
    EXPECT_FALSE(MoveTo(50, 50));
    EXPECT_TRUE(Press());
    // Routed, but answered as consumed whatever the handlers say.
    EXPECT_TRUE(MoveTo(600, 600));
    EXPECT_TRUE(Release());
    EXPECT_TRUE(ui().EndInput());

    ui().BeginInput();
    EXPECT_FALSE(MoveTo(700, 600));
    EXPECT_FALSE(ui().EndInput());
}

// A touch-down decides its own pass only: the moves and the release of the
// same touch in later passes are decided by their own handlers and by what
// accepts touches under the pointer, so off the component they reach the
// game, whether the component handled the press or took the focus for it.
TEST_F(UIInputRouting, ATouchDownDecidesOnlyItsOwnPass) {
    struct Case {
        const char* what;
        bool handles, takesFocus;
    } cases[] = {
        {"handled", true, false},
        {"focus taken, not handled", false, true},
        {"neither", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().ResetForTests();
        Component* screen = MakeScreen();
        Box* box = AddBox(screen, "b", 0, 0, 100, 100);
        box->handles = c.handles;
        box->takesFocus = c.takesFocus;
        ui().BeginInput();
        MoveTo(50, 50);
        EXPECT_EQ(Press(), c.handles);
        ui().EndInput();
        box->handles = false;
        ui().BeginInput();
        EXPECT_FALSE(MoveTo(600, 600)) << "a move off the component";
        ui().EndInput();
        ui().BeginInput();
        EXPECT_FALSE(Release()) << "the release off the component";
        ui().EndInput();
    }
}

TEST_F(UIInputRouting, FocusHolderHearsOfATouchElsewhere) {
    Component* screen = MakeScreen();
    Box* holder = AddBox(screen, "holder", 200, 200, 300, 300);
    AddBox(screen, "target")->handles = true;
    ui().SetFocus(holder);
    ui().BeginInput();
    MoveTo(50, 50);
    log.clear();  // the holder hears the moves too
    EXPECT_TRUE(Press());
    EXPECT_EQ(log, (Log{"holder:outside", "target:down"}));
    // Left unhandled, the notice cost the holder its focus.
    EXPECT_EQ(ui().GetFocus(), nullptr);

    log.clear();
    holder->handles = true;
    ui().SetFocus(holder);
    EXPECT_TRUE(Press());
    EXPECT_EQ(ui().GetFocus(), holder);
}

TEST_F(UIInputRouting, PointerMapsThroughTheRangeAndSkipsADegenerateOne) {
    MakeScreen();
    ui().BeginInput();
    InputManager::GetInstance().SetPointerRange(-1.0f, -1.0f, 1.0f, 1.0f);
    MoveTo(0, 0);  // values 0, 0 in a -1..1 range: the middle
    EXPECT_FLOAT_EQ(ui().GetPointerPosition().x, 480.0f);
    EXPECT_FLOAT_EQ(ui().GetPointerPosition().y, 320.0f);
    InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 0.0f, 0.0f);
    ui().HandleInputEvent(AxisEvent(kInputMouseAxisX, 0.25f));
    ui().HandleInputEvent(AxisEvent(kInputMouseAxisY, 0.25f));
    EXPECT_FLOAT_EQ(ui().GetPointerPosition().x, 480.0f);
    EXPECT_FLOAT_EQ(ui().GetPointerPosition().y, 320.0f);
    ui().EndInput();
}

TEST_F(UIInputRouting, MovesReachFocusAndUnfocusedTrackersAndReleaseEndsThePress) {
    Component* screen = MakeScreen();
    Box* pressed = AddBox(screen, "pressed");
    pressed->handles = true;
    Box* tracker = AddBox(screen, "tracker", 55, 0, 100, 100);
    tracker->SetTracksMovesUnfocused(true);
    ui().BeginInput();
    MoveTo(50, 50);
    Press();
    ui().SetFocus(pressed);
    log.clear();
    ui().HandleInputEvent(AxisEvent(kInputMouseAxisX, 60.0f / 960.0f));
    EXPECT_EQ(log, (Log{"pressed:dragged", "tracker:moved"}));
    log.clear();
    Release();
    EXPECT_EQ(log, (Log{"pressed:up"}));
    EXPECT_FALSE(ui().IsPointerDown());
    EXPECT_FALSE(pressed->IsPressed());
    ui().EndInput();
}

TEST_F(UIInputRouting, AnAcceptingComponentUnderThePointerKeepsAHeldButtonFromTheGame) {
    Component* screen = MakeScreen();
    AddBox(screen, "a")->accepts = true;
    for (float x : {500.0f, 50.0f}) {
        ui().SetPointerPosition({x, 50.0f});
        ui().BeginInput();
        EXPECT_EQ(ui().HandleInputEvent(ButtonEvent(kInputMouseButton1, kInputDown)), x < 100.0f);
        ui().EndInput();
    }
    EXPECT_TRUE(log.empty());
}

// A button left up, sent every frame, is tested at the pointer like any
// other: it is itself kept from the game over an accepting component, and its
// answer decides the rest of the pass.
TEST_F(UIInputRouting, AnUpEventsPointerTestStillDecidesTheRestOfThePass) {
    Component* screen = MakeScreen();
    AddBox(screen, "a")->accepts = true;
    for (float x : {500.0f, 50.0f}) {
        SCOPED_TRACE(x);
        ui().SetPointerPosition({x, 50.0f});
        ui().BeginInput();
        EXPECT_EQ(ui().HandleInputEvent(ButtonEvent(kInputMouseButton1, kInputUp)), x < 100.0f);
        // Not tested again at the same point: only the up's answer can consume it.
        EXPECT_EQ(ui().HandleInputEvent(ButtonEvent(kInputMouseButton1, kInputDown)), x < 100.0f);
        EXPECT_EQ(ui().EndInput(), x < 100.0f);
    }
    EXPECT_TRUE(log.empty());
}

}  // namespace
