// The off-screen copy of a frame's still backdrop: the first draws of a frame
// drawn once into a colour texture as big as the framebuffer up to the
// viewport's far corner, then copied onto the viewport each frame instead
// of drawn again. The texture has the framebuffer's channels and starts
// cleared as the frame does, so the same draws give it the framebuffer's
// bytes, and the copy (one opaque quad, nearest sampling) hands them over
// unchanged.
#pragma once

#include <cstdint>

#include "engine/render/GLResource.h"
#include "engine/render/OffscreenTarget.h"

namespace Gantry {

class BackdropCache final : public GLResource {
public:
    BackdropCache() = default;
    ~BackdropCache() override;

    // Sends the draws that follow into the texture (made or resized for the
    // viewport, cleared with the clear colour in effect). False, with the
    // draws left on the framebuffer, when no off-screen target can be made.
    bool BeginCapture(const int32_t viewport[4]);
    // Back to the framebuffer: the texture holds what was drawn since BeginCapture.
    void EndCapture();
    // Copies the texture onto the viewport it was captured for; false when it holds nothing.
    bool Composite() const;
    bool IsFilled() const { return filled_; }
    // Forgets the texture's content (not its GL objects).
    void Invalidate() { filled_ = false; }
    // Drops the GL objects (the context went away); they are made again on demand.
    void Release() override;
    void Restore() override {}

private:
    void Forget();

    // No target on this context leaves the draws on the framebuffer.
    OffscreenTarget target_{OffscreenTarget::Depth::None};
    bool filled_ = false;
    bool capturing_ = false;
    int32_t previousFramebuffer_ = 0;
    int32_t viewport_[4] = {};
};

}  // namespace Gantry
