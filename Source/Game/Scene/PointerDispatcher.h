// Turns the "PointerPressed", "PointerReleased" and "PointerMove" bindings
// into one pointer state per frame and hands it to the game's pointer
// listeners as pressed, dragged, moved and released calls. Its update is what
// pumps the input system.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

namespace Gantry {
struct InputEvent;
}

namespace Tunemoor {

struct PointerState {
    PointerState() = default;

    // Binding handlers; each answers 1.
    int32_t OnPressed(Gantry::InputEvent* event);
    int32_t OnReleased(Gantry::InputEvent* event);
    int32_t OnMove(Gantry::InputEvent* event);

    // Position latched at the last update, 0 to 1 across the view. Starting
    // at the raw values means no movement is seen before the first axis event.
    float x = -1.0f;
    float y = -1.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    uint8_t pressedEdge = 0;
    uint8_t releasedEdge = 0;
    uint8_t down = 0;
    uint8_t pressedThisFrame = 0;
    uint8_t releasedThisFrame = 0;
    uint8_t downThisFrame = 0;
    uint8_t spare = 1;
    uint8_t xAxisCode = 134;  // MouseAxisX
    uint8_t yAxisCode = 135;  // MouseAxisY
    float rawX = -1.0f;
    float rawY = -1.0f;
};

class PointerInputListener {
public:
    using States = std::vector<PointerState*>;
    virtual ~PointerInputListener() = default;
    virtual void OnPointerPressed(const States& /*states*/) {}
    // The pointer moved while not down.
    virtual void OnPointerMoved(const States& /*states*/) {}
    virtual void OnPointerReleased(const States& /*states*/) {}
    // The pointer moved while down.
    virtual void OnPointerDragged(const States& /*states*/) {}

    uint8_t enabled = 1;
};

class PointerInputDispatcher {
public:
    static PointerInputDispatcher& GetInstance();

    // Attaches the state's handlers to the input manager's bindings; after the
    // bindings file has been loaded.
    void BindInputs();
    void AddListener(PointerInputListener* listener) { listeners_.push_back(listener); }
    // Listeners are never removed in the game; tests leave through this.
    void RemoveListener(PointerInputListener* listener) { listeners_.remove(listener); }
    void Update(float dt);

    PointerState& GetState() { return state_; }
    // A fresh state and no listeners; for tests.
    void ResetForTests();

private:
    PointerInputDispatcher() = default;

    PointerState state_;
    std::list<PointerInputListener*> listeners_;
};

}  // namespace Tunemoor
