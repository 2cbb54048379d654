// A pane of pages cloned from a template that the finger drags, that drifts
// when let go and settles with one page on the pane's notch. It keeps a
// current page, reports taps on pages, and presents its pages: highlight
// animations, culling, dimming by distance and a fading scrollbar.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/components/ComponentScrollingPane.h"
#include "engine/ui/components/DragDriftModel.h"

namespace Gantry {

// Declared ahead because ComponentSwipiePage, defined first, holds a pointer to it.
class ComponentSwipie;

// Must differ from the ids of the other component types. IsA is asked with such an id, and
// ComponentText::Clone relies on the answer before it does a static_cast.
constexpr uint32_t kComponentSwipieTypeId = 23;

// The first two values are taken from the drag model's own constants, so that m_drag.state can be
// compared with this enum directly. Those constants must stay clear of 2, 3 and 4, or two states
// would become the same number.
enum SwipieState : int32_t {
    kSwipieIdle = kDragStateIdle,
    kSwipieDragged = kDragStateDragged,
    kSwipieDrifting = 2,
    kSwipieSnapToPage = 3,
    kSwipieClampToEdge = 4,
};

// A page knows its index and its swipie, but offers no setters: the swipie, as a friend, writes
// both. A page that no swipie has taken on reports index -1 and a null owner.
class ComponentSwipiePage : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();
    ComponentSwipiePage();
    ~ComponentSwipiePage() override;

    int32_t GetPageIndex() const { return m_pageIndex; }
    ComponentSwipie* GetOwner() const { return m_pOwner; }

private:
    friend class ComponentSwipie;
    int32_t m_pageIndex = -1;
    ComponentSwipie* m_pOwner = nullptr;
};

// The state and the position along the axis live in m_drag, while this class holds the pages, the
// page indices and the properties. GetState and ContentAlong read through to the model, so there
// is no second copy to keep in step.
class ComponentSwipie : public ComponentGenericScrollingPane {
public:
    static const ComponentTypeInfo& StaticTypeInfo();
    // A release slower than this, without a drag, is a tap.
    static constexpr float kTapSpeed = 3.0f;

    ComponentSwipie();
    ~ComponentSwipie() override;

    void UpdateLayout(float dt) override;
    void InvalidateLayout() override;
    AsciiString DumpState() override;
    void DockChildren() override;
    void AttachScrollableSpace() override;
    virtual void FirePageArrayChanged();

    void RebuildPages();
    void ScrollToPage(int32_t page);
    void SetCurrentPageInternal(int32_t page);
    // Const, with its results going out through the references. It cannot alter m_snapTarget or
    // m_nearestPage by itself; they change only if the caller passes them in or assigns the
    // result.
    bool FindNearestPage(float pos, float& snapTarget, int32_t& index) const;
    float FlingTarget(float projected, float pos);
    void ReleaseVelocity();
    void UpdatePageHighlight(int32_t oldPage, int32_t newPage);
    void UpdatePageCulling();
    void UpdatePageDimming();
    void UpdateScrollbar(float dt);
    // The motion bounds of the content position along the axis.
    void GetBounds(float& min, float& max);

    // The model's plain int32_t, to be compared with SwipieState values.
    int32_t GetState() const { return m_drag.state; }
    const DragDriftModel& GetDrag() const { return m_drag; }
    // Hands out the model for writing, so code outside the class can change the state and position
    // that GetState and ContentAlong report.
    DragDriftModel& Drag() { return m_drag; }
    // Refers to the live vector, not a copy: iterators into it do not survive a change in the
    // number of pages.
    const std::vector<ComponentSwipiePage*>& GetPages() const { return m_pages; }
    Component* GetPagesRoot() const { return m_pPagesRoot; }
    Component* GetTemplate() const { return m_pTemplate; }
    float GetSnapTarget() const { return m_snapTarget; }
    int32_t GetNearestPage() const { return m_nearestPage; }
    float GetScrollbarAlpha() const { return m_scrollbarAlpha; }
    float ContentAlong() const { return m_drag.ContentAlong(); }

    UIEvent<Component*, bool&> OnCurrentPageChangedEvent;
    UIEvent<Component*, int32_t, int32_t, bool&> OnCurrentPageChangedEventEx;
    UIEvent<Component*, int32_t, int32_t, bool&> OnTargetPageChangedEvent;
    UIEvent<Component*, int32_t, bool&> OnPageTappedEvent;
    UIEvent<Component*, bool&> OnHighlightedPageTappedEvent;
    UIEvent<Component*, bool&> OnPageArrayChangedEvent;

private:
    float Ext(Component* c) const;
    float DriftFactor() const;
    float PageStart(ComponentSwipiePage* page) const;
    float PageExtent(ComponentSwipiePage* page) const;
    float PageNotch(ComponentSwipiePage* page) const;
    float ParentNotch() const;
    void SetContentAlong(float along);
    void Motion();
    void ApplyOrientation();
    ComponentSwipiePage* ConvertToPage(Component* component);
    void EnsureHighlightAnimations(Component* pageTemplate);
    bool ValidPage(int32_t index) const;
    // These handlers take the handled flag by reference, so what one writes there is seen by the
    // caller.
    void OnDown(Component*, const Vector2& point, bool& handled);
    void OnDownObscured(Component*, const Vector2& point, bool& handled);
    void OnUp(Component*, const Vector2& point, bool& handled);
    void OnUpOutside(Component*, const Vector2& point, bool& handled);
    void OnLoaded(Component*, bool& handled);
    void OnSwipiePropertyChanged(Component*, BindablePropertyBase* property, bool& handled);
    void OnPagePropertyChanged(Component* page, BindablePropertyBase* property, bool& handled);
    void TouchDown(const Vector2& point, bool obscured, bool& handled);

    // Receives *this before the members declared below it are initialised, so the model's
    // constructor must not read them.
    DragDriftModel m_drag{*this};
    // Plain pointers: clearing or shrinking the vector does not destroy the pages.
    std::vector<ComponentSwipiePage*> m_pages;
    Component* m_pTemplate = nullptr;
    Component* m_pPagesRoot = nullptr;
    // In this and the next three indices -1 means no page, as it can never be a position in
    // m_pages.
    int32_t m_currentPageCache = -1;
    int32_t m_nearestPage = -1;
    int32_t m_lastReportedPage = -1;
    int32_t m_lastTargetPage = -1;
    // Starts at 0.0f, which could also be a real position. Unlike the indices above, it cannot
    // show whether a target was ever chosen.
    float m_snapTarget = 0.0f;
    bool m_bPendingJump = false;
    int32_t m_tappedPage = -1;
    float m_scrollbarAlpha = 0.0f;
    float m_scrollbarWait = 0.0f;
    int32_t m_seenMovedCount = 0;

    // The property pointers start null, so nothing may read through them until they have been
    // assigned.
    BindableProperty<int32_t>* m_pNumPages = nullptr;
    BindableProperty<bool>* m_pChildrenCodeGenerated = nullptr;
    DragDriftParameters m_motion;
    BindableProperty<float>* m_pSnapToPagesDelta = nullptr;
    BindableProperty<float>* m_pStartThreshold = nullptr;
    BindableProperty<float>* m_pStopThreshold = nullptr;
    BindableProperty<float>* m_pNotchParent = nullptr;
    BindableProperty<float>* m_pNotchContent = nullptr;
    BindableProperty<bool>* m_pSnapToPages = nullptr;
    BindableProperty<bool>* m_pClampAllRowsVisible = nullptr;
    BindableProperty<int32_t>* m_pCurrentPage = nullptr;
    BindableProperty<int32_t>* m_pTargetPage = nullptr;
    BindableProperty<AsciiString>* m_pOrientation = nullptr;
    BindableProperty<bool>* m_pDimmingEnabled = nullptr;
    BindableProperty<int32_t>* m_pDimmingRange = nullptr;
    BindableProperty<Colour>* m_pMinDimmed = nullptr;
    BindableProperty<Colour>* m_pMaxDimmed = nullptr;
    BindableProperty<Colour>* m_pHighlighted = nullptr;
    BindableProperty<float>* m_pDimmingRate = nullptr;
    BindableProperty<float>* m_pHighlightingRate = nullptr;
    BindableProperty<bool>* m_pScrollToTappedPage = nullptr;
    BindableProperty<float>* m_pFadeInRate = nullptr;
    BindableProperty<float>* m_pFadeOutRate = nullptr;
    BindableProperty<float>* m_pFadeOutWait = nullptr;
    BindableProperty<float>* m_pBaseAlpha = nullptr;
    BindableProperty<float>* m_pMinScrollbarSize = nullptr;
};

}  // namespace Gantry
