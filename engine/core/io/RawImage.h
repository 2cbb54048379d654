// ".raw" images: a three-byte header (log2 width, log2 height, bytes per
// pixel) followed by the uncompressed pixels, row 0 first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Gantry {

class RawImage {
public:
    static constexpr size_t kHeaderSize = 3;

    RawImage() = default;
    explicit RawImage(const char* path);
    ~RawImage() = default;
    RawImage(const RawImage&) = delete;
    RawImage& operator=(const RawImage&) = delete;

    // A refused file leaves the image empty (no pixels, size 0) and says why
    // in GetError.
    bool Load(const char* path);
    bool LoadFromMemory(const void* data, size_t size, const char* origin = "memory");

    uint8_t* PixelAt(int32_t x, int32_t y);
    const uint8_t* PixelAt(int32_t x, int32_t y) const;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetStride() const { return m_stride; }
    int32_t GetBytesPerPixel() const { return m_bytesPerPixel; }
    uint8_t* GetPixels() { return m_pixels.get(); }
    const uint8_t* GetPixels() const { return m_pixels.get(); }
    bool IsLoaded() const { return m_pixels != nullptr; }
    const std::string& GetError() const { return m_error; }

private:
    void Reset();
    bool Fail(const char* origin, const std::string& why);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    int32_t m_bytesPerPixel = 0;
    std::unique_ptr<uint8_t[]> m_pixels;
    std::string m_error;
};

}  // namespace Gantry
