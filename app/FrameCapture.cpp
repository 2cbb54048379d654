#include "app/FrameCapture.h"

#include <GLES2/gl2.h>

#include "engine/platform/app/GLView.h"

namespace Tunemoor {

void FrameCapture::OnPostRender() {
    if (drawn_++ != frame_ && !isLast_()) return;
    // The bound framebuffer is the view's: its picture is where the view says.
    const int left = Gantry::GetPictureLeft(), bottom = Gantry::GetPictureBottom();
    width_ = Gantry::GetFramebufferWidth();
    height_ = Gantry::GetFramebufferHeight();
    if (width_ <= 0 || height_ <= 0) {
        width_ = height_ = 0;
        pixels_.clear();
        return;
    }
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
}

}  // namespace Tunemoor
