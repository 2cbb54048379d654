// A window's frames drawn where they stay. A window's swap leaves its back
// buffer undefined (where the window cannot be asked to keep it, see
// SwapPreservation.h), so a frame drawn there cannot be drawn again only
// where it changed. This view draws into an off-screen colour target of the
// window's size instead, which keeps its pixels from one frame to the next,
// and presents by copying the target onto the window and swapping. The copy
// is a whole frame's worth of pixels: cheap on a GPU, about as dear as a
// full-screen quad on a software rasteriser.
//
// Whatever drops the window's framebuffer (a new size, a new viewport, a
// lost context) makes the target again at the next frame's start, and the
// installed frame replay draws that frame whole.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/platform/app/GLView.h"
#include "engine/render/GLResource.h"
#include "engine/render/OffscreenTarget.h"

namespace Gantry {

class KeptFrameView final : public GLView {
public:
    using BlitFunction = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                  uint32_t, uint32_t);

    // Presents to `surface`, which it owns.
    explicit KeptFrameView(std::unique_ptr<GLView> surface);
    ~KeptFrameView() override;

    // Makes the target on the surface's context and binds it. False (after
    // a warning) when it cannot be made: frames then go straight to the
    // surface, and are drawn whole.
    bool Create();
    // Frames back the bound framebuffer holds when a frame starts: 1 while
    // the target is made, 0 without it (the surface's own pixels are
    // undefined after a swap).
    int GetContentAge() const { return made_ ? 1 : 0; }
    GLView& GetSurface() const { return *surface_; }

    bool HasContext() const override { return surface_->HasContext(); }
    int GetFramebufferWidth() const override { return surface_->GetFramebufferWidth(); }
    int GetFramebufferHeight() const override { return surface_->GetFramebufferHeight(); }
    unsigned GetDefaultFramebuffer() const override { return made_ ? target_.Framebuffer() : 0; }
    // The target is the picture, from its corner. Without it frames go
    // straight to the surface, where the surface holds its picture.
    int GetPictureLeft() const override { return made_ ? 0 : surface_->GetPictureLeft(); }
    int GetPictureBottom() const override { return made_ ? 0 : surface_->GetPictureBottom(); }
    // Binds the surface, then the target, made again first when it went stale.
    void SetFramebuffer() override;
    // Copies the target onto the surface and presents the surface.
    bool PresentFramebuffer() override;
    void CreateCustomFramebuffer(int width, int height) override;

private:
    class ContextWatch final : public GLResource {
    public:
        explicit ContextWatch(KeptFrameView* view) : view_(view) {}
        void Release() override { view_->OnContextLost(); }
        void Restore() override {}

    private:
        KeptFrameView* view_;
    };

    void OnSurfaceDeleted();
    void OnContextLost();
    // Makes the target at the surface's size; the frame replay forgets what
    // it kept and learns what the new target keeps.
    void Remake();

    std::unique_ptr<GLView> surface_;
    OffscreenTarget target_{OffscreenTarget::Depth::None};
    bool made_ = false;
    bool stale_ = false;
    int width_ = 0;
    int height_ = 0;
    // Copies the target to the surface; null: the copy quad does.
    BlitFunction blit_ = nullptr;
    ContextWatch contextWatch_{this};
};

}  // namespace Gantry
