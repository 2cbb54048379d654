// Which pixels of a textured quad read only opaque texels. Under the plain
// alpha blend those pixels come out the same without blending, which costs a
// software rasteriser a read of the framebuffer and the blend's arithmetic
// per pixel. A background stretched over the screen reads its frame's
// transparent neighbours only along its edge: its interior is drawn without
// blending and the edge band with it, both from the same vertices (cut by the
// scissor, not by new vertices), so every pixel is interpolated as before.
#pragma once

#include "engine/render/UIVertex.h"

#include <cstdint>

namespace Gantry {

class TextureOpacity;

// Pixels of the framebuffer, GL's window coordinates (origin bottom left).
struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

struct OpaqueInterior {
    enum class Kind : uint8_t {
        None,      // draw as it came
        Whole,     // every pixel the quad covers reads opaque texels
        Interior,  // the pixels inside `interior` do; those of `band` may not
    };
    static constexpr int kMaxBandRects = 4;

    Kind kind = Kind::None;
    PixelRect interior;
    PixelRect band[kMaxBandRects];  // around the interior, over every pixel the quad may cover
    int bandCount = 0;
};

struct OpaqueInteriorQuery {
    const TextureOpacity* opacity = nullptr;
    const UIVertex* vertices = nullptr;
    int count = 0;
    const float* toClip = nullptr;  // object to clip space, row vectors
    int32_t viewport[4] = {};       // x, y, width, height
    // Quads with fewer pixels inside are drawn as they came: the split costs draw calls.
    int32_t minimumPixels = 0;
};

// The split of a four-vertex strip or fan whose every vertex has alpha 255,
// through an affine (orthographic) projection; Kind::None for anything else.
OpaqueInterior FindOpaqueInterior(const OpaqueInteriorQuery& query);

}  // namespace Gantry
