// The game's surface in headless mode: the engine's headless EGL context on
// a pbuffer of the window's size. Presenting hands the frame on like a swap.
#pragma once

#include "engine/platform/app/GLView.h"

namespace Gantry {

class HeadlessGLView : public GLView {
public:
    HeadlessGLView(int width, int height) : width_(width), height_(height) {}

    // False when no context comes up; HeadlessGLContext names the step, and
    // the log says whether the context could not be made or made current.
    bool Create();

    bool HasContext() const override { return ready_; }
    int GetFramebufferWidth() const override { return width_; }
    int GetFramebufferHeight() const override { return height_; }
    void SetFramebuffer() override;
    bool PresentFramebuffer() override;
    // The render device set its viewport. As with a window, the pbuffer
    // keeps the view's size; it is dropped, so the next frame binds it
    // again and presents nothing.
    void CreateCustomFramebuffer(int width, int height) override;
    // A window's swap leaves its back buffer undefined; the pbuffer keeps its
    // pixels. With this set, each present overwrites them afterwards, so a
    // headless run draws under a window's terms and whatever counts on the
    // pixels after a swap shows.
    void SetDiscardOnPresent(bool discard) { discardOnPresent_ = discard; }

private:
    void Discard();

    int width_;
    int height_;
    bool ready_ = false;
    bool discardOnPresent_ = false;
};

}  // namespace Gantry
