/*
 * Acts as the game's view by passing its calls to the shared headless context at a fixed size.
 * Create must succeed first: until then binding does nothing and presenting returns false. After a
 * swap it can paint over the frame, leaving the GL state it changed as the device expects it.
 */
#include "engine/render/HeadlessGLView.h"

#include "engine/render/GLApi.h"
#include "engine/render/HeadlessGLContext.h"
#include "engine/render/RenderDevice.h"

#include "engine/core/Debug.h"

namespace Gantry {

namespace {
// Loud, so that a picture showing it is plainly wrong.
constexpr GLfloat kDiscardColour[4] = {1.0f, 0.0f, 1.0f, 1.0f};
}  // namespace

bool HeadlessGLView::Create() {
    HeadlessGLContext& context = HeadlessGLContext::GetInstance();
    ready_ = context.MakeCurrent(width_, height_);
    if (!ready_)
        DebugPrint(context.HasContext() ? "Failed to set ES context current\n"
                                        : "Failed to create ES context\n");
    return ready_;
}

void HeadlessGLView::SetFramebuffer() {
    if (ready_) HeadlessGLContext::GetInstance().MakeCurrent(width_, height_);
}

void HeadlessGLView::CreateCustomFramebuffer(int, int) {
    DeleteFramebuffer();
}

bool HeadlessGLView::PresentFramebuffer() {
    if (!ready_ || !HeadlessGLContext::GetInstance().SwapBuffers()) return false;
    // Only after the swap, so the frame handed on is intact.
    if (discardOnPresent_) Discard();
    return true;
}

void HeadlessGLView::Discard() {
    const GLApi& gl = Gl();
    GLint framebuffer = 0, scissor = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl.GetIntegerv(GL_SCISSOR_TEST, &scissor);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The scissor test also limits clears, so left on it would spare the pixels outside its box.
    if (scissor != 0) gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(kDiscardColour[0], kDiscardColour[1], kDiscardColour[2], kDiscardColour[3]);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The clear colour the device set goes back.
    const Colour& clear = RenderDevice::GetInstance().GetClearColour();
    // The device keeps its colour channels on a 0 to 255 scale, while GL takes 0 to 1.
    gl.ClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    if (scissor != 0) gl.Enable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
}

}  // namespace Gantry
