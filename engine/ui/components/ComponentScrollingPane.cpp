/*
 * Scrolls content by moving a single child, the scrollable space, inside a pane. InvalidateLayout
 * finds or creates that child and stores it in m_pScrollableSpace; until then the content position
 * reads as zero and setting it does nothing. Positions handed in and out are shifted by the pane's
 * effective origin, and the visible range is derived from them. A listener on the space counts its
 * position changes, and free functions at the end help with pages placed under the space.
 */
#include "engine/ui/components/ComponentScrollingPane.h"

#include "engine/ui/UIManager.h"

namespace Gantry {

const ComponentTypeInfo& ComponentScrollableSpace::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentScrollableSpace", kComponentScrollableSpaceTypeId,
                                        &Component::StaticTypeInfo()};
    return info;
}

ComponentScrollableSpace::ComponentScrollableSpace() : ComponentVisual(StaticTypeInfo()) {}
ComponentScrollableSpace::~ComponentScrollableSpace() = default;

const ComponentTypeInfo& ComponentGenericScrollingPane::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentGenericScrollingPane", kComponentGenericScrollingPaneTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentGenericScrollingPane::ComponentGenericScrollingPane()
    : ComponentGenericScrollingPane(StaticTypeInfo()) {}

ComponentGenericScrollingPane::ComponentGenericScrollingPane(const ComponentTypeInfo& typeInfo)
    : ComponentVisual(typeInfo) {
    // The table stores the addresses of these member events under their names, so the entries are
    // valid only as long as the pane itself.
    OnScrollStartedEvent.SetOwner(this);
    OnScrollStoppedEvent.SetOwner(this);
    events_.emplace("OnScrollStartedEvent", &OnScrollStartedEvent);
    events_.emplace("OnScrollStoppedEvent", &OnScrollStoppedEvent);
    OnPropertyChangedEvent.AddListener(this, &ComponentGenericScrollingPane::OnContentPropertyChanged);
}

ComponentGenericScrollingPane::~ComponentGenericScrollingPane() = default;

// Repeated calls cost little once a space is attached, and an attempt that failed is made again at
// the next invalidation.
void ComponentGenericScrollingPane::InvalidateLayout() {
    ComponentVisual::InvalidateLayout();
    AttachScrollableSpace();
}

void ComponentGenericScrollingPane::AttachScrollableSpace() {
    if (m_pScrollableSpace) return;
    const uint32_t spaceType = ComponentScrollableSpace::StaticTypeInfo().typeId;
    Component* found = FindComponent("scrollableSpace");
    if (!found || !found->IsA(spaceType)) {
        // A same-id child of another type stays; the new space goes beside it.
        found =
            UIManager::GetInstance().InstantiateTemplate(this, "ComponentScrollableSpace", "scrollableSpace");
        // On failure the pointer stays null, which the other methods check for.
        if (!found || !found->IsA(spaceType)) return;
        // Touches must reach the content: a space the file does not give
        // passes them on, and the pane's own flag still decides.
        found->SetProperty<bool>("inputEnabled", true);
    }
    // The pane's code owns the space, not the screen definition.
    found->SetDeletable(false);
    // The early return at the top means this listener is added once for the attached space, so a
    // move is not counted twice.
    found->OnPropertyChangedEvent.AddListener(this, &ComponentGenericScrollingPane::OnContentPropertyChanged);
    // Both ways here have passed the IsA check, which the unchecked cast relies on.
    m_pScrollableSpace = static_cast<ComponentScrollableSpace*>(found);
}

// With an origin of (50, 50) and the space at (-50, -80), the content position is (0, -30),
// meaning scrolled down by 30.
Vector2 ComponentGenericScrollingPane::GetContentPosition() const {
    if (!m_pScrollableSpace) return {};
    Vector3 s = m_pScrollableSpace->GetPosition();
    Vector3 o = GetEffectiveOrigin();
    return {s.x + o.x, s.y + o.y};
}

// The inverse of GetContentPosition, so a value read there and set here leaves x and y where they
// were; z becomes 0.
void ComponentGenericScrollingPane::SetContentPosition(const Vector2& position) {
    if (!m_pScrollableSpace) return;
    Vector3 o = GetEffectiveOrigin();
    m_pScrollableSpace->SetPosition({position.x - o.x, position.y - o.y, 0.0f});
}

// The pane's near corner in content coordinates: a content position of (0, -30) gives (0, 30).
Vector2 ComponentGenericScrollingPane::GetVisibleMin() const {
    Vector2 c = GetContentPosition();
    return {-c.x, -c.y};
}

// The far corner, one pane size further on: with a height of 200 and content at y -30, the visible
// range ends at y 230.
Vector2 ComponentGenericScrollingPane::GetVisibleMax() const {
    Vector2 c = GetContentPosition();
    return {GetWidth() - c.x, GetHeight() - c.y};
}

Vector2 ComponentGenericScrollingPane::OffsetByOrigin(const Vector2& point) const {
    Vector3 o = GetEffectiveOrigin();
    return {point.x + o.x, point.y + o.y};
}

// True only if Fire succeeds and a listener has set the handled flag; FireScrollStopped follows
// the same rule.
bool ComponentGenericScrollingPane::FireScrollStarted() {
    bool handled = false;
    if (!OnScrollStartedEvent.Fire(this, handled)) return false;
    return handled;
}

bool ComponentGenericScrollingPane::FireScrollStopped() {
    bool handled = false;
    if (!OnScrollStoppedEvent.Fire(this, handled)) return false;
    return handled;
}

// Counts only moves of the attached space after loading; the pane listens to its own property
// changes with this handler too, and those are dropped here.
void ComponentGenericScrollingPane::OnContentPropertyChanged(Component* sender,
                                                             BindablePropertyBase* property, bool&) {
    if (!IsLoaded() || sender == this || !m_pScrollableSpace || sender != m_pScrollableSpace) return;
    if (property && property->GetName() == "position") ++m_contentMovedCount;
}

// A component without the property counts as having no length, so callers need no null check on
// it.
float ExtentAlong(Component* component, bool horizontal) {
    BindableProperty<float>* p = component->FindProperty<float>(horizontal ? "width" : "height");
    return p ? p->GetValue() : 0.0f;
}

// Builds the id from the prefix and the index, so index 3 gives SwipiePage_3.
AsciiString PageId(int32_t index) {
    AsciiString id("SwipiePage_");
    id.AppendInt(index);
    return id;
}

// Finds or creates the root, so repeated calls give the same child while it exists. Each call also
// enables it again, and the result is null without a space or when creation fails.
Component* AttachPagesRoot(ComponentScrollableSpace* space) {
    if (!space) return nullptr;
    Component* root = space->FindChild("SwipiePagesRoot");
    if (!root) root = UIManager::GetInstance().InstantiateTemplate(space, "Component", "SwipiePagesRoot");
    if (root) {
        root->SetDeletable(false);
        root->SetEnabled(true);
    }
    return root;
}

}  // namespace Gantry
