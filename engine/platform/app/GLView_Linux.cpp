/*
 * Opens an SDL window with an OpenGL ES context and fits a picture of the opening shape into
 * whatever drawable the window has. Create records that shape, then ReadDrawable works out the
 * picture and its margins through FitToShape; OnResized and CreateCustomFramebuffer run it again
 * and drop the framebuffer. Presenting paints the margins black and swaps. Create has to succeed
 * first, since the drawing and resize calls return early without a window or context.
 */
#include "engine/platform/app/GLView_Linux.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/core/Debug.h"

namespace Gantry {

GLView_Linux::~GLView_Linux() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

// Reads SDL's error before the clean-up calls, which could overwrite it, and deletes the context
// before the window it was made for. Nulling both pointers keeps the destructor from freeing them
// twice.
bool GLView_Linux::Fail(const char* step) {
    error_ = std::string(step) + " failed: " + SDL_GetError();
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    margins_ = MarginCalls{};
    return false;
}

bool GLView_Linux::Create(const char* title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("SDL_InitSubSystem(SDL_INIT_VIDEO)");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // SDL chooses the window's pixel format from these attributes, so they have to be set before
    // SDL_CreateWindow.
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
    // The swap interval belongs to the current context, so this comes after SDL_GL_MakeCurrent. A
    // refusal does not fail Create; vsync_ is then false.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    margins_ = LookUpMarginCalls();
    // ReadDrawable needs this shape, so it is set first. Only the ratio counts, so window units
    // serve even where the drawable has more pixels.
    shapeWidth_ = width;
    shapeHeight_ = height;
    ReadDrawable();
    return true;
}

bool GLView_Linux::ReadDrawable() {
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    const Size picture = FitToShape(drawableWidth, drawableHeight, shapeWidth_, shapeHeight_);
    // The spare pixels split evenly; an odd one goes to the right and the top.
    const int left = std::max(drawableWidth - picture.width, 0) / 2;
    // FitToShape answers at least 1 x 1, so an empty drawable would give a negative difference;
    // the clamp keeps the margin at 0.
    const int bottom = std::max(drawableHeight - picture.height, 0) / 2;
    const bool changed = drawableWidth != drawableWidth_ || drawableHeight != drawableHeight_ ||
                         picture.width != width_ || picture.height != height_ || left != left_ ||
                         bottom != bottom_;
    drawableWidth_ = drawableWidth;
    drawableHeight_ = drawableHeight;
    width_ = picture.width;
    height_ = picture.height;
    left_ = left;
    bottom_ = bottom;
    return changed;
}

GLView_Linux::MarginCalls GLView_Linux::LookUpMarginCalls() {
    const auto find = [](auto* call, const char* name) {
        *call = reinterpret_cast<std::remove_pointer_t<decltype(call)>>(SDL_GL_GetProcAddress(name));
        return *call != nullptr;
    };
    MarginCalls calls;
    const bool found = find(&calls.getIntegerv, "glGetIntegerv") && find(&calls.getFloatv, "glGetFloatv") &&
                       find(&calls.enable, "glEnable") && find(&calls.disable, "glDisable") &&
                       find(&calls.scissor, "glScissor") && find(&calls.clearColour, "glClearColor") &&
                       find(&calls.clear, "glClear");
    // All or nothing, so ClearMargins can test a single pointer for the whole set.
    return found ? calls : MarginCalls{};
}

void GLView_Linux::ClearMargins() const {
    if (width_ >= drawableWidth_ && height_ >= drawableHeight_) return;
    const MarginCalls& gl = margins_;
    if (gl.clear == nullptr) return;
    // The scissor state and clear colour are saved here and restored below; otherwise the game's
    // next frame would inherit the black clear colour and a margin's scissor box.
    GLint wasScissored = 0, box[4] = {};
    GLfloat colour[4] = {};
    gl.getIntegerv(GL_SCISSOR_TEST, &wasScissored);
    gl.getIntegerv(GL_SCISSOR_BOX, box);
    gl.getFloatv(GL_COLOR_CLEAR_VALUE, colour);
    gl.enable(GL_SCISSOR_TEST);
    gl.clearColour(0.0f, 0.0f, 0.0f, 1.0f);
    // Left and right of the picture, then below and above it.
    const int right = left_ + width_, top = bottom_ + height_;
    const GLint margins[4][4] = {{0, 0, left_, drawableHeight_},
                                 {right, 0, drawableWidth_ - right, drawableHeight_},
                                 {0, 0, drawableWidth_, bottom_},
                                 {0, top, drawableWidth_, drawableHeight_ - top}};
    for (const auto& m : margins) {
        // A picture that fills one direction has empty strips there: a 1280 x 720 drawable with a
        // 1080 x 720 picture clears only the two 100-pixel side strips.
        if (m[2] <= 0 || m[3] <= 0) continue;
        gl.scissor(m[0], m[1], m[2], m[3]);
        gl.clear(GL_COLOR_BUFFER_BIT);
    }
    gl.clearColour(colour[0], colour[1], colour[2], colour[3]);
    gl.scissor(box[0], box[1], box[2], box[3]);
    if (wasScissored == 0) gl.disable(GL_SCISSOR_TEST);
}

void GLView_Linux::SetFramebuffer() {
    if (context_ == nullptr) return;
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

bool GLView_Linux::PresentFramebuffer() {
    if (context_ == nullptr) return false;
    ClearMargins();
    SDL_GL_SwapWindow(window_);
    return true;
}

void GLView_Linux::CreateCustomFramebuffer(int, int) {
    if (window_ == nullptr || context_ == nullptr) return;
    ReadDrawable();
    DeleteFramebuffer();
}

// Compares the two ratios by cross-multiplying, which avoids rounding. For shape 960 x 640 in 1280
// x 720, 1280 * 640 = 819200 exceeds 720 * 960 = 691200, so the height limits: 720 high, 720 * 960
// / 640 = 1080 wide. A shape with a side of zero or less fills the whole area.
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
    // Dropping the framebuffer costs a presented frame, so a resize event that changes nothing is
    // ignored.
    if (ReadDrawable()) DeleteFramebuffer();
}

}  // namespace Gantry
