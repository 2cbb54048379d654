// The one surface the game draws into, as the frame loop and the render
// device see it: bind, present, size, and the "framebuffer lost" state that
// makes the next frame rebind it and present nothing. A window (GLView_Linux)
// and the headless pbuffer both implement it.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"

namespace Gantry {

class GLView {
public:
    GLView();
    virtual ~GLView();
    GLView(const GLView&) = delete;
    GLView& operator=(const GLView&) = delete;

    // False when the view has no current GL context: every framebuffer
    // operation then does nothing and presenting answers false.
    virtual bool HasContext() const = 0;
    virtual int GetFramebufferWidth() const = 0;
    virtual int GetFramebufferHeight() const = 0;
    virtual unsigned GetDefaultFramebuffer() const { return 0; }
    // Where the picture (framebuffer width x height) sits in the surface, in
    // pixels from its bottom-left corner: a window of another shape than the
    // picture centres it between even margins.
    virtual int GetPictureLeft() const { return 0; }
    virtual int GetPictureBottom() const { return 0; }
    // Makes the surface the drawing target.
    virtual void SetFramebuffer() = 0;
    virtual bool PresentFramebuffer() = 0;
    // The render device sets its viewport; a window keeps its own size.
    virtual void CreateCustomFramebuffer(int width, int height) { (void)width, (void)height; }

    // Drops the framebuffer (size change, context change): the next frame
    // rebinds it and presents nothing, since its image is gone.
    void DeleteFramebuffer();
    // Called at the start of every frame.
    void CreateFrameBufferIfNeeded();
    bool IsFramebufferLost() const { return framebufferLost_; }
    // The frame loop learns of a deleted framebuffer through this.
    void SetFramebufferDeletedListener(const Delegate0<void>& listener) { onDeleted_ = listener; }

private:
    bool framebufferLost_ = false;
    Delegate0<void> onDeleted_;
};

// The view made last (null before any); engine code reaches it through these.
GLView* GetGLView();
int GetFramebufferWidth();
int GetFramebufferHeight();
unsigned GetDefaultFramebuffer();
int GetPictureLeft();
int GetPictureBottom();
void SetCustomFramebufferSize(int width, int height);

}  // namespace Gantry
