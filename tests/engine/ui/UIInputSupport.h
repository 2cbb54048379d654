// A rectangle component for routing tests (identity transform, so local and
// world coordinates agree), synthetic input events and a fake keyboard.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/ui/Component.h"

namespace UITest {

// Subscribes to its own touch and key events and logs each as "id:event". Tests set the public
// fields to choose its answers, then compare the log.
class Box : public Gantry::Component {
public:
    Box(std::vector<std::string>* log, const char* id, float x0, float y0, float x1, float y1)
        : log_(log), rect_{x0, y0, x1, y1} {
        SetId(id);
        SetProperty<bool>("inputEnabled", true);
        polygon_.resize(4);
        // The corners run in the order the clipping code expects, with the inside on the inner
        // side of each edge, as long as x0 < x1 and y0 < y1.
        polygon_[0].x = x0, polygon_[0].y = y0;
        polygon_[1].x = x1, polygon_[1].y = y0;
        polygon_[2].x = x1, polygon_[2].y = y1;
        polygon_[3].x = x0, polygon_[3].y = y1;
        OnTouchDownEvent.AddListener(this, &Box::Down);
        OnTouchDownObscuredEvent.AddListener(this, &Box::DownObscured);
        OnTouchDownOutsideEvent.AddListener(this, &Box::Outside);
        OnTouchUpEvent.AddListener(this, &Box::Up);
        OnTouchUpHeldOutsideEvent.AddListener(this, &Box::UpOutside);
        OnTouchDraggedEvent.AddListener(this, &Box::Dragged);
        OnTouchMovedEvent.AddListener(this, &Box::Moved);
        OnTouchMovedOutsideEvent.AddListener(this, &Box::MovedOutside);
        OnInputEvent.AddListener(this, &Box::Key);
    }

    Gantry::UIRect GetLocalBounds() override { return rect_; }
    const Gantry::UIVertexList& GetClipPolygon() override { return polygon_; }
    bool AcceptsTouch() override { return accepts; }
    // With key left at 0 the box matches code 0 only.
    bool MatchesKey(uint16_t code) override { return code == key; }

    // What AcceptsTouch answers, with nothing logged. By contrast, handles is the answer each
    // event handler gives after logging.
    bool accepts = false;
    bool handles = false;
    // Takes the focus on a touch-down, as buttons do, whatever it answers.
    bool takesFocus = false;
    uint16_t key = 0;
    Gantry::UIVertexList polygon_;

private:
    void Note(const char* what, bool& handled) {
        if (log_) log_->push_back(GetId().CStr() + std::string(":") + what);
        // Assigns the answer outright, so a false here also overwrites a true left by an earlier
        // listener.
        handled = handles;
    }
    void Down(Gantry::Component*, const Gantry::Vector2&, bool& h) {
        Note("down", h);
        // The focus is requested whether or not the touch was handled, so tests can tell the two
        // effects apart.
        if (takesFocus) RequestFocus();
    }
    void DownObscured(Gantry::Component*, const Gantry::Vector2&, bool& h) { Note("obscured", h); }
    void Outside(Gantry::Component*, const Gantry::Vector2&, bool& h) { Note("outside", h); }
    void Up(Gantry::Component*, const Gantry::Vector2&, bool& h) { Note("up", h); }
    void UpOutside(Gantry::Component*, const Gantry::Vector2&, bool& h) { Note("upOutside", h); }
    void Dragged(Gantry::Component*, const Gantry::Vector2&, bool& h) { Note("dragged", h); }
    void Moved(Gantry::Component*, const Gantry::Vector2&, bool& h) { Note("moved", h); }
    void MovedOutside(Gantry::Component*, const Gantry::Vector2&, bool& h) { Note("movedOutside", h); }
    void Key(Gantry::Component*, uint16_t&, bool& h) { Note("key", h); }

    std::vector<std::string>* log_;
    Gantry::UIRect rect_;
};

// The caller combines the device and action bits into type. Fields not set here keep their
// defaults.
inline Gantry::InputEvent MakeEvent(uint32_t type, uint32_t code, float value) {
    Gantry::InputEvent e;
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

// Mouse axis moves with values in the default pointer range 0..1.
inline Gantry::InputEvent AxisEvent(uint32_t code, float value) {
    return MakeEvent(Gantry::kInputAxis | Gantry::kInputMoved, code, value);
}

inline Gantry::InputEvent ButtonEvent(uint32_t code, uint32_t kind) {
    // Only a release carries the value 0; other kinds, a button left up included, carry 1.
    return MakeEvent(Gantry::kInputButton | kind, code, kind == Gantry::kInputReleased ? 0.0f : 1.0f);
}

// Installs itself as the keyboard for as long as it lives. The destructor sets the instance to
// null and does not bring back an earlier one, so use one at a time and create it before starting
// the UI.
class FakeKeyboard : public Gantry::Keyboard {
public:
    FakeKeyboard() { SetInstanceForTests(this); }
    ~FakeKeyboard() override { SetInstanceForTests(nullptr); }
    void Initialise() override {
        ++initialiseCalls;
        // Marks the keyboard as initialised as well as counting the call, so a test can check that
        // a second start does not initialise it again.
        initialised = 1;
    }
    void Key(uint32_t code) override { keys.push_back(code); }
    int initialiseCalls = 0;
    std::vector<uint32_t> keys;
};

}  // namespace UITest
