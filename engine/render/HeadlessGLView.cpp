#include "engine/render/HeadlessGLView.h"

#include "engine/render/HeadlessGLContext.h"

namespace Gantry {

bool HeadlessGLView::Create() {
    ready_ = HeadlessGLContext::GetInstance().MakeCurrent(width_, height_);
    return ready_;
}

void HeadlessGLView::SetFramebuffer() {
    if (ready_) HeadlessGLContext::GetInstance().MakeCurrent(width_, height_);
}

bool HeadlessGLView::PresentFramebuffer() {
    return ready_ && HeadlessGLContext::GetInstance().SwapBuffers();
}

}  // namespace Gantry
