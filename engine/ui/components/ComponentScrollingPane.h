// A visual whose content lives in one child, the scrollable space, and
// scrolls by moving that child. The pane handles no touches itself: it gives
// its subclasses the content position, the visible range, the two scroll
// events and a count of content moves.
#pragma once

#include <cstdint>

#include "engine/ui/components/ComponentVisual.h"

namespace Gantry {

class DragDriftModel;

constexpr uint32_t kComponentGenericScrollingPaneTypeId = 21;
constexpr uint32_t kComponentScrollableSpaceTypeId = 22;

// A visual in all but its type chain: it derives from Component there, so
// searches for a visual ancestor pass over it.
class ComponentScrollableSpace : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();
    ComponentScrollableSpace();
    ~ComponentScrollableSpace() override;
};

class ComponentGenericScrollingPane : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentGenericScrollingPane();
    ~ComponentGenericScrollingPane() override;

    void InvalidateLayout() override;
    // Finds or makes the "scrollableSpace" child, once.
    virtual void AttachScrollableSpace();

    // (0, 0) puts the content's origin at the pane's top-left corner.
    Vector2 GetContentPosition() const;
    void SetContentPosition(const Vector2& position);
    // The visible part in content coordinates; both need a space.
    Vector2 GetVisibleMin() const;
    Vector2 GetVisibleMax() const;
    Vector2 OffsetByOrigin(const Vector2& point) const;
    bool FireScrollStarted();
    bool FireScrollStopped();

    ComponentScrollableSpace* GetScrollableSpace() const { return m_pScrollableSpace; }
    int32_t GetContentMovedCount() const { return m_contentMovedCount; }
    // The drag model of a pane scrolled by the finger, else null; nested
    // scrollers look at it before taking the focus.
    DragDriftModel* GetDragModel() const { return m_pDragModel; }

    UIEvent<Component*, bool&> OnScrollStartedEvent;
    UIEvent<Component*, bool&> OnScrollStoppedEvent;

protected:
    explicit ComponentGenericScrollingPane(const ComponentTypeInfo& typeInfo);

    ComponentScrollableSpace* m_pScrollableSpace = nullptr;
    int32_t m_contentMovedCount = 0;
    DragDriftModel* m_pDragModel = nullptr;

private:
    void OnContentPropertyChanged(Component* sender, BindablePropertyBase* property, bool& handled);
};

// The extent of a visual along an axis: "width" for x, "height" for y.
float ExtentAlong(Component* component, bool horizontal);

// "SwipiePage_" and the index: the id of a page cloned from a template.
AsciiString PageId(int32_t index);

}  // namespace Gantry
