// What the game object drives of the parts that later work builds: the
// studio scene and layout, the main hub screen, the game's audio manager,
// the particles, scene actions, UI sequences, the sprite-frame cache and the
// UI start-up. The game calls them through this interface; until a part
// exists, its calls do nothing (the defaults here), so the game starts,
// loads and runs headless. Each part plugs its real implementation in.
#pragma once

#include <cstdint>

namespace Tunemoor {

class IGameAudio;

class GameParts {
public:
    virtual ~GameParts() = default;

    // UI start-up: design size, UI project, fonts, component registration.
    virtual void InitGameUI() {}
    virtual void AddSpriteFramesWithFile(const char* name) { (void)name; }
    virtual void UpdateSpriteFrameCache(float dt) { (void)dt; }

    // Studio.
    virtual void CreateStudioLayout(const char* layoutFile, const char* nodesFile) {
        (void)layoutFile, (void)nodesFile;
    }
    // Creates the scene over the layout, initialises it and appends it to the
    // pointer dispatcher's listeners.
    virtual void CreateStudioScene() {}
    virtual bool HasStudioScene() const { return false; }
    virtual void UpdateStudioScene(float dt) { (void)dt; }
    virtual void RenderStudioScene() {}

    // Main hub screen.
    virtual void CreateMainGameScreen() {}
    virtual bool HasMainGameScreen() const { return false; }
    virtual void PrebuildScreen(int32_t index) { (void)index; }
    // Builds the hub once and subscribes it to the studio's selection.
    virtual void BuildMainGameScreen() {}
    // Opens the start screen.
    virtual void StartMainGameScreen() {}
    virtual void CloseFrontEnd() {}
    virtual bool IsStartScreenOpen() const { return false; }
    virtual void RefreshStartScreen() {}
    // A restored tutorial starts with no hint waiting.
    virtual void ClearQueuedHints() {}
    // The frame loop stopped (the application went to the background). A
    // pending state refresh has not yet applied the time away, so the time
    // stamp must stay as it is.
    virtual void PauseMainGameScreen(bool refreshPending) { (void)refreshPending; }
    // Cancels the local notifications.
    virtual void ResumeMainGameScreen() {}
    virtual void UpdateMainGameScreen(float dt) { (void)dt; }
    virtual void RefreshCashCounter() {}
    virtual void SetDeepLinkTarget(const char* screen, const char* highlightItem) {
        (void)screen, (void)highlightItem;
    }
    virtual void CloseAccountsPopup() {}

    // Audio manager.
    virtual void CreateAudioManager() {}
    virtual void DestroyAudioManager() {}
    virtual void UpdateAudioManager(float dt) { (void)dt; }
    virtual void MuteMusic() {}
    virtual void UnmuteMusic() {}
    // The game model's way to the audio manager; null while there is none.
    virtual IGameAudio* GetGameAudio() { return nullptr; }

    // Scene actions, UI sequences and particles.
    virtual void UpdateActions(float dt) { (void)dt; }
    virtual void UpdateUISequences(float dt) { (void)dt; }
    virtual void UpdateParticles(float dt) { (void)dt; }
    virtual void DrawParticles(int32_t layer) { (void)layer; }
    // Drops the scene nodes that actions and UI sequences keep, so that
    // their labels' text blocks go before the fonts at shutdown.
    virtual void ReleaseSceneNodes() {}

    // Player state and cloud.
    virtual void SyncWithCloud() {}
};

}  // namespace Tunemoor
