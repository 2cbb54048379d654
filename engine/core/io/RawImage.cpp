/*
 * Loads an uncompressed image whose header gives width and height as powers of two, then the bytes
 * per pixel. Load reads the file and hands its bytes to LoadFromMemory, which checks the header
 * against the real size before it allocates and copies, so the image does not depend on the
 * caller's buffer. Failures in either go through Fail, which empties the image and keeps the
 * message in m_error.
 */
#include "engine/core/io/RawImage.h"

#include <climits>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"

namespace Gantry {

RawImage::RawImage(const char* path) {
    Load(path);
}

bool RawImage::Load(const char* path) {
    Reset();
    File file(path);
    if (!file.ReadAll()) return Fail(path, "cannot be read");
    return LoadFromMemory(file.GetData(), file.GetSize(), path);
}

void RawImage::Reset() {
    m_pixels.reset();
    m_width = m_height = m_stride = m_bytesPerPixel = 0;
}

bool RawImage::Fail(const char* origin, const std::string& why) {
    Reset();
    m_error = std::string("raw image '") + (origin ? origin : "?") + "': " + why;
    WarningPrint("%s\n", m_error.c_str());
    return false;
}

bool RawImage::LoadFromMemory(const void* data, size_t size, const char* origin) {
    Reset();
    m_error.clear();
    if (data == nullptr || size < kHeaderSize)
        return Fail(origin, "file of " + std::to_string(size) + " bytes is shorter than its header");
    const auto* bytes = static_cast<const uint8_t*>(data);
    unsigned widthLog2 = bytes[0], heightLog2 = bytes[1], bytesPerPixel = bytes[2];
    if (bytesPerPixel == 0) return Fail(origin, "zero bytes per pixel");
    // Each side must fit a signed 32-bit size before the product is tested.
    if (widthLog2 > 30 || heightLog2 > 30 || widthLog2 + heightLog2 > 40)
        return Fail(origin, "size 2^" + std::to_string(widthLog2) + " x 2^" + std::to_string(heightLog2) +
                                " is too large");
    uint64_t width = uint64_t{1} << widthLog2;
    uint64_t height = uint64_t{1} << heightLog2;
    // The limits above keep total below 2^48, so the products cannot wrap. Header bytes 3, 2, 4
    // give 8 x 4 pixels, a stride of 32 and a total of 128.
    uint64_t stride = width * bytesPerPixel;
    uint64_t total = stride * height;
    // Bytes beyond the promised pixels are accepted and ignored.
    if (stride > INT32_MAX || total > size - kHeaderSize)
        return Fail(origin, "header promises " + std::to_string(total) + " pixel bytes, the file holds " +
                                std::to_string(size - kHeaderSize));

    m_pixels = std::make_unique<uint8_t[]>(total);
    std::memcpy(m_pixels.get(), bytes + kHeaderSize, total);
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    m_bytesPerPixel = static_cast<int32_t>(bytesPerPixel);
    m_stride = static_cast<int32_t>(stride);
    return true;
}

// Rows are packed without padding; with a stride of 32 and 4 bytes per pixel, (2, 1) lies at
// offset 40.
uint8_t* RawImage::PixelAt(int32_t x, int32_t y) {
    GANTRY_ASSERT(m_pixels != nullptr && x >= 0 && x < m_width && y >= 0 && y < m_height);
    return m_pixels.get() + static_cast<size_t>(y) * m_stride + static_cast<size_t>(x) * m_bytesPerPixel;
}

const uint8_t* RawImage::PixelAt(int32_t x, int32_t y) const {
    // Casting const away is harmless here, as the other overload only computes an address.
    return const_cast<RawImage*>(this)->PixelAt(x, y);
}

}  // namespace Gantry
