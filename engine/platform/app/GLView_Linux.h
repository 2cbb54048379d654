// The game's window: an SDL window with an OpenGL ES 2.0 context (EGL on
// Mesa). Drawing goes to the window's own framebuffer (0); presenting swaps.
// A size change drops the framebuffer, so the next frame presents nothing.
// The game lays its picture out once, for the shape the window opens with,
// and the frame fills the whole drawable: a resize keeps that shape, so the
// picture scales evenly (round buttons stay round).
#pragma once

#include <string>

#include "engine/platform/app/GLView.h"

struct SDL_Window;

namespace Gantry {

class GLView_Linux : public GLView {
public:
    static constexpr int kDefaultWidth = 960;
    static constexpr int kDefaultHeight = 640;

    struct Size {
        int width = 0;
        int height = 0;
    };
    // The largest size of the shape aspectWidth x aspectHeight that fits in
    // width x height, never below one pixel.
    static Size FitToShape(int width, int height, int aspectWidth, int aspectHeight);

    GLView_Linux() = default;
    ~GLView_Linux() override;

    // Opens the window and makes its context current. False with the
    // failing SDL step in GetError(); nothing is kept then.
    bool Create(const char* title, int width, int height);
    const std::string& GetError() const { return error_; }
    // True when swaps wait for the display (swap interval 1); else the run
    // loop paces frames with its own timer.
    bool HasVsync() const { return vsync_; }
    SDL_Window* GetWindow() const { return window_; }

    bool HasContext() const override { return context_ != nullptr; }
    int GetFramebufferWidth() const override { return width_; }
    int GetFramebufferHeight() const override { return height_; }
    void SetFramebuffer() override;
    bool PresentFramebuffer() override;
    // The render device set its viewport. The window's framebuffer is its
    // drawable and keeps the window's size whatever the width: a desktop
    // window has no content scale to set. It is read again and dropped, so
    // the next frame rebinds it and presents nothing.
    void CreateCustomFramebuffer(int width, int height) override;
    // The window was resized: a size of another shape than the window opened
    // with is brought back to that shape, inside the size asked for.
    void OnResized();

private:
    bool Fail(const char* step);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int shapeWidth_ = 0;  // the size the window opened with
    int shapeHeight_ = 0;
    bool vsync_ = false;
    std::string error_;
};

}  // namespace Gantry
