/*
 * Runs a strip of numbered pages that can be dragged, drifts after release and can scroll by
 * itself, either bounded or looped. Loading and layout invalidation build the pages, DockChildren
 * stacks them along the scroll axis and wraps a looped strip, and UpdateLayout advances the
 * motion. A touch only starts or releases a drag; m_drag.state carries this to UpdateMotion, which
 * picks the next state and the distance to move. In looped mode each movement asks for docking
 * again, so that wrapping keeps up with it.
 */
#include "engine/ui/components/ComponentCredits.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UIManager.h"

namespace Gantry {

const ComponentTypeInfo& ComponentCredits::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentCredits", kComponentCreditsTypeId,
                                        &ComponentGenericScrollingPane::StaticTypeInfo()};
    return info;
}

ComponentCredits::ComponentCredits() : ComponentGenericScrollingPane(StaticTypeInfo()) {
    m_pNumPages = intProperties_.GetOrCreate("numPages", 0);
    boolProperties_.GetOrCreate("autoShowTemplate", true);
    m_motion = m_drag.CreateParameters();
    m_pAutoScrollEnabled = boolProperties_.GetOrCreate("autoScrollEnabled", false);
    m_pAutoScrollSpeed = floatProperties_.GetOrCreate("autoScrollSpeed", 10.0f);
    m_pContentIsLooped = boolProperties_.GetOrCreate("contentIsLooped", true);
    m_pOrientation = stringProperties_.GetOrCreate("orientation", AsciiString("horizontal"));
    m_pChildrenCodeGenerated = boolProperties_.GetOrCreate("childrenCodeGenerated", false);
    m_pDragModel = &m_drag;
    OnTouchDownEvent.AddListener(this, &ComponentCredits::OnDown);
    OnTouchDownObscuredEvent.AddListener(this, &ComponentCredits::OnDownObscured);
    OnTouchUpEvent.AddListener(this, &ComponentCredits::OnUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentCredits::OnUpOutside);
    OnFinishedLoadingEvent.AddListener(this, &ComponentCredits::OnLoaded);
    OnPropertyChangedEvent.AddListener(this, &ComponentCredits::OnCreditsPropertyChanged);
    m_drag.Attach(true);
}

ComponentCredits::~ComponentCredits() = default;

void ComponentCredits::InvalidateLayout() {
    ComponentGenericScrollingPane::InvalidateLayout();
    // Attaching has to come before rebuilding, which needs the pages root and the template.
    AttachPageChildren();
    RebuildPages();
    InvalidateDocking();
}

void ComponentCredits::AttachPageChildren() {
    UIManager& ui = UIManager::GetInstance();
    m_pPagesRoot = AttachPagesRoot(m_pScrollableSpace);
    Component* pageTemplate = FindChild("SwipiePageTemplate");
    // A child with the right name but another type is not used, because pages cloned from the
    // template are later cast to ComponentVisual.
    if (!pageTemplate || !pageTemplate->IsA(kComponentVisualTypeId))
        pageTemplate = ui.InstantiateTemplate(this, "ComponentVisual", "SwipiePageTemplate");
    m_pTemplate = pageTemplate;
    if (m_pTemplate) {
        // The template only serves as a source for clones, so it stays hidden and is kept from
        // deletion.
        m_pTemplate->SetDeletable(false);
        m_pTemplate->SetEnabled(false);
    }
}

void ComponentCredits::RebuildPages() {
    const size_t wanted = static_cast<size_t>(std::max(m_pNumPages->GetValue(), 0));
    if (m_pages.size() == wanted) return;
    UIManager& ui = UIManager::GetInstance();
    while (m_pages.size() > wanted) {
        // Pages are dropped from the back so the remaining indices have no gap: going from 5 to 3
        // removes index 4, then 3.
        Component* page = m_pages.back();
        m_pages.pop_back();
        // Queued rather than freed while the manager walks the tree.
        page->SetDeletable(true);
        ui.DestroyComponent(page);
    }
    for (size_t i = m_pages.size(); i < wanted && m_pPagesRoot; ++i) {
        AsciiString id = PageId(static_cast<int32_t>(i));
        // A visual already under the root with this id is adopted, so only missing pages are
        // cloned.
        Component* page = m_pPagesRoot->FindChild(id.CStr());
        if (!page || !page->IsA(kComponentVisualTypeId)) {
            // Stopping early leaves fewer pages than wanted, so the next call gets past the size
            // test above and tries again.
            if (!m_pTemplate) break;
            page = m_pTemplate->Clone();
            if (!page) break;
            page->SetId(id);
            // The clone comes from a disabled template and has to be switched on.
            page->SetEnabled(true);
            m_pPagesRoot->AddChild(page);
            page->FinishLoading();
            page->SetDefinitionFlag(m_pChildrenCodeGenerated->GetValue() ? 0 : 1);
        }
        page->SetDeletable(false);
        m_pages.push_back(page);
    }
    InvalidateDocking();
}

Component* ComponentCredits::GetPage(int32_t index) const {
    if (!m_pPagesRoot) return nullptr;
    return m_pPagesRoot->FindChild(PageId(index).CStr());
}

float ComponentCredits::GetScrollMin() {
    const bool horizontal = m_drag.IsHorizontal();
    float contentExt = m_pScrollableSpace ? ExtentAlong(m_pScrollableSpace, horizontal) : 0.0f;
    // A looped strip may travel its whole length; a bounded one stops where its end meets the end
    // of the view. With a view of 400 and content of 1000 the results are -1000 and -600.
    if (m_pContentIsLooped->GetValue()) return -contentExt;
    return ExtentAlong(this, horizontal) - contentExt;
}

float ComponentCredits::GetLoopStart() {
    // A looped strip starts one view length along, at 400 in a view of 400, so it enters from the
    // far edge.
    return m_pContentIsLooped->GetValue() ? ExtentAlong(this, m_drag.IsHorizontal()) : 0.0f;
}

void ComponentCredits::DockChildren() {
    if (!m_pScrollableSpace) return;
    const bool horizontal = m_drag.IsHorizontal();
    // Page scale is left out of the roll's placement.
    StackPages(m_pages, m_pScrollableSpace, horizontal, horizontal ? GetHeight() : GetWidth(), false);
    // Wrapping adds an offset to the page positions, so it has to follow the stacking.
    if (m_pContentIsLooped->GetValue()) WrapPages();
}

void ComponentCredits::WrapPages() {
    UIRect bounds = GetLocalBounds();
    UIRect box = m_pScrollableSpace->GetBoundsInParent();
    // Moves the strip by whole periods once it has left the view completely; while any part is
    // inside, the shift is 0. With a view of 0 to 100 and a period of 400, a box from 101 to 401
    // gives d = 401 and n = 1. The shift of -400 puts it at -299 to 1, with its end just inside
    // the near edge.
    auto shift = [](float boxMin, float boxMax, float lo, float hi, float period) {
        float d;
        if (boxMin > hi)
            d = boxMax - lo;
        else if (boxMax < lo)
            d = boxMin - hi;
        else
            return 0.0f;
        // The small bias lets a positive quotient that rounding left just under a whole number
        // count as that number.
        float n = std::trunc(d / period + 0.0001f);
        return -n * period;
    };
    float dx = shift(box.x0, box.x1, bounds.x0, bounds.x1,
                     m_pScrollableSpace->GetWidth() + kLoopGapFactor * (bounds.x1 - bounds.x0));
    float dy = shift(box.y0, box.y1, bounds.y0, bounds.y1,
                     m_pScrollableSpace->GetHeight() + kLoopGapFactor * (bounds.y1 - bounds.y0));
    if (dx == 0.0f && dy == 0.0f) return;
    for (Component* page : m_pages) {
        // The cast holds because RebuildPages takes in only visuals and clones of the visual
        // template.
        auto* visual = static_cast<ComponentVisual*>(page);
        Vector3 p = visual->GetPosition();
        visual->SetPosition({p.x + dx, p.y + dy, p.z});
    }
}

void ComponentCredits::UpdateLayout(float dt) {
    // Calls ComponentVisual directly rather than the scrolling pane's version; the scrolling is
    // advanced by UpdateMotion below.
    ComponentVisual::UpdateLayout(dt);
    UpdateMotion(dt);
}

void ComponentCredits::UpdateMotion(float dt) {
    const bool touching = UIManager::GetInstance().IsPointerDown();
    const bool autoScroll = m_pAutoScrollEnabled->GetValue();
    // A reference, so the assignments below change the model's own state.
    int32_t& state = m_drag.state;
    if (state == kCreditsDragged && !touching) state = kCreditsDrifting;
    if (state == kCreditsAutoScrolling && !autoScroll) state = kCreditsDrifting;

    const float pos = m_drag.ContentAlong();
    const float velocity = m_drag.Along(m_drag.velocity);
    const bool following = state == kCreditsDragged;
    // Idle leaves the move at 0. When auto-scrolling, the two weights add up to 1, so the move
    // eases from the current velocity towards speed * dt; at speed 10 and a dt of 0.5 that target
    // is 5.
    float move = 0.0f;
    if (following)
        move = m_drag.FollowMove(pos, m_motion.draggedMovementDelta->GetValue());
    else if (state == kCreditsDrifting)
        move = DragDriftModel::DriftMoveFactor(m_motion.driftDelta->GetValue()) * velocity;
    else if (state == kCreditsAutoScrolling)
        move = (1.0f - kAutoScrollEase) * velocity + kAutoScrollEase * m_pAutoScrollSpeed->GetValue() * dt;

    float corr = 0.0f;
    // Only a bounded strip is pulled back, judged by where this move would take it. A looped one
    // has no end to return to.
    if (!m_pContentIsLooped->GetValue()) {
        float k = following ? m_motion.outOfBoundsDraggedDelta->GetValue()
                            : m_motion.outOfBoundsDriftDelta->GetValue();
        corr = DragDriftModel::Correction(pos + move, GetScrollMin(), 0.0f, k);
    }
    // Drifting ends only when the correction has died down too, so a strip beyond its bounds first
    // finishes coming back.
    if (state == kCreditsDrifting && DragDriftModel::IsStill(move) && DragDriftModel::IsStill(corr)) {
        state = kCreditsIdle;
        FireScrollStopped();
        move = 0.0f;
    }
    if (autoScroll) {
        const float threshold = DragDriftModel::kStopThreshold;
        // Auto-scroll takes over a drift only if both run the same way. At speed 10 a backward
        // drift first has to come to rest; the stop check above can set idle and this step resumes
        // scrolling in the same call.
        bool moveForward = move >= threshold;
        bool speedForward = m_pAutoScrollSpeed->GetValue() >= threshold;
        if (state == kCreditsIdle || (state == kCreditsDrifting && moveForward == speedForward))
            state = kCreditsAutoScrolling;
    }
    m_drag.Apply(pos, move, corr);
    // Wrapping happens only during docking, so a looped strip that moved has to be docked again.
    if (move + corr != 0.0f && m_pContentIsLooped->GetValue()) InvalidateDocking();
}

void ComponentCredits::ApplyOrientation() {
    if (m_drag.ApplyOrientation(*m_pOrientation)) InvalidateDocking();
}

void ComponentCredits::TouchDown(const Vector2& point, bool obscured, bool& handled) {
    // A refused touch leaves the motion state as it was and fires no scroll event.
    if (!m_drag.TouchDown(point, obscured)) {
        handled = false;
        return;
    }
    m_drag.state = kCreditsDragged;
    FireScrollStarted();
    handled = true;
}

void ComponentCredits::OnDown(Component*, const Vector2& point, bool& handled) {
    TouchDown(point, false, handled);
}

void ComponentCredits::OnDownObscured(Component*, const Vector2& point, bool& handled) {
    TouchDown(point, true, handled);
}

void ComponentCredits::OnUp(Component*, const Vector2&, bool& handled) {
    if (!m_drag.AcceptsInput()) {
        handled = false;
        return;
    }
    m_drag.TouchReleased();
    handled = true;
}

void ComponentCredits::OnUpOutside(Component*, const Vector2&, bool&) {
    // Released without asking whether input is accepted, so a drag cannot outlast its touch;
    // handled is left untouched.
    m_drag.TouchReleased();
}

void ComponentCredits::OnLoaded(Component*, bool&) {
    RebuildPages();
    // The orientation has to be applied before IsHorizontal is used to place the content.
    ApplyOrientation();
    if (m_pContentIsLooped->GetValue()) {
        float start = GetLoopStart();
        SetContentPosition(m_drag.IsHorizontal() ? Vector2{start, 0.0f} : Vector2{0.0f, start});
    } else {
        // A bounded strip keeps its position along the scroll axis and is reset to 0 across it.
        float along = m_drag.ContentAlong();
        SetContentPosition(m_drag.IsHorizontal() ? Vector2{along, 0.0f} : Vector2{0.0f, along});
    }
}

void ComponentCredits::OnCreditsPropertyChanged(Component*, BindablePropertyBase* property, bool& handled) {
    // Changes before loading ends need no reaction, because OnLoaded builds the pages and applies
    // the orientation itself.
    if (!IsLoaded() || !property) return;
    if (property == m_pNumPages) {
        RebuildPages();
        handled = true;
    } else if (property == m_pOrientation) {
        ApplyOrientation();
    } else if (property == m_pChildrenCodeGenerated) {
        // RebuildPages sets this flag only on fresh clones, so existing pages are updated here.
        for (Component* page : m_pages) page->SetDefinitionFlag(m_pChildrenCodeGenerated->GetValue() ? 0 : 1);
    }
}

}  // namespace Gantry
