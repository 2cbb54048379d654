/*
 * Keeps a pointer to the view constructed last and lets engine code query it through free
 * functions, which answer 0 when there is no view. The lost state travels from DeleteFramebuffer,
 * which tells the listener, to CreateFrameBufferIfNeeded, which binds the surface again.
 */
#include "engine/platform/app/GLView.h"

namespace Gantry {

namespace {
GLView* g_current = nullptr;
}

GLView::GLView() {
    g_current = this;
}

GLView::~GLView() {
    // A newer view may have taken the pointer; destroying an older one must leave that intact.
    if (g_current == this) g_current = nullptr;
}

void GLView::DeleteFramebuffer() {
    if (!HasContext()) return;
    framebufferLost_ = true;
    if (onDeleted_) onDeleted_.Invoke();
}

void GLView::CreateFrameBufferIfNeeded() {
    if (!framebufferLost_) return;
    framebufferLost_ = false;
    SetFramebuffer();
}

GLView* GetGLView() {
    return g_current;
}

int GetFramebufferWidth() {
    return g_current != nullptr ? g_current->GetFramebufferWidth() : 0;
}

int GetFramebufferHeight() {
    return g_current != nullptr ? g_current->GetFramebufferHeight() : 0;
}

unsigned GetDefaultFramebuffer() {
    return g_current != nullptr ? g_current->GetDefaultFramebuffer() : 0;
}

int GetPictureLeft() {
    return g_current != nullptr ? g_current->GetPictureLeft() : 0;
}

int GetPictureBottom() {
    return g_current != nullptr ? g_current->GetPictureBottom() : 0;
}

void SetCustomFramebufferSize(int width, int height) {
    if (g_current != nullptr) g_current->CreateCustomFramebuffer(width, height);
}

}  // namespace Gantry
