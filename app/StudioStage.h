// The game's studio: the room built from its two files and the studio scene
// over it, plugged into the band model, the pointer dispatcher, the hint
// markers' camera and the hub's HUD.
#pragma once

#include <memory>

#include "Source/Game/Scene/StudioPointerInput.h"
#include "Source/Game/Scene/StudioScene.h"

namespace Tunemoor {

class GameCamera;

class StudioStage {
public:
    explicit StudioStage(GameCamera* camera) : camera_(camera) {}
    ~StudioStage();
    StudioStage(const StudioStage&) = delete;
    StudioStage& operator=(const StudioStage&) = delete;

    void CreateLayout(const char* layoutFile, const char* nodesFile);
    void CreateScene();
    // The hub's side of the studio's seams; kept for a scene made later,
    // null unplugs.
    void SetHubSeams(IStudioHud* hud, IHintMarkers* markers);
    bool HasScene() const { return static_cast<bool>(scene_); }
    void Update(float dt);
    void Render();
    StudioScene* GetScene() const { return scene_.Get(); }

private:
    GameCamera* camera_;
    std::unique_ptr<StudioRoom> room_;
    Gantry::SmartPtr<StudioScene> scene_;
    std::unique_ptr<StudioPointerInput> input_;
    IStudioHud* hud_ = nullptr;
    IHintMarkers* markers_ = nullptr;
};

}  // namespace Tunemoor
