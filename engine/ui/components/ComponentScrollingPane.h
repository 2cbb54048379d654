// A visual whose content lives in one child, the scrollable space, and
// scrolls by moving that child. The pane handles no touches itself: it gives
// its subclasses the content position, the visible range, the two scroll
// events and a count of content moves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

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

// The space's child "SwipiePagesRoot", made when missing, owned by the
// paging pane's code and shown.
Component* AttachPagesRoot(ComponentScrollableSpace* space);

// Places visual pages one after another along the axis from 0 (each at its
// origin plus the offset, scaled extents when `scaled`) and sizes the space
// to them: the total along the axis, across it the largest of `cross` and
// the pages' extents.
template <typename Page>
void StackPages(const std::vector<Page*>& pages, ComponentScrollableSpace* space, bool horizontal,
                float cross, bool scaled) {
    float offset = 0.0f;
    for (Page* page : pages) {
        auto* visual = static_cast<ComponentVisual*>(page);
        Vector3 origin = visual->GetEffectiveOrigin();
        BindableProperty<Vector3>* scaleProperty =
            scaled ? visual->template FindProperty<Vector3>("scale") : nullptr;
        Vector3 scale = scaleProperty ? scaleProperty->GetValue() : Vector3{1.0f, 1.0f, 1.0f};
        if (horizontal) {
            visual->SetPosition({origin.x + offset, origin.y, origin.z});
            offset += visual->GetWidth() * scale.x;
            cross = std::max(cross, visual->GetHeight() * scale.y);
        } else {
            visual->SetPosition({origin.x, origin.y + offset, origin.z});
            offset += visual->GetHeight() * scale.y;
            cross = std::max(cross, visual->GetWidth() * scale.x);
        }
    }
    if (horizontal)
        space->SetSize(offset, cross);
    else
        space->SetSize(cross, offset);
}

}  // namespace Gantry
