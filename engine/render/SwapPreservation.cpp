#include "engine/render/SwapPreservation.h"

#include <EGL/egl.h>

namespace Gantry {

bool PreserveSurfaceAcrossSwaps() {
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    // Only a configuration made for it can keep its pixels; asking any other
    // one fails, and some drivers report the failure late.
    if (eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) != EGL_TRUE) return false;
    EGLint behaviour = EGL_BUFFER_DESTROYED;
    return eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
           behaviour == EGL_BUFFER_PRESERVED;
}

}  // namespace Gantry
