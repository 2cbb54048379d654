#include "engine/render/TextureDecoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Gantry::DxtDecoder;
using Gantry::Etc1Decoder;

// A colour block: two 5-6-5 colours and sixteen 2-bit codes.
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, uint32_t codes) {
    return {uint8_t(c0),    uint8_t(c0 >> 8),    uint8_t(c1),          uint8_t(c1 >> 8),
            uint8_t(codes), uint8_t(codes >> 8), uint8_t(codes >> 16), uint8_t(codes >> 24)};
}

TEST(DxtDecoder, ColourBlockModes) {
    uint32_t px[16];
    // Red 0xF800 > blue 0x001F: four-colour mode. Codes 0,1,2,3 for pixels 0-3.
    auto b = ColourBlock(0xF800, 0x001F, 0b11100100);
    DxtDecoder::DecodeColourBlock(b.data(), px);
    EXPECT_EQ(px[0], 0x00F80000u);  // red shifted, no high-bit copy, alpha 0
    EXPECT_EQ(px[1], 0x000000F8u);
    EXPECT_EQ(px[2], 0x00A50052u);  // (2*248+0)/3, (2*0+248)/3
    EXPECT_EQ(px[3], 0x005200A5u);

    // Colour 0 below colour 1: three colours and transparent black.
    b = ColourBlock(0x001F, 0xF800, 0b11100100);
    DxtDecoder::DecodeColourBlock(b.data(), px);
    EXPECT_EQ(px[2], 0x007C007Cu);
    EXPECT_EQ(px[3], 0u);

    // Equal colours use the four-colour mode: code 3 is not black.
    b = ColourBlock(0x07E0, 0x07E0, 0xFFFFFFFF);
    DxtDecoder::DecodeColourBlock(b.data(), px);
    for (uint32_t p : px) EXPECT_EQ(p, 0x0000FC00u);
}

TEST(DxtDecoder, ExplicitAndInterpolatedAlpha) {
    uint32_t px[16];
    std::vector<uint8_t> block(16, 0);
    block[0] = 0x18;  // pixel 0 nibble 8, pixel 1 nibble 1
    block[1] = 0x0F;  // pixel 2 nibble 15, pixel 3 nibble 0
    auto colour = ColourBlock(0xFFFF, 0, 0);
    std::memcpy(&block[8], colour.data(), 8);
    DxtDecoder::DecodeExplicitAlphaBlock(block.data(), px);
    EXPECT_EQ(px[0] >> 24, 0x8Fu);
    EXPECT_EQ(px[1] >> 24, 31u);
    EXPECT_EQ(px[2] >> 24, 255u);
    EXPECT_EQ(px[3] >> 24, 0u);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xF8FCF8u);

    // Equal alphas: every one of the eight codes gives that alpha.
    std::vector<uint8_t> b5(16, 0);
    b5[0] = b5[1] = 77;
    uint64_t codes = 0;
    for (int k = 0; k < 16; ++k) codes |= uint64_t(k & 7) << (3 * k);
    for (int i = 0; i < 6; ++i) b5[2 + i] = uint8_t(codes >> (8 * i));
    DxtDecoder::DecodeInterpolatedAlphaBlock(b5.data(), px);
    for (uint32_t p : px) EXPECT_EQ(p >> 24, 77u);

    // alpha0 < alpha1: codes 6 and 7 are 0 and 255, codes 2..5 interpolate by fifths.
    b5[0] = 10, b5[1] = 60;
    DxtDecoder::DecodeInterpolatedAlphaBlock(b5.data(), px);
    EXPECT_EQ(px[2] >> 24, (4u * 10 + 60) / 5);
    EXPECT_EQ(px[6] >> 24, 0u);
    EXPECT_EQ(px[7] >> 24, 255u);
    // alpha0 > alpha1: sevenths.
    b5[0] = 200, b5[1] = 10;
    DxtDecoder::DecodeInterpolatedAlphaBlock(b5.data(), px);
    EXPECT_EQ(px[7] >> 24, (1u * 200 + 6 * 10) / 7);
}

TEST(DxtDecoder, PartialBlocksWriteOnlyInsidePixelsAndBadVariantZeroes) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 4; ++i) {
        auto b = ColourBlock(0xFFFF, 0xFFFF, 0);
        data.insert(data.end(), b.begin(), b.end());
    }
    // 6x6 inside a guarded buffer: exactly 36 words written.
    std::vector<uint32_t> out(36 + 8, 0xDEADBEEF);
    DxtDecoder::DecodeImage(data.data(), 6, 6, 1, out.data());
    for (int i = 0; i < 36; ++i) EXPECT_EQ(out[i], 0x00F8FCF8u) << i;
    for (int i = 36; i < 44; ++i) EXPECT_EQ(out[i], 0xDEADBEEFu);

    DxtDecoder::DecodeImage(data.data(), 6, 6, 9, out.data());
    for (int i = 0; i < 36; ++i) EXPECT_EQ(out[i], 0u);
    DxtDecoder::DecodeImage(data.data(), 6, 0, 1, out.data());  // nothing to decode
}

// Individual mode, no flip, both sub-blocks base 0x88 grey, table 0, every
// pixel modifier +2 (msb 0, lsb 0), except pixel (1,0) which takes -8.
TEST(Etc1Decoder, IndividualModeAndEdges) {
    const uint32_t w0 = 0x88888800;  // R1R2=8,8 G1G2=8,8 B1B2=8,8, tables 0, diff 0, flip 0
    const uint32_t bit = 1 * 4 + 0;  // column-major pixel index of (x=1, y=0)
    const uint32_t w1 = (1u << (16 + bit)) | (1u << bit);
    std::vector<uint8_t> out(4 * 4 * 3, 0);
    Etc1Decoder::DecodeBlock(w0, w1, out.data(), 4, 0, 0);
    EXPECT_EQ(out[0], 0x88 + 2);
    EXPECT_EQ(out[3], 0x88 - 8);

    // A 2x2 level decodes nothing; 6x6 decodes only the top-left block.
    const uint8_t block[8] = {0x88, 0x88, 0x88, 0x00, 0, 0, 0, 0};
    std::vector<uint8_t> small(2 * 2 * 3, 7);
    Etc1Decoder::DecodeImage(block, 2, 2, small.data());
    for (uint8_t v : small) EXPECT_EQ(v, 7);
    std::vector<uint8_t> six(6 * 6 * 3, 7);
    Etc1Decoder::DecodeImage(block, 6, 6, six.data());
    EXPECT_EQ(six[(3 * 6 + 3) * 3], 0x88 + 2);
    EXPECT_EQ(six[(0 * 6 + 4) * 3], 7);
    EXPECT_EQ(six[(4 * 6 + 0) * 3], 7);
}

TEST(Etc1Decoder, DifferentialModeClampsAndFlips) {
    // Differential: R 31 with delta -1 -> 30; G 0 delta +1; B 31 delta 0. Flip on, table 7.
    const uint32_t w0 = (31u << 27) | (7u << 24) | (0u << 19) | (1u << 16) | (31u << 11) | (0u << 8) |
                        (7u << 5) | (7u << 2) | 2u | 1u;
    const uint32_t w1 = 0x0000FFFF;  // lsb set everywhere: +183
    std::vector<uint8_t> out(16 * 3);
    Etc1Decoder::DecodeBlock(w0, w1, out.data(), 4, 0, 0);
    EXPECT_EQ(out[0], 255);  // clamped
    EXPECT_EQ(out[1], 183);  // G 0 + 183
    // Bottom half (flip): base G = 1 -> 8, +183
    EXPECT_EQ(out[(2 * 4) * 3 + 1], 8 + 183);
}

}  // namespace
