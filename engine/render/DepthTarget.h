// A depth buffer for the few draws that need one (3D models).
//
// The game's framebuffers carry no depth buffer: on llvmpipe a bound depth
// buffer turns off the fast path for plain textured quads, which make up
// nearly every frame, and no screen but a model's needs one. A depth-tested
// draw goes inside a Scope. On a framebuffer with its own depth buffer the
// scope does nothing. Otherwise the draws go to an off-screen colour texture
// with a depth renderbuffer (made on first use, resized with the viewport)
// that starts as a copy of the framebuffer's pixels under the viewport and a
// cleared depth buffer; closing the scope copies the texture back with one
// opaque quad, so the picture is the one a depth buffer on the framebuffer
// would have given.
#pragma once

#include <cstdint>

#include "engine/render/GLResource.h"
#include "engine/render/OffscreenTarget.h"

namespace Gantry {

class DepthTarget final : public GLResource {
public:
    static DepthTarget& GetInstance();

    // Opens the depth-tested stretch; scopes nest (only the outermost one
    // switches targets). Without a usable off-screen target the draws go to
    // the framebuffer untested, after one warning.
    class Scope {
    public:
        Scope() { DepthTarget::GetInstance().Begin(); }
        ~Scope() { DepthTarget::GetInstance().End(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // True while a scope draws into the off-screen target.
    bool IsOffScreen() const { return offScreen_; }
    // Drops the GL objects (the context went away); they are made again on demand.
    void Release() override;
    void Restore() override {}

private:
    DepthTarget() = default;
    void Begin();
    void End();
    void Composite();

    OffscreenTarget target_{OffscreenTarget::Depth::Renderbuffer};
    int nesting_ = 0;
    bool offScreen_ = false;
    int32_t previousFramebuffer_ = 0;
    int32_t viewport_[4] = {};
};

}  // namespace Gantry
