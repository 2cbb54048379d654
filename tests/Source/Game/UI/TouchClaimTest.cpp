// Touches at window points through the whole input path: the touch device,
// the input manager with the UI manager as its hook, the pointer bindings and
// the game's pointer listener (the studio room's seat). A touch that a button
// takes never reaches the game, from its press to its release, whether or not
// the button holds input; a touch that misses the UI reaches the game whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/Scene/PointerDispatcher.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/platform/input/TouchInput.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"

namespace Tunemoor {

namespace {

const char kTouchClaimBindings[] =
    "PointerPressed:MouseButton1;pressed\n"
    "PointerReleased:MouseButton1;released\n"
    "PointerMove:MouseAxisX,MouseAxisY;move\n";

// What the game under the UI hears of the pointer; a run of drag frames is
// heard as one drag.
class GameSeat : public PointerInputListener {
public:
    void OnPointerPressed(const States&) override { heard.push_back("pressed"); }
    void OnPointerReleased(const States&) override { heard.push_back("released"); }
    void OnPointerDragged(const States&) override {
        if (heard.empty() || heard.back() != "dragged") heard.push_back("dragged");
    }
    void OnPointerMoved(const States&) override {}
    std::vector<std::string> heard;
};

struct TouchClaimPushes {
    int count = 0;
    void OnPush(ComponentButtonPush*) { ++count; }
};

class TouchClaim : public GameWidgetFixture {
protected:
    void SetUp() override {
        GameWidgetFixture::SetUp();
        Gantry::InputManager& input = Gantry::InputManager::GetInstance();
        input.ResetForTests();
        input.CreateTouchDevices(15);
        input.LoadBindingsData(kTouchClaimBindings, sizeof kTouchClaimBindings - 1, 1);
        input.SetUIHook(&ui());
        dispatcher.ResetForTests();
        dispatcher.BindInputs();
        dispatcher.AddListener(&game);
        touch = Gantry::TouchInputDevice::GetCurrentDevice();
        ASSERT_NE(touch, nullptr);
    }
    void TearDown() override {
        dispatcher.ResetForTests();
        Gantry::InputManager::GetInstance().ResetForTests();
        GameWidgetFixture::TearDown();
    }
    // One frame after the touch at the window point (960 x 640) changed.
    void Touch(int32_t phase, float x, float y) {
        touch->SetTouch(1, phase, x / 960.0f, y / 640.0f);
        dispatcher.Update(1.0f / 60);
        ui().Update(1.0f / 60);
    }
    void Drag(float x0, float y0, float x1, float y1) {
        Touch(1, x0, y0);
        for (int step = 1; step <= 4; ++step)
            Touch(1, x0 + (x1 - x0) * step / 4.0f, y0 + (y1 - y0) * step / 4.0f);
        Touch(0, x1, y1);
        Touch(0, x1, y1);
    }

    PointerInputDispatcher& dispatcher = PointerInputDispatcher::GetInstance();
    GameSeat game;
    Gantry::TouchInputDevice* touch = nullptr;
};

using TouchClaimHeard = std::vector<std::string>;

struct TouchClaimCase {
    const char* what;
    bool blocks;
    float x0, y0, x1, y1;
    int pushes;
    TouchClaimHeard heard;
};

const TouchClaimCase kTouchClaimCases[] = {
    {"a tap on a button that blocks input", true, 150, 125, 150, 125, 1, {}},
    // A button that holds no input and does not block leaves the whole tap
    // to the room under it.
    {"a tap on a button that does not block input",
     false,
     150,
     125,
     150,
     125,
     1,
     {"pressed", "dragged", "released"}},
    // The press was the button's: the room hears the moves as a hover and
    // the release off the button.
    {"a drag from a blocking button off it, over the room", true, 150, 125, 600, 500, 0, {"released"}},
    // The press frame carries the pointer's move onto the point: a drag.
    {"a tap beside the button", true, 600, 500, 600, 500, 0, {"pressed", "dragged", "released"}},
};

class TouchClaimCases : public TouchClaim, public ::testing::WithParamInterface<TouchClaimCase> {};

TEST_P(TouchClaimCases, ABlockingButtonKeepsItsEventsFromTheGame) {
    const TouchClaimCase& c = GetParam();
    SCOPED_TRACE(c.what);
    auto* button = Add<ComponentButtonPush>("ComponentButtonPush", "option", 100, 100, 100, 50);
    button->SetProperty<bool>("holdsInput", false);
    button->SetProperty<bool>("blocksinputfromgame", c.blocks);
    Load();
    TouchClaimPushes pushes;
    button->pushEvent.AddListener(ComponentButtonPush::PushListener(&pushes, &TouchClaimPushes::OnPush));
    Drag(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(pushes.count, c.pushes);
    EXPECT_EQ(game.heard, c.heard);
    // The next touch in the room is the game's.
    game.heard.clear();
    Drag(700, 560, 700, 560);
    EXPECT_EQ(game.heard, (TouchClaimHeard{"pressed", "dragged", "released"}));
}

INSTANTIATE_TEST_SUITE_P(Touches, TouchClaimCases, ::testing::ValuesIn(kTouchClaimCases));

// A button drawn over another (a later sibling, both holding no input, as
// the quests' NEXT over the screen's full-window parts) takes the tap alone:
// the one under it, which the touch-down reaches next, took the focus last
// and with it the release, so the tap pushed the button the player never saw.
TEST_F(TouchClaim, AButtonOverAnotherTakesTheTapAlone) {
    auto* under = Add<ComponentButtonPush>("ComponentButtonPush", "catcher", 0, 0, 960, 640);
    auto* over = Add<ComponentButtonPush>("ComponentButtonPush", "next", 100, 100, 100, 50);
    Load();
    TouchClaimPushes underPushes, overPushes;
    under->pushEvent.AddListener(ComponentButtonPush::PushListener(&underPushes, &TouchClaimPushes::OnPush));
    over->pushEvent.AddListener(ComponentButtonPush::PushListener(&overPushes, &TouchClaimPushes::OnPush));
    Drag(150, 125, 150, 125);
    EXPECT_EQ(overPushes.count, 1);
    EXPECT_EQ(underPushes.count, 0);
    EXPECT_FALSE(under->IsPushed()) << "the button under the tap looks pressed";
    EXPECT_FALSE(over->IsPushed());
    // Beside the top button the one under it takes its own tap.
    Drag(600, 500, 600, 500);
    EXPECT_EQ(overPushes.count, 1);
    EXPECT_EQ(underPushes.count, 1);
}

}  // namespace

}  // namespace Tunemoor
