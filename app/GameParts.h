// The game object's view of the game systems it drives: the
// studio scene and layout, the main hub screen, the game's audio manager,
// the particles, scene actions, UI sequences, the sprite-frame cache and the
// UI start-up. The game calls them through this interface only; the binary
// plugs StartupParts in, tests plug recording stand-ins.
#pragma once

#include <cstdint>
#include <string>

namespace Tunemoor {

class IGameAudio;

class GameParts {
public:
    virtual ~GameParts() = default;

    // UI start-up: design size, UI project, fonts, component registration.
    virtual void InitGameUI() = 0;
    virtual void AddSpriteFramesWithFile(const char* name) = 0;

    // Studio.
    virtual void CreateStudioLayout(const char* layoutFile, const char* nodesFile) = 0;
    // Creates the scene over the layout, initialises it and appends it to the
    // pointer dispatcher's listeners.
    virtual void CreateStudioScene() = 0;
    virtual bool HasStudioScene() const = 0;
    virtual void UpdateStudioScene(float dt) = 0;
    virtual void RenderStudioScene() = 0;

    // Main hub screen.
    virtual void CreateMainGameScreen() = 0;
    virtual bool HasMainGameScreen() const = 0;
    virtual void PrebuildScreen(int32_t index) = 0;
    // Builds the hub once and subscribes it to the studio's selection.
    virtual void BuildMainGameScreen() = 0;
    // Opens the start screen.
    virtual void StartMainGameScreen() = 0;
    virtual void CloseFrontEnd() = 0;
    virtual bool IsStartScreenOpen() const = 0;
    // Open, and no longer waiting for the online user.
    virtual bool IsStartScreenSettled() const = 0;
    virtual void RefreshStartScreen() = 0;
    // The start screen goes on with the saved band as PLAY would; false with
    // the reason when there is none.
    virtual bool ContinueSavedBand(std::string* why) = 0;
    // A restored tutorial starts with no hint waiting.
    virtual void ClearQueuedHints() = 0;
    // The frame loop stopped (the application went to the background). A
    // pending state refresh has not yet applied the time away, so the time
    // stamp must stay as it is.
    virtual void PauseMainGameScreen(bool refreshPending) = 0;
    // Cancels the local notifications.
    virtual void ResumeMainGameScreen() = 0;
    virtual void UpdateMainGameScreen(float dt) = 0;
    virtual void RefreshCashCounter() = 0;
    virtual void SetDeepLinkTarget(const char* screen, const char* highlightItem) = 0;
    virtual void CloseAccountsPopup() = 0;
    // The account-conflict popup with the two accounts' band names.
    virtual void ShowAccountConflict(const std::string& first, const std::string& second) = 0;
    virtual void CloseWaitingIndicator() = 0;

    // Audio manager.
    virtual void CreateAudioManager() = 0;
    virtual void DestroyAudioManager() = 0;
    virtual void UpdateAudioManager(float dt) = 0;
    virtual void MuteMusic() = 0;
    virtual void UnmuteMusic() = 0;
    // The game model's way to the audio manager; null while there is none.
    virtual IGameAudio* GetGameAudio() = 0;

    // Scene actions, UI sequences and particles.
    virtual void UpdateActions(float dt) = 0;
    virtual void UpdateUISequences(float dt) = 0;
    virtual void UpdateParticles(float dt) = 0;
    virtual void DrawParticles(int32_t layer) = 0;
    // Drops the scene nodes that actions and UI sequences keep, so that
    // their labels' text blocks go before the fonts at shutdown.
    virtual void ReleaseSceneNodes() = 0;

    // Player state and cloud.
    virtual void SyncWithCloud() = 0;
    // The player state starts over (a new game, a load, a dropped save): the
    // hub's sales tickers let go of their songs before the game model drops
    // the old game's songs from the charts.
    virtual void ForgetSalesTickers() = 0;
};

}  // namespace Tunemoor
