/*
 * Gives depth-tested draws a depth buffer by redirecting them while a scope is open. Begin copies
 * the viewport's pixels into the target and binds it; End rebinds the earlier framebuffer and
 * draws the result back, using the viewport and framebuffer Begin saved.
 */
#include "engine/render/DepthTarget.h"

#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/ViewportCopy.h"

namespace Gantry {

DepthTarget& DepthTarget::GetInstance() {
    static DepthTarget instance;
    return instance;
}

void DepthTarget::Release() {
    // With the count at zero, the End of a scope still open returns early and touches no
    // framebuffer.
    target_.Release();
    nesting_ = 0;
    offScreen_ = false;
}

void DepthTarget::Begin() {
    // Counted before the early returns below, so every End has its match even when nothing was
    // redirected.
    if (nesting_++ > 0) return;
    // Depth drawn from here on reads what the frame drew so far.
    FrameReplay::BeforeDirectDraw(FrameReplay::Stop::DepthClear);
    const GLApi& gl = Gl();
    GLint depthBits = 0;
    gl.GetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (depthBits > 0) return;
    gl.GetIntegerv(GL_VIEWPORT, viewport_);
    if (viewport_[2] <= 0 || viewport_[3] <= 0 || viewport_[0] < 0 || viewport_[1] < 0) return;
    GLint alphaBits = 0;
    gl.GetIntegerv(GL_ALPHA_BITS, &alphaBits);
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    // The target covers the framebuffer up to the viewport's far corner, so
    // the viewport and any scissor box apply to it unchanged.
    if (!target_.Prepare(viewport_[0] + viewport_[2], viewport_[1] + viewport_[3], alphaBits > 0,
                         previousFramebuffer_, "depth buffer", "3D models draw without depth testing"))
        return;
    {
        // The copy reads the bound framebuffer, so it must come before the target is bound.
        TextureUnitKeeper keep(gl);
        gl.BindTexture(GL_TEXTURE_2D, target_.ColourTexture());
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, viewport_[0], viewport_[1], viewport_[0], viewport_[1],
                             viewport_[2], viewport_[3]);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
    GLint depthMask = GL_TRUE;
    gl.GetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    // glClear leaves depth untouched while depth writes are masked off, so the mask is lifted for
    // the clear and then put back.
    if (depthMask == GL_FALSE) gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    if (depthMask == GL_FALSE) gl.DepthMask(GL_FALSE);
    offScreen_ = true;
}

void DepthTarget::End() {
    if (nesting_ == 0 || --nesting_ > 0) return;
    if (!offScreen_) return;
    offScreen_ = false;
    // Rebound first, so that the quad lands on the framebuffer the scope started from.
    Gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
    Composite();
}

void DepthTarget::Composite() {
    target_.Draw(viewport_);
}

}  // namespace Gantry
