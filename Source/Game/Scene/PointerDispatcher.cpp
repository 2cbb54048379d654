/*
 * Gathers pointer input between frames and hands it to the listeners once per update. The binding
 * handlers write just the raw position, the down flag and the two edge flags of the shared state.
 * Update then pumps the input manager, latches those values for the frame and calls the listeners
 * in the order pressed, dragged, moved, released. BindInputs has to run before the handlers can be
 * reached.
 */
#include "Source/Game/Scene/PointerDispatcher.h"

#include "engine/core/text/HashName.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"

namespace Tunemoor {

// A press while already down raises no second edge, so repeated events give one pressed call until
// a release comes.
int32_t PointerState::OnPressed(Gantry::InputEvent* /*event*/) {
    if (down == 0) {
        pressedEdge = 1;
        down = 1;
    }
    return 1;
}

// Leaves pressedEdge alone, so a press and release that both arrive before one update are reported
// in that same frame.
int32_t PointerState::OnReleased(Gantry::InputEvent* /*event*/) {
    releasedEdge = 1;
    down = 0;
    return 1;
}

int32_t PointerState::OnMove(Gantry::InputEvent* event) {
    if (!event) return 1;
    // Each event carries one axis; codes other than the two axes change nothing.
    if (event->code == xAxisCode) rawX = event->value;
    if (event->code == yAxisCode) rawY = event->value;
    return 1;
}

PointerInputDispatcher& PointerInputDispatcher::GetInstance() {
    // Made on first use and never deleted, so the handlers' pointers to state_ stay valid.
    static PointerInputDispatcher* instance = new PointerInputDispatcher;
    return *instance;
}

void PointerInputDispatcher::BindInputs() {
    Gantry::InputManager& input = Gantry::InputManager::GetInstance();
    input.SetBindingHandler(Gantry::HashName("PointerMove"),
                            Gantry::InputHandler(&state_, &PointerState::OnMove));
    input.SetBindingHandler(Gantry::HashName("PointerPressed"),
                            Gantry::InputHandler(&state_, &PointerState::OnPressed));
    input.SetBindingHandler(Gantry::HashName("PointerReleased"),
                            Gantry::InputHandler(&state_, &PointerState::OnReleased));
}

void PointerInputDispatcher::ResetForTests() {
    // Assigned in place: bound handlers keep pointing at the same object.
    state_ = PointerState();
    listeners_.clear();
}

void PointerInputDispatcher::Update(float dt) {
    Gantry::InputManager::GetInstance().Update(dt);

    PointerState& s = state_;
    // Copying and then clearing the edge reports it in exactly one frame.
    s.pressedThisFrame = s.pressedEdge;
    s.pressedEdge = 0;
    s.releasedThisFrame = s.releasedEdge;
    s.releasedEdge = 0;
    s.downThisFrame = s.down;
    // From x 0.4 to rawX 0.5 dx is 0.1; without another event the next frame gives 0.
    s.dx = s.rawX - s.x;
    s.dy = s.rawY - s.y;
    s.x = s.rawX;
    s.y = s.rawY;

    const PointerInputListener::States one{&s};
    const PointerInputListener::States none;
    const bool moving = s.dx * s.dx + s.dy * s.dy > 0.0f;
    const PointerInputListener::States& pressed = s.pressedThisFrame ? one : none;
    const PointerInputListener::States& released = s.releasedThisFrame ? one : none;
    // A release frame sends neither dragged nor moved; the listener finds the last movement in the
    // state.
    const PointerInputListener::States& dragged =
        !s.releasedThisFrame && moving && s.downThisFrame ? one : none;
    const PointerInputListener::States& moved =
        !s.releasedThisFrame && moving && !s.downThisFrame ? one : none;

    // A listener's call may add a listener; walk a copy.
    const std::list<PointerInputListener*> listeners = listeners_;
    auto dispatch = [&](const PointerInputListener::States& list,
                        void (PointerInputListener::*call)(const PointerInputListener::States&)) {
        if (list.empty()) return;
        for (PointerInputListener* l : listeners) {
            // The flag is read just before each call, so a listener disabled by an earlier call is
            // skipped at once.
            if (l->enabled) (l->*call)(list);
        }
    };
    dispatch(pressed, &PointerInputListener::OnPointerPressed);
    dispatch(dragged, &PointerInputListener::OnPointerDragged);
    dispatch(moved, &PointerInputListener::OnPointerMoved);
    dispatch(released, &PointerInputListener::OnPointerReleased);
}

}  // namespace Tunemoor
