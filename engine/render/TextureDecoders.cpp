/*
 * Unpacks DXT and ETC1 blocks into plain pixels in software, keeping no state between calls. Both
 * image decoders walk the blocks left to right, then top to bottom, moving the input pointer on by
 * one block each time, so the data must hold the blocks in that order. DXT blocks go through a
 * 16-pixel scratch array, from which only the pixels inside the image are copied. ETC1 blocks are
 * written straight into the destination.
 */
#include "engine/render/TextureDecoders.h"

#include <algorithm>
#include <cstring>

namespace Gantry {
namespace {

uint32_t Read16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// ETC1 words are stored most significant byte first, unlike the little-endian fields of DXT
// blocks.
uint32_t ReadBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Alpha takes the top byte, so the alpha block decoders can mask it out and put in their own
// without touching the colour.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return b | (g << 8) | (r << 16) | (a << 24);
}

}  // namespace

void DxtDecoder::DecodeColourBlock(const uint8_t* block, uint32_t* pixels) {
    const uint32_t c0 = Read16(block), c1 = Read16(block + 2), codes = Read32(block + 4);
    uint32_t r[4], g[4], b[4];
    // Channels are widened by shifting alone: a 5-bit 31 becomes 248 and a 6-bit 63 becomes 252.
    r[0] = (c0 >> 11) << 3, g[0] = ((c0 >> 5) & 63) << 2, b[0] = (c0 & 31) << 3;
    r[1] = (c1 >> 11) << 3, g[1] = ((c1 >> 5) & 63) << 2, b[1] = (c1 & 31) << 3;
    uint32_t colours[4];
    colours[0] = Pack(r[0], g[0], b[0], 0);
    colours[1] = Pack(r[1], g[1], b[1], 0);
    if (c0 < c1) {
        colours[2] = Pack((r[0] + r[1]) / 2, (g[0] + g[1]) / 2, (b[0] + b[1]) / 2, 0);
        colours[3] = 0;
    } else {
        // Two steps between the end colours, one third and two thirds of the way: red ends 248 and
        // 0 give 165 and 82.
        colours[2] = Pack((2 * r[0] + r[1]) / 3, (2 * g[0] + g[1]) / 3, (2 * b[0] + b[1]) / 3, 0);
        colours[3] = Pack((r[0] + 2 * r[1]) / 3, (g[0] + 2 * g[1]) / 3, (b[0] + 2 * b[1]) / 3, 0);
    }
    // Two bits per pixel, row by row from the lowest bits: pixel 5 (row 1, column 1) reads bits 10
    // and 11.
    for (int k = 0; k < 16; ++k) pixels[k] = colours[(codes >> (2 * k)) & 3];
}

void DxtDecoder::DecodeExplicitAlphaBlock(const uint8_t* block, uint32_t* pixels) {
    DecodeColourBlock(block + 8, pixels);
    for (int k = 0; k < 16; ++k) {
        // Two pixels share a byte, the even one in the low half.
        uint32_t a = (block[k / 2] >> ((k & 1) * 4)) & 15;
        // Filling the low bits with ones makes 15 come out as 255 and 8 as 143; 0 is kept apart so
        // that it stays fully transparent.
        uint32_t alpha = a != 0 ? ((a << 4) | 15) : 0;
        pixels[k] = (pixels[k] & 0x00ffffffu) | (alpha << 24);
    }
}

void DxtDecoder::DecodeInterpolatedAlphaBlock(const uint8_t* block, uint32_t* pixels) {
    DecodeColourBlock(block + 8, pixels);
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t alphas[8];
    alphas[0] = a0;
    alphas[1] = a1;
    // The order of the two end values picks the table. With 0 and 255 the four steps between are
    // 51, 102, 153 and 204, and codes 6 and 7 mean 0 and 255. With 255 and 0 there are six steps,
    // from 218 down to 36.
    if (a0 < a1) {
        for (uint32_t k = 2; k <= 5; ++k) alphas[k] = ((6 - k) * a0 + (k - 1) * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    } else {
        for (uint32_t k = 2; k <= 7; ++k) alphas[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;
    }
    // The 3-bit codes cross byte borders (pixel 2 uses bits 6 to 8), so the six bytes are joined
    // into one number first.
    uint64_t codes = 0;
    for (int i = 0; i < 6; ++i) codes |= uint64_t(block[2 + i]) << (8 * i);
    for (int k = 0; k < 16; ++k) {
        uint32_t alpha = alphas[(codes >> (3 * k)) & 7];
        pixels[k] = (pixels[k] & 0x00ffffffu) | (alpha << 24);
    }
}

void DxtDecoder::DecodeImage(const uint8_t* data, int width, int height, int variant, uint32_t* destination) {
    if (width <= 0 || height <= 0) return;
    if (variant < 1 || variant > 5) {
        std::memset(destination, 0, sizeof(uint32_t) * size_t(width) * size_t(height));
        return;
    }
    const int blockBytes = variant == 1 ? 8 : 16;
    uint32_t pixels[16];
    // Block counts round up: a width of 5 takes two blocks per row, and the columns past the edge
    // are decoded but not copied.
    for (int by = 0; by < (height + 3) / 4; ++by) {
        for (int bx = 0; bx < (width + 3) / 4; ++bx) {
            if (variant == 1) {
                DecodeColourBlock(data, pixels);
            } else if (variant <= 3) {
                DecodeExplicitAlphaBlock(data, pixels);
            } else {
                DecodeInterpolatedAlphaBlock(data, pixels);
            }
            data += blockBytes;
            for (int dy = 0; dy < 4; ++dy) {
                const int y = by * 4 + dy;
                if (y >= height) break;
                for (int dx = 0; dx < 4; ++dx) {
                    const int x = bx * 4 + dx;
                    if (x >= width) break;
                    destination[size_t(y) * size_t(width) + size_t(x)] = pixels[dy * 4 + dx];
                }
            }
        }
    }
}

namespace {

const int kEtcModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                 {18, 60}, {24, 80}, {33, 106}, {47, 183}};

uint8_t Clamp(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

// Writes all 16 pixels with no bounds check, so the whole block at (x, y) must lie inside the
// destination.
void Etc1Decoder::DecodeBlock(uint32_t w0, uint32_t w1, uint8_t* destination, int width, int x, int y) {
    int base[2][3];
    const bool diff = (w0 >> 1) & 1;
    const bool flip = w0 & 1;
    if (!diff) {
        for (int c = 0; c < 3; ++c) {
            int v0 = (w0 >> (28 - 8 * c)) & 15;
            int v1 = (w0 >> (24 - 8 * c)) & 15;
            // Repeating the four bits spreads 0..15 over 0..255: 8 becomes 136 and 15 becomes 255.
            base[0][c] = v0 | (v0 << 4);
            base[1][c] = v1 | (v1 << 4);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            int v = (w0 >> (27 - 8 * c)) & 31;
            int d = (w0 >> (24 - 8 * c)) & 7;
            // The difference is a signed 3-bit number: 5 stands for -3.
            if (d >= 4) d -= 8;
            int v1 = (v + d) & 31;
            base[0][c] = (v << 3) | (v >> 2);
            base[1][c] = (v1 << 3) | (v1 >> 2);
        }
    }
    const int table[2] = {int((w0 >> 5) & 7), int((w0 >> 2) & 7)};
    for (int px = 0; px < 4; ++px) {
        for (int py = 0; py < 4; ++py) {
            const int bit = px * 4 + py;  // pixel indices run down the columns
            // With flip set the two halves are the upper and lower rows, otherwise the left and
            // right columns; each half has its own base colour and modifier row.
            const int sub = flip ? (py >= 2) : (px >= 2);
            const int msb = (w1 >> (16 + bit)) & 1, lsb = (w1 >> bit) & 1;
            const int magnitude = kEtcModifiers[table[sub]][lsb];
            const int modifier = msb ? -magnitude : magnitude;
            uint8_t* out = destination + (size_t(y + py) * size_t(width) + size_t(x + px)) * 3;
            for (int c = 0; c < 3; ++c) out[c] = Clamp(base[sub][c] + modifier);
        }
    }
}

void Etc1Decoder::DecodeImage(const uint8_t* data, int width, int height, uint8_t* destination) {
    if (width <= 0 || height <= 0) return;
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            DecodeBlock(ReadBig32(data), ReadBig32(data + 4), destination, width, bx * 4, by * 4);
            data += 8;
        }
    }
}

}  // namespace Gantry
