// A rectangle of framebuffer pixels.
#pragma once

#include <cstdint>

namespace Gantry {

// Pixels of the framebuffer, GL's window coordinates (origin bottom left).
struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

}  // namespace Gantry
