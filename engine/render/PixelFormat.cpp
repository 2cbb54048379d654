#include "engine/render/PixelFormat.h"

#include "engine/render/TextureDecoders.h"

#include <cstring>
#include <memory>

namespace Gantry {

int PixelFormat::BitsPerPixel() const {
    return slots[0].width + slots[1].width + slots[2].width + slots[3].width;
}

bool PixelFormat::HasChannel(PixelChannel c) const {
    for (const PixelSlot& s : slots) {
        if (s.width != 0 && (s.channel & 0x7f) == static_cast<uint8_t>(c)) return true;
    }
    return false;
}

bool PixelFormat::operator==(const PixelFormat& o) const {
    return std::memcmp(this, &o, sizeof(PixelFormat)) == 0;
}

int ComparePixelFormats(const PixelFormat& a, const PixelFormat& b) {
    if (a.compression != b.compression) return a.compression - b.compression;
    if (a.parameter != b.parameter) return a.parameter - b.parameter;
    if (a.BitsPerPixel() != b.BitsPerPixel()) return a.BitsPerPixel() - b.BitsPerPixel();
    for (int i = 0; i < 4; ++i) {
        const PixelSlot& x = a.slots[i];
        const PixelSlot& y = b.slots[i];
        if (x.width != y.width) return x.width - y.width;
        if (x.width == 0) continue;
        if ((x.channel & 0x7f) != (y.channel & 0x7f)) return (x.channel & 0x7f) - (y.channel & 0x7f);
        if ((x.channel & 0x80) != (y.channel & 0x80)) return (x.channel & 0x80) - (y.channel & 0x80);
    }
    if (a.flags != b.flags) return a.flags - b.flags;
    return a.packing - b.packing;
}

namespace {

uint32_t ChannelDistance(const PixelSlot& a, const PixelSlot& b) {
    const int ca = a.channel & 0x7f, cb = b.channel & 0x7f;
    const int L = static_cast<int>(PixelChannel::Luminance);
    uint32_t base = 0;
    if (ca != cb) {
        if (ca == 0) return 0;
        if (ca == 1) {
            base = 0x8000000;
        } else if (ca >= 2 && ca <= 4) {
            base = cb == L ? 0x20000 : 0x8000000;
        } else if (ca == L) {
            base = (cb >= 2 && cb <= 4) ? 0x20000 : 0x8000000;
        }
    }
    int power = a.width < b.width ? (b.width - a.width) + 4 : (a.width - b.width) + 3;
    uint32_t size = power >= 32 ? 0 : (1u << power);
    return base + size;
}

}  // namespace

uint32_t PixelFormatMatchCost(const PixelFormat& a, const PixelFormat& b) {
    uint32_t cost = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t best = 0;
        int bestJ = 0;
        for (int j = 0; j < 4; ++j) {
            uint32_t d = ChannelDistance(a.slots[i], b.slots[j]);
            if (j == 0 || d < best) {
                best = d;
                bestJ = j;
            }
        }
        cost += best / 16 + 8 * bestJ;
    }
    return cost;
}

namespace PixelFormats {
namespace {
constexpr uint8_t X = 0, A = 1, R = 2, G = 3, B = 4, L = 5;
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
const PixelFormat kIndexed8_8888 = Make(4, 8, 0, {8, A}, {8, B}, {8, G}, {8, R});
const PixelFormat kIndexed4_8888 = Make(4, 4, 0, {8, A}, {8, B}, {8, G}, {8, R});
const PixelFormat kIndexed8_1555 = Make(4, 8, 0, {1, A}, {5, B}, {5, G}, {5, R});
const PixelFormat kIndexed4_1555 = Make(4, 4, 0, {1, A}, {5, B}, {5, G}, {5, R});
const PixelFormat kIndexed8_4444 = Make(4, 8, 0, {4, A}, {4, B}, {4, G}, {4, R});
const PixelFormat kIndexed4_4444 = Make(4, 4, 0, {4, A}, {4, B}, {4, G}, {4, R});
}  // namespace PixelFormats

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
    if (index < 0 || index > 17) return false;
    *out = *kRows[index].format;
    *bitsPerPixel = kRows[index].bits;
    return true;
}

void TextureImage::CopyHeaderFrom(const TextureImage& other) {
    Format = other.Format;
    AuxPairs = other.AuxPairs;
    AuxShorts = other.AuxShorts;
    AuxValue = other.AuxValue;
}

namespace {

// One pixel as a big-endian bit string: packed words are little-endian in
// memory, byte-wise pixels are taken in memory order.
uint64_t ReadPixelBits(const uint8_t* p, int bytes, bool packed) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[packed ? bytes - 1 - i : i];
    return v;
}

void WritePixelBits(uint8_t* p, int bytes, bool packed, uint64_t v) {
    for (int i = 0; i < bytes; ++i) {
        p[packed ? i : bytes - 1 - i] = static_cast<uint8_t>(v & 0xff);
        v >>= 8;
    }
}

uint64_t Rescale(uint64_t value, int from, int to) {
    if (from == to) return value;
    if (from < to) {
        uint64_t r = value << (to - from);
        if (r != 0) r |= (uint64_t(1) << (to - from)) - 1;
        return r;
    }
    return value >> (from - to);
}

// Converts count pixels between two uncompressed descriptions of whole bytes.
void ConvertPixels(uint8_t* dst, const PixelFormat& to, const uint8_t* src, const PixelFormat& from,
                   size_t count) {
    const int srcBytes = from.BitsPerPixel() / 8, dstBytes = to.BitsPerPixel() / 8;
    const bool srcPacked = (from.packing >> 4) != 0, dstPacked = (to.packing >> 4) != 0;
    const bool srcHasColour = from.HasChannel(PixelChannel::Red) || from.HasChannel(PixelChannel::Green) ||
                              from.HasChannel(PixelChannel::Blue);
    for (size_t i = 0; i < count; ++i) {
        uint64_t bits = ReadPixelBits(src + i * srcBytes, srcBytes, srcPacked);
        // Value and width per channel id; alpha defaults to opaque.
        uint64_t value[6] = {0, 0xffffffffu, 0, 0, 0, 0};
        int width[6] = {0, 32, 0, 0, 0, 0};
        int shift = srcBytes * 8;
        for (const PixelSlot& s : from.slots) {
            if (s.width == 0) continue;
            shift -= s.width;
            int c = s.channel & 0x7f;
            if (c > 5) continue;
            value[c] = (bits >> shift) & ((uint64_t(1) << s.width) - 1);
            width[c] = s.width;
        }
        const int R = 2, B = 4, L = 5;
        if (width[L] == 0 && srcHasColour) {
            uint64_t sum = 0;
            for (int c = R; c <= B; ++c) sum += Rescale(value[c], width[c] ? width[c] : 8, 16) / 3;
            value[L] = sum;
            width[L] = 16;
        } else if (width[L] != 0 && !srcHasColour) {
            for (int c = R; c <= B; ++c) value[c] = value[L], width[c] = width[L];
        }
        uint64_t out = 0;
        for (const PixelSlot& s : to.slots) {
            if (s.width == 0) continue;
            int c = s.channel & 0x7f;
            uint64_t v = (c <= 5 && width[c] != 0) ? Rescale(value[c], width[c], s.width) : 0;
            out = (out << s.width) | (v & ((uint64_t(1) << s.width) - 1));
        }
        WritePixelBits(dst + i * dstBytes, dstBytes, dstPacked, out);
    }
}

bool IsPlainBytes(const PixelFormat& f) {
    int bits = f.BitsPerPixel();
    return f.compression == 0 && bits > 0 && bits % 8 == 0 && bits <= 64;
}

}  // namespace

TextureImage* ConvertTextureImage(const TextureImage& image, const PixelFormat& target) {
    const PixelFormat& from = image.Format.pixelFormat;
    if (from == target || !IsPlainBytes(target)) return nullptr;
    const size_t w = image.Format.width, h = image.Format.height, pixels = w * h;
    size_t size = 0;
    const uint8_t* data = image.GetLevelData(0, 0, &size);
    if (data == nullptr) return nullptr;

    // Compressed inputs are decoded first into a plain description.
    std::vector<uint8_t> decoded;
    PixelFormat plain = from;
    if (from.Kind() == CompressionKind::Dxt) {
        const size_t blockBytes = from.parameter == 1 ? 8 : 16;
        if (from.parameter < 1 || from.parameter > 5) return nullptr;
        if (size < ((w + 3) / 4) * ((h + 3) / 4) * blockBytes) return nullptr;
        decoded.resize(pixels * 4);
        DxtDecoder::DecodeImage(data, static_cast<int>(w), static_cast<int>(h), from.parameter,
                                reinterpret_cast<uint32_t*>(decoded.data()));
        // DXT1 carries no alpha: its decoded top byte is filler.
        plain = from.parameter == 1 ? PixelFormats::kXRGB8888 : PixelFormats::kARGB8888;
    } else if (from.Kind() == CompressionKind::Etc1) {
        if (size < (w / 4) * (h / 4) * 8) return nullptr;
        decoded.assign(pixels * 3, 0);
        Etc1Decoder::DecodeImage(data, static_cast<int>(w), static_cast<int>(h), decoded.data());
        plain = PixelFormats::kRGB888;
    } else if (!IsPlainBytes(from)) {
        return nullptr;  // PVRTC, ATC and indexed data have no software decoder
    } else if (size / (from.BitsPerPixel() / 8) < pixels) {
        return nullptr;  // the level holds fewer pixels than its size calls for
    }
    if (!decoded.empty()) data = decoded.data();

    auto out = std::make_unique<BufferTextureImage>();
    out->CopyHeaderFrom(image);
    out->Format.pixelFormat = target;
    out->Format.levelCount = 1;
    out->Format.faceCount = 1;
    out->Bytes.resize(pixels * (target.BitsPerPixel() / 8));
    ConvertPixels(out->Bytes.data(), target, data, plain, pixels);
    return out.release();
}

}  // namespace Gantry
