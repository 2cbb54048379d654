// Writes binary sprite-sheet descriptions (".bin", version 3) byte for byte,
// for tests and fuzz seeds. Record and field tags are never 5.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Gantry::Testing {

struct SheetFrame {
    std::string name;
    float rect[4];  // x0, y0, x1, y1 in texture pixels
    float offset[2];
    uint32_t rotated;
    float sourceRect[4];
    float fullSize[2];
};

class SpriteSheetBytes {
public:
    std::vector<uint8_t> bytes;

    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }

    void Header(const std::string& textureName, int32_t width, int32_t height, uint32_t version = 3) {
        U32(version);
        U32(static_cast<uint32_t>(textureName.size()));
        Text(textureName);
        U32(static_cast<uint32_t>(width));
        U32(static_cast<uint32_t>(height));
    }
    void Frame(const SheetFrame& f) {
        U32(1);  // record tag
        U32(static_cast<uint32_t>(f.name.size()));
        Text(f.name);
        U32(2);
        for (float v : f.rect) F32(v);
        U32(3);
        F32(f.offset[0]);
        F32(f.offset[1]);
        U32(4);
        U32(f.rotated);
        U32(6);
        for (float v : f.sourceRect) F32(v);
        U32(7);
        F32(f.fullSize[0]);
        F32(f.fullSize[1]);
    }
    void End() { U32(5); }
};

}  // namespace Gantry::Testing
