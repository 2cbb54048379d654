// Styles, paints and path building shared by the vector canvas and the SVG
// element tree. Light on purpose: no rasteriser types here.
#pragma once

#include "engine/core/text/AsciiString.h"

#include <cstdint>

namespace Gantry {

struct SvgGradient;

struct VectorPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct VectorBox {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    bool IsZero() const { return x0 == 0.0f && y0 == 0.0f && x1 == 0.0f && y1 == 0.0f; }
};

// x' = sx·x + shx·y + tx, y' = shy·x + sy·y + ty.
struct VectorMatrix {
    float sx = 1.0f;
    float shy = 0.0f;
    float shx = 0.0f;
    float sy = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    // This matrix after `inner`: the result maps p to this(inner(p)).
    VectorMatrix Then(const VectorMatrix& inner) const;
    VectorPoint Apply(VectorPoint p) const;
    static VectorMatrix Translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
};

enum VectorPaintKind : int32_t { kPaintNone = 0, kPaintColour = 1, kPaintGradient = 2 };

struct VectorPaint {
    int32_t kind = kPaintColour;
    uint8_t colour[4] = {0, 0, 0, 255};  // blue, green, red, alpha
    AsciiString reference;               // gradient id without "#"
    SvgGradient* gradient = nullptr;     // resolved, not owned

    void SetColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
        colour[0] = blue;
        colour[1] = green;
        colour[2] = red;
        colour[3] = alpha;
    }
};

enum VectorFillRule : int32_t { kFillNonZero = 0, kFillEvenOdd = 1 };

struct VectorStyle {
    float strokeWidth = 0.0f;
    VectorPaint stroke;
    VectorPaint fill;
    float fillOpacity = 1.0f;
    int32_t fillRule = kFillNonZero;
    VectorMatrix transform;
};

// Path building, in user units.
class VectorPathSink {
public:
    virtual ~VectorPathSink() = default;
    virtual void MoveTo(VectorPoint p) = 0;
    virtual void LineTo(VectorPoint p) = 0;
    virtual void QuadTo(VectorPoint control, VectorPoint end) = 0;
    virtual void CubicTo(VectorPoint control1, VectorPoint control2, VectorPoint end) = 0;
    // radii (rx, ry), x-axis rotation in radians, SVG arc flags.
    virtual void ArcTo(VectorPoint radii, float angle, bool largeArc, bool sweep, VectorPoint end) = 0;
    virtual void ClosePath() = 0;
    virtual void EndPath() = 0;
};

}  // namespace Gantry
