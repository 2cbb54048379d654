/*
 * Turns SVG text into a pixel array, builds the expected picture from rectangles, and describes
 * how two pictures differ. Render copies the pixels and gives the renderer's image back before it
 * returns, so the result does not depend on the renderer. Golden writes the byte order that
 * Image::At reads, which lets Compare work on red-first colours for both.
 */
#include "tests/engine/render/vector/VectorTestSupport.h"

#include "engine/core/memory/SmartPtr.h"

#include <cstdlib>
#include <sstream>

namespace VectorTest {

using namespace Gantry;

std::unique_ptr<SvgDocument> Parse(const std::string& svg) {
    return std::unique_ptr<SvgDocument>(SvgDocument::ParseText(svg.data(), svg.size()));
}

Image Render(const std::string& svg, uint32_t width, uint32_t height, const VectorImageParams& placement) {
    Image out;
    SvgDocument* document = SvgDocument::ParseText(svg.data(), svg.size());
    // The result has size 0 by 0, so comparing it with a golden picture of another size reports
    // the size and reads no pixels.
    if (document == nullptr) return out;
    SmartPtr<VectorImageRenderer> renderer(new VectorImageRenderer());
    // The renderer owns the document from here on, which covers the early return below too.
    renderer->SetDocument(document, true);
    VectorImageParams params = placement;
    // The requested size replaces whatever width and height the placement carried.
    params.width = width;
    params.height = height;
    VectorImage* image = renderer->Render(params);
    if (image == nullptr) return out;
    out.width = width;
    out.height = height;
    // The copy has to come before the release, after which the pixels belong to the renderer
    // again.
    out.bgra.assign(image->Pixels(), image->Pixels() + image->ByteCount());
    renderer->ReleaseImage(image);
    return out;
}

Image Golden(uint32_t width, uint32_t height, const std::vector<Fill>& fills, Rgba background) {
    Image image;
    image.width = width;
    image.height = height;
    // Widening before the multiplication keeps a large picture's byte count from wrapping in 32
    // bits.
    image.bgra.resize(size_t(width) * height * 4);
    auto put = [&](uint32_t x, uint32_t y, const Rgba& c) {
        uint8_t* p = &image.bgra[(size_t(y) * width + x) * 4];
        p[0] = uint8_t(c[2]);
        p[1] = uint8_t(c[1]);
        p[2] = uint8_t(c[0]);
        p[3] = uint8_t(c[3]);
    };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) put(x, y, background);
    // Rectangles are clipped to the picture, so one that reaches past the edge writes nothing
    // outside the buffer.
    for (const Fill& f : fills)
        for (uint32_t y = f.y0; y < f.y1 && y < height; ++y)
            for (uint32_t x = f.x0; x < f.x1 && x < width; ++x) put(x, y, f.colour);
    return image;
}

std::string Compare(const Image& actual, const Image& expected, int tolerance) {
    std::ostringstream out;
    if (actual.width != expected.width || actual.height != expected.height) {
        out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
            << expected.height;
        return out.str();
    }
    int reported = 0;
    for (uint32_t y = 0; y < actual.height; ++y) {
        for (uint32_t x = 0; x < actual.width; ++x) {
            const Rgba a = actual.At(x, y), e = expected.At(x, y);
            for (int c = 0; c < 4; ++c) {
                if (std::abs(a[c] - e[c]) > tolerance) {
                    // The break below counts a pixel once however many channels differ. With 10
                    // differing pixels the text describes the first six and ends with the total of
                    // 10.
                    if (reported++ < 6)
                        out << "(" << x << "," << y << ") is " << a[0] << "," << a[1] << "," << a[2] << ","
                            << a[3] << " expected " << e[0] << "," << e[1] << "," << e[2] << "," << e[3]
                            << "; ";
                    break;
                }
            }
        }
    }
    if (reported > 6) out << reported << " pixels differ";
    return out.str();
}

}  // namespace VectorTest
