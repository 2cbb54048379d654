// Sources that present another source's image with power-of-two sides: the
// padded source copies it into the corner of a larger image, the layer
// scaler resamples every level. Both pass power-of-two images through.
#pragma once

#include "engine/render/TextureSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gantry {

// An image with its own storage for every face and level.
class OwnedTextureImage : public TextureImage {
public:
    // Zeroed storage for the current faces, levels, sides and format; false
    // when the format has no whole bytes per pixel.
    bool AllocateStorage();
    const uint8_t* GetLevelData(int face, int level, size_t* byteCount) const override;
    uint8_t* GetMutableLevel(int face, int level, size_t* byteCount);

private:
    std::vector<uint8_t> m_block;
    std::vector<size_t> m_offsets;  // face * levels + level
    std::vector<size_t> m_levelSizes;
};

class ProcessedTextureSource : public TextureSource {
public:
    TextureImage* AcquireImage() override;
    void ReleaseImage(TextureImage* image) override;

protected:
    virtual TextureImage* BuildImage() = 0;
    virtual void FreeImage(TextureImage* image) = 0;

    TextureImage* m_cachedImage = nullptr;
    int32_t m_acquireCount = 0;
};

class PaddedTextureSource : public ProcessedTextureSource {
public:
    // Size modes: 0 next power of two up, 1 down, 2 the fixed sides.
    PaddedTextureSource(TextureSource* source, int sizeMode);
    ~PaddedTextureSource() override;

    // The wrapped source's identity, so textures over different files differ.
    uint32_t GetNameHash() override;
    void SetFixedSize(int width, int height) {
        m_fixedWidth = width;
        m_fixedHeight = height;
    }
    bool IsPassThrough() const { return m_passThrough; }
    TextureSource* GetSource() const { return m_source.Get(); }

    // The side a mode makes of s.
    static int TargetSide(int s, int mode, int fixed);

protected:
    TextureImage* BuildImage() override;
    void FreeImage(TextureImage* image) override;
    // The source's image when it needs no work or cannot be processed; null
    // to go on. Sets the target sides.
    TextureImage* CheckPassThrough(TextureImage* image, int* width, int* height);

    SmartPtr<TextureSource> m_source;
    int32_t m_sizeMode = 0;
    int32_t m_fixedWidth = 0;
    int32_t m_fixedHeight = 0;
    bool m_passThrough = false;
    bool m_reported = false;
};

class TextureLayerScaler : public PaddedTextureSource {
public:
    TextureLayerScaler(TextureSource* source, int sizeMode);
    ~TextureLayerScaler() override;

    AsciiString GetDebugName() override;

protected:
    TextureImage* BuildImage() override;

private:
    void OnSourceChanged() { NotifyChanged(); }
    void OnSourceRegionChanged(int32_t, int32_t, int32_t, int32_t) {
        NotifyRegionChanged(0, 0, 0x7fffffff, 0x7fffffff);
    }
};

}  // namespace Gantry
