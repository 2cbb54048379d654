#include "engine/render/TextureOpacity.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using Gantry::TextureOpacity;
constexpr TextureOpacity::Wrap kRepeat = TextureOpacity::Wrap::Repeat;
constexpr TextureOpacity::Wrap kClamp = TextureOpacity::Wrap::ClampToEdge;

// An 8 x 4 RGBA image, transparent but for an opaque block at columns 2..6,
// rows 0..2, and one translucent texel at (4, 1) inside it.
std::vector<uint8_t> BlockImage() {
    std::vector<uint8_t> px(8 * 4 * 4, 0);
    for (int y = 0; y <= 2; ++y) {
        for (int x = 2; x <= 6; ++x) px[size_t(y * 8 + x) * 4 + 3] = 255;
    }
    px[size_t(1 * 8 + 4) * 4 + 3] = 254;
    return px;
}

TEST(TextureOpacity, RectanglesOfTexels) {
    const std::vector<uint8_t> px = BlockImage();
    auto map = TextureOpacity::FromRGBA8(px.data(), px.size(), 8, 4, kRepeat, kRepeat);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->IsWhollyOpaque());
    struct Case {
        int x0, y0, x1, y1;
        bool opaque;
    };
    const Case cases[] = {
        {2, 0, 3, 2, true},                         // left of the translucent texel
        {5, 0, 6, 2, true},                         // right of it
        {2, 0, 6, 0, true},                         // the top row whole
        {2, 0, 6, 1, false},                        // takes in the translucent texel
        {1, 0, 3, 0, false},                        // one column left of the block
        {5, 0, 7, 0, false},                        // one column right of it
        {2, 2, 3, 3, false},                        // one row below it
        {-1, 0, 3, 0, false},                       // outside the texture
        {2, 0, 8, 0, false},  {3, 0, 2, 0, false},  // empty
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map->IsOpaque(c.x0, c.y0, c.x1, c.y1), c.opaque)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST(TextureOpacity, SamplesReachHalfATexelPastTheirRectangle) {
    const std::vector<uint8_t> px = BlockImage();
    auto map = TextureOpacity::FromRGBA8(px.data(), px.size(), 8, 4, kRepeat, kRepeat);
    ASSERT_NE(map, nullptr);
    // Texel centres of columns 2 and 3, rows 0 and 2 read only those texels
    // (and the zero-weight one beyond, which the map counts).
    EXPECT_FALSE(map->SamplesOpaque(2.5f / 8, 0.5f / 4, 3.5f / 8, 2.5f / 4));
    // Inside the centres of the block's outer texels: reads stay in the block.
    EXPECT_TRUE(map->SamplesOpaque(2.6f / 8, 0.6f / 4, 3.4f / 8, 2.4f / 4));
    // The texel edges of the same columns filter in the transparent neighbours.
    EXPECT_FALSE(map->SamplesOpaque(2.0f / 8, 0.6f / 4, 4.0f / 8, 2.4f / 4));
    // Swapped edges (a mirrored draw) ask the same.
    EXPECT_TRUE(map->SamplesOpaque(3.4f / 8, 2.4f / 4, 2.6f / 8, 0.6f / 4));
    // Asked again: the kept answer is the same.
    EXPECT_TRUE(map->SamplesOpaque(2.6f / 8, 0.6f / 4, 3.4f / 8, 2.4f / 4));
    EXPECT_FALSE(map->SamplesOpaque(2.0f / 8, 0.6f / 4, 4.0f / 8, 2.4f / 4));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(map->SamplesOpaque(nan, 0.6f / 4, 3.4f / 8, 2.4f / 4));
}

TEST(TextureOpacity, SamplesPastAnEdgeReadWhatTheWrapReads) {
    // 4 x 2: columns 0..2 opaque, column 3 clear.
    std::vector<uint8_t> px(4 * 2 * 4, 0);
    for (size_t texel = 0; texel < 8; ++texel) px[texel * 4 + 3] = texel % 4 < 3 ? 255 : 0;
    auto repeat = TextureOpacity::FromRGBA8(px.data(), px.size(), 4, 2, kRepeat, kRepeat);
    auto clamp = TextureOpacity::FromRGBA8(px.data(), px.size(), 4, 2, kClamp, kClamp);
    ASSERT_NE(repeat, nullptr);
    ASSERT_NE(clamp, nullptr);
    // From the left edge: repeat reads column 3 beyond it, clamp column 0.
    EXPECT_FALSE(repeat->SamplesOpaque(0.0f, 0.3f, 0.5f, 0.7f));
    EXPECT_TRUE(clamp->SamplesOpaque(0.0f, 0.3f, 0.5f, 0.7f));
    // Top to bottom and past both: every row is opaque in these columns.
    EXPECT_TRUE(repeat->SamplesOpaque(0.2f, -1.0f, 0.5f, 2.0f));
    EXPECT_TRUE(clamp->SamplesOpaque(0.2f, -1.0f, 0.5f, 2.0f));
    // A span wider than the texture reads every column.
    EXPECT_FALSE(repeat->SamplesOpaque(0.2f, 0.3f, 1.4f, 0.7f));
    // Repeated copies: u 1.2..1.5 reads what 0.2..0.5 reads.
    EXPECT_TRUE(repeat->SamplesOpaque(1.2f, 0.3f, 1.5f, 0.7f));
    EXPECT_TRUE(repeat->SamplesOpaque(-1.8f, 0.3f, -1.5f, 0.7f));
    // Far out, the coordinates are still read, not overflowed.
    EXPECT_FALSE(repeat->SamplesOpaque(-3e30f, 0.3f, 3e30f, 0.7f));
}

TEST(TextureOpacity, WhollyOpaqueShortAndScatteredImages) {
    const std::vector<uint8_t> white(4, 255);
    auto one = TextureOpacity::FromRGBA8(white.data(), white.size(), 1, 1, kRepeat, kRepeat);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->IsWhollyOpaque());
    // Any coordinate of a wholly opaque texture reads opaque, whatever the wrap.
    EXPECT_TRUE(one->SamplesOpaque(-1.0f, -1.0f, 2.0f, 2.0f));

    EXPECT_EQ(TextureOpacity::FromRGBA8(white.data(), white.size(), 2, 1, kRepeat, kRepeat),
              nullptr);  // short
    EXPECT_EQ(TextureOpacity::FromRGBA8(nullptr, 0, 1, 1, kRepeat, kRepeat), nullptr);
    // Every other texel opaque over more texels than the runs kept allow: no map.
    const int side = 512;
    std::vector<uint8_t> checker(size_t(side) * side * 4, 0);
    for (size_t i = 0; i < checker.size(); i += 8) checker[i + 3] = 255;
    ASSERT_GT(size_t(side) * side / 2, TextureOpacity::kMaxRuns);
    EXPECT_EQ(TextureOpacity::FromRGBA8(checker.data(), checker.size(), side, side, kRepeat, kRepeat),
              nullptr);
}

// Rows added a strip at a time give the map the whole image gives; a map
// short of rows, or given more than its height, is no map.
TEST(TextureOpacity, BuiltFromStripsOfRows) {
    const std::vector<uint8_t> px = BlockImage();
    const size_t row = 8 * 4;
    TextureOpacity::Builder strips(8, 4, kRepeat, kRepeat);
    ASSERT_TRUE(strips.AddRows(px.data(), 1));
    ASSERT_TRUE(strips.AddRows(px.data() + row, 2));
    ASSERT_TRUE(strips.AddRows(px.data() + 3 * row, 1));
    auto map = strips.Finish();
    ASSERT_NE(map, nullptr);
    auto whole = TextureOpacity::FromRGBA8(px.data(), px.size(), 8, 4, kRepeat, kRepeat);
    for (int y0 = 0; y0 < 4; ++y0) {
        for (int x0 = 0; x0 < 8; ++x0) {
            EXPECT_EQ(map->IsOpaque(x0, y0, 7, 3), whole->IsOpaque(x0, y0, 7, 3)) << x0 << "," << y0;
            EXPECT_EQ(map->IsOpaque(x0, y0, x0, y0), whole->IsOpaque(x0, y0, x0, y0)) << x0 << "," << y0;
        }
    }

    TextureOpacity::Builder short_(8, 4, kRepeat, kRepeat);
    ASSERT_TRUE(short_.AddRows(px.data(), 3));
    EXPECT_EQ(short_.Finish(), nullptr);
    TextureOpacity::Builder over(8, 4, kRepeat, kRepeat);
    ASSERT_TRUE(over.AddRows(px.data(), 3));
    EXPECT_FALSE(over.AddRows(px.data(), 2));
    EXPECT_EQ(over.Finish(), nullptr);
}

}  // namespace
