// Linear and radial gradient records of SVG images and their colour table.
#pragma once

#include "engine/core/text/AsciiString.h"
#include "engine/render/vector/VectorStyle.h"

#include <cstdint>
#include <vector>

namespace Gantry {

struct SvgGradientStop {
    float offset = -1e38f;                     // before every real offset
    uint8_t colour[4] = {255, 255, 255, 255};  // blue, green, red, alpha
};

enum SvgGradientKind : int32_t { kGradientLinear = 0, kGradientRadial = 1 };
enum SvgGradientUnits : int32_t { kUnitsUnset = 0, kUnitsObjectBoundingBox = 1, kUnitsUserSpaceOnUse = 2 };
enum SvgGradientSpread : int32_t { kSpreadUnset = 0, kSpreadPad = 1, kSpreadReflect = 2, kSpreadRepeat = 3 };

struct SvgGradient {
    int32_t kind = kGradientLinear;
    std::vector<SvgGradientStop> stops;
    int32_t units = kUnitsUnset;
    VectorMatrix transform;
    int32_t spread = kSpreadUnset;
    AsciiString href;
    // linear: x1, y1, x2, y2; radial: cx, cy, r, fx, fy
    float geometry[5] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
};

// The 256-entry colour table of a gradient, entries red, green, blue, alpha.
// Stop positions are clamped to the table, an offset below its predecessor
// counts as the predecessor's, and zero-width spans between equal stops are
// skipped. False (and nothing written) with fewer than two stops.
bool BuildGradientColourTable(const SvgGradient& gradient, uint8_t table[256][4]);

}  // namespace Gantry
