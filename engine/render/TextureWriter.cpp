/*
 * Serialises a TextureImage into one byte stream: a little-endian header, then the raw level
 * bytes, face by face and level by level within a face. The header is built in memory first and
 * lists a byte size for each level, so the level data needs no separators. The file route writes
 * header and levels in turn and aborts the file on failure; the memory route appends the levels to
 * the header's buffer and hands that over. Both walk faces and levels in the header's order, and
 * that match must be kept.
 */
#include "engine/render/TextureWriter.h"

#include "engine/core/io/FileSystem.h"
#include "engine/render/TextureReaders.h"

#include <cstring>
#include <vector>

namespace Gantry {

namespace {

class ByteSink {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    // Low byte first whatever the host's order: 0x1234 goes out as 34 12, and U32 keeps this by
    // sending its low half first.
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // Stores the float's bit pattern, not a converted number: 1.0f is 0x3F800000 and goes out as
    // 00 00 80 3F.
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

bool WriteAll(File& file, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // The length passed on is 32 bits wide, so a larger block goes out in parts of at most
        // 0x40000000 bytes (1 GiB).
        const uint32_t part = size > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(size);
        if (!file.Write(p, part)) return false;
        p += part;
        size -= part;
    }
    return true;
}

}  // namespace

bool WriteTextureFile(File& file, const SmartPtr<TextureSource>& source) {
    if (!source) return false;
    TextureImageLock lock(source.Get());
    if (lock.GetImage() == nullptr) return false;
    return WriteTextureImage(file, *lock.GetImage());
}

namespace {

// Everything before the level data; false when a level is too large to describe.
bool BuildHeader(const TextureImage& image, ByteSink& header) {
    const TextureFormat& f = image.Format;
    const PixelFormat& pf = f.pixelFormat;
    header.U32(kTexContainerMagic);
    header.U8(pf.compression);
    header.U8(pf.parameter);
    header.U8(pf.flags);
    header.U8(PackingToFileOrder(pf.packing));
    for (const PixelSlot& s : pf.slots) {
        header.U8(s.width);
        header.U8(s.channel);
    }
    header.U32(f.shape);
    header.U16(f.width);
    header.U16(f.height);
    header.U16(f.faceCount);
    header.U16(f.levelCount);
    header.U32(f.contentWidth);
    header.U32(f.contentHeight);
    header.U32(image.AuxValue);
    header.U32(static_cast<uint32_t>(image.AuxPairs.size()));
    for (const OutlinePoint& p : image.AuxPairs) {
        header.F32(p.x);
        header.F32(p.y);
    }
    header.U32(static_cast<uint32_t>(image.AuxShorts.size()));
    for (uint16_t i : image.AuxShorts) header.U16(i);

    bool ok = true;
    for (int face = 0; face < f.faceCount; ++face) {
        for (int level = 0; level < f.levelCount; ++level) {
            size_t size = 0;
            const uint8_t* data = image.GetLevelData(face, level, &size);
            // A missing level is recorded with size 0, which matches the data loops: they add
            // nothing for it.
            if (data == nullptr) size = 0;
            if (size > UINT32_MAX) ok = false;
            header.U32(static_cast<uint32_t>(size));
        }
    }
    return ok;
}

}  // namespace

bool EncodeTextureImage(const TextureImage& image, std::vector<uint8_t>* out) {
    ByteSink sink;
    // On failure *out keeps its former contents, as it is assigned only at the end.
    if (!BuildHeader(image, sink)) return false;
    std::vector<uint8_t>& bytes = sink.Bytes();
    const TextureFormat& f = image.Format;
    for (int face = 0; face < f.faceCount; ++face) {
        for (int level = 0; level < f.levelCount; ++level) {
            size_t size = 0;
            const uint8_t* data = image.GetLevelData(face, level, &size);
            if (data != nullptr && size > 0) bytes.insert(bytes.end(), data, data + size);
        }
    }
    *out = std::move(bytes);
    return true;
}

bool WriteTextureImage(File& file, const TextureImage& image) {
    // Returns ahead of the Abort below, so a file not open for writing is left as it was.
    if (!file.IsWriteMode() || !file.IsOpen()) return false;
    const TextureFormat& f = image.Format;
    ByteSink header;
    bool ok = BuildHeader(image, header);
    ok = ok && WriteAll(file, header.Bytes().data(), header.Bytes().size());
    for (int face = 0; ok && face < f.faceCount; ++face) {
        for (int level = 0; ok && level < f.levelCount; ++level) {
            size_t size = 0;
            const uint8_t* data = image.GetLevelData(face, level, &size);
            if (data != nullptr && size > 0) ok = WriteAll(file, data, size);
        }
    }
    if (!ok) file.Abort();
    return ok;
}

}  // namespace Gantry
