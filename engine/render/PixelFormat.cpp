/*
 * Describes pixels as four bit-field slots, orders and matches such descriptions, reads them from
 * a stream, and converts images to uncompressed layouts. ConvertImage drives the conversion: it
 * checks the whole source first, then takes one face at a time through an optional DXT or ETC1
 * decode, a unit reversal to most-significant-first order, ConvertPixels, and a reversal back to
 * the target's storage order. ConvertPixels and the bit reader and writer do no bounds or width
 * checks, so they depend on ConvertImage having made them. The format constants are the only data
 * shared between calls, and they are never written.
 */
#include "engine/render/PixelFormat.h"

#include "engine/core/io/BinaryStream.h"
#include "engine/render/TextureDecoders.h"
#include "engine/render/TextureReaders.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Gantry {

// Padding slots count too, so kXRGB8888 gives 32. For compressed and indexed formats the sum is
// that of the slots, not of the stored data: kDXT1 gives 32 although its blocks take half a byte
// per pixel.
int PixelFormat::BitsPerPixel() const {
    return slots[0].width + slots[1].width + slots[2].width + slots[3].width;
}

// The top bit of a channel byte is a modifier, masked off here so that a slot matches with or
// without it. Zero-width slots are unused and never match, whatever channel they carry.
bool PixelFormat::HasChannel(PixelChannel c) const {
    for (const PixelSlot& s : slots) {
        if (s.width != 0 && (s.channel & 0x7f) == static_cast<uint8_t>(c)) return true;
    }
    return false;
}

// Compares every byte, including the channel of zero-width slots, which ComparePixelFormats skips.
// Two formats can therefore compare as 0 there and still be unequal here.
bool PixelFormat::operator==(const PixelFormat& o) const {
    return std::memcmp(this, &o, sizeof(PixelFormat)) == 0;
}

// Gives a sort order: negative, zero or positive, decided by the first difference found. The
// fields are bytes or small sums promoted to int, so the subtractions cannot overflow.
int ComparePixelFormats(const PixelFormat& a, const PixelFormat& b) {
    if (a.compression != b.compression) return a.compression - b.compression;
    if (a.parameter != b.parameter) return a.parameter - b.parameter;
    if (a.BitsPerPixel() != b.BitsPerPixel()) return a.BitsPerPixel() - b.BitsPerPixel();
    for (int i = 0; i < 4; ++i) {
        const PixelSlot& x = a.slots[i];
        const PixelSlot& y = b.slots[i];
        if (x.width != y.width) return x.width - y.width;
        // Both widths are zero here, so the slot is unused in both formats and its channel must
        // not affect the order.
        if (x.width == 0) continue;
        if ((x.channel & 0x7f) != (y.channel & 0x7f)) return (x.channel & 0x7f) - (y.channel & 0x7f);
        if ((x.channel & 0x80) != (y.channel & 0x80)) return (x.channel & 0x80) - (y.channel & 0x80);
    }
    // The unit word: its low byte, then the flag, bytes per unit and unit count.
    if (a.flags != b.flags) return a.flags - b.flags;
    // Bit 0 is the flag, bits 1 to 3 hold the bytes per unit less one, and bits 4 to 7 the unit
    // count less one. So 0x30 means four units of one byte, and 0x10 two.
    if ((a.packing & 1) != (b.packing & 1)) return (a.packing & 1) - (b.packing & 1);
    if (((a.packing >> 1) & 7) != ((b.packing >> 1) & 7))
        return ((a.packing >> 1) & 7) - ((b.packing >> 1) & 7);
    return (a.packing >> 4) - (b.packing >> 4);
}

namespace {

// Cost of letting slot b stand in for slot a, made of a channel penalty and a width penalty. It is
// not symmetric: a is what is wanted, b what is offered.
uint32_t ChannelDistance(const PixelSlot& a, const PixelSlot& b) {
    const int ca = a.channel & 0x7f, cb = b.channel & 0x7f;
    const int L = static_cast<int>(PixelChannel::Luminance);
    uint32_t base = 0;
    if (ca != cb) {
        // A wanted padding slot is satisfied by any other channel at no cost.
        if (ca == 0) return 0;
        if (ca == 1) {
            base = 0x8000000;
        } else if (ca >= 2 && ca <= 4) {
            // Colour and luminance can be derived from each other, so swapping them costs far less
            // than losing a channel outright.
            base = cb == L ? 0x20000 : 0x8000000;
        } else if (ca == L) {
            base = (cb >= 2 && cb <= 4) ? 0x20000 : 0x8000000;
        }
    }
    // The penalty doubles with each bit of difference, and gaining bits costs twice as much as
    // losing them. Equal widths give 1 << 3 = 8, 8 bits to 5 gives 1 << 6 = 64, and 5 bits to 8
    // gives 1 << 7 = 128.
    int power = a.width < b.width ? (b.width - a.width) + 4 : (a.width - b.width) + 3;
    uint32_t size = power >= 32 ? 0 : (1u << power);
    return base + size;
}

}  // namespace

// Sums, over the slots of a, the cheapest slot of b. The result only ranks candidates for the same
// a and is not zero for a perfect match: kRGBA8888 against itself costs 0 + 8 + 16 + 24 = 48 from
// slot positions alone.
uint32_t PixelFormatMatchCost(const PixelFormat& a, const PixelFormat& b) {
    uint32_t cost = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t best = 0;
        int bestJ = 0;
        for (int j = 0; j < 4; ++j) {
            uint32_t d = ChannelDistance(a.slots[i], b.slots[j]);
            // The strict comparison keeps the earliest slot on a tie, which also gives the
            // smallest position cost below.
            if (j == 0 || d < best) {
                best = d;
                bestJ = j;
            }
        }
        // Dividing by 16 turns the equal-width distance of 8 into 0. The largest channel penalty
        // becomes 0x800000, so four of them still fit in 32 bits.
        cost += best / 16 + 8 * bestJ;
    }
    return cost;
}

namespace PixelFormats {
namespace {
// Channel numbers as stored in the slots. ConvertPixels indexes its per-channel arrays with the
// same numbers, so the two must stay in step.
constexpr uint8_t X = 0, A = 1, R = 2, G = 3, B = 4, L = 5;
// Slots run from the most significant bit of the pixel down, and those left out have no width. The
// flags byte keeps its default.
constexpr PixelFormat Make(uint8_t kind, uint8_t param, uint8_t packing, PixelSlot s0, PixelSlot s1 = {},
                           PixelSlot s2 = {}, PixelSlot s3 = {}) {
    PixelFormat f;
    f.compression = kind;
    f.parameter = param;
    f.packing = packing;
    f.slots[0] = s0;
    f.slots[1] = s1;
    f.slots[2] = s2;
    f.slots[3] = s3;
    return f;
}
}  // namespace

const PixelFormat kRGB888 = Make(0, 0, 0x00, {8, R}, {8, G}, {8, B});
// With four one-byte units the slot order is the reverse of memory order: the slots read A, B, G,
// R, while the bytes in memory are R, G, B, A. kRGB888 has a single unit, so its slots and bytes
// agree.
const PixelFormat kRGBA8888 = Make(0, 0, 0x30, {8, A}, {8, B}, {8, G}, {8, R});
const PixelFormat kABGR1555 = Make(0, 0, 0x10, {1, A}, {5, B}, {5, G}, {5, R});
const PixelFormat kABGR4444 = Make(0, 0, 0x10, {4, A}, {4, B}, {4, G}, {4, R});
const PixelFormat kRGBA5551 = Make(0, 0, 0x10, {5, R}, {5, G}, {5, B}, {1, A});
const PixelFormat kRGBA4444 = Make(0, 0, 0x10, {4, R}, {4, G}, {4, B}, {4, A});
const PixelFormat kRGB565 = Make(0, 0, 0x10, {5, R}, {6, G}, {5, B});
const PixelFormat kBGR888 = Make(0, 0, 0x00, {8, B}, {8, G}, {8, R});
const PixelFormat kARGB1555 = Make(0, 0, 0x10, {1, A}, {5, R}, {5, G}, {5, B});
const PixelFormat kARGB8888 = Make(0, 0, 0x30, {8, A}, {8, R}, {8, G}, {8, B});
const PixelFormat kXRGB8888 = Make(0, 0, 0x30, {8, X}, {8, R}, {8, G}, {8, B});
const PixelFormat kRGBX5551 = Make(0, 0, 0x10, {5, R}, {5, G}, {5, B}, {1, X});
const PixelFormat kARGB4444 = Make(0, 0, 0x10, {4, A}, {4, R}, {4, G}, {4, B});
const PixelFormat kA8 = Make(0, 0, 0x00, {8, A});
const PixelFormat kLA88 = Make(0, 0, 0x10, {8, A}, {8, L});
// The last slot is padding, not alpha, so converting from this format discards the decoded fourth
// byte and writes opaque alpha where the target has one.
const PixelFormat kDXT1 = Make(1, 1, 0, {8, B}, {8, G}, {8, R}, {8, X});
const PixelFormat kDXT3 = Make(1, 3, 0, {8, B}, {8, G}, {8, R}, {8, A});
const PixelFormat kDXT5 = Make(1, 5, 0, {8, B}, {8, G}, {8, R}, {8, A});
const PixelFormat kPVRTC2RGB = Make(2, 2, 0, {8, R}, {8, G}, {8, B});
const PixelFormat kPVRTC2RGBA = Make(2, 2, 0, {8, R}, {8, G}, {8, B}, {8, A});
const PixelFormat kPVRTC4RGB = Make(2, 4, 0, {8, R}, {8, G}, {8, B});
const PixelFormat kPVRTC4RGBA = Make(2, 4, 0, {8, R}, {8, G}, {8, B}, {8, A});
const PixelFormat kETC1 = Make(3, 1, 0, {8, R}, {8, G}, {8, B});
const PixelFormat kATCRGB = Make(5, 0, 0, {8, R}, {8, G}, {8, B});
const PixelFormat kATCExplicitAlpha = Make(5, 1, 0, {8, R}, {8, G}, {8, B}, {8, A});
const PixelFormat kATCInterpolatedAlpha = Make(5, 2, 0, {8, R}, {8, G}, {8, B}, {8, A});
// For the indexed formats the parameter holds the bits of one index, while the slots add up to 32
// or 16 bits.
const PixelFormat kIndexed8_8888 = Make(4, 8, 0, {8, A}, {8, B}, {8, G}, {8, R});
const PixelFormat kIndexed4_8888 = Make(4, 4, 0, {8, A}, {8, B}, {8, G}, {8, R});
const PixelFormat kIndexed8_1555 = Make(4, 8, 0, {1, A}, {5, B}, {5, G}, {5, R});
const PixelFormat kIndexed4_1555 = Make(4, 4, 0, {1, A}, {5, B}, {5, G}, {5, R});
const PixelFormat kIndexed8_4444 = Make(4, 8, 0, {4, A}, {4, B}, {4, G}, {4, R});
const PixelFormat kIndexed4_4444 = Make(4, 4, 0, {4, A}, {4, B}, {4, G}, {4, R});
}  // namespace PixelFormats

// Maps a raw format number from 0 to 17 to its description. The bit count comes from the table
// because BitsPerPixel would mislead: row 5 is 8 bits although its slots add up to 32, and the
// PVRTC rows report 0.
bool RawFormatDescription(int index, PixelFormat* out, int* bitsPerPixel) {
    using namespace PixelFormats;
    struct Row {
        const PixelFormat* format;
        int bits;
    };
    static const Row kRows[18] = {
        {&kRGB888, 24},       {&kRGBA8888, 32},     {&kRGBA8888, 32},     {&kABGR1555, 16},
        {&kABGR4444, 16},     {&kIndexed8_8888, 8}, {&kIndexed4_8888, 4}, {&kIndexed8_1555, 8},
        {&kIndexed4_1555, 4}, {&kIndexed8_4444, 8}, {&kIndexed4_4444, 4}, {&kPVRTC2RGBA, 0},
        {&kPVRTC4RGBA, 0},    {&kPVRTC2RGB, 0},     {&kPVRTC4RGB, 0},     {&kRGBA5551, 16},
        {&kRGBA4444, 16},     {&kRGB565, 16},
    };
    // Both outputs are left untouched for a number outside the table.
    if (index < 0 || index > 17) return false;
    *out = *kRows[index].format;
    *bitsPerPixel = kRows[index].bits;
    return true;
}

// Copies the description and the auxiliary data, but no level data.
void TextureImage::CopyHeaderFrom(const TextureImage& other) {
    Format = other.Format;
    AuxPairs = other.AuxPairs;
    AuxShorts = other.AuxShorts;
    AuxValue = other.AuxValue;
}

// ---------------------------------------------------------------------------
// Stored form

PixelFormat ReadPixelFormat(BinaryReader& reader) {
    PixelFormat f;
    reader.ReadUInt8(f.compression);
    reader.ReadUInt8(f.parameter);
    reader.ReadUInt8(f.flags);
    uint8_t stored = 0;
    reader.ReadUInt8(stored);
    f.packing = PackingFromFileOrder(stored);
    for (PixelSlot& s : f.slots) {
        // A field cut short by the end of the data is empty, and so is every later one.
        if (reader.GetRemaining() < 2) break;
        reader.ReadUInt8(s.width);
        reader.ReadUInt8(s.channel);
    }
    return f;
}

// Reads 32 bytes when all are present: 12 of pixel format, then 20 of shape, sizes and counts. The
// fields are stored in the format even when the result is false.
bool ReadImageHeader(BinaryReader& reader, TextureFormat* format) {
    format->pixelFormat = ReadPixelFormat(reader);
    reader.ReadUInt32(format->shape);
    reader.ReadUInt16(format->width);
    reader.ReadUInt16(format->height);
    reader.ReadUInt16(format->faceCount);
    reader.ReadUInt16(format->levelCount);
    reader.ReadUInt32(format->contentWidth);
    reader.ReadUInt32(format->contentHeight);
    // A header with nothing after it has no pixel data, so it counts as a failure.
    return !reader.IsAtEnd();
}

// ---------------------------------------------------------------------------
// Conversion

void ReverseUnits(uint8_t* dst, const uint8_t* src, size_t length, uint8_t packing) {
    // Reversing the units of each pixel is its own inverse, so the same call serves to reach
    // big-endian order and to return from it. The buffers may be the same, but must not overlap in
    // part.
    const size_t units = static_cast<size_t>(packing >> 4) + 1;
    const size_t unitBytes = static_cast<size_t>((packing >> 1) & 7) + 1;
    const size_t pixelBytes = units * unitBytes;
    if (units == 1) {
        if (dst != src) std::memmove(dst, src, length);
        return;
    }
    // Bytes after the last whole pixel are not written, unlike the single-unit case above, which
    // copies the full length.
    const size_t whole = length - length % pixelBytes;
    if (unitBytes == 1 && (units == 2 || units == 4)) {
        // One-byte units: a byte swap of the pixel word.
        for (size_t at = 0; at < whole; at += pixelBytes) {
            if (units == 4) {
                uint32_t v;
                // Copying through a local avoids an unaligned access and makes the in-place case
                // work, since the word is read in full before it is written.
                std::memcpy(&v, src + at, 4);
                v = __builtin_bswap32(v);
                std::memcpy(dst + at, &v, 4);
            } else {
                uint16_t v;
                std::memcpy(&v, src + at, 2);
                v = __builtin_bswap16(v);
                std::memcpy(dst + at, &v, 2);
            }
        }
        return;
    }
    // Large enough for the biggest pixel the packing byte can express: 16 units of 8 bytes.
    uint8_t scratch[128];
    for (size_t at = 0; at + pixelBytes <= length; at += pixelBytes) {
        std::memcpy(scratch, src + at, pixelBytes);
        for (size_t k = 0; k < units; ++k)
            std::memcpy(dst + at + (units - 1 - k) * unitBytes, scratch + k * unitBytes, unitBytes);
    }
}

namespace {

constexpr int kChannelSlots = 6;  // none, alpha, red, green, blue, luminance
constexpr int kR = 2, kG = 3, kB = 4, kL = 5;

// Shifting a 64-bit value by 64 is undefined, so full width is handled apart.
uint64_t LowBits(int n) {
    return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}

// A value of c bits written as d bits: widening repeats ones into the new low
// bits (0 stays 0, the maximum stays the maximum), narrowing truncates. A
// value holds the low 64 bits of its field: shifts past them leave nothing.
uint64_t Rescale(uint64_t value, int c, int d) {
    if (c == d) return value;
    if (c < d) {
        // For example 16 in 5 bits becomes 16 << 3 = 128, then 128 | 7 = 135 in 8 bits, and 31
        // becomes 248 | 7 = 255. The other way, 200 in 8 bits becomes 200 >> 3 = 25.
        uint64_t r = d - c >= 64 ? 0 : value << (d - c);
        if (r != 0) r |= LowBits(d - c);
        return r;
    }
    return c - d >= 64 ? 0 : value >> (c - d);
}

// Fields of any width, most significant bit first; a field wider than 64
// bits keeps its low 64.
class BitReader {
public:
    explicit BitReader(const uint8_t* at) : at_(at) {}
    uint64_t Read(int n) {
        uint64_t value = 0;
        while (n > 0) {
            // A byte is fetched only once a bit of it is needed, so reading exactly one pixel
            // never touches the byte after it. A field may span bytes: from FC 1F, reads of 5, 6
            // and 5 bits give 31, 32 and 31.
            if (left_ == 0) {
                byte_ = *at_++;
                left_ = 8;
            }
            const int take = n < left_ ? n : left_;
            value = (value << take) | ((byte_ >> (left_ - take)) & LowBits(take));
            left_ -= take;
            n -= take;
        }
        return value;
    }

private:
    const uint8_t* at_;
    int left_ = 0;
    uint8_t byte_ = 0;
};

// The counterpart of BitReader. A byte is stored only when all 8 bits are filled and there is no
// flush, so the widths written must add up to whole bytes; ConvertImage refuses targets where they
// do not.
class BitWriter {
public:
    explicit BitWriter(uint8_t* at) : at_(at) {}
    // The low d bits of the value (zeros above its 64), most significant first.
    void Write(uint64_t value, int d) {
        while (d > 0) {
            const int take = d < 8 - used_ ? d : 8 - used_;
            const int from = d - take;
            const uint64_t bits = from >= 64 ? 0 : (value >> from) & LowBits(take);
            pending_ = static_cast<uint8_t>((pending_ << take) | bits);
            used_ += take;
            d -= take;
            if (used_ == 8) {
                *at_++ = pending_;
                pending_ = 0;
                used_ = 0;
            }
        }
    }

private:
    uint8_t* at_;
    int used_ = 0;
    uint8_t pending_ = 0;
};

enum class Derivation { None, LuminanceFromColour, ColourFromLuminance };

// Decides whether missing channels can be computed from the source. Alpha and padding in the
// source are ignored, so kLA88 to kRGB888 yields colour from luminance. A mixed case, such as a
// source with only red and green, yields no rule, and the missing channels end up as 0.
Derivation ChooseDerivation(const PixelFormat& to, const PixelFormat& from, bool* wantColour) {
    unsigned sourceSet = 0, targetSet = 0;
    // The test against 32 keeps the shift defined, since a masked channel number can reach 127.
    for (const PixelSlot& s : from.slots) sourceSet |= (s.channel & 0x7f) < 32 ? 1u << (s.channel & 0x7f) : 0;
    for (const PixelSlot& s : to.slots) targetSet |= (s.channel & 0x7f) < 32 ? 1u << (s.channel & 0x7f) : 0;
    const unsigned colours = (1u << kR) | (1u << kG) | (1u << kB);
    const unsigned missing = targetSet & ~sourceSet & (colours | (1u << kL));
    const unsigned plainSource = sourceSet & ~3u;
    for (int c = kR; c <= kB; ++c) wantColour[c] = (missing >> c) & 1;
    if (missing == 0) return Derivation::None;
    if (plainSource == colours && missing == (1u << kL)) return Derivation::LuminanceFromColour;
    if (plainSource == (1u << kL) && (missing & ~colours) == 0) return Derivation::ColourFromLuminance;
    return Derivation::None;
}

}  // namespace

// Expects the source with its most significant byte first and writes the target the same way. Both
// formats must fill whole bytes, because the pixel strides are found by integer division.
void ConvertPixels(uint8_t* dst, const PixelFormat& to, const uint8_t* src, const PixelFormat& from,
                   size_t count) {
    const int srcBytes = from.BitsPerPixel() / 8, dstBytes = to.BitsPerPixel() / 8;
    bool wantColour[kChannelSlots] = {};
    const Derivation rule = ChooseDerivation(to, from, wantColour);
    for (size_t i = 0; i < count; ++i) {
        BitReader in(src + i * size_t(srcBytes));
        // Alpha starts as 32 one bits, so a source without alpha gives an opaque pixel at any
        // target width. A channel of width 0 has not been supplied.
        uint64_t value[kChannelSlots] = {0, 0xffffffffu, 0, 0, 0, 0};
        int width[kChannelSlots] = {0, 32, 0, 0, 0, 0};
        for (const PixelSlot& s : from.slots) {
            if (s.width == 0) continue;
            const uint64_t v = in.Read(s.width);
            const int c = s.channel & 0x7f;
            // The field has already been read, which keeps the reader in step; only its value is
            // dropped. If a channel appears twice, the later slot wins.
            if (c >= kChannelSlots) continue;
            value[c] = v;
            width[c] = s.width;
        }
        if (rule == Derivation::LuminanceFromColour) {
            uint64_t sum = 0;
            for (int c = kR; c <= kB; ++c) {
                // Each colour is aligned to the top of 64 bits so that different widths weigh the
                // same, and divided before adding so that the sum cannot overflow. Values 30, 60
                // and 90 in 8 bits contribute 10, 20 and 30, giving 60 in the top byte.
                if (width[c] > 0 && width[c] <= 64) sum += (value[c] << (64 - width[c])) / 3;
            }
            value[kL] = sum;
            width[kL] = 64;
        } else if (rule == Derivation::ColourFromLuminance) {
            for (int c = kR; c <= kB; ++c) {
                // The width is copied along with the value, so the write below rescales from the
                // luminance field's own size.
                if (wantColour[c]) value[c] = value[kL], width[c] = width[kL];
            }
        }
        BitWriter out(dst + i * size_t(dstBytes));
        for (const PixelSlot& s : to.slots) {
            if (s.width == 0) continue;
            const int c = s.channel & 0x7f;
            // A channel nobody supplies is written as 0.
            out.Write((c < kChannelSlots && width[c] != 0) ? Rescale(value[c], width[c], s.width) : 0,
                      s.width);
        }
    }
}

namespace {

// Owns the converted pixels: one level per face, the faces back to back and FaceBytes apart.
// Pointers it hands out last only as long as the image.
class ConvertedImage : public TextureImage {
public:
    std::vector<uint8_t> Block;
    size_t FaceBytes = 0;
    const uint8_t* GetLevelData(int face, int level, size_t* byteCount) const override {
        if (face < 0 || level != 0 || face >= Format.faceCount) return nullptr;
        *byteCount = FaceBytes;
        return Block.data() + size_t(face) * FaceBytes;
    }
};

}  // namespace

namespace {

// The bytes level 0 of one face must hold for its sides in the source format.
size_t RequiredLevelBytes(const PixelFormat& from, size_t w, size_t h) {
    // DXT sides round up to whole 4 by 4 blocks, so a 5 by 5 DXT1 level needs 2 * 2 * 8 = 32
    // bytes. ETC1 sides round down, so 10 by 10 also needs 2 * 2 * 8 = 32.
    if (from.Kind() == CompressionKind::Dxt)
        return ((w + 3) / 4) * ((h + 3) / 4) * (from.parameter == 1 ? 8 : 16);
    if (from.Kind() == CompressionKind::Etc1) return (w / 4) * (h / 4) * 8;
    return w * h * size_t(from.BitsPerPixel() / 8);
}

}  // namespace

// Returns a new image holding only level 0 of each face, which the caller hands to
// ReleaseConvertedImage. Null means that no new image was made, either because the formats already
// match or because the source or target cannot be handled; the source is unchanged in both cases.
TextureImage* ConvertImage(const TextureImage& image, const PixelFormat& target) {
    const PixelFormat& from = image.Format.pixelFormat;
    if (ComparePixelFormats(from, target) == 0) return nullptr;  // nothing to do
    // Only uncompressed, DXT and ETC1 sources pass, and only uncompressed targets. PVRTC, indexed
    // and ATC sources are refused.
    if (from.compression > 3 || from.compression == 2 || target.compression != 0) return nullptr;
    if (from.BitsPerPixel() == 0 || from.BitsPerPixel() % 8 != 0) return nullptr;
    // Pixels are written a whole number of bytes apart.
    if (target.BitsPerPixel() % 8 != 0) return nullptr;
    const size_t w = image.Format.width, h = image.Format.height, pixels = w * h;
    const size_t faces = image.Format.faceCount;
    const size_t srcBytes = size_t(from.BitsPerPixel() / 8), dstBytes = size_t(target.BitsPerPixel() / 8);
    const bool srcUnits = (from.packing >> 4) != 0, dstUnits = (target.packing >> 4) != 0;
    if (pixels == 0 || faces == 0 || image.Format.levelCount == 0) return nullptr;
    // Decoded DXT is one B, G, R, A word per pixel, ETC1 three bytes R, G, B:
    // the descriptor's fields must describe exactly that.
    if (from.Kind() == CompressionKind::Dxt && (srcBytes != 4 || from.parameter < 1 || from.parameter > 5))
        return nullptr;
    if (from.Kind() == CompressionKind::Etc1 && srcBytes != 3) return nullptr;

    // Every face's level 0 must be there in full before anything is
    // allocated: what gets allocated is then bounded by the bytes present.
    // Only width x height pixels are converted, however long the level (one
    // may hold every stored mip).
    const size_t required = RequiredLevelBytes(from, w, h);
    for (size_t face = 0; face < faces; ++face) {
        size_t size = 0;
        if (image.GetLevelData(int(face), 0, &size) == nullptr || size < required) return nullptr;
    }

    auto out = std::make_unique<ConvertedImage>();
    out->Format = image.Format;  // the description only: the outline stays with the source
    out->Format.pixelFormat = target;
    // The copied header may list several levels, but only the first is converted.
    out->Format.levelCount = 1;
    out->FaceBytes = pixels * dstBytes;
    out->Block.assign(faces * out->FaceBytes, 0);

    // Scratch, in bytes: decoded pixels, the source in big-endian unit order,
    // the target before its units go back into storage order.
    std::vector<uint32_t> decoded(from.compression != 0 ? (pixels * srcBytes + 3) / 4 : 0);
    std::vector<uint8_t> swapped(srcUnits ? pixels * srcBytes : 0);
    std::vector<uint8_t> staging(dstUnits ? pixels * dstBytes : 0);
    for (size_t face = 0; face < faces; ++face) {
        size_t size = 0;
        const uint8_t* data = image.GetLevelData(int(face), 0, &size);
        // The level is fetched anew, so it is checked again before decoding. An early return here
        // frees the partly filled image.
        if (data == nullptr || size < required) return nullptr;
        if (from.Kind() == CompressionKind::Dxt) {
            DxtDecoder::DecodeImage(data, int(w), int(h), from.parameter, decoded.data());
            data = reinterpret_cast<const uint8_t*>(decoded.data());
        } else if (from.Kind() == CompressionKind::Etc1) {
            // The buffer is reused between faces. Clearing it keeps pixels of the previous face
            // from showing wherever the decoder writes nothing, as may happen at sides that are
            // not multiples of 4.
            std::fill(decoded.begin(), decoded.end(), 0u);
            Etc1Decoder::DecodeImage(data, int(w), int(h), reinterpret_cast<uint8_t*>(decoded.data()));
            data = reinterpret_cast<const uint8_t*>(decoded.data());
        }
        // The bit reader needs the top bits first. A kRGB565 pixel stored as 1F F8 becomes F8 1F,
        // which reads as red 31, green 0, blue 31.
        if (srcUnits) {
            ReverseUnits(swapped.data(), data, pixels * srcBytes, from.packing);
            data = swapped.data();
        }
        uint8_t* level = out->Block.data() + face * out->FaceBytes;
        if (dstUnits) {
            ConvertPixels(staging.data(), target, data, from, pixels);
            ReverseUnits(level, staging.data(), pixels * dstBytes, target.packing);
        } else {
            ConvertPixels(level, target, data, from, pixels);
        }
    }
    // Ownership passes to the caller.
    return out.release();
}

// Accepts null, so a result of ConvertImage can be passed on without a test.
void ReleaseConvertedImage(TextureImage* image) {
    delete image;
}

}  // namespace Gantry
