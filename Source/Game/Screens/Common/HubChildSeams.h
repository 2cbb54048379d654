// What the hub asks of the children it opens from the families above it:
// the store, the solo challenge, the front end's start, login and accounts
// screens, the band manager and the training screen. The hub creates each
// child through the makers HubScreens installs, opens it by its HubChild id
// and reaches it only by casting it to the interface here that it
// implements; a plain child (PendingScreen) implements none and is
// skipped. The store reaches the solo challenge the
// same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tunemoor {

class MusicianHandle;
class UIController;

// The store: its openings and the modes the hub's HUD follows.
class IStoreScreen {
public:
    virtual ~IStoreScreen() = default;
    // The next opening shows the category's page with the item in view.
    virtual void OpenOnCategory(const std::string& category, const std::string& item) = 0;
    // The arrived import announced, pushed under the hub.
    virtual void OpenForImportArrived(const std::string& item, UIController* hub) = 0;
    // The unlock announced, pushed under the band manager (it stays below).
    virtual void OpenForUnlock(const std::string& item, UIController* bandManager) = 0;
    virtual void OnPurchasesRestored() = 0;
    // The new-item badges by the back end's inventory of now.
    virtual void RefreshNewItemBadges() = 0;
    virtual bool IsStoreOpen() const = 0;
    virtual bool IsImportArrivedMode() const = 0;
    virtual bool IsUnlockMode() const = 0;
    // Hides the announcement popup if it shows.
    virtual void HideAnnouncement() = 0;
};

// The solo challenge: its openings, the song's solo window and the solo game.
class ISoloScreen {
public:
    virtual ~ISoloScreen() = default;
    // The hub the panel opens under when it is opened without a parent.
    virtual void SetHub(UIController* hub) = 0;
    virtual void OpenForFirstAvailable() = 0;
    // Null: the musician of the last opening, else the first who may solo.
    virtual void OpenForMusician(MusicianHandle* musician) = 0;
    virtual int32_t GetSolosLeft() const = 0;
    // Someone has soloed in the current solo window.
    virtual bool HasAnySoloed() const = 0;
    virtual void ResetSoloedMusicians() = 0;
    virtual void CloseSoloWindow() = 0;
    virtual bool IsSoloActive() const = 0;
    virtual bool IsSoloPausedByShop() const = 0;
    virtual int32_t GetInspiradoTapsUsed() const = 0;
    virtual void OpenShopInspirado() = 0;
    virtual void StartSolo() = 0;
    virtual void OnMusicianDidStartSolo() = 0;
    virtual void EndSoloCleanup() = 0;
    // The panel's OK takes touches (held off while the first solo's hint shows).
    virtual void EnableOkButton() = 0;
};

// The start screen's wait for the online user.
class IStartScreen {
public:
    virtual ~IStartScreen() = default;
    // The screen waits for the online user id again.
    virtual void ResetOnlineReady() = 0;
    virtual bool IsOnlineReady() const = 0;
    // Goes on with the saved band the way a player's PLAY (and, with the
    // local saves, the band's slot) would; false, with the reason in `why`,
    // when there is no saved band to go on with.
    virtual bool ContinueSavedBand(std::string* why) = 0;
    // The play button takes touches again, white.
    virtual void RefreshPlayButton() = 0;
};

// The login screen's choice of the starter band.
class IStarterBandChoice {
public:
    virtual ~IStarterBandChoice() = default;
    virtual void ShowStarterBandChoice(const std::vector<MusicianHandle*>& candidates) = 0;
};

// The accounts popup's conflict between the device's band and the online one.
class IAccountsScreen {
public:
    virtual ~IAccountsScreen() = default;
    virtual void SetAccounts(const std::string& first, const std::string& second) = 0;
    // Reset confirmation of the online save's band.
    virtual void PrepareResetConfirm() = 0;
    // The sign-in offer (Facebook, Google+ or skip).
    virtual void PrepareLogin() = 0;
};

// The band manager's hold on the contacts' hire countdowns.
class IHireTimerHolder {
public:
    virtual ~IHireTimerHolder() = default;
    virtual bool HoldsHireTimers() const = 0;
};

// A child that forgets the last game's musicians when the hub resets.
class IHubResetScreen {
public:
    virtual ~IHubResetScreen() = default;
    virtual void ResetForHub() = 0;
};

}  // namespace Tunemoor
