#include "engine/render/BackdropCache.h"

#include "engine/core/Warning.h"
#include "engine/render/GLApi.h"

#include <algorithm>

namespace Gantry {

BackdropCache::~BackdropCache() {
    // A process ending without its context leaves the names to the driver.
    Forget();
}

void BackdropCache::Forget() {
    framebuffer_ = colour_ = 0;
    copy_.Forget();
    width_ = height_ = 0;
    failed_ = filled_ = capturing_ = false;
    api_ = nullptr;
}

void BackdropCache::Release() {
    // Names made through another table (a test's fake) are not this one's to delete.
    if (api_ == &Gl()) {
        const GLApi& gl = Gl();
        if (framebuffer_ != 0) gl.DeleteFramebuffers(1, &framebuffer_);
        if (colour_ != 0) gl.DeleteTextures(1, &colour_);
        copy_.Release(gl);
    }
    Forget();
}

bool BackdropCache::Prepare(int width, int height, bool alpha) {
    const GLApi& gl = Gl();
    if (api_ != &gl) Forget();
    api_ = &gl;
    if (failed_) return false;
    if (framebuffer_ != 0 && width == width_ && height == height_ && alpha == alpha_) return true;
    if (framebuffer_ == 0) {
        gl.GenFramebuffers(1, &framebuffer_);
        gl.GenTextures(1, &colour_);
    }
    ViewportCopy::SizeSourceTexture(gl, colour_, width, height, alpha);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
    width_ = width;
    height_ = height;
    alpha_ = alpha;
    if (complete && copy_.Prepare(gl)) return true;
    WarningPrint("No off-screen backdrop target (%dx%d): the backdrop is drawn every frame\n", width, height);
    failed_ = true;
    return false;
}

bool BackdropCache::BeginCapture(const int32_t viewport[4]) {
    filled_ = false;
    if (capturing_) return false;
    if (viewport[2] <= 0 || viewport[3] <= 0 || viewport[0] < 0 || viewport[1] < 0) return false;
    const GLApi& gl = Gl();
    GLint alphaBits = 0;
    gl.GetIntegerv(GL_ALPHA_BITS, &alphaBits);
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    // The target covers the framebuffer up to the viewport's far corner, so
    // the viewport and any scissor box apply to it unchanged.
    if (!Prepare(viewport[0] + viewport[2], viewport[1] + viewport[3], alphaBits > 0)) return false;
    std::copy(viewport, viewport + 4, viewport_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The frame began with the whole framebuffer cleared; a scissor box left
    // on would clear only part of the target.
    GLint scissor = 0;
    gl.GetIntegerv(GL_SCISSOR_TEST, &scissor);
    if (scissor != 0) gl.Disable(GL_SCISSOR_TEST);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (scissor != 0) gl.Enable(GL_SCISSOR_TEST);
    capturing_ = true;
    return true;
}

void BackdropCache::EndCapture() {
    if (!capturing_) return;
    capturing_ = false;
    Gl().BindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
    filled_ = true;
}

bool BackdropCache::Composite() const {
    if (!filled_ || api_ != &Gl()) return false;
    copy_.Draw(Gl(), colour_, width_, height_, viewport_);
    return true;
}

}  // namespace Gantry
