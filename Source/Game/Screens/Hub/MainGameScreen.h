// The main hub: the studio view with the counters along the top
// ("PlayerAttributes") and the game controls along the bottom ("mainscreen").
// It creates every other screen controller once, opens them as its
// children and, by each child's screen id, pauses the game model, switches
// the music, hides its HUD and queues popups one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandModelSeams.h"
#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/HubButtons.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubHud.h"
#include "Source/Game/Screens/Hub/HubNotifications.h"
#include "Source/Game/Screens/Hub/HubPickups.h"
#include "Source/Game/Screens/Hub/HubSongFlow.h"
#include "Source/Game/Screens/Hub/HubWidgets.h"
#include "Source/Game/Screens/Hub/SalesTickers.h"
#include "Source/Game/UI/UIController.h"

namespace Tunemoor {

class BandModel;
class HintController;
class Mp3Slot;
class UISequence;

// The controllers the hub owns, in the order it creates them.
enum class HubChild : int32_t {
    Login,
    SongSettings,
    Shop,
    AwardPopup,
    AssignMusicians,
    SongComplete,
    SongSalesComplete,
    Challenge,
    Training,
    Info,
    Mp3Slot,
    Start,
    BandManager,
    Quests,
    SongCharts,
    RoyaltiesPopup,
    DrinkAction,
    RetentionRewards,
    ViralEvents,
    Accounts,
};
constexpr size_t kHubChildCount = 20;

// Makes one owned controller; a child without a maker, or whose maker gives
// none, is a PendingScreen with the child's real id.
using HubChildMaker = std::unique_ptr<UIController> (*)();

struct HubChildInfo {
    HubChild child;
    uint32_t screenId;
    const char* name;
};
const HubChildInfo& GetHubChildInfo(HubChild child);

class MainGameScreen : public UIController,
                       public GameEventListener,
                       public IMainGameScreen,
                       public IScreenHost {
public:
    static constexpr const char* kSequenceName = "MainGameScreen";
    static constexpr const char* kHudScreen = "PlayerAttributes";
    static constexpr const char* kMainScreen = "mainscreen";

    explicit MainGameScreen(const ScreenSeams& seams,
                            const std::array<HubChildMaker, kHubChildCount>& makers = {});
    ~MainGameScreen() override;

    void SetSeams(const ScreenSeams& seams);
    // The hub's own UI sequence (the fan hint plays on it).
    UISequence* GetSequence() const { return sequence_; }

    // ---- controller ----
    int OnOpened() override;
    void Update(float dt) override;
    int PushChild(UIController* child) override;
    void OnChildOpening(UIController* child) override;
    void OnChildClosing(UIController* child) override;
    void Build() override;

    // ---- event bus ----
    void OnGameEvent(const GameEvent* event) override;

    // ---- children ----
    void OpenChild(UIController* child);
    bool IsChildOpenOrQueued(UIController* child) const;
    bool HasOpenChild() const { return !HasNoChildren(); }
    UIController* GetTopControllerPointer() const;
    UIController* GetChild(HubChild child) const { return children_[static_cast<size_t>(child)].get(); }
    const std::vector<UIController*>& GetPendingPopups() const { return pendingPopups_; }
    // 0 hint controller (not built here), 1 Login, 2 start screen, 3 context
    // menu (not built here), 4 drink action, 5 song slot; others nothing.
    void PrebuildScreen(int32_t kind);
    // The contextual menu and the hint controller open under the hub
    // without being owned by it; their owners hand them in.
    void SetUnownedControllers(UIController* contextualMenu, HintController* hintController);
    HintController* GetHintController() const { return hintController_; }

    // ---- HUD pieces ----
    void ShowHud() { hud_.ShowHud(); }
    void ShowBlackout() { hud_.ShowBlackout(); }
    // The counters slide out or in; while in, a pickup leaves them there.
    void HideMenuButtons() {
        hud_.HideMenuButtons();
        pickups_.SetCountersShown(false);
    }
    void ShowEnergyDrinkCounter() {
        hud_.ShowEnergyDrinkCounter();
        pickups_.SetCountersShown(true);
    }
    void SetHudEnabled(bool enabled) { hud_.SetHudEnabled(enabled); }
    void PlayHudEntrance() { hud_.PlayHudEntrance(); }
    bool IsHudEntrancePending() const { return hudEntrancePending_; }
    HubHud& GetHud() { return hud_; }

    // ---- reset ----
    // After a load or a new game: tickers, hints, popups, slider and
    // children go; the song settings closing in it add no song.
    void ResetHub();
    bool IsResetting() const { return resetting_; }
    // The model's game reset: hints, the hub, the pickups, then the HUD.
    void OnGameReset();

    // ---- game flow ----
    HubSongFlow& GetSongFlow() { return songFlow_; }
    void AddNotice(const HubNotice& notice) { songFlow_.GetNotices().Add(notice); }
    void ReleaseNotices(int32_t hold) { songFlow_.GetNotices().Release(hold); }
    // The room's passing effects go first, then the notices held for it.
    void ResumeNotices();
    void ClearStudioHint() { studioHint_ = 0; }
    void SetSoloNudgeTimer(float seconds) { soloNudgeTimer_ = seconds; }
    float GetSoloNudgeTimer() const { return soloNudgeTimer_; }
    // Null while the song slot is a stand-in.
    Mp3Slot* GetSongSlot() const;
    void ShowSongSlotRaised();
    // The solo screen, told that it opens under this hub; null while a stand-in.
    ISoloScreen* GetSoloScreen();
    // The studio's solo intro has ended: the game starts.
    void StartSolo();
    // The challenge alert's check (every 31st frame and from ShowHud).
    void CheckChallengeAlert() { buttons_.CheckChallengeAlert(); }

    // ---- parts built beside the hub (null: skipped) ----
    IHubTickers* GetTickers() { return &tickers_; }
    // The hint name a deep link's "highlightItem" asked for, for the hint
    // controller's "[ITEM]".
    void HandSpecialItemToHints(const std::string& itemName);
    HubButtons& GetButtons() { return buttons_; }

    // ---- notifications, returning players, rate prompt ----
    // False while a state refresh waits: the time away is not applied yet.
    void OnEnterBackground(bool stampTime = true) { notifications_.OnEnterBackground(stampTime); }
    void CancelLocalNotifications() { notifications_.CancelLocalNotifications(); }
    void ScheduleRatePrompt() { notifications_.ScheduleRatePrompt(); }
    HubNotifications& GetNotifications() { return notifications_; }
    // A deep link's screen and item, both kept (none: empty); the item names the hint.
    void QueueSpecialItemHint(const char* screen, const char* highlightItem) {
        buttons_.QueueSpecialItemHint(screen != nullptr ? screen : "",
                                      highlightItem != nullptr ? highlightItem : "");
    }

    // ---- entry points ----
    void OpenShop(const char* category, const char* item, UIController* parent);
    void OpenShopDrinks(UIController* parent) { OpenShop("drink", "", parent); }
    void OpenShopInspirado(UIController* parent) { OpenShop("inspirado", "", parent); }
    void OpenShopCoins(UIController* parent) { OpenShop("coin", "", parent); }
    void OpenShopCharacters(UIController* parent) { OpenShop("characters", "", parent); }
    // The store for an unlock, pushed over the band manager (it stays below).
    void OpenShopForUnlock(const std::string& item);
    void UpdateShopBadges();
    bool IsShopOpen() const;
    void ShowAssignHandHintNow();
    bool IsAssignTouchActive() const;
    // The solo panel's OK takes touches again after the first solo's hint.
    void EnableSoloOkButton();
    // The shared contextual menu goes with the hub.
    void DestroyContextualMenu();
    void OpenRoyaltiesPopup();
    // Pushes the band manager unless it is open (the band button, the quests' hire route).
    void OpenBandManager();
    void CloseFrontEnd();

    // ---- what the studio scene asks of the hub (through HubStudioLink) ----
    // A tapped musician: the contextual menu opens beside its actor's
    // rectangle in the room (min x, min y, max x, max y) when it offers
    // something; one already showing closes first.
    void OpenContextualMenu(const float actorRect[4], MusicianHandle* musician);
    MusicianHandle* GetContextMusician() const { return contextMusician_; }
    void CloseContextualMenuIfOpen();
    // Either sliding HUD panel (counters, game controls) plays "slideIn" or "slideOut".
    bool IsHudSliding() const;
    // 0: the inspirado counter shows its value now; later: queued.
    void ShowInspiradoGain(float delaySeconds) { counters_.RefreshInspiradoCounter(delaySeconds); }
    // The inspirado button's centre in UI design units; false while it is not
    // on screen (not built, switched off, or under a sub-screen).
    bool FindInspiradoIcon(Gantry::Vector2& uiPoint) const;
    const ScreenSeams& GetSeams() const override { return seams_; }

    HubCounters& GetCounters() { return counters_; }
    HubWidgets& GetWidgets() { return widgets_; }
    SalesTickers& GetSalesTickers() { return tickers_; }
    HubPickups& GetPickups() { return pickups_; }

    // The main-screen part of what loading and saving ask of the game.
    void RefreshStartScreen();
    void RefreshStartPlayButton();
    void ShowAccountConflict(const std::string& first, const std::string& second);
    // The accounts popup, built once, in its reset confirmation or its sign-in offer.
    void ShowAccountsResetConfirm();
    void ShowAccountsLogin();
    // The spinner the hub shows while a merge runs.
    void CloseWaitingIndicator();
    // A finished merge takes the accounts popup away, whatever it showed.
    void CloseAccountsPopup();
    void ClearQueuedHints();

    // ---- IMainGameScreen ----
    void ReturnToHubAfterReply() override;
    void ShowStarterBandChoice(const std::vector<MusicianHandle*>& candidates) override;
    void QueuePopup(const HubPopupRequest& popup) override;
    void ShowChartEvent(const std::string& textKey, SongRecord* song, MusicianHandle* musician,
                        ChartEvent* event) override;
    void AddPendingCounterAmount(SongRecord* song, int32_t amount) override;
    void CloseShop() override;
    void ShowImportArrived(const std::string& itemName) override;
    bool IsImportNoticeSuppressed() override;
    bool HoldsDeliveries() override;
    bool IsHubIdle() override;
    bool IsHireTimerRunning() override;
    bool IsPopupShowing() override;
    bool IsStartScreenOpen() override;
    // The start screen is open and done waiting for the online user: it
    // came in, or the screen gave up and offers the local slots.
    bool IsStartScreenSettled() const;
    // The start screen goes on with the saved band (see IStartScreen).
    bool ContinueSavedBand(std::string* why);
    intptr_t GetTopController() override;
    void OnPurchasesRestored() override;
    void OnLoadStarted() override { ResetHub(); }
    // The load's set-up reaches the hub through the model's events; the HUD
    // shown when the front end closed, before the save was read, is shown
    // again for the loaded game's tutorial step; one on screen takes the
    // step where it stands.
    void OnGameLoaded() override;
    // The tutorial's steps show through the hints; the hub keeps no step of its own.
    void OnTutorialStep(int32_t) override {}
    // After a solo game, asked by the model: the solo screen forgets its
    // musician and restores the studio; the store takes down its announcement.
    void CleanUpAfterSolo() override;

    // Program-wide frame counter pacing the challenge alert.
    static int32_t& FrameCounter();
    static void ResetFrameCounterForTests() { FrameCounter() = 0; }

private:
    static constexpr int32_t kFramesPerAlertCheck = 31;

    void OnCurrencyChanged(uint32_t mask, BandModel* model, intptr_t silent);
    void OnPhaseChanged(uint32_t phase, uint32_t previous, BandModel* model, intptr_t flag);
    void OnRoyaltiesPaid(const BandModel::RoyaltyPayment& payment);
    void OnGameResetEvent(BandModel* model, intptr_t flag);
    void OnBandListChanged(const std::vector<MusicianHandle*>& band, BandModel* model, intptr_t flag);
    void OnSongsCharted(const std::vector<SongRecord*>& songs, BandModel* model, intptr_t flag);
    void OnSalesFinished(SongRecord* song, BandModel* model, intptr_t flag);
    void OnAchievementEnded(Gantry::Component* banner, const Gantry::AsciiString& animation, bool& handled);
    void OnSettingChanged(const char* name);
    void OpenNextPopup();
    bool IsIdlePhase(uint32_t phase) const;
    bool IsChild(const UIController* controller, HubChild child) const {
        return controller == GetChild(child);
    }
    void PlaySongOrMenuMusic(bool quiet, bool openingScreen);

    ScreenSeams seams_;
    UISequence* sequence_ = nullptr;
    std::array<std::unique_ptr<UIController>, kHubChildCount> children_;
    UIController* contextMenu_ = nullptr;
    MusicianHandle* contextMusician_ = nullptr;
    HintController* hintController_ = nullptr;
    HubCounters counters_;
    HubWidgets widgets_;
    HubHud hud_;
    HubButtons buttons_;
    HubNotifications notifications_;
    HubSongFlow songFlow_;
    HubPickups pickups_{counters_};
    SalesTickers tickers_;
    float soloNudgeTimer_ = 0.0f;
    bool skipChartsAfterSongComplete_ = false;
    bool hudEntrancePending_ = true;
    bool bandHasMembers_ = false;
    int32_t studioHint_ = 0;
    std::vector<UIController*> pendingPopups_;
    bool resetting_ = false;
    // The store opened over the HUD without taking it away (an import or an
    // unlock announced): its closing has nothing to bring back. The store
    // button's slider cannot tell: the tutorial puts it at y 0 for good.
    bool shopOpenedOverHud_ = false;
};

// The hub a screen opened under, or null: the host the shared steps find
// (PopupSteps::HostOf, FrontEnd::HostOf), as the hub.
namespace PopupSteps {
MainGameScreen* HubOf(const UIController& popup);
}
namespace FrontEnd {
MainGameScreen* HubOf(const UIController* controller);
}

}  // namespace Tunemoor
