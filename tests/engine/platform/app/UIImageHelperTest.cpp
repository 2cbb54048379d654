/*
 * Checks the conversion of an SDL surface into a new RGBA bitmap whose sides are powers of two.
 * The image is stretched over the whole canvas and its colours are multiplied by alpha. The caller
 * owns the returned array and frees it with delete[].
 */
#include "engine/platform/app/UIImageHelper.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

// The caller frees the surface.
SDL_Surface* Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
    return s;
}

TEST(UIImageHelper, StretchesToPowerOfTwoCanvasPremultiplied) {
    struct Case {
        // Each side goes up to the next power of two by itself, 3 to 4 and 5 to 8, and a side that
        // is one already stays.
        int w, h, canvasW, canvasH;
    } cases[] = {{320, 480, 512, 512}, {1, 1, 1, 1}, {3, 5, 4, 8}, {64, 16, 64, 16}};
    for (const Case& c : cases) {
        SDL_Surface* image = Solid(c.w, c.h, 200, 100, 50, 128);
        int32_t w = -1, h = -1;
        uint8_t* pixels = Gantry::UIImageHelper::ConvertUIImageToBitmapRGBA8(image, &w, &h);
        // Freed before the pixels are read, so the bitmap must not point into the surface.
        SDL_FreeSurface(image);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, c.canvasW);
        EXPECT_EQ(h, c.canvasH);
        // Filled edge to edge, colour premultiplied by alpha.
        for (size_t i : {size_t{0}, static_cast<size_t>(w * h - 1)}) {
            // 200 * 128 / 255 is 100.4, kept as 100; 100 and 50 become 50 and 25 likewise.
            EXPECT_EQ(pixels[4 * i + 0], 100);
            EXPECT_EQ(pixels[4 * i + 1], 50);
            EXPECT_EQ(pixels[4 * i + 2], 25);
            EXPECT_EQ(pixels[4 * i + 3], 128);
        }
        delete[] pixels;
    }

    // A two-colour image keeps its halves when stretched.
    SDL_Surface* image = Solid(3, 1, 255, 0, 0, 255);
    SDL_Rect right{2, 0, 1, 1};
    SDL_FillRect(image, &right, SDL_MapRGBA(image->format, 0, 0, 255, 255));
    int32_t w = 0, h = 0;
    uint8_t* pixels = Gantry::UIImageHelper::ConvertUIImageToBitmapRGBA8(image, &w, &h);
    SDL_FreeSurface(image);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 255);
    // Three pixels wide becomes four, so this is the blue byte of the last pixel.
    EXPECT_EQ(pixels[4 * 3 + 2], 255);
    delete[] pixels;

    // A missing image, a zero width and a missing context each give null.
    EXPECT_EQ(Gantry::UIImageHelper::ConvertUIImageToBitmapRGBA8(nullptr, &w, &h), nullptr);
    EXPECT_EQ(Gantry::UIImageHelper::NewBitmapRGBA8ContextFromWidth(0, 4), nullptr);
    EXPECT_EQ(Gantry::UIImageHelper::GetBitmapDataFromContext(nullptr, 1, 1), nullptr);
}

}  // namespace
