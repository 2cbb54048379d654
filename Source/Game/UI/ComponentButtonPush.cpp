#include "Source/Game/UI/ComponentButtonPush.h"

#include "Source/Game/Scene/AudioManager.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using Gantry::Colour;
using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::Vector2;
using Gantry::Vector3;

const ComponentTypeInfo& ComponentButtonPush::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentButtonPush", kComponentButtonPushTypeId,
                                        &Gantry::ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentButtonPush::ComponentButtonPush() : ComponentButtonPush(StaticTypeInfo()) {}

ComponentButtonPush::ComponentButtonPush(const ComponentTypeInfo& typeInfo) : ComponentTexture(typeInfo) {
    look_.Create(*this, "");
    OnTouchDownEvent.AddListener(this, &ComponentButtonPush::OnPress);
    OnTouchUpEvent.AddListener(this, &ComponentButtonPush::OnReleaseInside);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentButtonPush::OnReleaseOutside);
    OnTouchDraggedEvent.AddListener(this, &ComponentButtonPush::OnMove);
    OnTouchMovedOutsideEvent.AddListener(this, &ComponentButtonPush::OnMove);
}

ComponentButtonPush::~ComponentButtonPush() = default;

void ComponentButtonPush::ApplyPushedLook() {
    if (pushed_) return;
    pushed_ = true;
    if (look_.colourChange->GetValue()) {
        savedColour_ = GetColour();
        SetColour(look_.colour->GetValue());
    }
    if (!look_.scaleChange->GetValue()) return;
    float s = look_.scale->GetValue();
    float cx = look_.CentreX(), cy = look_.CentreY();
    Vector3 scale = m_pScale->GetValue();
    Vector3 position = GetPosition();
    savedScale_ = scale;
    savedPosition_ = position;
    m_pScale->SetValue(Vector3{scale.x * s, scale.y * s, scale.z * s});
    if (!m_pOriginFromCenter->GetValue()) {
        float offX = (GetWidth() - GetWidth() * s) * 0.5f;
        float offY = (GetHeight() - GetHeight() * s) * 0.5f;
        SetPosition(Vector3{position.x + cx * offX, position.y + cy * offY, 0.0f});
    }
}

void ComponentButtonPush::RestoreLook() {
    if (!pushed_) return;
    pushed_ = false;
    if (look_.colourChange->GetValue() && savedColour_) SetColour(*savedColour_);
    if (look_.scaleChange->GetValue()) {
        if (savedPosition_) SetPosition(*savedPosition_);
        if (savedScale_) m_pScale->SetValue(*savedScale_);
    }
}

void ComponentButtonPush::OnPress(Component*, const Vector2&, bool& handled) {
    // A touch-down goes on from a button that holds no input to what lies
    // below it; a button below must not take the focus, and with it the
    // release, from the button drawn over it that this touch pressed first.
    if (TakenByButtonAbove()) return;
    ApplyPushedLook();
    armed_ = true;
    // The UI manager sends a touch's moves and its release only to the
    // focused component, so every press takes the focus; "holdsInput" only
    // keeps the touch from what lies below.
    Gantry::UIManager::GetInstance().SetFocus(this);
    if (m_pHoldsInput->GetValue()) handled = true;
}

bool ComponentButtonPush::TakenByButtonAbove() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    auto* holder = dynamic_cast<ComponentButtonPush*>(ui.GetFocus());
    if (holder == nullptr || holder == this || !holder->armed_ || !holder->IsLive()) return false;
    // Armed and under the finger: it took this very touch-down.
    return holder->HitTest(ui.GetPointerPosition());
}

void ComponentButtonPush::OnReleaseInside(Component*, const Vector2&, bool&) {
    RestoreLook();
    if (IsLive() && armed_) {
        armed_ = false;
        auto* sound = FindProperty<bool>("defaultSoundWhenPush");
        if (sound && sound->GetValue())
            AudioManager::GetInstance().PlaySound(kClickSoundId, AudioManager::kNoLimit);
        pushEvent.Raise(this);
    }
    armed_ = false;
    Gantry::UIManager::GetInstance().SetFocus(nullptr);
}

void ComponentButtonPush::OnReleaseOutside(Component*, const Vector2&, bool&) {
    RestoreLook();
    if (IsLive()) {
        armed_ = false;
        SetColour(Colour{255, 255, 255, 255});
    }
    // Every press took the focus, so every release gives it back.
    Gantry::UIManager::GetInstance().SetFocus(nullptr);
}

void ComponentButtonPush::OnMove(Component*, const Vector2&, bool&) {
    if (armed_)
        ApplyPushedLook();
    else
        RestoreLook();
}

}  // namespace Tunemoor
