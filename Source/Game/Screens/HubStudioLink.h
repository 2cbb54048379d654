// The hub as the studio scene sees it: the HUD calls go to the main hub
// screen, its counters and widgets; the hint markers are the hint screen's
// game-layer sprites, found by path, so they work whenever that screen is up.
#pragma once

#include <cstdint>

#include "Source/Game/Scene/StudioSceneSeams.h"

namespace Tunemoor {

class MainGameScreen;

class HubStudioLink : public IStudioHud, public IHintMarkers {
public:
    // The hint screen's markers: this path followed by the index 0..5.
    static constexpr const char* kMarkerPath = ".Hints@GameLayerSprite_";

    explicit HubStudioLink(MainGameScreen& hub) : hub_(hub) {}

    // ---- IStudioHud ----
    void CloseContextualMenuIfOpen() override;
    bool IsHudSliding() override;
    bool HasOpenChild() override;
    void AddHudCounter(int32_t attribute, int32_t amount) override;
    void ShowInspiradoGain(float delaySeconds) override;
    void StartSolo() override;
    void SetHudFade(float alpha) override;
    bool FindInspiradoIcon(Gantry::Vector2& uiPoint) override;

    // ---- IHintMarkers ----
    SceneNode* GetMarkerNode(int32_t index) override;
    void SetMarkerNode(int32_t index, SceneNode* node) override;

private:
    MainGameScreen& hub_;
};

}  // namespace Tunemoor
