// The hub's small widgets: the stinger text, the HUD fade, the studio camera
// that follows the slider container, the spotlights that slide with the
// menu slider, the flames over the action buttons and the dashboard lookup.
#pragma once

#include <cstdint>

namespace Gantry {
class Component;
class IDashboardService;
}  // namespace Gantry

namespace Tunemoor {

class IHubStudio;
class IScreenAudio;
class IScreenEffects;

enum HubFlame : int32_t {
    kFlameRecord = 0,
    kFlameTraining,
    kFlameBand,
    kFlameQuests,
    kFlameStore,
    kFlameSolo,
    kHubFlameCount,
};

class HubWidgets {
public:
    HubWidgets(IScreenAudio* audio, IScreenEffects* effects, IHubStudio* studio)
        : audio_(audio), effects_(effects), studio_(studio) {}

    void SetAudio(IScreenAudio* audio) { audio_ = audio; }
    void SetEffects(IScreenEffects* effects) { effects_ = effects; }
    void SetStudio(IHubStudio* studio) { studio_ = studio; }

    void ShowStingerText(const char* text);
    // alpha 0..1 over the counters and the home tab.
    void FadeHud(float alpha);
    void FollowSliderWithCamera();
    void ShowMenuSlider(bool lightsOn);
    void HideMenuSlider();

    // Empty for a component that is none of the six action buttons.
    const char* GetFlameEffectName(Gantry::Component* button);
    // The particle effect of flame `index` (a HubFlame); empty out of range.
    static const char* FlameEffectName(int32_t index);
    // Null for a component that is none of the six action buttons.
    bool* GetFlameFlag(Gantry::Component* button);
    void IgniteButtonFlame(Gantry::Component* button);
    void IgniteButtonFlameByPath(const char* path);
    void RefreshButtonFlame(Gantry::Component* button, bool raised);
    void ExtinguishButtonFlame(Gantry::Component* button);

    // Null when the dashboard interface is not registered or no provider
    // matches; the first provider when no name is given.
    static Gantry::IDashboardService* FindDashboardProvider(const char* providerName);

private:
    int32_t FlameIndexOf(Gantry::Component* button);
    void PlaySound(int32_t id);

    IScreenAudio* audio_ = nullptr;
    IScreenEffects* effects_ = nullptr;
    IHubStudio* studio_ = nullptr;
    bool flameLit_[kHubFlameCount] = {};
};

}  // namespace Tunemoor
