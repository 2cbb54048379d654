/*
 * Scrolls a row or column of pages by finger and can settle on one of them. Touch handlers set the
 * state and velocity of the shared drag model; each layout update then moves the content, finds
 * the page nearest the notch and refreshes highlight, culling, dimming and scrollbar. The current
 * page travels both ways: scrolling writes the property, and writing the property starts a scroll,
 * with a cached page number keeping the two from chasing each other. Pages must be built and
 * docked before notches, bounds or snap targets mean anything.
 */
#include "engine/ui/components/ComponentSwipie.h"

#include <algorithm>
#include <cmath>

#include "engine/core/text/PropertyValueText.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

constexpr const char* kHighlightIn = "pageHighlight_In";
constexpr const char* kHighlightOut = "pageHighlight_Out";

// The default dimmed colours: opaque white scaled and truncated.
Colour ScaledWhite(float factor) {
    // The fraction is dropped: 0.25 gives 63 (from 63.75) and 0.75 gives 191 (from 191.25).
    auto v = static_cast<uint8_t>(255.0f * factor);
    return Colour(v, v, v, 255);
}

// Clamped before the cast, because converting a float outside the range of uint8_t is undefined in
// C++.
uint8_t Channel(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

const char* StateName(int32_t state) {
    switch (state) {
        case kSwipieIdle:
            return "Idle";
        case kSwipieDragged:
            return "Dragged";
        case kSwipieDrifting:
            return "Drifting";
        case kSwipieSnapToPage:
            return "SnapToPage";
        case kSwipieClampToEdge:
            return "ClampToEdge";
        default:
            return "";
    }
}

// Accepts null, so the result of a failed search or instantiation can be tested directly.
bool IsPage(Component* c) {
    return c && c->IsA(ComponentSwipiePage::StaticTypeInfo().typeId);
}

}  // namespace

const ComponentTypeInfo& ComponentSwipiePage::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentSwipiePage", NextComponentTypeId(),
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentSwipiePage::ComponentSwipiePage() : ComponentVisual(StaticTypeInfo()) {
    // For the screens; the swipie does not read it.
    intProperties_.GetOrCreate("dataSourceIndex", -1);
}

ComponentSwipiePage::~ComponentSwipiePage() = default;

const ComponentTypeInfo& ComponentSwipie::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentSwipie", kComponentSwipieTypeId,
                                        &ComponentGenericScrollingPane::StaticTypeInfo()};
    return info;
}

ComponentSwipie::ComponentSwipie() : ComponentGenericScrollingPane(StaticTypeInfo()) {
    m_pNumPages = intProperties_.GetOrCreate("numPages", 0);
    boolProperties_.GetOrCreate("autoShowTemplate", true);
    m_pChildrenCodeGenerated = boolProperties_.GetOrCreate("childrenCodeGenerated", false);
    m_motion = m_drag.CreateParameters();
    floatProperties_.GetOrCreate("scrollToDelta", 0.25f);
    m_pSnapToPagesDelta = floatProperties_.GetOrCreate("snapToPagesDelta", 0.4f);
    m_pStartThreshold =
        floatProperties_.GetOrCreate("startMovementThreshold", DragDriftModel::kStartThreshold);
    m_pStopThreshold = floatProperties_.GetOrCreate("stopMovementThreshold", DragDriftModel::kStopThreshold);
    m_pNotchParent = floatProperties_.GetOrCreate("detentNotchParent", 0.5f);
    m_pNotchContent = floatProperties_.GetOrCreate("detentNotchContent", 0.5f);
    m_pSnapToPages = boolProperties_.GetOrCreate("snapToPages", true);
    m_pClampAllRowsVisible = boolProperties_.GetOrCreate("clampAllRowsVisible", false);
    m_pCurrentPage = intProperties_.GetOrCreate("currentPage", 0);
    // -1 stands for no request; ScrollToPage puts it back after taking one.
    m_pTargetPage = intProperties_.GetOrCreate("targetPage", -1);
    m_pOrientation = stringProperties_.GetOrCreate("orientation", AsciiString("horizontal"));
    m_pDimmingEnabled = boolProperties_.GetOrCreate("pageDimmingEnabled", false);
    m_pDimmingRange = intProperties_.GetOrCreate("pageDimmingRange", 5);
    m_pMinDimmed = colourProperties_.GetOrCreate("minDimmedColour", ScaledWhite(0.25f));
    m_pMaxDimmed = colourProperties_.GetOrCreate("maxDimmedColour", ScaledWhite(0.75f));
    m_pHighlighted = colourProperties_.GetOrCreate("highlightedColour", Colour(255, 255, 255, 255));
    m_pDimmingRate = floatProperties_.GetOrCreate("pageDimmingRate", 0.15f);
    m_pHighlightingRate = floatProperties_.GetOrCreate("pageHighlightingRate", 0.55f);
    m_pScrollToTappedPage = boolProperties_.GetOrCreate("scrollToTappedPage", false);
    m_pFadeInRate = floatProperties_.GetOrCreate("scrollbarFadeInRate", 2.0f);
    m_pFadeOutRate = floatProperties_.GetOrCreate("scrollbarFadeOutRate", 2.0f);
    m_pFadeOutWait = floatProperties_.GetOrCreate("scrollbarFadeOutWait", 0.5f);
    m_pBaseAlpha = floatProperties_.GetOrCreate("scrollbarBaseAlpha", 255.0f);
    m_pMinScrollbarSize = floatProperties_.GetOrCreate("minScrollbarPercentageSize", 0.05f);

    // The two arrays run in parallel: entry i of one belongs to entry i of the other, and the
    // loop's count of 6 has to grow with them.
    UICommandList* events[] = {&OnCurrentPageChangedEvent,    &OnCurrentPageChangedEventEx,
                               &OnTargetPageChangedEvent,     &OnPageTappedEvent,
                               &OnHighlightedPageTappedEvent, &OnPageArrayChangedEvent};
    const char* names[] = {"OnCurrentPageChangedEvent",    "OnCurrentPageChangedEventEx",
                           "OnTargetPageChangedEvent",     "OnPageTappedEvent",
                           "OnHighlightedPageTappedEvent", "OnPageArrayChangedEvent"};
    for (size_t i = 0; i < 6; ++i) {
        events[i]->SetOwner(this);
        events_.emplace(names[i], events[i]);
    }
    // Publishes the model through the base class's GetDragModel. It points at a member, so it is
    // valid just as long as this component lives.
    m_pDragModel = &m_drag;
    OnTouchDownEvent.AddListener(this, &ComponentSwipie::OnDown);
    OnTouchDownObscuredEvent.AddListener(this, &ComponentSwipie::OnDownObscured);
    OnTouchUpEvent.AddListener(this, &ComponentSwipie::OnUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentSwipie::OnUpOutside);
    OnFinishedLoadingEvent.AddListener(this, &ComponentSwipie::OnLoaded);
    OnPropertyChangedEvent.AddListener(this, &ComponentSwipie::OnSwipiePropertyChanged);
    m_drag.Attach(false);
}

ComponentSwipie::~ComponentSwipie() = default;

// Geometry.

float ComponentSwipie::Ext(Component* c) const {
    return ExtentAlong(c, m_drag.IsHorizontal());
}

// The release's projection runs with a factor in [0, 1): one of 1 or more
// would project without end (or grow), so it is held at 0.99; a negative one
// would flip the projection, and one that is not a number would never end
// it: both count as no drift.
float ComponentSwipie::DriftFactor() const {
    const float d = m_motion.driftDelta->GetValue();
    if (!(d >= 0.0f)) return 0.0f;
    return d >= 1.0f ? DragDriftModel::kMaxDriftDelta : d;
}

// Undoes the placement done by StackPages, which puts a page at its origin plus its offset. A page
// with origin 50 placed at 350 starts at 300 in the content.
float ComponentSwipie::PageStart(ComponentSwipiePage* page) const {
    return m_drag.IsHorizontal() ? page->GetPosition().x - page->GetEffectiveOrigin().x
                                 : page->GetPosition().y - page->GetEffectiveOrigin().y;
}

// Scales the extent as StackPages does for the docked pages. The two must agree, or notches and
// culling would no longer match where the pages lie.
float ComponentSwipie::PageExtent(ComponentSwipiePage* page) const {
    BindableProperty<Vector3>* scale = page->FindProperty<Vector3>("scale");
    Vector3 s = scale ? scale->GetValue() : kVector3One;
    return m_drag.IsHorizontal() ? page->GetWidth() * s.x : page->GetHeight() * s.y;
}

// The point of a page that is lined up with the pane's notch, in content coordinates. A page
// starting at 200 with extent 200 and a factor of 0.5 has it at 300.
float ComponentSwipie::PageNotch(ComponentSwipiePage* page) const {
    return PageStart(page) + PageExtent(page) * m_pNotchContent->GetValue();
}

// The matching point in the pane. A pane 320 wide with a factor of 0.5 has it at 160, so the page
// with its notch at 300 is lined up when the content stands at 160 - 300 = -140.
float ComponentSwipie::ParentNotch() const {
    return (m_drag.IsHorizontal() ? GetWidth() : GetHeight()) * m_pNotchParent->GetValue();
}

// Later pages need a more negative position, so the last page gives the minimum. Three pages of
// 200 in a pane of 320, with both factors 0.5, give -340 to 60, which lets the end pages reach the
// notch.
void ComponentSwipie::GetBounds(float& min, float& max) {
    if (m_pSnapToPages->GetValue() && !m_pClampAllRowsVisible->GetValue() && !m_pages.empty()) {
        min = ParentNotch() - PageNotch(m_pages.back());
        max = ParentNotch() - PageNotch(m_pages.front());
        return;
    }
    float contentExt = m_pScrollableSpace ? Ext(m_pScrollableSpace) : 0.0f;
    // Without snapping the content's edges stop at the pane's edges: content of 600 in a pane of
    // 320 gives -280 to 0. Content smaller than the pane gives 0 for both, so there is no room to
    // scroll.
    min = std::min(0.0f, Ext(this) - contentExt);
    max = 0.0f;
}

// The position across the axis is set to 0, so the content cannot stay shifted sideways after a
// change of orientation.
void ComponentSwipie::SetContentAlong(float along) {
    SetContentPosition(m_drag.IsHorizontal() ? Vector2{along, 0.0f} : Vector2{0.0f, along});
}

// Checks the property as well as the list, since the two can differ: the property changes first
// and RebuildPages may stop short of it.
bool ComponentSwipie::ValidPage(int32_t index) const {
    return index >= 0 && index < m_pNumPages->GetValue() && index < static_cast<int32_t>(m_pages.size());
}

// Children and pages.

void ComponentSwipie::InvalidateLayout() {
    ComponentGenericScrollingPane::InvalidateLayout();
    AttachScrollableSpace();
    if (m_pScrollableSpace) m_pScrollableSpace->SetPosition({0.0f, 0.0f, 0.0f});
    RebuildPages();
    // Requested here too, because RebuildPages returns before its own request when the number of
    // pages is already right.
    InvalidateDocking();
}

// May be called repeatedly; each part is skipped once its pointer is set. The base call comes
// first because the pages root is attached to the space it provides.
void ComponentSwipie::AttachScrollableSpace() {
    ComponentGenericScrollingPane::AttachScrollableSpace();
    UIManager& ui = UIManager::GetInstance();
    if (!m_pPagesRoot) m_pPagesRoot = AttachPagesRoot(m_pScrollableSpace);
    if (!m_pTemplate) {
        Component* found = FindChild("SwipiePageTemplate");
        if (found && !IsPage(found))
            found = ConvertToPage(found);
        else if (!found)
            found = ui.InstantiateTemplate(this, "ComponentSwipiePage", "SwipiePageTemplate");
        // Conversion or instantiation can fail and leave null here. The next call then tries
        // again, and until it succeeds RebuildPages can only take over children that exist
        // already.
        m_pTemplate = found;
        if (m_pTemplate) {
            EnsureHighlightAnimations(m_pTemplate);
            m_pTemplate->SetDeletable(false);
            m_pTemplate->SetEnabled(false);
        }
    }
}

// Adds just the missing ones, so animations that came with the template stay as they are.
void ComponentSwipie::EnsureHighlightAnimations(Component* pageTemplate) {
    for (const char* name : {kHighlightIn, kHighlightOut})
        if (!pageTemplate->HasAnimation(name))
            pageTemplate->AddAnimation(AsciiString(name), 0, AsciiString());
}

// Replaces a component of another type by a page with the same id, contents and place among its
// siblings. Returns the argument itself when it is a page already, and null when no page can be
// made, with the component left untouched.
ComponentSwipiePage* ComponentSwipie::ConvertToPage(Component* component) {
    if (IsPage(component)) return static_cast<ComponentSwipiePage*>(component);
    UIManager& ui = UIManager::GetInstance();
    Component* made = ui.InstantiateTemplate(nullptr, "ComponentSwipiePage", component->GetId().CStr());
    if (!IsPage(made)) {
        delete made;
        return nullptr;
    }
    auto* page = static_cast<ComponentSwipiePage*>(made);
    component->HandOverTo(*page);
    while (Component* child = component->GetFirstChild()) page->AddChild(child);
    Component* parent = component->GetParent();
    int32_t index = 0;
    // Counts the siblings ahead of the component, so a third child gives index 2. The page is
    // inserted there and the old component moves one place back until it is deleted.
    for (Component* c = parent ? parent->GetFirstChild() : nullptr; c && c != component;
         c = c->GetNextSibling())
        ++index;
    if (parent) parent->AddChild(page, index);
    // Read while the old component is still in use. The new page finishes loading only after it
    // has its children and its parent.
    const bool loaded = component->IsLoaded();
    component->SetDeletable(true);
    ui.QueueForDeletion(component);
    if (loaded) page->FinishLoading();
    return page;
}

// Brings the list of pages in line with the wanted number and tells listeners about it. An equal
// number returns early, without docking or an event. Throughout, a page's index is its position in
// m_pages.
void ComponentSwipie::RebuildPages() {
    AttachScrollableSpace();
    // A negative count is treated as 0; cast directly it would become a huge size.
    const size_t wanted = static_cast<size_t>(std::max(m_pNumPages->GetValue(), 0));
    if (m_pages.size() == wanted) return;
    UIManager& ui = UIManager::GetInstance();
    // Pages go from the back, so those that stay keep their index and their id. They were marked
    // as not deletable when added, which has to be undone before queueing.
    while (m_pages.size() > wanted) {
        ComponentSwipiePage* page = m_pages.back();
        m_pages.pop_back();
        page->SetDeletable(true);
        ui.QueueForDeletion(page);
    }
    for (size_t i = m_pages.size(); i < wanted && m_pPagesRoot; ++i) {
        AsciiString id = PageId(static_cast<int32_t>(i));
        Component* existing = m_pPagesRoot->FindChild(id.CStr());
        ComponentSwipiePage* page = nullptr;
        // A child that already carries the id is taken over instead of cloned. One waiting for
        // deletion is passed by, as happens when the count shrinks and soon grows again.
        if (existing && !existing->IsPendingDeletion()) {
            // ConvertToPage hands a real page back unchanged, and the listener is added again
            // below; without this removal it could be registered twice.
            if (IsPage(existing))
                existing->OnPropertyChangedEvent.RemoveListener(this,
                                                                &ComponentSwipie::OnPagePropertyChanged);
            page = ConvertToPage(existing);
        } else if (m_pTemplate) {
            Component* clone = m_pTemplate->Clone();
            if (!IsPage(clone)) {
                delete clone;
                break;
            }
            page = static_cast<ComponentSwipiePage*>(clone);
            page->SetId(id);
            page->SetEnabled(true);
            m_pPagesRoot->AddChild(page);
            if (IsLoaded()) page->FinishLoading();
        }
        // Stops at the first page that cannot be made. Skipping it would shift the later pages
        // away from their index.
        if (!page) break;
        page->OnPropertyChangedEvent.AddListener(this, &ComponentSwipie::OnPagePropertyChanged);
        page->SetDeletable(false);
        page->SetDefinitionFlag(m_pChildrenCodeGenerated->GetValue() ? 0 : 1);
        page->m_pageIndex = static_cast<int32_t>(i);
        page->m_pOwner = this;
        m_pages.push_back(page);
    }
    if (m_pPagesRoot) {
        // Clears out children of the root that are not listed pages. The loop reads the next
        // sibling after queueing, so it relies on the queue leaving c linked for the moment.
        for (Component* c = m_pPagesRoot->GetFirstChild(); c; c = c->GetNextSibling()) {
            bool listed = IsPage(c) && std::find(m_pages.begin(), m_pages.end(), c) != m_pages.end();
            if (listed || c->IsPendingDeletion()) continue;
            c->SetDeletable(true);
            ui.QueueForDeletion(c);
        }
    }
    InvalidateDocking();
    FirePageArrayChanged();
}

void ComponentSwipie::FirePageArrayChanged() {
    bool handled = false;
    OnPageArrayChangedEvent.Fire(this, handled);
}

void ComponentSwipie::OnPagePropertyChanged(Component* page, BindablePropertyBase* property, bool& handled) {
    if (!property || !page->IsA(kComponentVisualTypeId)) return;
    // Only the extent along the scroll axis moves the pages that follow, so a change across it
    // does not ask for docking.
    if (property->GetName() == (m_drag.IsHorizontal() ? "width" : "height")) {
        InvalidateDocking();
        handled = true;
    }
}

void ComponentSwipie::DockChildren() {
    ComponentVisual::DockChildren();
    AttachScrollableSpace();
    if (!m_pScrollableSpace) return;
    const bool horizontal = m_drag.IsHorizontal();
    StackPages(m_pages, m_pScrollableSpace, horizontal, horizontal ? GetHeight() : GetWidth(), true);
    // Makes the two counts differ, so the next layout update looks for the nearest page even if
    // the content has not moved.
    m_seenMovedCount = m_contentMovedCount - 1;
    const int32_t n = m_pNumPages->GetValue();
    if (n > 0) {
        // Keeps the page within the pages there are: a cached 7 with five pages becomes 4, and an
        // unset -1 becomes 0.
        int32_t v = m_currentPageCache;
        if (v > n - 1)
            v = n - 1;
        else if (v < 1)
            v = 0;
        // Cleared first so that a change reported for the property is not taken for one already
        // handled; the scroll then uses the new page positions.
        m_currentPageCache = -1;
        m_pCurrentPage->SetValue(v);
    }
}

// Motion.

void ComponentSwipie::UpdateLayout(float dt) {
    ComponentVisual::UpdateLayout(dt);
    if (!IsLoaded()) return;
    // Copied on each update, so a changed property takes effect without a handler of its own.
    m_drag.startThreshold = m_pStartThreshold->GetValue();
    m_drag.stopThreshold = m_pStopThreshold->GetValue();
    if (m_bPendingJump) {
        // The first showing goes to the current page at once. Clearing the cache makes
        // SetCurrentPageInternal work out the snap target even for an unchanged page, and the
        // content is then put there without easing.
        m_currentPageCache = -1;
        SetCurrentPageInternal(m_pCurrentPage->GetValue());
        SetContentAlong(m_snapTarget);
        m_bPendingJump = false;
    }
    Motion();
    if (m_contentMovedCount != m_seenMovedCount) {
        int32_t previous = m_nearestPage;
        float target = 0.0f;
        FindNearestPage(ContentAlong(), target, m_nearestPage);
        UpdatePageHighlight(previous, m_nearestPage);
        // Must come before the property is written. The write returns through
        // OnSwipiePropertyChanged, where an equal cache prevents a scroll to this page; otherwise
        // a drag would turn into a snap under the finger. The page events are still fired.
        m_currentPageCache = m_nearestPage;
        m_pCurrentPage->SetValue(m_nearestPage);
        UpdatePageCulling();
    }
    UpdatePageDimming();
    UpdateScrollbar(dt);
}

// Takes one step: choose a move from the state, work out the correction for leaving the bounds,
// possibly replace the move by snapping, then apply both. The steps are per update and do not
// depend on the elapsed time.
void ComponentSwipie::Motion() {
    const float pos = ContentAlong();
    float min = 0.0f, max = 0.0f;
    GetBounds(min, max);
    const bool touching = UIManager::GetInstance().IsPointerDown();
    const int32_t startState = m_drag.state;
    int32_t& state = m_drag.state;
    // The pointer is asked directly, so a drag also ends when no touch-up arrived. Beyond the
    // bounds the velocity is dropped, which leaves the way back to the correction.
    if (state == kSwipieDragged && !touching) {
        state = kSwipieDrifting;
        if (pos < min || pos > max) m_drag.velocity = {};
    }
    const bool following = state == kSwipieDragged;
    const float velocity = m_drag.Along(m_drag.velocity);
    float move = 0.0f;
    if (following)
        move = m_drag.FollowMove(pos, m_motion.draggedMovementDelta->GetValue());
    else if (state == kSwipieDrifting || state == kSwipieSnapToPage)
        move = DragDriftModel::DriftMoveFactor(m_motion.driftDelta->GetValue()) * velocity;
    const float k =
        following ? m_motion.outOfBoundsDraggedDelta->GetValue() : m_motion.outOfBoundsDriftDelta->GetValue();
    const float corr = DragDriftModel::Correction(pos + move, min, max, k);
    if (m_pSnapToPages->GetValue() && !following && startState == kSwipieSnapToPage) {
        // Covers a fixed share of the remaining distance. With 0.4 and 100 to go the steps are 40,
        // 24, 14.4 and so on, until a step counts as still and the scroll is reported as stopped.
        move = m_pSnapToPagesDelta->GetValue() * (m_snapTarget - pos);
        if (m_drag.Still(move)) {
            move = 0.0f;
            if (state != kSwipieIdle) {
                state = kSwipieIdle;
                FireScrollStopped();
            }
        }
    }
    // Both parts must be still: content that has stopped drifting may still be on its way back
    // from beyond a bound.
    if (state == kSwipieDrifting && m_drag.Still(move) && m_drag.Still(corr)) {
        if (m_pSnapToPages->GetValue()) {
            int32_t index = -1;
            FindNearestPage(pos, m_snapTarget, index);
            // Easing begins with the next update, because the branch above looks at the state this
            // update started with. The stop event waits until the snap has ended.
            state = kSwipieSnapToPage;
        } else {
            move = 0.0f;
            state = kSwipieIdle;
            FireScrollStopped();
        }
    }
    m_drag.Apply(pos, move, corr);
}

// Finds the page whose notch is closest to the content point now under the pane's notch. The
// comparison is strict, so a tie goes to the lower index: at -240 with a pane notch of 160 the
// point is 400, and of notches 300 and 500 the first wins. Without pages it returns false, index
// -1 and target 0.
bool ComponentSwipie::FindNearestPage(float pos, float& snapTarget, int32_t& index) const {
    index = -1;
    snapTarget = 0.0f;
    if (m_pages.empty()) return false;
    const float parentNotch = ParentNotch();
    const float point = parentNotch - pos;
    float best = 0.0f;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        float distance = std::fabs(PageNotch(m_pages[i]) - point);
        if (index < 0 || distance < best) {
            best = distance;
            index = static_cast<int32_t>(i);
        }
    }
    snapTarget = parentNotch - PageNotch(m_pages[static_cast<size_t>(index)]);
    return true;
}

float ComponentSwipie::FlingTarget(float projected, float pos) {
    float projectedTarget = 0.0f, posTarget = 0.0f;
    int32_t projectedIndex = -1, posIndex = -1;
    FindNearestPage(projected, projectedTarget, projectedIndex);
    FindNearestPage(pos, posTarget, posIndex);
    // The drift would end nearest another page, so that page is the target, however many pages it
    // passes.
    if (projectedIndex != posIndex) return projectedTarget;
    const float s = posTarget;
    // Both positions belong to the same page. If the fling heads towards that page's target, it is
    // kept.
    if ((pos > projected) == (s < pos)) return s;
    // The fling leads away from the page's target, so even a short one turns to the neighbour on
    // that side. With targets -140 and -340, a release at -150 projected to -170 goes on to -340.
    // At either end of the list the page itself is kept.
    const int32_t neighbour = pos >= projected ? posIndex + 1 : posIndex - 1;
    if (neighbour < 0 || neighbour >= static_cast<int32_t>(m_pages.size())) return s;
    return ParentNotch() - PageNotch(m_pages[static_cast<size_t>(neighbour)]);
}

// Rescales the release velocity so that the drift comes to rest on a page. Without snapping the
// velocity is left as the model recorded it.
void ComponentSwipie::ReleaseVelocity() {
    if (!m_pSnapToPages->GetValue()) return;
    const float pos = ContentAlong();
    float min = 0.0f, max = 0.0f;
    GetBounds(min, max);
    float& v = m_drag.IsHorizontal() ? m_drag.velocity.x : m_drag.velocity.y;
    // Out of bounds the overshoot itself is added, directed inwards: at 80 with a maximum of 60
    // the velocity changes by -20.
    if (pos < min) {
        v += min - pos;
        return;
    }
    if (pos > max) {
        v += max - pos;
        return;
    }
    // Without a drift the content settles on the nearest page.
    const float d = DriftFactor();
    if (m_drag.Still(v) || d == 0.0f) {
        v = 0.0f;
        return;
    }
    float projected = pos;
    float term = v;
    // Sums the shrinking steps of the coming drift. A velocity of -40 with a factor of 0.5 adds
    // -20, -10, -5 and so on, nearing -40 in total. It ends because DriftFactor keeps the factor
    // below 1.
    do {
        term *= d;
        projected += term;
    } while (!m_drag.Still(term));
    // A fling that would pass the bounds keeps its velocity. The last test keeps the division
    // below from dividing by zero.
    if (projected < min || projected > max || projected == pos) return;
    const float target = FlingTarget(projected, pos);
    // The distance drifted grows in proportion to the velocity, so the ratio of wanted to
    // projected distance corrects it. From 0, a projection of -40 and a target of -140 multiply
    // the velocity by 3.5.
    v *= (target - pos) / (projected - pos);
}

void ComponentSwipie::SetCurrentPageInternal(int32_t page) {
    if (m_pages.empty() || page == m_currentPageCache) return;
    m_currentPageCache = page;
    // The first page counts as reported from the start, so the event that carries old and new page
    // is not fired with -1 as the old one.
    if (m_lastReportedPage == -1) m_lastReportedPage = page;
    ScrollToPage(page);
}

void ComponentSwipie::ScrollToPage(int32_t page) {
    if (m_pages.empty() || page == -1) return;
    const uint32_t last = static_cast<uint32_t>(m_pages.size() - 1);
    // Compared as unsigned, so an index past the end, or a negative one other than -1, lands on
    // the last page.
    const uint32_t index = page == 0 ? 0u : std::min(static_cast<uint32_t>(page), last);
    m_snapTarget = ParentNotch() - PageNotch(m_pages[index]);
    if (m_drag.state != kSwipieSnapToPage) {
        // Only a scroll from rest is a new one; a drag or drift has already announced its start.
        if (m_drag.state == kSwipieIdle) FireScrollStarted();
        m_drag.state = kSwipieSnapToPage;
    }
    // Clears the request so that the same page can be asked for again. The write returns through
    // the property handler, which calls this method with -1 and gets straight back.
    m_pTargetPage->SetValue(-1);
}

// Presentation.

void ComponentSwipie::UpdatePageHighlight(int32_t oldPage, int32_t newPage) {
    if (oldPage == newPage) return;
    // The earlier nearest page may be gone after the number of pages shrank, so each index is
    // checked on its own.
    if (ValidPage(oldPage)) {
        Component* page = m_pages[static_cast<size_t>(oldPage)];
        page->StopAnimation(kHighlightIn, true);
        page->PlayAnimation(kHighlightOut, true);
    }
    if (ValidPage(newPage)) {
        Component* page = m_pages[static_cast<size_t>(newPage)];
        page->StopAnimation(kHighlightOut, true);
        page->PlayAnimation(kHighlightIn, true);
        UIManager::GetInstance().QueueBringToFront(page);
    }
}

void ComponentSwipie::UpdatePageCulling() {
    if (m_pages.empty() || m_nearestPage < 0 || m_nearestPage >= static_cast<int32_t>(m_pages.size())) return;
    const float visibleMin = m_drag.Along(GetVisibleMin());
    const float visibleMax = m_drag.Along(GetVisibleMax());
    const size_t nearest = static_cast<size_t>(m_nearestPage);
    // The nearest page stays enabled whatever the visible range says; the search then goes
    // outwards from it in both directions.
    m_pages[nearest]->SetEnabled(true);
    bool shown = true;
    for (size_t i = nearest + 1; i < m_pages.size(); ++i) {
        // Pages lie in order along the axis, so once one starts beyond the visible end, those
        // after it are disabled without a test.
        if (shown && PageStart(m_pages[i]) > visibleMax) shown = false;
        m_pages[i]->SetEnabled(shown);
    }
    shown = true;
    // Tests before decrementing, because an unsigned index cannot go below 0: from nearest page 2
    // it visits 1 and then 0.
    for (size_t i = nearest; i-- > 0;) {
        if (shown && PageStart(m_pages[i]) + PageExtent(m_pages[i]) < visibleMin) shown = false;
        m_pages[i]->SetEnabled(shown);
    }
}

void ComponentSwipie::UpdatePageDimming() {
    if (!m_pDimmingEnabled->GetValue() || m_pages.empty()) return;
    const int32_t count = static_cast<int32_t>(m_pages.size());
    const int32_t c = m_pCurrentPage->GetValue();
    const int32_t range = m_pDimmingRange->GetValue();
    const Colour minColour = m_pMinDimmed->GetValue(), maxColour = m_pMaxDimmed->GetValue();
    // Without a valid current page there is no distance to measure, so all pages take the darkest
    // colour at once, without easing.
    if (c < 0 || c >= count || range < 0) {
        for (ComponentSwipiePage* page : m_pages) page->SetColour(minColour);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t d = std::abs(i - c);
        Colour target;
        float rate = m_pDimmingRate->GetValue();
        if (d > range) {
            target = minColour;
        } else if (d == 0) {
            target = m_pHighlighted->GetValue();
            rate = m_pHighlightingRate->GetValue();
        } else {
            // Dividing by range + 1 keeps the farthest page in range a little above the minimum.
            // With a range of 5 and channels 63 and 191, distance 1 gives 10 + 159 = 169 and
            // distance 5 gives 52 + 31 = 83.
            const float t = static_cast<float>(d) / static_cast<float>(range + 1);
            auto mix = [t](uint8_t low, uint8_t high) {
                return Channel(std::trunc(t * low) + std::trunc((1.0f - t) * high));
            };
            target = Colour(mix(minColour.r, maxColour.r), mix(minColour.g, maxColour.g),
                            mix(minColour.b, maxColour.b), maxColour.a);
        }
        ComponentSwipiePage* page = m_pages[static_cast<size_t>(i)];
        const Colour current = page->GetColour();
        auto step = [rate](uint8_t from, uint8_t to) {
            // Moves a share of the way on each update. From 63 to 191 with a rate of 0.55 the
            // first step gives 28 + 105 = 133. Alpha is not eased but taken from the target.
            return Channel(std::trunc((1.0f - rate) * from) + std::trunc(rate * to));
        };
        page->SetColour(Colour(step(current.r, target.r), step(current.g, target.g),
                               step(current.b, target.b), target.a));
    }
}

void ComponentSwipie::UpdateScrollbar(float dt) {
    ComponentVisual* bar = nullptr;
    Component* track = this;
    // The bar is looked up on each call, first as a direct child and then inside a container. The
    // track it runs along is the pane in the first case and the container in the second; without a
    // bar nothing happens.
    Component* direct = FindChild("scrollbar");
    if (direct && direct->IsA(kComponentVisualTypeId)) {
        bar = static_cast<ComponentVisual*>(direct);
    } else if (Component* container = FindChild("scrollbarContainer")) {
        Component* inner =
            container->IsA(kComponentVisualTypeId) ? container->FindChild("scrollbar") : nullptr;
        if (inner && inner->IsA(kComponentVisualTypeId)) {
            bar = static_cast<ComponentVisual*>(inner);
            track = container;
        }
    }
    if (!bar) return;
    const bool horizontal = m_drag.IsHorizontal();
    const float contentExt = m_pScrollableSpace ? Ext(m_pScrollableSpace) : 0.0f;
    Colour colour = bar->GetColour();
    float min = 0.0f, max = 0.0f;
    GetBounds(min, max);
    const float pos = ContentAlong();
    // Runs from 0 at the start of the content to 1 at its end, and past either while overscrolled.
    // Equal bounds would divide by zero, so the middle is used.
    const float fraction = min == max ? 0.5f : (pos - max) / (min - max);
    // Content of no extent shows the whole bar, as the capped quotient would.
    float barFraction = contentExt != 0.0f ? Ext(this) / contentExt : 1.0f;
    if (barFraction <= m_pMinScrollbarSize->GetValue()) barFraction = m_pMinScrollbarSize->GetValue();
    barFraction = std::min(barFraction, 1.0f);
    const float trackLen = Ext(track);
    const float thickness = horizontal ? bar->GetHeight() : bar->GetWidth();
    // Only the part of the track not covered by the bar is travelled. A bar of 0.25 at fraction
    // 0.5 on a track of 400 reaches from 150 to 250.
    const float startFraction = fraction * (1.0f - barFraction);
    const float endFraction = startFraction + barFraction;
    float barStart = trackLen * startFraction;
    // Both ends are held inside the track, and at least the bar's thickness is left at either
    // edge, so overscrolling squeezes the bar instead of pushing it out.
    barStart = barStart > 0.0f ? std::min(barStart, trackLen - thickness) : 0.0f;
    float barEnd = trackLen * endFraction;
    barEnd = barEnd > thickness ? std::min(barEnd, trackLen) : thickness;
    Vector3 at = bar->GetPosition();
    if (horizontal) {
        at.x = barStart;
        bar->SetPosition(at);
        bar->SetSize(barEnd - barStart, bar->GetHeight());
    } else {
        at.y = barStart;
        bar->SetPosition(at);
        bar->SetSize(bar->GetWidth(), barEnd - barStart);
    }
    // A fade-out rate of 0 keeps the bar fully shown at all times.
    if (m_pFadeOutRate->GetValue() == 0.0f) {
        m_scrollbarAlpha = 1.0f;
    } else if (m_drag.state != kSwipieIdle && barFraction < 1.0f && min != max) {
        // The wait is refilled while scrolling, so it starts to run down only at rest, and the
        // fade follows it. At a rate of 2 per second a full fade takes half a second.
        m_scrollbarWait = m_pFadeOutWait->GetValue();
        m_scrollbarAlpha = std::min(1.0f, m_scrollbarAlpha + m_pFadeInRate->GetValue() * dt);
    } else if (m_scrollbarWait > 0.0f) {
        m_scrollbarWait -= dt;
    } else {
        m_scrollbarAlpha = std::max(0.0f, m_scrollbarAlpha - m_pFadeOutRate->GetValue() * dt);
    }
    colour.a = Channel(std::trunc(m_scrollbarAlpha * m_pBaseAlpha->GetValue()));
    bar->SetColour(colour);
}

AsciiString ComponentSwipie::DumpState() {
    AsciiString out = ComponentGenericScrollingPane::DumpState();
    AsciiString value;
    out.Append("\nswipieState = ").Append(StateName(m_drag.state));
    FormatPropertyValue(ContentAlong(), value);
    out.Append("\nscrolledPos = ").Append(value);
    value = AsciiString();
    FormatPropertyValue(m_drag.Along(m_drag.velocity), value);
    // The value under this name is the drag model's velocity along the axis.
    out.Append("\nscrollDiff = ").Append(value);
    value = AsciiString();
    FormatPropertyValue(m_snapTarget, value);
    out.Append("\nsnPDesScroll = ").Append(value);
    return out;
}

// Touches and property changes.

void ComponentSwipie::TouchDown(const Vector2& point, bool obscured, bool& handled) {
    // A touch the model refuses changes neither the state nor the remembered page.
    if (!m_drag.TouchDown(point, obscured)) {
        handled = false;
        return;
    }
    // Catching content that still drifts or snaps continues the same scroll, so no second start is
    // reported.
    if (m_drag.state == kSwipieIdle) FireScrollStarted();
    m_drag.state = kSwipieDragged;
    m_tappedPage = -1;
    Component* hit = nullptr;
    // Remembers which page the touch began on, for OnUp to judge a tap. The search wants world
    // coordinates, while the touch point is local.
    if (m_pPagesRoot && m_pPagesRoot->FindChildAtPoint(LocalToWorld(point), &hit) && IsPage(hit))
        m_tappedPage = static_cast<ComponentSwipiePage*>(hit)->GetPageIndex();
    handled = true;
}

void ComponentSwipie::OnDown(Component*, const Vector2& point, bool& handled) {
    TouchDown(point, false, handled);
}

void ComponentSwipie::OnDownObscured(Component*, const Vector2& point, bool& handled) {
    TouchDown(point, true, handled);
}

void ComponentSwipie::OnUp(Component*, const Vector2&, bool& handled) {
    if (!m_drag.AcceptsInput()) {
        handled = false;
        return;
    }
    bool release = true;
    // A tap needs all three: no drag begun, hardly any speed, and a page under the finger when it
    // came down.
    if (!m_drag.dragging && std::fabs(m_drag.Along(m_drag.velocity)) < kTapSpeed && m_tappedPage >= 0) {
        bool tapHandled = false;
        if (m_tappedPage == m_pCurrentPage->GetValue()) {
            OnHighlightedPageTappedEvent.Fire(this, tapHandled);
        } else {
            OnPageTappedEvent.Fire(this, m_tappedPage, tapHandled);
            if (m_pScrollToTappedPage->GetValue()) {
                m_pTargetPage->SetValue(m_tappedPage);
                // Setting the target has already started a snap to that page, so the velocity is
                // not reshaped for a fling.
                release = false;
            }
        }
        m_tappedPage = -1;
    }
    // The velocity is adjusted before the model is told of the release, the same order as in
    // OnUpOutside.
    if (release) ReleaseVelocity();
    m_drag.TouchReleased();
    handled = true;
}

// A release outside the pane never counts as a tap, and handled is left as it came.
void ComponentSwipie::OnUpOutside(Component*, const Vector2&, bool&) {
    ReleaseVelocity();
    m_drag.TouchReleased();
}

void ComponentSwipie::ApplyOrientation() {
    if (m_drag.ApplyOrientation(*m_pOrientation)) InvalidateDocking();
}

void ComponentSwipie::OnLoaded(Component*, bool&) {
    // Property changes before loading are ignored by the handler, so page count and orientation
    // are caught up with here.
    if (m_pages.size() != static_cast<size_t>(std::max(m_pNumPages->GetValue(), 0))) RebuildPages();
    ApplyOrientation();
    // The jump is left to UpdateLayout, since a new orientation has only asked for docking and the
    // pages may not have their places yet.
    if (m_pSnapToPages->GetValue()) m_bPendingJump = true;
    m_seenMovedCount = m_contentMovedCount - 1;
}

void ComponentSwipie::OnSwipiePropertyChanged(Component*, BindablePropertyBase* property, bool& handled) {
    if (!IsLoaded() || !property) return;
    if (property == m_pCurrentPage) {
        const int32_t value = m_pCurrentPage->GetValue();
        // Comes before the events, so listeners find the scroll already under way. It may also set
        // the last reported page, which the comparison below depends on.
        SetCurrentPageInternal(value);
        bool eventHandled = false;
        OnCurrentPageChangedEvent.Fire(this, eventHandled);
        if (value != m_lastReportedPage) {
            eventHandled = false;
            OnCurrentPageChangedEventEx.Fire(this, m_lastReportedPage, value, eventHandled);
        }
        // Updated only after the event above has passed on the old page.
        m_lastReportedPage = value;
    } else if (property == m_pTargetPage) {
        ScrollToPage(m_pTargetPage->GetValue());
        // Only a swipie without pages keeps the request, and only it reports it.
        const int32_t target = m_pTargetPage->GetValue();
        if (target >= 0) {
            bool eventHandled = false;
            OnTargetPageChangedEvent.Fire(this, m_lastTargetPage, target, eventHandled);
            m_lastTargetPage = target;
        }
    } else if (property == m_pNumPages) {
        RebuildPages();
        handled = true;
    } else if (property == m_pOrientation) {
        ApplyOrientation();
    } else if (property == m_pChildrenCodeGenerated) {
        // Applies the same flag rule to existing pages that RebuildPages uses for new ones.
        for (ComponentSwipiePage* page : m_pages)
            page->SetDefinitionFlag(m_pChildrenCodeGenerated->GetValue() ? 0 : 1);
    }
}

}  // namespace Gantry
