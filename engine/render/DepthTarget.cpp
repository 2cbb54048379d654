#include "engine/render/DepthTarget.h"

#include "engine/core/Warning.h"
#include "engine/render/GLApi.h"
#include "engine/render/ViewportCopy.h"

namespace Gantry {

DepthTarget& DepthTarget::GetInstance() {
    static DepthTarget instance;
    return instance;
}

void DepthTarget::Forget() {
    framebuffer_ = colour_ = depth_ = 0;
    copy_.Forget();
    width_ = height_ = 0;
    failed_ = false;
    api_ = nullptr;
}

void DepthTarget::Release() {
    // Names made through another table (a test's fake) are not this one's to delete.
    if (api_ == &Gl()) {
        const GLApi& gl = Gl();
        if (framebuffer_ != 0) gl.DeleteFramebuffers(1, &framebuffer_);
        if (depth_ != 0) gl.DeleteRenderbuffers(1, &depth_);
        if (colour_ != 0) gl.DeleteTextures(1, &colour_);
        copy_.Release(gl);
    }
    Forget();
    nesting_ = 0;
    offScreen_ = false;
}

bool DepthTarget::Prepare(int width, int height, bool alpha) {
    const GLApi& gl = Gl();
    if (api_ != &gl) Forget();
    api_ = &gl;
    if (failed_) return false;
    if (framebuffer_ != 0 && width == width_ && height == height_ && alpha == alpha_) return true;
    if (framebuffer_ == 0) {
        gl.GenFramebuffers(1, &framebuffer_);
        gl.GenTextures(1, &colour_);
        gl.GenRenderbuffers(1, &depth_);
    }
    ViewportCopy::SizeSourceTexture(gl, colour_, width, height, alpha);
    GLint renderbuffer = 0;
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
    width_ = width;
    height_ = height;
    alpha_ = alpha;
    if (complete && copy_.Prepare(gl)) return true;
    WarningPrint("No off-screen depth buffer (%dx%d): 3D models draw without depth testing\n", width, height);
    failed_ = true;
    return false;
}

void DepthTarget::Begin() {
    if (nesting_++ > 0) return;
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
    if (!Prepare(viewport_[0] + viewport_[2], viewport_[1] + viewport_[3], alphaBits > 0)) return;
    {
        TextureUnitKeeper keep(gl);
        gl.BindTexture(GL_TEXTURE_2D, colour_);
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, viewport_[0], viewport_[1], viewport_[0], viewport_[1],
                             viewport_[2], viewport_[3]);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    GLint depthMask = GL_TRUE;
    gl.GetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    if (depthMask == GL_FALSE) gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    if (depthMask == GL_FALSE) gl.DepthMask(GL_FALSE);
    offScreen_ = true;
}

void DepthTarget::End() {
    if (nesting_ == 0 || --nesting_ > 0) return;
    if (!offScreen_) return;
    offScreen_ = false;
    Gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
    Composite();
}

void DepthTarget::Composite() {
    copy_.Draw(Gl(), colour_, width_, height_, viewport_);
}

}  // namespace Gantry
