/*
 * Checks that a hidden matchmaking overlay leaves touches to the game and that its text table can
 * be read and overwritten. Both tests work on process-wide singletons, which the fixture resets
 * before and after a test so that no listener or text carries over. A simulated touch goes first
 * to the listeners of the touch event and then, scaled to the view, to the input device, so the
 * device must still count a touch the overlay did not take.
 */
#include <gtest/gtest.h>

#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/MatchmakingUI.h"
#include "engine/platform/input/TouchInput.h"

namespace {

class MatchmakingOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Gantry::ApplicationEvents::ResetForTests();
        Gantry::MatchmakingUI::GetInstance().ResetForTests();
    }
    void TearDown() override {
        Gantry::MatchmakingUI::GetInstance().ResetForTests();
        Gantry::ApplicationEvents::ResetForTests();
    }
};

// What the view does with one platform touch: the overlay hook first, then the game's device.
void ViewTouch(Gantry::TouchInputDevice& device, uint32_t key, int32_t phase, float x, float y) {
    // The event gets pixels, the device gets fractions of a 960 by 640 view: 480, 320 becomes 0.5,
    // 0.5. An ended touch is passed as 0, other phases as 1.
    Gantry::PlatformTouch touch{key, x, y};
    Gantry::ApplicationEvents::GetInstance().OnTouches.Raise(&touch, 1, phase);
    device.SetTouch(key, phase == Gantry::kTouchEnded ? 0 : 1, x / 960.0f, y / 640.0f);
}

TEST_F(MatchmakingOverlayTest, HiddenOverlayLeavesEveryTouchToTheGame) {
    Gantry::MatchmakingUI& overlay = Gantry::MatchmakingUI::GetInstance();
    overlay.InstallTouchHook();
    overlay.InstallTouchHook();  // one hook only
    overlay.SetViewSize(960.0f, 640.0f);
    EXPECT_EQ(Gantry::ApplicationEvents::GetInstance().OnTouches.GetListenerCount(), 1u);
    Gantry::TouchInputDevice device;
    ViewTouch(device, 1, Gantry::kTouchBegan, 480.0f, 320.0f);
    EXPECT_FALSE(overlay.IsVisible());
    EXPECT_EQ(overlay.HandleTouchDown(1, 0.5f, 0.5f), 0);
    device.Update(1.0f / 60);
    EXPECT_EQ(device.GetActiveTouchCount(), 1);
    ViewTouch(device, 1, Gantry::kTouchMoved, 490.0f, 330.0f);
    ViewTouch(device, 1, Gantry::kTouchEnded, 490.0f, 330.0f);
    EXPECT_EQ(overlay.HandleTouchUp(1, 0.5f, 0.5f), 0);
    EXPECT_EQ(overlay.GetTouchesTaken(), 0);
    EXPECT_TRUE(overlay.Update(1.0f / 60));
    EXPECT_FALSE(overlay.IsVisible());
}

TEST_F(MatchmakingOverlayTest, TextsStartWithTwelveEntriesAndCanBeReplaced) {
    Gantry::MatchmakingUI& overlay = Gantry::MatchmakingUI::GetInstance();
    EXPECT_EQ(overlay.GetTextCount(), 12u);
    EXPECT_EQ(overlay.GetText(Gantry::MatchmakingUI::kTextOk), "OK");
    EXPECT_EQ(overlay.GetText(11), "Parental controls are blocking this content.");
    overlay.SetText(1, "Netzwerkfehler");
    EXPECT_EQ(overlay.GetText(1), "Netzwerkfehler");
    EXPECT_EQ(overlay.GetTextCount(), 12u);
    // An index past the twelve entries gives an empty text.
    EXPECT_EQ(overlay.GetText(99), "");
}

}  // namespace
