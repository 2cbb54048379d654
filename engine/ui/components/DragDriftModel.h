// The touch and motion rules shared by the panes that are dragged with the
// finger and drift on when let go: when a touch becomes a drag and takes the
// focus, and the three per-update terms (follow the finger, drift, pull back
// from an overshoot). Motion is per update, not scaled by the frame time.
#pragma once

#include <cstdint>

#include "engine/core/BindableProperty.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class Component;
class ComponentGenericScrollingPane;

enum ScrollOrientation : int32_t {
    kOrientationUnknown = 0,
    kOrientationHorizontal = 1,
    kOrientationVertical = 2,
};

// States every dragged pane shares; subclasses add their own after these.
enum DragState : int32_t { kDragStateIdle = 0, kDragStateDragged = 1 };

// The four motion factors as the owner's float properties, created in this
// order with their defaults.
struct DragDriftParameters {
    BindableProperty<float>* draggedMovementDelta = nullptr;
    BindableProperty<float>* outOfBoundsDraggedDelta = nullptr;
    BindableProperty<float>* outOfBoundsDriftDelta = nullptr;
    BindableProperty<float>* driftDelta = nullptr;
};

class DragDriftModel {
public:
    // Distance along the axis at which a touch becomes a drag.
    static constexpr float kStartThreshold = 3.5f;
    // Magnitudes below this count as still; NaN never does.
    static constexpr float kStopThreshold = 0.0001f;
    // The largest drift factor in size: at 1 or more a drift never dies out.
    static constexpr float kMaxDriftDelta = 0.99f;

    explicit DragDriftModel(ComponentGenericScrollingPane& owner) : owner_(owner) {}

    // Creates the owner's motion properties.
    DragDriftParameters CreateParameters();
    // Follows touch moves (and with `heldMoves` the moves of a touch that
    // went down on the owner) and asks for moves and obscured touch-downs.
    void Attach(bool heldMoves);
    // Parses the property; a new value is written back in its own spelling.
    // True when the orientation changed.
    bool ApplyOrientation(BindableProperty<AsciiString>& property);

    static int32_t ParseOrientation(const AsciiString& text);
    static const char* OrientationName(int32_t orientation);
    static bool IsStill(float value, float threshold = kStopThreshold) {
        return value > -threshold && value < threshold;
    }
    bool Still(float value) const { return IsStill(value, stopThreshold); }

    bool IsHorizontal() const { return orientation == kOrientationHorizontal; }
    float Along(const Vector2& v) const { return IsHorizontal() ? v.x : v.y; }
    float ContentAlong() const;
    // Active, enabled and "inputEnabled" up to the root.
    bool AcceptsInput() const;

    // The touch handlers' shared steps. TouchDown answers whether the pane
    // takes the touch; the caller then enters its dragged state.
    bool TouchDown(const Vector2& point, bool obscured);
    void TouchMoved(const Vector2& point);
    void TouchMovedOutside(const Vector2& point);
    // Clears the drag and gives the focus back.
    void TouchReleased();

    // The follow term: the share of the gap to where the finger puts the content.
    float FollowMove(float pos, float delta) const;
    // The factor a drift step applies to the last move: "driftDelta" as it
    // is below 1 in size. At 1 or more a drift never dies out (held past an
    // end, swinging, rolling on, or growing to a NaN position), so it is held
    // at 0.99 in size; one that is not a number would lose the position at
    // once and counts as no drift.
    static float DriftMoveFactor(float driftDelta);
    // The pull-back of newPos into [min, max] with factor k.
    static float Correction(float newPos, float min, float max, float k);
    // Keeps the move as the velocity and moves the content when anything moves.
    void Apply(float pos, float move, float correction);

    Vector2 touchStart;
    Vector2 lastTouch;
    Vector2 contentStart;
    Vector2 velocity;
    int32_t orientation = kOrientationUnknown;
    int32_t state = kDragStateIdle;
    bool dragging = false;
    float startThreshold = kStartThreshold;
    float stopThreshold = kStopThreshold;

private:
    void OnMoved(Component*, const Vector2& point, bool& handled);
    void OnMovedOutside(Component*, const Vector2& point, bool& handled);

    ComponentGenericScrollingPane& owner_;
};

}  // namespace Gantry
