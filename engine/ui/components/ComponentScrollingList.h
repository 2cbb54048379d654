// A list of item components lined up along one axis and scrolled by moving
// each item. Dragged with the finger, clamped hard or softly to its extents,
// settling back with an accelerating motion, optionally snapping to items or
// wrapping them round; items outside the list are switched off. The list
// does not own its items: they are components of the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/components/ComponentVisual.h"

namespace Gantry {

constexpr uint32_t kComponentScrollingListTypeId = 7;

class ComponentScrollingList : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();
    // The settle speed where the settings give none (0 or less), so a list
    // whose speed settings were left at 0 still arrives.
    static constexpr float kMinSettleSpeed = 1.0f;

    ComponentScrollingList();
    ~ComponentScrollingList() override;

    void UpdateLayout(float dt) override;
    virtual void LayoutItems();

    std::vector<Component*>& Items() { return m_items; }
    void ScrollBy(float d);
    void ScrollToItem(int32_t index, bool animate, bool ignoreBegin);
    float GetExtentsBegin() const;
    float GetExtentsEnd() const;
    void ApplyScroll(float d);

    // The handlers, for subclasses that route touches themselves.
    void TouchDown(const Vector2& point);
    void DragMove(const Vector2& point, bool& handled);
    void TouchUp(const Vector2& point);

    float GetScrollOffset() const { return m_scrollOffset; }
    float GetScrollTarget() const { return m_scrollTarget; }
    float GetContentLength() const { return m_contentLength; }
    float GetSettleSpeed() const { return m_settleSpeed; }
    float GetDragDistance() const { return m_dragDistance; }
    bool IsScrollLocked() const { return m_bScrollLocked; }
    bool IsTouched() const { return m_bTouched; }

protected:
    explicit ComponentScrollingList(const ComponentTypeInfo& typeInfo);
    // For subclasses that take touch down and up themselves.
    void DetachTouchDownAndUp();
    // The end extent as it is written, before -1 is read as the list's length.
    float GetWrittenExtentsEnd() const { return m_pExtentsEnd->GetValue(); }

private:
    bool Vertical() const { return m_pScrollVertically->GetValue(); }
    float Extent(Component* item) const;
    void MoveItem(Component* item, float along);
    void PlaceItemAtY(Component* item, float y);
    void WrapItems();
    void UpdateItemVisibility();
    void Settle(float dt);
    void OnDown(Component*, const Vector2& point, bool& handled);
    void OnUp(Component*, const Vector2& point, bool& handled);
    void OnDrag(Component*, const Vector2& point, bool& handled);

    std::vector<Component*> m_items;
    float m_contentLength = 0.0f;
    float m_scrollOffset = 0.0f;
    Vector2 m_lastTouch;
    bool m_bTouched = false;
    float m_settleSpeed = 0.0f;
    float m_dragDistance = 0.0f;
    bool m_bWrapped = false;
    float m_scrollTarget = 0.0f;
    bool m_bScrollLocked = false;

    BindableProperty<bool>* m_pClamping = nullptr;
    BindableProperty<bool>* m_pSoftClamping = nullptr;
    BindableProperty<float>* m_pSoftClampingSpeedInc = nullptr;
    BindableProperty<float>* m_pSoftClampingSpeedMax = nullptr;
    BindableProperty<bool>* m_pScrollVertically = nullptr;
    BindableProperty<float>* m_pExtentsBegin = nullptr;
    BindableProperty<float>* m_pExtentsEnd = nullptr;
    BindableProperty<bool>* m_pSnapToItem = nullptr;
    BindableProperty<bool>* m_pItemsWrap = nullptr;
    BindableProperty<float>* m_pSoftClampingDrag = nullptr;
};

}  // namespace Gantry
