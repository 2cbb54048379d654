// The game's window: an SDL window with an OpenGL ES 2.0 context (EGL on
// Mesa). Drawing goes to the window's own framebuffer (0); presenting swaps.
// A size change drops the framebuffer, so the next frame presents nothing.
// The game lays its picture out once, for the shape the window opens with.
// A window resized to another shape keeps the size it was given and holds
// the largest picture of that shape centred, with even black margins: the
// picture scales evenly (round buttons stay round). The framebuffer size is
// the picture's.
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
    int GetPictureLeft() const override { return left_; }
    int GetPictureBottom() const override { return bottom_; }
    // The picture's margin above it, for pointers (whose origin is the top left).
    int GetPictureTop() const { return drawableHeight_ - height_ - bottom_; }
    int GetDrawableWidth() const { return drawableWidth_; }
    int GetDrawableHeight() const { return drawableHeight_; }
    // The window was resized: the picture is fitted and centred again.
    void OnResized();

private:
    bool Fail(const char* step);
    // Reads the drawable's size and places the picture in it; true when
    // anything changed.
    bool ReadDrawable();
    // Paints the drawable outside the picture black, before a swap.
    void ClearMargins() const;
    // The GL calls ClearMargins makes, looked up through SDL once the
    // context is made (the platform links no GL of its own); all null when
    // any cannot be found, and the margins are then left as they are.
    struct MarginCalls {
        void (*getIntegerv)(unsigned, int*) = nullptr;
        void (*getFloatv)(unsigned, float*) = nullptr;
        void (*enable)(unsigned) = nullptr;
        void (*disable)(unsigned) = nullptr;
        void (*scissor)(int, int, int, int) = nullptr;
        void (*clearColour)(float, float, float, float) = nullptr;
        void (*clear)(unsigned) = nullptr;
    };
    static MarginCalls LookUpMarginCalls();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;  // the picture
    int height_ = 0;
    int left_ = 0;  // the picture's margins left of and below it
    int bottom_ = 0;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    int shapeWidth_ = 0;  // the size the window opened with
    int shapeHeight_ = 0;
    bool vsync_ = false;
    MarginCalls margins_;
    std::string error_;
};

}  // namespace Gantry
