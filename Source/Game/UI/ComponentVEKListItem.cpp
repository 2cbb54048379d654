/*
 * Runs a list row that opens and closes, and a thumb that shows how far a list or pane is
 * scrolled. A tap from the list reaches OnTapped, which tells listeners and then toggles;
 * animating_ blocks further toggles until the animation's finished event clears it. The thumb
 * reads its source anew on each Draw, as a scroll fraction and a visible fraction of the content
 * length, so it needs no notice when the source moves.
 */
#include "Source/Game/UI/ComponentVEKListItem.h"

#include <algorithm>

#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/GameUIDraw.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::Vector2;
using Gantry::Vector3;

const ComponentTypeInfo& ComponentVEKListItem::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentVEKListItem", kComponentVEKListItemTypeId,
                                        &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentVEKListItem::ComponentVEKListItem() : ComponentVisual(StaticTypeInfo()) {
    // The handler ignores the animation's name, so the end of any animation on the row clears
    // animating_.
    OnAnimationFinishedEvent.AddListener(this, &ComponentVEKListItem::OnAnimationDone);
}

ComponentVEKListItem::~ComponentVEKListItem() = default;

Component* ComponentVEKListItem::Clone() {
    return Component::Clone();
}

// The toggle follows whether or not a listener sets handled, and even if the predicate of Tapped
// holds the event back.
void ComponentVEKListItem::OnTapped(const Vector2& worldPoint) {
    bool handled = false;
    Tapped.Raise(this, worldPoint, handled);
    ToggleExpand();
}

void ComponentVEKListItem::ToggleExpand() {
    if (animating_) return;
    bool handled = false;
    ToggleRequested.Raise(this, handled);
    // Tested again because a ToggleRequested listener may have changed either flag, for instance
    // by calling SetExpandable for this row.
    if (animating_ || !expandable_) return;
    // Both flags are set before the events go out, so a listener sees the new state, and a
    // ToggleExpand called from inside one returns at once.
    expanded_ = !expanded_;
    animating_ = true;
    handled = false;
    if (expanded_) {
        Expanded.Raise(this, handled);
        PlayAnimation("expand", true);
    } else {
        Collapsed.Raise(this, handled);
        PlayAnimation("collapse", true);
    }
}

const ComponentTypeInfo& ComponentVEKListScrollbar::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentVEKListScrollbar", kComponentVEKListScrollbarTypeId,
                                        &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentVEKListScrollbar::ComponentVEKListScrollbar() : ComponentVisual(StaticTypeInfo()) {}

ComponentVEKListScrollbar::~ComponentVEKListScrollbar() = default;

Component* ComponentVEKListScrollbar::Clone() {
    return Component::Clone();
}

// The thumb follows one source at a time, so attaching a list drops the pane and the other way
// round. The pointer is a plain one: the list must be detached before it is destroyed.
void ComponentVEKListScrollbar::AttachList(ComponentVEKList* list) {
    list_ = list;
    pane_ = nullptr;
}

void ComponentVEKListScrollbar::AttachScroller(Component* pane) {
    list_ = nullptr;
    pane_ = pane;
}

// Looked up on each call, so a content child that was replaced is picked up.
Component* ComponentVEKListScrollbar::PaneContent() const {
    return pane_ ? pane_->FindChild("scrollableSpace") : nullptr;
}

namespace {
float FloatOf(Component* c, const char* name) {
    auto* p = c->FindProperty<float>(name);
    return p ? p->GetValue() : 0.0f;
}
}  // namespace

float ComponentVEKListScrollbar::GetScrollFraction() {
    if (list_) return list_->GetScrollFraction();
    Component* content = PaneContent();
    if (!content) return 0.0f;
    float height = FloatOf(content, "height");
    auto* position = content->FindProperty<Vector3>("position");
    // Content moves up as it scrolls, hence the minus: a height of 1000 with y at -250 gives 0.25.
    return height == 0.0f || !position ? 0.0f : -position->GetValue().y / height;
}

float ComponentVEKListScrollbar::GetVisibleFraction() {
    if (list_) return list_->GetVisibleFraction();
    Component* content = PaneContent();
    if (!content) return 0.0f;
    float height = FloatOf(content, "height");
    return height == 0.0f ? 1.0f : FloatOf(pane_, "height") / height;
}

void ComponentVEKListScrollbar::Draw() {
    if (list_ ? list_->GetItemCount() == 0 : !pane_) return;
    float f = GetScrollFraction(), v = GetVisibleFraction();
    if (v >= 1.0f) return;
    // Scrolled past an end, the thumb shrinks against that end. A fraction of -0.1 with 0.4
    // visible gives a thumb of 0.3 at the top; 0.8 with 0.4 visible leaves 0.2 at the bottom.
    if (f < 0.0f) {
        v = f + v;
        f = 0.0f;
    } else if (f + v > 1.0f) {
        v = 1.0f - f;
    }
    auto top = FindFrame("scroll_top.png"), mid = FindFrame("scroll_mid.png"),
         bottom = FindFrame("scroll_btm.png");
    if (!top || !mid || !bottom) return;
    float k = std::min(Gantry::UIManager::GetInstance().GetUniformScale(), 1.0f);
    float ax = m_absolutePosition.x, ay = m_absolutePosition.y, h = GetHeight();
    float y0 = ay + k * f * h, length = k * v * h;
    float wt = FrameWidth(top.Get()), ht = FrameHeight(top.Get());
    float wm = FrameWidth(mid.Get());
    float wb = FrameWidth(bottom.Get()), hb = FrameHeight(bottom.Get());
    // What the two caps leave of the thumb, which is drawn 2 scaled units longer than length. With
    // k at 1, a length of 100 and caps of 10, the middle is 82 and the three pieces make up 102.
    float middle = length + k * (2.0f - ht - hb);
    const Gantry::Colour colour = GetWorldColour();
    DrawFrameQuad(*top, ax + k * wt / 2, y0 + k * ht / 2, k * wt, -(k * ht), colour, QuadBlend::Blended);
    DrawFrameQuad(*mid, ax + k * wm / 2, y0 + k * ht + middle / 2, k * wm, -middle, colour,
                  QuadBlend::Blended);
    DrawFrameQuad(*bottom, ax + k * wb / 2, y0 + length + 2 * k - k * hb / 2, k * wb, -(k * hb), colour,
                  QuadBlend::Blended);
}

}  // namespace Tunemoor
