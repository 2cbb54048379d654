// The vertex of all 2D drawing: colours are floats from 0 to 255.
#pragma once

namespace Gantry {

struct UIVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float r = 255.0f, g = 255.0f, b = 255.0f, a = 255.0f;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(UIVertex) == 48);

}  // namespace Gantry
