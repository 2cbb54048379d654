/*
 * Lays items along one axis and moves them by drag, fling, settling or request. The scroll state
 * is offset_, the place where the first item starts, which falls as the list scrolls on. Code that
 * scrolls changes offset_ and hands the same delta to MoveItems, which shifts the items, enables
 * those in view and picks the current one. The touch handlers drag the list and start flings;
 * UpdateLayout then carries on the fling or, with soft clamping, lets Settle pull the list to its
 * target. PostUpdate lays the rows out again while any of them animates.
 */
#include "Source/Game/UI/ComponentVEKList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Source/Game/UI/ComponentVEKListItem.h"
#include "engine/core/Clock.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::ComponentVisual;
using Gantry::UIRect;
using Gantry::Vector2;
using Gantry::Vector3;

namespace {

// FindProperty is called on a non-const item, so the const is cast away, but the value is only
// read. An item without a scale property counts as scale 1.
Vector3 ScaleOf(const ComponentVisual* item) {
    auto* p = const_cast<ComponentVisual*>(item)->FindProperty<Vector3>("scale");
    return p ? p->GetValue() : Vector3{1.0f, 1.0f, 1.0f};
}

// The type id check is what makes the static_cast valid. Null and other kinds of component both
// give null, so callers have one result to test.
const ComponentVEKListItem* AsListItem(const Component* c) {
    return c && c->IsA(kComponentVEKListItemTypeId) ? static_cast<const ComponentVEKListItem*>(c) : nullptr;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: a row ending
// at y 100 is out of a list that begins at y 100.
bool VEKListOverlaps(const UIRect& a, const UIRect& b) {
    return a.x1 > b.x0 && a.x0 < b.x1 && a.y1 > b.y0 && a.y0 < b.y1;
}

}  // namespace

const ComponentTypeInfo& ComponentVEKList::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentVEKList", kComponentVEKListTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentVEKList::ComponentVEKList() : ComponentVisual(StaticTypeInfo()) {
    centerSelection_ = boolProperties_.GetOrCreate("centerSelection", false);
    scrollVertically_ = boolProperties_.GetOrCreate("scrollVertically", true);
    clamping_ = boolProperties_.GetOrCreate("clamping", false);
    softClamping_ = boolProperties_.GetOrCreate("softClamping", false);
    softClampingDrag_ = floatProperties_.GetOrCreate("softClampingDrag", 0.0f);
    softClampingSpeedInc_ = floatProperties_.GetOrCreate("softClampingSpeedInc", 0.0f);
    softClampingSpeedMax_ = floatProperties_.GetOrCreate("softClampingSpeedMax", 0.0f);
    extentsBegin_ = floatProperties_.GetOrCreate("extentsBegin", 0.0f);
    extentsEnd_ = floatProperties_.GetOrCreate("extentsEnd", 0.0f);
    snapToItem_ = boolProperties_.GetOrCreate("snapToItem", false);
    tapToScroll_ = boolProperties_.GetOrCreate("tapToScroll", false);
    OnTouchDownEvent.AddListener(this, &ComponentVEKList::OnTouchDown);
    OnTouchUpEvent.AddListener(this, &ComponentVEKList::OnTouchUp);
    // A finger that slides off the list keeps dragging it, and lifting it out there ends the touch
    // through the same handler. Without the release listener touching_ would stay set and Settle
    // would not run.
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentVEKList::OnTouchUp);
    OnTouchDraggedEvent.AddListener(this, &ComponentVEKList::OnTouchMove);
    OnTouchMovedOutsideEvent.AddListener(this, &ComponentVEKList::OnTouchMove);
}

ComponentVEKList::~ComponentVEKList() = default;

// Seconds in a double: after a long run a float would lose the small differences that the fling
// timing needs.
double ComponentVEKList::Now() {
    return static_cast<double>(Gantry::GetClock().MonotonicTicks()) / 1e9;
}

float ComponentVEKList::ItemExtent(const ComponentVisual* item) const {
    return Vertical() ? item->GetHeight() * ScaleOf(item).y : item->GetWidth();
}

float ComponentVEKList::UnscaledExtent(const ComponentVisual* item) const {
    return Vertical() ? item->GetHeight() : item->GetWidth();
}

float ComponentVEKList::ItemPosition(const ComponentVisual* item) const {
    Vector3 p = item->GetPosition();
    return Vertical() ? p.y : p.x;
}

// The other axis and z are set to 0, so a position the item had across the list is lost.
void ComponentVEKList::SetItemPosition(ComponentVisual* item, float along) {
    item->SetPosition(Vertical() ? Vector3{0.0f, along, 0.0f} : Vector3{along, 0.0f, 0.0f});
}

float ComponentVEKList::SelectionPoint() const {
    return centerSelection_->GetValue() ? ListExtent() * 0.5f : 0.0f;
}

// The offset that puts the first item where a list scrolled to its start shows it. With
// centerSelection, a view of 400 and a first item of 100 give 150, which leaves 150 free on both
// sides.
float ComponentVEKList::UpperBound() const {
    if (!centerSelection_->GetValue() || items_.empty()) return 0.0f;
    return (ListExtent() - ItemExtent(items_.front())) * 0.5f;
}

// Where the last item ends when the list is scrolled to its end. With centerSelection, a view of
// 400 and items of 100 it is 250. Ten such items give a LowerBound of 250 - 1000 = -750, and the
// last one then starts at -750 + 900 = 150, in the middle.
float ComponentVEKList::EndExtent() const {
    if (!centerSelection_->GetValue() || items_.empty()) return ListExtent();
    return (ItemExtent(items_.back()) + ListExtent()) * 0.5f;
}

ComponentVisual* ComponentVEKList::GetItem(int32_t index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

int32_t ComponentVEKList::GetIndexOf(const Component* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return static_cast<int32_t>(i);
    return -1;
}

// An empty list has scrolled nowhere and shows all of its nothing.
float ComponentVEKList::GetScrollFraction() const {
    return contentLength_ == 0.0f ? 0.0f : -offset_ / contentLength_;
}

float ComponentVEKList::GetVisibleFraction() const {
    return contentLength_ == 0.0f ? 1.0f : ListExtent() / contentLength_;
}

// Places the item after the present content as though the list were unscrolled; LayoutItems or
// Refresh brings in offset_ and decides what is in view. Null is ignored.
void ComponentVEKList::AddItem(ComponentVisual* item) {
    if (!item) return;
    SetItemPosition(item, contentLength_);
    contentLength_ += Vertical() ? ItemExtent(item) : item->GetWidth() * ScaleOf(item).x;
    items_.push_back(item);
}

// Takes the item out without destroying it. The items after it keep their places until LayoutItems
// closes the gap. currentItem_ is cleared so that UpdateCurrentItem does not measure an item the
// list has let go.
void ComponentVEKList::RemoveItem(ComponentVisual* item) {
    auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) return;
    contentLength_ -= ItemExtent(item);
    items_.erase(found);
    if (currentItem_ == item) currentItem_ = nullptr;
}

// Rebuilds positions and contentLength_ from the present extents, which takes in rows that changed
// size. offset_ stays as it is and, unlike MoveItems, this leaves the current item alone.
void ComponentVEKList::LayoutItems() {
    contentLength_ = 0.0f;
    for (ComponentVisual* item : items_) {
        SetItemPosition(item, contentLength_ + offset_);
        contentLength_ += ItemExtent(item);
    }
    UpdateItemVisibility();
}

void ComponentVEKList::Refresh() {
    offset_ = centerSelection_->GetValue() ? UpperBound() : 0.0f;
    LayoutItems();
    // A move by nothing, made for what comes with it: the current item is chosen and IsMoving
    // turns true for a few updates.
    MoveItems(0.0f);
}

// With destroyItems false the items live on and the list just forgets them. The current item is
// dropped without raising CurrentItemChanged.
void ComponentVEKList::Clear(bool destroyItems) {
    if (destroyItems) {
        for (ComponentVisual* item : items_) {
            Component* doomed = item;
            Gantry::UIManager::GetInstance().DestroyComponent(doomed);
        }
    }
    items_.clear();
    contentLength_ = 0.0f;
    offset_ = 0.0f;
    scrollToTarget_ = 0.0f;
    scrollToActive_ = false;
    currentItem_ = nullptr;
    currentIndex_ = 0;
}

void ComponentVEKList::SetScrollbar(ComponentVEKListScrollbar* scrollbar) {
    scrollbar_ = scrollbar;
    noScrollbar_ = scrollbar == nullptr;
    if (scrollbar) scrollbar->AttachList(this);
}

// Shifts the items but not offset_. The caller changes offset_ by the same delta first, because
// UpdateCurrentItem walks the items from offset_ and would pick the wrong one if the two drifted
// apart.
void ComponentVEKList::MoveItems(float delta) {
    for (ComponentVisual* item : items_) SetItemPosition(item, ItemPosition(item) + delta);
    UpdateItemVisibility();
    UpdateCurrentItem();
    movingCountdown_ = kMovingFrames;
}

void ComponentVEKList::UpdateItemVisibility() {
    UIRect bounds = GetWorldBounds();
    for (ComponentVisual* item : items_) {
        // A layout pass with no time in it comes before the world bounds are read, so the test can
        // work on the position just set.
        item->UpdateLayout(0.0f);
        const ComponentVEKListItem* listItem = AsListItem(item);
        item->SetEnabled(VEKListOverlaps(item->GetWorldBounds(), bounds) ||
                         (listItem && listItem->IsAnimating()));
    }
}

void ComponentVEKList::UpdateCurrentItem() {
    if (items_.empty()) {
        currentItem_ = nullptr;
        currentIndex_ = 0;
        return;
    }
    float s = SelectionPoint();
    if (currentItem_) {
        float p = ItemPosition(currentItem_), e = ItemExtent(currentItem_);
        // The current item stays while the selection point is strictly inside it, which spares the
        // search. For an item from 100 to 150, a point at 120 gives max(20, 30) = 30, below 50,
        // and it stays; a point at 150 gives 50 and the search runs.
        if (std::max(std::fabs(s - p), std::fabs(s - (p + e))) < e) return;
    }
    float position = offset_;
    float best = std::numeric_limits<float>::infinity();
    int32_t bestIndex = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        float e = ItemExtent(items_[i]);
        // Measures to the item's first and last unit. The - 1 settles a shared edge: with a point
        // at 270, an item from 170 to 270 is 1 away and the next one, starting at 270, is 0 away
        // and wins. Items lie in order, so once the distance stops shrinking the rest can be
        // skipped.
        float distance = std::min(std::fabs(s - position), std::fabs(s - (position + e - 1.0f)));
        if (!(distance < best)) break;
        best = distance;
        bestIndex = static_cast<int32_t>(i);
        position += e;
    }
    if (bestIndex < 0) return;
    ComponentVisual* chosen = items_[static_cast<size_t>(bestIndex)];
    if (chosen == currentItem_) return;
    // Both fields are set before the event goes out, so a listener that asks the list sees the new
    // item.
    currentItem_ = chosen;
    currentIndex_ = bestIndex;
    CurrentItemChanged.Raise(this, bestIndex);
}

void ComponentVEKList::OnTouchDown(Component*, const Vector2& point, bool&) {
    // A touch does not interrupt an animated scroll: it is dropped here, before it sets touching_
    // or takes the focus.
    if (scrollToActive_) return;
    tapInProgress_ = false;
    touching_ = true;
    dragging_ = false;
    movedDistance_ = 0;
    touchStart_ = lastTouch_ = point;
    touchDownOffset_ = sampleOffset_ = offset_;
    sampleTime_ = Now();
    flinging_ = false;
    settleSpeed_ = 0.0f;
    Gantry::UIManager::GetInstance().SetFocus(this);
}

void ComponentVEKList::OnTouchMove(Component*, const Vector2& point, bool& handled) {
    if (!touching_ || items_.empty()) return;
    handled = true;
    dragging_ = true;
    double now = Now();
    // Starts a new sample once the old one is over half a second old, so the fling speed comes
    // from the end of a long drag and not from all of it.
    if (now - sampleTime_ > kSampleSeconds) {
        sampleTime_ = now;
        sampleOffset_ = offset_;
    }
    float delta = Axis(point) - Axis(lastTouch_);
    // Sums the path in whole units, before any damping: a move of 3.7 adds 3, one of 0.9 adds
    // nothing, and going back and forth adds up.
    movedDistance_ += static_cast<int32_t>(std::fabs(delta));
    if (softClamping_->GetValue()) {
        float o = offset_ + delta, upper = UpperBound(), lower = LowerBound(), reach = EndExtent();
        // Past a bound the list follows the finger at a quarter of its speed at most, and less the
        // further it goes. With a reach of 400 and an overshoot of 100, the factor is (1 - 0.25) *
        // 0.25 = 0.1875; at 400 it is 0.
        auto damp = [reach](float overshoot) {
            return reach > 0.0f ? (1.0f - std::min(std::fabs(overshoot), reach) / reach) * 0.25f : 0.0f;
        };
        // A list shorter than its view lies past both bounds: both damp.
        if (o > upper) delta *= damp(o - upper);
        if (o < lower) delta *= damp(o - lower);
    }
    offset_ += delta;
    lastTouch_ = point;
    MoveItems(delta);
}

void ComponentVEKList::OnTouchUp(Component*, const Vector2& point, bool&) {
    touching_ = false;
    Gantry::UIManager::GetInstance().SetFocus(nullptr);
    if (movedDistance_ > kTapSlop) {
        double age = Now() - sampleTime_;
        // A sample of no age gives no speed to fling with.
        if (age > kSampleSeconds || age <= 0.0) return;
        // A drag of 300 units in 0.2 s gives 300 / (0.2 / 0.7) = 1050, just over the threshold,
        // and flings. 250 units in the same time give 875, and the list stays where it was let go
        // or settles.
        flingVelocity_ = static_cast<float>((offset_ - sampleOffset_) / (age / kFlingTimeScale));
        if (std::fabs(std::trunc(flingVelocity_)) > kFlingThreshold) flinging_ = true;
        return;
    }
    tapInProgress_ = true;
    Vector2 world = LocalToWorld(point);
    for (size_t i = 0; i < items_.size(); ++i) {
        ComponentVisual* item = items_[i];
        if (!item->HitTest(world)) continue;
        if (tapToScroll_->GetValue() && item != currentItem_) {
            ScrollToItem(static_cast<int32_t>(i), true, centerSelection_->GetValue());
        } else if (item->IsA(kComponentVEKListItemTypeId)) {
            static_cast<ComponentVEKListItem*>(item)->OnTapped(LocalToWorld(lastTouch_));
        }
        // Only the first item hit gets the tap. Leaving the loop here also means a listener that
        // changes the list during the tap does not upset the iteration.
        break;
    }
    tapInProgress_ = false;
}

// Takes one step towards the target: the requested scroll position, or else the nearest offset
// within the bounds, or the snap position. The step is cut short at the target so it cannot
// overshoot. scrollToActive_ is cleared only when the list stands on the target and no expanding
// row asks for a further move.
void ComponentVEKList::Settle() {
    float upper = UpperBound(), lower = LowerBound();
    float target;
    if (scrollToActive_) {
        target = scrollToTarget_;
    } else {
        // A list shorter than its view settles at its start.
        target = std::min(std::max(offset_, lower), upper);
        // Brings the start of the current item to the upper bound. With offset_ at -130, upper at
        // 0 and the item at 20, the target is -150, which puts the item at 0.
        if (snapToItem_->GetValue() && currentItem_) target = offset_ + upper - ItemPosition(currentItem_);
    }
    float next = offset_;
    if (offset_ > target)
        next = std::max(target, offset_ - settleSpeed_);
    else if (offset_ < target && contentLength_ != 0.0f)
        next = std::min(target, offset_ + settleSpeed_);
    if (anyItemAnimating_) {
        // Keeps an opening row in view as it grows, measured where this step would put it. With
        // the view ending at 400, a row at 350 that has grown to 120 ends at 470, so the list
        // moves back another 70. Only the first such row counts.
        for (ComponentVisual* item : items_) {
            const ComponentVEKListItem* listItem = AsListItem(item);
            if (!listItem || !listItem->IsAnimating() || !listItem->IsExpanded()) continue;
            float position = ItemPosition(item) + (next - offset_);
            float farEnd = position + UnscaledExtent(item), end = EndExtent();
            if (position < upper)
                next += upper - position;
            else if (farEnd > end)
                next -= farEnd - end;
            break;
        }
    }
    if (next == offset_ && offset_ == target) {
        scrollToTarget_ = offset_;
        scrollToActive_ = false;
        return;
    }
    // The speed starts at 0 after a touch or a scroll request: the first
    // step only speeds up, or the list would count as settled and stop short.
    if (next != offset_) {
        float change = next - offset_;
        offset_ = next;
        MoveItems(change);
    }
    // With an increment of 2 and a maximum of 5, successive steps are 0, 2, 4, 5 and 5.
    settleSpeed_ =
        std::min(settleSpeed_ + softClampingSpeedInc_->GetValue(), softClampingSpeedMax_->GetValue());
    // A list given no settle speed would never arrive: it goes there at once.
    if (settleSpeed_ <= 0.0f && offset_ != target) {
        float change = target - offset_;
        offset_ = target;
        MoveItems(change);
    }
}

void ComponentVEKList::UpdateLayout(float dt) {
    bool soft = softClamping_->GetValue();
    if (flinging_) {
        float d = dt * flingVelocity_;
        offset_ += d;
        MoveItems(d);
        // The damping is per sixtieth of a second, and the power makes it fit any frame time: one
        // frame of 1/30 s slows the fling as much as two of 1/60 s.
        flingVelocity_ *= std::pow(kFlingDamping, dt * 60.0f);
        if (std::fabs(std::trunc(flingVelocity_)) < kFlingStopSpeed) flinging_ = false;
        if (soft && !items_.empty()) {
            float upper = UpperBound(), lower = LowerBound();
            if (offset_ > upper || offset_ < lower) {
                float u = (offset_ > upper ? upper : lower) - offset_;
                // u points back to the bound that was passed. A fling still heading out is braked:
                // 20 past the bound, a speed of 300 drops to 300 - 80 = 220. Once it heads back,
                // its speed is 5 times the distance left, here 100, so it slows as it nears the
                // bound.
                flingVelocity_ = flingVelocity_ * u <= 0.0f ? flingVelocity_ + 4.0f * u : 5.0f * u;
            }
        }
    } else if (soft && !touching_ && !items_.empty()) {
        Settle();
    }
    if (movingCountdown_ > 0) --movingCountdown_;
    ComponentVisual::UpdateLayout(dt);
}

void ComponentVEKList::PostUpdate() {
    // Uses the flag from the last pass before working it out anew. That gives one more layout
    // after the last animation ends, so the rows' final sizes are taken in.
    if (anyItemAnimating_) LayoutItems();
    anyItemAnimating_ = false;
    for (ComponentVisual* item : items_) {
        const ComponentVEKListItem* listItem = AsListItem(item);
        if (listItem && listItem->IsAnimating()) anyItemAnimating_ = true;
    }
}

// The index is clamped, so -1 means the first item. With items of 100 and a view of 400, centring
// item 3 gives -300 + 150 = -150, and the item then starts at 150.
void ComponentVEKList::ScrollToItem(int32_t index, bool animate, bool centre) {
    if (items_.empty()) return;
    int32_t i = std::clamp(index, 0, GetItemCount() - 1);
    float target = 0.0f;
    for (int32_t k = 0; k < i; ++k) target -= ItemExtent(items_[static_cast<size_t>(k)]);
    if (centre || centerSelection_->GetValue())
        target += (ListExtent() - UnscaledExtent(items_[static_cast<size_t>(i)])) * 0.5f;
    // Only the rubber band's settle step moves to a scroll target; without
    // it the list would wait for it forever, ignoring touches, so it jumps.
    if (animate && softClamping_->GetValue()) {
        scrollToActive_ = true;
        settleSpeed_ = 0.0f;
        scrollToTarget_ = target;
        return;
    }
    ScrollBy(target - offset_);
}

void ComponentVEKList::ScrollBy(float delta) {
    if (items_.empty()) return;
    float o = offset_ + delta, upper = UpperBound(), lower = LowerBound();
    if (o < lower) {
        offset_ = lower;
        // Cuts the delta down to what offset_ really moved. From -90 by -30 with a lower bound of
        // -100, o is -120 and the delta becomes -30 + 20 = -10.
        delta -= o - lower;
    } else if (o > upper) {
        offset_ = upper;
        delta -= o - upper;
    } else {
        offset_ = o;
    }
    MoveItems(delta);
}

}  // namespace Tunemoor
