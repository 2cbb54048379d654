#include "engine/render/HeadlessGLView.h"

#include "engine/render/HeadlessGLContext.h"

#include "engine/core/Debug.h"

namespace Gantry {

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
    return ready_ && HeadlessGLContext::GetInstance().SwapBuffers();
}

}  // namespace Gantry
