// A texture source over pixels the program holds in memory, copied into the
// source or referenced in place.
#pragma once

#include "engine/render/TextureSource.h"

namespace Gantry {

class MemoryBlockImage : public TextureImage {
public:
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    const uint8_t* GetLevelData(int, int, size_t* byteCount) const override {
        *byteCount = Size;
        return Data;
    }
};

class MemoryBlockTextureSource : public TextureSource {
public:
    MemoryBlockTextureSource(const TextureFormat& format, const void* data, size_t length, bool copy = true);
    ~MemoryBlockTextureSource() override;

    // Replaces the block without telling anyone.
    void SetData(const void* data, size_t length, bool copy);
    // Replaces the block and announces the whole image as changed.
    void Update(const void* data, size_t length, bool copy);

    TextureImage* AcquireImage() override { return &m_image; }
    void ReleaseImage(TextureImage*) override {}
    uint32_t GetNameHash() override { return 0; }
    AsciiString GetDebugName() override;
    void SetDebugName(const AsciiString& name) { m_debugName = name; }

private:
    uint8_t* m_data = nullptr;
    bool m_ownsData = false;
    TextureFormat m_format;
    MemoryBlockImage m_image;
    AsciiString m_debugName;
};

}  // namespace Gantry
