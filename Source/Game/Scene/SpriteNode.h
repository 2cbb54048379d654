// A scene node that shows one sprite frame as a textured, rotated quad and
// plays frame animations.
#pragma once

#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/SceneNode.h"
#include "engine/render/UIVertex.h"

namespace Gantry {
class Texture;
}

namespace Tunemoor {

class SpriteNode : public SceneNode {
public:
    // rotation × this gives the 16-bit angle (not quite -65536 / 360).
    static constexpr int32_t kAngleFactor = -182;
    static constexpr int kTriangleFan = 5;

    SpriteNode() = default;
    ~SpriteNode() override;

    void Update(float dt) override;
    void DrawContent() override;
    void DrawDebugMarker() override;
    void SetAnimationTime(float t) override;
    float GetAnimationTime() const override;
    virtual bool IsSyncedToParent() const { return syncToParent_; }

    void SetSpriteFrame(Gantry::SpriteFrame* frame);
    void SetSpriteFrameByName(const char* name);
    void SetAnimation(Animation* animation);
    bool PlayAnimation(const char* name);
    void SetAnimationByName(const char* name);
    void SetFrameIndex(int32_t index);
    void RandomizeAnimationPhase();
    // minX, minY, maxX, maxY of the quad; a sprite without texture gives its
    // position as an empty box.
    void GetQuadBounds(float bounds[4]);

    // Rebuilds the four vertices from worldMatrix (done before each draw).
    void UpdateQuad();
    const Gantry::UIVertex* GetVertices() const { return vertices_; }

    void SetSyncToParent(bool sync) { syncToParent_ = sync; }
    Animation* GetAnimation() const { return animation_.Get(); }
    int32_t GetFrameIndex() const { return frameIndex_; }
    Gantry::SpriteFrame* GetSpriteFrame() const { return frame_.Get(); }
    Gantry::Texture* GetTexture() const { return texture_.Get(); }

private:
    struct QuadGeometry {
        float cx, cy, w, h;
    };
    void ApplySpriteFrame(Gantry::SpriteFrame* frame);
    void AdvanceAnimation(float dt);
    // Steps 4-7 of an advance: find the frame for animationTime and show it.
    void ShowFrameForTime(bool withSound);
    QuadGeometry GetQuadGeometry() const;

    Gantry::SmartPtr<Gantry::Texture> texture_;
    float texCoords_[4] = {0, 0, 1, 1};
    float textureSize_[2] = {1, 1};
    Gantry::SmartPtr<Gantry::SpriteFrame> frame_;
    Gantry::UIVertex vertices_[4];
    float frameOffset_[2] = {0, 0};
    // Counted: unloading a file must not free what a sprite still plays.
    Gantry::SmartPtr<Animation> animation_;
    float animationTime_ = 0.0f;
    int32_t frameIndex_ = -1;
    bool syncToParent_ = false;
};

}  // namespace Tunemoor
