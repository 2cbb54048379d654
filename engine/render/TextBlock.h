// Styled, laid-out text: a block of lines, each drawn as up to six glyph runs
// (shadow, stroke, text, glow, bevel light, bevel shade) from the glyph atlas.
#pragma once

#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphEffects.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UIVertex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Gantry {

class TextureAtlasPage;

// The inside of a clip edge: nx * x + ny * y - d >= 0.
struct ClipPlane {
    float nx = 0.0f, ny = 0.0f, d = 0.0f;
    bool operator==(const ClipPlane&) const = default;
};
using ClipPlanes = std::vector<ClipPlane>;

// Draws triangles textured with an atlas page's current texture.

struct IntegerBounds {
    int32_t minX = 0, maxY = 0, maxX = 0, minY = 0;
};

struct GlyphBatch {
    TextureAtlasPage* page = nullptr;
    std::vector<UIVertex> vertices;  // two triangles per glyph
    std::vector<uint8_t> marked;     // per triangle: coloured by markup, kept out of gradients
    std::vector<UIVertex> clipped;
    bool hasClipped = false;
    IntegerBounds bounds;
    std::vector<size_t> glyphs;  // indices into the run's glyphs
};

struct ColourStop {
    Colour colour;
    float position = 0.0f;
};

class GlyphRun : public GlyphCacheClient {
public:
    // `effect` radii are requested sizes; stroke, blur and glow are turned into
    // raster pixels here.
    GlyphRun(Font* font, const char* text, float size, const Colour& colour, int letterSpacing,
             const GlyphEffect& effect, const TextMarkup* markup = nullptr, int firstIndex = 0);
    ~GlyphRun() override;
    GlyphRun(const GlyphRun&) = delete;
    GlyphRun& operator=(const GlyphRun&) = delete;

    void InvalidateGlyphs() override;
    // Builds glyphs, placement, batches and colours as needed.
    void Build();

    void SetColour(const Colour& colour);
    void SetColourStops(const std::vector<ColourStop>& stops);
    void SetAlpha(uint8_t alpha);
    void SetCurveRadius(float radius);
    // Clip edges in this run's own coordinates; empty turns clipping off.
    void SetClip(const ClipPlanes& planes);

    void Draw(const float* world);

    bool HasGlyphs() const { return !m_glyphs.empty(); }
    size_t GetGlyphCount() const { return m_glyphs.size(); }
    const Glyph& GetGlyph(size_t i) const { return *m_glyphs[i]; }
    const std::vector<GlyphBatch>& GetBatches() const { return m_batches; }
    const IntegerBounds& GetBounds() const { return m_bounds; }
    float GetAdvanceWidth() const { return m_advanceWidth; }
    const GlyphEffect& GetEffect() const { return m_effect; }
    const std::vector<ColourStop>& GetColourStops() const { return m_stops; }

private:
    void BuildGlyphs();
    void PlaceGlyphs();
    void BuildBatches();
    void ColourBatches();
    void ApplyClip();

    Font* m_font = nullptr;
    AsciiString m_text;
    float m_size = 0.0f;
    float m_spacing = 0.0f;
    GlyphEffect m_effect;
    const TextMarkup* m_markup = nullptr;
    int m_firstIndex = 0;
    std::vector<ColourStop> m_stops;
    uint8_t m_alpha = 255;
    bool m_alphaOverride = false;
    float m_curveRadius = 0.0f;
    std::vector<std::unique_ptr<Glyph>> m_glyphs;
    std::vector<GlyphBatch> m_batches;
    IntegerBounds m_bounds;
    float m_advanceWidth = 0.0f;
    bool m_glyphsBuilt = false;
    bool m_batchesBuilt = false;
    ClipPlanes m_clip;
};

struct TextStyle {
    float size = 12.0f;
    Colour colour = kColourWhite;
    int letterSpacing = 0;
    float strokeSize = 0.0f;
    Colour strokeColour = kColourWhite;
    float glowSize = 0.0f;
    Colour glowColour = kColourWhite;
    float shadowSize = 0.0f;
    Colour shadowColour = kColourWhite;
    int shadowMode = 0;  // 0 soft, 1 hard
    float bevelSize = 0.0f, bevelSoftness = 0.0f, bevelAzimuth = 0.0f, bevelElevation = 0.0f;
    Colour bevelLight = kColourWhite, bevelShade = kColourWhite;
    float curveRadius = 0.0f;
};

class TextLine {
public:
    enum Layer { kShadow = 0, kStroke, kText, kGlow, kBevelLight, kBevelShade, kLayerCount };

    TextLine(Font* font, const char* text, const TextStyle& style, const TextMarkup* markup, int firstIndex);

    // The shadow and stroke layers scale their own colour's alpha by it.
    void SetAlpha(uint8_t alpha);
    GlyphRun* GetLayer(int layer) const { return m_layers[layer].get(); }

    Vector3 offset;  // the shadow offset
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Colour shadowColour;
    Colour strokeColour;
    int firstIndex = 0;

private:
    std::unique_ptr<GlyphRun> m_layers[kLayerCount];
};

class TextBlock {
public:
    TextBlock(Font* font, float size, float boxWidth, float boxHeight, uint32_t alignment, int maxLines,
              int lineGap);
    // Sizes shrink along the ladder (ascending) instead of one point at a time.
    TextBlock(Font* font, float size, float boxWidth, float boxHeight, uint32_t alignment, int maxLines,
              int lineGap, const std::vector<int>& sizeLadder);
    ~TextBlock();
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

    void SetText(const char* text);
    const char* GetText() const { return m_text.CStr(); }
    // 0 none, 1 colour by named tags, 2 strip tags only.
    void SetMarkupMode(int mode);
    // The named colours tags refer to (markup mode 1).
    void SetNamedColours(const std::map<AsciiString, Colour, AsciiStringLess>& colours);
    const TextMarkup* GetMarkup() const { return m_markup.get(); }

    void SetShadow(float size, const Colour& colour, const Vector3& offset, int mode);
    void SetStroke(float size, const Colour& colour);
    void SetGlow(float size, const Colour& colour);
    void SetBevel(float size, float softness, float azimuth, float elevation, const Colour& light,
                  const Colour& shade);
    void SetLetterSpacing(int spacing);
    void SetSize(float size);
    void SetCurveRadius(float radius);
    // Immediate: recolour the lines now instead of a new layout.
    void SetColour(const Colour& colour, bool immediate);
    void SetGradient2(const Colour& top, const Colour& bottom, bool immediate);
    void SetGradient4(const Colour* colours, bool immediate);
    void SetAlpha(uint8_t alpha);
    void SetNoWrap();
    void SetPosition(const Vector3& position, bool centred);
    const Vector3& GetPosition() const { return m_position; }
    float GetBoxWidth() const { return m_boxWidth; }
    float GetBoxHeight() const { return m_boxHeight; }
    // In the position's frame.
    void SetClipRectangle(float x, float y, float width, float height);
    void SetClipToOwnBox(bool on);
    // Edges in the position's frame; null turns polygon clipping off, a
    // polygon turns rectangle clipping off.
    void SetClipPolygon(const ClipPlanes* polygon, const ClipPlanes* shadowPolygon);
    void SetFirstLineOnTop(bool on);

    // Lays out (when dirty) and places the lines.
    void Update();
    // Shrinks the requested size until the lines fit the box height.
    void FitSizeToHeight();
    void Draw(float scaleX, float scaleY, float degrees, bool centred);
    void DrawTransformed(const float* transform);

    // Pixels from one line's top to the next (the em the glyphs fill plus the
    // gap), and the first line's height (its size: capitals reach its top).
    float GetLineHeight() const;
    float GetFirstLineHeight() const;
    float GetEffectiveSize() const { return m_effectiveSize; }
    float GetRequestedSize() const { return m_size; }
    size_t GetLineCount() const { return m_lines.size(); }
    const TextLine& GetLine(size_t i) const { return *m_lines[i]; }
    IntegerBounds GetIntegerBounds();
    InkBox GetBounds();
    InkBox GetShadowBounds();
    bool IsDirty() const { return m_dirty; }

private:
    void Layout();
    void PlaceAndClip();
    void ApplyLineColours(TextLine& line) const;
    void Recolour(bool immediate);
    InkBox UnionOfLayer(int layer);
    void DrawLines(const float* transform, float scaleX, float scaleY, float degrees, float originX,
                   float originY);

    bool m_dirty = true;
    bool m_place = false;
    std::vector<std::unique_ptr<TextLine>> m_lines;
    float m_offsetX = 0.0f, m_offsetY = 0.0f;
    Vector3 m_shadowOffset;
    float m_boxWidth = 0.0f, m_boxHeight = 0.0f;
    int m_maxLines = 0;
    bool m_noWrap = false;
    uint32_t m_alignment = 0;
    AsciiString m_rawText;
    AsciiString m_text;
    Vector3 m_position;
    int m_letterSpacing = 0;
    int m_lineGap = 0;
    float m_size = 12.0f;
    Font* m_font = nullptr;
    float m_strokeSize = 0.0f;
    int m_strokeColourMode = 1;
    Colour m_strokeColours[3] = {kColourWhite, kColourWhite, kColourWhite};
    float m_glowSize = 0.0f;
    Colour m_glowColour = kColourWhite;
    float m_shadowSize = 0.0f;
    Colour m_shadowColour = kColourWhite;
    int m_shadowMode = 0;
    Colour m_colours[4] = {kColourWhite, kColourWhite, kColourWhite, kColourWhite};
    int m_colourMode = 1;
    bool m_fourColour = false;
    bool m_clipRectangleOn = false;
    float m_clipRectangle[4] = {0, 0, 0, 0};
    bool m_clipToOwnBox = false;
    bool m_clipPolygonOn = false;
    ClipPlanes m_clipPolygon;
    ClipPlanes m_shadowClipPolygon;
    bool m_hasShadowPolygon = false;
    float m_bevelSize = 0.0f, m_bevelSoftness = 0.0f, m_bevelAzimuth = 0.0f, m_bevelElevation = 0.0f;
    Colour m_bevelLight, m_bevelShade;
    float m_curveRadius = 0.0f;
    std::vector<AsciiString> m_lineTexts;
    std::vector<int> m_lineStarts;
    float m_effectiveSize = 12.0f;
    std::vector<int> m_sizeLadder;
    bool m_hasSizeLadder = false;
    bool m_firstLineOnTop = false;
    std::unique_ptr<TextMarkup> m_markup;
    int m_markupMode = 0;
    std::map<AsciiString, Colour, AsciiStringLess> m_namedColours;
};

// The colour text blocks take as their bevel colours until told otherwise.
void SetTextBlockDefaultColour(const Colour& colour);
const Colour& GetTextBlockDefaultColour();

}  // namespace Gantry
