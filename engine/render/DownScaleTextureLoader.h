// A texture source that hands out its inner source's image reduced by an
// integer factor, and the loader entry that prefers reduced copies kept in
// the "cache" mount.
#pragma once

#include "engine/render/Texture.h"
#include "engine/render/TextureSource.h"

#include <vector>

namespace Gantry {

class DownScaledImage : public TextureImage {
public:
    std::vector<uint8_t> Pixels;
    const uint8_t* GetLevelData(int, int, size_t* byteCount) const override {
        *byteCount = Pixels.size();
        return Pixels.data();
    }
};

class DownScaleTextureLoader : public TextureSource {
public:
    DownScaleTextureLoader(TextureSource* source, int factor, const AsciiString& cacheName);
    ~DownScaleTextureLoader() override;

    // Mode 1 with a factor of 2 or more asks for a reduced texture.
    static SmartPtr<Texture> LoadTexture(const char* name, int mode, int factor);
    static uint32_t CacheMountKey();
    // 32-bit pixels: bytes 0 to 2 averaged over factor x factor samples,
    // byte 3 their maximum. Reads at most sourceBytes of the source.
    static void BoxFilter(uint8_t* destination, const uint8_t* source, int destWidth, int destHeight,
                          int sourceWidth, int sourceHeight, int factor);

    TextureImage* AcquireImage() override;
    void ReleaseImage(TextureImage* image) override;
    uint32_t GetNameHash() override { return m_source ? m_source->GetNameHash() : 0; }
    AsciiString GetDebugName() override;
    const AsciiString& GetCacheName() const { return m_cacheName; }

private:
    SmartPtr<TextureSource> m_source;
    DownScaledImage* m_image = nullptr;
    int m_acquisitions = 0;
    int m_factor;
    AsciiString m_cacheName;
};

}  // namespace Gantry
