/*
 * Implements a push button on top of the window component's touch, focus and input events. A touch
 * down shows the pressed look and asks for focus; a release over the button reports a press only
 * if both still hold, while the bound key reports one directly without the pressed look. The
 * handlers share m_bShowsPressed, which keeps a look from being applied twice in a row. The
 * caption and key code are resolved when loading finishes, and the key code again when its name
 * changes later.
 */
#include "engine/ui/components/ComponentButton.h"

#include "engine/core/text/HashName.h"
#include "engine/platform/input/InputBindings.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"

namespace Gantry {

Colour DefaultPressedStateColour() {
    Colour c(255, 255, 255, 255);
    // 255 * 0.5 is 127.5, which the cast cuts to 127, so the result is (127, 127, 127, 255).
    auto half = [](uint8_t v) { return static_cast<uint8_t>(static_cast<float>(v) * 0.5f); };
    return Colour(half(c.r), half(c.g), half(c.b), c.a);
}

const ComponentTypeInfo& ComponentButton::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentButton", kComponentButtonTypeId,
                                        &ComponentWindow::StaticTypeInfo()};
    return info;
}

ComponentButton::ComponentButton() : ComponentButton(StaticTypeInfo()) {}

ComponentButton::ComponentButton(const ComponentTypeInfo& typeInfo) : ComponentWindow(typeInfo) {
    // The returned pointers are kept because later code reads values through them and recognises a
    // changed property by comparing addresses.
    m_pText = stringProperties_.GetOrCreate("text", AsciiString());
    m_pKeyName = stringProperties_.GetOrCreate("KeyName", AsciiString());
    m_pFontSize = floatProperties_.GetOrCreate("fontSize", 0.0f);
    m_pTextColour = colourProperties_.GetOrCreate("textColour", Colour(255, 255, 255, 255));
    m_pNormalStateColour = colourProperties_.GetOrCreate("NormalStateColour", Colour(255, 255, 255, 255));
    m_pPressedStateColour = colourProperties_.GetOrCreate("PressedStateColour", DefaultPressedStateColour());
    OnButtonPressed.SetOwner(this);
    events_.emplace("OnButtonPressed", &OnButtonPressed);
    OnTouchDownEvent.AddListener(this, &ComponentButton::OnDown);
    OnTouchUpEvent.AddListener(this, &ComponentButton::OnUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentButton::OnUpOutside);
    OnTouchMovedOutsideEvent.AddListener(this, &ComponentButton::OnMovedOutside);
    OnTouchMovedEvent.AddListener(this, &ComponentButton::OnMoved);
    OnPropertyChangedEvent.AddListener(this, &ComponentButton::OnButtonPropertyChanged);
    OnFinishedLoadingEvent.AddListener(this, &ComponentButton::OnButtonLoaded);
    OnFocusLostEvent.AddListener(this, &ComponentButton::OnButtonFocusLost);
    OnInputEvent.AddListener(this, &ComponentButton::OnButtonInput);
}

ComponentButton::~ComponentButton() = default;

void ComponentButton::SetContentString(const char* text) {
    m_pText->SetValue(AsciiString(text ? text : ""));
}

bool ComponentButton::MatchesKey(uint16_t inputCode) {
    // inputCode widens to int here, so a key code outside 0 to 65535 can never match.
    return inputCode == m_keyCode;
}

void ComponentButton::ListSpecialAnimationNames(std::vector<AsciiString>& list) {
    list.emplace_back("ButtonPressed");
    list.emplace_back("ButtonReleased");
}

// Moves, focus loss and key input stay hooked; only the three handlers that a derived class can
// call itself are removed.
void ComponentButton::DetachTouchHandlers() {
    OnTouchDownEvent.RemoveListener(this, &ComponentButton::OnDown);
    OnTouchUpEvent.RemoveListener(this, &ComponentButton::OnUp);
    OnTouchUpHeldOutsideEvent.RemoveListener(this, &ComponentButton::OnUpOutside);
}

void ComponentButton::OnDown(Component*, const Vector2&, bool& handled) {
    if (!IsTouchable()) return;
    ShowPressedState();
    RequestFocus();
    handled = true;
}

void ComponentButton::OnUp(Component*, const Vector2&, bool& handled) {
    bool touchable = IsTouchable();
    if (m_bShowsPressed && touchable) {
        ShowReleasedState();
        if (HasFocus()) {
            // The press is reported before focus is given up, so listeners are called ahead of any
            // focus-loss handling.
            FireButtonPressed();
            ReleaseFocus();
        }
        handled = true;
        return;
    }
    handled = touchable;
    m_bShowsPressed = false;
}

void ComponentButton::OnUpOutside(Component*, const Vector2&, bool& handled) {
    handled = true;
    ShowReleasedState();
    ReleaseFocus();
}

// Focus is kept, so sliding back in lets OnMoved show the pressed look again, and a release there
// still counts. Letting go outside ends in OnUpOutside, which drops focus and fires nothing.
void ComponentButton::OnMovedOutside(Component*, const Vector2&, bool& handled) {
    handled = true;
    ShowReleasedState();
}

void ComponentButton::OnMoved(Component*, const Vector2&, bool& handled) {
    // A pointer dragged in while the button has no focus must not press it.
    if (!HasFocus()) return;
    handled = true;
    ShowPressedState();
}

void ComponentButton::OnButtonFocusLost(Component*, bool&) {
    ShowReleasedState();
}

void ComponentButton::OnButtonInput(Component*, uint16_t& inputCode, bool& handled) {
    if (!IsTouchable()) return;
    if (inputCode == m_keyCode) {
        handled = true;
        FireButtonPressed();
    }
}

void ComponentButton::OnButtonPropertyChanged(Component*, BindablePropertyBase* property, bool&) {
    // Until loading ends a new name can be ignored, since OnButtonLoaded looks it up anyway.
    if (IsLoaded() && property == m_pKeyName) UpdateKeyCode();
}

void ComponentButton::OnButtonLoaded(Component*, bool&) {
    BindCaption();
    UpdateKeyCode();
}

void ComponentButton::UpdateKeyCode() {
    const AsciiString& name = m_pKeyName->GetValue();
    m_keyCode = name.IsEmpty() ? 0 : static_cast<int32_t>(LookupInputCode(HashName(name.CStr())));
}

void ComponentButton::BindCaption() {
    Component* caption = FindComponent("btnText");
    // A child with the right name but another type is treated as no caption.
    m_pCaption = (caption && caption->IsA(kComponentTextTypeId)) ? caption : nullptr;
    if (!m_pCaption) return;
    m_pCaption->BindProperty<float>("width", this, "width");
    m_pCaption->BindProperty<float>("height", this, "height");
    m_pCaption->SetProperty<Vector3>("position", Vector3{0.0f, 0.0f, 0.0f});
    m_pCaption->BindProperty<Vector3>("origin", this, "origin");
    m_pCaption->BindProperty<bool>("originFromCenter", this, "originFromCenter");
}

void ComponentButton::ShowPressedState() {
    if (m_bShowsPressed) return;
    // The release animation is stopped first so that it does not run against the pressed look.
    if (HasAnimation("ButtonReleased")) StopAnimation("ButtonReleased", true);
    if (HasAnimation("ButtonPressed"))
        PlayAnimation("ButtonPressed", true);
    else
        SetProperty<Colour>("colour", m_pPressedStateColour->GetValue());
    m_bShowsPressed = true;
}

void ComponentButton::ShowReleasedState() {
    if (!m_bShowsPressed) return;
    // Cleared before any animation call, so a nested call returns at the guard above.
    m_bShowsPressed = false;
    if (HasAnimation("ButtonPressed")) StopAnimation("ButtonPressed", true);
    if (HasAnimation("ButtonReleased"))
        PlayAnimation("ButtonReleased", true);
    else
        SetProperty<Colour>("colour", m_pNormalStateColour->GetValue());
}

void ComponentButton::FireButtonPressed() {
    // The manager's event is raised first, then the button's own; what listeners write to handled
    // is dropped.
    UIManager::GetInstance().buttonPressed.Raise(this);
    bool handled = false;
    OnButtonPressed.Fire(this, handled);
}

}  // namespace Gantry
