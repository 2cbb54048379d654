// Whether a window's pixels outlive its swaps. EGL leaves a window's back
// buffer undefined after a swap unless the surface is asked to preserve it;
// a surface that does keeps the last frame, and the next can be drawn again
// straight into it, only where it changed.
#pragma once

namespace Gantry {

// Asks EGL to keep the current draw surface's pixels across swaps
// (EGL_BUFFER_PRESERVED). True when the surface keeps them now; false
// without an EGL surface current (a context GLX made) or when the
// surface's configuration cannot keep them.
bool PreserveSurfaceAcrossSwaps();

}  // namespace Gantry
