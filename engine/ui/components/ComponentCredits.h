// A roll of pages cloned from a template that scrolls by itself once left
// alone, can be dragged and flung, and with looped content comes round
// again endlessly.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/components/ComponentScrollingPane.h"
#include "engine/ui/components/DragDriftModel.h"

namespace Gantry {

constexpr uint32_t kComponentCreditsTypeId = 24;

enum CreditsState : int32_t {
    kCreditsIdle = kDragStateIdle,
    kCreditsDragged = kDragStateDragged,
    kCreditsDrifting = 2,
    kCreditsAutoScrolling = 3,
};

class ComponentCredits : public ComponentGenericScrollingPane {
public:
    static const ComponentTypeInfo& StaticTypeInfo();
    // The auto-scroll eases its per-update move towards speed x dt by this share.
    static constexpr float kAutoScrollEase = 0.05f;
    // Looped content wraps a further tenth of the pane beyond the far edge.
    static constexpr float kLoopGapFactor = 1.1f;

    ComponentCredits();
    ~ComponentCredits() override;

    void UpdateLayout(float dt) override;
    void InvalidateLayout() override;
    void DockChildren() override;

    void SetNumPages(int32_t count) { m_pNumPages->SetValue(count); }
    Component* GetPage(int32_t index) const;
    float GetScrollMin();
    float GetLoopStart();
    void RebuildPages();

    int32_t GetState() const { return m_drag.state; }
    const DragDriftModel& GetDrag() const { return m_drag; }
    size_t GetPageCount() const { return m_pages.size(); }
    Component* GetPagesRoot() const { return m_pPagesRoot; }

private:
    void AttachPageChildren();
    void UpdateMotion(float dt);
    void WrapPages();
    void ApplyOrientation();
    void OnDown(Component*, const Vector2& point, bool& handled);
    void OnDownObscured(Component*, const Vector2& point, bool& handled);
    void OnUp(Component*, const Vector2& point, bool& handled);
    void OnUpOutside(Component*, const Vector2& point, bool& handled);
    void OnLoaded(Component*, bool& handled);
    void OnCreditsPropertyChanged(Component*, BindablePropertyBase* property, bool& handled);
    void TouchDown(const Vector2& point, bool obscured, bool& handled);

    std::vector<Component*> m_pages;
    Component* m_pTemplate = nullptr;
    Component* m_pPagesRoot = nullptr;
    DragDriftModel m_drag{*this};

    BindableProperty<int32_t>* m_pNumPages = nullptr;
    DragDriftParameters m_motion;
    BindableProperty<bool>* m_pAutoScrollEnabled = nullptr;
    BindableProperty<float>* m_pAutoScrollSpeed = nullptr;
    BindableProperty<bool>* m_pContentIsLooped = nullptr;
    BindableProperty<AsciiString>* m_pOrientation = nullptr;
    BindableProperty<bool>* m_pChildrenCodeGenerated = nullptr;
};

}  // namespace Gantry
