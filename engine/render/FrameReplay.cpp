#include "engine/render/FrameReplay.h"

#include "engine/core/Warning.h"
#include "engine/render/GLApi.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/RenderDevice.h"

#include <algorithm>
#include <cstring>

namespace Gantry {
namespace {

float ToUnit(uint8_t value) {
    return static_cast<float>(value) / 255.0f;
}

// What a replay changes that its caller had set: the flush state and the
// four current matrices, taken when made and put back when it goes.
class CallerState {
public:
    CallerState() {
        flush_.Capture();
        MatrixStack& ms = MatrixStack::GetInstance();
        for (int i = 0; i < 4; ++i)
            std::memcpy(matrices_[i], ms.Current(MatrixStack::Which(i)), sizeof(matrices_[i]));
    }
    ~CallerState() {
        MatrixStack& ms = MatrixStack::GetInstance();
        for (int i = 0; i < 4; ++i) ms.SetCurrent(MatrixStack::Which(i), matrices_[i]);
        flush_.Apply();
    }
    CallerState(const CallerState&) = delete;
    CallerState& operator=(const CallerState&) = delete;

private:
    FlushState flush_;
    float matrices_[4][16];
};

}  // namespace

void FlushState::Capture() {
    const RenderDevice& device = RenderDevice::GetInstance();
    depthTest = device.IsDepthTestEnabled();
    depthWrite = device.GetDepthWrite();
    depthFunc = device.GetDepthFunc();
    blendSource = device.GetBlendSrc();
    blendDestination = device.GetBlendDst();
    Gl().GetIntegerv(GL_VIEWPORT, viewport);
}

void FlushState::Apply() const {
    // Only what differs is set: what the caller never set stays as GL has it,
    // as it did for the draw as it came.
    RenderDevice& device = RenderDevice::GetInstance();
    if (device.IsDepthTestEnabled() != depthTest) device.SetDepthTestEnabled(depthTest);
    if (device.GetDepthWrite() != depthWrite) device.SetDepthWrite(depthWrite);
    if (device.GetDepthFunc() != depthFunc) device.SetDepthFunc(depthFunc);
    if (device.GetBlendSrc() != blendSource || device.GetBlendDst() != blendDestination)
        device.SetBlendFunc(blendSource, blendDestination);
    GLint now[4] = {};
    Gl().GetIntegerv(GL_VIEWPORT, now);
    if (!std::equal(now, now + 4, viewport))
        Gl().Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

FrameReplay::FrameReplay() {
    draws_.reserve(kKeptDraws);
    textures_.reserve(kKeptTextures);
}

FrameReplay::~FrameReplay() {
    DropDraws();
}

void FrameReplay::DropDraws() {
    for (DeferredDraw* draw : draws_) draw->Done();
    draws_.clear();
    textures_.clear();
}

bool FrameReplay::BeginFrame(const int32_t viewport[4], int32_t framebuffer, const Colour& clear) {
    DropDraws();
    // Whatever the tracker remembers of the framebuffer's pixels is gone.
    if (framebufferOverdrawn_) tracker_.Reset();
    framebufferOverdrawn_ = false;
    lastStop_ = Stop::None;
    frameOpen_ = true;
    ++counts_.frames;
    // A box left on at the frame's start would cut its clear: such a frame is drawn as it comes.
    GLint scissor = 0;
    if (enabled_ && contentAge_ >= 1) Gl().GetIntegerv(GL_SCISSOR_TEST, &scissor);
    deferring_ = enabled_ && contentAge_ >= 1 && scissor == 0;
    const bool stoppedBefore = stoppedLast_;
    stoppedLast_ = false;
    if (!deferring_) return false;
    ++counts_.deferred;
    clearColour_ = clear;
    const RenderDevice& device = RenderDevice::GetInstance();
    startBlend_ = device.IsBlendEnabled();
    startCull_ = device.GetCullMode();
    std::copy(viewport, viewport + 4, viewport_);
    // Whatever makes every kept pixel stale: the framebuffer, the viewport, the clear colour.
    surfaceKey_.assign(reinterpret_cast<const char*>(&framebuffer), sizeof(framebuffer));
    surfaceKey_.append(reinterpret_cast<const char*>(viewport), 4 * sizeof(int32_t));
    surfaceKey_.append(reinterpret_cast<const char*>(&clear), sizeof(clear));
    FrameSurface surface;
    surface.contentAge = contentAge_;
    surface.key = surfaceKey_;
    std::copy(viewport, viewport + 4, surface.viewport);
    tracker_.BeginFrame(surface);
    // What the last frame drew as it came (under a box, after a depth clear...)
    // its draws do not describe well enough to keep.
    if (stoppedBefore) tracker_.RequireWholeFrame();
    return true;
}

void FrameReplay::Forget() {
    tracker_.Reset();
    deferring_ = false;
    DropDraws();
}

void FrameReplay::Defer(DeferredDraw* draw) {
    if (draw) draws_.push_back(draw);
}

void FrameReplay::NoteTexture(const Texture* texture) {
    if (texture != nullptr && std::find(textures_.begin(), textures_.end(), texture) == textures_.end())
        textures_.push_back(texture);
}

void FrameReplay::BeforeTextureChange(const Texture* texture) {
    if (IsDeferring() && std::find(textures_.begin(), textures_.end(), texture) != textures_.end())
        StopDeferring(Stop::TextureChange);
}

void FrameReplay::BeforeDirectDraw(Stop why) {
    if (FrameReplay* replay = RenderDevice::GetInstance().GetFrameReplay()) replay->StopDeferring(why);
}

void FrameReplay::BeforeDrawOutsideFrame() {
    FrameReplay* replay = RenderDevice::GetInstance().GetFrameReplay();
    if (replay == nullptr) return;
    replay->StopDeferring(Stop::DirectDraw);
    replay->framebufferOverdrawn_ = true;
}

void FrameReplay::BeforeUntrackedDraw(const char* what) {
    if (DamageTracker* damage = RenderDevice::GetInstance().GetDamageTracker())
        damage->AddDraw(what, DrawBounds{});
    BeforeDirectDraw();
}

void FrameReplay::BeforeTextureUpdate(const Texture* texture) {
    if (FrameReplay* replay = RenderDevice::GetInstance().GetFrameReplay())
        replay->BeforeTextureChange(texture);
}

void FrameReplay::ClearTarget() {
    const GLApi& gl = Gl();
    // As the frame's start clears: every buffer, depth writes on.
    gl.ClearColor(ToUnit(clearColour_.r), ToUnit(clearColour_.g), ToUnit(clearColour_.b),
                  ToUnit(clearColour_.a));
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const Colour& now = RenderDevice::GetInstance().GetClearColour();
    gl.ClearColor(ToUnit(now.r), ToUnit(now.g), ToUnit(now.b), ToUnit(now.a));
}

void FrameReplay::RestoreScissor() const {
    if (clipActive_) {
        Gl().Enable(GL_SCISSOR_TEST);
        Gl().Scissor(clip_.x, clip_.y, clip_.width, clip_.height);
    } else {
        Gl().Disable(GL_SCISSOR_TEST);
    }
}

void FrameReplay::ReplayInto(const PixelRect* rect) {
    clipActive_ = rect != nullptr;
    if (rect != nullptr) clip_ = *rect;
    RestoreScissor();
    ClearTarget();
    // Blending and culling pass from one draw to the next: each pass starts as the frame did.
    RenderDevice& device = RenderDevice::GetInstance();
    device.SetBlendEnabled(startBlend_);
    device.SetCullMode(startCull_);
    for (DeferredDraw* draw : draws_) draw->Replay();
    clipActive_ = false;
    Gl().Disable(GL_SCISSOR_TEST);
}

void FrameReplay::ReadViewport(std::vector<uint8_t>& pixels) const {
    pixels.resize(size_t(std::max(viewport_[2], 0)) * size_t(std::max(viewport_[3], 0)) * 4);
    if (pixels.empty()) return;
    Gl().ReadPixels(viewport_[0], viewport_[1], viewport_[2], viewport_[3], GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels.data());
}

void FrameReplay::CheckAgainstWhole() {
    ReadViewport(drawn_);
    ReplayInto(nullptr);
    ReadViewport(whole_);
    int64_t differ = 0;
    for (size_t i = 0; i + 3 < drawn_.size(); i += 4) {
        if (std::memcmp(&drawn_[i], &whole_[i], 4) != 0) ++differ;
    }
    ++counts_.checked;
    counts_.mismatchedPixels += differ;
    if (differ > 0) ++counts_.mismatchedFrames;
}

void FrameReplay::StopDeferring(Stop why) {
    if (!IsDeferring()) return;
    deferring_ = false;
    stoppedLast_ = true;
    lastStop_ = why;
    ++counts_.stopped[size_t(why)];
    tracker_.RequireWholeFrame();
    // What was kept goes out whole and in order; what follows is drawn as it comes.
    // The caller's own box goes back after the replay, for what it draws next.
    GLint scissor = 0, box[4] = {};
    {
        const CallerState caller;
        Gl().GetIntegerv(GL_SCISSOR_TEST, &scissor);
        Gl().GetIntegerv(GL_SCISSOR_BOX, box);
        replaying_ = true;
        ReplayInto(nullptr);
        replaying_ = false;
    }
    Gl().Scissor(box[0], box[1], box[2], box[3]);
    if (scissor != 0) Gl().Enable(GL_SCISSOR_TEST);
    DropDraws();
}

void FrameReplay::EndFrame() {
    if (!frameOpen_) return;
    frameOpen_ = false;
    if (!deferring_) {
        // Drawn as it came (or from the point deferral stopped): the tracker
        // still learns the frame, which the next one is compared with.
        if (enabled_ && contentAge_ >= 1) tracker_.EndFrame();
        ++counts_.whole;
        counts_.redrawnShare += 1.0;
        return;
    }
    deferring_ = false;
    for (DeferredDraw* draw : draws_) {
        if (draw->ContentChanged()) {
            // Kept draws read a texture that changed after them (a path that
            // did not say so first): drawn whole, and told.
            ++counts_.contentChanged;
            tracker_.RequireWholeFrame();
            WarningPrint("frame replay: a texture changed under a kept draw; the frame is drawn whole\n");
            break;
        }
    }
    const DamageTracker::Decision& decision = tracker_.EndFrame();
    {
        const CallerState caller;
        replaying_ = true;
        switch (decision.kind) {
            case DamageTracker::Kind::Nothing:
                ++counts_.nothing;
                if (checkEachFrame_) CheckAgainstWhole();
                break;
            case DamageTracker::Kind::Partial:
                ++counts_.partial;
                counts_.redrawnShare += decision.share;
                for (const PixelRect& r : decision.rects) ReplayInto(&r);
                if (checkEachFrame_) CheckAgainstWhole();
                break;
            case DamageTracker::Kind::Whole:
                ++counts_.whole;
                counts_.redrawnShare += 1.0;
                ReplayInto(nullptr);
                break;
        }
        replaying_ = false;
    }
    DropDraws();
}

}  // namespace Gantry
