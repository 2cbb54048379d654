/*
 * Scrolls a row or column of items by rewriting each item's position, with m_scrollOffset holding
 * the distance moved since LayoutItems. Touch events reach TouchDown, DragMove and TouchUp through
 * the listeners added in the constructor. Between touches, UpdateLayout calls Settle, which moves
 * the list one step per call toward a clamped, snapped or requested target. Scrolling goes through
 * ApplyScroll, and the offset must be updated before that call because WrapItems reads it. An
 * animated ScrollToItem locks the list, and touches do not move it until Settle arrives and
 * unlocks it.
 */
#include "engine/ui/components/ComponentScrollingList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/MathUtil.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

// "-1" in an extent property stands for its default.
constexpr float kExtentDefault = -1.0f;

// Items are reached through named properties, so one without a position reads as the origin here
// and is silently left alone by SetItemPosition.
Vector3 ItemPosition(Component* item) {
    BindableProperty<Vector3>* p = item->FindProperty<Vector3>("position");
    return p ? p->GetValue() : Vector3{};
}

void SetItemPosition(Component* item, const Vector3& position) {
    if (BindableProperty<Vector3>* p = item->FindProperty<Vector3>("position")) p->SetValue(position);
}

float ItemHeight(Component* item) {
    BindableProperty<float>* p = item->FindProperty<float>("height");
    return p ? p->GetValue() : 0.0f;
}

// Strict overlap on all four sides.
bool Overlaps(const UIRect& a, const UIRect& b) {
    // An item that only touches the edge is out: for a list from y 0 to 200, a box starting at 200
    // does not overlap, one starting at 199 does.
    return a.x0 < b.x1 && a.x1 > b.x0 && a.y0 < b.y1 && a.y1 > b.y0;
}

}  // namespace

const ComponentTypeInfo& ComponentScrollingList::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentScrollingList", kComponentScrollingListTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentScrollingList::ComponentScrollingList() : ComponentScrollingList(StaticTypeInfo()) {}

ComponentScrollingList::ComponentScrollingList(const ComponentTypeInfo& typeInfo)
    : ComponentVisual(typeInfo) {
    // The other methods dereference these pointers without a null check, so each must be set here
    // before any of them runs.
    m_pClamping = boolProperties_.GetOrCreate("clamping", false);
    m_pSoftClamping = boolProperties_.GetOrCreate("softClamping", false);
    m_pSoftClampingSpeedInc = floatProperties_.GetOrCreate("softClampingSpeedInc", 0.0f);
    m_pSoftClampingSpeedMax = floatProperties_.GetOrCreate("softClampingSpeedMax", 0.0f);
    m_pScrollVertically = boolProperties_.GetOrCreate("scrollVertically", false);
    m_pExtentsBegin = floatProperties_.GetOrCreate("extentsBegin", 0.0f);
    m_pExtentsEnd = floatProperties_.GetOrCreate("extentsEnd", 0.0f);
    m_pSnapToItem = boolProperties_.GetOrCreate("snapToItem", false);
    m_pItemsWrap = boolProperties_.GetOrCreate("itemsWrap", false);
    m_pSoftClampingDrag = floatProperties_.GetOrCreate("softClampingDrag", 0.0f);
    // Registered for screen files; item visibility is always controlled.
    boolProperties_.GetOrCreate("controlItemVisibility", true);
    // A release outside ends the touch like one inside, and a finger that has left the list keeps
    // dragging it.
    OnTouchDownEvent.AddListener(this, &ComponentScrollingList::OnDown);
    OnTouchUpEvent.AddListener(this, &ComponentScrollingList::OnUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentScrollingList::OnUp);
    OnTouchDraggedEvent.AddListener(this, &ComponentScrollingList::OnDrag);
    OnTouchMovedOutsideEvent.AddListener(this, &ComponentScrollingList::OnDrag);
}

ComponentScrollingList::~ComponentScrollingList() = default;

float ComponentScrollingList::Extent(Component* item) const {
    BindableProperty<float>* p = item->FindProperty<float>(Vertical() ? "height" : "width");
    return p ? p->GetValue() : 0.0f;
}

float ComponentScrollingList::GetExtentsBegin() const {
    float b = m_pExtentsBegin->GetValue();
    return b == kExtentDefault ? 0.0f : b;
}

float ComponentScrollingList::GetExtentsEnd() const {
    float e = m_pExtentsEnd->GetValue();
    // The comparison is exact, which works because a float holds -1 exactly; other negative values
    // count as real extents.
    if (e != kExtentDefault) return e;
    return Vertical() ? GetHeight() : GetWidth();
}

// The content length is computed only here, so this must run again after items are added, removed
// or resized, or clamping and wrapping use the old length. It also puts the list back at offset 0.
void ComponentScrollingList::LayoutItems() {
    m_scrollTarget = m_scrollOffset = m_contentLength = 0.0f;
    float acc = 0.0f;
    for (Component* item : m_items) {
        SetItemPosition(item, Vertical() ? Vector3{0.0f, acc, 0.0f} : Vector3{acc, 0.0f, 0.0f});
        acc += Extent(item);
    }
    m_contentLength = acc;
}

// Does not clamp, and leaves m_scrollTarget at its old value.
void ComponentScrollingList::ScrollBy(float d) {
    m_scrollOffset += d;
    ApplyScroll(d);
}

// The target is the offset that brings the item's near edge to the begin extent: with a begin of
// 10 and items 50 long, index 2 gives 10 - 50 - 50 = -90. An index past the last item sums the
// whole list, and a negative one gives the start.
void ComponentScrollingList::ScrollToItem(int32_t index, bool animate, bool ignoreBegin) {
    float target = ignoreBegin ? 0.0f : GetExtentsBegin();
    for (int32_t j = 0; j < index && j < static_cast<int32_t>(m_items.size()); ++j)
        target -= Extent(m_items[j]);
    if (animate) {
        // Nothing moves yet: Settle walks to m_scrollTarget in later layouts, starting from speed
        // 0.
        m_bScrollLocked = true;
        m_settleSpeed = 0.0f;
        m_scrollTarget = target;
    } else {
        ScrollBy(target - m_scrollOffset);
    }
}

void ComponentScrollingList::MoveItem(Component* item, float along) {
    Vector3 p = ItemPosition(item);
    if (Vertical())
        p.y += along;
    else
        p.x += along;
    SetItemPosition(item, p);
}

void ComponentScrollingList::PlaceItemAtY(Component* item, float y) {
    SetItemPosition(item, {0.0f, y, 0.0f});
}

// Wrapping follows the plain move because it overrides the places of the items it carries round,
// and visibility comes last because it tests the final positions.
void ComponentScrollingList::ApplyScroll(float d) {
    for (Component* item : m_items) MoveItem(item, d);
    if (m_pItemsWrap->GetValue()) WrapItems();
    UpdateItemVisibility();
}

// Heights and y whatever the axis: the rule serves vertical lists.
void ComponentScrollingList::WrapItems() {
    const float o = m_scrollOffset, total = m_contentLength, h = GetHeight();
    // The content ends above the list's lower edge, so items from the front are placed after the
    // last one until the gap is filled. With total 300, offset -150 and height 200 the gap is 50,
    // and a first item 100 high goes to y 150 and closes it.
    if (total + o < h) {
        float gap = h - (total + o);
        float placed = 0.0f;
        for (size_t i = 0; i < m_items.size() && gap > 0.0f; ++i) {
            float ih = ItemHeight(m_items[i]);
            PlaceItemAtY(m_items[i], o + total + placed);
            placed += ih;
            gap -= ih;
        }
        m_bWrapped = true;
    } else if (o > 0.0f) {
        m_bWrapped = true;
        // The content starts below the upper edge, so items from the back are stacked upward from
        // the offset: at offset 30, a last item 100 high goes to y -70.
        float acc = 0.0f, g = o;
        for (size_t i = m_items.size(); i-- > 0 && g > 0.0f;) {
            float ih = ItemHeight(m_items[i]);
            PlaceItemAtY(m_items[i], (o - ih) - acc);
            acc += ih;
            g -= ih;
        }
    } else if (m_bWrapped) {
        // The content covers the list again, so every item returns to its ordinary place once;
        // clearing the flag keeps later calls from repeating this.
        float acc = 0.0f;
        for (Component* item : m_items) {
            PlaceItemAtY(item, o + acc);
            acc += ItemHeight(item);
        }
        m_bWrapped = false;
    }
}

void ComponentScrollingList::UpdateItemVisibility() {
    const float b = GetExtentsBegin();
    const UIRect list = GetWorldBounds();
    for (Component* item : m_items) {
        // A switched-off item's bounds are stale until it is brought up to date.
        if (!item->IsActive()) item->UpdateLayout(0.0f);
        // The box is a copy, so the shift affects only the test: with a begin of 20, an item
        // starting at world y 210 is tested at 190 and stays on in a list ending at 200.
        UIRect box = item->GetWorldBounds();
        box.y0 -= b;
        box.y1 -= b;
        item->SetEnabled(Overlaps(box, list));
    }
}

void ComponentScrollingList::TouchDown(const Vector2& point) {
    // Reset even under the lock, so the distance belongs to the latest touch. The locked case does
    // not set m_bTouched, and DragMove then ignores that gesture even if the lock ends midway.
    m_dragDistance = 0.0f;
    if (m_bScrollLocked) return;
    m_bTouched = true;
    m_lastTouch = point;
}

void ComponentScrollingList::DragMove(const Vector2& point, bool& handled) {
    if (m_bScrollLocked || !m_bTouched) return;
    handled = true;
    const bool vertical = Vertical();
    float d = (vertical ? point.y : point.x) - (vertical ? m_lastTouch.y : m_lastTouch.x);
    // Each event adds only its whole units: a move of 2.7 adds 2, one of 0.9 adds nothing.
    m_dragDistance += std::fabs(std::trunc(d));
    const float b = GetExtentsBegin(), e = GetExtentsEnd();
    const float before = m_scrollOffset;
    if (m_pSoftClamping->GetValue()) {
        // This is where the unresisted drag would land; the allowed range runs from e -
        // m_contentLength up to b.
        float n = m_scrollOffset + d;
        bool past = true;
        float over = 0.0f;
        if (n > b)
            over = n - b;
        else if (n < e - m_contentLength)
            over = n - (e - m_contentLength);
        else
            past = false;
        if (past) {
            // A list without height resists any overshoot fully.
            float h = GetHeight();
            // Resistance grows with the overshoot and is full at one list height: 50 past the end
            // of a list 200 high gives r = 0.25, so with a drag factor of 0.5 a move of 10 becomes
            // 10 * 0.75 * 0.5 = 3.75.
            float r = h > 0.0f ? std::min(std::fabs(over), h) / h : 1.0f;
            d *= (1.0f - r) * m_pSoftClampingDrag->GetValue();
        }
    }
    float n = m_scrollOffset + d;
    m_scrollOffset = n;
    m_lastTouch = point;
    // Soft clamping and wrapping both need offsets beyond the extents, so either one turns the
    // hard clamp off.
    if (m_pClamping->GetValue() && !m_pSoftClamping->GetValue() && !m_pItemsWrap->GetValue()) {
        n = std::max(e - m_contentLength, std::min(n, b));
        m_scrollOffset = m_scrollTarget = n;
    }
    // Measured after clamping, so items stay in step with the offset: from -5, a drag of 20
    // stopped at b = 0 moves them by 5.
    ApplyScroll(n - before);
}

void ComponentScrollingList::TouchUp(const Vector2& point) {
    if (m_bScrollLocked) return;
    m_bTouched = false;
    m_settleSpeed = 0.0f;
    if (!m_pHoldsInput->GetValue()) return;
    UIManager& ui = UIManager::GetInstance();
    const Vector3 abs = GetAbsolutePosition();
    const Vector2 world{point.x + abs.x, point.y + abs.y};
    bool handled = false;
    std::vector<Component*> descendants;
    // The whole tree is gathered before any handler runs, so a handler that relinks children does
    // not alter the walk. A parent comes before its children.
    auto collect = [&descendants](auto& self, Component* c) -> void {
        for (Component* child = c->GetFirstChild(); child; child = child->GetNextSibling()) {
            descendants.push_back(child);
            self(self, child);
        }
    };
    collect(collect, this);
    for (Component* c : descendants) {
        ui.SetFocus(c);
        if (c->HandleTouchUp(world)) {
            handled = true;
            break;
        }
    }
    if (!handled && m_scrollTarget == m_scrollOffset) {
        Vector2 tap = LocalToWorld(point);
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->HitTest(tap)) ScrollToItem(static_cast<int32_t>(i), true, false);
    }
    ReleaseFocus();
}

void ComponentScrollingList::UpdateLayout(float dt) {
    const bool wrap = m_pItemsWrap->GetValue();
    if (wrap && !m_items.empty()) {
        // Shifting by one full content length shows the same picture and keeps the offset bounded:
        // with a length of 300, offset -310 becomes -10.
        if (m_scrollOffset <= -m_contentLength) {
            m_scrollOffset += m_contentLength;
            ApplyScroll(m_contentLength);
        }
        if (m_scrollOffset >= GetHeight()) {
            m_scrollOffset -= m_contentLength;
            ApplyScroll(-m_contentLength);
        }
    }
    // An animated scroll settles even without soft clamping, or the list
    // would stay locked and ignore touches for good.
    if ((!m_pSoftClamping->GetValue() && !m_bScrollLocked) || m_bTouched) {
        UpdateItemVisibility();
        ComponentVisual::UpdateLayout(dt);
        return;
    }
    Settle(dt);
    ComponentVisual::UpdateLayout(dt);
}

// The frame time is unused: m_settleSpeed is a distance per call, so the settling time depends on
// how often layout runs.
void ComponentScrollingList::Settle(float) {
    const float b = GetExtentsBegin(), e = GetExtentsEnd(), total = m_contentLength;
    const bool wrap = m_pItemsWrap->GetValue();
    // The min is applied last, so content shorter than the extents rests at its start: e 200,
    // total 100 and b 0 give 0.
    float target = wrap ? m_scrollOffset : std::min(std::max(m_scrollOffset, e - total), b);
    if (m_bScrollLocked) {
        target = m_scrollTarget;
    } else if (m_pSnapToItem->GetValue() && !m_items.empty()) {
        // An item height or offset from a screen file past the int range
        // takes its nearest end.
        const int32_t h = TruncToInt32(ItemHeight(m_items[0]));
        // Items without height give nothing to divide by.
        if (h != 0) {
            // Subtracting half an item before the truncating division rounds a negative x to the
            // nearest item: with h = 100, -130 becomes -180 and then -100, while -160 becomes -210
            // and then -200.
            const float x = target - b;
            int32_t m = TruncToInt32(x - static_cast<float>(h / 2));
            // In 64 bits: the least int over a height of -1 has no int quotient.
            m = static_cast<int32_t>(int64_t{m} / h * h);
            const float snapped = static_cast<float>(m) + b;
            if (!wrap || x - static_cast<float>(h) / 2.0f < 0.0f) {
                target = snapped;
            } else {
                m_scrollTarget = snapped + static_cast<float>(h);
                m_bScrollLocked = true;
                target = m_scrollTarget == m_scrollOffset ? m_scrollOffset : snapped;
            }
        }
    }
    const float old = m_scrollOffset;
    // Both steps stop at the target, so a high speed cannot overshoot and make the list swing.
    if (m_scrollOffset > target) {
        m_scrollOffset = std::max(m_scrollOffset - m_settleSpeed, target);
    } else if (m_scrollOffset < target && total != 0.0f) {
        m_scrollOffset = std::min(m_scrollOffset + m_settleSpeed, target);
    } else {
        // Arrival: target and offset are made equal, which TouchUp needs to accept a tap, and the
        // lock is released.
        m_scrollTarget = m_scrollOffset;
        m_bScrollLocked = false;
        return;
    }
    // Pulls a requested target back into range: with e 200, total 400 and b 0, a target of -280
    // becomes -200.
    m_scrollTarget = std::min(std::max(m_scrollTarget, e - total), b);
    ApplyScroll(m_scrollOffset - old);
    // The speed is raised after the move, so the first step from 0 goes nowhere: an increment of 2
    // and a maximum of 5 give steps of 0, 2, 4, 5, 5.
    const float speed =
        std::min(m_settleSpeed + m_pSoftClampingSpeedInc->GetValue(), m_pSoftClampingSpeedMax->GetValue());
    // A speed that does not move the list toward its target would keep it
    // locked for good.
    m_settleSpeed = speed > 0.0f ? speed : kMinSettleSpeed;
}

// The drag events and the release outside stay attached. A subclass must then call TouchDown
// itself, as DragMove does nothing until m_bTouched is set.
void ComponentScrollingList::DetachTouchDownAndUp() {
    OnTouchDownEvent.RemoveListener(this, &ComponentScrollingList::OnDown);
    OnTouchUpEvent.RemoveListener(this, &ComponentScrollingList::OnUp);
}

void ComponentScrollingList::OnDown(Component*, const Vector2& point, bool&) {
    TouchDown(point);
}

void ComponentScrollingList::OnUp(Component*, const Vector2& point, bool&) {
    TouchUp(point);
}

void ComponentScrollingList::OnDrag(Component*, const Vector2& point, bool& handled) {
    DragMove(point, handled);
}

}  // namespace Gantry
