// The parts the binary plugs into the game object: the game UI start-up, the
// scene's actions, the UI sequences, the particles and the audio manager. The
// studio and the hub keep GameParts' empty defaults until their own parts are
// built.
#pragma once

#include <memory>

#include "Source/App/GameParts.h"
#include "Source/App/StudioStage.h"

namespace Tunemoor {

class StartupParts : public GameParts {
public:
    explicit StartupParts(const GameCamera* camera = nullptr) : studio_(camera) {}

    void InitGameUI() override;

    void CreateStudioLayout(const char* layoutFile, const char* nodesFile) override {
        studio_.CreateLayout(layoutFile, nodesFile);
    }
    void CreateStudioScene() override { studio_.CreateScene(); }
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

private:
    // The manager exists between Create and Destroy; updates outside that
    // span must not bring it back.
    bool audioCreated_ = false;
    StudioStage studio_;
};

}  // namespace Tunemoor
