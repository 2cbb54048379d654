// The seams between the studio scene and the screens above it. The scene
// asks the main hub's HUD, the musicians' contextual menu and the hint
// screen's markers; the screens implement them and plug them in. The hub
// and its screens drive the scene through IHubStudio, which the scene
// implements whole. A missing seam is skipped either way, so each side runs
// headless.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/Vector.h"

namespace Tunemoor {

class MusicianHandle;
class SceneNode;
class SpriteNode;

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

// The studio scene as the hub and its screens drive it. The names are the
// scene's own where it already had the operation.
class IHubStudio {
public:
    virtual ~IHubStudio() = default;
    // Drops the drag or pan under way.
    virtual void OnPointerCancelled() = 0;
    // Fades the selection marker out and moves it away.
    virtual void HideSelectionMarker() = 0;
    virtual void SetMenuMark(bool showing) = 0;
    virtual void SetAssigningMark(bool assigning) = 0;
    virtual void UpdateCrowd(int32_t fame) = 0;
    // Inspirado pickups still shown in the room and not yet collected.
    virtual int32_t CountPendingPickups() const = 0;
    // The musician speaks the quest's second prompt (the quest name followed
    // by "_prompt2"); an idle band member speaks it when the musician is null.
    virtual void ShowQuestPrompt(const std::string& quest, MusicianHandle* musician) = 0;
    // The studio camera's position, following the hub's slider.
    virtual void SetCameraPosition(const Gantry::Vector3& position) = 0;
    // What the assistant's hints do in the room: pan and drag back on with
    // the markers gone; point at the spa, at the most tired member; pick the
    // member for the first solo; a room node by id (null when none).
    virtual void RestoreInteraction() = 0;
    virtual void ShowSpaHint() = 0;
    virtual void ShowLowEnergyHint() = 0;
    virtual void PickHintMusician() = 0;
    virtual SceneNode* FindRoomNode(const char* id) = 0;
    // The band member the player last tapped in the room, while still in
    // the band; null when none.
    virtual MusicianHandle* GetSelectedMusician() const = 0;
    // A prop won in play (a chart trophy by its statistic's name) joins the
    // room: it shows, glowing once, when its statistic is met.
    virtual void AddUnlockedProp(const char* name) = 0;
    // The room's passing effects (a celebration's emitters) go now, or after
    // the delay in seconds.
    virtual void RemoveTemporaryEffects(float delaySeconds) = 0;

    // ---- the band members' figures and the drink action ----
    // The member's figure in the room; null when it has none.
    virtual SpriteNode* FindMusicianActor(MusicianHandle* musician) const = 0;
    // The drink action's highlights, index 0..5: one fades in under the
    // member's figure, or out; null for an index outside the range.
    virtual void ShowSlotHighlight(MusicianHandle* musician, int32_t index) = 0;
    virtual void HideSlotHighlight(int32_t index) = 0;
    virtual SpriteNode* GetSlotHighlight(int32_t index) const = 0;
    // The room's node of that name ("drums", "decks", "arcade_2"); null when
    // none.
    virtual SceneNode* FindRoomProp(const std::string& name) const = 0;
    // A speech bubble beside the member's figure, or at the point in room
    // coordinates. Every override keeps this default.
    virtual void ShowBark(const std::string& text, MusicianHandle* musician,
                          const Gantry::Vector2* point = nullptr) = 0;

    // ---- a closing store ----
    // The props refreshed and every prop bought since the last call glowing.
    virtual void ShowPurchasedProps() = 0;
    // A band member remarks on the item bought (keyed by the statistic it
    // sets); true when one did.
    virtual bool BarkOnPurchase(const std::string& itemKey) = 0;

    // ---- a solo ----
    // The on-fire glow in the attribute's colour (-1: the member's strongest)
    // with the spotlights on the member; and its fade.
    virtual void SetMusicianOnFire(MusicianHandle* musician, int32_t attribute) = 0;
    virtual void EndMusicianOnFire(MusicianHandle* musician) = 0;
    // An attribute point (0 lyrics .. 4 polish) flies up from the member.
    virtual void ShowAttributePointsAtSolo(MusicianHandle* musician, int32_t attribute, bool bonus) = 0;
    // The solo's overlay fades, the spotlights go out and the camera zooms
    // back out to the room.
    virtual void RestoreViewAfterSolo() = 0;
};

}  // namespace Tunemoor
