// The one object through which the engine touches GL state that outlives a
// draw call. It caches what it set, so getters never ask GL.
#pragma once

#include "engine/core/Mutex.h"
#include "engine/core/math/Colour.h"
#include "engine/render/RenderStates.h"

#include <cstdint>

namespace Gantry {

class DamageTracker;
class FrameReplay;

// What the device needs of the platform's GL view. The platform layer
// installs one; without it the device keeps the size it was given.
class RenderView {
public:
    virtual ~RenderView() = default;
    virtual int GetFramebufferWidth() = 0;
    virtual int GetFramebufferHeight() = 0;
    virtual void CreateCustomFramebuffer(int width, int height) = 0;
    virtual unsigned GetDefaultFramebuffer() = 0;
    // The framebuffer's picture in the view, from its bottom-left corner.
    virtual int GetPictureLeft() { return 0; }
    virtual int GetPictureBottom() { return 0; }
};

struct ViewportRect {
    int32_t left = 0, top = 0, right = 640, bottom = 480;
};

class RenderDevice {
public:
    static RenderDevice& GetInstance();

    virtual ~RenderDevice() = default;

    virtual void Init(int flags, const char* windowTitle, void* extra) = 0;
    virtual void BeginFrame() = 0;
    virtual void FinishFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void SetDisplayColour(const Colour& colour) = 0;
    virtual void GetDisplayColour(Colour* out) const { *out = displayColour_; }
    virtual void SetViewSize(int width, int height);
    virtual void SetDepthTestEnabled(int flag) = 0;
    virtual void SetDepthWrite(int flag) = 0;
    virtual void SetDepthFunc(int /*DepthCompare*/) {}
    virtual void SetAlphaTestEnabled(int) {}
    virtual void SetAlphaFunc(int, uint8_t) {}
    virtual int IsDepthTestEnabled() const { return 0; }
    virtual int GetDepthWrite() const { return 0; }
    virtual int GetDepthFunc() const { return kDepthLessEqual; }
    virtual int IsAlphaTestEnabled() const { return 0; }
    virtual int GetAlphaFunc() const { return kDepthGreater; }
    virtual uint8_t GetAlphaReference() const { return 0; }
    virtual void SetCullMode(int /*CullMode*/) {}
    virtual int GetCullMode() const { return kCullFrontCounterClockwise; }
    virtual void SetBlendFunc(int /*BlendFactor*/, int /*BlendFactor*/) {}
    virtual int GetBlendSrc() const { return kBlendSrcAlpha; }
    virtual int GetBlendDst() const { return kBlendOneMinusSrcAlpha; }
    virtual void SetBlendEnabled(int) {}
    virtual int IsBlendEnabled() const { return 0; }
    virtual void SetViewport(int32_t, int32_t, int32_t, int32_t) {}
    virtual void GetViewport(ViewportRect* out) const { *out = viewport_; }
    float GetViewportAspect() const;
    float GetViewportInverseAspect() const;
    int GetViewWidth() const { return viewWidth_; }
    int GetViewHeight() const { return viewHeight_; }
    int GetViewportWidth() const { return viewport_.right - viewport_.left; }
    int GetViewportHeight() const { return viewport_.bottom - viewport_.top; }
    virtual void ClearDepth() {}
    virtual void SetClearColour(const Colour& colour) = 0;
    const Colour& GetClearColour() const { return clearColour_; }
    virtual bool IsHighResolution() const { return false; }
    virtual unsigned GetMagFilter() const { return 0; }
    virtual unsigned GetMinFilter() const { return 0; }
    virtual unsigned GetWrapS() const { return 0; }
    virtual unsigned GetWrapT() const { return 0; }
    virtual unsigned GetDefaultFramebuffer() const { return 0; }
    static unsigned MapBlendFactor(int value);
    virtual void SetTextureWrapS(int, int) {}
    virtual void SetTextureWrapT(int, int) {}

    // Sampling settings that texture uploads read (filter index 0..5, see GetMinFilter).
    void SetMagFilterLinear(bool linear) { magLinear_ = linear; }
    void SetMinFilterIndex(int index) { minFilter_ = index; }

    void Lock() { mutex_.Lock(); }
    void Unlock() { mutex_.Unlock(); }
    bool TryLock() { return mutex_.TryLock(); }
    bool IsFrameOpen() const { return frameOpen_; }

    void SetRenderView(RenderView* view) { view_ = view; }
    RenderView* GetRenderView() const { return view_; }

    // The frame's draws are told to this tracker as they are drawn (none: no
    // one keeps track). Whoever installs it opens and closes its frames.
    void SetDamageTracker(DamageTracker* tracker) { damageTracker_ = tracker; }
    DamageTracker* GetDamageTracker() const { return damageTracker_; }

    // Partial redraw: while installed, frames whose surface keeps its pixels
    // are deferred and drawn only where they changed (see FrameReplay). Its
    // tracker becomes the device's. Null draws every frame as it comes.
    void SetFrameReplay(FrameReplay* replay);
    FrameReplay* GetFrameReplay() const { return replay_; }
    // The frame's draws are over: what was deferred is drawn (before anyone reads the frame).
    void ResolveFrame();

protected:
    RenderDevice() = default;

    Colour clearColour_ = kColourBlack;
    Colour displayColour_ = kColourWhite;
    ViewportRect viewport_;
    bool frameOpen_ = false;
    bool ending_ = false;
    Mutex mutex_;
    bool magLinear_ = true;
    int minFilter_ = 3;
    int wrapS_ = 0;
    int wrapT_ = 0;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    RenderView* view_ = nullptr;
    DamageTracker* damageTracker_ = nullptr;
    FrameReplay* replay_ = nullptr;
};

}  // namespace Gantry
