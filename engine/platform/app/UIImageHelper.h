// Launch-image pixels from an SDL surface.
#pragma once

#include <cstdint>

struct SDL_Surface;

namespace Gantry {

// Image conversion for the launch image. Pixels are 8-bit RGBA with
// premultiplied alpha; buffers come from new[] and the caller deletes them.
struct UIImageHelper {
    // Draws the image stretched over a canvas of its size rounded up to powers
    // of two; the out values get the canvas size. Null on failure.
    static uint8_t* ConvertUIImageToBitmapRGBA8(SDL_Surface* image, int32_t* width, int32_t* height);
    // A w x h RGBA canvas, or null after logging why.
    static SDL_Surface* NewBitmapRGBA8ContextFromWidth(int32_t width, int32_t height);
    // A copy of h rows of the canvas' pixels; the canvas is freed.
    static uint8_t* GetBitmapDataFromContext(SDL_Surface* context, int32_t width, int32_t height);
};

}  // namespace Gantry
