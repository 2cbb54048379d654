#include "Source/Game/UI/ComponentPicker.h"

#include <algorithm>
#include <cmath>

#include "Source/Game/UI/GameUIDraw.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::UIRect;
using Gantry::Vector2;

namespace {

bool PickerOverlaps(const UIRect& a, const UIRect& b) {
    return a.x0 < b.x1 && a.x1 > b.x0 && a.y0 < b.y1 && a.y1 > b.y0;
}

bool Contains(const UIRect& r, float x, float y) {
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

float HeightOf(Component* c) {
    auto* p = c->FindProperty<float>("height");
    return p ? p->GetValue() : 0.0f;
}

}  // namespace

const ComponentTypeInfo& ComponentPicker::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentPicker", kComponentPickerTypeId,
                                        &Gantry::ComponentScrollingList::StaticTypeInfo()};
    return info;
}

ComponentPicker::ComponentPicker() : ComponentScrollingList(StaticTypeInfo()) {
    scrollbar_ = GetOrCreateProperty<bool>("scrollbar", false);
    centerSelection_ = GetOrCreateProperty<bool>("centerSelection", false);
    isPaged_ = GetOrCreateProperty<bool>("isPaged", false);
    DetachTouchDownAndUp();
    OnTouchDownEvent.AddListener(this, &ComponentPicker::OnPickerDown);
    OnTouchUpEvent.AddListener(this, &ComponentPicker::OnPickerUp);
    OnTouchMovedEvent.AddListener(this, &ComponentPicker::OnPickerMoved);
    OnFinishedLoadingEvent.AddListener(this, &ComponentPicker::OnLoaded);
}

ComponentPicker::~ComponentPicker() = default;

Component* ComponentPicker::Clone() {
    return Component::Clone();
}

void ComponentPicker::OnLoaded(Component*, bool&) {
    if (!centerSelection_->GetValue()) return;
    const float middle = GetHeight() * 0.5f;
    SetProperty<float>("extentsBegin", middle - kCentreBandHalf);
    SetProperty<float>("extentsEnd", middle + kCentreBandHalf);
}

bool ComponentPicker::GetThumbRect(UIRect& rect) {
    // The thumb takes the end extent as it is written: the list's reading of
    // -1 as its height is not the thumb's.
    const float b = GetExtentsBegin(), e = GetWrittenExtentsEnd();
    const float h = GetHeight(), w = GetWidth();
    const float total = GetContentLength() + b + e;
    const float ratio = std::min(h / total, 1.0f);
    // A picker shorter than the caps gets a negative length: no point is on
    // the thumb, and the strip steps by one item.
    const float length = (h - kThumbCapsLength) * ratio;
    // A total of 0 puts the top at an infinity, which the clamps below bring
    // into the picker; only 0 / 0 (the offset at the begin extent, or no
    // height) leaves no place for the thumb.
    float y0 = std::max(h * (b - GetScrollOffset()) / total, 0.0f);
    if (y0 + length > h) y0 = h - length;
    if (std::isnan(y0) || std::isnan(length)) return false;
    rect = UIRect{w - kThumbStripWidth, y0, w, y0 + length};
    return true;
}

void ComponentPicker::OnPickerDown(Component*, const Vector2& point, bool&) {
    thumbHeld_ = false;
    if (isPaged_->GetValue()) return;
    if (point.x < GetWidth() - kThumbStripWidth) {
        TouchDown(point);
        // The manager sends moves to the focus; the list's touch-up lets go.
        if (IsTouched()) Gantry::UIManager::GetInstance().SetFocus(this);
        return;
    }
    UIRect thumb;
    if (!GetThumbRect(thumb)) return;
    if (Contains(thumb, point.x, point.y)) {
        Gantry::UIManager::GetInstance().SetFocus(this);
        thumbHeld_ = true;
        return;
    }
    if (Items().empty()) return;
    const float step = HeightOf(Items().front());
    ScrollBy(point.y < thumb.y0 ? step : -step);
}

void ComponentPicker::OnPickerUp(Component*, const Vector2& point, bool&) {
    if (isPaged_->GetValue()) return;
    TouchUp(point);
    thumbHeld_ = false;
}

void ComponentPicker::OnPickerMoved(Component*, const Vector2& point, bool& handled) {
    DragMove(point, handled);
}

int32_t ComponentPicker::FindSelection() {
    std::vector<Component*>& items = Items();
    const UIRect bounds = GetWorldBounds();
    const float cx = (bounds.x0 + bounds.x1) * 0.5f, cy = (bounds.y0 + bounds.y1) * 0.5f;
    for (size_t i = 0; i < items.size(); ++i) {
        Component* item = items[i];
        if (item->IsActive() && Contains(item->GetWorldBounds(), cx, cy)) return static_cast<int32_t>(i);
    }
    if (items.empty()) return 0;
    return GetScrollOffset() > 0.0f ? 0 : static_cast<int32_t>(items.size()) - 1;
}

void ComponentPicker::UpdateLayout(float dt) {
    ComponentScrollingList::UpdateLayout(dt);
    const UIRect bounds = GetWorldBounds();
    for (Component* item : Items()) {
        // Items are laid out after their list, and a switched-off item not at
        // all: bring every one to this frame's position first, or an item
        // just switched on would beat one still at last frame's place.
        item->UpdateLayout(0.0f);
        item->SetEnabled(PickerOverlaps(item->GetWorldBounds(), bounds));
    }
    const int32_t index = FindSelection();
    if (index == selectedIndex_) return;
    SelectionChanged.Raise(this, index);
    selectedIndex_ = index;
}

void ComponentPicker::Draw() {
    ComponentScrollingList::Draw();
    if (!scrollbar_->GetValue() || Items().empty()) return;
    UIRect thumb;
    if (!GetThumbRect(thumb)) return;
    auto top = FindFrame("scroll_top.png"), mid = FindFrame("scroll_mid.png"),
         bottom = FindFrame("scroll_btm.png");
    if (!top || !mid || !bottom) return;
    // These frames only place the parts across the strip.
    auto topPlace = FindFrame("scrollbartop.png"), midPlace = FindFrame("scrollbarmid.png"),
         bottomPlace = FindFrame("scrollbarbottom.png");
    const Gantry::Vector3& abs = GetAbsolutePosition();
    // The thumb and its frames are laid out in the picker's units from its corner.
    const float w = GetWidth();
    const float topW = FrameWidth(top.Get()), topH = FrameHeight(top.Get());
    const float bottomW = FrameWidth(bottom.Get()), bottomH = FrameHeight(bottom.Get());
    const float midW = FrameWidth(mid.Get());
    const float middle = thumb.y1 - thumb.y0 + 2.0f;
    const Gantry::Colour colour = GetWorldColour();
    auto part = [&](const Gantry::SpriteFrame& frame, float left, float width, float y, float height) {
        DrawFrameQuad(frame, abs.x + left + width / 2, abs.y + y + height / 2, width, -height, colour,
                      QuadBlend::Blended);
    };
    part(*top, w - FrameWidth(topPlace.Get()), topW, thumb.y0, topH);
    part(*mid, w - FrameWidth(midPlace.Get()), midW, thumb.y0 + topH, middle);
    part(*bottom, w - FrameWidth(bottomPlace.Get()), bottomW, thumb.y0 + topH + middle, bottomH);
}

}  // namespace Tunemoor
