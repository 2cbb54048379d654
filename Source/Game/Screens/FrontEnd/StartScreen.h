// The title screen the hub opens first: the play button, the settings panel
// (mute, credits, support, reset, privacy, logout), the social login buttons
// and the build label. Play opens the local save slots or, with the online
// save, starts the online game or sends the player to the account screen.
// The screen never loads a save: it names the chosen file to the game,
// whose update loads it and closes the front end.
#pragma once

#include <memory>
#include <string>

#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/Screens/FrontEnd/CreditsPanel.h"
#include "Source/Game/Screens/FrontEnd/SaveSlotProfiles.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;

class StartScreen : public UIController, public IStartScreen {
public:
    static constexpr const char* kScreenFile = "StartScreen";
    static constexpr const char* kBuildNumber = "209848";
    static constexpr const char* kOnlineSaveName = "tunemoor0.xml";

    enum PanelState : int32_t {
        kPanelSlidingOut = 0,
        kPanelSlidingIn = 1,
        kPanelClosed = 2,
        kPanelOpen = 3,
    };

    StartScreen();
    ~StartScreen() override;

    static std::unique_ptr<UIController> Create();

    int OnOpened() override;
    void Update(float dt) override;
    bool Close() override;
    void Build() override;
    std::string GetScreenFileName() const override { return kScreenFile; }

    // Play white with input; the login hint for a guest.
    void RefreshPlayButton() override;
    // Update waits for the online user id again.
    void ResetOnlineReady() override { onlineReady_ = false; }
    void Logout();
    void CloseSettingsPanel();
    void ClearClosePending() { closePending_ = false; }

    PanelState GetPanelState() const { return settingsPanelState_; }
    bool IsOnlineReady() const override { return onlineReady_; }
    bool ContinueSavedBand(std::string* why) override;
    SaveSlotProfiles& GetProfiles() { return profiles_; }
    CreditsPanel& GetCredits() { return credits_; }

    // "Build {0} ({1})": {0} and {1} become the two texts, any other
    // "{n}" stays as written.
    static std::string FormatWithTwoTexts(const std::string& pattern, const std::string& first,
                                          const std::string& second);

private:
    void RefreshSocialState();
    void OnLoginResult(int32_t result);
    void OnSocialLoginFinished(bool success);
    void OnLogoutFinished(bool success);
    void OnLogoutResult(int32_t code, const Gantry::AsciiString& status, const std::string& merge);

    void OnPlayButton(ComponentButtonPush*);
    void OnPlaySound(ComponentButtonPush*);
    void OnSocialButtonPressed(ComponentButtonPush*);
    void OnSettingsMenuButton(ComponentButtonPush*);
    void OnSupportButton(ComponentButtonPush*);
    void OnResetButton(ComponentButtonPush*);
    void OnLogoutButton(ComponentButtonPush*);
    void OnSoundMuteButton(ComponentButtonPush*);
    void OnMusicMuteButton(ComponentButtonPush*);
    void OnPrivacyPolicyButton(ComponentButtonPush*);
    void OnSettingsPanelAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool& handled);
    void OnMessageWindowAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool& handled);
    void OnSettingChanged(const char* name);

    PanelState settingsPanelState_ = kPanelClosed;
    // Set by Build and OnOpened and changed nowhere: CloseSettingsPanel and
    // the panel's slide-out read it.
    PanelState secondPanelState_ = kPanelClosed;
    bool closePending_ = false;
    // The settings, credits, support and reset buttons act only while clear.
    bool buttonsGuard_ = false;
    bool onlineReady_ = false;
    bool settingsBound_ = false;
    SaveSlotProfiles profiles_;
    CreditsPanel credits_;
};

}  // namespace Tunemoor
