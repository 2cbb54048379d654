// The game's own dialog popup behind the platform dialog: with no platform
// message box, a dialog comes up as a panel with its title, text and buttons;
// a tap on a button at its screen point answers the dialog with that button,
// and nothing below the popup is touched while it is up.
#include "engine/ui/components/DialogPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/events/Dialog_Linux.h"
#include "engine/platform/input/InputManager.h"
#include "engine/ui/components/ComponentText.h"
#include "tests/engine/ui/UIInputSupport.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

namespace {

using namespace Gantry;

constexpr float kPopupViewWidth = 960.0f;
constexpr float kPopupViewHeight = 640.0f;
constexpr int32_t kPopupLayer = 2;
const std::string kPopupPanel = std::string(".") + DialogPopup::kScreenName + ".Panel";

struct PopupPresses {
    void First(int32_t index) { log.push_back("first:" + std::to_string(index)); }
    void Second(int32_t index) { log.push_back("second:" + std::to_string(index)); }
    std::vector<std::string> log;
};

class DialogPopupTest : public WidgetTest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        ui().SetViewportSize(kPopupViewWidth, kPopupViewHeight);
        InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
        previousResponder_ = Dialog_Linux::SetResponder(nullptr);
        previousPresenter_ = Dialog_Linux::SetPresenter(&popup_);
        // No platform message box here, as in a run without a display.
        Dialog_Linux::SetRoute(DialogRoute::kGameOnly);
    }
    void TearDown() override {
        DialogManager::GetInstance().Clear();
        Dialog_Linux::SetRoute(DialogRoute::kSystemBoxFirst);
        Dialog_Linux::SetPresenter(previousPresenter_);
        Dialog_Linux::SetResponder(previousResponder_);
        WidgetFixture::TearDown();
    }

    // One frame: a press or release at a screen point, then the UI update.
    void Pass(const Vector2& point, uint32_t kind) {
        ui().BeginInput();
        ui().HandleInputEvent(UITest::AxisEvent(kInputMouseAxisX, point.x / kPopupViewWidth));
        ui().HandleInputEvent(UITest::AxisEvent(kInputMouseAxisY, point.y / kPopupViewHeight));
        ui().HandleInputEvent(UITest::ButtonEvent(kInputMouseButton1, kind));
        ui().EndInput();
        ui().Update(1.0f / 60.0f);
    }
    void Tap(const Vector2& point) {
        Pass(point, kInputPressed);
        Pass(point, kInputReleased);
    }
    Vector2 CentreOf(const std::string& path) {
        Component* c = ui().FindComponent(path.c_str());
        EXPECT_NE(c, nullptr) << path;
        if (c == nullptr) return {};
        const UIRect r = c->GetWorldBounds();
        return {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
    }
    std::string TextAt(const std::string& path) {
        Component* c = ui().FindComponent(path.c_str());
        if (c == nullptr || !c->IsActive()) return "<not shown>";
        return c->FindProperty<AsciiString>("text")->GetValue().CStr();
    }
    bool PopupShown() {
        Component* screen = ui().GetRoot()->FindChild(DialogPopup::kScreenName);
        return screen != nullptr && screen->IsActive();
    }

    DialogPopup popup_{kPopupLayer};
    PopupPresses presses_;
    DialogResponder previousResponder_ = nullptr;
    IDialogPresenter* previousPresenter_ = nullptr;
};

TEST_F(DialogPopupTest, TheDialogIsShownAndATapOnAButtonAnswersWithThatButton) {
    DialogManager& manager = DialogManager::GetInstance();
    manager.ShowDialog2("Connection error", "Unable to connect with the server.", "Cancel",
                        DialogCallback(&presses_, &PopupPresses::First), "Try again",
                        DialogCallback(&presses_, &PopupPresses::Second), true);
    ui().Update(1.0f / 60.0f);
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(TextAt(kPopupPanel + ".Title"), "Connection error");
    EXPECT_EQ(TextAt(kPopupPanel + ".Message"), "Unable to connect with the server.");
    EXPECT_EQ(TextAt(kPopupPanel + ".Button0.Caption"), "Cancel");
    EXPECT_EQ(TextAt(kPopupPanel + ".Button1.Caption"), "Try again");
    EXPECT_EQ(TextAt(kPopupPanel + ".Button2.Caption"), "<not shown>") << "two buttons, two shown";
    EXPECT_EQ(manager.GetQueuedCount(), 1u) << "the dialog stays up until a button is pressed";

    // A tap on the panel beside the buttons answers nothing.
    Tap(CentreOf(kPopupPanel + ".Title"));
    EXPECT_TRUE(presses_.log.empty());
    Tap(CentreOf(kPopupPanel + ".Button1"));
    EXPECT_EQ(presses_.log, std::vector<std::string>{"second:1"});
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(ui().GetModalLayer(), -1) << "the popup gives the modal layer back";
}

// What is below the popup gets no touch while it is up, and gets them again
// once it is answered.
TEST_F(DialogPopupTest, TouchesBelowAreBlockedWhileItIsUp) {
    std::vector<std::string> log;
    auto* below = new UITest::Box(&log, "below", 0.0f, 0.0f, kPopupViewWidth, kPopupViewHeight);
    below->accepts = true;
    below->handles = true;
    ui().GetRoot()->AddChild(below);
    below->FinishLoading();
    const Vector2 corner{20.0f, 20.0f};  // on the shade, outside the panel

    DialogManager::GetInstance().ShowDialog1("Note", "Read me.", "OK",
                                             DialogCallback(&presses_, &PopupPresses::First), true);
    ui().Update(1.0f / 60.0f);
    ASSERT_TRUE(PopupShown());
    Tap(corner);
    EXPECT_TRUE(log.empty()) << log.front();
    Tap(CentreOf(kPopupPanel + ".Button0"));
    EXPECT_EQ(presses_.log, std::vector<std::string>{"first:0"});
    EXPECT_TRUE(log.empty()) << "the button's tap went through to what is below";

    Tap(corner);
    ASSERT_FALSE(log.empty()) << "what is below gets touches again";
    EXPECT_EQ(log.front(), "below:down");
}

// The popup holds the modal layer over whatever held it before and, once
// answered, gives that hold back, unless the layer changed hands while it was
// up: a popup raised over it then keeps its own hold, and a hold let go under
// it comes back as none, whether its holder lets go of its hold or closes
// setting the layer to none.
TEST_F(DialogPopupTest, AnsweredItGivesBackOnlyAHoldStillHeld) {
    enum class Under { kHolds, kLetsGo, kSetsNone };  // what the holder under it does while it is up
    struct HoldCase {
        const char* name;
        int32_t under;  // the layer held when it comes up
        Under then;
        int32_t raisedOver;  // another popup raises this while it is up (-1: none)
        int32_t after;
    };
    const HoldCase cases[] = {
        {"nothing held", -1, Under::kHolds, -1, -1},
        {"a popup's hold under it", 1, Under::kHolds, -1, 1},
        {"the hold under it let go", 1, Under::kLetsGo, -1, -1},
        {"the popup under it closed", 1, Under::kSetsNone, -1, -1},
        {"a popup raised over it", -1, Under::kHolds, 1, 1},
    };
    DialogManager& manager = DialogManager::GetInstance();
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui().SetModalLayer(c.under);
        const uint32_t underHold = ui().GetModalHold();
        manager.ShowDialog1("Note", "Read me.", "OK", DialogCallback(&presses_, &PopupPresses::First), true);
        ui().Update(1.0f / 60.0f);
        ASSERT_TRUE(PopupShown());
        ASSERT_EQ(ui().GetModalLayer(), kPopupLayer);
        if (c.then == Under::kLetsGo) {
            ui().ReleaseModalHold(underHold);
            EXPECT_EQ(ui().GetModalLayer(), kPopupLayer) << "the popup still holds the touches";
        }
        if (c.then == Under::kSetsNone) ui().SetModalLayer(-1);
        if (c.raisedOver != -1) ui().SetModalLayer(c.raisedOver);
        EXPECT_TRUE(popup_.HandleKey(DialogPopup::Key::kAccept));
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(ui().GetModalLayer(), c.after);
    }
    ui().SetModalLayer(-1);
}

// The queue goes on through the popup: the next dialog comes up as the first
// is answered; a queue cleared without a press takes the popup down.
TEST_F(DialogPopupTest, QueuedDialogsFollowAndAClearedOneIsTakenDown) {
    DialogManager& manager = DialogManager::GetInstance();
    manager.ShowDialog1("First", "one", "OK", DialogCallback(&presses_, &PopupPresses::First), true);
    manager.ShowDialog1("Second", "two", "Fine", DialogCallback(&presses_, &PopupPresses::Second), true);
    ui().Update(1.0f / 60.0f);
    EXPECT_EQ(TextAt(kPopupPanel + ".Title"), "First");
    Tap(CentreOf(kPopupPanel + ".Button0"));
    EXPECT_EQ(presses_.log, std::vector<std::string>{"first:0"});
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(TextAt(kPopupPanel + ".Title"), "Second");
    EXPECT_EQ(TextAt(kPopupPanel + ".Button0.Caption"), "Fine");

    manager.Clear();
    EXPECT_EQ(popup_.GetShown(), nullptr);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(presses_.log, std::vector<std::string>{"first:0"}) << "a cleared dialog calls nothing";
}

// Escape presses the cancel button and Enter the default one, the first that
// is not the cancel button (a lone button is both), each through the button's
// own press: the dialog is answered, dismissed and the next one comes up. With
// no popup up a key presses nothing and is left to the game.
TEST_F(DialogPopupTest, EscapeAndEnterPressTheCancelAndTheDefaultButton) {
    struct KeyCase {
        int32_t buttons;
        DialogPopup::Key key;
        const char* pressed;
    };
    const KeyCase cases[] = {
        {1, DialogPopup::Key::kCancel, "first:0"}, {1, DialogPopup::Key::kAccept, "first:0"},
        {2, DialogPopup::Key::kCancel, "first:0"}, {2, DialogPopup::Key::kAccept, "second:1"},
        {3, DialogPopup::Key::kCancel, "first:0"}, {3, DialogPopup::Key::kAccept, "second:1"},
    };
    DialogManager& manager = DialogManager::GetInstance();
    const DialogCallback first(&presses_, &PopupPresses::First), second(&presses_, &PopupPresses::Second);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttons) + " buttons, " +
                     (c.key == DialogPopup::Key::kCancel ? "Escape" : "Enter"));
        presses_.log.clear();
        EXPECT_FALSE(popup_.HandleKey(c.key)) << "no popup is up";
        if (c.buttons == 1) manager.ShowDialog1("T", "m", "OK", first, true);
        if (c.buttons == 2) manager.ShowDialog2("T", "m", "Cancel", first, "Go", second, true);
        if (c.buttons == 3)
            manager.ShowDialog3("T", "m", "Cancel", first, "Go", second, "More", second, true);
        // A second dialog waits behind the first.
        manager.ShowDialog1("Next", "n", "OK", first, true);
        ui().Update(1.0f / 60.0f);
        ASSERT_TRUE(PopupShown());
        EXPECT_TRUE(popup_.HandleKey(c.key));
        EXPECT_EQ(presses_.log, std::vector<std::string>{c.pressed});
        ASSERT_TRUE(PopupShown()) << "the queued dialog comes up";
        EXPECT_EQ(TextAt(kPopupPanel + ".Title"), "Next");
        EXPECT_TRUE(popup_.HandleKey(DialogPopup::Key::kAccept));
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(manager.GetQueuedCount(), 0u);
        EXPECT_EQ(ui().GetModalLayer(), -1);
    }
}

// Each part draws in its own colour: the panel's colour does not tint the
// text and the buttons laid on it (the title and text came out dark on the
// dark panel and the buttons brown). The cancel button is told from the
// answers by its colour.
TEST_F(DialogPopupTest, TextsAndButtonsKeepTheirOwnColoursOnThePanel) {
    DialogManager::GetInstance().ShowDialog2("Connection error", "Unable to connect.", "Cancel",
                                             DialogCallback(&presses_, &PopupPresses::First), "Try again",
                                             DialogCallback(&presses_, &PopupPresses::Second), true);
    ui().Update(1.0f / 60.0f);
    ASSERT_TRUE(PopupShown());
    auto worldColour = [&](const std::string& path) {
        Component* c = ui().FindComponent((kPopupPanel + path).c_str());
        EXPECT_NE(c, nullptr) << path;
        return c != nullptr ? c->GetWorldColour() : Colour(0, 0, 0, 0);
    };
    auto brightness = [](const Colour& c) { return (int(c.r) + int(c.g) + int(c.b)) / 3; };
    const Colour back = worldColour(".Back");
    EXPECT_LT(brightness(back), 96) << "a dark panel";
    for (const char* text : {".Title", ".Message", ".Button0.Caption", ".Button1.Caption"}) {
        EXPECT_GT(brightness(worldColour(text)), 200) << text << " reads light on the panel";
        EXPECT_EQ(worldColour(text).a, 255) << text;
    }
    const Colour cancel = worldColour(".Button0.Body");
    const Colour answer = worldColour(".Button1.Body");
    EXPECT_GT(answer.b, answer.r + 64) << "the answer is the game's blue button";
    EXPECT_NE(cancel.GetPacked(), answer.GetPacked());
    for (const char* button : {".Button0", ".Button1"}) {
        const Colour frame = worldColour(std::string(button) + ".Frame");
        const Colour body = worldColour(std::string(button) + ".Body");
        EXPECT_NE(frame.GetPacked(), body.GetPacked()) << button << " has a frame round its body";
    }
}

// Without a presenter the dialog still ends (its cancel button, with a
// warning) instead of staying queued where nothing shows it.
TEST_F(DialogPopupTest, WithoutAPresenterTheCancelButtonIsTaken) {
    Dialog_Linux::SetPresenter(nullptr);
    DialogManager::GetInstance().ShowDialog2("T", "m", "cancel",
                                             DialogCallback(&presses_, &PopupPresses::First), "other",
                                             DialogCallback(&presses_, &PopupPresses::Second), true);
    EXPECT_EQ(presses_.log, std::vector<std::string>{"first:0"});
    EXPECT_EQ(DialogManager::GetInstance().GetQueuedCount(), 0u);
}

}  // namespace
