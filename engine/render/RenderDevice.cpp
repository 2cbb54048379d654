/*
 * Implements the part of the render device that does not depend on the backend: access to the
 * single instance, the link to the frame replay, the view and viewport sizes, and the mapping of
 * blend factors. These functions work on members that the backend also reads and make no GL call
 * of their own.
 */
#include "engine/render/RenderDevice.h"

#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/RenderDeviceGLES.h"

namespace Gantry {

// The one backend this platform has.
RenderDevice& RenderDevice::GetInstance() {
    static RenderDeviceGLES device;
    return device;
}

// The tracker changes together with the replay, so one installed earlier through SetDamageTracker
// is dropped, even when the replay is null.
void RenderDevice::SetFrameReplay(FrameReplay* replay) {
    replay_ = replay;
    damageTracker_ = replay != nullptr ? &replay->GetTracker() : nullptr;
}

void RenderDevice::ResolveFrame() {
    if (replay_ != nullptr) replay_->EndFrame();
}

void RenderDevice::SetViewSize(int width, int height) {
    viewWidth_ = width;
    viewHeight_ = height;
    viewport_ = {0, 0, width, height};
}

float RenderDevice::GetViewportAspect() const {
    return float(viewport_.right - viewport_.left) / float(viewport_.bottom - viewport_.top);
}

float RenderDevice::GetViewportInverseAspect() const {
    return float(viewport_.bottom - viewport_.top) / float(viewport_.right - viewport_.left);
}

unsigned RenderDevice::MapBlendFactor(int value) {
    static const GLenum kFactors[12] = {GL_ZERO,
                                        GL_ZERO,
                                        GL_ONE,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_DST_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA_SATURATE};
    // The factor's own value indexes the table, so its order must follow the enum; a value outside
    // the range becomes GL_ZERO.
    return value >= kBlendZero && value <= kBlendSrcAlphaSaturate ? kFactors[value] : GL_ZERO;
}

}  // namespace Gantry
