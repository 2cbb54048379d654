// Builds ".raw" image bytes for tests: a three-byte header and the pixels.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Tunemoor::Testing {

struct RawImageBytes {
    RawImageBytes(int widthLog2, int heightLog2, int bytesPerPixel)
        : width(1 << widthLog2), height(1 << heightLog2), bpp(bytesPerPixel) {
        bytes = {static_cast<uint8_t>(widthLog2), static_cast<uint8_t>(heightLog2),
                 static_cast<uint8_t>(bytesPerPixel)};
        bytes.resize(3 + static_cast<size_t>(width) * height * bpp, 0);
    }
    void Set(int x, int y, std::initializer_list<uint8_t> values) {
        size_t at = 3 + (static_cast<size_t>(y) * width + x) * bpp;
        for (uint8_t v : values) bytes[at++] = v;
    }
    // Every pixel: (u, v, 0, ...) so that no sample is blendable by default.
    static RawImageBytes Skin(int sideLog2 = 8) {
        RawImageBytes s(sideLog2, sideLog2, 3);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                s.Set(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0});
        return s;
    }

    int width, height, bpp;
    std::vector<uint8_t> bytes;
};

}  // namespace Tunemoor::Testing
