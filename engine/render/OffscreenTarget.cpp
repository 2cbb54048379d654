/*
 * Owns the GL names of one off-screen target and rebuilds its storage when size, alpha or layout
 * changes. Prepare must succeed before Draw, which hands the colour texture to the viewport copy.
 * The function table stored by Prepare tells Release whether the names can be deleted through the
 * current one.
 */
#include "engine/render/OffscreenTarget.h"

#include "engine/core/Warning.h"
#include "engine/render/GLApi.h"

namespace Gantry {

void OffscreenTarget::Forget() {
    framebuffer_ = colour_ = depthBuffer_ = 0;
    copy_.Forget();
    width_ = height_ = 0;
    failed_ = false;
    status_ = 0;
    api_ = nullptr;
}

void OffscreenTarget::Release() {
    if (api_ == &Gl()) {
        const GLApi& gl = Gl();
        if (framebuffer_ != 0) gl.DeleteFramebuffers(1, &framebuffer_);
        if (depthBuffer_ != 0) gl.DeleteRenderbuffers(1, &depthBuffer_);
        if (colour_ != 0) gl.DeleteTextures(1, &colour_);
        copy_.Release(gl);
    }
    Forget();
}

bool OffscreenTarget::Prepare(int width, int height, bool alpha, int32_t restoreFramebuffer, const char* what,
                              const char* otherwise, Layout layout) {
    const GLApi& gl = Gl();
    // A different table means the names mean nothing here; forgetting them also clears failed_, so
    // the new context gets its own attempt.
    if (api_ != &gl) Forget();
    api_ = &gl;
    // A failure sticks for every later size too, until Release, Forget or another table clears it.
    if (failed_) return false;
    if (framebuffer_ != 0 && width == width_ && height == height_ && alpha == alpha_ && layout == layout_)
        return true;
    const bool withDepth = depth_ == Depth::Renderbuffer;
    // Names are generated once; a resize keeps them and only gives them new storage.
    if (framebuffer_ == 0) {
        gl.GenFramebuffers(1, &framebuffer_);
        gl.GenTextures(1, &colour_);
        if (withDepth) gl.GenRenderbuffers(1, &depthBuffer_);
    }
    ViewportCopy::SizeSourceTexture(gl, colour_, width, height, alpha, layout == Layout::Bgra);
    if (withDepth) {
        // The caller's renderbuffer binding is read first and put back after sizing the depth
        // buffer.
        GLint renderbuffer = 0;
        gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        gl.BindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (withDepth)
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    status_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = status_ == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(restoreFramebuffer));
    width_ = width;
    height_ = height;
    alpha_ = alpha;
    layout_ = layout;
    if (complete && copy_.Prepare(gl)) return true;
    WarningPrint("No off-screen %s (%dx%d): %s\n", what, width, height, otherwise);
    failed_ = true;
    return false;
}

void OffscreenTarget::Draw(const int32_t viewport[4]) const {
    copy_.Draw(Gl(), colour_, width_, height_, viewport);
}

}  // namespace Gantry
