/*
 * Drives the hub's small visual parts by finding components through their paths and playing
 * animations, sounds and particle effects on them. The menu slider chooses its animation from what
 * is playing now and from how high the slider stands, so it can be turned round halfway. Flames go
 * through ignite, refresh and extinguish, tied together by one lit flag per button: refreshing and
 * extinguishing do nothing to an unlit flame. Audio, effects and studio may each be null, in which
 * case their part is left out and the rest still runs.
 */
#include "Source/Game/Screens/Hub/HubWidgets.h"

#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "engine//services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

struct FlameEntry {
    ComponentPath* button;
    const char* effect;
};

// Compared in this order; the effect name is also the emitter's instance name.
const FlameEntry kFlames[kHubFlameCount] = {
    {&HubPaths::RecordButton, "record_flame"}, {&HubPaths::TrainingButton, "train_flame"},
    {&HubPaths::InfoButton, "myband_flame"},   {&HubPaths::QuestsButton, "challenge_flame"},
    {&HubPaths::StoreButton, "shop_flame"},    {&HubPaths::SoloButton, "solo_flame"},
};

// The spotlights count as in once their slider is above this y.
constexpr float kLightsOutY = -300.0f;
// A flame is first lit on layer 3. Once RefreshButtonFlame has moved it, it burns on layer 1 when
// raised or layer 2 when lowered.
constexpr int32_t kFlameLayer = 3;
constexpr int32_t kRaisedFlameLayer = 1;
constexpr int32_t kLoweredFlameLayer = 2;
constexpr int32_t kEmitterOption = 1;
// Flames sit on the slot's local (0, 24), or the button's own (0, 5) when moved.
constexpr Gantry::Vector2 kSlotFlamePoint{0.0f, 24.0f};
constexpr Gantry::Vector2 kButtonFlamePoint{0.0f, 5.0f};

bool BoolProperty(Gantry::Component* c, const char* name, bool fallback) {
    auto* property = c->FindProperty<bool>(name);
    return property != nullptr ? property->GetValue() : fallback;
}

// A missing slider or position reads as 0, which lies above kLightsOutY and so counts as in:
// ShowMenuSlider then starts no entrance from rest, while HideMenuSlider still plays the
// slide-out.
float SliderY(Gantry::Component* locator) {
    Gantry::Component* slider = locator->FindComponent("Slider");
    auto* position = slider ? slider->FindProperty<Gantry::Vector3>("position") : nullptr;
    return position != nullptr ? position->GetValue().y : 0.0f;
}

}  // namespace

void HubWidgets::PlaySound(int32_t id) {
    if (audio_ != nullptr) audio_->PlaySound(id, -1);
}

void HubWidgets::ShowStingerText(const char* text) {
    Gantry::Component* stinger = RequireComponent(HubPaths::StingerText);
    if (stinger == nullptr) return;
    stinger->SetEnabled(true);
    stinger->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text != nullptr ? text : ""));
    stinger->PlayAnimation("pulse", true);
}

void HubWidgets::FadeHud(float alpha) {
    // The fraction is dropped, so an alpha of 0.5 gives 127. There is no clamp: alpha has to be
    // within 0..1 for the value to fit the byte.
    const auto a = static_cast<uint8_t>(static_cast<int32_t>(alpha * 255.0f));
    const Gantry::Colour colour(255, 255, 255, a);
    for (ComponentPath* path :
         {&HubPaths::CashButton, &HubPaths::FameButton, &HubPaths::InspiradoButton, &HubPaths::HomeButtonTab})
        if (Gantry::ComponentVisual* visual = RequireVisual(*path)) visual->SetColour(colour);
    Gantry::ComponentVisual* drinks = RequireVisual(HubPaths::DrinkCounter);
    if (drinks == nullptr) return;
    // A counter switched off by the tutorial (or under a switched-off parent)
    // keeps its look. The walk ends at the screen's root: the UI root above
    // it never takes input, so counting it would leave the counter unfaded.
    const Gantry::Component* uiRoot = Gantry::UIManager::GetInstance().GetRoot();
    for (Gantry::Component* c = drinks; c != nullptr && c != uiRoot; c = c->GetParent())
        if (!BoolProperty(c, "inputEnabled", true)) return;
    drinks->SetColour(colour);
}

void HubWidgets::FollowSliderWithCamera() {
    Gantry::ComponentVisual* container = HubPaths::SliderContainer.ResolveVisual();
    if (container == nullptr || studio_ == nullptr) return;
    const Gantry::Vector3 p = container->GetPosition();
    // Only x changes sign: a container at x = 120 puts the camera at x = -120, while y and z are
    // passed on unchanged.
    studio_->SetCameraPosition(Gantry::Vector3{-p.x, p.y, p.z});
}

// An entrance already running returns before the sound, so repeated calls do not restart either. A
// running slide-out is stopped and reversed wherever the slider is; with no slide-out running, the
// entrance starts only from below kLightsOutY. The whoosh is heard even if the slider was already
// in and nothing moved.
void HubWidgets::ShowMenuSlider(bool lightsOn) {
    Gantry::Component* locator = RequireComponent(HubPaths::SpotlightsLocator);
    if (locator == nullptr) return;
    const char* in = lightsOn ? "slideInLightsOn" : "slideInLights";
    if (locator->IsAnimationPlaying(in, true)) return;
    if (locator->IsAnimationPlaying("slideOutLights", true)) {
        locator->StopAllAnimations(true);
        locator->PlayAnimation(in, true);
    } else if (SliderY(locator) < kLightsOutY) {
        locator->PlayAnimation(in, true);
    }
    PlaySound(kSoundWhooshIn);
}

void HubWidgets::HideMenuSlider() {
    Gantry::Component* locator = RequireComponent(HubPaths::SpotlightsLocator);
    if (locator == nullptr) return;
    if (locator->IsAnimationPlaying("slideOutLights", true)) return;
    // Only these two entrances are turned round; the lights-on one that
    // ShowMenuSlider plays ("slideInLightsOn") runs on and is followed by the
    // slide-out once the slider is above the line.
    if (locator->IsAnimationPlaying("slideInLights", true) ||
        locator->IsAnimationPlaying("slideInOnLights", true)) {
        locator->StopAllAnimations(true);
        locator->PlayAnimation("slideOutLights", true);
    } else if (SliderY(locator) > kLightsOutY) {
        // Both comparisons are strict, so a slider resting at exactly -300 starts neither the
        // entrance nor the slide-out.
        locator->PlayAnimation("slideOutLights", true);
    }
    PlaySound(kSoundWhooshOut);
}

int32_t HubWidgets::FlameIndexOf(Gantry::Component* button) {
    if (button == nullptr) return -1;
    // Buttons are matched by the component their path resolves to at this moment, so a rebuilt
    // screen needs no registration here.
    for (int32_t i = 0; i < kHubFlameCount; ++i)
        if (kFlames[i].button->Resolve() == button) return i;
    return -1;
}

const char* HubWidgets::FlameEffectName(int32_t index) {
    return index >= 0 && index < kHubFlameCount ? kFlames[index].effect : "";
}

const char* HubWidgets::GetFlameEffectName(Gantry::Component* button) {
    const int32_t i = FlameIndexOf(button);
    return i < 0 ? "" : kFlames[i].effect;
}

// The pointer leads into this object's own flags. Writing through it changes what counts as lit
// but starts or stops no effect, and it must not outlive the widgets.
bool* HubWidgets::GetFlameFlag(Gantry::Component* button) {
    const int32_t i = FlameIndexOf(button);
    return i < 0 ? nullptr : &flameLit_[i];
}

void HubWidgets::IgniteButtonFlame(Gantry::Component* button) {
    if (button == nullptr || button->GetParent() == nullptr || !button->IsEnabled()) return;
    const int32_t i = FlameIndexOf(button);
    if (i < 0 || flameLit_[i]) return;
    // The flame is placed on the button's grandparent, the slot, or on the direct parent when
    // there is nothing above it.
    Gantry::Component* slot = button->GetParent()->GetParent();
    const Gantry::Vector2 at = (slot != nullptr ? slot : button->GetParent())->LocalToWorld(kSlotFlamePoint);
    // The sound and the lit flag do not depend on the effects: a flame lit without them counts as
    // lit, and a later RefreshButtonFlame starts its emitter once effects have been set.
    if (effects_ != nullptr) {
        effects_->StartEffect(kFlames[i].effect, kFlames[i].effect, kFlameLayer,
                              Gantry::Vector3{at.x, at.y, 0.0f}, kEffectAgainstX);
        effects_->SetEffectOption(kFlames[i].effect, kEmitterOption);
    }
    PlaySound(kSoundFlamesReveal);
    flameLit_[i] = true;
}

void HubWidgets::IgniteButtonFlameByPath(const char* path) {
    IgniteButtonFlame(Gantry::UIManager::GetInstance().FindComponent(path));
}

void HubWidgets::RefreshButtonFlame(Gantry::Component* button, bool raised) {
    const int32_t i = FlameIndexOf(button);
    if (i < 0 || !flameLit_[i] || effects_ == nullptr) return;
    const Gantry::Vector2 at = button->LocalToWorld(kButtonFlamePoint);
    // The old emitter is stopped first because the new one takes the same instance name. The lit
    // flag stays set and no sound plays, since the flame only moves.
    effects_->StopEffect(kFlames[i].effect);
    effects_->StartEffect(kFlames[i].effect, kFlames[i].effect,
                          raised ? kRaisedFlameLayer : kLoweredFlameLayer, Gantry::Vector3{at.x, at.y, 0.0f},
                          kEffectAgainstX);
    effects_->SetEffectOption(kFlames[i].effect, kEmitterOption);
}

void HubWidgets::ExtinguishButtonFlame(Gantry::Component* button) {
    const int32_t i = FlameIndexOf(button);
    if (i < 0 || !flameLit_[i]) return;
    if (effects_ != nullptr) effects_->StopEffect(kFlames[i].effect);
    flameLit_[i] = false;
}

Gantry::IDashboardService* HubWidgets::FindDashboardProvider(const char* providerName) {
    return Gantry::ServiceManager::GetInstance().GetService<Gantry::IDashboardService>(providerName);
}

}  // namespace Tunemoor
