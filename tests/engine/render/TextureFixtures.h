// Writers of small texture files for tests (TEX, DDS and the headered raw
// formats), byte-exact to the formats the readers take.
#pragma once

#include "engine/render/PixelFormat.h"

#include <cstdint>
#include <vector>

namespace TextureFixtures {

struct Bytes : std::vector<uint8_t> {
    void U8(uint32_t v) { push_back(uint8_t(v)); }
    void U16(uint32_t v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v), U16(v >> 16); }
    void F32(float f);
    void Raw(const void* p, size_t n);
};

struct TexLayout {
    Gantry::PixelFormat format;
    uint32_t shape = 0;
    uint16_t width = 1, height = 1, faces = 1, levels = 1;
    uint32_t contentWidth = 1, contentHeight = 1;
    uint32_t auxValue = 0;
    std::vector<Gantry::OutlinePoint> points;
    std::vector<uint16_t> indices;
    std::vector<std::vector<uint8_t>> blocks;  // face by face, level by level
};

Bytes WriteTex(const TexLayout& layout);

// DDS with a four-character code ("DXT1", ...) and the given levels.
Bytes WriteDdsCompressed(const char* code, uint32_t width, uint32_t height, uint32_t mipCount,
                         const std::vector<uint8_t>& data);
// Uncompressed DDS with masks.
Bytes WriteDdsMasks(uint32_t width, uint32_t height, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                    uint32_t a, const std::vector<uint8_t>& data);

Bytes WriteHeader12(int log2w, int log2h, int index, const std::vector<uint8_t>& pixels);
Bytes WriteHeader16(int log2w, int log2h, uint32_t formatWord, int levels,
                    const std::vector<uint8_t>& pixels);

// RGBA8888 pixels (bytes R, G, B, A) of a solid colour.
std::vector<uint8_t> SolidRgba(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace TextureFixtures
