/*
 * Turns the bytes of a texture file into an image by offering them to four readers in turn, where
 * null from one passes them on to the next. TEX and DDS are known by their first four bytes, while
 * the two headered formats are known mainly by a stated size that must match the file's length.
 * Each reader fills the image's Format and then points into the input or, for DDS, copies from it.
 * The caller owns the returned image.
 */
#include "engine/render/TextureReaders.h"

#include "engine/core/io/BinaryStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Gantry {
namespace {

class TexContainerImage : public TextureImage {
public:
    std::vector<const uint8_t*> Blocks;
    std::vector<uint32_t> BlockSizes;

    const uint8_t* GetLevelData(int face, int level, size_t* byteCount) const override {
        const int faces = Format.faceCount, levels = Format.levelCount;
        if (face < 0 || level < 0 || face >= faces || level >= levels) return nullptr;
        // All levels of a face come before the next face: with 6 faces of 3 levels, face 2 level 1
        // is entry 2 * 3 + 1 = 7.
        const size_t i = size_t(face) * levels + level;
        *byteCount = BlockSizes[i];
        return Blocks[i];
    }
};

class DdsImage : public TextureImage {
public:
    struct Level {
        std::vector<uint8_t> bytes;  // the level's faces back to back
        size_t faceSize = 0;
    };
    std::vector<Level> Levels;

    const uint8_t* GetLevelData(int face, int level, size_t* byteCount) const override {
        // Checking the face against Format.faceCount is enough for every level, because
        // ReadDdsImage lowers that count to no more than the faces of the shortest level it keeps.
        if (level < 0 || level >= static_cast<int>(Levels.size()) || face < 0 || face >= Format.faceCount) {
            return nullptr;
        }
        const Level& l = Levels[level];
        *byteCount = l.faceSize;
        return l.bytes.data() + size_t(face) * l.faceSize;
    }
};

// A legitimate TEX has a handful of faces and levels; a count table longer
// than the bytes left only gets this much room before the file is refused.
constexpr size_t kMinBlockTableRoom = 256;

}  // namespace

// The low nibble goes high, bits 4 to 6 go to 1 to 3 and bit 7 goes to 0: file byte 0x93 becomes
// 0x30 | 2 | 1 = 0x33, and PackingToFileOrder turns 0x33 back into 0x93.
uint8_t PackingFromFileOrder(uint8_t b) {
    return static_cast<uint8_t>(((b & 0x0f) << 4) | (((b >> 4) & 7) << 1) | ((b >> 7) & 1));
}

uint8_t PackingToFileOrder(uint8_t p) {
    return static_cast<uint8_t>((p >> 4) | (((p >> 1) & 7) << 4) | ((p & 1) << 7));
}

namespace {

// Everything of a TEX file before its pixels, into `image`: its description,
// outline and block sizes.
bool ReadTexHead(BinaryReader& in, TexContainerImage& image) {
    if (in.ReadUInt32() != kTexContainerMagic) return false;
    TextureFormat& f = image.Format;
    if (!ReadImageHeader(in, &f)) return false;

    image.AuxValue = in.ReadUInt32();
    // Entries past the end cut a list, so a list never needs more room than
    // the bytes left can fill.
    const uint32_t n = in.ReadUInt32();
    image.AuxPairs.reserve(std::min<size_t>(n, in.GetRemaining() / 8));
    for (uint32_t i = 0; i < n && in.GetRemaining() >= 8; ++i) {
        OutlinePoint p;
        uint32_t x = in.ReadUInt32(), y = in.ReadUInt32();
        std::memcpy(&p.x, &x, 4);
        std::memcpy(&p.y, &y, 4);
        image.AuxPairs.push_back(p);
    }
    if (image.AuxPairs.size() < n) in.SkipToEnd();  // the cut entry runs to the end
    const uint32_t m = in.ReadUInt32();
    image.AuxShorts.reserve(std::min<size_t>(m, in.GetRemaining() / 2));
    for (uint32_t i = 0; i < m && in.GetRemaining() >= 2; ++i) image.AuxShorts.push_back(in.ReadUInt16());
    if (image.AuxShorts.size() < m) in.SkipToEnd();

    // No faces or no levels: an image without blocks. Sides and counts are
    // taken as stored; the load path sizes its work by the blocks present.
    const size_t blocks = size_t(f.faceCount) * f.levelCount;
    // Each size entry takes 4 bytes: with 4000 bytes left up to 1000 blocks pass, with 400 left
    // still 256. The check comes before the resize, so a huge count never allocates.
    if (blocks > std::max<size_t>(in.GetRemaining() / 4, kMinBlockTableRoom)) return false;
    image.Blocks.resize(blocks);
    image.BlockSizes.resize(blocks);
    for (size_t i = 0; i < blocks; ++i) image.BlockSizes[i] = in.ReadUInt32();
    return true;
}

}  // namespace

TextureImage* ReadTexContainer(const uint8_t* data, size_t size) {
    if (data == nullptr || size > UINT32_MAX) return nullptr;
    BinaryReader in(data, static_cast<uint32_t>(size), kEndianNative);
    auto image = std::make_unique<TexContainerImage>();
    if (!ReadTexHead(in, *image)) return nullptr;
    // Blocks lie back to back in table order. Unlike a short DDS, a file with one incomplete block
    // is refused whole, and bytes after the last block are ignored.
    for (size_t i = 0; i < image->Blocks.size(); ++i) {
        if (in.GetRemaining() < image->BlockSizes[i]) return nullptr;
        image->Blocks[i] = data + in.GetPosition();
        in.Skip(image->BlockSizes[i]);
    }
    return image.release();
}

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Counts from the lowest to the highest set bit, gaps included: 0x00ff0000 gives 23 - 16 + 1 = 8.
// Zero returns early because both builtins are undefined for it.
int MaskWidth(uint32_t mask) {
    if (mask == 0) return 0;
    int low = __builtin_ctz(mask), high = 31 - __builtin_clz(mask);
    return high - low + 1;
}

constexpr int kMaxDdsLevels = 16;

}  // namespace

// Needs the 4-byte magic and the 124-byte header, but accepts pixel data that ends early: the
// level and face counts are then lowered to what is there.
TextureImage* ReadDdsImage(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 128 || std::memcmp(data, "DDS ", 4) != 0) return nullptr;
    const uint8_t* h = data + 4;
    const uint32_t flags = Le32(h + 4), height = Le32(h + 8), width = Le32(h + 12), pitch = Le32(h + 16),
                   depth = Le32(h + 20), mipCount = Le32(h + 24), pfFlags = Le32(h + 76),
                   rgbBits = Le32(h + 84), caps2 = Le32(h + 108);
    const uint8_t* code = h + 80;

    auto image = std::make_unique<DdsImage>();
    TextureFormat& f = image->Format;
    // The face size follows a "DXT" code field whether or not the flag says
    // the code is in use; only digits 1 to 5 name a block size.
    const bool dxtCode = std::memcmp(code, "DXT", 3) == 0 && code[3] >= '0' && code[3] <= '9';
    const int dxtDigit = dxtCode ? code[3] - '0' : 0;
    const uint64_t dxtBlockBytes = dxtDigit == 1 ? 8 : (dxtDigit >= 2 && dxtDigit <= 5) ? 16 : 0;
    if (pfFlags & 4) {
        if (!dxtCode || dxtDigit < 1 || dxtDigit > 5) return nullptr;
        f.pixelFormat = dxtDigit == 1   ? PixelFormats::kDXT1
                        : dxtDigit <= 3 ? PixelFormats::kDXT3
                                        : PixelFormats::kDXT5;
    } else {
        struct Entry {
            uint32_t mask;
            int width;
            PixelChannel channel;
        };
        uint32_t masks[4] = {Le32(h + 88), Le32(h + 92), Le32(h + 96), Le32(h + 100)};
        uint32_t all = rgbBits >= 32 ? 0xffffffffu : ((1u << rgbBits) - 1);
        uint32_t filler = all & ~(masks[0] | masks[1] | masks[2] | masks[3]);
        Entry e[5] = {{masks[0], MaskWidth(masks[0]), PixelChannel::Red},
                      {masks[1], MaskWidth(masks[1]), PixelChannel::Green},
                      {masks[2], MaskWidth(masks[2]), PixelChannel::Blue},
                      {masks[3], MaskWidth(masks[3]), PixelChannel::Alpha},
                      {filler, MaskWidth(filler), PixelChannel::None}};
        // Slots run from the highest bits down. For masks 0xff0000, 0xff00, 0xff and 0 at 32 bits,
        // the filler 0xff000000 comes first, then red, green and blue; the empty alpha entry sorts
        // last and drops out, as there are four slots for five entries.
        std::stable_sort(e, e + 5, [](const Entry& a, const Entry& b) { return a.mask > b.mask; });
        for (int i = 0; i < 4; ++i) {
            f.pixelFormat.slots[i].width = static_cast<uint8_t>(e[i].width);
            f.pixelFormat.slots[i].channel = static_cast<uint8_t>(e[i].channel);
        }
        // The high nibble holds the bytes per pixel less one: 32 bits give (4 - 1) * 16 = 0x30.
        f.pixelFormat.packing = static_cast<uint8_t>((((f.pixelFormat.BitsPerPixel() / 8) - 1) & 15) * 16);
    }
    f.shape = (caps2 & 0x200)      ? uint32_t(TextureShape::CubeMap)
              : (caps2 & 0x200000) ? uint32_t(TextureShape::Volume)
                                   : uint32_t(TextureShape::Plain);
    f.width = static_cast<uint16_t>(width);
    f.height = static_cast<uint16_t>(height);
    const uint16_t depth16 = static_cast<uint16_t>(depth);
    f.faceCount = depth16 <= 1 ? 1 : depth16;
    const int levels = mipCount <= 1 ? 1 : std::min<int>(static_cast<uint16_t>(mipCount), kMaxDdsLevels);
    f.levelCount = static_cast<uint16_t>(levels);
    f.contentWidth = f.width;
    f.contentHeight = f.height;

    size_t pos = 128;
    for (int i = 0; i < levels; ++i) {
        const uint64_t w = std::max<uint32_t>(1, f.width >> i), hh = std::max<uint32_t>(1, f.height >> i);
        uint64_t faceSize;
        // Under this flag the pitch field is the byte size of a whole top-level face, so smaller
        // levels must be computed: a 64x64 DXT1 top is 2048 bytes, and level 1 comes to 8 * 8 * 8
        // = 512.
        if (i == 0 && (flags & 0x80000)) {
            faceSize = pitch;
        } else if (flags & 8) {
            faceSize = uint64_t(pitch >> i) * uint64_t(f.height >> i);
        } else if (dxtCode) {
            faceSize = ((w + 3) / 4) * ((hh + 3) / 4) * dxtBlockBytes;
        } else {
            faceSize = w * hh * ((uint64_t(rgbBits) + 7) / 8);
        }
        // Only faces that are really there get room.
        const uint64_t left = size - pos;
        // pos never passes size, so left cannot wrap. Dividing instead of multiplying avoids
        // overflow, and a face size of 0 is kept out of the division.
        const uint64_t fitting =
            faceSize == 0 ? f.faceCount : std::min<uint64_t>(f.faceCount, left / faceSize);
        // Not even one face of this level is there, so the chain ends at the level before. At
        // level 0 the result is still an image, one without levels, and not null.
        if (fitting == 0) {
            f.faceCount = 1;
            f.levelCount = static_cast<uint16_t>(i);
            break;
        }
        DdsImage::Level level;
        level.faceSize = static_cast<size_t>(faceSize);
        level.bytes.assign(data + pos, data + pos + fitting * faceSize);
        pos += fitting * faceSize;
        image->Levels.push_back(std::move(level));
        // Some faces of this level are missing: with 4 of 6 present, the whole image goes down to
        // 4 faces and this becomes its last level.
        if (fitting < f.faceCount) {
            f.faceCount = static_cast<uint16_t>(fitting);
            f.levelCount = static_cast<uint16_t>(i + 1);
            break;
        }
    }
    return image.release();
}

namespace {

// The pixel formats of the 16-byte header's index and the bits per pixel of its size check.
bool Header16Description(int index, PixelFormat* out, int* bits) {
    using namespace PixelFormats;
    struct Row {
        const PixelFormat* format;
        int bits;
    };
    static const Row kRows[12] = {{nullptr, 2},     {&kRGB888, 24},   {&kRGBA8888, 32}, {&kRGBA5551, 16},
                                  {&kRGBA4444, 16}, {&kRGB565, 16},   {&kBGR888, 24},   {&kARGB1555, 16},
                                  {&kARGB8888, 32}, {&kXRGB8888, 32}, {&kRGBX5551, 16}, {&kARGB4444, 16}};
    // ReadHeader16Image ignores the result, so for kind 1 an index outside 1 to 11 still passes
    // with an empty format when the file's length matches 2 bits per pixel.
    if (index < 1 || index > 11) {
        *out = PixelFormat();
        *bits = 2;
        return false;
    }
    *out = *kRows[index].format;
    *bits = kRows[index].bits;
    return true;
}

class HeaderedImage : public ViewTextureImage {};

// 2 to the power of a stored log2 side, kept to 16 bits as the image's side.
uint16_t SideOfLog2(int log2) {
    return log2 < 16 ? static_cast<uint16_t>(1u << log2) : 0;
}

}  // namespace

// There is no magic number: the value 4 in bytes 2 and 3 and an exact total length identify the
// format. Zero levels never pass, since the sum is then 0 and at least 17 bytes are required.
TextureImage* ReadHeader16Image(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 17) return nullptr;
    if ((data[2] | (data[3] << 8)) != 4) return nullptr;
    const uint32_t format = Le32(data + 4);
    const int log2w = data[8], log2h = data[9], levels = data[11];
    if (levels > std::max(log2w, log2h) + 1) return nullptr;
    const int kind = (format >> 8) & 15;
    PixelFormat pf;
    int bits = 0;
    if (kind == 3) {
        bits = 4;
    } else if (kind == 2) {
        bits = 2;
    } else if (kind == 1) {
        Header16Description(format & 15, &pf, &bits);
    } else {
        return nullptr;
    }
    // Sides this large state more bytes than any block can hold (and more
    // than 64 bits count): such a size check never matches.
    if (log2w + log2h > 58) return nullptr;
    uint64_t w = uint64_t(1) << log2w, h = uint64_t(1) << log2h, sum = 0;
    // Each side halves until it is 1: 4x4 at 16 bits with 3 levels adds 32 + 8 + 2 = 42, so the
    // file must have 58 bytes.
    for (int i = 0; i < levels; ++i) {
        sum += (uint64_t(bits) * w * h) / 8;
        if (w > 1) w /= 2;
        if (h > 1) h /= 2;
    }
    if (size != 16 + sum) return nullptr;
    // This waits until after the size check because the call overwrites bits with the row's own
    // value. The index still supplies the base format, and the compression fields are set on top.
    if (kind != 1) {
        Header16Description(format & 15, &pf, &bits);
        pf.compression = static_cast<uint8_t>(CompressionKind::Pvrtc);
        pf.parameter = kind == 2 ? 2 : 4;
    }
    auto image = std::make_unique<HeaderedImage>();
    image->Format.pixelFormat = pf;
    image->Format.width = SideOfLog2(log2w);
    image->Format.height = SideOfLog2(log2h);
    image->Format.contentWidth = data[12] | (data[13] << 8);
    image->Format.contentHeight = data[14] | (data[15] << 8);
    image->Data = data + 16;
    image->Size = size - 16;
    return image.release();
}

TextureImage* ReadHeader12Image(const uint8_t* data, size_t size) {
    if (data == nullptr || size <= 12) return nullptr;
    const int log2w = data[0], log2h = data[1], index = data[2];
    PixelFormat pf;
    int bits = 0;
    if (!RawFormatDescription(index, &pf, &bits)) return nullptr;
    // Indexes 11 to 14 skip the length check, so almost any bytes with such a third byte may be
    // accepted here; this reader must therefore be tried last.
    if (index < 11 || index > 14) {
        // A shift by 32 or more leaves nothing: the level is then 0 bytes.
        const uint64_t row = log2w >= 32 ? 0 : ((uint64_t(bits) << log2w) + 7) >> 3;
        if (log2h < 32 && row > ((size - 12) >> log2h)) return nullptr;  // more than the bytes hold
        const uint64_t level = log2h >= 32 ? 0 : row << log2h;
        // A level of 0 bytes never matches, as size is above 12 here; sides of 2^32 and up are
        // refused this way.
        if (size != 12 + level) return nullptr;
    }
    auto image = std::make_unique<HeaderedImage>();
    image->Format.pixelFormat = pf;
    image->Format.width = SideOfLog2(log2w);
    image->Format.height = SideOfLog2(log2h);
    image->Format.contentWidth = data[4] | (data[5] << 8);
    image->Format.contentHeight = data[6] | (data[7] << 8);
    image->Data = data + 12;
    image->Size = size - 12;
    return image.release();
}

TextureImage* ReadTextureImage(const uint8_t* data, size_t size) {
    if (TextureImage* i = ReadTexContainer(data, size)) return i;
    if (TextureImage* i = ReadDdsImage(data, size)) return i;
    if (TextureImage* i = ReadHeader16Image(data, size)) return i;
    return ReadHeader12Image(data, size);
}

}  // namespace Gantry
