/*
 * Turns a sprite frame into four vertices and, while an animation is set, changes that frame over
 * time. Update advances the animation before the children update, so a child synced to this sprite
 * reads the new time in the same tick. Frame changes go through ApplySpriteFrame, which copies the
 * texture, coordinates and sizes that DrawContent later combines with the world matrix, so that
 * matrix must be current by then. An animation that runs out removes itself, and its last frame
 * stays visible.
 */
#include "Source/Game/Scene/SpriteNode.h"

#include <cmath>

#include "Source/Game/Scene/SceneRandom.h"
#include "engine/core/math/MathUtil.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Tunemoor {

using Gantry::SmartPtr;

SpriteNode::~SpriteNode() = default;

void SpriteNode::Update(float dt) {
    // Most sprites neither animate nor have children: no call for either,
    // and both are known from the node's first cache line.
    if (updatesItself_) AdvanceAnimation(dt);
    if (!children_.empty()) SceneNode::Update(dt);
}

void SpriteNode::SetSpriteFrame(Gantry::SpriteFrame* frame) {
    ApplySpriteFrame(frame);
}

// An unknown name leaves the current frame showing, while a null frame given to SetSpriteFrame
// clears the texture, so the sprite draws nothing.
void SpriteNode::SetSpriteFrameByName(const char* name) {
    SmartPtr<Gantry::SpriteFrame> frame = Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(name);
    if (frame) ApplySpriteFrame(frame.Get());
}

void SpriteNode::ApplySpriteFrame(Gantry::SpriteFrame* frame) {
    frame_ = frame;
    if (frame == nullptr) {
        texture_ = nullptr;
        return;
    }
    if (frame->texture.Get() != texture_.Get()) texture_ = frame->texture;
    textureSize_[0] = frame->textureSize[0];
    textureSize_[1] = frame->textureSize[1];
    for (int i = 0; i < 4; ++i) texCoords_[i] = frame->texCoords[i];
    SetContentRect(0, 0, frame->fullSize[0], frame->fullSize[1]);
    frameOffset_[0] = frame->offset[0];
    frameOffset_[1] = frame->offset[1];
}

void SpriteNode::SetAnimation(Animation* animation) {
    animation_ = animation;
    SetUpdatesItself(animation_ != nullptr);
    animationTime_ = 0.0f;
    // With -1 no frame counts as shown yet, so the advance by zero below puts up a picture at once
    // instead of waiting for the next update.
    frameIndex_ = -1;
    AdvanceAnimation(0.0f);
}

bool SpriteNode::PlayAnimation(const char* name) {
    SmartPtr<Animation> animation = AnimationManager::GetInstance().FindAnimation(name);
    if (!animation) return false;
    SetAnimation(animation.Get());
    return true;
}

void SpriteNode::SetAnimationByName(const char* name) {
    PlayAnimation(name);
    if (animation_ && !animation_->frames.empty()) ApplySpriteFrame(animation_->frames[0].spriteFrame.Get());
}

void SpriteNode::SetFrameIndex(int32_t index) {
    if (!animation_) return;
    frameIndex_ = index;
    if (index >= 0 && index < static_cast<int32_t>(animation_->frames.size()))
        ApplySpriteFrame(animation_->frames[index].spriteFrame.Get());
}

void SpriteNode::RandomizeAnimationPhase() {
    if (!animation_) return;
    frameIndex_ = 0;
    // A draw of 2^30 starts halfway: an animation of 2 seconds begins at 1.0. The picture itself
    // changes only on a later advance.
    animationTime_ = static_cast<float>(animation_->TotalDuration() * SceneRand() * (1.0 / 2147483648.0));
}

void SpriteNode::AdvanceAnimation(float dt) {
    if (!animation_) return;
    // A single frame needs no clock: its time stands still, its sound is not played and the
    // animation does not run out.
    if (animation_->frames.size() == 1) {
        ApplySpriteFrame(animation_->frames[0].spriteFrame.Get());
        return;
    }
    if (syncToParent_ && parent_ != nullptr) {
        animationTime_ = parent_->GetAnimationTime();
    } else {
        animationTime_ += dt * animation_->speed;
    }
    ShowFrameForTime(true);
}

void SpriteNode::ShowFrameForTime(bool withSound) {
    // Keep the animation alive across a sound that might unload it.
    SmartPtr<Animation> animation = animation_;
    const int32_t i = animation->FrameIndexAt(frameIndex_, animationTime_);
    if (i == frameIndex_) return;
    if (i == Animation::kNoFrame) {
        animation_ = nullptr;
        SetUpdatesItself(false);
        animationTime_ = 0.0f;
        frameIndex_ = -1;
        return;
    }
    ApplySpriteFrame(animation->frames[i].spriteFrame.Get());
    frameIndex_ = i;
    if (withSound) animation->PlayFrameSound(i);
}

void SpriteNode::SetAnimationTime(float t) {
    if (!animation_) return;
    animationTime_ = t;
    if (animation_->frames.size() == 1) {
        ApplySpriteFrame(animation_->frames[0].spriteFrame.Get());
        return;
    }
    // Jumping to a time is silent; frame sounds belong to the running animation.
    ShowFrameForTime(false);
}

float SpriteNode::GetAnimationTime() const {
    return animation_ ? animationTime_ : 0.0f;
}

// Only scale and translation are read from the matrix; the turn comes from rotation_ in
// UpdateQuad. The size is that of the texture region, while the centre follows from the full
// frame. At scale 1 a 64-wide texture with u from 0 to 0.5 gives a width of 32, and a content
// width of 40 with anchor 0 puts the centre 20 to the right of the origin, before the frame's
// offset.
SpriteNode::QuadGeometry SpriteNode::GetQuadGeometry() const {
    const float* m = worldMatrix_;
    const float cw = m[0] * (contentRect_[2] - contentRect_[0]);
    const float ch = m[5] * (contentRect_[3] - contentRect_[1]);
    QuadGeometry g;
    g.w = m[0] * textureSize_[0] * (texCoords_[2] - texCoords_[0]);
    g.h = m[5] * textureSize_[1] * (texCoords_[3] - texCoords_[1]);
    g.cx = m[12] + m[0] * frameOffset_[0] + cw * (0.5f - anchor_.x);
    g.cy = m[13] + ch * (0.5f - anchor_.y) - m[5] * frameOffset_[1];
    return g;
}

void SpriteNode::GetQuadBounds(float bounds[4]) {
    if (!texture_) {
        bounds[0] = bounds[2] = position_.x;
        bounds[1] = bounds[3] = position_.y;
        return;
    }
    const QuadGeometry g = GetQuadGeometry();
    bounds[0] = g.cx - g.w / 2, bounds[1] = g.cy - g.h / 2, bounds[2] = g.cx + g.w / 2,
    bounds[3] = g.cy + g.h / 2;
}

void SpriteNode::UpdateQuad() {
    const QuadGeometry g = GetQuadGeometry();
    double alpha = opacity_;
    // The parent's opacity dims the child: 200 under a parent at 128 gives 100.39, cut to 100.
    if (parent_ != nullptr) alpha = std::trunc(opacity_ * (parent_->GetOpacity() / 255.0));
    // A rotation of 90 becomes -16380, and the mask wraps that to 49156, the same angle without a
    // sign.
    const int32_t angle = static_cast<int32_t>(
        static_cast<uint32_t>(Gantry::TruncToAngle16(rotation_ * kAngleFactor)) & 0xFFFFu);
    const float s = Gantry::SinAngle16(angle), c = Gantry::CosAngle16(angle);
    // The corners go round the quad in order, as a triangle fan needs.
    const float dx[4] = {-g.w / 2, g.w / 2, g.w / 2, -g.w / 2};
    const float dy[4] = {-g.h / 2, -g.h / 2, g.h / 2, g.h / 2};
    const float u[4] = {texCoords_[0], texCoords_[2], texCoords_[2], texCoords_[0]};
    const float v[4] = {texCoords_[1], texCoords_[1], texCoords_[3], texCoords_[3]};
    for (int i = 0; i < 4; ++i) {
        Gantry::UIVertex& vertex = vertices_[i];
        vertex.x = g.cx + dx[i] * c + dy[i] * s;
        vertex.y = g.cy - dx[i] * s + dy[i] * c;
        vertex.z = 0.0f;
        vertex.u = u[i];
        vertex.v = v[i];
        // The first and third colour channels change places between the node and the vertex.
        vertex.r = colour_[2];
        vertex.g = colour_[1];
        vertex.b = colour_[0];
        vertex.a = static_cast<float>(alpha);
    }
}

void SpriteNode::DrawContent() {
    if (!texture_) return;
    UpdateQuad();
    Gantry::GetWidgetDrawTarget().DrawPrimitives(vertices_, 4, kTriangleFan, 1, texture_.Get());
}

void SpriteNode::DrawDebugMarker() {
    if (!showDebugOutline_) return;
    SceneNode::DrawDebugMarker();
    float b[4];
    GetQuadBounds(b);
    const float corners[4][3] = {{b[0], b[1], 0}, {b[2], b[1], 0}, {b[2], b[3], 0}, {b[0], b[3], 0}};
    for (int i = 0; i < 4; ++i) Gantry::DrawDebugLine(corners[i], corners[(i + 1) % 4], nullptr, 0xFF000000u);
}

}  // namespace Tunemoor
