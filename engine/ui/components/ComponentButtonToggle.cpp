/*
 * Implements a check box and the radio button built on it. A completed tap flips "checked", and
 * the handler for that property swaps the state textures and fires the on or off event. A radio
 * also registers itself in a group list kept by the UI manager and, when checked, unchecks other
 * members of that list. The lists hold raw pointers, so a radio has to move its own entry when its
 * group changes and remove it when it is destroyed.
 */
#include <algorithm>

#include "engine/core/RegisteredVar.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentButton.h"

namespace Gantry {

const ComponentTypeInfo& ComponentButtonToggle::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentButtonToggle", kComponentButtonToggleTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentButtonToggle::ComponentButtonToggle() : ComponentButtonToggle(StaticTypeInfo()) {}

ComponentButtonToggle::ComponentButtonToggle(const ComponentTypeInfo& typeInfo) : ComponentVisual(typeInfo) {
    m_pChecked = boolProperties_.GetOrCreate("checked", false);
    m_pNormalStateColour = colourProperties_.GetOrCreate("NormalStateColour", Colour(255, 255, 255, 255));
    m_pPressedStateColour = colourProperties_.GetOrCreate("PressedStateColour", DefaultPressedStateColour());
    // The events take different arguments but share the UICommandList base, so one loop can set
    // their owner and register their names.
    struct Named {
        const char* name;
        UICommandList* event;
    } named[] = {
        {"OnCheckChangedEvent", &OnCheckChangedEvent},
        {"OnToggleOn", &OnToggleOn},
        {"OnToggleOff", &OnToggleOff},
    };
    for (const Named& n : named) {
        n.event->SetOwner(this);
        events_.emplace(n.name, n.event);
    }
    OnTouchDownEvent.AddListener(this, &ComponentButtonToggle::OnDown);
    OnTouchUpEvent.AddListener(this, &ComponentButtonToggle::OnUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentButtonToggle::OnUpOutside);
    OnTouchMovedOutsideEvent.AddListener(this, &ComponentButtonToggle::OnMovedOutside);
    OnFocusLostEvent.AddListener(this, &ComponentButtonToggle::OnToggleFocusLost);
}

ComponentButtonToggle::~ComponentButtonToggle() = default;

void ComponentButtonToggle::OnDown(Component*, const Vector2&, bool& handled) {
    if (!IsTouchable()) return;
    ShowPressedState();
    RequestFocus();
    handled = true;
}

void ComponentButtonToggle::OnUp(Component*, const Vector2&, bool& handled) {
    bool touchable = IsTouchable();
    if (!(m_bShowsPressed && touchable)) {
        handled = touchable;
        m_bShowsPressed = false;
        return;
    }
    ShowReleasedState();
    handled = true;
    // The look is already back to normal here, but without focus the tap does not count and the
    // value stays.
    if (!HasFocus()) return;
    ReleaseFocus();
    bool value = !m_pChecked->GetValue();
    m_pChecked->SetValue(value);
    // Listeners get a copy they may overwrite, and that copy has the last word. On a change from
    // false to true, a listener that writes false makes the copy differ from the property, which
    // is then set back to false.
    bool copy = value;
    OnCheckChangedEvent.Fire(&copy);
    if (copy != m_pChecked->GetValue()) m_pChecked->SetValue(copy);
}

void ComponentButtonToggle::OnUpOutside(Component*, const Vector2&, bool& handled) {
    handled = true;
    ShowReleasedState();
    ReleaseFocus();
}

void ComponentButtonToggle::OnMovedOutside(Component*, const Vector2&, bool& handled) {
    handled = true;
    ShowReleasedState();
}

void ComponentButtonToggle::OnToggleFocusLost(Component*, bool&) {
    ShowReleasedState();
}

void ComponentButtonToggle::ShowPressedState() {
    if (m_bShowsPressed) return;
    if (HasAnimation("ButtonPressed"))
        PlayAnimation("ButtonPressed", true);
    else
        SetProperty<Colour>("colour", m_pPressedStateColour->GetValue());
    m_bShowsPressed = true;
}

void ComponentButtonToggle::ShowReleasedState() {
    if (!m_bShowsPressed) return;
    m_bShowsPressed = false;
    if (HasAnimation("ButtonReleased"))
        PlayAnimation("ButtonReleased", true);
    else
        SetProperty<Colour>("colour", m_pNormalStateColour->GetValue());
}

void ComponentButtonToggle::BindData() {
    ComponentVisual::BindData();
    SetUpStateTextures();
    ApplyInitStateVar();
}

void ComponentButtonToggle::BindStateTexture(Component* child) {
    child->BindProperty<float>("width", this, "width");
    child->BindProperty<float>("height", this, "height");
    // The toggle may lack this property, so it is bound only when it exists.
    if (FindProperty<bool>("drawNinePatch"))
        child->BindProperty<bool>("drawNinePatch", this, "drawNinePatch");
    child->BindProperty<bool>("originFromCenter", this, "originFromCenter");
}

void ComponentButtonToggle::SetUpStateTextures() {
    // A texture is bound once, when it is first found; a missing one is looked for again on the
    // next call.
    if (!m_pEnabledTexture) {
        m_pEnabledTexture = FindComponent("enabledTexture");
        if (m_pEnabledTexture) BindStateTexture(m_pEnabledTexture);
    }
    if (!m_pDisabledTexture) {
        m_pDisabledTexture = FindComponent("disabledTexture");
        if (m_pDisabledTexture) BindStateTexture(m_pDisabledTexture);
    }
    UpdateStateTextures();
}

void ComponentButtonToggle::UpdateStateTextures() {
    bool checked = m_pChecked->GetValue();
    if (m_pEnabledTexture) m_pEnabledTexture->SetEnabled(checked);
    if (m_pDisabledTexture) m_pDisabledTexture->SetEnabled(!checked);
}

void ComponentButtonToggle::ApplyInitStateVar() {
    BindableProperty<AsciiString>* name = FindProperty<AsciiString>("initStateVar");
    if (!name) return;
    RegisteredVarRef variable(name->GetValue());
    // A variable that cannot be bound leaves the current state alone.
    if (variable.Bind()) m_pChecked->SetValue(variable.GetBool());
}

void ComponentButtonToggle::OnPropertyChanged(BindablePropertyBase& property) {
    ComponentVisual::OnPropertyChanged(property);
    // Values set before loading ends fire no on or off event.
    if (!IsLoaded()) return;
    if (&property == m_pChecked) {
        UpdateStateTextures();
        if (m_pChecked->GetValue())
            OnToggleOn.Fire(this);
        else
            OnToggleOff.Fire(this);
    } else if (&property == GetEnabledProperty() && IsEnabled()) {
        // Being enabled again re-reads the variable, so a value that changed in the meantime is
        // picked up.
        ApplyInitStateVar();
    }
}

const ComponentTypeInfo& ComponentButtonRadio::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentButtonRadio", kComponentButtonRadioTypeId,
                                        &ComponentButtonToggle::StaticTypeInfo()};
    return info;
}

ComponentButtonRadio::ComponentButtonRadio() : ComponentButtonToggle(StaticTypeInfo()) {
    // m_currentGroup starts at -1, so even the default group 0 differs from it and the first
    // UpdateRadioGroup call joins the list.
    m_pGroupId = intProperties_.GetOrCreate("groupId", 0);
    OnPropertyChangedEvent.AddListener(this, &ComponentButtonRadio::OnRadioPropertyChanged);
}

ComponentButtonRadio::~ComponentButtonRadio() {
    // An entry left in the list would dangle once this object is gone.
    if (m_currentGroup >= 0) {
        std::vector<Component*>& group = UIManager::GetInstance().GetRadioGroup(m_currentGroup);
        group.erase(std::remove(group.begin(), group.end(), this), group.end());
        m_currentGroup = -1;
    }
}

void ComponentButtonRadio::UpdateLayout(float dt) {
    ComponentButtonToggle::UpdateLayout(dt);
    // Repeating this on layout is cheap: while the group is unchanged it costs one comparison.
    UpdateRadioGroup();
}

void ComponentButtonRadio::InvalidateLayout() {
    ComponentButtonToggle::InvalidateLayout();
    UpdateRadioGroup();
}

void ComponentButtonRadio::UpdateRadioGroup() {
    int32_t g = m_pGroupId->GetValue();
    if (g == m_currentGroup) return;
    UIManager& ui = UIManager::GetInstance();
    // The old list is left before the new one is joined. Going from group 2 to -1 removes the
    // entry from list 2 and adds none, since a negative id means no group.
    if (m_currentGroup >= 0) {
        std::vector<Component*>& old = ui.GetRadioGroup(m_currentGroup);
        old.erase(std::remove(old.begin(), old.end(), this), old.end());
    }
    if (g >= 0) ui.GetRadioGroup(g).push_back(this);
    // Recording the group makes repeated calls return early, which keeps this radio from being
    // added twice.
    m_currentGroup = g;
}

void ComponentButtonRadio::OnRadioPropertyChanged(Component*, BindablePropertyBase* property, bool&) {
    if (!IsLoaded()) return;
    if (property == m_pGroupId) {
        UpdateRadioGroup();
        return;
    }
    // Only turning on sweeps the group. A member switched off below has a false value when its own
    // handler gets here, so the sweep does not start again from it.
    if (property != m_pChecked || !m_pChecked->GetValue()) return;
    // By index: unchecking a member runs its handlers, which may touch the list.
    std::vector<Component*>& group = UIManager::GetInstance().GetRadioGroup(m_pGroupId->GetValue());
    for (size_t i = 0; i < group.size(); ++i) {
        Component* member = group[i];
        // The list stores plain components, so the type check is what makes the cast below valid.
        if (member == this || !member->IsA(kComponentButtonRadioTypeId)) continue;
        auto* radio = static_cast<ComponentButtonRadio*>(member);
        // Members that are under a disabled ancestor, not touchable or already off keep their
        // state and get no event.
        if (!radio->ancestorsEnabled_ || !radio->IsTouchable() || !radio->IsChecked()) continue;
        radio->SetChecked(false);
        // Unlike after a tap, the value is not read back, so writing to it does not undo the
        // change.
        bool value = false;
        radio->OnCheckChangedEvent.Fire(&value);
        if (Component* texture = radio->FindComponent("disabledTexture"))
            texture->SetProperty<Colour>("colour", Colour(255, 255, 255, 255));
    }
}

}  // namespace Gantry
