// Rasterises a parsed SVG document into a new 32-bit image, once per call.
#pragma once

#include "engine/core/memory/RefCountedBase.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/vector/VectorStyle.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Gantry {

class SvgDocument;

// What Render receives: the pixel size and a placement matrix acting on the
// source rectangle normalised to a unit square centred on the origin.
struct VectorImageParams {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t unused = 0;
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;
};

// Pixels blue, green, red, alpha (straight alpha), rows top down, zero
// before drawing.
class VectorImage : public TextureImage {
public:
    VectorImage(uint32_t width, uint32_t height);
    const uint8_t* GetLevelData(int face, int level, size_t* byteCount) const override;

    uint8_t* Pixels() { return m_pixels.get(); }
    const uint8_t* Pixels() const { return m_pixels.get(); }
    size_t ByteCount() const { return m_byteCount; }
    uint32_t Width() const { return Format.width; }
    uint32_t Height() const { return Format.height; }

    static PixelFormat Bgra8888();

private:
    std::unique_ptr<uint8_t[]> m_pixels;
    size_t m_byteCount = 0;
};

class VectorImageRenderer : public virtual RefCountedBase {
public:
    // Callers keep an image below this many pixels: its buffer is four bytes
    // a pixel, allocated whole.
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 30;

    VectorImageRenderer() = default;
    ~VectorImageRenderer() override;

    // With owns set the document is deleted with the renderer.
    void SetDocument(SvgDocument* document, bool owns);
    SvgDocument* GetDocument() const { return m_document; }

    // A source rectangle x0, y0, x1, y1 in place of the document's bounds;
    // null goes back to the document's bounds.
    virtual void SetBounds(const float* rect);
    // A new image of the requested size, or null when the size is zero, does
    // not fit the image description's 16-bit sides or is over the cap. A
    // source rectangle without width or height leaves the image empty.
    virtual VectorImage* Render(const VectorImageParams& params);
    virtual void ReleaseImage(TextureImage* image);

    // The matrix from source-rectangle units to pixels; false when the
    // rectangle has no width or height.
    static bool DeviceMatrix(const VectorBox& source, const VectorImageParams& params, VectorMatrix* out);

private:
    bool m_hasBounds = false;
    VectorBox m_bounds;
    SvgDocument* m_document = nullptr;
    bool m_ownsDocument = false;
};

}  // namespace Gantry
