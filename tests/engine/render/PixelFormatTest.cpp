/*
 * Pins down what ConvertImage does to raw texture bytes and how a PixelFormat is read and
 * compared. The table cases go through Convert, which wraps bytes in a BufferTextureImage, runs
 * ConvertImage and copies level 0 back; an empty vector stands for a refused conversion. Further
 * tests cover metadata, levels larger than needed, cube faces and DXT1. The last test reads a
 * format from stored bytes, whole and cut short.
 */
#include "engine/render/PixelFormat.h"

#include "engine/core/io/BinaryStream.h"
#include "engine/render/ProcessedTextureSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace Gantry;

// Slots left out are default PixelSlot values, so Format(0, {4, R}, {4, G}, {4, B}) describes a
// 12-bit pixel.
PixelFormat Format(uint8_t packing, PixelSlot a, PixelSlot b = {}, PixelSlot c = {}, PixelSlot d = {}) {
    PixelFormat f;
    f.packing = packing;
    f.slots[0] = a, f.slots[1] = b, f.slots[2] = c, f.slots[3] = d;
    return f;
}

// Channel ids as a slot holds them. The stored bytes in the last test carry 2, 3, 4, 1, which is
// red first and alpha last.
constexpr uint8_t A = 1, R = 2, G = 3, B = 4, L = 5;

// Level 0 of every face of a converted w x h image.
std::vector<uint8_t> Convert(const PixelFormat& from, const PixelFormat& to, std::vector<uint8_t> bytes,
                             int w = 1, int h = 1) {
    BufferTextureImage src;
    src.Format.pixelFormat = from;
    // Sides are cut to 16 bits here, so a caller has to stay at 65535 or below.
    src.Format.width = uint16_t(w);
    src.Format.height = uint16_t(h);
    src.Bytes = std::move(bytes);
    // The caller owns the image that ConvertImage returns, and gets null when the conversion is
    // refused.
    std::unique_ptr<TextureImage> out(ConvertImage(src, to));
    if (!out) return {};
    size_t n = 0;
    const uint8_t* p = out->GetLevelData(0, 0, &n);
    // The bytes are copied because p belongs to out, which is destroyed on return.
    return std::vector<uint8_t>(p, p + n);
}

// Each case is one pixel, so the expected bytes show the field rules directly. A wider field takes
// the source value in its top bits and ones below, but zero stays zero: 5-bit 1 becomes 00001111,
// which is 15, and 8-bit 7 becomes 07 FF FF FF in 32 bits. A narrower field keeps the top bits, so
// 0x80000000 becomes 128. Luminance is the mean of the colours, (255 + 0 + 0) / 3 = 85.
TEST(PixelConversion, FieldsWidenNarrowAndDerive) {
    using namespace PixelFormats;
    struct Case {
        const char* what;
        PixelFormat from, to;
        std::vector<uint8_t> in, out;
    } cases[] = {
        // RGB565 word 0xF801 (R 31, G 0, B 1), two units little-endian.
        {"5-bit 31 -> 255, 1 -> 15, 0 -> 0", kRGB565, kRGB888, {0x01, 0xF8}, {255, 0, 15}},
        {"8-bit 255 -> 4 bits 15", kRGBA8888, kRGBA4444, {255, 0, 0, 255}, {0x0F, 0xF0}},
        {"luminance fills red, green and blue", kLA88, kRGBA8888, {7, 99}, {7, 7, 7, 99}},
        {"white to luminance", kRGB888, kLA88, {255, 255, 255}, {255, 255}},
        {"red to luminance averages", kRGB888, kLA88, {255, 0, 0}, {85, 255}},
        {"no source alpha is opaque", kRGB888, kRGBA8888, {1, 2, 3}, {1, 2, 3, 255}},
        {"byte-wise BGR to RGB", kBGR888, kRGB888, {1, 2, 3}, {3, 2, 1}},
        {"a channel nobody supplies is 0", kA8, kRGB888, {9}, {0, 0, 0}},
        // Two units of four bytes: units swap, the bytes inside a unit keep their order.
        {"multi-byte units",
         Format(0x16, {16, R}, {16, G}, {16, B}, {16, A}),
         kRGBA8888,
         {0xB0, 0xB1, 0xA0, 0xA1, 0x70, 0x71, 0x60, 0x61},
         {0x70, 0x60, 0xB0, 0xA0}},
        // Pixels wider than 64 bits, read and written field by field.
        {"96-bit RGB narrows",
         Format(0, {32, R}, {32, G}, {32, B}),
         kRGB888,
         {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 1},
         {255, 128, 0}},
        {"128-bit RGBA widens",
         kRGBA8888,
         Format(0, {32, R}, {32, G}, {32, B}, {32, A}),
         {255, 1, 0, 7},
         {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x07, 0xFF, 0xFF, 0xFF}},
        {"a 72-bit field keeps its low 64 bits",
         Format(0, {72, R}, {8, G}),
         Format(0, {8, G}, {72, R}),
         {0, 0, 0, 0, 0, 0, 0, 0, 5, 9},
         {9, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.from, c.to, c.in), c.out) << c.what;
}

// The auxiliary members go in filled and AuxValue non-zero, so a plain copy of the whole source
// image would fail here, while contentWidth has to survive.
TEST(PixelConversion, TheConvertedImageTakesTheDescriptionNotTheOutline) {
    BufferTextureImage src;
    src.Format.pixelFormat = PixelFormats::kRGB888;
    src.Format.width = 1;
    src.Format.height = 1;
    src.Format.contentWidth = 1;
    src.AuxPairs = {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}};
    src.AuxShorts = {0, 1, 2};
    src.AuxValue = 3;
    src.Bytes = {1, 2, 3};
    std::unique_ptr<TextureImage> out(ConvertImage(src, PixelFormats::kRGBA8888));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Format.contentWidth, 1u);
    EXPECT_TRUE(out->AuxPairs.empty());
    EXPECT_TRUE(out->AuxShorts.empty());
    EXPECT_EQ(out->AuxValue, 0u);
}

TEST(PixelConversion, Refusals) {
    using namespace PixelFormats;
    // Eight bytes hold a whole pixel of the RGBA8888, RGB888 and 12-bit sources, so those cases
    // are refused for their formats and not for a short level.
    const std::vector<uint8_t> px(8, 1);
    struct Case {
        const char* what;
        PixelFormat from, to;
    } cases[] = {
        {"equal formats need no conversion", kRGBA8888, kRGBA8888},
        {"12 bits per pixel", Format(0x10, {4, R}, {4, G}, {4, B}), kRGBA8888},
        {"PVRTC has no decoder", kPVRTC4RGBA, kRGBA8888},
        {"ATC has no decoder", kATCRGB, kRGB888},
        {"indexed data", kIndexed8_8888, kRGBA8888},
        {"compressed target", kRGB888, kDXT1},
        // 12-bit pixels would each spill into the next one's byte and past the level.
        {"12-bit target", kRGBA8888, Format(0, {4, R}, {4, G}, {4, B})},
    };
    for (const Case& c : cases) EXPECT_TRUE(Convert(c.from, c.to, px).empty()) << c.what;
    // Storage follows the sides, so a level must hold them all
    // (TextureHostileHeaders.ConversionChecksTheLevelBeforeAllocating).
    EXPECT_TRUE(Convert(kRGB888, kRGBA8888, {1, 2}).empty()) << "short level";
}

// Output size follows width times height, not the bytes supplied. In the first case 16 + 4 + 1 =
// 21 pixels go in and 16 come out, which is 64 bytes.
TEST(PixelConversion, ConvertsTheSidesWhateverTheLevelHolds) {
    using namespace PixelFormats;
    struct Case {
        const char* what;
        int w, h;
        size_t pixelsStored;
    } cases[] = {
        {"a level holding every stored mip", 4, 4, 16 + 4 + 1},
        {"a side above what a device takes", int(kMaxTextureSide) + 1, 1, kMaxTextureSide + 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgb(c.pixelsStored * 3);
        // Bytes count up modulo 256, so the red of pixel p is 3p modulo 256: pixel 100 has 300 -
        // 256 = 44. A shifted pixel therefore shows up.
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i);
        std::vector<uint8_t> rgba = Convert(kRGB888, kRGBA8888, rgb, c.w, c.h);
        ASSERT_EQ(rgba.size(), size_t(c.w) * c.h * 4) << c.what;
        for (size_t p = 0; p < size_t(c.w) * c.h; ++p) {
            ASSERT_EQ(rgba[p * 4], uint8_t(p * 3)) << c.what << " pixel " << p;
            ASSERT_EQ(rgba[p * 4 + 3], 255) << c.what << " pixel " << p;
        }
    }
}

TEST(PixelConversion, Rgba4444RoundTripStaysWithinQuantisation) {
    std::vector<uint8_t> rgba(64 * 4);
    // 37 is odd, so these 256 bytes take each value from 0 to 255 exactly once.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> packed = Convert(PixelFormats::kRGBA8888, PixelFormats::kRGBA4444, rgba, 8, 8);
    ASSERT_EQ(packed.size(), 64u * 2);
    std::vector<uint8_t> back = Convert(PixelFormats::kRGBA4444, PixelFormats::kRGBA8888, packed, 8, 8);
    ASSERT_EQ(back.size(), rgba.size());
    // Narrowing drops the low four bits and widening fills them with ones, so the largest loss is
    // 15: 0x10 becomes 1 and returns as 0x1F. 0x0F becomes 0 and stays 0, also 15 away.
    for (size_t i = 0; i < rgba.size(); ++i) EXPECT_LE(std::abs(int(back[i]) - int(rgba[i])), 15) << i;
}

TEST(PixelConversion, EveryFaceAndEveryPixelOfACompressedLevel) {
    // Mended: all faces are converted, not face 0 alone.
    OwnedTextureImage cube;
    cube.Format.pixelFormat = PixelFormats::kA8;
    cube.Format.width = cube.Format.height = 2;
    cube.Format.faceCount = 6;
    // Storage is sized from the format, so the sides and the face count have to be set first.
    ASSERT_TRUE(cube.AllocateStorage());
    for (int f = 0; f < 6; ++f) {
        size_t n = 0;
        // Faces get different values, 10 to 15, so one face converted in place of another is
        // noticed.
        std::fill_n(cube.GetMutableLevel(f, 0, &n), 4, uint8_t(10 + f));
    }
    std::unique_ptr<TextureImage> out(ConvertImage(cube, PixelFormats::kLA88));
    ASSERT_TRUE(out);
    for (int f = 0; f < 6; ++f) {
        size_t n = 0;
        const uint8_t* p = out->GetLevelData(f, 0, &n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(n, 8u);
        EXPECT_EQ(p[7], 10 + f) << "face " << f;  // pixel 3: L, then A in memory
    }

    // Mended: a DXT1 level converts width x height pixels, not its byte size
    // divided by four (an eighth of them).
    std::vector<uint8_t> white;
    // Four blocks of eight bytes cover 8 x 8 pixels. Both end colours are 0xFFFF and the indices
    // are 0, so each pixel takes the first colour, white.
    for (int i = 0; i < 4; ++i) white.insert(white.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    std::vector<uint8_t> rgba = Convert(PixelFormats::kDXT1, PixelFormats::kRGBA8888, white, 8, 8);
    ASSERT_EQ(rgba.size(), 8u * 8 * 4);
    // 5-bit 31 may widen to 248 or to 255 depending on the method, so colour bytes pass from 248
    // up while alpha has to be 255.
    for (size_t i = 0; i < rgba.size(); ++i) ASSERT_GE(rgba[i], i % 4 == 3 ? 255 : 248) << i;
}

TEST(PixelFormatStoredForm, UnitByteAndShortFields) {
    const uint8_t stored[] = {0, 0, 0, 0x31, 8, 2, 8, 3, 8, 4, 8, 1};
    BinaryReader whole(stored, sizeof stored, kEndianNative);
    PixelFormat f = ReadPixelFormat(whole);
    EXPECT_EQ(f.packing, 0x16);  // unit word 0x1600: two units of four bytes
    EXPECT_EQ(f.slots[3].channel, 1);
    // Six bytes hold the four leading bytes and slot 0. Slots that the data does not reach read as
    // width 0.
    BinaryReader cut(stored, 6, kEndianNative);
    f = ReadPixelFormat(cut);
    EXPECT_EQ(f.slots[0].width, 8);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(f.slots[i].width, 0) << i;

    // Fields of 0 bits compare equal whatever their channel says.
    PixelFormat a = Format(0, {8, A}, {0, R}), b = Format(0, {8, A}, {0, B});
    EXPECT_EQ(ComparePixelFormats(a, b), 0);
}

}  // namespace
