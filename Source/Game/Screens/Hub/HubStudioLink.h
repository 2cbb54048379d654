// The hub as the studio scene sees it: the HUD calls go to the main hub
// screen, its counters and widgets; the hint markers are the hint screen's
// game-layer sprites, found by path, so they work whenever that screen is up.
// A tap on a musician opens the hub's contextual menu, and the menu asks the
// room through this link which musician a point falls on.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Scene/StudioSceneSeams.h"
#include "Source/Game/Screens/Hub/ContextualMenu.h"

namespace Tunemoor {

class ComponentGameLayerSprite;
class MainGameScreen;
class SpriteNode;
class StudioScene;

class HubStudioLink : public IStudioHud, public IHintMarkers, public IContextualMenuStudio {
public:
    // The hint screen's markers: this path followed by the index 0..5.
    static constexpr const char* kMarkerPath = ".Hints@GameLayerSprite_";

    explicit HubStudioLink(MainGameScreen& hub) : hub_(hub) {}
    ~HubStudioLink() override;
    HubStudioLink(const HubStudioLink&) = delete;
    HubStudioLink& operator=(const HubStudioLink&) = delete;

    // The room whose taps open the menu; null lets go of it.
    void SetScene(StudioScene* scene);
    void OnMusicianTapped(SpriteNode* actor, MusicianHandle* musician);

    // ---- IStudioHud ----
    void CloseContextualMenuIfOpen() override;
    bool IsHudSliding() override;
    bool HasOpenChild() override;
    void AddHudCounter(int32_t attribute, int32_t amount) override;
    void ShowInspiradoGain(float delaySeconds) override;
    void StartSolo() override;
    void SetHudFade(float alpha) override;
    bool FindInspiradoIcon(Gantry::Vector2& uiPoint) override;

    // A marker draws its node only between the HUD's counters and its
    // buttons, across the screen: its box is taken from where those edges
    // stand now, whatever the window's size, not from the screen file's
    // layout for one size.
    static void FitMarkerToRoom(ComponentGameLayerSprite* marker);

    // ---- IHintMarkers ----
    SceneNode* GetMarkerNode(int32_t index) override;
    void SetMarkerNode(int32_t index, SceneNode* node) override;

    // ---- IContextualMenuStudio ----
    void HideSlotHighlight() override;
    // The point is in UI units: it goes back to the room as the menu's
    // anchor came from it (doubled on small screens, plus the view origin).
    MusicianHandle* FindMusicianAt(int32_t x, int32_t y, float rect[4]) override;
    void ShowBark(const std::string& text, MusicianHandle* musician) override;
    Gantry::Vector2 GetViewOrigin() override;

private:
    MainGameScreen& hub_;
    StudioScene* scene_ = nullptr;
};

}  // namespace Tunemoor
