// Software decoders for compressed textures the GL device cannot take.
// They trust the caller for the input size (whole blocks for the given
// width and height) and the destination size.
#pragma once

#include <cstdint>

namespace Gantry {

class DxtDecoder {
public:
    // Output: one little-endian word per pixel, B, G, R, A in memory.
    // Variant 1 DXT1, 2 and 3 explicit alpha, 4 and 5 interpolated alpha.
    static void DecodeImage(const uint8_t* data, int width, int height, int variant, uint32_t* destination);
    static void DecodeColourBlock(const uint8_t* block, uint32_t* pixels);
    static void DecodeExplicitAlphaBlock(const uint8_t* block, uint32_t* pixels);
    static void DecodeInterpolatedAlphaBlock(const uint8_t* block, uint32_t* pixels);
};

class Etc1Decoder {
public:
    // Output: R, G, B bytes per pixel. Partial edge blocks are left untouched.
    static void DecodeImage(const uint8_t* data, int width, int height, uint8_t* destination);
    static void DecodeBlock(uint32_t word0, uint32_t word1, uint8_t* destination, int width, int x, int y);
};

}  // namespace Gantry
