// The account popup of the front end, in one of three modes: the conflict
// between the device's band and the online account's band (keep one), the
// reset confirmation, and the login (Facebook, Google+ or skip). The popup
// is modal while open and its screen is dropped when it closes, so each
// opening binds its buttons afresh for its own mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/UI/UIController.h"

namespace Tunemoor {

class ComponentButtonPush;

class AccountsScreen : public UIController, public IAccountsScreen {
public:
    static constexpr const char* kScreen = "Accounts";
    static constexpr const char* kOnlineSaveName = "tunemoor0.xml";
    static constexpr int32_t kModalLayer = 1;

    AccountsScreen();
    ~AccountsScreen() override;
    static std::unique_ptr<UIController> Create();

    void Unload() override;
    int OnOpened() override;
    bool Close() override;
    void Build() override {}
    std::string GetScreenFileName() const override { return kScreen; }

    // Conflict mode: the device's band first, the online account's second.
    void SetAccounts(const std::string& first, const std::string& second) override;
    // Reset confirmation of the current band (the online save's band name).
    void PrepareResetConfirm() override;
    void PrepareLogin() override;

    bool IsConfirmMode() const { return confirmMode_; }
    bool IsLoginMode() const { return loginMode_; }
    bool KeepsFirst() const { return keepFirst_; }

private:
    void Unbind();
    void ShowConfirm();
    void OnKeepFirst(ComponentButtonPush*);
    void OnKeepSecond(ComponentButtonPush*);
    void OnConfirmOk(ComponentButtonPush*);
    void OnConfirmBack(ComponentButtonPush*);
    void OnCloseConflict(ComponentButtonPush*);
    void OnResetOk(ComponentButtonPush*);
    void OnResetBack(ComponentButtonPush*);
    void OnLoginButton(ComponentButtonPush* button);
    void OnLoginResult(int32_t result);
    void OnLoginSynced();
    void OnSkip(ComponentButtonPush*);
    void SetLoginButtonsInput(bool enabled);
    // Marks a press on a network's button, before its login starts.
    void OnLoginPress(ComponentButtonPush*);
    // The pressed network's button found the player linked already.
    void OnAlreadyLinked();

    std::string firstBandName_;
    std::string secondBandName_;
    bool keepFirst_ = false;
    bool confirmMode_ = false;
    bool loginMode_ = false;
    bool waitingForSync_ = false;
    // A press on a network is under way, and a login it started has failed
    // before the press could lock the choice, or it started none (the
    // player is linked already).
    bool inLoginPress_ = false;
    bool answeredInPress_ = false;
};

}  // namespace Tunemoor
