// Pointer bindings fed by the touch device reach the pointer listeners as
// pressed, dragged, moved and released calls, in that order within a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/Scene/PointerDispatcher.h"
#include "engine/platform/input/InputManager.h"
#include "engine/platform/input/TouchInput.h"

namespace Tunemoor {

namespace {

// Writes each call as the listener's name and the kind of call, such as "a pressed". Both
// listeners share one log by reference, so the log also shows the order between them.
class Recorder : public PointerInputListener {
public:
    explicit Recorder(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {}
    void OnPointerPressed(const States& s) override { Add("pressed", s); }
    void OnPointerMoved(const States& s) override { Add("moved", s); }
    void OnPointerReleased(const States& s) override { Add("released", s); }
    void OnPointerDragged(const States& s) override { Add("dragged", s); }

private:
    void Add(const char* kind, const States& s) {
        // Each call must carry the state of exactly one pointer.
        ASSERT_EQ(s.size(), 1u);
        log_.push_back(name_ + std::string(" ") + kind);
    }
    std::vector<std::string>& log_;
    std::string name_;
};

const char kBindings[] =
    "PointerPressed:MouseButton1;pressed\n"
    "PointerReleased:MouseButton1;released\n"
    "PointerMove:MouseAxisX,MouseAxisY;move\n";

class PointerDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        Gantry::InputManager& m = Gantry::InputManager::GetInstance();
        m.ResetForTests();
        m.CreateTouchDevices(15);
        // The minus one leaves out the terminating zero, which is not part of the bindings text.
        m.LoadBindingsData(kBindings, sizeof kBindings - 1, 1);
        dispatcher.ResetForTests();
        // Binding comes after the bindings are loaded, and the listeners are added in the order in
        // which the log expects them: "a" before "b".
        dispatcher.BindInputs();
        dispatcher.AddListener(&first);
        dispatcher.AddListener(&second);
        touch = Gantry::TouchInputDevice::GetCurrentDevice();
        ASSERT_NE(touch, nullptr);
    }
    void TearDown() override {
        // The dispatcher was given pointers to fixture members, so it is reset before they are
        // destroyed.
        dispatcher.ResetForTests();
        Gantry::InputManager::GetInstance().ResetForTests();
    }
    // Runs one frame and takes the log away by swapping, so the next frame starts with an empty
    // one.
    std::vector<std::string> Frame() {
        dispatcher.Update(1.0f / 60);
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    PointerInputDispatcher& dispatcher = PointerInputDispatcher::GetInstance();
    // Must stand before the two recorders, which bind to it by reference when they are built.
    std::vector<std::string> log;
    Recorder first{log, "a"};
    Recorder second{log, "b"};
    Gantry::TouchInputDevice* touch = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(PointerDispatch, PressDragMoveReleaseInOrder) {
    EXPECT_EQ(Frame(), Log{});
    // Before the first touch the position is -1 on both axes, outside the 0 to 1 values used for
    // touches here.
    EXPECT_FLOAT_EQ(dispatcher.GetState().x, -1.0f);
    EXPECT_FLOAT_EQ(dispatcher.GetState().y, -1.0f);

    // A press with its position: pressed and dragged in one frame.
    touch->SetTouch(1, 1, 0.25f, 0.5f);
    EXPECT_EQ(Frame(), (Log{"a pressed", "b pressed", "a dragged", "b dragged"}));
    EXPECT_FLOAT_EQ(dispatcher.GetState().x, 0.25f);
    EXPECT_FLOAT_EQ(dispatcher.GetState().y, 0.5f);

    touch->SetTouch(1, 1, 0.3f, 0.5f);
    EXPECT_EQ(Frame(), (Log{"a dragged", "b dragged"}));
    // The step from the last frame: 0.30 - 0.25 = 0.05.
    EXPECT_NEAR(dispatcher.GetState().dx, 0.05f, 1e-6);

    // Held still: nothing.
    EXPECT_EQ(Frame(), Log{});

    // A release suppresses the move of its frame.
    touch->SetTouch(1, 0, 0.9f, 0.9f);
    EXPECT_EQ(Frame(), (Log{"a released", "b released"}));

    // A disabled listener is skipped for every kind of call.
    second.enabled = 0;
    touch->SetTouch(2, 1, 0.1f, 0.1f);
    // Press and release are gathered from two frames. The kinds in between are left open; what
    // counts is that the lines run from pressed to released and that all belong to "a".
    Log both = Frame();
    touch->SetTouch(2, 0, 0.1f, 0.1f);
    for (const std::string& line : Frame()) both.push_back(line);
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(both.front(), "a pressed");
    EXPECT_EQ(both.back(), "a released");
    for (const std::string& line : both) EXPECT_EQ(line[0], 'a');
}

TEST(PointerStateHandlers, SecondPressWithoutReleaseRecordsNothing) {
    PointerState s;
    s.OnPressed(nullptr);
    // Cleared by hand, so a second press that set the edge again would be seen. The edge marks the
    // change from up to down, while down itself stays 1 until the release.
    s.pressedEdge = 0;
    s.OnPressed(nullptr);
    EXPECT_EQ(s.pressedEdge, 0);
    EXPECT_EQ(s.down, 1);
    s.OnReleased(nullptr);
    EXPECT_EQ(s.releasedEdge, 1);
    EXPECT_EQ(s.down, 0);
}

}  // namespace

}  // namespace Tunemoor
