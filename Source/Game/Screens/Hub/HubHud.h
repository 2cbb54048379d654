// The hub's HUD: the counters along the top and the game controls with the
// home tab along the bottom. A full screen slides both out behind the
// blackout; they come back with each button shown, ghosted or hidden by
// the phase's button group and the tutorial step. The home tab opens the
// menu slider (shortcuts, home, sound and music).
#pragma once

#include <cstdint>
#include <vector>

#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class MainGameScreen;

enum HubButton : int32_t {
    kHubButtonRecord = 0,
    kHubButtonBand,
    kHubButtonSolo,
    kHubButtonTraining,
    kHubButtonStore,
    kHubButtonQuests,
    kHubButtonCount,
};

// When the tutorial places, ghosts and shows each bottom button.
struct HubButtonGating {
    HubButton button;
    ComponentPath* path;
    int32_t placedAtStep;  // 0: never moved to the slot's origin
    int32_t ghostBelow;    // ghost shown while "tutorial" < this
    int32_t ghostAtStep;   // and also at exactly this step (0: none)
    int32_t shownAbove;    // button shown while "tutorial" > this (-1: always)
};
const HubButtonGating& GetHubButtonGating(HubButton button);

class HubHud {
public:
    static constexpr int32_t kTutorialOver = 12;
    static constexpr float kHomeTabReturnSeconds = 0.15f;
    static constexpr int32_t kDrinksShownFromTutorial = 8;
    static constexpr uint8_t kInSongAlpha = 100;

    explicit HubHud(MainGameScreen& hub) : hub_(hub) {}

    // Fills the button groups and binds the home tab, slider and banner.
    void Build();

    void ShowHud();
    // True while the controls are shown and not sliding out.
    bool IsHudShown() const;
    // The buttons, ghosts and counters the tutorial's step and the phase
    // offer, set on a HUD already shown: nothing slides in again.
    void ApplyTutorialStep();
    void ShowBlackout();
    void HideMenuButtons();
    void ShowEnergyDrinkCounter();
    void SetHudEnabled(bool enabled);
    void PlayHudEntrance();

    void OnHomeTabPushed();
    // A slider still sliding in stays open.
    void CloseMenuSlider();
    bool IsMenuSliderOpen() const { return menuSliderOpen_; }

private:
    enum ButtonGroup : int32_t { kSoloGroup = 0, kSongGroup, kIdleGroup, kGroupCount };
    static ButtonGroup GroupForPhase(uint32_t phase);

    void OnHomeTabPush(ComponentButtonPush*) { OnHomeTabPushed(); }
    void OnSliderHome(ComponentButtonPush*);
    void OnSliderShortcut(ComponentButtonPush* button);
    // The online fans leaderboard with the band's own line in its place.
    void ShowFansLeaderboard();
    void OnSoundButton(ComponentButtonPush*);
    void OnMusicButton(ComponentButtonPush*);
    // A plain area hears a touch's end only while it holds the focus: the
    // dismiss area and the banner's filter take it when the touch begins.
    void HoldTouch(Gantry::Component* area, const Gantry::Vector2&, bool& handled);
    // The slider's area parked off screen with it still spans the screen
    // beside it: it takes a touch only while the slider is out.
    void OnDismissTouchDown(Gantry::Component* area, const Gantry::Vector2& point, bool& handled);
    void OnDismiss(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnNumberOneTap(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnNumberOneEnded(Gantry::Component*, const Gantry::AsciiString& animation, bool& handled);
    void OnCounterEnded(Gantry::Component* button, const Gantry::AsciiString& animation, bool& handled);
    void ApplyButtonGating(uint32_t phase);
    // Hides every button and ghost, sets the solo button's plus sign and the
    // home tab for the tutorial's step; `entrance` stops the button slots'
    // animations and slides the tab in again. Answers whether the solo button
    // is blocked (inspirado short during the tutorial), for TintSoloButton.
    bool ShowStepControls(bool entrance);
    // The solo button's input and colour: grey while blocked.
    void TintSoloButton(bool blocked);
    // The drink counter, shown past its tutorial step, and its "+", shown
    // once the tutorial is over with no drink left.
    void ShowDrinkCounterForStep();

    MainGameScreen& hub_;
    std::vector<HubButton> groups_[kGroupCount];
    bool menuSliderOpen_ = false;
    // Where the home tab rests, read when the screen is built.
    Gantry::Vector2 homeTabRest_{};
};

}  // namespace Tunemoor
