#include "engine/render/OpaqueInterior.h"

#include "engine/render/TextureOpacity.h"

#include <algorithm>
#include <cmath>

namespace Gantry {
namespace {

constexpr int kQuadVertices = 4;
// A fourth vertex off the plane of the first three by more than this (in
// texture coordinates) leaves the quad as it came: its two triangles would
// not share one mapping from pixels to texels.
constexpr double kPlanarTolerance = 1e-6;
// The rasteriser snaps vertices to a sub-pixel grid: a pixel whose centre
// lies this close outside the quad may still be covered.
constexpr double kSnapMargin = 1.0 / 64.0;

struct WindowPoint {
    double x, y;
};

// texture coordinate = a + b * x + c * y over the window.
struct AffineMap {
    double a, b, c;
    double At(double x, double y) const { return a + b * x + c * y; }
};

bool FitAffine(const WindowPoint* p, const float* values, AffineMap* out) {
    const double x1 = p[1].x - p[0].x, y1 = p[1].y - p[0].y;
    const double x2 = p[2].x - p[0].x, y2 = p[2].y - p[0].y;
    const double det = x1 * y2 - x2 * y1;
    if (std::fabs(det) < 1e-9) return false;
    const double d1 = values[1] - values[0], d2 = values[2] - values[0];
    out->b = (d1 * y2 - d2 * y1) / det;
    out->c = (x1 * d2 - x2 * d1) / det;
    out->a = values[0] - out->b * p[0].x - out->c * p[0].y;
    return std::fabs(out->At(p[3].x, p[3].y) - values[3]) <= kPlanarTolerance;
}

// Every sample of the pixel centres in the rectangle reads opaque texels (the
// maps are affine: their extremes over the rectangle lie at its corners).
bool SamplesOpaque(const TextureOpacity& opacity, const AffineMap& u, const AffineMap& v,
                   const PixelRect& r) {
    const double xs[2] = {r.x + 0.5, r.x + r.width - 0.5};
    const double ys[2] = {r.y + 0.5, r.y + r.height - 0.5};
    double u0 = u.At(xs[0], ys[0]), u1 = u0, v0 = v.At(xs[0], ys[0]), v1 = v0;
    for (double x : xs) {
        for (double y : ys) {
            u0 = std::min(u0, u.At(x, y)), u1 = std::max(u1, u.At(x, y));
            v0 = std::min(v0, v.At(x, y)), v1 = std::max(v1, v.At(x, y));
        }
    }
    return opacity.SamplesOpaque(static_cast<float>(u0), static_cast<float>(v0), static_cast<float>(u1),
                                 static_cast<float>(v1));
}

PixelRect Inset(const PixelRect& r, int by) {
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

}  // namespace

OpaqueInterior FindOpaqueInterior(const OpaqueInteriorQuery& q) {
    OpaqueInterior none;
    if (q.opacity == nullptr || q.vertices == nullptr || q.toClip == nullptr || q.count != kQuadVertices)
        return none;
    if (q.viewport[2] <= 0 || q.viewport[3] <= 0) return none;
    WindowPoint points[kQuadVertices];
    float us[kQuadVertices], vs[kQuadVertices];
    const float* m = q.toClip;
    for (int i = 0; i < kQuadVertices; ++i) {
        const UIVertex& p = q.vertices[i];
        if (p.a != 255.0f) return none;
        const double cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const double cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const double cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // A perspective division would bend the mapping from pixels to texels.
        if (cw != 1.0) return none;
        points[i] = {q.viewport[0] + (cx * 0.5 + 0.5) * q.viewport[2],
                     q.viewport[1] + (cy * 0.5 + 0.5) * q.viewport[3]};
        us[i] = p.u;
        vs[i] = p.v;
    }
    AffineMap u, v;
    if (!FitAffine(points, us, &u) || !FitAffine(points, vs, &v)) return none;

    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const WindowPoint& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The quad covers only pixels whose centres lie inside it (give or take
    // the snapping), so only these.
    const double viewX1 = q.viewport[0] + q.viewport[2], viewY1 = q.viewport[1] + q.viewport[3];
    const int32_t cx0 =
        static_cast<int32_t>(std::ceil(std::max(x0 - kSnapMargin, double(q.viewport[0])) - 0.5));
    const int32_t cx1 = static_cast<int32_t>(std::floor(std::min(x1 + kSnapMargin, viewX1) - 0.5));
    const int32_t cy0 =
        static_cast<int32_t>(std::ceil(std::max(y0 - kSnapMargin, double(q.viewport[1])) - 0.5));
    const int32_t cy1 = static_cast<int32_t>(std::floor(std::min(y1 + kSnapMargin, viewY1) - 0.5));
    const PixelRect centres{cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1};
    if (centres.IsEmpty() || int64_t(centres.width) * centres.height < q.minimumPixels) return none;

    if (SamplesOpaque(*q.opacity, u, v, centres)) {
        OpaqueInterior whole;
        whole.kind = OpaqueInterior::Kind::Whole;
        return whole;
    }
    // The deepest inset that still leaves enough pixels; a smaller rectangle
    // reads a subset of the texels, so the first opaque inset is found by halving.
    int deepest = (std::min(centres.width, centres.height) - 1) / 2;
    while (deepest > 0 &&
           int64_t(Inset(centres, deepest).width) * Inset(centres, deepest).height < q.minimumPixels)
        --deepest;
    if (deepest < 1 || !SamplesOpaque(*q.opacity, u, v, Inset(centres, deepest))) return none;
    int clear = 0;  // an inset known to read a clear texel
    while (deepest - clear > 1) {
        const int middle = (clear + deepest) / 2;
        (SamplesOpaque(*q.opacity, u, v, Inset(centres, middle)) ? deepest : clear) = middle;
    }
    OpaqueInterior split;
    split.kind = OpaqueInterior::Kind::Interior;
    const PixelRect inner = Inset(centres, deepest);
    split.interior = inner;
    // Rows below and above the interior, then the columns beside it.
    const PixelRect bands[OpaqueInterior::kMaxBandRects] = {
        {centres.x, centres.y, centres.width, deepest},
        {centres.x, inner.y + inner.height, centres.width, deepest},
        {centres.x, inner.y, deepest, inner.height},
        {inner.x + inner.width, inner.y, deepest, inner.height},
    };
    for (const PixelRect& b : bands) split.band[split.bandCount++] = b;
    return split;
}

}  // namespace Gantry
