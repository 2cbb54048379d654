/*
 * Stretches an SDL image over a power-of-two RGBA canvas, copies the pixels into a tightly packed
 * buffer and multiplies the colours by alpha. ConvertUIImageToBitmapRGBA8 runs the steps and must
 * free the canvas itself until GetBitmapDataFromContext takes it over, which frees it on success
 * and failure alike.
 */
#include "engine/platform/app/UIImageHelper.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/Warning.h"

namespace Gantry {
namespace {

// 640 gives 1024, 512 stays 512, and anything below 1 gives 1.
int32_t NextPowerOfTwo(int32_t v) {
    int32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

SDL_Surface* UIImageHelper::NewBitmapRGBA8ContextFromWidth(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        WarningPrint("Error allocating memory for bitmap\n");
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) WarningPrint("Bitmap context not created");
    return surface;
}

uint8_t* UIImageHelper::GetBitmapDataFromContext(SDL_Surface* context, int32_t width, int32_t height) {
    // A size smaller than the canvas is accepted and copies its top left part. SDL_FreeSurface
    // ignores null, so one exit serves all these cases.
    if (context == nullptr || context->pixels == nullptr || height > context->h || width > context->w) {
        WarningPrint("Error getting bitmap pixel data\n");
        SDL_FreeSurface(context);
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    auto* pixels = new uint8_t[rowBytes * static_cast<size_t>(height)];
    // SDL may pad its rows, so pitch can exceed width * 4; copying row by row leaves the padding
    // out.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels + rowBytes * static_cast<size_t>(y),
                    static_cast<const uint8_t*>(context->pixels) + static_cast<size_t>(context->pitch) * y,
                    rowBytes);
    SDL_FreeSurface(context);
    return pixels;
}

uint8_t* UIImageHelper::ConvertUIImageToBitmapRGBA8(SDL_Surface* image, int32_t* width, int32_t* height) {
    if (image == nullptr || image->w <= 0 || image->h <= 0) return nullptr;
    const int32_t w = NextPowerOfTwo(image->w);
    const int32_t h = NextPowerOfTwo(image->h);
    SDL_Surface* canvas = NewBitmapRGBA8ContextFromWidth(w, h);
    if (canvas == nullptr) return nullptr;
    SDL_Surface* source = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    if (source == nullptr) {
        SDL_FreeSurface(canvas);
        return nullptr;
    }
    // With blending on, the blit would already weight the colours by alpha, and the loop below
    // would do it a second time.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    bool drawn = SDL_BlitScaled(source, nullptr, canvas, nullptr) == 0;
    SDL_FreeSurface(source);
    if (!drawn) {
        SDL_FreeSurface(canvas);
        return nullptr;
    }
    uint8_t* pixels = GetBitmapDataFromContext(canvas, w, h);
    if (pixels == nullptr) return nullptr;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + 4 * i;
        const unsigned a = p[3];
        // Adding 127 rounds to the nearest value: colour 3 at alpha 128 is about 1.51 and becomes
        // 2, not 1. Alpha 255 leaves the colour unchanged.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * a + 127) / 255);
    }
    // Written only on success, and with the canvas size: a 960 x 640 image reports 1024 x 1024.
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return pixels;
}

}  // namespace Gantry
