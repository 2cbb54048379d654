/*
 * Turns touches on a scrolling component into movement of its content along one axis. A touch down
 * records where finger and content started, moves past a threshold start the drag and may claim
 * the focus, and the release ends both. The move and correction functions only compute distances
 * from those records; Apply is what shifts the content and stores the velocity. Focus decides
 * which of several nested scrollers follows the finger.
 */
#include "engine/ui/components/DragDriftModel.h"

#include <strings.h>
#include <cmath>
#include <cstring>

#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentScrollingPane.h"

namespace Gantry {

namespace {

// A focus holder that is itself a dragged scroller keeps the finger.
bool IsDraggingScroller(Component* c) {
    if (!c || !c->IsA(kComponentGenericScrollingPaneTypeId)) return false;
    DragDriftModel* model = static_cast<ComponentGenericScrollingPane*>(c)->GetDragModel();
    return model && model->dragging;
}

// Unlike the check above, a scroller counts here even before its drag has started.
bool IsScroller(Component* c) {
    return c && c->IsA(kComponentGenericScrollingPaneTypeId) &&
           static_cast<ComponentGenericScrollingPane*>(c)->GetDragModel();
}

}  // namespace

DragDriftParameters DragDriftModel::CreateParameters() {
    DragDriftParameters p;
    p.draggedMovementDelta = owner_.GetOrCreateProperty<float>("draggedMovementDelta", 0.95f);
    p.outOfBoundsDraggedDelta = owner_.GetOrCreateProperty<float>("outOfBoundsMovementDraggedDelta", 0.8f);
    p.outOfBoundsDriftDelta = owner_.GetOrCreateProperty<float>("outOfBoundsMovementDriftDelta", 0.4f);
    p.driftDelta = owner_.GetOrCreateProperty<float>("driftDelta", 0.65f);
    return p;
}

// Moves are tracked without focus because TouchMoved must also see them while a component inside
// the owner holds it. Touch down and release are not hooked up here.
void DragDriftModel::Attach(bool heldMoves) {
    owner_.OnTouchMovedEvent.AddListener(this, &DragDriftModel::OnMoved);
    owner_.OnTouchMovedOutsideEvent.AddListener(this, &DragDriftModel::OnMovedOutside);
    if (heldMoves) owner_.OnTouchDraggedEvent.AddListener(this, &DragDriftModel::OnMoved);
    owner_.SetTracksMovesUnfocused(true);
    owner_.SetTakesObscuredTouches(true);
}

void DragDriftModel::OnMoved(Component*, const Vector2& point, bool&) {
    TouchMoved(point);
}

void DragDriftModel::OnMovedOutside(Component*, const Vector2& point, bool&) {
    TouchMovedOutside(point);
}

// Writes the standard spelling back, so "VERTICAL" becomes "Vertical". The orientation is stored
// first: should the write lead back here, the text parses to the same value and the call ends at
// the comparison.
bool DragDriftModel::ApplyOrientation(BindableProperty<AsciiString>& property) {
    int32_t parsed = ParseOrientation(property.GetValue());
    if (parsed == orientation) return false;
    orientation = parsed;
    property.SetValue(AsciiString(OrientationName(parsed)));
    return true;
}

int32_t DragDriftModel::ParseOrientation(const AsciiString& text) {
    if (strcasecmp(text.CStr(), "horizontal") == 0) return kOrientationHorizontal;
    if (strcasecmp(text.CStr(), "vertical") == 0) return kOrientationVertical;
    return kOrientationUnknown;
}

const char* DragDriftModel::OrientationName(int32_t orientation) {
    switch (orientation) {
        case kOrientationHorizontal:
            return "Horizontal";
        case kOrientationVertical:
            return "Vertical";
        default:
            return "unknown";
    }
}

float DragDriftModel::ContentAlong() const {
    return Along(owner_.GetContentPosition());
}

bool DragDriftModel::AcceptsInput() const {
    return owner_.IsTouchable();
}

// An obscured touch is recorded but does not take the focus. The finger and content starts must be
// taken together, since FollowMove measures from both.
bool DragDriftModel::TouchDown(const Vector2& point, bool obscured) {
    if (!AcceptsInput()) return false;
    if (!obscured) owner_.RequestFocus();
    touchStart = point;
    lastTouch = point;
    contentStart = owner_.GetContentPosition();
    return true;
}

void DragDriftModel::TouchMoved(const Vector2& point) {
    if (!owner_.ContainsFocus()) return;
    UIManager& ui = UIManager::GetInstance();
    // Skipped once this scroller is dragging with the focus. If it is dragging but the focus sits
    // elsewhere, the test runs again and can win it back.
    if (ui.IsPointerDown() && !(owner_.HasFocus() && dragging)) {
        // Measured from the touch down, not from the previous move, so slow movement adds up to a
        // drag too.
        if (std::fabs(Along(point) - Along(touchStart)) >= startThreshold) {
            dragging = true;
            if (!IsDraggingScroller(ui.GetFocus())) owner_.RequestFocus();
        }
    }
    // A nested scroller holding the focus keeps the finger to itself.
    if (owner_.HasFocus() || !IsScroller(ui.GetFocus())) lastTouch = point;
}

void DragDriftModel::TouchMovedOutside(const Vector2& point) {
    if (owner_.HasFocus()) lastTouch = point;
}

// The velocity keeps the value Apply last gave it.
void DragDriftModel::TouchReleased() {
    dragging = false;
    owner_.ReleaseFocus();
}

// Covers a fraction of the gap to where the finger wants the content. With content start 100,
// finger from 300 to 340, position 120 and delta 0.95, the target is 140 and the move is 19.
float DragDriftModel::FollowMove(float pos, float delta) const {
    return delta * (Along(contentStart) + (Along(lastTouch) - Along(touchStart)) - pos);
}

// Keeps the factor's size below one or at the cap, sign included, and turns NaN into no movement.
float DragDriftModel::DriftMoveFactor(float driftDelta) {
    if (std::isnan(driftDelta)) return 0.0f;
    return std::fabs(driftDelta) < 1.0f ? driftDelta : std::copysign(kMaxDriftDelta, driftDelta);
}

// Pulls back by the fraction k of the overshoot: with a range of -200 to 0 and k 0.4, position 50
// gives -20 and position -250 gives 20.
float DragDriftModel::Correction(float newPos, float min, float max, float k) {
    if (newPos < min) return k * (min - newPos);
    if (newPos > max) return k * (max - newPos);
    return 0.0f;
}

// The velocity takes the move without the correction, so the pull back into range is not counted
// as speed. From position 40, a move of 10 and a correction of -20 set the content to 30 and the
// velocity to 10.
void DragDriftModel::Apply(float pos, float move, float correction) {
    if (IsHorizontal())
        velocity.x = move;
    else
        velocity.y = move;
    // Comes after the velocity is stored, so a zero move still clears the old speed while the
    // content is left untouched.
    if (move + correction == 0.0f) return;
    float along = pos + move + correction;
    owner_.SetContentPosition(IsHorizontal() ? Vector2{along, 0.0f} : Vector2{0.0f, along});
}

}  // namespace Gantry
