/*
 * Draws an SVG document into a newly allocated image of four bytes per pixel. Render picks the
 * source rectangle, has DeviceMatrix combine it with the placement parameters into one transform,
 * and hands that to the document as its starting style while a short-lived canvas writes into the
 * image's buffer. The renderer keeps its document between calls but no image: each goes to the
 * caller and comes back through ReleaseImage.
 */
#include "engine/render/vector/VectorImageRenderer.h"

#include "engine/render/vector/SvgElements.h"
#include "engine/render/vector/VectorCanvas.h"

#include <cmath>
#include <cstring>

namespace Gantry {

PixelFormat VectorImage::Bgra8888() {
    PixelFormat f;
    const PixelChannel channels[4] = {PixelChannel::Blue, PixelChannel::Green, PixelChannel::Red,
                                      PixelChannel::Alpha};
    for (int i = 0; i < 4; ++i) f.slots[i] = {8, static_cast<uint8_t>(channels[i])};
    return f;
}

VectorImage::VectorImage(uint32_t width, uint32_t height) {
    // Widening width first makes the whole product size_t: 40000 × 40000 × 4 is 6.4 billion,
    // beyond 32 bits.
    m_byteCount = size_t(width) * height * 4;
    m_pixels = std::make_unique<uint8_t[]>(m_byteCount);  // zeroed
    Format.pixelFormat = Bgra8888();
    Format.shape = 0;
    Format.width = static_cast<uint16_t>(width);
    Format.height = static_cast<uint16_t>(height);
    Format.faceCount = 1;
    Format.levelCount = 1;
    Format.contentWidth = width;
    Format.contentHeight = height;
}

const uint8_t* VectorImage::GetLevelData(int, int, size_t* byteCount) const {
    *byteCount = m_byteCount;
    return m_pixels.get();
}

VectorImageRenderer::~VectorImageRenderer() {
    if (m_ownsDocument) delete m_document;
    m_ownsDocument = false;
}

void VectorImageRenderer::SetDocument(SvgDocument* document, bool owns) {
    // Passing the current document again only changes ownership; deleting it here would leave
    // m_document dangling.
    if (m_ownsDocument && m_document != document) delete m_document;
    m_document = document;
    m_ownsDocument = owns;
}

void VectorImageRenderer::SetBounds(const float* rect) {
    m_hasBounds = rect != nullptr;
    if (rect != nullptr) m_bounds = {rect[0], rect[1], rect[2], rect[3]};
}

bool VectorImageRenderer::DeviceMatrix(const VectorBox& s, const VectorImageParams& p, VectorMatrix* out) {
    const double width = double(s.x1) - s.x0;
    const double height = double(s.y1) - s.y0;
    // A flat rectangle would scale by infinity.
    if (!(width != 0.0 && height != 0.0) || !std::isfinite(width) || !std::isfinite(height)) return false;
    const float kx = static_cast<float>(1.0 / width);
    const float ky = static_cast<float>(1.0 / height);
    const float w = static_cast<float>(p.width);
    const float h = static_cast<float>(p.height);
    // Source points are normalised to −0.5…0.5, placed, scaled by the pixel size and moved to the
    // image centre. With x from 0 to 100, 200 pixels and an identity placement, sx is 200 · 0.01 =
    // 2 and tx is 100 + 200 · (−0.5) = 0, so x = 100 lands on 200.
    out->sx = w * p.a * kx;
    out->shy = h * p.b * kx;
    out->shx = w * p.c * ky;
    out->sy = h * p.d * ky;
    out->tx = w * 0.5f + w * (p.tx + p.c * (-s.y0 * ky - 0.5f) + p.a * (-s.x0 * kx - 0.5f));
    out->ty = h * 0.5f + h * (p.ty + p.d * (-s.y0 * ky - 0.5f) + p.b * (-s.x0 * kx - 0.5f));
    return true;
}

VectorImage* VectorImageRenderer::Render(const VectorImageParams& params) {
    auto* image = new VectorImage(params.width, params.height);
    // A zero size is an empty image: nothing to draw into.
    if (m_document == nullptr || params.width == 0 || params.height == 0) return image;

    const VectorBox source = m_hasBounds ? m_bounds : m_document->GetBounds();
    // This becomes the document's starting style; its transform carries the whole mapping to
    // pixels.
    VectorStyle initial;
    if (!DeviceMatrix(source, params, &initial.transform)) return image;
    initial.strokeWidth = 0.0f;
    initial.stroke.SetColour(0, 0, 0);
    initial.fill.SetColour(0, 0, 0);

    VectorCanvas canvas(image->Pixels(), params.width, params.height);
    m_document->Draw(initial, canvas);
    return image;
}

void VectorImageRenderer::ReleaseImage(TextureImage* image) {
    delete image;
}

}  // namespace Gantry
