#include "engine/render/vector/VectorImageTextureSource.h"

namespace Gantry {

VectorImageTextureSource::VectorImageTextureSource(const SmartPtr<VectorImageRenderer>& renderer,
                                                   const VectorImageParams& params)
    : m_renderer(renderer), m_params(params) {}

void VectorImageTextureSource::SetParams(const VectorImageParams& params) {
    m_params = params;
    NotifyChanged();
}

TextureImage* VectorImageTextureSource::AcquireImage() {
    // A quad laid out larger than any texture gets none rather than a
    // buffer of many gigabytes.
    if (uint64_t(m_params.width) * m_params.height >= VectorImageRenderer::kMaxPixels) return nullptr;
    return m_renderer ? m_renderer->Render(m_params) : nullptr;
}

void VectorImageTextureSource::ReleaseImage(TextureImage* image) {
    if (m_renderer) m_renderer->ReleaseImage(image);
}

}  // namespace Gantry
