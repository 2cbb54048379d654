// Pixel format descriptions (12 bytes, stored byte for byte in TEX files),
// the 48-byte texture format header every image carries, and the abstract
// texture image that sources hand out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gantry {

enum class CompressionKind : uint8_t { None = 0, Dxt = 1, Pvrtc = 2, Etc1 = 3, Indexed = 4, Atc = 5 };

enum class PixelChannel : uint8_t { None = 0, Alpha = 1, Red = 2, Green = 3, Blue = 4, Luminance = 5 };

struct PixelSlot {
    uint8_t width = 0;
    uint8_t channel = 0;  // PixelChannel in bits 0-6, a flag in bit 7
};

struct PixelFormat {
    uint8_t compression = 0;
    uint8_t parameter = 0;
    uint8_t flags = 0;
    // Bit 0 a flag, bits 1-3 a field, bits 4-7 the size in bytes minus one of
    // the little-endian word holding one pixel (0: one byte per channel).
    uint8_t packing = 0;
    PixelSlot slots[4];

    int BitsPerPixel() const;
    bool HasChannel(PixelChannel c) const;
    CompressionKind Kind() const { return static_cast<CompressionKind>(compression); }
    bool operator==(const PixelFormat& o) const;
    bool operator!=(const PixelFormat& o) const { return !(*this == o); }
};
static_assert(sizeof(PixelFormat) == 12);

// Order of descriptions: kind, parameter, bits per pixel, slots, then flag and
// packing bytes. Negative, zero or positive.
int ComparePixelFormats(const PixelFormat& a, const PixelFormat& b);
// How far the slots of b are from those of a (smaller is closer).
uint32_t PixelFormatMatchCost(const PixelFormat& a, const PixelFormat& b);

namespace PixelFormats {
extern const PixelFormat kRGB888;    // byte-wise R, G, B
extern const PixelFormat kRGBA8888;  // 32-bit word, bytes R, G, B, A in memory
extern const PixelFormat kABGR1555;
extern const PixelFormat kABGR4444;
extern const PixelFormat kRGBA5551;
extern const PixelFormat kRGBA4444;
extern const PixelFormat kRGB565;
extern const PixelFormat kBGR888;
extern const PixelFormat kARGB1555;
extern const PixelFormat kARGB8888;
extern const PixelFormat kXRGB8888;
extern const PixelFormat kRGBX5551;
extern const PixelFormat kARGB4444;
extern const PixelFormat kA8;
extern const PixelFormat kLA88;
extern const PixelFormat kDXT1;
extern const PixelFormat kDXT3;
extern const PixelFormat kDXT5;
extern const PixelFormat kPVRTC2RGB;
extern const PixelFormat kPVRTC2RGBA;
extern const PixelFormat kPVRTC4RGB;
extern const PixelFormat kPVRTC4RGBA;
extern const PixelFormat kETC1;
extern const PixelFormat kATCRGB;
extern const PixelFormat kATCExplicitAlpha;
extern const PixelFormat kATCInterpolatedAlpha;
extern const PixelFormat kIndexed8_8888;
extern const PixelFormat kIndexed4_8888;
extern const PixelFormat kIndexed8_1555;
extern const PixelFormat kIndexed4_1555;
extern const PixelFormat kIndexed8_4444;
extern const PixelFormat kIndexed4_4444;
}  // namespace PixelFormats

// The raw texture format index (0 to 17) of the headered images: its
// description and the bits per pixel of the size check (0: no check).
bool RawFormatDescription(int index, PixelFormat* out, int* bitsPerPixel);

enum class TextureShape : uint32_t { Plain = 0, Volume = 1, CubeMap = 2 };

// The largest side any texture may claim. Readers refuse larger headers and
// nothing allocates pixels for one, so a hostile header of a few bytes cannot
// ask for gigabytes.
constexpr uint32_t kMaxTextureSide = 8192;
// Levels of a full chain down to 1 x 1 from the largest side.
constexpr uint32_t kMaxTextureLevels = 14;
static_assert((1u << (kMaxTextureLevels - 1)) == kMaxTextureSide);

struct TextureFormat {
    PixelFormat pixelFormat;
    uint32_t shape = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint16_t faceCount = 1;
    uint16_t levelCount = 1;
    int32_t validRect[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
    uint32_t contentWidth = 1;
    uint32_t contentHeight = 1;
};
static_assert(sizeof(TextureFormat) == 48);

struct OutlinePoint {
    float x = 0.0f;
    float y = 0.0f;
};

class TextureImage {
public:
    TextureImage() = default;
    virtual ~TextureImage() = default;
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;

    // One face of one level; null when there is none.
    virtual const uint8_t* GetLevelData(int face, int level, size_t* byteCount) const = 0;
    virtual bool IsValid() const { return true; }

    // Copies header and outline mesh of another image.
    void CopyHeaderFrom(const TextureImage& other);

    TextureFormat Format;
    std::vector<OutlinePoint> AuxPairs;  // outline points in texture coordinates
    std::vector<uint16_t> AuxShorts;     // outline triangles, opaque ones first
    uint32_t AuxValue = 0;               // index count of the opaque triangles
};

// An image that owns one block of bytes and hands it out for every face and level.
class BufferTextureImage : public TextureImage {
public:
    std::vector<uint8_t> Bytes;
    const uint8_t* GetLevelData(int, int, size_t* byteCount) const override {
        *byteCount = Bytes.size();
        return Bytes.data();
    }
};

// An image over bytes it does not own.
class ViewTextureImage : public TextureImage {
public:
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    const uint8_t* GetLevelData(int, int, size_t* byteCount) const override {
        *byteCount = Size;
        return Data;
    }
};

// Level 0 of every face in the target format (DXT and ETC1 decoded in
// software), or null when no conversion is needed or none can be made: equal
// formats, PVRTC or other undecodable sources, compressed targets, pixels
// that are not whole bytes, short level data.
TextureImage* ConvertImage(const TextureImage& image, const PixelFormat& target);
void ReleaseConvertedImage(TextureImage* image);
// Converts count pixels whose units are in big-endian order, field by field;
// alpha is opaque when the source has none, luminance is derived from red,
// green and blue and they from it; other missing channels are written as 0.
void ConvertPixels(uint8_t* dst, const PixelFormat& to, const uint8_t* src, const PixelFormat& from,
                   size_t count);
// Puts multi-unit pixels into big-endian unit order and back (the same swap
// both ways); dst may be src. A trailing partial pixel is left alone.
void ReverseUnits(uint8_t* dst, const uint8_t* src, size_t length, uint8_t packing);

class BinaryReader;
// The stored descriptor: byte 3 keeps the unit count in its low bits; fields
// cut off by the end of the data read as empty.
PixelFormat ReadPixelFormat(BinaryReader& reader);
// Descriptor, kind, sides, face and level counts, logical size; false when
// the data ended first.
bool ReadImageHeader(BinaryReader& reader, TextureFormat* format);

}  // namespace Gantry
