#include "engine/render/KeptFrameView.h"

#include <EGL/egl.h>

#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace Gantry {

namespace {

// OpenGL ES 3.0's, which this ES 2.0 code base has no header for.
constexpr GLenum kReadFramebuffer = 0x8CA8;

// A framebuffer blit, where the context has one (OpenGL ES 3.0 and later):
// between targets of one layout it is a plain copy of bytes, where the
// copy quad is drawn by a fragment shader.
KeptFrameView::BlitFunction FindBlit() {
    const char* version = reinterpret_cast<const char*>(Gl().GetString(GL_VERSION));
    int major = 0;
    if (version == nullptr || std::sscanf(version, "OpenGL ES %d", &major) != 1 || major < 3) return nullptr;
    return reinterpret_cast<KeptFrameView::BlitFunction>(eglGetProcAddress("glBlitFramebuffer"));
}

}  // namespace

KeptFrameView::KeptFrameView(std::unique_ptr<GLView> surface) : surface_(std::move(surface)) {
    surface_->SetFramebufferDeletedListener(Delegate0<void>(this, &KeptFrameView::OnSurfaceDeleted));
}

KeptFrameView::~KeptFrameView() {
    surface_->SetFramebufferDeletedListener(Delegate0<void>());
    if (HasContext()) target_.Release();
}

bool KeptFrameView::Create() {
    if (!HasContext()) return false;
    surface_->SetFramebuffer();
    Remake();
    return made_;
}

void KeptFrameView::Remake() {
    stale_ = false;
    const GLApi& gl = Gl();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The target has the surface's channels, so that blending that reads
    // the destination's alpha gives the same bytes in both, and its byte
    // order, so that presenting copies plain bytes: the software rasteriser
    // draws and copies into blue-first targets on its fast paths.
    GLint alphaBits = 0, readFormat = 0;
    gl.GetIntegerv(GL_ALPHA_BITS, &alphaBits);
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    const bool blueFirst = readFormat == GL_BGRA_EXT &&
                           GLExtensions::GetInstance().HasExtension("GL_EXT_texture_format_BGRA8888");
    target_.Release();
    width_ = surface_->GetFramebufferWidth();
    height_ = surface_->GetFramebufferHeight();
    made_ = width_ > 0 && height_ > 0 &&
            target_.Prepare(width_, height_, alphaBits > 0, 0, "kept frame", "every frame is drawn whole",
                            blueFirst ? OffscreenTarget::Layout::Bgra : OffscreenTarget::Layout::Rgba);
    blit_ = FindBlit();
    if (made_) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
    } else if (target_.GetStatus() != 0 && target_.GetStatus() != GL_FRAMEBUFFER_COMPLETE) {
        DebugPrint("Failed to make complete framebuffer object %x\n", target_.GetStatus());
    }
    // The new target's pixels are undefined: the next frame is drawn whole.
    if (FrameReplay* replay = RenderDevice::GetInstance().GetFrameReplay()) {
        replay->Forget();
        replay->SetContentAge(GetContentAge());
    }
}

void KeptFrameView::SetFramebuffer() {
    if (!HasContext()) return;
    surface_->CreateFrameBufferIfNeeded();
    surface_->SetFramebuffer();
    if (stale_) {
        Remake();
        return;
    }
    Gl().BindFramebuffer(GL_FRAMEBUFFER, GetDefaultFramebuffer());
}

bool KeptFrameView::PresentFramebuffer() {
    if (!HasContext()) return false;
    if (!made_) return surface_->PresentFramebuffer();
    const GLApi& gl = Gl();
    GLint viewport[4] = {}, scissor = 0;
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.GetIntegerv(GL_SCISSOR_TEST, &scissor);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (scissor != 0) gl.Disable(GL_SCISSOR_TEST);
    // The target is the picture; the surface holds it where its picture sits.
    const int32_t left = surface_->GetPictureLeft(), bottom = surface_->GetPictureBottom();
    const int32_t whole[4] = {0, 0, width_, height_};
    if (blit_ != nullptr) {
        gl.BindFramebuffer(kReadFramebuffer, target_.Framebuffer());
        blit_(0, 0, width_, height_, left, bottom, left + width_, bottom + height_, GL_COLOR_BUFFER_BIT,
              GL_NEAREST);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        gl.Viewport(left, bottom, width_, height_);
        target_.Draw(whole);
    }
    const bool presented = surface_->PresentFramebuffer();
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
    gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissor != 0) gl.Enable(GL_SCISSOR_TEST);
    return presented;
}

void KeptFrameView::CreateCustomFramebuffer(int width, int height) {
    // The surface drops its framebuffer, and so the target (OnSurfaceDeleted).
    surface_->CreateCustomFramebuffer(width, height);
}

void KeptFrameView::OnSurfaceDeleted() {
    // Made again at the next frame's start, not under a frame being drawn.
    stale_ = true;
    DeleteFramebuffer();
}

void KeptFrameView::OnContextLost() {
    // The names went with the context.
    target_.Forget();
    made_ = false;
    OnSurfaceDeleted();
}

}  // namespace Gantry
