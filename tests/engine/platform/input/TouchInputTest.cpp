/*
 * Feeds touches and mouse clicks into the input manager frame by frame and compares the events
 * that come out. SetTouch only records a touch's state; the next Update turns it into touch,
 * pointer and mouse events, which pass the UI hook before they reach any bindings. A test
 * therefore writes touches, runs a frame, then reads the log. Later tests bind handlers from text
 * and from a file, and the last one writes touches from a second thread. The manager is a
 * singleton, so each test resets it.
 */
#include "engine/platform/input/TouchInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/text/HashName.h"
#include "engine/platform/app/SdlPointerInput.h"
#include "engine/platform/input/InputManager.h"

namespace {

using Gantry::InputEvent;
using Gantry::InputManager;

// Reverses the code blocks for readable logs by subtracting each block's base: 152 - 136 gives
// Touch16. Codes without a name here, such as 136, print as "code136".
std::string CodeName(uint32_t code) {
    if (code >= 126 && code <= 133) return "MouseButton" + std::to_string(code - 125);
    if (code == 134) return "MouseAxisX";
    if (code == 135) return "MouseAxisY";
    if (code >= 137 && code <= 152) return "Touch" + std::to_string(code - 136);
    if (code >= 153 && code <= 168) return "TouchAxisX" + std::to_string(code - 152);
    if (code >= 169 && code <= 184) return "TouchAxisY" + std::to_string(code - 168);
    if (code == 219) return "Pointer";
    return "code" + std::to_string(code);
}

// Looks only at the five lowest bits, so the device bits above them do not show; a type with bits
// 1 and 4 gives "PRESSED|RELEASED".
std::string KindNames(uint32_t type) {
    static const char* names[] = {"PRESSED", "DOWN", "RELEASED", "UP", "MOVED"};
    std::string s;
    for (int i = 0; i < 5; ++i)
        if (type & (1u << i)) s += (s.empty() ? "" : "|") + std::string(names[i]);
    return s;
}

// %g prints whole numbers without a fraction, so 10.0f becomes "10" in the expected logs.
std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    return b;
}

// Sees every event first, as the UI does, and writes the log. Touch UP
// events are left out: every idle slot sends one each update.
class EventLog : public Gantry::InputUIHook {
public:
    // The result tells the manager whether the UI took the event; with `consume` set, the bindings
    // do not get it.
    bool HandleInputEvent(const InputEvent& e) override {
        ++total;
        const uint32_t code = e.GetInputCode();
        std::string line = CodeName(code) + " " + KindNames(e.type);
        // Axis lines carry the value first and then the change: "MOVED 15 5" means now at 15,
        // moved by 5.
        if (e.type & Gantry::kInputAxis) line += " " + Num(e.value) + " " + Num(e.delta);
        // The time stamp counts updates since the reset, so t1 marks the first frame. Only mouse
        // lines show it.
        if (code >= 126 && code <= 136) line += " t" + std::to_string(e.timeStamp);
        if (code >= 137 && code <= 152 && (e.type & Gantry::kInputUp)) {
            ++touchUps;
            return consume;
        }
        lines.push_back(line);
        return consume;
    }
    // Swapping empties the log as it is read, so each frame's result holds only that frame's
    // events.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;
    int total = 0;
    int touchUps = 0;
    bool consume = false;
};

class TouchInput : public ::testing::Test {
protected:
    void SetUp() override {
        InputManager& m = InputManager::GetInstance();
        // Clears devices, bindings and the update count left by earlier tests; the expected logs
        // rely on time stamps starting at 1.
        m.ResetForTests();
        m.CreateTouchDevices(15);
        m.SetUIHook(&log);
        touch = Gantry::TouchInputDevice::GetCurrentDevice();
        ASSERT_NE(touch, nullptr);
    }
    void TearDown() override {
        InputManager::GetInstance().ResetForTests();
        // The reset also removes the current device, so `touch` must not be used after this point.
        EXPECT_EQ(Gantry::TouchInputDevice::GetCurrentDevice(), nullptr);
    }
    std::vector<std::string> Frame() {
        InputManager::GetInstance().Update(1.0f / 60);
        return log.Take();
    }

    EventLog log;
    Gantry::TouchInputDevice* touch = nullptr;
};

using TouchLog = std::vector<std::string>;

TEST_F(TouchInput, HeldTouchGivesTheEventLog) {
    // The first touch lands in slot 15, which is Touch16. Its first delta equals its position
    // because the slot starts from 0, and the mouse events made from the touch follow the touch's
    // own events.
    touch->SetTouch(100, 1, 10, 20);
    EXPECT_EQ(Frame(),
              (TouchLog{"TouchAxisX16 MOVED 10 10", "TouchAxisY16 MOVED 20 20", "Touch16 PRESSED",
                        "Pointer PRESSED", "Touch16 DOWN", "Pointer DOWN", "MouseAxisX MOVED 10 10 t1",
                        "MouseAxisY MOVED 20 20 t1", "MouseButton1 PRESSED t1", "MouseButton1 DOWN t1"}));
    EXPECT_EQ(log.touchUps, 15);  // every idle slot says UP
    EXPECT_EQ(touch->GetActiveTouchCount(), 1);

    // The same id again is a move, not a new press: DOWN comes without PRESSED, and the X delta is
    // 15 - 10 = 5.
    touch->SetTouch(100, 1, 15, 20);
    EXPECT_EQ(Frame(),
              (TouchLog{"TouchAxisX16 MOVED 15 5", "TouchAxisY16 MOVED 20 0", "Touch16 DOWN", "Pointer DOWN",
                        "MouseAxisX MOVED 15 5 t2", "MouseAxisY MOVED 20 0 t2", "MouseButton1 DOWN t2"}));

    // The position given with the end of a touch is not reported: no MOVED line appears, although
    // 0, 0 differs from 15, 20.
    touch->SetTouch(100, 0, 0, 0);
    EXPECT_EQ(Frame(), (TouchLog{"Touch16 RELEASED", "Pointer RELEASED", "MouseButton1 RELEASED t3",
                                 "MouseButton1 UP t3"}));
    // The mouse button goes on saying UP in every idle frame, so a quiet frame is not an empty
    // log.
    EXPECT_EQ(Frame(), (TouchLog{"MouseButton1 UP t4"}));
    EXPECT_EQ(touch->GetPending(15).id, 0u);  // freed after the update that saw it up twice
    Frame();
    EXPECT_EQ(touch->GetActiveTouchCount(), 0);
}

// The device reads each touch's state once a frame; the window holds back
// what follows a touch's change until the next frame, so a click whose press
// and release arrive before the same frame is still pressed, then released.
TEST_F(TouchInput, AQuickClickFromTheWindowIsPressedThenReleased) {
    Gantry::SdlPointerInput window;
    window.SetSizes({100, 100, 100, 100});
    // Sends a left-button event through the window's handler, which must report that it took it.
    // ASSERT_TRUE returns from the enclosing function, so this lambda has to return void.
    auto mouse = [&](uint32_t type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        ASSERT_TRUE(window.Handle(event));
    };
    auto has = [](const TouchLog& log, const char* line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    // FrameDone has to come after the update: it tells the window that the frame is over, so that
    // the next held-back change can be passed on.
    auto frame = [&] {
        TouchLog log = Frame();
        window.FrameDone();
        return log;
    };
    // Press and release both arrive before any frame, yet the first frame must show only the press
    // and the second only the release.
    mouse(SDL_MOUSEBUTTONDOWN, 40, 50);
    mouse(SDL_MOUSEBUTTONUP, 40, 50);
    TouchLog log = frame();
    EXPECT_TRUE(has(log, "Pointer PRESSED"));
    EXPECT_FALSE(has(log, "Pointer RELEASED"));
    log = frame();
    EXPECT_TRUE(has(log, "Pointer RELEASED"));
    EXPECT_FALSE(has(log, "Pointer PRESSED"));

    // A second click before the next frame, after a held press: released,
    // pressed again, released, one change a frame.
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 10, 10);
    mouse(SDL_MOUSEBUTTONDOWN, 20, 20);
    mouse(SDL_MOUSEBUTTONUP, 20, 20);
    EXPECT_TRUE(has(frame(), "Pointer RELEASED"));
    EXPECT_TRUE(has(frame(), "Pointer PRESSED"));
    EXPECT_TRUE(has(frame(), "Pointer RELEASED"));
    // Six updates have run so far, so this one is t7. Only the idle mouse is left in the log,
    // which shows that no change is still waiting.
    EXPECT_EQ(frame(), (TouchLog{"MouseButton1 UP t7"}));

    // A frame whose game update did not run (the device read nothing) does
    // not free the touch: the release still waits for a read of the press.
    mouse(SDL_MOUSEBUTTONDOWN, 30, 30);
    // Ends a frame without an update, so the device has not yet seen the press.
    window.FrameDone();
    mouse(SDL_MOUSEBUTTONUP, 30, 30);
    window.FrameDone();
    EXPECT_TRUE(has(frame(), "Pointer PRESSED"));
    EXPECT_TRUE(has(frame(), "Pointer RELEASED"));
}

TEST_F(TouchInput, TwoTouchesPointerFollowsTheNewest) {
    touch->SetTouch(1, 1, 10, 10);  // slot 15 (Touch16)
    touch->SetTouch(2, 1, 50, 50);  // slot 0 (Touch1), larger id
    TouchLog first = Frame();
    EXPECT_EQ(first.back(), "MouseButton1 DOWN t1");
    // The mouse events close the log as X axis, Y axis, PRESSED, DOWN, so the fourth from the end
    // is the X move. It shows 50, the position of the touch with the larger id.
    EXPECT_EQ(first[first.size() - 4], "MouseAxisX MOVED 50 50 t1");

    // Lifting the newest touch releases the mouse in this frame, although touch 1 is still down;
    // touch 1 takes over only in the next one.
    touch->SetTouch(2, 0, 0, 0);
    TouchLog lifted = Frame();
    ASSERT_GE(lifted.size(), 2u);
    EXPECT_EQ(lifted[lifted.size() - 2], "MouseButton1 RELEASED t2");
    EXPECT_EQ(lifted.back(), "MouseButton1 UP t2");

    TouchLog taken = Frame();
    ASSERT_GE(taken.size(), 4u);
    // Deltas are measured against the last position sent, from the other touch.
    EXPECT_EQ(taken[taken.size() - 4], "MouseAxisX MOVED 10 -40 t3");
    // The takeover counts as a fresh press of the mouse button, after a move from 50 to 10, which
    // is -40.
    EXPECT_EQ(taken[taken.size() - 2], "MouseButton1 PRESSED t3");
}

TEST_F(TouchInput, NewTouchInAReusedSlotMeasuresFromItsOldPosition) {
    // The scan start moves on with each touch, so the 17th lands in slot 15 again.
    for (int i = 0; i < 16; ++i) {
        // Each touch runs for three frames, pressed, released and then freed, so at most one slot
        // is in use at a time.
        touch->SetTouch(500 + i, 1, 30.0f + i, 40);
        Frame();
        touch->SetTouch(500 + i, 0, 0, 0);
        Frame();
        Frame();
    }
    // Slot 15 was last used by the first touch of the loop, at 30, 40. The new touch at 31, 41
    // therefore reports a change of 1 on both axes and not its full position.
    touch->SetTouch(999, 1, 31, 41);
    TouchLog log17 = Frame();
    EXPECT_EQ(log17[0], "TouchAxisX16 MOVED 31 1");
    EXPECT_EQ(log17[1], "TouchAxisY16 MOVED 41 1");
}

// A view laid over the game clears the touches: the finger that opened it
// must not stay down under it, and its next touch is a fresh press.
TEST_F(TouchInput, ResetLetsGoOfAHeldTouch) {
    touch->SetTouch(100, 1, 10, 20);
    Frame();
    touch->Reset();
    // The reset drops the touch itself without a Touch16 or Pointer release; only the mouse, which
    // had been following it, sends RELEASED.
    EXPECT_EQ(Frame(), (TouchLog{"MouseButton1 RELEASED t2", "MouseButton1 UP t2"}));
    EXPECT_EQ(touch->GetActiveTouchCount(), 0);
    // 0 means that there is no touch.
    EXPECT_EQ(touch->GetNewestTouchId(), 0u);
    // The id from before the reset comes back and must count as a new touch, so the mouse button
    // is pressed again.
    touch->SetTouch(100, 1, 10, 20);
    const TouchLog again = Frame();
    EXPECT_NE(std::find(again.begin(), again.end(), "MouseButton1 PRESSED t3"), again.end());
}

TEST_F(TouchInput, SeventeenthTouchIsIgnored) {
    // Sixteen ids fill every slot, and the last one is dropped without disturbing them.
    for (uint32_t k = 1; k <= 17; ++k) touch->SetTouch(k, 1, 0, 0);
    Frame();
    EXPECT_EQ(touch->GetActiveTouchCount(), 16);
    touch->SetTouch(17, 0, 0, 0);  // its end finds no slot either
    Frame();
    EXPECT_EQ(touch->GetActiveTouchCount(), 16);
}

TEST_F(TouchInput, IteratorAndQueries) {
    // The iterator starts without a device; CreateIterator points it at one and sets it before the
    // first touch, so Next has to be called before Current.
    Gantry::TouchIterator it(nullptr);
    touch->CreateIterator(it);
    EXPECT_FALSE(it.Next());
    // A finished iterator stands at 16, one past the last slot index.
    EXPECT_EQ(it.GetIndex(), 16);

    touch->SetTouch(1, 1, 3, 4);
    Frame();
    touch->CreateIterator(it);
    ASSERT_TRUE(it.Next());
    // The id is read back through the iterator instead of being assumed to equal the 1 given to
    // SetTouch.
    uint32_t id = it.Current().id;
    EXPECT_TRUE(touch->FindTouch(id));
    float x = 0, y = 0;
    EXPECT_TRUE(touch->GetTouchPosition(id, x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(touch->GetNewestTouchId(), id);
    EXPECT_FALSE(touch->GetTouchPosition(id + 100, x, y));
    Gantry::TouchIterator copy(nullptr);
    it.Clone(copy);
    // A clone keeps its own position: it equals the source until the source moves on.
    EXPECT_TRUE(copy.Equals(it));
    EXPECT_FALSE(it.Next());
    EXPECT_FALSE(copy.Equals(it));

    InputManager::GetInstance().ResetDevices();
    Frame();
    Frame();
    EXPECT_EQ(touch->GetActiveTouchCount(), 0);
}

// ---------------------------------------------------------------------------
// Bindings through the manager.

struct BindingRecorder {
    int32_t OnPressed(InputEvent* e) {
        // Keeps the whole type so that a test can check which kind bit the handler was given.
        pressed.push_back(e->type);
        return 1;
    }
    int32_t OnReleased(InputEvent*) {
        ++released;
        return 1;
    }
    int32_t OnMove(InputEvent* e) {
        moves.push_back(e->GetInputCode());
        return 1;
    }
    std::vector<uint32_t> pressed;
    int released = 0;
    std::vector<uint32_t> moves;
};

// Mixes spacing and line ends, and leaves the last line without a newline, so loading also covers
// those forms of the format.
const char kBindings[] =
    "PointerPressed : MouseButton1 ; pressed\r\n"
    "PointerReleased:MouseButton1;released\r\n"
    "PointerMove:MouseAxisX,MouseAxisY;move";

TEST_F(TouchInput, BindingsFromAFileCallTheirHandlers) {
    InputManager& m = InputManager::GetInstance();
    // sizeof counts the terminating zero, which is not part of the text, hence the - 1. The last
    // argument is the key that marks who owns these bindings.
    m.LoadBindingsData(kBindings, sizeof kBindings - 1, Gantry::HashName("xml/Input.conf"));
    BindingRecorder r;
    m.SetBindingHandler(Gantry::HashName("PointerPressed"),
                        Gantry::InputHandler(&r, &BindingRecorder::OnPressed));
    m.SetBindingHandler(Gantry::HashName("PointerReleased"),
                        Gantry::InputHandler(&r, &BindingRecorder::OnReleased));
    m.SetBindingHandler(Gantry::HashName("PointerMove"), Gantry::InputHandler(&r, &BindingRecorder::OnMove));
    // Giving a handler to an undeclared name must have no effect; if it were called, `moves` would
    // hold extra entries.
    m.SetBindingHandler(Gantry::HashName("NotDeclared"), Gantry::InputHandler(&r, &BindingRecorder::OnMove));

    touch->SetTouch(3, 1, 1, 1);
    Frame();
    touch->SetTouch(3, 0, 1, 1);
    Frame();
    EXPECT_EQ(r.pressed, (std::vector<uint32_t>{Gantry::kInputButton | Gantry::kInputPressed}));
    EXPECT_EQ(r.released, 1);
    // One move per axis, both from the first frame, since the release sends no move.
    EXPECT_EQ(r.moves, (std::vector<uint32_t>{134, 135}));

    // What the UI consumes never reaches the bindings.
    log.consume = true;
    // The new touch would press MouseButton1 again, so an unchanged count of 1 shows that the hook
    // stopped it.
    touch->SetTouch(4, 1, 1, 1);
    Frame();
    EXPECT_EQ(r.pressed.size(), 1u);
}

TEST_F(TouchInput, OneBindingUnderTwoKindsIsCalledOncePerKind) {
    InputManager& m = InputManager::GetInstance();
    const char text[] = "Tap:Touch1;pressed,down\n";
    m.LoadBindingsData(text, sizeof text - 1, 1);
    BindingRecorder r;
    m.SetBindingHandler(Gantry::HashName("Tap"), Gantry::InputHandler(&r, &BindingRecorder::OnPressed));
    // Sent straight to the device because a first SetTouch would land in Touch16, not in the bound
    // Touch1. The single event carries two kinds, and the binding is listed under both, so the
    // handler runs twice.
    touch->SendButtonEvent(137, Gantry::kInputPressed | Gantry::kInputDown, 1.0f, 0, 0);
    EXPECT_EQ(r.pressed.size(), 2u);
}

TEST_F(TouchInput, SameNameOnTwoLinesIsOneBindingWithTwoOwners) {
    InputManager& m = InputManager::GetInstance();
    const char fileA[] = "A:Touch1;pressed\nA:Touch2;pressed\n";
    const char fileB[] = "A:Touch3;pressed\n";
    const uint32_t keyA = Gantry::HashName("a.conf"), keyB = Gantry::HashName("b.conf");
    m.LoadBindingsData(fileA, sizeof fileA - 1, keyA);
    const uint32_t id = Gantry::HashName("A");
    // Bindings are looked up per device, so the check is repeated for each of them.
    for (const auto& device : m.GetDevices()) {
        const Gantry::InputBinding* a = device->FindBinding(id);
        ASSERT_NE(a, nullptr);
        // There is one owner entry per declaring line, not per file, so the two lines of file A
        // give its key twice.
        EXPECT_EQ(a->GetOwners(), (std::vector<uint32_t>{keyA, keyA}));
        ASSERT_NE(device->GetListeners(137, 0), nullptr);
        ASSERT_EQ(device->GetListeners(137, 0)->size(), 1u);
        // Both codes lead to the same binding object, so a handler set once serves Touch1 and
        // Touch2 alike.
        EXPECT_EQ((*device->GetListeners(137, 0))[0].Get(), a);
        EXPECT_EQ((*device->GetListeners(138, 0))[0].Get(), a);
    }
    m.LoadBindingsData(fileB, sizeof fileB - 1, keyB);
    // Removes both entries of file A in one call, leaving only the one from file B.
    m.RemoveBindings(keyA);  // one of two owners: the binding stays
    for (const auto& device : m.GetDevices()) {
        ASSERT_NE(device->FindBinding(id), nullptr);
        EXPECT_EQ(device->FindBinding(id)->GetOwners(), (std::vector<uint32_t>{keyB}));
    }
    // With its last owner gone the binding itself disappears, from the device and from its
    // listener lists.
    m.RemoveBindings(keyB);
    for (const auto& device : m.GetDevices()) {
        EXPECT_EQ(device->FindBinding(id), nullptr);
        ASSERT_NE(device->GetListeners(139, 0), nullptr);  // the code's lists stay, empty
        EXPECT_TRUE(device->GetListeners(139, 0)->empty());
    }
}

}  // namespace

#include "engine/core/FileTestUtil.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"

namespace {

TEST_F(TouchInput, LoadBindingsReadsTheFileThroughTheFileSystem) {
    FilesTest::TempDir dir;
    // The file system is shared by the whole process, so sources from other tests are cleared
    // first and this one's at the end.
    Gantry::FileSystem::GetInstance().Clear();
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath(dir.Path().c_str(), false);
    Gantry::FileSystem::GetInstance().AddSource(source, 0, 5);

    InputManager& m = InputManager::GetInstance();
    // The file does not exist yet, so loading fails and declares nothing.
    EXPECT_FALSE(m.LoadBindings("xml/Input.conf"));
    EXPECT_EQ(m.GetDevices()[0]->FindBinding(Gantry::HashName("PointerPressed")), nullptr);

    FilesTest::WriteHostFile(dir / "xml/Input.conf", kBindings);
    EXPECT_TRUE(m.LoadBindings("xml/Input.conf"));
    // Looks at the second device this time, which shows that a loaded file reaches more than the
    // first one.
    const Gantry::InputBinding* b = m.GetDevices()[1]->FindBinding(Gantry::HashName("PointerPressed"));
    ASSERT_NE(b, nullptr);
    // LoadBindings uses the hash of the path as the owner key, so the same hash would remove the
    // file's bindings again.
    EXPECT_EQ(b->GetOwners(), (std::vector<uint32_t>{Gantry::HashName("xml/Input.conf")}));

    // An empty file cannot be read whole: no bindings were loaded from it.
    FilesTest::WriteHostFile(dir / "xml/Empty.conf", "");
    EXPECT_FALSE(m.LoadBindings("xml/Empty.conf"));
    Gantry::FileSystem::GetInstance().Clear();
}

}  // namespace

#include <atomic>
#include <thread>

namespace {

// Touches written from another thread while the frame loop updates: every
// press is seen once and released once, and nothing is left behind.
TEST(TouchInputRace, PlatformThreadTouchesWhileFramesRun) {
    // This test does not use the fixture, so it has to reset the manager itself at both ends.
    InputManager& m = InputManager::GetInstance();
    m.ResetForTests();
    m.CreateTouchDevices(15);
    const char text[] =
        "Tap:Touch1,Touch2,Touch3,Touch4;pressed\nLift:Touch1,Touch2,Touch3,Touch4;released\n";
    m.LoadBindingsData(text, sizeof text - 1, 1);
    // Plain integers are enough, because the handlers run inside Update, which only the main
    // thread calls.
    struct Counter {
        int32_t OnTap(InputEvent*) { return ++taps; }
        int32_t OnLift(InputEvent*) { return ++lifts; }
        int taps = 0, lifts = 0;
    } counter;
    m.SetBindingHandler(Gantry::HashName("Tap"), Gantry::InputHandler(&counter, &Counter::OnTap));
    m.SetBindingHandler(Gantry::HashName("Lift"), Gantry::InputHandler(&counter, &Counter::OnLift));

    // Taps rotate over all 16 slots; the four bound ones are enough to see
    // that every press shown is released once.
    Gantry::TouchInputDevice* touch = Gantry::TouchInputDevice::GetCurrentDevice();
    // Both values cross threads: `done` ends the frame loop, and `frames` lets the touch thread
    // see that an update has finished.
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    constexpr int kTaps = 400;
    std::thread platform([&] {
        for (int i = 0; i < kTaps; ++i) {
            // A new id for every tap keeps a tap from being taken for the one before it.
            touch->SetTouch(1000 + i, 1, static_cast<float>(i), 0);
            // Every other tap is held over a frame; the rest begin and end between two.
            for (const int seen = frames; i % 2 == 0 && frames == seen;) std::this_thread::yield();
            touch->SetTouch(1000 + i, 0, 0, 0);
            if (i % 8 == 0) std::this_thread::yield();
        }
        done = true;
    });
    // Updates have to go on until `done` is set, because the even-numbered taps wait for `frames`
    // to change and would otherwise wait forever.
    while (!done) {
        m.Update(0.0f);
        ++frames;
    }
    platform.join();
    // The last touches may end after the loop's final update; these extra frames let them be
    // released and their slots freed.
    for (int i = 0; i < 4; ++i) m.Update(0.0f);
    // How many taps land in the four bound slots and are seen depends on timing, so only the
    // balance of presses and releases is exact.
    EXPECT_EQ(counter.taps, counter.lifts);
    EXPECT_GT(counter.taps, 0);
    EXPECT_EQ(touch->GetActiveTouchCount(), 0);
    // The handlers point at the local `counter`, so the manager is reset before it goes out of
    // scope.
    m.ResetForTests();
}

}  // namespace
