// What the studio scene asks of the screens above it: the main hub's HUD,
// the musicians' contextual menu and the hint screen's markers. The screens
// implement them and plug them in; a missing one is skipped, so the studio
// runs headless.
#pragma once

#include <cstdint>

#include "engine/core/math/Vector.h"

namespace Tunemoor {

class MusicianHandle;
class SceneNode;

// The main hub screen as the studio sees it.
class IStudioHud {
public:
    virtual ~IStudioHud() = default;
    virtual void CloseContextualMenuIfOpen() = 0;
    // Either sliding HUD panel is playing its slide animation.
    virtual bool IsHudSliding() = 0;
    // A sub-screen is pushed on the hub.
    virtual bool HasOpenChild() = 0;
    // Adds to the HUD counter of an attribute (0 lyrics .. 4 polish).
    virtual void AddHudCounter(int32_t attribute, int32_t amount) = 0;
    virtual void ShowInspiradoGain(float delaySeconds) = 0;
    virtual void StartSolo() = 0;
    // 0.2 .. 1 while the room is pulled down; 1 at rest.
    virtual void SetHudFade(float alpha) = 0;
    // The inspirado HUD icon in UI design units; false when the current
    // screen does not show it.
    virtual bool FindInspiradoIcon(Gantry::Vector2& uiPoint) = 0;
};

// The contextual menu a tap on a musician opens.
class IContextualMenu {
public:
    virtual ~IContextualMenu() = default;
    virtual bool HasAvailableOption(MusicianHandle* musician) = 0;
};

// The hint screen's markers: game-layer sprites that draw a studio node above
// the dimmed UI.
class IHintMarkers {
public:
    static constexpr int32_t kMarkerCount = 6;
    virtual ~IHintMarkers() = default;
    // Null for an empty marker or an index the screen lacks.
    virtual SceneNode* GetMarkerNode(int32_t index) = 0;
    virtual void SetMarkerNode(int32_t index, SceneNode* node) = 0;
};

}  // namespace Tunemoor
