// The component side of touch and key routing: who may take input, the hit
// test, the target lists the manager walks and the handlers that fire events.
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

// Listeners see the handled flag; commands that stop the event leave it false.
template <typename Event>
bool FireTouch(Event& event, Component* c, const Vector2& local) {
    // The caller gets this flag as its own result, so a handled event ends the routing in the
    // handlers below.
    bool handled = false;
    event.Fire(c, local, handled);
    return handled;
}

}  // namespace

bool Component::IsTouchable() const {
    if (!IsActive()) return false;
    // The root is the manager's own, built from no file: its flag takes no part.
    if (this != UIManager::GetInstance().GetRoot() && !boolProperties_.GetValueAt(kInputEnabledSlot))
        return false;
    // The topmost ancestor is left out, so its flag is not asked. For root, screen, panel and
    // button, the button asks panel and screen here, after its own flag above.
    for (Component* a = parent_; a && a->parent_; a = a->parent_)
        if (!a->boolProperties_.GetValueAt(kInputEnabledSlot)) return false;
    return true;
}

// One shared bit is enough: an update mask of 6 passes an input mask of 4 but not one of 1, and an
// input mask of 0 lets nothing through.
bool Component::IsInputEligible() const {
    if (!IsTouchable()) return false;
    return (static_cast<uint32_t>(effectiveUpdateMask_) & UIManager::GetInstance().GetInputMask()) != 0;
}

// The "layer" value itself, not the inherited one.
bool Component::BarredByModalLayer() const {
    // A modal layer of -1 bars nobody. With modal layer 5, a component whose own value is 5 takes
    // touches and one with 3 is barred.
    int32_t modal = UIManager::GetInstance().GetModalLayer();
    return modal != -1 && intProperties_.GetValueAt(kLayerSlot) != modal;
}

bool Component::HitTest(const Vector2& point) {
    Vector2 local = WorldToLocal(point);
    UIRect r = GetLocalBounds();
    // Points on the edge count as inside. The bounds are compared in local space, the clip polygon
    // below with the point as it was passed in.
    if (local.x < r.x0 || local.x > r.x1 || local.y < r.y0 || local.y > r.y1) return false;
    return PointInConvexPolygon(GetClipPolygon(), point.x, point.y);
}

// Goes depth first, parent before children, and stops at the first match. A missed hit test does
// not end the search, so children outside their parent can be found; an ineligible component hides
// its whole subtree.
bool Component::FindTouchTarget(const Vector2& point, Component** out) {
    if (!IsInputEligible()) return false;
    if (AcceptsTouch() && HitTest(point)) {
        if (out) *out = this;
        return true;
    }
    for (Component* c = firstChild_; c; c = c->nextSibling_)
        if (c->FindTouchTarget(point, out)) return true;
    return false;
}

namespace {

// Ordered by effective layer; equal layers keep the order of visiting.
void InsertByLayer(std::vector<Component*>& list, Component* c) {
    int32_t layer = c->GetEffectiveLayer();
    if (list.empty() || list.back()->GetEffectiveLayer() <= layer) {
        list.push_back(c);
        return;
    }
    // The last item has a higher layer here, so the loop finds a place. Adding layer 3 to 1, 3, 5
    // puts it just before the 5.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->GetEffectiveLayer() > layer) {
            list.insert(it, c);
            return;
        }
    }
}

}  // namespace

bool Component::CollectTouchTargets(const Vector2& point, std::vector<Component*>& list) {
    if (!IsInputEligible()) return false;
    bool added = false;
    if (HitTest(point)) {
        InsertByLayer(list, this);
        added = true;
    }
    // The call stands before "added": the other way round, || would skip the remaining siblings
    // after the first hit.
    for (Component* c = firstChild_; c; c = c->nextSibling_)
        added = c->CollectTouchTargets(point, list) || added;
    return added;
}

bool Component::CollectKeyTargets(uint16_t& inputCode, std::vector<Component*>& list) {
    if (!IsInputEligible()) return false;
    bool added = false;
    if (MatchesKey(inputCode)) {
        InsertByLayer(list, this);
        added = true;
    }
    for (Component* c = firstChild_; c; c = c->nextSibling_)
        added = c->CollectKeyTargets(inputCode, list) || added;
    return added;
}

bool Component::FindChildAtPoint(const Vector2& point, Component** out) {
    Component* found = nullptr;
    // There is no early exit: the last sibling that is hit wins, and eligibility is not asked.
    for (Component* c = firstChild_; c; c = c->nextSibling_)
        if (c->HitTest(point)) found = c;
    if (out) *out = found;
    return found != nullptr;
}

bool Component::HandleTouchDown(const Vector2& point, bool obscured) {
    if (!IsInputEligible() || BarredByModalLayer()) return false;
    // Set before the event and kept whether or not it is handled: until the touch goes up, moves
    // inside the component count as drags.
    touchPressed_ = true;
    Vector2 local = WorldToLocal(point);
    return obscured ? FireTouch(OnTouchDownObscuredEvent, this, local)
                    : FireTouch(OnTouchDownEvent, this, local);
}

// Only a component with focus reacts, and a handled event lets it keep that focus.
bool Component::HandleTouchDownOutside(const Vector2& point) {
    if (!IsInputEligible() || !HasFocus()) return false;
    if (FireTouch(OnTouchDownOutsideEvent, this, WorldToLocal(point))) return true;
    ReleaseFocus();
    return false;
}

bool Component::HandleTouchMoved(const Vector2& point) {
    if (!IsInputEligible()) return false;
    // Without a focus the children are tried first, from last sibling to first. This comes before
    // the modal test, so a barred parent still passes the move on to a child on the modal layer.
    if (!UIManager::GetInstance().GetFocus()) {
        for (Component* c = lastChild_; c; c = c->prevSibling_)
            if (c->HandleTouchMoved(point)) return true;
    }
    if (BarredByModalLayer()) return false;
    Vector2 local = WorldToLocal(point);
    // Being outside goes before being pressed: a drag that leaves the component fires the outside
    // event.
    if (!HitTest(point)) return FireTouch(OnTouchMovedOutsideEvent, this, local);
    return touchPressed_ ? FireTouch(OnTouchDraggedEvent, this, local)
                         : FireTouch(OnTouchMovedEvent, this, local);
}

bool Component::HandleTouchUp(const Vector2& point) {
    // Cleared ahead of the early returns, so an ineligible or barred component does not stay
    // pressed.
    touchPressed_ = false;
    if (!IsInputEligible()) {
        ReleaseFocus();
        return false;
    }
    if (BarredByModalLayer()) return false;
    Vector2 local = WorldToLocal(point);
    bool handled = HitTest(point) ? FireTouch(OnTouchUpEvent, this, local)
                                  : FireTouch(OnTouchUpHeldOutsideEvent, this, local);
    if (handled) return true;
    ReleaseFocus();
    return false;
}

bool Component::HandleInput(uint16_t& inputCode) {
    if (!IsInputEligible()) return false;
    bool handled = false;
    OnInputEvent.Fire(this, inputCode, handled);
    return handled;
}

}  // namespace Gantry
