/*
 * Builds small texture files in memory, so tests can make valid, cut or lying inputs without
 * touching the disk. The file writers append their fields in file order through the Bytes helpers,
 * which put the low byte first whatever the host. Nothing checks that sides, level counts and
 * pixel data agree, so a test can describe an image that its bytes do not hold.
 */
#include "TextureFixtures.h"

#include "engine/render/TextureReaders.h"

#include <cstring>

namespace TextureFixtures {

void Bytes::F32(float f) {
    // The float's bits go through U32, so they land low byte first like the integers; memcpy reads
    // them without breaking the aliasing rules.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
}

void Bytes::Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    insert(end(), b, b + n);
}

Bytes WriteTex(const TexLayout& s) {
    Bytes o;
    o.U32(Gantry::kTexContainerMagic);
    o.U8(s.format.compression);
    o.U8(s.format.parameter);
    o.U8(s.format.flags);
    // Alone among the format fields, packing has a different bit order in the file than in memory.
    o.U8(Gantry::PackingToFileOrder(s.format.packing));
    for (const auto& slot : s.format.slots) o.U8(slot.width), o.U8(slot.channel);
    o.U32(s.shape);
    o.U16(s.width), o.U16(s.height), o.U16(s.faces), o.U16(s.levels);
    o.U32(s.contentWidth), o.U32(s.contentHeight);
    o.U32(s.auxValue);
    o.U32(uint32_t(s.points.size()));
    for (const auto& p : s.points) o.F32(p.x), o.F32(p.y);
    o.U32(uint32_t(s.indices.size()));
    for (uint16_t i : s.indices) o.U16(i);
    // All sizes come before all block bytes. No block total is written, so blocks must hold faces
    // x levels entries for the file to be consistent.
    for (const auto& b : s.blocks) o.U32(uint32_t(b.size()));
    for (const auto& b : s.blocks) o.Raw(b.data(), b.size());
    return o;
}

namespace {

Bytes DdsHeader(uint32_t flags, uint32_t width, uint32_t height, uint32_t pitch, uint32_t mipCount,
                uint32_t pfFlags, const char* code, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                uint32_t a) {
    Bytes o;
    o.Raw("DDS ", 4);
    // 124 leaves out the four magic bytes, so pixel data start at offset 128.
    o.U32(124);
    o.U32(flags);
    o.U32(height);
    o.U32(width);
    o.U32(pitch);
    o.U32(0);  // depth
    o.U32(mipCount);
    for (int i = 0; i < 11; ++i) o.U32(0);
    o.U32(32);  // pixel format size
    o.U32(pfFlags);
    if (code) {
        o.Raw(code, 4);
    } else {
        o.U32(0);
    }
    o.U32(bits), o.U32(r), o.U32(g), o.U32(b), o.U32(a);
    o.U32(0x1000);  // caps
    for (int i = 0; i < 4; ++i) o.U32(0);
    return o;
}

}  // namespace

Bytes WriteDdsCompressed(const char* code, uint32_t width, uint32_t height, uint32_t mipCount,
                         const std::vector<uint8_t>& data) {
    // Pixel flag 4 says that the code field is in use.
    Bytes o = DdsHeader(0x1007, width, height, 0, mipCount, 4, code, 0, 0, 0, 0, 0);
    o.Raw(data.data(), data.size());
    return o;
}

Bytes WriteDdsMasks(uint32_t width, uint32_t height, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                    uint32_t a, const std::vector<uint8_t>& data) {
    // Flag 0x40 announces colour masks; 0x01 is added for an alpha mask.
    Bytes o = DdsHeader(0x1007, width, height, 0, 0, a ? 0x41 : 0x40, nullptr, bits, r, g, b, a);
    o.Raw(data.data(), data.size());
    return o;
}

Bytes WriteHeader12(int log2w, int log2h, int index, const std::vector<uint8_t>& pixels) {
    Bytes o;
    o.U8(log2w), o.U8(log2h), o.U8(index), o.U8(0);
    // The guard keeps the shift in range and the side within 16 bits: 14 writes 16384, while 16 or
    // 40 writes 0.
    o.U16(log2w < 16 ? 1u << log2w : 0), o.U16(log2h < 16 ? 1u << log2h : 0);
    o.U32(0);
    o.Raw(pixels.data(), pixels.size());
    return o;
}

Bytes WriteHeader16(int log2w, int log2h, uint32_t formatWord, int levels,
                    const std::vector<uint8_t>& pixels) {
    Bytes o;
    o.U16(0), o.U16(4);
    o.U32(formatWord);
    o.U8(log2w), o.U8(log2h), o.U8(0), o.U8(levels);
    o.U16(log2w < 16 ? 1u << log2w : 0), o.U16(log2h < 16 ? 1u << log2h : 0);
    o.Raw(pixels.data(), pixels.size());
    return o;
}

std::vector<uint8_t> SolidRgba(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> v;
    for (int i = 0; i < w * h; ++i) v.insert(v.end(), {r, g, b, a});
    return v;
}

}  // namespace TextureFixtures
