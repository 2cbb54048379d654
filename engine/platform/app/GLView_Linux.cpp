#include "engine/platform/app/GLView_Linux.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Debug.h"

namespace Gantry {

GLView_Linux::~GLView_Linux() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool GLView_Linux::Fail(const char* step) {
    error_ = std::string(step) + " failed: " + SDL_GetError();
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    return false;
}

bool GLView_Linux::Create(const char* title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("SDL_InitSubSystem(SDL_INIT_VIDEO)");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The view's framebuffer: 8-bit RGBA colour and a 24-bit depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) return Fail("SDL_CreateWindow (OpenGL ES 2.0)");
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        DebugPrint("Failed to create ES context\n");
        return Fail("SDL_GL_CreateContext (OpenGL ES 2.0)");
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        DebugPrint("Failed to set ES context current\n");
        return Fail("SDL_GL_MakeCurrent");
    }
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    shapeWidth_ = width;
    shapeHeight_ = height;
    return true;
}

void GLView_Linux::SetFramebuffer() {
    if (context_ == nullptr) return;
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

bool GLView_Linux::PresentFramebuffer() {
    if (context_ == nullptr) return false;
    SDL_GL_SwapWindow(window_);
    return true;
}

void GLView_Linux::CreateCustomFramebuffer(int, int) {
    if (window_ == nullptr || context_ == nullptr) return;
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    DeleteFramebuffer();
}

GLView_Linux::Size GLView_Linux::FitToShape(int width, int height, int aspectWidth, int aspectHeight) {
    if (aspectWidth <= 0 || aspectHeight <= 0) return {std::max(width, 1), std::max(height, 1)};
    Size fitted;
    // Widths and heights stay far below 2^31 / 2^15, so the products fit.
    if (static_cast<int64_t>(width) * aspectHeight <= static_cast<int64_t>(height) * aspectWidth) {
        fitted.width = width;
        fitted.height = static_cast<int>(static_cast<int64_t>(width) * aspectHeight / aspectWidth);
    } else {
        fitted.height = height;
        fitted.width = static_cast<int>(static_cast<int64_t>(height) * aspectWidth / aspectHeight);
    }
    fitted.width = std::max(fitted.width, 1);
    fitted.height = std::max(fitted.height, 1);
    return fitted;
}

void GLView_Linux::OnResized() {
    if (window_ == nullptr) return;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    const Size fitted = FitToShape(windowWidth, windowHeight, shapeWidth_, shapeHeight_);
    // A pixel either way is the rounding of the shape, not another shape.
    if (std::abs(fitted.width - windowWidth) > 1 || std::abs(fitted.height - windowHeight) > 1)
        SDL_SetWindowSize(window_, fitted.width, fitted.height);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    DeleteFramebuffer();
}

}  // namespace Gantry
