// The game's studio: the room built from its two files and the studio scene
// over it, plugged into the band model, the pointer dispatcher and the
// hint markers' camera.
#pragma once

#include <memory>

#include "Source/Game/Scene/StudioPointerInput.h"
#include "Source/Game/Scene/StudioScene.h"

namespace Tunemoor {

class GameCamera;

class StudioStage {
public:
    explicit StudioStage(const GameCamera* camera) : camera_(camera) {}
    ~StudioStage();
    StudioStage(const StudioStage&) = delete;
    StudioStage& operator=(const StudioStage&) = delete;

    void CreateLayout(const char* layoutFile, const char* nodesFile);
    void CreateScene();
    bool HasScene() const { return static_cast<bool>(scene_); }
    void Update(float dt);
    void Render();
    StudioScene* GetScene() const { return scene_.Get(); }

private:
    const GameCamera* camera_;
    std::unique_ptr<StudioRoom> room_;
    Gantry::SmartPtr<StudioScene> scene_;
    std::unique_ptr<StudioPointerInput> input_;
};

}  // namespace Tunemoor
