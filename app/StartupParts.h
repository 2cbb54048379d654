// The parts the binary plugs into the game object: the game UI start-up, the
// studio, the scene's actions, the UI sequences, the particles, the audio
// manager and the main hub screen with its sharing.
#pragma once

#include <memory>

#include "app/GameParts.h"
#include "app/LiveScreenSharing.h"
#include "app/StudioStage.h"

namespace Tunemoor {

class HubStudioLink;
class MainGameScreen;

class StartupParts : public GameParts {
public:
    explicit StartupParts(GameCamera* camera = nullptr);

    void InitGameUI() override;
    // The loading stages' sheets go into the engine's sprite-frame cache,
    // where the screens and the studio look their frames up by name. A
    // stage registers its sheet's frames; the sheet's pixels are read when a
    // draw first needs them, or after loading, one sheet per frame.
    void AddSpriteFramesWithFile(const char* name) override;

    void CreateStudioLayout(const char* layoutFile, const char* nodesFile) override {
        studio_.CreateLayout(layoutFile, nodesFile);
    }
    void CreateStudioScene() override;
    bool HasStudioScene() const override { return studio_.HasScene(); }
    void UpdateStudioScene(float dt) override { studio_.Update(dt); }
    void RenderStudioScene() override { studio_.Render(); }

    void CreateAudioManager() override;
    void DestroyAudioManager() override;
    void UpdateAudioManager(float dt) override;
    void MuteMusic() override;
    void UnmuteMusic() override;
    IGameAudio* GetGameAudio() override;

    void UpdateActions(float dt) override;
    void UpdateUISequences(float dt) override;
    // The particle manager does nothing until the UI start-up has loaded it.
    void UpdateParticles(float dt) override;
    void DrawParticles(int32_t layer) override;
    void ReleaseSceneNodes() override;

    // The main hub, created at its loading stage and kept to the end.
    void CreateMainGameScreen() override;
    bool HasMainGameScreen() const override { return hub_ != nullptr; }
    void PrebuildScreen(int32_t index) override;
    void BuildMainGameScreen() override;
    void StartMainGameScreen() override;
    void CloseFrontEnd() override;
    bool IsStartScreenOpen() const override;
    bool IsStartScreenSettled() const override;
    void ClearQueuedHints() override;
    void PauseMainGameScreen(bool refreshPending) override;
    void ResumeMainGameScreen() override;
    void SetDeepLinkTarget(const char* screen, const char* highlightItem) override;
    void UpdateMainGameScreen(float dt) override;
    void RefreshStartScreen() override;
    bool ContinueSavedBand(std::string* why) override;
    // The counters follow the model's currency events; nothing to poll.
    void RefreshCashCounter() override {}
    void CloseAccountsPopup() override;
    void ShowAccountConflict(const std::string& first, const std::string& second) override;
    void CloseWaitingIndicator() override;
    void SyncWithCloud() override;
    void ForgetSalesTickers() override;
    MainGameScreen* GetMainGameScreen() const { return hub_.get(); }
    StudioScene* GetStudioScene() const { return studio_.GetScene(); }

    ~StartupParts() override;

private:
    // The hub and the studio scene reach each other once both exist (the
    // hub comes first, at its loading stage); null unplugs both ways.
    void LinkHubAndStudio(bool linked);
    // Plugs the hint controller into the hub, the model and the rules; false unplugs.
    void PlugHintController(bool plugged);
    // Plugs the contextual menu into the hub and the studio; false unplugs.
    void PlugContextualMenu(bool plugged);

    // The manager exists between Create and Destroy; updates outside that
    // span must not bring it back.
    bool audioCreated_ = false;
    LiveScreenSharing sharing_;
    std::unique_ptr<MainGameScreen> hub_;
    std::unique_ptr<HubStudioLink> link_;
    StudioStage studio_;
};

}  // namespace Tunemoor
