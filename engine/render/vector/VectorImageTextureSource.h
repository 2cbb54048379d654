// A texture source that rasterises a vector image each time the texture
// acquires its pixels.
#pragma once

#include "engine/core/memory/SmartPtr.h"
#include "engine/render/TextureSource.h"
#include "engine/render/vector/VectorImageRenderer.h"

namespace Gantry {

class VectorImageTextureSource : public TextureSource {
public:
    VectorImageTextureSource(const SmartPtr<VectorImageRenderer>& renderer, const VectorImageParams& params);

    // Stores the parameters and announces new content, even when unchanged.
    void SetParams(const VectorImageParams& params);
    const VectorImageParams& GetParams() const { return m_params; }

    TextureImage* AcquireImage() override;
    void ReleaseImage(TextureImage* image) override;
    uint32_t GetNameHash() override { return 0; }
    AsciiString GetDebugName() override { return AsciiString("Vector image"); }

private:
    SmartPtr<VectorImageRenderer> m_renderer;
    VectorImageParams m_params;
};

}  // namespace Gantry
