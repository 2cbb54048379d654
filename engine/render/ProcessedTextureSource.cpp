/*
 * Wraps a texture source and hands out its image with other sides, usually powers of two, by zero
 * padding or by resampling. AcquireImage builds the image for the first user and counts the rest;
 * BuildImage takes the source's image and asks CheckPassThrough whether to hand it on or copy it.
 * A handed-on image keeps the source acquired until the last release, while a copy lets go of it
 * at once; m_passThrough tells FreeImage which case to undo. ScalerState resamples one level at a
 * time, after an Init for that level's sides.
 */
#include "engine/render/ProcessedTextureSource.h"

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Gantry {

namespace {

// Packing 0x30 gives 4; a result of 1 means there is no unit order to swap.
int UnitCount(uint8_t packing) {
    return (packing >> 4) + 1;
}
// Small levels stop at 1: 16 x 4 at level 3 is 2 x 1.
size_t LevelSide(int side, int level) {
    return static_cast<size_t>(std::max(side >> level, 1));
}

// Formats whose pixels are whole bytes the row code can address.
bool IsByteAddressable(const PixelFormat& f) {
    const int bits = f.BitsPerPixel();
    return f.compression == 0 && bits > 0 && bits % 8 == 0 && bits <= 64;
}

// A padded or scaled copy is at most four times its source (each side less
// than doubles); a copy far larger than the pixels the source really holds
// comes from a header that lies about its sides.
constexpr size_t kMaxCopyGrowth = 8;
// Lets small images through whatever they hold: a copy of up to 64 KB is made even from a source
// without bytes.
constexpr size_t kCopySlackBytes = 64 * 1024;

// Sums all faces and levels. With presentOnly it counts the bytes the image really holds;
// otherwise it uses the nominal sizes, and image may be null.
size_t ImageBytes(const TextureFormat& f, int width, int height, bool presentOnly,
                  const TextureImage* image) {
    const size_t bpp = size_t(f.pixelFormat.BitsPerPixel() / 8);
    size_t total = 0;
    for (int l = 0; l < f.levelCount; ++l) {
        const size_t nominal = LevelSide(width, l) * LevelSide(height, l) * bpp;
        for (int face = 0; face < f.faceCount; ++face) {
            size_t size = nominal;
            if (presentOnly && image->GetLevelData(face, l, &size) == nullptr) size = 0;
            // Capped because an image may hand out one whole block for every level, as
            // BufferTextureImage does, and its bytes would count repeatedly.
            total += std::min(size, nominal);
        }
    }
    return total;
}

}  // namespace

// ---------------------------------------------------------------------------

bool OwnedTextureImage::AllocateStorage() {
    // Sizes the block from Format, so sides, face count and level count must be final before the
    // call and stay unchanged afterwards. On failure the tables are empty and GetLevelData returns
    // null.
    m_block.clear();
    m_offsets.clear();
    m_levelSizes.clear();
    const int bits = Format.pixelFormat.BitsPerPixel();
    if (bits <= 0 || bits % 8 != 0) return false;
    const size_t faces = Format.faceCount, levels = Format.levelCount;
    m_offsets.assign(faces * levels, 0);
    m_levelSizes.assign(levels, 0);
    size_t offset = 0;
    for (size_t l = 0; l < levels; ++l) {
        m_levelSizes[l] =
            LevelSide(Format.width, int(l)) * LevelSide(Format.height, int(l)) * size_t(bits / 8);
        for (size_t f = 0; f < faces; ++f) {
            // Each level starts at a multiple of 16 bytes: a 3 x 3 level of 3-byte pixels ends at
            // 27, the next begins at 32.
            offset = (offset + 15) & ~size_t(15);
            // Memory runs level by level with a level's faces together, but the table is indexed
            // face first; GetLevelData relies on the same formula.
            m_offsets[f * levels + l] = offset;
            offset += m_levelSizes[l];
        }
    }
    // The zeros are needed: padding and levels missing from the source are not written later.
    m_block.assign(offset, 0);
    return true;
}

const uint8_t* OwnedTextureImage::GetLevelData(int face, int level, size_t* byteCount) const {
    if (face < 0 || level < 0 || face >= Format.faceCount || level >= Format.levelCount || m_offsets.empty())
        return nullptr;
    *byteCount = m_levelSizes[size_t(level)];
    return m_block.data() + m_offsets[size_t(face) * Format.levelCount + size_t(level)];
}

uint8_t* OwnedTextureImage::GetMutableLevel(int face, int level, size_t* byteCount) {
    return const_cast<uint8_t*>(GetLevelData(face, level, byteCount));
}

// ---------------------------------------------------------------------------

TextureImage* ProcessedTextureSource::AcquireImage() {
    if (m_acquireCount++ > 0) return m_cachedImage;
    TextureImage* image = BuildImage();
    if (image == nullptr) {
        // A failed build leaves no user counted, so the next request tries again and nothing has
        // to be released.
        m_acquireCount = 0;
        return nullptr;
    }
    m_cachedImage = image;
    return image;
}

void ProcessedTextureSource::ReleaseImage(TextureImage* image) {
    // Null, an image from elsewhere and a surplus release are ignored, so the count cannot fall
    // below zero.
    if (image == nullptr || image != m_cachedImage || m_acquireCount <= 0) return;
    if (--m_acquireCount > 0) return;
    m_cachedImage = nullptr;
    FreeImage(image);
}

// ---------------------------------------------------------------------------

PaddedTextureSource::PaddedTextureSource(TextureSource* source, int sizeMode)
    : m_source(source), m_sizeMode(sizeMode) {}

PaddedTextureSource::~PaddedTextureSource() {
    GANTRY_ASSERT(m_acquireCount == 0);
}

uint32_t PaddedTextureSource::GetNameHash() {
    return m_source ? m_source->GetNameHash() : 0;
}

// Mode 2 takes the fixed side, mode 1 the largest power of two not above s, any other mode the
// smallest not below it: 100 becomes 64 in mode 1 and 128 in mode 0. Outside mode 2 a side of 0
// gives 1.
int PaddedTextureSource::TargetSide(int s, int mode, int fixed) {
    if (mode == 2) return fixed;
    int p = 1;
    if (mode == 1) {
        while (p * 2 <= s) p *= 2;
        return p;
    }
    while (p < s) p *= 2;
    return p;
}

// Returns the image itself when it is to be used unchanged, or null when a copy with the sides in
// width and height is needed. The source stays acquired either way.
TextureImage* PaddedTextureSource::CheckPassThrough(TextureImage* image, int* width, int* height) {
    const TextureFormat& f = image->Format;
    *width = TargetSide(f.width, m_sizeMode, m_fixedWidth);
    *height = TargetSide(f.height, m_sizeMode, m_fixedHeight);
    m_passThrough = true;
    if (*width == f.width && *height == f.height) return image;
    // The side limit also keeps the copy's sides within the header's 16 bits: 65535 would round up
    // to 65536 and be stored as 0.
    if (!IsByteAddressable(f.pixelFormat) || *width <= 0 || *height <= 0 ||
        uint32_t(*width) > kMaxTextureSide || uint32_t(*height) > kMaxTextureSide) {
        // Compressed levels cannot be cut or padded by pixel rows: the asset
        // should be made with power-of-two sides.
        if (!m_reported) {
            m_reported = true;
            WarningPrint("texture %s: %d x %d cannot be brought to power-of-two sides, used as it is\n",
                         m_source->GetDebugName().CStr(), f.width, f.height);
        }
        return image;
    }
    const size_t present = ImageBytes(f, f.width, f.height, true, image);
    // A 100 x 100 image of 4-byte pixels holds 40000 bytes; its 128 x 128 copy needs 65536, well
    // below the limit of 385536. A header claiming 8000 x 8000 over 100 bytes would need 268435456
    // against a limit of 66336.
    if (ImageBytes(f, *width, *height, false, nullptr) > present * kMaxCopyGrowth + kCopySlackBytes) {
        // Used as it is: the upload refuses levels shorter than their sides.
        if (!m_reported) {
            m_reported = true;
            WarningPrint("texture %s: %d x %d claims more pixels than it holds, not copied\n",
                         m_source->GetDebugName().CStr(), f.width, f.height);
        }
        return image;
    }
    m_passThrough = false;
    return nullptr;
}

namespace {

// A new image with the source's description and the target sides.
std::unique_ptr<OwnedTextureImage> MakeTarget(const TextureImage& src, int width, int height) {
    auto out = std::make_unique<OwnedTextureImage>();
    out->CopyHeaderFrom(src);
    // Set after the header copy, which brings the source's sides along, and before the storage is
    // sized from them.
    out->Format.width = static_cast<uint16_t>(width);
    out->Format.height = static_cast<uint16_t>(height);
    if (!out->AllocateStorage()) return nullptr;
    return out;
}

// The source's valid rectangle clamped to its pixels; one that misses them
// altogether means the whole source image.
void ClampValidRect(const TextureFormat& source, int32_t* rect) {
    const int32_t w = source.width, h = source.height;
    const int32_t* r = source.validRect;
    // A rectangle of zeros fails this test too and so stands for the whole image.
    if (r[0] < w && r[2] > 0 && r[1] < h && r[3] >= 1) {
        rect[0] = std::max(r[0], 0);
        rect[1] = std::max(r[1], 0);
        // For 100 x 50 pixels, (-4, 10, 120, 40) becomes (0, 10, 100, 40). The outer max turns an
        // inverted rectangle into an empty one.
        rect[2] = std::max(std::min(r[2], w), rect[0]);
        rect[3] = std::max(std::min(r[3], h), rect[1]);
    } else {
        rect[0] = 0, rect[1] = 0, rect[2] = w, rect[3] = h;
    }
}

}  // namespace

TextureImage* PaddedTextureSource::BuildImage() {
    if (!m_source) return nullptr;
    TextureImage* image = m_source->AcquireImage();
    if (image == nullptr) return nullptr;
    int width = 0, height = 0;
    if (TextureImage* same = CheckPassThrough(image, &width, &height)) return same;

    const TextureFormat& sf = image->Format;
    std::unique_ptr<OwnedTextureImage> out = MakeTarget(*image, width, height);
    if (out) {
        ClampValidRect(sf, out->Format.validRect);
        const size_t bpp = size_t(sf.pixelFormat.BitsPerPixel() / 8);
        for (int l = 0; l < sf.levelCount; ++l) {
            // Padding 100 pixels of 4 bytes to 128 copies 400 bytes into each 512-byte row and
            // leaves 112 at zero.
            const size_t srcRow = LevelSide(sf.width, l) * bpp, dstRow = LevelSide(width, l) * bpp;
            const size_t rows = std::min(LevelSide(sf.height, l), LevelSide(height, l));
            const size_t copy = std::min(srcRow, dstRow);
            for (int f = 0; f < sf.faceCount; ++f) {
                size_t srcSize = 0, dstSize = 0;
                const uint8_t* src = image->GetLevelData(f, l, &srcSize);
                uint8_t* dst = out->GetMutableLevel(f, l, &dstSize);
                if (src == nullptr || dst == nullptr) continue;
                // Storage starts zeroed; a short level copies its whole rows.
                for (size_t r = 0; r < rows && (r + 1) * srcRow <= srcSize; ++r)
                    std::memcpy(dst + r * dstRow, src + r * srcRow, copy);
            }
        }
    }
    // Not earlier, as sf and the level pointers reach into the source's image.
    m_source->ReleaseImage(image);
    return out.release();
}

void PaddedTextureSource::FreeImage(TextureImage* image) {
    if (m_passThrough) {
        m_source->ReleaseImage(image);
        m_passThrough = false;
    } else {
        delete image;
    }
}

// ---------------------------------------------------------------------------

namespace {

// Where one slot's bits lie in a pixel, counted from the top bit of byte 0. With slots of 5, 6 and
// 5 bits the second covers bits 5 to 10, which gives startByte 0, byteCount 2 and masks 0x07 and
// 0xe0.
struct FieldMask {
    int byteCount = 0;
    int startByte = 0;
    uint8_t masks[4] = {0, 0, 0, 0};
};

// Resamples one level of one pixel format, row by row, in 16.16 fixed point
// on each field's bits.
class ScalerState {
public:
    // Prepares for one pair of sizes and must run again when they change. Fails when a field
    // touches more than four bytes, as neither masks nor a 32-bit value could hold it.
    bool Init(const PixelFormat& format, int sw, int sh, int dw, int dh) {
        m_format = format;
        m_sw = sw;
        m_sh = sh;
        m_dw = dw;
        m_dh = dh;
        m_bpp = size_t(format.BitsPerPixel() / 8);
        int b = 0;
        for (int i = 0; i < 4; ++i) {
            FieldMask& m = m_fields[i];
            m = FieldMask();
            const int bits = format.slots[i].width;
            if (bits == 0) continue;
            const int end = b + bits;
            m.startByte = b / 8;
            m.byteCount = (end + 7) / 8 - b / 8;
            if (m.byteCount > 4) return false;
            for (int k = 0; k < m.byteCount; ++k) {
                const int lo = std::max(b, (m.startByte + k) * 8) - (m.startByte + k) * 8;
                const int hi = std::min(end, (m.startByte + k + 1) * 8) - (m.startByte + k) * 8;
                m.masks[k] = static_cast<uint8_t>((0xff >> lo) & (0xff << (8 - hi)));
            }
            b = end;
        }
        // Stays true only if every used field is one whole byte; the row buffers then use the
        // other layout of Index.
        m_byteFields = true;
        m_active.clear();
        for (int i = 0; i < 4; ++i) {
            if (m_fields[i].byteCount == 0) continue;  // an empty field stays 0
            m_active.push_back(i);
            m_byteFields = m_byteFields && m_fields[i].byteCount == 1 && m_fields[i].masks[0] == 0xff;
        }
        m_rows[0].assign(size_t(dw) * 4, 0);
        m_rows[1].assign(size_t(dw) * 4, 0);
        m_scratch.assign(size_t(sw) * m_bpp, 0);
        // Enlarging: each destination pixel's source pair and weight, the
        // same for every row.
        m_spans.clear();
        if (sw < dw) {
            // Source pixels per destination pixel in 16.16, below 1.0 here. From 3 to 4 pixels
            // step is 49152, giving positions 0, 0.75, 1.5 and 2.25.
            const uint32_t step = uint32_t((uint64_t(sw) << 16) / uint32_t(dw));
            uint32_t x = 0;
            int left = 0, right = 0;
            m_spans.resize(size_t(dw));
            for (int j = 0; j < dw; ++j, x += step) {
                const uint32_t frac = x & 0xffff;
                // A fraction below step means x has just entered a new source pixel. From 3 to 4
                // pixels, the second position (0.75) keeps the pair 0 and 1, while the third (1.5)
                // moves on to 1 and 2.
                if (frac < step) {
                    left = int(x >> 16);
                    // The last source pixel has no right neighbour and is blended with itself.
                    right = std::min(left + 1, sw - 1);
                }
                m_spans[size_t(j)] = {uint32_t(left), uint32_t(right), frac};
            }
        }
        return true;
    }

    // Scales rows sideways with ScaleRow, then blends neighbouring rows. src must hold all rows of
    // the level, which BuildImage checks. Multi-unit pixels are stored in big-endian unit order
    // and swapped back in place at the end.
    void ScaleLayer(const uint8_t* src, uint8_t* dst) {
        const size_t srcRow = size_t(m_sw) * m_bpp, dstRow = size_t(m_dw) * m_bpp;
        if (m_sh == m_dh) {
            for (int r = 0; r < m_sh; ++r) {
                ScaleRow(src + size_t(r) * srcRow, m_rows[0].data());
                StoreRow(m_rows[0].data(), dst + size_t(r) * dstRow);
            }
        } else if (m_sh < m_dh) {
            // From 2 rows to 4, step is half a row: row 0 is the first source row, row 1 an even
            // blend, and rows 2 and 3 repeat the second.
            const uint32_t step = uint32_t((uint64_t(m_sh) << 16) / uint32_t(m_dh));
            // Two rows are enough: step is below one row, so the position advances by at most one
            // source row at a time.
            uint32_t* top = m_rows[0].data();
            uint32_t* bottom = m_rows[1].data();
            ScaleRow(src, top);
            std::vector<uint32_t> out(size_t(m_dw) * 4);
            uint32_t y = 0;
            for (int r = 0; r < m_dh; ++r, y += step) {
                const uint32_t frac = y & 0xffff;
                if (frac < step) {
                    if (r > 0) std::swap(top, bottom);  // the row advanced: old bottom is the new top
                    const uint32_t next = (y >> 16) + 1;
                    if (next < uint32_t(m_sh))
                        ScaleRow(src + size_t(next) * srcRow, bottom);
                    else
                        std::memcpy(bottom, top, size_t(m_dw) * 4 * sizeof(uint32_t));
                }
                uint8_t* row = dst + size_t(r) * dstRow;
                if (m_byteFields) {
                    // Only the top byte of each value is stored: blend and store in one go.
                    const size_t n = size_t(m_dw) * m_bpp;
                    // The shift drops 16 bits of weight and 24 below the top byte: bytes 10 and 20
                    // at half weight give 15.
                    for (size_t i = 0; i < n; ++i)
                        row[i] = uint8_t(
                            (uint64_t(bottom[i]) * frac + uint64_t(top[i]) * (65536 - frac) + 32768) >> 40);
                    continue;
                }
                for (size_t i = 0; i < out.size(); ++i)
                    out[i] = uint32_t(
                        (uint64_t(bottom[i]) * frac + uint64_t(top[i]) * (65536 - frac) + 32768) >> 16);
                StoreRow(out.data(), row);
            }
        }
        // A lower target is never asked for; its level stays zeroed.
        if (NeedsUnitOrder()) ReverseUnits(dst, dst, size_t(m_dh) * dstRow, m_format.packing);
    }

private:
    // Puts the field's first byte at the top of 32 bits, without aligning the field itself: six
    // set bits at 5 to 10 read as 0x07e00000. Weighted averages stay within the field's range, and
    // WriteField expects the same position.
    uint32_t ReadField(const uint8_t* px, const FieldMask& m) const {
        uint32_t v = 0;
        for (int k = 0; k < m.byteCount; ++k) v = (v << 8) | (px[m.startByte + k] & m.masks[k]);
        // A shift by 32 would be undefined, hence the separate zero.
        return m.byteCount == 0 ? 0 : v << (8 * (4 - m.byteCount));
    }

    // Changes only the field's own bits, because neighbours may share a byte. Blend bits below the
    // field are masked off, so the result is cut, not rounded.
    void WriteField(uint8_t* px, const FieldMask& m, uint32_t v) const {
        if (m.byteCount == 0) return;
        v >>= 8 * (4 - m.byteCount);
        for (int k = m.byteCount - 1; k >= 0; --k, v >>= 8) {
            uint8_t& byte = px[m.startByte + k];
            byte = static_cast<uint8_t>((byte & ~m.masks[k]) | (uint8_t(v) & m.masks[k]));
        }
    }

    // Whole-byte fields are blended byte by byte, the same for every byte,
    // so the unit order of the bytes does not matter to them.
    bool NeedsUnitOrder() const { return !m_byteFields && UnitCount(m_format.packing) > 1; }

    template <size_t Bpp>
    void EnlargeBytes(const uint8_t* row, uint32_t* out, size_t bpp) const {
        if (Bpp != 0) bpp = Bpp;
        for (int j = 0; j < m_dw; ++j) {
            const Span& s = m_spans[size_t(j)];
            const uint8_t* a = row + size_t(s.left) * bpp;
            const uint8_t* b = row + size_t(s.right) * bpp;
            // The largest sum, 255 * 65536, becomes 0xff000000 after the shift and still fits 32
            // bits.
            uint32_t* o = out + size_t(j) * bpp;
            for (size_t k = 0; k < bpp; ++k)
                o[k] = (uint32_t(b[k]) * s.frac + uint32_t(a[k]) * (65536 - s.frac)) << 8;
        }
    }

    void ScaleRow(const uint8_t* row, uint32_t* out) {
        if (NeedsUnitOrder()) {
            // The field masks count from the top byte, so units are swapped first, into a scratch
            // row because the source is read-only.
            ReverseUnits(m_scratch.data(), row, m_scratch.size(), m_format.packing);
            row = m_scratch.data();
        }
        auto value = [&](int x, int field) { return ReadField(row + size_t(x) * m_bpp, m_fields[field]); };
        if (m_sw == m_dw) {
            for (int j = 0; j < m_dw; ++j)
                for (int f : m_active) out[Index(j, f)] = value(j, f);
            return;
        }
        const uint32_t step = uint32_t((uint64_t(m_sw) << 16) / uint32_t(m_dw));
        if (m_sw < m_dw) {
            if (m_byteFields) {
                // A byte value b sits at the top of its word (b << 24), so the
                // blend is exact in 32 bits: ((b1 f + b0 (1 - f)) << 24 + half) >> 16.
                switch (m_bpp) {
                    case 4:
                        EnlargeBytes<4>(row, out, 4);
                        break;
                    case 3:
                        EnlargeBytes<3>(row, out, 3);
                        break;
                    default:
                        EnlargeBytes<0>(row, out, m_bpp);
                        break;
                }
                return;
            }
            for (int j = 0; j < m_dw; ++j) {
                const Span& s = m_spans[size_t(j)];
                for (int f : m_active) {
                    // Held in 64 bits, as a 32-bit value times its weight can overflow 32.
                    const uint64_t a = value(int(s.left), f), b = value(int(s.right), f);
                    out[Index(j, f)] = uint32_t((b * s.frac + a * (65536 - s.frac) + 32768) >> 16);
                }
            }
            return;
        }
        // Each destination pixel averages the source from j * step to (j + 1) * step. From 3
        // pixels to 2, step is 1.5: the first takes pixel 0 and half of pixel 1, the second the
        // other half and pixel 2.
        for (int j = 0; j < m_dw; ++j) {
            const uint64_t start = uint64_t(j) * step, end = uint64_t(j + 1) * step;
            for (int f : m_active) {
                uint64_t sum = 0;  // in 16.16
                uint64_t x = start;
                // The rest of a partly used pixel; step exceeds 1.0 here, so it ends within the
                // stretch.
                if (x & 0xffff) {
                    const uint64_t first = x >> 16;
                    sum += uint64_t(value(int(first), f)) * (65536 - (x & 0xffff));
                    x = (first + 1) << 16;
                }
                for (; x + 65536 <= end; x += 65536) sum += uint64_t(value(int(x >> 16), f)) << 16;
                if ((end & 0xffff) && int(end >> 16) < m_sw)
                    sum += uint64_t(value(int(end >> 16), f)) * (end & 0xffff);
                // The weights add up to step, so the division yields the average.
                out[Index(j, f)] = uint32_t((sum + 32768) / step);
            }
        }
    }

    // Row buffers hold four values per pixel, one per field; with whole-byte
    // fields, one value per pixel byte instead, in the pixel's byte order.
    size_t Index(int j, int f) const {
        // Pixel 2, field 1 is value 7 for a format of three whole-byte fields (2 * 3 + 1) and
        // value 9 in the other layout (2 * 4 + 1).
        return m_byteFields ? size_t(j) * m_bpp + size_t(m_fields[f].startByte) : size_t(j) * 4 + size_t(f);
    }

    void StoreRow(const uint32_t* values, uint8_t* row) const {
        if (m_byteFields) {
            for (size_t i = 0, n = size_t(m_dw) * m_bpp; i < n; ++i) row[i] = uint8_t(values[i] >> 24);
            return;
        }
        for (int j = 0; j < m_dw; ++j)
            for (int f = 0; f < 4; ++f)
                WriteField(row + size_t(j) * m_bpp, m_fields[f], values[size_t(j) * 4 + size_t(f)]);
    }

    // The two source pixels to blend; frac is the right one's weight in 1/65536, the left one gets
    // the rest.
    struct Span {
        uint32_t left, right, frac;
    };

    PixelFormat m_format;
    int m_sw = 0, m_sh = 0, m_dw = 0, m_dh = 0;
    bool m_byteFields = false;  // every field one whole byte
    std::vector<int> m_active;  // fields with bits
    std::vector<Span> m_spans;
    FieldMask m_fields[4];
    size_t m_bpp = 0;
    std::vector<uint32_t> m_rows[2];
    std::vector<uint8_t> m_scratch;
};

}  // namespace

TextureLayerScaler::TextureLayerScaler(TextureSource* source, int sizeMode)
    : PaddedTextureSource(source, sizeMode) {
    if (m_source) {
        m_source->RegionChangedEvent.AddListener(this, &TextureLayerScaler::OnSourceRegionChanged);
        m_source->ChangedEvent.AddListener(this, &TextureLayerScaler::OnSourceChanged);
    }
}

TextureLayerScaler::~TextureLayerScaler() {
    // Runs before the base destructor, while m_source is still held; a listener left behind would
    // refer to a destroyed object.
    if (m_source) {
        m_source->RegionChangedEvent.RemoveListener(this, &TextureLayerScaler::OnSourceRegionChanged);
        m_source->ChangedEvent.RemoveListener(this, &TextureLayerScaler::OnSourceChanged);
    }
}

AsciiString TextureLayerScaler::GetDebugName() {
    AsciiString name("TextureLayerScaler(");
    if (m_source) name.Append(m_source->GetDebugName());
    return name.Append(")");
}

TextureImage* TextureLayerScaler::BuildImage() {
    if (!m_source) return nullptr;
    TextureImage* image = m_source->AcquireImage();
    if (image == nullptr) return nullptr;
    int width = 0, height = 0;
    if (TextureImage* same = CheckPassThrough(image, &width, &height)) return same;

    const TextureFormat& sf = image->Format;
    std::unique_ptr<OwnedTextureImage> out = MakeTarget(*image, width, height);
    ScalerState state;
    for (int l = 0; out && l < sf.levelCount; ++l) {
        const int sw = int(LevelSide(sf.width, l)), sh = int(LevelSide(sf.height, l));
        const int dw = int(LevelSide(width, l)), dh = int(LevelSide(height, l));
        // Small levels can agree although the top ones differ: sides of 100 and 128 are both 1 at
        // level 7.
        const bool same = sw == dw && sh == dh;
        if (!same && !state.Init(sf.pixelFormat, sw, sh, dw, dh)) break;  // a field wider than 4 bytes
        // ScaleLayer reads whole source levels, so a shorter one is not scaled and stays zeroed.
        const size_t needed = size_t(sw) * size_t(sh) * size_t(sf.pixelFormat.BitsPerPixel() / 8);
        for (int f = 0; f < sf.faceCount; ++f) {
            size_t srcSize = 0, dstSize = 0;
            const uint8_t* src = image->GetLevelData(f, l, &srcSize);
            uint8_t* dst = out->GetMutableLevel(f, l, &dstSize);
            if (src == nullptr || dst == nullptr) continue;
            if (same) {
                // The smaller count covers a short source level as well as one handing out more
                // than the level, as whole-block images do.
                std::memcpy(dst, src, std::min(srcSize, dstSize));
            } else if (srcSize >= needed) {
                state.ScaleLayer(src, dst);
            }
        }
    }
    m_source->ReleaseImage(image);
    return out.release();
}

}  // namespace Gantry
