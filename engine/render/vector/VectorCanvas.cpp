/*
 * Draws filled and stroked shapes into a pixel buffer through AGG. SetStyle starts a shape and
 * empties the path, the path calls extend it in user units, and DrawPath flattens its curves for
 * FillAndStroke; DrawEllipse brings its own style and goes there directly. FillAndStroke loads the
 * shared rasteriser with the transformed outline, first for the fill and then for the stroke, and
 * Paint colours whatever the rasteriser holds at that moment. Gradients are coloured pixel by
 * pixel, by mapping pixel centres back into gradient space.
 */
#include "engine/render/vector/VectorCanvas.h"

#include "engine/render/vector/SvgGradient.h"

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_renderer_scanline.h>
#include <agg_span_allocator.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>

namespace Gantry {

namespace {

// AGG takes shy before shx; the result is x' = x * sx + y * shx + tx.
agg::trans_affine ToAgg(const VectorMatrix& m) {
    return agg::trans_affine(m.sx, m.shy, m.shx, m.sy, m.tx, m.ty);
}

// A coordinate that is not a number, or infinite (a huge transform of a huge
// shape), would be undefined in the rasteriser's conversion to subpixels: it
// reaches it as 0, or as a large finite value that it clips.
template <class Source>
class FiniteVertices {
public:
    explicit FiniteVertices(Source& source) : m_source(source) {}
    void rewind(unsigned pathId) { m_source.rewind(pathId); }
    unsigned vertex(double* x, double* y) {
        const unsigned command = m_source.vertex(x, y);
        // A stop or a path end leaves the point unwritten (only a vertex has
        // one), and the rasteriser passes it on all the same: give it zeros.
        if (agg::is_vertex(command)) {
            *x = Sane(*x);
            *y = Sane(*y);
        } else {
            *x = 0.0;
            *y = 0.0;
        }
        return command;
    }

private:
    static double Sane(double v) {
        if (std::isnan(v)) return 0.0;
        if (std::isinf(v)) return std::clamp(v, -1e9, 1e9);
        return v;
    }
    Source& m_source;
};

// Gradient spans: each pixel centre goes through one matrix into gradient
// space, where the value 1 is the end of the ramp. Computed in double
// precision so that no pixel far from a small gradient overflows.
class GradientSpans {
public:
    using color_type = agg::rgba8;

    // Keeps only a pointer to the table, which must outlive the spans. The focus is given in
    // gradient space, where the circle has radius 1.
    GradientSpans(const agg::trans_affine& toGradient, int kind, float focusX, float focusY, int spread,
                  const uint8_t (*table)[4])
        : m_toGradient(toGradient),
          m_kind(kind),
          m_fx(focusX),
          m_fy(focusY),
          m_spread(spread),
          m_table(table) {
        m_focal = m_kind == kGradientRadial && (m_fx != 0.0 || m_fy != 0.0);
        if (m_focal) {
            // A focus on or outside the circle has no defined ramp: keep it
            // just inside, along the same direction.
            const double length = std::sqrt(m_fx * m_fx + m_fy * m_fy);
            // A focus of (3, 4) has length 5 and becomes (0.594, 0.792), of length 0.99.
            if (length > 0.99) {
                m_fx *= 0.99 / length;
                m_fy *= 0.99 / length;
            }
            // At length 0.99 this is still 0.0199, so the division in Value does not meet a zero.
            m_focalDivisor = 1.0 - (m_fx * m_fx + m_fy * m_fy);
        }
    }

    void prepare() {}

    void generate(color_type* span, int x, int y, unsigned length) {
        for (unsigned i = 0; i < length; ++i) {
            double gx = x + i + 0.5;
            double gy = y + 0.5;
            m_toGradient.transform(&gx, &gy);
            const uint8_t* entry = m_table[Index(Value(gx, gy))];
            span[i] = agg::rgba8(entry[0], entry[1], entry[2], entry[3]);
        }
    }

private:
    // Position along the ramp. With a focus it is the distance from the focus relative to where
    // the same ray meets the unit circle: for focus (0.5, 0) and point (1, 0), root is 0.5 and
    // (0.25 + 0.5) / 0.75 gives 1.
    double Value(double x, double y) const {
        if (m_kind == kGradientLinear) return x;
        if (!m_focal) return std::sqrt(x * x + y * y);
        const double dx = x - m_fx;
        const double dy = y - m_fy;
        const double cross = dx * m_fy - dy * m_fx;
        const double root = std::sqrt(std::fabs(dx * dx + dy * dy - cross * cross));
        return (dx * m_fx + dy * m_fy + root) / m_focalDivisor;
    }

    int Index(double t) const {
        // Settled first, because fmod and floor would turn an infinity into NaN, and converting
        // NaN to int is undefined.
        if (!std::isfinite(t)) t = t > 0 ? 1.0 : 0.0;
        if (m_spread == kSpreadReflect) {
            // fmod keeps the sign of t, hence the added 2: -0.25 becomes 1.75, which folds back to
            // 0.25, entry 64.
            t = std::fmod(t, 2.0);
            if (t < 0) t += 2.0;
            if (t > 1.0) t = 2.0 - t;
        } else if (m_spread == kSpreadRepeat) {
            // -0.25 becomes 0.75, entry 192.
            t -= std::floor(t);
        }
        const double scaled = t * 256.0;
        // These two bounds are also what pads the ramp: values below 0 take the first entry,
        // values from 1 up the last.
        if (scaled <= 0.0) return 0;
        if (scaled >= 255.0) return 255;
        return static_cast<int>(scaled);
    }

    agg::trans_affine m_toGradient;
    int m_kind;
    double m_fx;
    double m_fy;
    int m_spread;
    bool m_focal = false;
    double m_focalDivisor = 1.0;
    const uint8_t (*m_table)[4];
};

}  // namespace

// Rows must be packed, width * 4 bytes apart. Each member is built from the one before it, so
// their order of declaration matters.
VectorCanvas::VectorCanvas(uint8_t* pixels, uint32_t width, uint32_t height)
    : m_rows(pixels, width, height, static_cast<int>(width * 4)), m_pixels(m_rows), m_base(m_pixels) {
    // Clipping is in pixels, so it applies to outlines after their transform.
    m_rasterizer.clip_box(0, 0, width, height);
}

void VectorCanvas::MoveTo(VectorPoint p) {
    m_path.move_to(p.x, p.y);
}
void VectorCanvas::LineTo(VectorPoint p) {
    m_path.line_to(p.x, p.y);
}
void VectorCanvas::QuadTo(VectorPoint c, VectorPoint e) {
    m_path.curve3(c.x, c.y, e.x, e.y);
}
void VectorCanvas::CubicTo(VectorPoint c1, VectorPoint c2, VectorPoint e) {
    m_path.curve4(c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}
// The angle goes to AGG unconverted, so it must be in radians.
void VectorCanvas::ArcTo(VectorPoint radii, float angle, bool largeArc, bool sweep, VectorPoint end) {
    m_path.arc_to(radii.x, radii.y, angle, largeArc, sweep, end.x, end.y);
}
void VectorCanvas::ClosePath() {
    // A lone starting point has nothing to close.
    if (m_path.total_vertices() > 1) m_path.end_poly(agg::path_flags_close);
}

// Call this before the path calls, since it drops the points gathered so far. paintBox matters
// only to gradients in bounding-box units.
void VectorCanvas::SetStyle(const VectorStyle& style, const VectorBox& paintBox) {
    m_style = style;
    m_paintBox = paintBox;
    m_path.remove_all();
}

void VectorCanvas::DrawPath() {
    // A single move draws nothing. The path is kept after drawing, until the next SetStyle.
    if (m_path.total_vertices() < 2) return;
    // Curves become line segments first, because conv_stroke works on straight segments.
    agg::conv_curve<agg::path_storage> curve(m_path);
    FillAndStroke(curve);
}

// Picks enough segments to keep the chord error near 1/8 unit: a mean radius of 10 gives 20 steps,
// and radius 0 gives 2.
unsigned VectorCanvas::EllipseSteps(float rx, float ry) {
    const double ra = (std::fabs(rx) + std::fabs(ry)) / 2.0;
    const double da = std::acos(ra / (ra + 0.125)) * 2.0;
    // Huge radii would ask for billions of steps (or divide by zero).
    const double steps = std::round(2.0 * agg::pi / da);
    // Written so that NaN, which an infinite radius produces, fails the comparison and takes the
    // cap too.
    return steps <= 65536.0 ? static_cast<unsigned>(steps) : 65536u;
}

void VectorCanvas::DrawEllipse(const VectorStyle& style, VectorPoint centre, float rx, float ry) {
    m_style = style;
    // The box covers the bare geometry, without the stroke width. The style set above also
    // replaces the one from SetStyle.
    m_paintBox = {centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry};
    agg::ellipse ellipse(centre.x, centre.y, rx, ry, EllipseSteps(rx, ry));
    FillAndStroke(ellipse);
}

template <class Source>
void VectorCanvas::AddTransformed(Source& source) {
    // conv_transform refers to the matrix rather than copying it, so it needs a named local that
    // lasts through add_path.
    agg::trans_affine mtx = ToAgg(m_style.transform);
    agg::conv_transform<Source> transformed(source, mtx);
    FiniteVertices<agg::conv_transform<Source>> finite(transformed);
    m_rasterizer.add_path(finite);
}

template <class Source>
void VectorCanvas::FillAndStroke(Source& source) {
    const bool evenOdd = m_style.fillRule == kFillEvenOdd;
    // The fill goes first so that the stroke covers its edge.
    if (m_style.fill.kind != kPaintNone) {
        // Without a reset the outline would be added to that of the previous shape.
        m_rasterizer.reset();
        m_rasterizer.filling_rule(evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
        AddTransformed(source);
        Paint(m_style.fill, m_style.fillOpacity);
    }
    if (m_style.stroke.kind != kPaintNone) {
        m_rasterizer.reset();
        m_rasterizer.filling_rule(evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
        if (m_style.strokeWidth > 0.0f) {
            // The outline is widened in user units and transformed afterwards, so a width of 2
            // under a scale of 3 covers 6 pixels.
            agg::conv_stroke<Source> stroke(source);
            stroke.width(m_style.strokeWidth);
            stroke.line_cap(agg::round_cap);
            stroke.line_join(agg::round_join);
            stroke.inner_join(agg::inner_round);
            stroke.miter_limit(2.0);
            AddTransformed(stroke);
        } else {
            // A hairline keeps its width in pixels whatever the scale.
            agg::trans_affine mtx = ToAgg(m_style.transform);
            agg::conv_transform<Source> transformed(source, mtx);
            FiniteVertices<agg::conv_transform<Source>> finite(transformed);
            agg::conv_stroke<FiniteVertices<agg::conv_transform<Source>>> stroke(finite);
            stroke.width(0.6);
            stroke.line_cap(agg::round_cap);
            stroke.line_join(agg::round_join);
            stroke.inner_join(agg::inner_round);
            stroke.miter_limit(2.0);
            m_rasterizer.add_path(stroke);
        }
        Paint(m_style.stroke, 1.0f);
    }
}

void VectorCanvas::Paint(const VectorPaint& paint, float opacity) {
    if (paint.kind == kPaintColour) {
        const float clamped = std::min(1.0f, std::max(0.0f, opacity));
        // The product is truncated: alpha 255 at opacity 0.5 gives 127. The clamp above keeps it
        // within a byte.
        const auto alpha = static_cast<agg::int8u>(paint.colour[3] * clamped);
        // Channels 0 and 2 change places here, whereas gradient table entries are passed on in
        // their own order.
        const agg::rgba8 colour(paint.colour[2], paint.colour[1], paint.colour[0], alpha);
        agg::render_scanlines_aa_solid(m_rasterizer, m_scanline, m_base, colour);
    } else if (paint.kind == kPaintGradient && paint.gradient != nullptr) {
        PaintGradient(*paint.gradient);
    }
}

// Builds the matrix from gradient space to pixels, inverts it and colours the rasterised shape
// through it. Each early return leaves the shape unpainted.
void VectorCanvas::PaintGradient(const SvgGradient& gradient) {
    uint8_t table[256][4];
    if (!BuildGradientColourTable(gradient, table)) return;
    if (gradient.spread < kSpreadPad || gradient.spread > kSpreadRepeat) return;

    // Forward: gradient space -> user units -> pixels; inverted below.
    agg::trans_affine forward;
    float focusX = 0.0f;
    float focusY = 0.0f;
    const float* g = gradient.geometry;
    if (gradient.kind == kGradientLinear) {
        const double dx = double(g[2]) - g[0];
        const double dy = double(g[3]) - g[1];
        // Maps (0, 0) to the start point and (1, 0) to the end, with y at right angles, so x alone
        // is the ramp position. From (10, 0) to (110, 0), a point at x = 60 comes back as 0.5.
        forward = agg::trans_affine(dx, dy, -dy, dx, g[0], g[1]);
    } else {
        // The square of radius r around the centre, or around the focus when
        // the focus lies elsewhere, is the gradient's (-1, -1)-(1, 1).
        const double r = g[2];
        const bool focal = g[3] != g[0] || g[4] != g[1];
        forward = agg::trans_affine(r, 0.0, 0.0, r, focal ? g[3] : g[0], focal ? g[4] : g[1]);
        // A zero radius skips the division; its determinant is 0, so the test below then returns.
        if (r != 0.0) {
            focusX = static_cast<float>((double(g[3]) - g[0]) / r);
            focusY = static_cast<float>((double(g[4]) - g[1]) / r);
        }
    }
    if (gradient.units == kUnitsObjectBoundingBox) {
        const double w = double(m_paintBox.x1) - m_paintBox.x0;
        const double h = double(m_paintBox.y1) - m_paintBox.y0;
        // A flat box has no bounding-box space to map into.
        if (w == 0.0 || h == 0.0) return;
        // Stretches the unit square over the box: with x from 20 to 120, 0.5 lands on 70.
        forward *= agg::trans_affine(w, 0.0, 0.0, h, m_paintBox.x0, m_paintBox.y0);
    }
    forward *= ToAgg(gradient.transform);
    // Each *= applies its matrix after those already in forward, so the step to pixels has to be
    // last.
    forward *= ToAgg(m_style.transform);
    const double det = forward.determinant();
    // Inverting divides by the determinant, so a collapsed or overflowed matrix stops here.
    if (!std::isfinite(det) || std::fabs(det) < 1e-30) return;
    agg::trans_affine toGradient = forward;
    toGradient.invert();
    double m[6];
    toGradient.store_to(m);
    // A determinant that passes can still give an inverse with entries that overflow.
    for (double v : m)
        if (!std::isfinite(v)) return;

    GradientSpans spans(toGradient, gradient.kind, focusX, focusY, gradient.spread, table);
    agg::span_allocator<agg::rgba8> allocator;
    // The rasteriser still holds the outline loaded by FillAndStroke, which limits the gradient to
    // the shape.
    agg::render_scanlines_aa(m_rasterizer, m_scanline, m_base, allocator, spans);
}

}  // namespace Gantry
