/*
 * Lays out text in a box, builds coloured and clipped triangles for it and draws them from the
 * glyph atlas pages. A block splits its text into lines, and a line stacks several glyph runs, one
 * per layer such as shadow, stroke or text. Block setters mostly record a value and raise a flag:
 * m_dirty asks for new lines, m_place for new positions and clip planes. Update answers both flags
 * in that order and runs before drawing or measuring bounds. Runs build lazily in their turn, from
 * glyphs to placement, batches, colours and clipping, and take scale, spacing, winding and the
 * direction of y from the shared FontManager.
 */
#include "engine/render/TextBlock.h"

#include "engine/core/math/MathUtil.h"
#include "engine/core/text/Unicode.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gantry {

namespace {

// Blocks copy this into their bevel colours when constructed, so a later change does not reach
// those that exist already.
Colour g_defaultColour = kColourWhite;

// Decoding stops at the first zero code, and DecodeUtf8 moves the cursor along as it reads.
std::vector<uint32_t> DecodeText(const char* text) {
    std::vector<uint32_t> codes;
    const char* cursor = text;
    for (uint32_t c = DecodeUtf8(cursor); c != 0; c = DecodeUtf8(cursor)) codes.push_back(c);
    return codes;
}

// Channels stay on the 0 to 255 scale as floats. Alpha is passed apart from the colour because a
// run can override it.
void SetVertexColour(UIVertex& v, const Colour& c, uint8_t alpha) {
    v.r = float(c.r);
    v.g = float(c.g);
    v.b = float(c.b);
    v.a = float(alpha);
}

// Starting from a copy of a keeps the fields that are not mixed, such as the normal.
UIVertex Between(const UIVertex& a, const UIVertex& b, float t) {
    UIVertex v = a;
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    v.x = mix(a.x, b.x), v.y = mix(a.y, b.y), v.z = mix(a.z, b.z);
    v.r = mix(a.r, b.r), v.g = mix(a.g, b.g), v.b = mix(a.b, b.b), v.a = mix(a.a, b.a);
    v.u = mix(a.u, b.u), v.v = mix(a.v, b.v);
    return v;
}

// Zero or more means inside. The value is a true distance for a unit normal, but clipping needs
// just its sign and ratio.
float Distance(const ClipPlane& p, const UIVertex& v) {
    return p.nx * v.x + p.ny * v.y - p.d;
}

// Keeps the part of a convex polygon on the inside of one plane.
void ClipByPlane(const ClipPlane& plane, const std::vector<UIVertex>& in, std::vector<UIVertex>& out) {
    // The input and output must be different vectors, since the output is emptied before the input
    // is read.
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const UIVertex& a = in[i];
        const UIVertex& b = in[(i + 1) % n];
        const float da = Distance(plane, a), db = Distance(plane, b);
        if (da >= 0.0f) out.push_back(a);
        // The signs differ here, so the divisor cannot be zero. With da = 3 and db = -1 the new
        // vertex lies 3 / 4 of the way from a to b.
        if ((da >= 0.0f) != (db >= 0.0f)) out.push_back(Between(a, b, da / (da - db)));
    }
}

// A convex polygon of n corners gives n - 2 triangles around its first corner: a quad gives (0, 1,
// 2) and (0, 2, 3). Fewer than three corners give nothing.
void AppendFan(const std::vector<UIVertex>& polygon, std::vector<UIVertex>& out) {
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        out.push_back(polygon[0]);
        out.push_back(polygon[i]);
        out.push_back(polygon[i + 1]);
    }
}

// Splits every triangle along y = line; the new vertices take the colour.
void SplitAlong(std::vector<UIVertex>& vertices, std::vector<uint8_t>& marked, float line,
                const Colour& colour, uint8_t alpha) {
    std::vector<UIVertex> out;
    std::vector<uint8_t> outMarked;
    out.reserve(vertices.size() + vertices.size() / 2);
    std::vector<UIVertex> tri(3), part;
    for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
        // marked holds one flag per triangle, so it must grow in step with the vertices. Marked
        // triangles carry a markup colour and pass through uncut.
        const uint8_t isMarked = marked[t / 3];
        const float d0 = vertices[t].y - line, d1 = vertices[t + 1].y - line, d2 = vertices[t + 2].y - line;
        // Both tests are strict, so a triangle that merely touches the line is kept whole and not
        // recoloured.
        const bool crosses = std::min({d0, d1, d2}) < 0.0f && std::max({d0, d1, d2}) > 0.0f;
        if (isMarked || !crosses) {
            out.insert(out.end(), vertices.begin() + long(t), vertices.begin() + long(t) + 3);
            outMarked.push_back(isMarked);
            continue;
        }
        tri.assign(vertices.begin() + long(t), vertices.begin() + long(t) + 3);
        // Sign 1 keeps the part with y >= line, and sign -1 the part with y <= line.
        for (float sign : {1.0f, -1.0f}) {
            ClipByPlane(ClipPlane{0.0f, sign, sign * line}, tri, part);
            for (UIVertex& v : part) {
                // Interpolation can miss the line by a rounding error, so vertices on it are found
                // with a tolerance.
                if (std::fabs(v.y - line) < 1e-4f) SetVertexColour(v, colour, alpha);
            }
            const size_t before = out.size();
            AppendFan(part, out);
            outMarked.insert(outMarked.end(), (out.size() - before) / 3, 0);
        }
    }
    vertices.swap(out);
    marked.swap(outMarked);
}

// The box is rounded outwards so that no ink falls outside it: y from -2.3 to 10.1 becomes -3 to
// 11. No vertices give a box of zeros.
void BoundsOf(const std::vector<UIVertex>& vertices, IntegerBounds* out) {
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const UIVertex& v : vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    if (vertices.empty()) minX = maxX = minY = maxY = 0.0f;
    // Ink past the int range (a spacing from a screen file) takes its nearest end.
    out->minX = TruncToInt32(std::floor(minX));
    out->maxY = TruncToInt32(std::ceil(maxY));
    out->maxX = TruncToInt32(std::ceil(maxX));
    out->minY = TruncToInt32(std::floor(minY));
}

// Restates the planes in a frame whose origin sits at (dx, dy) in the old one. The edge x >= 10
// shifted by dx = 4 becomes x >= 6.
ClipPlanes Shifted(const ClipPlanes& planes, float dx, float dy) {
    ClipPlanes out = planes;
    for (ClipPlane& p : out) p.d -= p.nx * dx + p.ny * dy;
    return out;
}

// (x, y) is the corner with the smallest coordinates. For x = 10 and width = 20 the first two
// planes say x >= 10 and -x >= -30, that is x <= 30.
ClipPlanes RectanglePlanes(float x, float y, float width, float height) {
    return {{1.0f, 0.0f, x}, {-1.0f, 0.0f, -(x + width)}, {0.0f, 1.0f, y}, {0.0f, -1.0f, -(y + height)}};
}

}  // namespace

void SetTextBlockDefaultColour(const Colour& colour) {
    g_defaultColour = colour;
}

const Colour& GetTextBlockDefaultColour() {
    return g_defaultColour;
}

// ---------------------------------------------------------------------------
// Glyph runs

GlyphRun::GlyphRun(Font* font, const char* text, float size, const Colour& colour, int letterSpacing,
                   const GlyphEffect& effect, const TextMarkup* markup, int firstIndex)
    : m_font(font), m_text(text != nullptr ? text : ""), m_markup(markup), m_firstIndex(firstIndex) {
    // The markup is kept as a bare pointer and read when batches are coloured, so it must outlive
    // the building of this run. firstIndex is where this run's text starts within the text the
    // markup describes.
    FontManager& manager = FontManager::GetInstance();
    m_size = size * manager.GetSizeFactor();
    m_alpha = colour.a;
    // There must be at least one stop from here on, as ColourBatches reads the first without
    // checking.
    m_stops.push_back({colour, 0.0f});
    m_effect = effect;
    const float scale = font != nullptr ? font->GetScale() : 1.0f;
    // Summed in 64 bits: a spacing from a screen file can be as large as an int.
    m_spacing = float(int64_t(letterSpacing) + manager.ExtraSpacing) / scale;
    // For these effects the first parameter is a size, which follows the font scale and is rounded
    // up: 1.5 at scale 1.5 is 2.25 and becomes 3. A bevel keeps its parameters as given.
    if (effect.kind == GlyphEffect::kStroke || effect.kind == GlyphEffect::kBlur ||
        effect.kind == GlyphEffect::kGlow)
        m_effect.parameters[0] = std::ceil(effect.parameters[0] * scale);
    manager.RegisterGlyphRun(this);
}

// The manager holds the address of this run from the constructor on, so it must be withdrawn
// before the run goes.
GlyphRun::~GlyphRun() {
    FontManager::GetInstance().UnregisterGlyphRun(this);
}

// Batches refer to glyphs by position and to their pages, so they cannot outlive the glyphs and
// are dropped with them. The next Build fetches everything again.
void GlyphRun::InvalidateGlyphs() {
    m_glyphs.clear();
    m_batches.clear();
    m_glyphsBuilt = false;
    m_batchesBuilt = false;
    if (m_font != nullptr) m_font->ResetSizeCache();
}

// Does nothing when both stages are current. New glyphs force new batches, while new colours or a
// new curve reuse the glyphs. Clipping comes last because colouring can split triangles and also
// computes the batch bounds that the clip test reads.
void GlyphRun::Build() {
    if (!m_glyphsBuilt) {
        BuildGlyphs();
        PlaceGlyphs();
        m_batchesBuilt = false;
    }
    if (!m_batchesBuilt) {
        BuildBatches();
        ColourBatches();
        ApplyClip();
    }
}

void GlyphRun::BuildGlyphs() {
    m_glyphs.clear();
    // Set before the font check, so a run without a font counts as built and stays empty.
    m_glyphsBuilt = true;
    if (m_font == nullptr) return;
    const std::vector<uint32_t> codes = DecodeText(m_text.CStr());
    for (size_t i = 0; i < codes.size(); ++i) {
        std::unique_ptr<Glyph> glyph = m_font->GetGlyph(codes[i], m_size, m_effect);
        // A glyph the font or the atlas cannot give is left out.
        if (!glyph) continue;
        // The index counts decoded characters, including those left out, so markup stays aligned
        // with the text. The fourth character of a line that starts at 12 has index 15.
        glyph->index = int32_t(i) + m_firstIndex;
        m_glyphs.push_back(std::move(glyph));
    }
}

// Starts again from the pen position 0 on each call, so it can be repeated on the same glyphs when
// the radius changes.
void GlyphRun::PlaceGlyphs() {
    float x = 0.0f;
    const bool curved = m_curveRadius != 0.0f;
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        Glyph& g = *m_glyphs[i];
        g.x = x;
        g.y = g.bottom;
        g.angle = 0.0f;
        // Between glyphs the step depends on the next glyph and adds the letter spacing plus one
        // unit. The last glyph of a straight run counts with its visible width, and a trailing
        // space adds its advance as well.
        if (i + 1 < m_glyphs.size()) {
            x += g.GetAdvance(m_glyphs[i + 1].get()) + m_spacing + 1.0f;
        } else if (curved) {
            x += g.advanceX;
        } else {
            x += g.width;
            if (g.code == ' ') x += g.advanceX;
        }
    }
    m_advanceWidth = x;
    if (!curved) return;
    const float r = m_curveRadius;
    // Degrees per unit of arc length, 360 divided by the circumference: a radius of 100 gives
    // about 0.573. c is half the angle of the whole run, which centres the text.
    const float d = 360.0f / (r * 6.2831855f);
    const float c = m_advanceWidth * 0.5f * d;
    for (auto& glyph : m_glyphs) {
        Glyph& g = *glyph;
        // Converts to radians, with the minus sign turning rising x clockwise. A pen position at
        // half the advance gives a quarter turn, so it lands straight above the circle's centre,
        // which is the run's origin.
        const float a = (d * g.x - c) * -0.017453292f + 1.5707964f;
        const float distance = r + g.y;
        // g.x is about to become a point on the circle, but the angle below still needs the pen
        // position.
        const float gx = g.x;
        g.x = distance * std::cos(a);
        g.y = distance * std::sin(a);
        // The tilt is taken at the middle of the glyph's box, so a wide glyph leans evenly about
        // its own centre.
        g.angle = (d * (gx + g.width / 2.0f - g.marginX) - c) * -0.017453292f;
    }
}

// Makes one batch per atlas page so that a page is drawn in one call. A glyph adds exactly six
// vertices, which ColourBatches relies on to find the vertices of a glyph.
void GlyphRun::BuildBatches() {
    m_batches.clear();
    m_batchesBuilt = true;
    const bool ccw = FontManager::GetInstance().VertexWinding != 0;
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const Glyph& g = *m_glyphs[i];
        // Nothing to draw for these, though they keep their place in m_glyphs. That is why a batch
        // stores glyph positions instead of counting its quads.
        if (g.width < 1.0f || g.height < 1.0f || g.code == '\n' || g.page == nullptr) continue;
        auto it = std::find_if(m_batches.begin(), m_batches.end(),
                               [&](const GlyphBatch& b) { return b.page == g.page; });
        if (it == m_batches.end()) {
            m_batches.emplace_back();
            m_batches.back().page = g.page;
            // Adding a batch can move the vector, so the iterator is taken afresh.
            it = m_batches.end() - 1;
        }
        const float c = std::cos(g.angle), s = std::sin(g.angle);
        // Turns a corner about the glyph's own placement point by its angle, which is zero in
        // straight runs.
        auto corner = [&](float cx, float cy, float u, float v) {
            UIVertex vertex;
            vertex.x = g.x + cx * c - cy * s;
            vertex.y = g.y + cx * s + cy * c;
            vertex.nz = 1.0f;
            vertex.u = u;
            vertex.v = v;
            return vertex;
        };
        // Atlas rows run top first; text y grows upwards.
        const UIVertex bl = corner(-g.marginX, -g.marginY, g.u0, g.v1);
        const UIVertex br = corner(g.width - g.marginX, -g.marginY, g.u1, g.v1);
        const UIVertex tr = corner(g.width - g.marginX, g.height - g.marginY, g.u1, g.v0);
        const UIVertex tl = corner(-g.marginX, g.height - g.marginY, g.u0, g.v0);
        const UIVertex quad[6] = {bl, br, tr, bl, tr, tl};
        // The same two triangles with their last two corners exchanged, which reverses the
        // winding.
        const UIVertex reversed[6] = {bl, tr, br, bl, tl, tr};
        it->vertices.insert(it->vertices.end(), ccw ? quad : reversed, (ccw ? quad : reversed) + 6);
        it->glyphs.push_back(i);
    }
}

void GlyphRun::ColourBatches() {
    // Flat colour (or markup colours) first, then the ink box for gradients.
    const Colour& base = m_stops.front().colour;
    // Once SetAlpha has been called, its value replaces the alpha of the colours in later builds
    // too.
    const uint8_t alpha = m_alphaOverride ? m_alpha : base.a;
    for (GlyphBatch& batch : m_batches) {
        // A glyph is two triangles, so glyph k owns the flags 2k and 2k + 1. This holds only until
        // SplitAlong adds triangles; after that a new colour needs fresh batches.
        batch.marked.assign(batch.vertices.size() / 3, 0);
        for (size_t k = 0; k < batch.glyphs.size(); ++k) {
            Colour markup;
            const bool hasMarkup =
                m_markup != nullptr && m_markup->GetColour(m_glyphs[batch.glyphs[k]]->index, &markup);
            for (size_t v = 0; v < 6; ++v)
                SetVertexColour(batch.vertices[k * 6 + v], hasMarkup ? markup : base, alpha);
            batch.marked[k * 2] = batch.marked[k * 2 + 1] = hasMarkup ? 1 : 0;
        }
        BoundsOf(batch.vertices, &batch.bounds);
    }
    m_bounds = IntegerBounds();
    for (size_t i = 0; i < m_batches.size(); ++i) {
        const IntegerBounds& b = m_batches[i].bounds;
        // The first batch sets the box, since merging with the zero box would pull the origin into
        // it.
        if (i == 0) {
            m_bounds = b;
            continue;
        }
        m_bounds.minX = std::min(m_bounds.minX, b.minX), m_bounds.maxX = std::max(m_bounds.maxX, b.maxX);
        m_bounds.minY = std::min(m_bounds.minY, b.minY), m_bounds.maxY = std::max(m_bounds.maxY, b.maxY);
    }
    // In 64 bits: a spacing from a screen file can take the advance past the int range.
    if (!m_batches.empty() && m_advanceWidth > float(int64_t{m_bounds.maxX} - m_bounds.minX)) {
        // Widens the box when the advance reaches past the ink, as with trailing spaces: ink from
        // 2 to 50 with an advance of 60 gives a right edge of 62.
        const double right = double(m_bounds.minX) + std::round(double(m_advanceWidth));
        m_bounds.maxX = right >= double(INT32_MAX) ? INT32_MAX : int32_t(right);
    }
    if (m_stops.size() < 2) return;

    // The gradient spans the ink of the whole run and not one glyph, so neighbouring letters match
    // at the same height. The minimum of 1 avoids a division by zero for flat ink.
    const float top = float(m_bounds.maxY), bottom = float(m_bounds.minY);
    const float height = std::max(top - bottom, 1.0f);
    const Colour& first = m_stops[0].colour;
    const Colour& second = m_stops[1].colour;
    for (GlyphBatch& batch : m_batches) {
        for (size_t v = 0; v < batch.vertices.size(); ++v) {
            // Markup colours stay flat inside a gradient.
            if (batch.marked[v / 3]) continue;
            UIVertex& vertex = batch.vertices[v];
            // Runs from 0 at the top to 1 at the bottom, so the first stop colours the top and the
            // second the bottom.
            const float t = std::clamp((top - vertex.y) / height, 0.0f, 1.0f);
            vertex.r = float(first.r) + (float(second.r) - float(first.r)) * t;
            vertex.g = float(first.g) + (float(second.g) - float(first.g)) * t;
            vertex.b = float(first.b) + (float(second.b) - float(first.b)) * t;
            vertex.a = float(alpha);
        }
        // Stops after the second are cut in as lines of their own colour. The end colours
        // therefore have to come first in the list, with the inner ones behind them.
        for (size_t s = 2; s < m_stops.size(); ++s) {
            SplitAlong(batch.vertices, batch.marked, (top + bottom) * m_stops[s].position, m_stops[s].colour,
                       alpha);
        }
    }
}

// Starts from the unclipped vertices, so it can be repeated with new planes without building the
// batches again.
void GlyphRun::ApplyClip() {
    for (GlyphBatch& batch : m_batches) {
        batch.clipped.clear();
        batch.hasClipped = false;
    }
    if (m_clip.empty()) return;
    std::vector<UIVertex> polygon, scratch;
    for (GlyphBatch& batch : m_batches) {
        const IntegerBounds& b = batch.bounds;
        const float xs[2] = {float(b.minX), float(b.maxX)}, ys[2] = {float(b.minY), float(b.maxY)};
        bool outside = false, inside = true;
        for (const ClipPlane& plane : m_clip) {
            // Counts the corners of the batch box inside this plane. None inside means that the
            // whole batch is cut away; four inside for every plane means that it needs no clipping
            // and keeps its full list.
            int in = 0;
            for (float x : xs)
                for (float y : ys) in += plane.nx * x + plane.ny * y - plane.d >= 0.0f ? 1 : 0;
            if (in == 0) outside = true;
            if (in != 4) inside = false;
        }
        if (inside) continue;
        batch.hasClipped = true;
        if (outside) continue;  // an empty clipped list draws nothing
        for (size_t t = 0; t + 2 < batch.vertices.size(); t += 3) {
            polygon.assign(batch.vertices.begin() + long(t), batch.vertices.begin() + long(t) + 3);
            // Each plane trims what the one before it left. The piece stays convex, as AppendFan
            // requires.
            for (const ClipPlane& plane : m_clip) {
                ClipByPlane(plane, polygon, scratch);
                polygon.swap(scratch);
                if (polygon.empty()) break;
            }
            AppendFan(polygon, batch.clipped);
        }
    }
}

// Drops earlier stops, which ends a gradient. Vertices may have been split for the old stops, so
// they are built again and not repainted.
void GlyphRun::SetColour(const Colour& colour) {
    m_stops.assign(1, {colour, 0.0f});
    m_batchesBuilt = false;
}

void GlyphRun::SetColourStops(const std::vector<ColourStop>& stops) {
    // An empty list would break the rule that a run has a first stop.
    if (stops.empty()) return;
    m_stops = stops;
    m_batchesBuilt = false;
}

// Writes into vertices already built, so fading costs no rebuild. Both lists change because either
// one may be drawn.
void GlyphRun::SetAlpha(uint8_t alpha) {
    m_alpha = alpha;
    m_alphaOverride = true;
    for (GlyphBatch& batch : m_batches) {
        for (UIVertex& v : batch.vertices) v.a = float(alpha);
        for (UIVertex& v : batch.clipped) v.a = float(alpha);
    }
}

void GlyphRun::SetCurveRadius(float radius) {
    if (radius == m_curveRadius) return;
    m_curveRadius = radius;
    // Glyphs not built yet are placed by the next Build, which reads the new radius.
    if (m_glyphsBuilt) {
        PlaceGlyphs();
        m_batchesBuilt = false;
    }
}

void GlyphRun::SetClip(const ClipPlanes& planes) {
    m_clip = planes;
    // Without current batches there is nothing to clip yet; Build applies the stored planes later.
    if (m_batchesBuilt) ApplyClip();
}

void GlyphRun::Draw(const float* world) {
    Build();
    if (m_glyphs.empty()) return;
    // Comes after Build, because building is what asks the font for glyphs.
    FontManager::GetInstance().UpdateGlyphTextures();
    MatrixStack& stack = MatrixStack::GetInstance();
    // The run's placement is its own: whatever is drawn next (a sprite
    // streamed straight away, or one the sprite batch takes with the world
    // matrix current when it is submitted) gets the world it had before.
    float before[16];
    std::memcpy(before, stack.Current(MatrixStack::kWorld), sizeof(before));
    stack.SetCurrent(MatrixStack::kWorld, world);
    stack.Upload(1);
    for (GlyphBatch& batch : m_batches) {
        // A batch marked as clipped is drawn from that list even when it is empty, which is how
        // fully hidden text disappears.
        if (batch.hasClipped) {
            DrawAtlasTriangles(batch.clipped.data(), int(batch.clipped.size()), batch.page, 0);
        } else {
            DrawAtlasTriangles(batch.vertices.data(), int(batch.vertices.size()), batch.page, 1);
        }
    }
    stack.SetCurrent(MatrixStack::kWorld, before);
    stack.Upload(1);
}

// ---------------------------------------------------------------------------
// Lines

TextLine::TextLine(Font* font, const char* text, const TextStyle& style, const TextMarkup* markup,
                   int firstIndexIn)
    : shadowColour(style.shadowColour), strokeColour(style.strokeColour), firstIndex(firstIndexIn) {
    // The layers share font, text, size and spacing, so they line up. Only the text layer is given
    // the markup.
    auto make = [&](const Colour& colour, const GlyphEffect& effect, const TextMarkup* m) {
        return std::make_unique<GlyphRun>(font, text, style.size, colour, style.letterSpacing, effect, m,
                                          firstIndexIn);
    };
    // Mode 0 blurs and needs a size above zero. Mode 1 uses a stroke effect and accepts zero as
    // well, so a size of 0 still gives a shadow.
    if (style.shadowSize > 0.0f && style.shadowMode == 0) {
        m_layers[kShadow] = make(style.shadowColour, GlyphEffect::Blur(style.shadowSize), nullptr);
    } else if (style.shadowSize >= 0.0f && style.shadowMode == 1) {
        m_layers[kShadow] = make(style.shadowColour, GlyphEffect::Stroke(style.shadowSize), nullptr);
    }
    if (style.strokeSize > 0.0f)
        m_layers[kStroke] = make(style.strokeColour, GlyphEffect::Stroke(style.strokeSize), nullptr);
    // Made without a condition; PlaceAndClip and GetIntegerBounds use this layer without a null
    // check.
    m_layers[kText] = make(style.colour, GlyphEffect(), markup);
    if (style.glowSize > 0.0f)
        m_layers[kGlow] = make(style.glowColour, GlyphEffect::Glow(style.glowSize), nullptr);
    if (style.bevelSize > 0.0f) {
        m_layers[kBevelLight] = make(style.bevelLight,
                                     GlyphEffect::Bevel(style.bevelSize, style.bevelSoftness,
                                                        style.bevelAzimuth, style.bevelElevation),
                                     nullptr);
        // The same bevel lit from the opposite side, half a turn further round.
        m_layers[kBevelShade] = make(style.bevelShade,
                                     GlyphEffect::Bevel(style.bevelSize, style.bevelSoftness,
                                                        style.bevelAzimuth + 3.14159f, style.bevelElevation),
                                     nullptr);
    }
    // Every layer has to bend alike, or shadow and stroke would part from the text.
    if (style.curveRadius != 0.0f) {
        for (auto& layer : m_layers) {
            if (layer) layer->SetCurveRadius(style.curveRadius);
        }
    }
}

// Shadow and stroke scale the given alpha by their own: 128 with a colour alpha of 128 gives 128 *
// 128 / 255 = 64. The other layers take it unchanged.
void TextLine::SetAlpha(uint8_t alpha) {
    for (int i = 0; i < kLayerCount; ++i) {
        if (!m_layers[i]) continue;
        uint8_t a = alpha;
        if (i == kShadow) a = uint8_t(alpha * shadowColour.a / 255);
        if (i == kStroke) a = uint8_t(alpha * strokeColour.a / 255);
        m_layers[i]->SetAlpha(a);
    }
}

// ---------------------------------------------------------------------------
// Blocks

TextBlock::TextBlock(Font* font, float size, float boxWidth, float boxHeight, uint32_t alignment,
                     int maxLines, int lineGap)
    : m_boxWidth(boxWidth),
      m_boxHeight(boxHeight),
      m_maxLines(maxLines),
      m_alignment(alignment),
      m_letterSpacing(FontManager::GetInstance().DefaultLetterSpacing),
      m_lineGap(lineGap),
      m_size(size),
      m_font(font),
      m_bevelLight(g_defaultColour),
      m_bevelShade(g_defaultColour),
      m_effectiveSize(size) {}

TextBlock::TextBlock(Font* font, float size, float boxWidth, float boxHeight, uint32_t alignment,
                     int maxLines, int lineGap, const std::vector<int>& sizeLadder)
    : TextBlock(font, size, boxWidth, boxHeight, alignment, maxLines, lineGap) {
    // The flag tells an empty ladder from none, since Layout passes the list on whenever the flag
    // is set.
    m_sizeLadder = sizeLadder;
    m_hasSizeLadder = true;
}

TextBlock::~TextBlock() = default;

void TextBlock::SetText(const char* text) {
    const char* t = text != nullptr ? text : "";
    // Compared with the text as shown, its tags already taken out.
    if (std::strcmp(t, m_text.CStr()) == 0) return;
    // The raw text keeps its tags so that a change of markup mode or named colours can parse it
    // again; m_text is the copy that Parse works on.
    m_rawText = AsciiString(t);
    m_text = m_rawText;
    if (m_markup) m_markup->Parse(m_text);
    m_dirty = true;
}

void TextBlock::SetMarkupMode(int mode) {
    if (mode == m_markupMode) return;
    m_markupMode = mode;
    // Runs of the present lines still point at the old markup. Setting m_dirty below makes Layout
    // discard them before they are built again.
    m_markup.reset();
    m_text = m_rawText;
    if (mode != 0) {
        m_markup = std::make_unique<TextMarkup>();
        // Named colours are handed over in mode 1 alone, and before parsing, so that tags can
        // refer to them.
        if (mode == 1) {
            for (const auto& entry : m_namedColours)
                m_markup->SetNamedColour(entry.first.CStr(), entry.second);
        }
        m_markup->Parse(m_text);
    }
    m_dirty = true;
}

// The colours are stored in every mode for a later switch to mode 1. A fresh TextMarkup is made so
// that names no longer in the map do not linger.
void TextBlock::SetNamedColours(const std::map<AsciiString, Colour, AsciiStringLess>& colours) {
    m_namedColours = colours;
    if (m_markupMode != 1) return;
    m_markup = std::make_unique<TextMarkup>();
    for (const auto& entry : m_namedColours) m_markup->SetNamedColour(entry.first.CStr(), entry.second);
    m_text = m_rawText;
    m_markup->Parse(m_text);
    m_dirty = true;
}

// Unchanged values return early, since a shadow change rebuilds all the lines. The other effect
// setters follow the same pattern.
void TextBlock::SetShadow(float size, const Colour& colour, const Vector3& offset, int mode) {
    if (size == m_shadowSize && colour == m_shadowColour && offset.x == m_shadowOffset.x &&
        offset.y == m_shadowOffset.y && offset.z == m_shadowOffset.z && mode == m_shadowMode)
        return;
    m_shadowSize = size;
    m_shadowColour = colour;
    m_shadowOffset = offset;
    m_shadowMode = mode;
    m_dirty = true;
}

void TextBlock::SetStroke(float size, const Colour& colour) {
    // The mode is compared too, so a stroke with a gradient turns flat even when its size and
    // first colour stay the same.
    if (size == m_strokeSize && colour == m_strokeColours[0] && m_strokeColourMode == 1) return;
    m_strokeSize = size;
    m_strokeColours[0] = colour;
    m_strokeColourMode = 1;
    m_dirty = true;
}

void TextBlock::SetGlow(float size, const Colour& colour) {
    if (size == m_glowSize && colour == m_glowColour) return;
    m_glowSize = size;
    m_glowColour = colour;
    m_dirty = true;
}

void TextBlock::SetBevel(float size, float softness, float azimuth, float elevation, const Colour& light,
                         const Colour& shade) {
    if (size == m_bevelSize && softness == m_bevelSoftness && azimuth == m_bevelAzimuth &&
        elevation == m_bevelElevation && light == m_bevelLight && shade == m_bevelShade)
        return;
    m_bevelSize = size;
    m_bevelSoftness = softness;
    m_bevelAzimuth = azimuth;
    m_bevelElevation = elevation;
    m_bevelLight = light;
    m_bevelShade = shade;
    m_dirty = true;
}

void TextBlock::SetLetterSpacing(int spacing) {
    m_letterSpacing = spacing;
    m_dirty = true;
}

void TextBlock::SetSize(float size) {
    if (size == m_size) return;
    m_size = size;
    m_dirty = true;
}

void TextBlock::SetCurveRadius(float radius) {
    if (radius == m_curveRadius) return;
    m_curveRadius = radius;
    m_dirty = true;
}

// The immediate path gives the present runs new stops and keeps their glyphs. The other path waits
// for the next Layout, which makes new lines.
void TextBlock::Recolour(bool immediate) {
    if (!immediate) {
        m_dirty = true;
        return;
    }
    for (auto& line : m_lines) ApplyLineColours(*line);
    m_place = true;  // the rebuilt batches are clipped again
}

void TextBlock::SetColour(const Colour& colour, bool immediate) {
    m_colours[0] = colour;
    m_colourMode = 1;
    // ApplyLineColours tests this flag before the mode, so it must be cleared for the new mode to
    // count.
    m_fourColour = false;
    Recolour(immediate);
}

void TextBlock::SetGradient2(const Colour& top, const Colour& bottom, bool immediate) {
    m_colours[0] = top;
    m_colours[1] = bottom;
    m_colourMode = 2;
    m_fourColour = false;
    Recolour(immediate);
}

// Expects four colours. The first and last become the ends of the gradient, and the two between
// them are cut in as extra stops.
void TextBlock::SetGradient4(const Colour* colours, bool immediate) {
    for (int i = 0; i < 4; ++i) m_colours[i] = colours[i];
    m_colourMode = 4;
    m_fourColour = true;
    Recolour(immediate);
}

// Stored in the colours, where the next Layout reads the first one, and passed to the present
// lines, so no relayout is needed.
void TextBlock::SetAlpha(uint8_t alpha) {
    for (int i = 0; i < 3; ++i) m_colours[i].a = alpha;
    for (auto& line : m_lines) line->SetAlpha(alpha);
}

void TextBlock::SetNoWrap() {
    if (m_noWrap) return;
    m_noWrap = true;
    m_dirty = true;
}

void TextBlock::SetPosition(const Vector3& position, bool centred) {
    m_position = position;
    // The stored position is the left top corner of the box with y growing upwards: a centre at
    // (100, 100) with a box of 40 by 20 gives (80, 110).
    if (centred) {
        m_position.x -= m_boxWidth / 2.0f;
        m_position.y += m_boxHeight / 2.0f;
    }
}

// Given in the same space as the block's position, with (x, y) as the corner of smallest
// coordinates.
void TextBlock::SetClipRectangle(float x, float y, float width, float height) {
    m_clipRectangleOn = true;
    m_clipRectangle[0] = x, m_clipRectangle[1] = y, m_clipRectangle[2] = width, m_clipRectangle[3] = height;
    m_place = true;
}

void TextBlock::SetClipToOwnBox(bool on) {
    m_clipToOwnBox = on;
    m_place = true;
}

// The planes are copied, so the caller's lists may go afterwards. Null switches the polygon off. A
// polygon replaces the rectangle, but clipping to the block's own box stays in force beside it.
void TextBlock::SetClipPolygon(const ClipPlanes* polygon, const ClipPlanes* shadowPolygon) {
    m_clipPolygonOn = polygon != nullptr;
    m_clipPolygon = polygon != nullptr ? *polygon : ClipPlanes();
    m_hasShadowPolygon = shadowPolygon != nullptr;
    m_shadowClipPolygon = shadowPolygon != nullptr ? *shadowPolygon : ClipPlanes();
    if (m_clipPolygonOn) m_clipRectangleOn = false;
    m_place = true;
}

void TextBlock::SetFirstLineOnTop(bool on) {
    if (on == m_firstLineOnTop) return;
    m_firstLineOnTop = on;
    m_place = true;
}

void TextBlock::ApplyLineColours(TextLine& line) const {
    if (GlyphRun* text = line.GetLayer(TextLine::kText)) {
        // End colours are listed before inner ones, as ColourBatches blends the first two stops
        // and cuts in the rest.
        if (m_fourColour) {
            text->SetColourStops(
                {{m_colours[0], 0.0f}, {m_colours[3], 1.0f}, {m_colours[1], 0.51f}, {m_colours[2], 0.49f}});
        } else if (m_colourMode == 2) {
            text->SetColourStops({{m_colours[0], 0.0f}, {m_colours[1], 1.0f}});
        } else if (m_colourMode == 3) {
            text->SetColourStops({{m_colours[0], 0.0f}, {m_colours[2], 1.0f}, {m_colours[1], 0.5f}});
        } else {
            text->SetColour(m_colours[0]);
        }
    }
    // The flat mode needs nothing here, because the layer was made with the first stroke colour.
    if (GlyphRun* stroke = line.GetLayer(TextLine::kStroke)) {
        if (m_strokeColourMode == 2) {
            stroke->SetColourStops({{m_strokeColours[0], 0.0f}, {m_strokeColours[1], 1.0f}});
        } else if (m_strokeColourMode == 3) {
            stroke->SetColourStops(
                {{m_strokeColours[0], 0.0f}, {m_strokeColours[2], 1.0f}, {m_strokeColours[1], 0.5f}});
        }
    }
}

// Throws away the old lines and builds new ones from the recorded settings. Without a font or text
// there are no lines, and the effective size equals the requested one.
void TextBlock::Layout() {
    if (!m_dirty) return;
    m_lines.clear();
    m_lineTexts.clear();
    m_lineStarts.clear();
    m_effectiveSize = m_size;
    if (m_font != nullptr && !m_text.IsEmpty()) {
        TextFitRequest request;
        request.size = m_size;
        request.letterSpacing = m_letterSpacing;
        request.width = m_boxWidth;
        request.wraps = !m_noWrap;
        request.maxLines = m_maxLines;
        request.sizeLadder = m_hasSizeLadder ? &m_sizeLadder : nullptr;
        // Fills the line texts and their start positions and returns the size that was chosen,
        // which can differ from m_size.
        m_effectiveSize = FitTextSize(*m_font, m_text.CStr(), request, m_lineTexts, m_lineStarts);
    }
    TextStyle style;
    style.size = m_effectiveSize;
    style.colour = m_colours[0];
    style.letterSpacing = m_letterSpacing;
    style.strokeSize = m_strokeSize;
    style.strokeColour = m_strokeColours[0];
    style.glowSize = m_glowSize;
    style.glowColour = m_glowColour;
    style.shadowSize = m_shadowSize;
    style.shadowColour = m_shadowColour;
    style.shadowMode = m_shadowMode;
    style.bevelSize = m_bevelSize;
    style.bevelSoftness = m_bevelSoftness;
    style.bevelAzimuth = m_bevelAzimuth;
    style.bevelElevation = m_bevelElevation;
    style.bevelLight = m_bevelLight;
    style.bevelShade = m_bevelShade;
    style.curveRadius = m_curveRadius;
    for (size_t i = 0; i < m_lineTexts.size(); ++i) {
        auto line = std::make_unique<TextLine>(m_font, m_lineTexts[i].CStr(), style, m_markup.get(),
                                               i < m_lineStarts.size() ? m_lineStarts[i] : 0);
        // Fixes the alpha of the layers; from then on the runs use it in place of the alpha in
        // their colours.
        line->SetAlpha(m_colours[0].a);
        ApplyLineColours(*line);
        line->offset = m_shadowOffset;
        m_lines.push_back(std::move(line));
    }
    m_dirty = false;
    // The new lines have neither position nor clip planes yet.
    m_place = true;
}

void TextBlock::PlaceAndClip() {
    if (!m_place) return;
    m_place = false;
    std::vector<InkBox> boxes;
    for (auto& line : m_lines) {
        GlyphRun* text = line->GetLayer(TextLine::kText);
        // The ink bounds exist only once the batches are built and coloured. One box per line goes
        // to PlaceLines, whose results are read back by the same index.
        text->Build();
        const IntegerBounds& b = text->GetBounds();
        boxes.push_back(InkBox{float(b.minX), float(b.maxY), float(b.maxX), float(b.minY)});
    }
    FontManager& manager = FontManager::GetInstance();
    LinePlacement placement;
    placement.flags = m_alignment;
    placement.effectiveSize = m_effectiveSize;
    placement.requestedSize = m_size;
    placement.lineGap = float(m_lineGap);
    placement.boxWidth = m_boxWidth;
    placement.boxHeight = m_boxHeight;
    placement.offsetX = m_offsetX;
    placement.offsetY = m_offsetY;
    placement.firstLineInkTop = m_firstLineOnTop;
    placement.simpleCentring = manager.SimpleCentring != 0;
    placement.reverseLineOrder = manager.ReverseLineOrder != 0;
    const std::vector<LinePosition> positions = PlaceLines(boxes, placement);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        TextLine& line = *m_lines[i];
        line.x = float(positions[i].x);
        line.y = float(positions[i].y);
        for (int layer = 0; layer < TextLine::kLayerCount; ++layer) {
            GlyphRun* run = line.GetLayer(layer);
            if (run == nullptr) continue;
            // Clip edges are in the block's frame; runs clip in their own.
            float dx = line.x, dy = line.y;
            if (layer == TextLine::kShadow) dx += line.offset.x, dy += line.offset.y;
            // The enabled clips are gathered in one list, and a point must lie inside all of its
            // planes, so together they act as an intersection. With none enabled the empty list
            // removes an earlier clip.
            ClipPlanes planes;
            if (m_clipToOwnBox) {
                // The box hangs down from the block's origin, so y runs from -m_boxHeight to 0.
                const ClipPlanes box = RectanglePlanes(0.0f, -m_boxHeight, m_boxWidth, m_boxHeight);
                planes.insert(planes.end(), box.begin(), box.end());
            }
            if (m_clipRectangleOn) {
                const ClipPlanes rect =
                    RectanglePlanes(m_clipRectangle[0] - m_position.x, m_clipRectangle[1] - m_position.y,
                                    m_clipRectangle[2], m_clipRectangle[3]);
                planes.insert(planes.end(), rect.begin(), rect.end());
            }
            if (m_clipPolygonOn) {
                // The shadow uses its own polygon when one was given and otherwise shares that of
                // the text.
                const ClipPlanes& polygon =
                    layer == TextLine::kShadow && m_hasShadowPolygon ? m_shadowClipPolygon : m_clipPolygon;
                const ClipPlanes moved = Shifted(polygon, m_position.x, m_position.y);
                planes.insert(planes.end(), moved.begin(), moved.end());
            }
            run->SetClip(Shifted(planes, dx, dy));
        }
    }
}

// Layout raises m_place, so the order lets one call finish both steps.
void TextBlock::Update() {
    Layout();
    PlaceAndClip();
}

// Replaces the requested size itself, so later layouts start from the fitted value. The line limit
// and the size ladder are not part of this request.
void TextBlock::FitSizeToHeight() {
    if (m_font == nullptr) return;
    TextFitRequest request;
    request.size = m_size;
    request.letterSpacing = m_letterSpacing;
    request.width = m_boxWidth;
    request.wraps = !m_noWrap;
    const float fitted =
        Gantry::FitSizeToHeight(*m_font, m_text.CStr(), request, float(m_lineGap), m_boxHeight);
    if (fitted != m_size) {
        m_size = fitted;
        m_dirty = true;
    }
}

// Uses the size found by the last Layout and does not run one, so call Update first after a
// change.
float TextBlock::GetLineHeight() const {
    return LineAdvance(m_effectiveSize, m_size, float(m_lineGap));
}

float TextBlock::GetFirstLineHeight() const {
    return m_effectiveSize;
}

// The result is in the block's frame, with line and shadow offsets but without the block's
// position.
InkBox TextBlock::UnionOfLayer(int layer) {
    Update();
    // Starts inside out so that the first real box replaces each edge.
    InkBox box{99999.0f, -99999.0f, -99999.0f, 99999.0f};
    bool any = false;
    for (auto& line : m_lines) {
        GlyphRun* run = line->GetLayer(layer);
        if (run == nullptr) continue;
        run->Build();
        const IntegerBounds& b = run->GetBounds();
        float dx = line->x, dy = line->y;
        if (layer == TextLine::kShadow) dx += line->offset.x, dy += line->offset.y;
        box.minX = std::min(box.minX, float(b.minX) + dx);
        box.maxX = std::max(box.maxX, float(b.maxX) + dx);
        box.minY = std::min(box.minY, float(b.minY) + dy);
        box.maxY = std::max(box.maxY, float(b.maxY) + dy);
        any = true;
    }
    if (!any) return InkBox{};
    const float sign = FontManager::GetInstance().YSign;
    // A negative sign turns the box over, so the edges are sorted again: 5 to 20 becomes -20 to
    // -5.
    float a = box.minY * sign, b = box.maxY * sign;
    box.minY = std::min(a, b);
    box.maxY = std::max(a, b);
    return box;
}

InkBox TextBlock::GetBounds() {
    return UnionOfLayer(TextLine::kText);
}

InkBox TextBlock::GetShadowBounds() {
    return UnionOfLayer(TextLine::kShadow);
}

// Covers the text layer alone and does not apply the y sign. Line positions are cut to whole
// numbers before being added.
IntegerBounds TextBlock::GetIntegerBounds() {
    Update();
    IntegerBounds out;
    bool any = false;
    for (auto& line : m_lines) {
        GlyphRun* run = line->GetLayer(TextLine::kText);
        run->Build();
        const IntegerBounds& b = run->GetBounds();
        // A line placed at the int range's end moves its ink past it: each
        // edge stops at the end.
        const int64_t dx = TruncToInt32(line->x), dy = TruncToInt32(line->y);
        const IntegerBounds moved{ClampToInt32(b.minX + dx), ClampToInt32(b.maxY + dy),
                                  ClampToInt32(b.maxX + dx), ClampToInt32(b.minY + dy)};
        if (!any) {
            out = moved;
            any = true;
            continue;
        }
        out.minX = std::min(out.minX, moved.minX), out.maxX = std::max(out.maxX, moved.maxX);
        out.minY = std::min(out.minY, moved.minY), out.maxY = std::max(out.maxY, moved.maxY);
    }
    return out;
}

void TextBlock::DrawLines(const float* transform, float scaleX, float scaleY, float degrees, float originX,
                          float originY) {
    // The angle functions take 182 units per degree here, so 90 degrees becomes 16380.
    const int32_t angle = TruncToAngle16(degrees * 182.0f);
    const float s = SinAngle16(angle), c = CosAngle16(angle);
    const float ySign = FontManager::GetInstance().YSign;
    for (auto& line : m_lines) {
        // Layers are drawn in index order, so later ones lie over earlier ones.
        for (int layer = 0; layer < TextLine::kLayerCount; ++layer) {
            GlyphRun* run = line->GetLayer(layer);
            if (run == nullptr) continue;
            float world[16];
            Matrix4::Identity(world);
            // With a caller's matrix the block's own position, scale and angle are not used. The
            // shadow offset joins the line's place before that matrix, so it turns and scales with
            // the block.
            if (transform != nullptr) {
                float lx = line->x, ly = line->y, lz = line->z;
                if (layer == TextLine::kShadow)
                    lx += line->offset.x, ly += line->offset.y, lz += line->offset.z;
                world[12] = lx, world[13] = ly, world[14] = lz;
                Matrix4::ApplyScale(world, 1.0f, ySign, 1.0f);
                Matrix4::Multiply(world, transform, world);
            } else {
                // The line's place turns with the block: rotation is rigid.
                const float ox = scaleX * line->x, oy = scaleY * line->y;
                // Turns the scaled place of the line about the origin: a line at (0, -20) turned
                // by 90 degrees moves to about (20, 0).
                float tx = originX + ox * c - oy * s;
                float ty = originY + ox * s + oy * c;
                float tz = m_position.z + line->z;
                // Added after the turn and unscaled, so the shadow falls in the same direction
                // however the block is rotated.
                if (layer == TextLine::kShadow)
                    tx += line->offset.x, ty += line->offset.y, tz += line->offset.z;
                Matrix4::ApplyScale(world, scaleX, scaleY, 1.0f);
                Matrix4::ApplyRotationZ(world, s, c);
                world[12] += tx, world[13] += ty, world[14] += tz;
                Matrix4::ApplyScale(world, 1.0f, ySign, 1.0f);
            }
            run->Draw(world);
        }
    }
}

void TextBlock::Draw(float scaleX, float scaleY, float degrees, bool centred) {
    Update();
    float x = m_position.x, y = m_position.y;
    // Moves the origin so that scaling keeps the centre of the box in place: with a box of 100 by
    // 40 and a scale of 2, x drops by 50 and y rises by 20.
    if (centred) {
        x += m_boxWidth / 2.0f - m_boxWidth * scaleX / 2.0f;
        y -= m_boxHeight / 2.0f - m_boxHeight * scaleY / 2.0f;
    }
    DrawLines(nullptr, scaleX, scaleY, degrees, x, y);
}

void TextBlock::DrawTransformed(const float* transform) {
    Update();
    DrawLines(transform, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace Gantry
