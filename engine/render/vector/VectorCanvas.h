// Anti-aliased scanline canvas over a 32-bit blue-green-red-alpha image with
// straight alpha. It lives for one render call; SVG elements draw onto it.
// Include only from source files: it brings in the rasteriser.
#pragma once

#include "engine/render/vector/VectorStyle.h"

#include <agg_basics.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <cstdint>

namespace Gantry {

// Straight-alpha blending for blue-green-red-alpha bytes: the span alpha is
// A·(coverage + 1)/256, colours move towards the source by alpha/256 and the
// alpha channel gains alpha + a − (alpha·a + 255)/256.
struct VectorBlender : agg::conv_rgba_plain<agg::rgba8, agg::order_bgra> {
    using color_type = agg::rgba8;
    using order_type = agg::order_bgra;
    using value_type = agg::int8u;

    static void blend_pix(value_type* p, value_type cr, value_type cg, value_type cb, value_type alpha,
                          agg::cover_type cover) {
        Blend(p, cr, cg, cb, (unsigned(alpha) * (unsigned(cover) + 1)) >> 8);
    }
    static void blend_pix(value_type* p, value_type cr, value_type cg, value_type cb, value_type alpha) {
        Blend(p, cr, cg, cb, alpha);
    }
    static void Blend(value_type* p, unsigned cr, unsigned cg, unsigned cb, unsigned alpha) {
        const unsigned r = p[order_type::R], g = p[order_type::G], b = p[order_type::B], a = p[order_type::A];
        p[order_type::R] = value_type(((cr - r) * alpha + (r << 8)) >> 8);
        p[order_type::G] = value_type(((cg - g) * alpha + (g << 8)) >> 8);
        p[order_type::B] = value_type(((cb - b) * alpha + (b << 8)) >> 8);
        p[order_type::A] = value_type((alpha + a) - ((alpha * a + 255) >> 8));
    }
};

class VectorCanvas : public VectorPathSink {
public:
    using PixelFormatType = agg::pixfmt_alpha_blend_rgba<VectorBlender, agg::rendering_buffer>;
    using BaseRenderer = agg::renderer_base<PixelFormatType>;
    // Clipping in double precision keeps far-away coordinates from
    // overflowing the rasteriser's integer cells.
    using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

    // The pixels stay owned by the caller: width × height × 4 bytes, rows
    // top down.
    VectorCanvas(uint8_t* pixels, uint32_t width, uint32_t height);
    ~VectorCanvas() override = default;

    void MoveTo(VectorPoint p) override;
    void LineTo(VectorPoint p) override;
    void QuadTo(VectorPoint control, VectorPoint end) override;
    void CubicTo(VectorPoint control1, VectorPoint control2, VectorPoint end) override;
    void ArcTo(VectorPoint radii, float angle, bool largeArc, bool sweep, VectorPoint end) override;
    void ClosePath() override;
    void EndPath() override {}

    // Takes the style and the element's box (for bounding-box gradients)
    // and starts a new path.
    virtual void SetStyle(const VectorStyle& style, const VectorBox& paintBox);
    // Fills, then strokes, the current path; a path of fewer than two
    // vertices draws nothing. The path is kept.
    virtual void DrawPath();
    // Fills, then strokes, an ellipse; the current path is left alone.
    virtual void DrawEllipse(const VectorStyle& style, VectorPoint centre, float rx, float ry);

    const VectorStyle& Style() const { return m_style; }
    const VectorBox& PaintBox() const { return m_paintBox; }

    // Flattening steps of an ellipse of these radii in user units.
    static unsigned EllipseSteps(float rx, float ry);

private:
    template <class Source>
    void FillAndStroke(Source& source);
    template <class Source>
    void AddTransformed(Source& source);
    void Paint(const VectorPaint& paint, float opacity);
    void PaintGradient(const SvgGradient& gradient);

    agg::rendering_buffer m_rows;
    PixelFormatType m_pixels;
    BaseRenderer m_base;
    Rasterizer m_rasterizer;
    agg::scanline_u8 m_scanline;
    VectorBox m_paintBox;
    VectorStyle m_style;
    agg::path_storage m_path;
};

}  // namespace Gantry
