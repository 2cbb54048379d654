// The game's application object: the one object the platform shell creates
// and drives. It mounts the game's file systems, starts the engine's
// services, shows the "loading" screen, builds the game's long-lived parts
// over the first updates (one loading stage per update, so the bar moves),
// and from then on runs the whole game's update and render.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <json/value.h>

#include "Source/Game/Model/BandModelSaveHost.h"
#include "Source/Game/Model/BandModelSeams.h"
#include "Source/Game/Model/RulesReporters.h"
#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/PointerDispatcher.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/State/SaveFolderLock.h"
#include "Source/Game/State/SongRecord.h"
#include "app/GameAnalyticsInfo.h"
#include "app/HttpGiftCodeRedeemer.h"
#include "engine/core/Time.h"
#include "engine/platform/app/GantryGame.h"
#include "engine/platform/events/Notifications.h"
#include "engine/services/users/AccountMerge.h"

namespace Gantry {
struct InputEvent;
class InputUIHook;
class ITimeService;
class User;
class UserStore;
struct UserSlot;
}  // namespace Gantry

class GameCloud_Orbwire;
class GameCloudUser_Orbwire;

namespace Tunemoor {

// The game's reaction to a local notification the user opened.
void OnLocalNotificationPayload(const Json::Value& userInfo);

// At launch: reports the game's own local notification the player opened to
// start the game, or logs that the game was launched normally.
class LocalNotificationHandler {
public:
    // userInfo: the notification's user information; null without one.
    static void DidFinishLaunching(const Json::Value* userInfo);
};

class GameParts;
class GameUI;

class TunemoorGame : public Gantry::GantryGame, public BandModelSaveHost {
public:
    static constexpr int32_t kPointerStates = 16;
    // The UI layers Render draws, bottom to top, before the overlay.
    static constexpr int32_t kTopUILayer = 2;
    static constexpr int32_t kLoadingStageCount = 24;
    static constexpr int32_t kWaitForServerStage = 23;
    static constexpr float kMaxStep = 0.05f;
    static constexpr float kConnectionWatchdogSeconds = 45.0f;
    static constexpr float kMainMenuEventSeconds = 20.0f;
    static constexpr float kLoadingBarStart = 15.0f;
    static constexpr float kLoadingBarSpan = 287.0f;

    // Created on first call; also installed as the shell's game accessor.
    static TunemoorGame* GetInstance();
    // The current game object (null before one is made).
    static TunemoorGame* GetCurrent();
    // Tests: deletes the game so the next GetInstance makes a new one.
    static void DestroyForTests();

    TunemoorGame();
    ~TunemoorGame() override;

    // Where the parts and the UI are reached; the game does not own them.
    // Without both, or without the model's key bindings (Initialise installs
    // them), the game does not start (Start says so and stops).
    void SetParts(GameParts* parts);
    void SetUI(GameUI* ui);

    // GantryGame
    float GetContentScale() const override { return 2.0f; }
    const char* GetVersionString() const override { return "1.0.0"; }
    void MountFileSystems(const char* bundlePath, const char* documentsPath, const char* cachesPath) override;
    void Initialise(int32_t a, int32_t b) override;
    void Start(int32_t a, int32_t b) override;
    void Update(float dt) override;
    void Render(float dt) override;
    void Shutdown() override;
    void GetOnlineUserId() override;
    int32_t RequestStateRefresh() override;
    void RegisterComponentTypes() override;
    virtual void RegisterServiceProviders();
    // Hands the game model the engine's input bindings, for the keys it binds
    // when it is made; the bindings must be loaded first.
    static void InstallKeyBindings();

    // SaveHost
    void RequestReload() override { reloadPending_ = true; }
    std::string& RememberedOnlineId() override { return pausedOnlineId_; }
    std::string Translate(const char* key) override;
    bool IsStartScreenOpen() override;
    void RefreshStartScreen() override;
    void ClearQueuedHints() override;
    void ShowSaveProblem(const std::string& message) override;
    void ShowAccountConflict(const std::string& first, const std::string& second) override;
    void CloseWaitingIndicator() override;
    // A merge whose target user is gone is declined: there is no account to
    // merge into, and the device's progress stays as it is.
    void StartMerge(AccountMerge* merge) override;
    void DeclineMerge(AccountMerge* merge) override;
    // Null, with a log line, for a user the user store no longer holds.
    GameServices::CloudUser* MergeSourceUser(AccountMerge* merge) override;
    GameServices::CloudUser* MergeTargetUser(AccountMerge* merge) override;

    // Handlers.
    static void OnShouldAutorotate(int32_t orientation, bool* allow);
    void OnDidEnterBackground();
    // Writes what was played since the last save; nothing before a game is
    // loaded, so an empty state never replaces a save.
    void SaveProgress();
    void OnAnimationStopped();
    void OnAnimationStarted();
    void OnLocalNotification(const Json::Value& userInfo);
    void OnSettingChanged(const char* name);
    void OnDeepLink(const std::map<std::string, std::string>& parameters);
    void ApplyDeepLink();
    void OnPushNotification(const Gantry::NotificationPayload& payload) { (void)payload; }
    void OnPrimaryUserChanged(Gantry::UserStore* store, Gantry::UserSlot* slot);
    // The user store's merge handler and listener: an offered merge waits for
    // the next connected update; a finished one closes the accounts popup and
    // reaches the player state.
    static void OnUserStoreConflict(AccountMerge* merge);
    static void OnUserStoreMerged(void* sender, int result);
    void HandlePendingAccountConflict();
    // The player state's reset hook, installed while the game runs: the
    // hub's sales tickers let go of the old game's songs, then the model
    // drops them from the charts.
    static void OnPlayerStateReset(void* game);
    AccountMerge* GetPendingAccountConflict() const { return pendingAccountConflict_.Get(); }

    bool HasTranslation(const char* key);
    // Sharing texts: the link, and the Twitter and Facebook messages with the
    // song and band names in upper case ("{0}", "{1}"; higher placeholders stay).
    std::string GetShareUrl();
    std::string GetTwitterText(const char* songName);
    std::string GetFacebookText();
    // The share buttons: the song, under the given name when there is one,
    // posted through the provider's social service; nothing without one.
    void PostToFacebook(const SongRecord* song, const char* name);
    void PostToTwitter(const SongRecord* song, const char* name);
    void OnShareCompleted(int32_t result) { (void)result; }
    // Finishes the first reduced texture under way when it is ready and
    // started, and drops it from the cache; otherwise changes nothing.
    void ClearTextureCache();
    // The UI's screen size and the render device's viewport, in pixels.
    void SetUIScreenSize(int32_t width, int32_t height);

    bool IsLoaded() const { return loaded_; }
    // The start screen is open and has its online user, or gave up on it.
    bool IsStartScreenSettled();
    int32_t GetLoadingStage() const { return loadingStage_; }
    float GetConnectionWatchdog() const { return connectionWatchdog_; }
    bool IsRefreshPending() const { return refreshPending_; }
    bool IsReloadPending() const { return reloadPending_; }
    void SetPendingSaveName(const std::string& name) override { pendingSaveName_ = name; }
    const std::string& GetPendingSaveName() const { return pendingSaveName_; }
    const std::string& GetDocumentsPath() const { return documentsPath_; }
    const std::map<std::string, std::string>& GetDeepLinkParameters() const { return deepLinkParameters_; }
    SaveFolderLock::Result GetSaveFolderClaim() const { return saveLock_.GetResult(); }
    GameCamera& GetCamera() { return camera_; }
    const Gantry::FrameTimer& GetFrameTimer() const { return frameTimer_; }

private:
    // True once the parts and the UI are plugged in and Start found the
    // model's key bindings; otherwise the game neither starts, updates, draws
    // nor saves.
    bool IsPlugged() const { return parts_ != nullptr && ui_ != nullptr && !startRefused_; }
    // The merge user, when the user store still holds it.
    static Gantry::User* LiveMergeUser(AccountMerge* merge, bool source);
    void ReleaseUIHook();
    bool IsConnected();
    void UpdateLoading(float step);
    bool UpdateLoadingStages();
    void RunLoadingStage(int32_t stage);
    void StartServices();
    // Takes the registered providers down, last registered first.
    void StopServices();
    // One running copy per save folder: the folder's lock is taken here,
    // right after the mounts, before anything can save.
    void ClaimSaveFolder(const std::string& saveFolder);
    // The save-slot digit after the product name in "tunemoorN.xml"; -1 when none.
    static int32_t SlotOfSaveName(const std::string& name);

    // The game model's texts for the model, through the game's translations.
    class ModelTexts : public ITextLookup {
    public:
        explicit ModelTexts(TunemoorGame& game) : game_(game) {}
        std::string Translate(const std::string& key) override { return game_.Translate(key.c_str()); }

    private:
        TunemoorGame& game_;
    };

    PointerState pointerStates_[kPointerStates];
    std::string documentsPath_;
    GameCamera camera_;
    // Busy time per frame: the update starts it, the render ticks it.
    Gantry::FrameTimer frameTimer_;
    bool loaded_ = false;
    bool resetHookInstalled_ = false;
    // Start found no key bindings installed and stopped.
    bool startRefused_ = false;
    // A save was written and no frame has run since: it holds the last change.
    bool savedSinceLastFrame_ = false;
    int32_t loadingStage_ = 0;
    // Starts at the full count so the first bar update has no 0 / 0.
    int32_t loadingStageCount_ = kLoadingStageCount;
    float connectionWatchdog_ = 0.0f;
    bool refreshPending_ = false;
    bool reloadPending_ = false;
    std::string pendingSaveName_;
    SaveFolderLock saveLock_;  // held for the whole run
    std::string pausedOnlineId_;
    std::map<std::string, std::string> deepLinkParameters_;
    bool timeServiceLooked_ = false;
    Gantry::ITimeService* timeService_ = nullptr;
    float mainMenuTimer_ = 0.0f;
    GameParts* parts_ = nullptr;
    // The parts' audio seam as handed to the model in Start.
    IGameAudio* modelAudio_ = nullptr;
    GameUI* ui_ = nullptr;
    // The UI's input hook as installed in Start; taken out again at the end.
    Gantry::InputUIHook* uiHook_ = nullptr;
    BandModelLink modelLink_;
    GameAchievementReporter achievementReporter_;
    GameAnalyticsReporter currencyReporter_;
    // Made by Start, as the rules back end starts.
    std::unique_ptr<HttpGiftCodeRedeemer> giftCodes_;
    Gantry::SmartPtr<Gantry::UserSlot> primarySlot_;
    ModelTexts modelTexts_{*this};
    Tunemoor::GameAnalyticsInfo analyticsInfo_;
    // Owned by the user store, which may replace it before the next frame.
    AccountMergeRef pendingAccountConflict_;
    // The cloud views of a merge's two users, handed to the player state.
    // The player state's cloud, bank and user seams, over the online provider.
    std::unique_ptr<GameCloud_Orbwire> gameCloud_;
    std::unique_ptr<GameCloudUser_Orbwire> mergeSource_;
    std::unique_ptr<GameCloudUser_Orbwire> mergeTarget_;
};

}  // namespace Tunemoor
