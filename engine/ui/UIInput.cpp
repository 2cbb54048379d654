// Routing of input events to the focus holder, the keyboard, key receivers
// and touch targets, and the answer that keeps consumed events from the game.
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/platform/input/TouchInput.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIMessage.h"

namespace Gantry {

// What the routing needs to know of one event.
struct UIInputSummary {
    // Only three members are set in the initialiser list; the flags get their values in the body,
    // where the mouse and key flags build on the general ones, so the general ones must come
    // first.
    explicit UIInputSummary(const InputEvent& e) : event(&e), value(e.value), inputCode(e.GetInputCode()) {
        uint32_t kinds = e.GetKinds();
        pressed = (kinds & kInputPressed) != 0;
        down = (kinds & kInputDown) != 0;
        released = (kinds & kInputReleased) != 0;
        moved = (kinds & kInputMoved) != 0;
        // The three ranges don't overlap: 130 counts as a mouse code only, while 120 falls between
        // the key and mouse ranges and sets none of the three flags.
        isTouchCode = inputCode >= 137 && inputCode <= 185;
        isMouseCode = inputCode >= 126 && inputCode <= 136;
        isKeyCode = inputCode >= 1 && inputCode <= 107;
        isPointer = inputCode == kInputPointerCode;
        // The axis is the low byte of the raw code, not of inputCode, and counts only together
        // with a move.
        uint32_t axis = e.code & 0xFFu;
        mouseAxisXMoved = moved && axis == kInputMouseAxisX;
        mouseAxisYMoved = moved && axis == kInputMouseAxisY;
        mouseAxisMoved = mouseAxisXMoved || mouseAxisYMoved;
        mousePressed = isMouseCode && pressed;
        mouseDown = isMouseCode && down;
        mouseReleased = isMouseCode && released;
        mouseMoved = mouseAxisMoved && moved;
        keyPressed = isKeyCode && pressed;
        keyDown = isKeyCode && down;
    }

    // Borrowed from the caller, so a summary must not outlive its event.
    const InputEvent* event;
    float value;
    uint32_t inputCode;
    bool pressed, down, released, moved;
    bool isTouchCode, isMouseCode, isKeyCode, isPointer;
    bool mouseAxisXMoved, mouseAxisYMoved, mouseAxisMoved;
    bool mousePressed, mouseDown, mouseReleased, mouseMoved;
    bool keyPressed, keyDown;
};

namespace {

// A degenerate range (min equal to max) maps nothing: the coordinate stays.
void MapAxis(float value, float low, float high, float size, float& out) {
    // With low 0, high 200 and size 800, a value of 50 gives 200. Nothing is clamped: 250 gives
    // 1000, beyond the size. A reversed range flips the axis, as both differences change sign.
    float span = high - low;
    if (span == 0.0f) return;
    out = (value - low) / span * size;
}

}  // namespace

// Opens a pass: call it before the pass's HandleInputEvent calls, and EndInput after them. The
// pointer position kept here lets DispatchInput tell whether the pointer has moved since the pass
// began.
void UIManager::BeginInput() {
    inInputPass_ = true;
    passConsumed_ = false;
    lastTestedPointer_ = pointerPosition_;
    pointerTested_ = false;
}

bool UIManager::HandleInputEvent(const InputEvent& event) {
    bool r = DispatchInput(event);
    passConsumed_ = r || passConsumed_;
    return r;
}

bool UIManager::EndInput() {
    inInputPass_ = false;
    return passConsumed_;
}

bool UIManager::DispatchInput(const InputEvent& event) {
    // Cleared first, so that an early return does not leave the previous event's answer behind.
    eventConsumed_ = false;
    if (!initialised_) return false;
    UIInputSummary in(event);
    // Runs before the pointer is updated: an event taken here leaves pointerPosition_ as it was.
    if (FilterInput(event)) {
        eventConsumed_ = true;
        return true;
    }
    if (!root_) return false;
    UIMessageDataHandleInput data(&event);
    UIMessage message;
    message.type = kUIMessageHandleInput;
    message.data = &data;
    if (!BroadcastMessage(message)) return false;

    // Laid out as low x, low y, high x, high y.
    const float* range = InputManager::GetInstance().GetPointerRange();
    if (in.mouseAxisXMoved) MapAxis(in.value, range[0], range[2], screenSize_.x, pointerPosition_.x);
    if (in.mouseAxisYMoved) MapAxis(in.value, range[1], range[3], screenSize_.y, pointerPosition_.y);
    if (in.isPointer && event.touch) {
        MapAxis(event.touch->x, range[0], range[2], screenSize_.x, pointerPosition_.x);
        MapAxis(event.touch->y, range[1], range[3], screenSize_.y, pointerPosition_.y);
    }
    // Asked only after the mapping above, so pointerPosition_ already includes this event.
    if (FilterPointerInput(event)) {
        eventConsumed_ = true;
        return true;
    }
    bool consumed = false;
    const Vector2 pointer = pointerPosition_;

    if (in.keyPressed) {
        bool handled = false;
        uint16_t code = static_cast<uint16_t>(in.inputCode);
        Keyboard& keyboard = Keyboard::GetInstance();
        // Keys go to the focus holder first, then to a shown keyboard, which always counts as
        // handling them, and only then to the collected receivers.
        if (focus_ && focus_->HandleInput(code)) {
            handled = true;
        } else if (keyboard.shown) {
            keyboard.Key(in.inputCode);
            handled = true;
        } else {
            hitList_.clear();
            root_->CollectKeyTargets(code, hitList_);
            // Walks from the last collected to the first; the decrement inside the test keeps an
            // empty list from wrapping the unsigned index.
            for (size_t i = hitList_.size(); i-- > 0;) {
                Component* c = hitList_[i];
                // The call stands left of the "or", so a component that takes handled input still
                // runs, and its false cannot undo an earlier true.
                if (!handled || c->takesHandledInput_) handled = c->HandleInput(code) || handled;
            }
        }
        consumed = consumed || handled;
    }

    if (in.mousePressed) {
        pointerDown_ = true;
        if (focus_ && !focus_->HitTest(pointer))
            consumed = focus_->HandleTouchDownOutside(pointer) || consumed;
        hitList_.clear();
        root_->CollectTouchTargets(pointer, hitList_);
        bool handled = false;
        for (size_t i = hitList_.size(); i-- > 0;) {
            Component* c = hitList_[i];
            // The flag passed is false until a component claims the press; later ones that take
            // obscured touches get true, and their answer is ignored.
            if (!handled)
                handled = c->HandleTouchDown(pointer, false);
            else if (c->takesObscuredTouches_)
                c->HandleTouchDown(pointer, true);
            // Ends the walk even if the handler returned false, so components further down the
            // list never see the press.
            if (c->AcceptsTouch()) {
                handled = true;
                break;
            }
        }
        consumed = consumed || handled;
    }

    if (in.mouseMoved) {
        if (focus_) consumed = focus_->HandleTouchMoved(pointer) || consumed;
        hitList_.clear();
        root_->CollectTouchTargets(pointer, hitList_);
        bool handled = false;
        for (size_t i = hitList_.size(); i-- > 0;) {
            Component* c = hitList_[i];
            // The focus holder already had this move above, wherever the pointer is. Unlike a
            // press, a claimed move still goes on to further components until one accepts touches.
            if (c != focus_ && c->tracksMovesUnfocused_) handled = c->HandleTouchMoved(pointer) || handled;
            if (c->AcceptsTouch()) {
                handled = true;
                break;
            }
        }
        consumed = consumed || handled;
    }

    if (in.mouseReleased) {
        pointerDown_ = false;
        // A release goes to the focus holder alone, with no hit test, so it arrives even when the
        // pointer has left it.
        if (focus_) consumed = focus_->HandleTouchUp(pointer) || consumed;
    }

    // Once one event of the pass is consumed, later ones that get this far are too, and skip the
    // tree search below.
    consumed = consumed || passConsumed_;
    const uint32_t kinds = event.GetKinds() & 0xFu;
    // A touch's own events come before the pointer's in a pass, while the
    // pointer still stands where the last touch ended: tested there, a new
    // touch beside a component that accepts touches would lose its whole
    // first pass to it. The pointer's events that follow are tested instead.
    if (!consumed && (in.isMouseCode || in.isPointer) && kinds != 0 &&
        (pointerPosition_.x != lastTestedPointer_.x || pointerPosition_.y != lastTestedPointer_.y ||
         !pointerTested_)) {
        // A component that accepts touches under the pointer keeps the event
        // from the game even when no handler claimed it.
        consumed = root_->FindTouchTarget(pointerPosition_, nullptr);
        // Limits only tests at the pass's starting position: if it began at (100, 50), a second
        // event there is not tested, but each unconsumed one at (120, 50) is.
        pointerTested_ = true;
    }
    eventConsumed_ = consumed;
    return consumed;
}

}  // namespace Gantry
