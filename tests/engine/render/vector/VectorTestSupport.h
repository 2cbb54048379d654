// Rendering helpers for the vector-image tests: SVG text to pixels, and
// golden images described as rectangles of expected colour.
#pragma once

#include "engine/render/vector/SvgElements.h"
#include "engine/render/vector/VectorImageRenderer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VectorTest {

using Rgba = std::array<int, 4>;

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra;
    Rgba At(uint32_t x, uint32_t y) const {
        const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
        return {p[2], p[1], p[0], p[3]};
    }
};

std::unique_ptr<Gantry::SvgDocument> Parse(const std::string& svg);
// Renders the text; an empty image when it does not parse.
Image Render(const std::string& svg, uint32_t width, uint32_t height,
             const Gantry::VectorImageParams& placement = {});

// A golden image: the background colour everywhere, then each rectangle
// [x0, x1) × [y0, y1) filled with its colour, in order.
struct Fill {
    uint32_t x0, y0, x1, y1;
    Rgba colour;
};
Image Golden(uint32_t width, uint32_t height, const std::vector<Fill>& fills, Rgba background = {0, 0, 0, 0});

// Empty when every channel is within the tolerance, else the first
// differences, for the failure message.
std::string Compare(const Image& actual, const Image& expected, int tolerance);

}  // namespace VectorTest
