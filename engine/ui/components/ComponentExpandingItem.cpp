/*
 * An item that switches between its regular height and a multiple of it when pressed, turning an
 * arrow and fading a hidden component as it goes. The touch handlers track the press in
 * m_bButtonDown, and a completed press calls ToggleExpanded, which only sets the two end heights
 * and restarts the clock. UpdateLayout then does the movement until kChangeSeconds have passed.
 * The arrow and the hidden component are optional and are looked up by path after loading.
 */
#include <cmath>

#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentButton.h"

namespace Gantry {

const ComponentTypeInfo& ComponentExpandingItem::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentExpandingItem", kComponentExpandingItemTypeId,
                                        &ComponentWindow::StaticTypeInfo()};
    return info;
}

ComponentExpandingItem::ComponentExpandingItem() : ComponentWindow(StaticTypeInfo()) {
    m_pExpandMult = floatProperties_.GetOrCreate("expandMult", 2.0f);
    m_pDropArrowComp = stringProperties_.GetOrCreate("dropArrowComp", AsciiString());
    m_pHiddenComponent = stringProperties_.GetOrCreate("hiddenComponent", AsciiString());
    m_pRegularHeight = floatProperties_.GetOrCreate("regularHeight", 100.0f);
    m_onButtonPressed.SetOwner(this);
    // Registers the event under its name, next to the direct member, so it can be found through
    // events_.
    events_.emplace("OnButtonPressed", &m_onButtonPressed);
    OnPropertyChangedEvent.AddListener(this, &ComponentExpandingItem::HandlePropertyChanged);
    OnFinishedLoadingEvent.AddListener(this, &ComponentExpandingItem::HandleFinishedLoading);
    OnTouchDownEvent.AddListener(this, &ComponentExpandingItem::HandleTouchDown);
    OnTouchUpEvent.AddListener(this, &ComponentExpandingItem::HandleTouchUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentExpandingItem::HandleTouchUpHeldOutside);
    OnTouchMovedOutsideEvent.AddListener(this, &ComponentExpandingItem::HandleTouchMovedOutside);
}

ComponentExpandingItem::~ComponentExpandingItem() = default;

namespace {
// Gives null for an empty path, a missing component or one that is not a visual, so callers need a
// single null test.
Component* FindVisual(Component* from, const AsciiString& path) {
    if (path.IsEmpty()) return nullptr;
    Component* c = from->FindComponent(path.CStr());
    return (c && c->IsA(kComponentVisualTypeId)) ? c : nullptr;
}
}  // namespace

void ComponentExpandingItem::ResolveDropArrow() {
    m_pDropArrow = FindVisual(this, m_pDropArrowComp->GetValue());
}

void ComponentExpandingItem::ResolveHidden() {
    m_pHidden = FindVisual(this, m_pHiddenComponent->GetValue());
    if (!m_pHidden) return;
    // It starts invisible.
    BindableProperty<Colour>* colour = m_pHidden->FindProperty<Colour>("colour");
    if (!colour) return;
    Colour c = colour->GetValue();
    // Only the alpha is cleared; the colour stays, ready for the fade in UpdateLayout.
    c.a = 0;
    colour->SetValue(c);
}

// Property changes before loading are ignored by HandlePropertyChanged, so both paths are resolved
// here for the first time.
void ComponentExpandingItem::HandleFinishedLoading(Component*, bool& handled) {
    handled = true;
    if (!m_pDropArrowComp->GetValue().IsEmpty()) ResolveDropArrow();
    if (!m_pHiddenComponent->GetValue().IsEmpty()) ResolveHidden();
    float regular = m_pRegularHeight->GetValue();
    SetProperty<float>("height", regular);
    // With equal ends, an animation step leaves the height at its regular value.
    m_fromHeight = m_toHeight = regular;
}

void ComponentExpandingItem::HandlePropertyChanged(Component*, BindablePropertyBase* property, bool&) {
    if (!IsLoaded()) return;
    if (property == m_pDropArrowComp)
        ResolveDropArrow();
    else if (property == m_pHiddenComponent)
        ResolveHidden();
}

void ComponentExpandingItem::HandleTouchDown(Component*, const Vector2&, bool& handled) {
    if (HasAnimation("ButtonPressed")) PlayAnimation("ButtonPressed", true);
    m_bButtonDown = true;
    BindableProperty<bool>* holds = FindProperty<bool>("holdsInput");
    // Focus is taken only if the optional property exists and is true; both touch-up handlers
    // release it.
    if (holds && holds->GetValue()) RequestFocus();
    handled = true;
}

void ComponentExpandingItem::HandleTouchUp(Component*, const Vector2&, bool& handled) {
    // A release counts as a press only if the touch also began here. Listeners of the event run
    // before the toggle, so they still find the old target height.
    if (IsTouchable() && m_bButtonDown) {
        m_bButtonDown = false;
        bool pressedHandled = false;
        m_onButtonPressed.Fire(this, pressedHandled);
        ToggleExpanded();
    }
    ReleaseFocus();
    handled = true;
}

// Letting go outside cancels the press: the flag is cleared without firing the event or toggling.
void ComponentExpandingItem::HandleTouchUpHeldOutside(Component*, const Vector2&, bool&) {
    if (IsTouchable()) m_bButtonDown = false;
    ReleaseFocus();
}

void ComponentExpandingItem::HandleTouchMovedOutside(Component*, const Vector2&, bool&) {
    if (IsTouchable() && HasAnimation("ButtonReleased")) PlayAnimation("ButtonReleased", true);
}

// A factor of exactly 1 means collapsed. With a regular height of 100 and expandMult 2, the first
// toggle goes from 100 to 200 and the next from 200 to 100. The exact comparison works because the
// factor is assigned 1.0f itself and not a computed value.
void ComponentExpandingItem::ToggleExpanded() {
    float regular = m_pRegularHeight->GetValue();
    m_elapsed = 0.0f;
    m_fromHeight = regular * m_heightFactor;
    m_heightFactor = m_heightFactor == 1.0f ? m_pExpandMult->GetValue() : 1.0f;
    m_toHeight = regular * m_heightFactor;
}

void ComponentExpandingItem::UpdateLayout(float dt) {
    if (m_elapsed < kChangeSeconds) {
        m_elapsed += dt;
        // A quintic ease-out, fast at first and slow at the end: e is 0 at the start, 0.96875 at
        // half time and 1 at the end. Going from 100 to 200, the height is thus already 196.875
        // halfway. The base is negative until the end, which pow accepts because the exponent is a
        // whole number.
        float e = std::pow(m_elapsed / kChangeSeconds - 1.0f, 5.0f) + 1.0f;
        SetProperty<float>("height", m_fromHeight + (m_toHeight - m_fromHeight) * e);
        // ToggleExpanded has already switched the factor, so it names the state being moved to.
        bool collapsing = m_heightFactor == 1.0f;
        if (m_pDropArrow) {
            if (BindableProperty<Rotation>* rotation = m_pDropArrow->FindProperty<Rotation>("rotation")) {
                // The arrow turns from 0 to -90 degrees on expanding and back on collapsing; only
                // z is changed.
                float a = collapsing ? -90.0f : 0.0f, b = collapsing ? 0.0f : -90.0f;
                Rotation r = rotation->GetValue();
                r.z = a + (b - a) * e;
                rotation->SetValue(r);
            }
        }
        if (m_pHidden) {
            if (BindableProperty<Colour>* colour = m_pHidden->FindProperty<Colour>("colour")) {
                float a = collapsing ? 255.0f : 0.0f, b = collapsing ? 0.0f : 255.0f;
                Colour c = colour->GetValue();
                // Clamped: the last step lands a hair past the target.
                float alpha = std::fmin(255.0f, std::fmax(0.0f, a + (b - a) * e));
                // Converting a float outside the range of uint8_t is undefined, hence the clamp
                // before this cast.
                c.a = static_cast<uint8_t>(alpha);
                colour->SetValue(c);
            }
        }
    }
    // The base runs last so that it already sees the height set for this update.
    ComponentWindow::UpdateLayout(dt);
}

}  // namespace Gantry
