/*
 * Sets up one EGL context on first use and draws into pbuffers, one per requested size.
 * MakeCurrent is the way in: it starts EGL once, finds or makes the surface, binds it and records
 * its size. Reading pixels, swapping and the renderer name all depend on that having succeeded and
 * give up early otherwise. A failing EGL step leaves its text in the stored error, which later
 * successes do not clear.
 */
#include "engine/render/HeadlessGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace Gantry {

HeadlessGLContext& HeadlessGLContext::GetInstance() {
    static HeadlessGLContext instance;
    return instance;
}

// eglGetError also resets the error, so this must run straight after the failing step, before
// another EGL call. It returns false so that callers can return its result directly.
bool HeadlessGLContext::Fail(const char* step) {
    char text[256];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04x)", step,
                  static_cast<unsigned>(eglGetError()));
    error_ = text;
    return false;
}

bool HeadlessGLContext::Start() {
    // An extension entry point, so it is looked up at run time. A null result sets no EGL error,
    // which is why the message below is written without Fail.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error_ =
            "eglGetPlatformDisplayEXT is missing (no EGL_EXT_platform_base: is Mesa's libegl-mesa0 "
            "installed?)";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return Fail("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        return Fail("eglInitialize on the surfaceless platform (is libgl1-mesa-dri installed?)");
    }
    display_ = display;
    // As the game's view: 8-bit RGBA colour and a 24-bit depth buffer.
    const EGLint attribs[] = {EGL_SURFACE_TYPE,
                              EGL_PBUFFER_BIT,
                              EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE,
                              8,
                              EGL_GREEN_SIZE,
                              8,
                              EGL_BLUE_SIZE,
                              8,
                              EGL_ALPHA_SIZE,
                              8,
                              EGL_DEPTH_SIZE,
                              24,
                              EGL_STENCIL_SIZE,
                              0,
                              EGL_NONE};
    // eglChooseConfig treats the sizes as minimums and sorts deeper buffers
    // after shallower ones: the first with 24 bits of depth and no stencil.
    EGLConfig configs[64] = {};
    EGLint count = 0;
    if (!eglChooseConfig(display, attribs, configs, 64, &count)) return Fail("eglChooseConfig");
    // eglChooseConfig succeeds even when nothing matches, so an empty result needs its own test.
    if (count < 1) {
        error_ =
            "eglChooseConfig found no RGBA8 OpenGL ES 2 pbuffer configuration with a 24-bit depth buffer";
        return false;
    }
    // Used when no configuration has exactly 24 and 0; it still meets the minimums.
    EGLConfig config = configs[0];
    for (EGLint i = 0; i < count; ++i) {
        EGLint depth = 0, stencil = 0;
        eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
        eglGetConfigAttrib(display, configs[i], EGL_STENCIL_SIZE, &stencil);
        if (depth == 24 && stencil == 0) {
            config = configs[i];
            break;
        }
    }
    config_ = config;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("eglBindAPI(EGL_OPENGL_ES_API)");
    // Without this attribute EGL would make an OpenGL ES 1 context.
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) return Fail("eglCreateContext (OpenGL ES 2)");
    // Stored last, so HasContext turns true only after every earlier step has worked.
    context_ = context;
    return true;
}

bool HeadlessGLContext::MakeCurrent(int width, int height) {
    if (!tried_) {
        // Set before starting, so a failure is remembered and later calls return false with the
        // first error still in place.
        tried_ = true;
        started_ = Start();
    }
    if (!started_) return false;
    // A bad size is refused before anything is touched, so the previous surface stays current.
    if (width <= 0 || height <= 0) {
        error_ = "a pbuffer needs a positive size";
        return false;
    }
    // The lookup inserts an empty slot for a new size, and the reference lets the new surface be
    // stored straight into it. If creation fails the slot is erased, after which the reference
    // must not be used.
    void*& surface = surfaces_[{width, height}];
    if (surface == nullptr) {
        const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        EGLSurface made = eglCreatePbufferSurface(display_, config_, attribs);
        if (made == EGL_NO_SURFACE) {
            surfaces_.erase({width, height});
            return Fail("eglCreatePbufferSurface");
        }
        surface = made;
    }
    if (!eglMakeCurrent(display_, surface, surface, context_)) {
        current_ = false;
        return Fail("eglMakeCurrent");
    }
    current_ = true;
    surface_ = surface;
    width_ = width;
    height_ = height;
    // GL sets the viewport by itself only the first time a context is made current, so a change of
    // size has to set it here.
    glViewport(0, 0, width, height);
    return true;
}

std::string HeadlessGLContext::GetRenderer() const {
    if (!current_) return "";
    const GLubyte* renderer = glGetString(GL_RENDERER);
    return renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "";
}

bool HeadlessGLContext::ReadPixels(std::vector<uint8_t>* rgba) const {
    if (!current_) return false;
    const size_t row = static_cast<size_t>(width_) * 4;
    rgba->resize(row * static_cast<size_t>(height_));
    // Keeps rows tightly packed whatever was set before. An alignment of 8 would pad a row of 3
    // pixels from 12 bytes to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads whichever framebuffer is bound, so framebuffer 0 has to be bound to get the pbuffer.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    // GL reads the bottom row first.
    for (int y = 0; y < height_ / 2; ++y) {
        // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places,
        // and row 2 stays.
        std::swap_ranges(rgba->begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba->begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba->begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * row));
    }
    // GL keeps an error until it is asked for, so one left by an earlier call also gives false
    // here, though the buffer has been filled.
    return glGetError() == GL_NO_ERROR;
}

bool HeadlessGLContext::SwapBuffers() {
    if (!current_) return false;
    // A pbuffer's swap does nothing, so nothing else ends the frame. A flush
    // only queues it: a run that draws faster than the driver rasterises
    // lets the queued frames and their streamed buffers pile up (tens of MB
    // over a thousand idle frames). Waiting here keeps one frame in flight.
    glFinish();
    return eglSwapBuffers(display_, surface_) == EGL_TRUE;
}

}  // namespace Gantry
