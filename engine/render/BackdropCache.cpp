#include "engine/render/BackdropCache.h"

#include "engine/render/GLApi.h"

#include <algorithm>

namespace Gantry {

BackdropCache::~BackdropCache() {
    // A process ending without its context leaves the names to the driver.
    Forget();
}

void BackdropCache::Forget() {
    target_.Forget();
    filled_ = capturing_ = false;
}

void BackdropCache::Release() {
    target_.Release();
    filled_ = capturing_ = false;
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
    if (!target_.Prepare(viewport[0] + viewport[2], viewport[1] + viewport[3], alphaBits > 0,
                         previousFramebuffer_, "backdrop target", "the backdrop is drawn every frame"))
        return false;
    std::copy(viewport, viewport + 4, viewport_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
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
    if (!filled_ || !target_.IsMadeWith(Gl())) return false;
    target_.Draw(viewport_);
    return true;
}

}  // namespace Gantry
