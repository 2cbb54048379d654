// A source whose pixels come from one source (a variant file) and whose
// logical size comes from another (the base file), so layout sees the base.
#pragma once

#include "engine/render/TextureSource.h"

namespace Gantry {

class ApparentSizeTextureSource : public TextureSource {
public:
    ApparentSizeTextureSource(const SmartPtr<TextureSource>& pixelSource,
                              const SmartPtr<TextureSource>& sizeSource);
    ~ApparentSizeTextureSource() override;

    void SetPixelSource(const SmartPtr<TextureSource>& source);
    void SetSizeSource(const SmartPtr<TextureSource>& source);

    // A new image per call, over the pixel source's bytes.
    TextureImage* AcquireImage() override;
    void ReleaseImage(TextureImage* image) override;
    uint32_t GetNameHash() override;
    AsciiString GetDebugName() override;

private:
    void OnPixelChanged() { NotifyChanged(); }
    void OnPixelRegionChanged(int32_t x, int32_t y, int32_t w, int32_t h) { NotifyRegionChanged(x, y, w, h); }
    void OnSizeChanged() { NotifyChanged(); }

    SmartPtr<TextureSource> m_pixelSource;
    SmartPtr<TextureSource> m_sizeSource;
    uint16_t m_apparentWidth = 0;
    uint16_t m_apparentHeight = 0;
};

}  // namespace Gantry
