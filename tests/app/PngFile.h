// A PNG read into RGBA rows, top first, for the app tests that compare what
// the game wrote or showed with an image file.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <filesystem>

#include "tests/engine/render/GLTestContext.h"

namespace Tunemoor {

inline bool ReadPngFile(const std::filesystem::path& path, GLTest::Image* out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return false;
    out->width = rgba->w;
    out->height = rgba->h;
    out->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out->rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace Tunemoor
