/*
 * Feeds hand-made images to the loader and checks what it reports. An image is three header bytes,
 * for width, height and bytes per pixel, followed by the pixels; width and height are stored as
 * powers of two. Each load must either fill the image completely or leave it empty with an error
 * text.
 */
#include "engine/core/io/RawImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each pixel byte holds its own offset, modulo 256, so a value read back tells which address it
// came from.
std::vector<uint8_t> MakeRaw(uint8_t w, uint8_t h, uint8_t bpp, size_t pixelBytes) {
    std::vector<uint8_t> v = {w, h, bpp};
    for (size_t i = 0; i < pixelBytes; ++i) v.push_back(static_cast<uint8_t>(i));
    return v;
}

TEST(RawImage, HeaderGivesSizeStrideAndPixels) {
    std::vector<uint8_t> file = MakeRaw(3, 2, 4, 128);
    Gantry::RawImage image;
    ASSERT_TRUE(image.LoadFromMemory(file.data(), file.size()));
    // The header's 3 and 2 mean 2^3 by 2^2 pixels, and at 4 bytes each that makes the 128 bytes
    // passed in.
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(image.GetHeight(), 4);
    EXPECT_EQ(image.GetBytesPerPixel(), 4);
    EXPECT_EQ(image.GetStride(), 32);
    EXPECT_EQ(image.PixelAt(0, 1), image.GetPixels() + 32);
    // Row 1 starts at 32 and pixel 1 lies 4 bytes further, hence 36.
    EXPECT_EQ(*image.PixelAt(1, 1), 36);
    EXPECT_EQ(*image.PixelAt(7, 3), 124);
}

TEST(RawImage, TruncatedOrLyingHeadersAreRefused) {
    struct Case {
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {{}, "shorter than its header"},
        {{3, 2}, "shorter than its header"},
        {MakeRaw(3, 2, 4, 127), "promises 128 pixel bytes"},
        {MakeRaw(3, 2, 0, 128), "zero bytes per pixel"},
        {MakeRaw(31, 0, 1, 8), "too large"},
        {MakeRaw(0, 255, 1, 8), "too large"},
        {MakeRaw(20, 21, 255, 8), "too large"},
        {MakeRaw(30, 0, 255, 8), "promises"},  // stride beyond 32 bits
        {MakeRaw(16, 16, 4, 8), "promises"},
    };
    for (const Case& c : cases) {
        Gantry::RawImage image;
        EXPECT_FALSE(image.LoadFromMemory(c.file.data(), c.file.size())) << c.reason;
        EXPECT_NE(image.GetError().find(c.reason), std::string::npos) << image.GetError();
        EXPECT_FALSE(image.IsLoaded());
        EXPECT_EQ(image.GetWidth(), 0);
    }
}

TEST(RawImage, ReloadReplacesAndFailureEmpties) {
    std::vector<uint8_t> small = MakeRaw(0, 0, 3, 3);
    // This promises 2 x 2 x 3 = 12 bytes and brings two.
    std::vector<uint8_t> bad = MakeRaw(1, 1, 3, 2);
    Gantry::RawImage image;
    ASSERT_TRUE(image.LoadFromMemory(small.data(), small.size()));
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_FALSE(image.LoadFromMemory(bad.data(), bad.size()));
    EXPECT_FALSE(image.IsLoaded());
}

}  // namespace
