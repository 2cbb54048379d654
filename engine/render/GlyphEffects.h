// CPU effects on a glyph's working image: stroke, blur, glow and bevel. The
// working image holds 16-bit pixels, coverage x 256 + 255.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Gantry {

struct GlyphEffect {
    enum Kind : int32_t { kNone = 0, kStroke = 1, kBlur = 2, kGlow = 3, kBevel = 4 };
    int32_t kind = kNone;
    float parameters[4] = {0, 0, 0, 0};

    static GlyphEffect Stroke(float radius);
    static GlyphEffect Blur(float radius);
    static GlyphEffect Glow(float radius);
    // Angles are brought into [0, 2 pi).
    static GlyphEffect Bevel(float size, float softness, float azimuth, float elevation);
};

struct GlyphEdge {
    uint16_t x, y, value;
};

void FindGlyphEdges(std::vector<GlyphEdge>& edges, const uint16_t* image, int width, int height);

// The round stamps a stroke is drawn with: 64 variants by edge coverage.
class StrokeStampCache {
public:
    void Reserve(int radius);
    void Stamp(const GlyphEdge& edge, uint16_t* image, int width, int height);
    int GetSize() const { return m_size; }
    uint64_t GetBuiltMask() const { return m_built; }

private:
    int m_size = 0;
    uint64_t m_built = 0;
    std::vector<uint8_t> m_buffer;
};

// Products of blur weights with every byte value, per radius.
class BlurKernelCache {
public:
    // The weights of offsets -reach..reach of a kernel of the given radius,
    // each scaled by 0..255; the weights are divided by the sum over the whole
    // radius. An image reaches no further than its own size, so neither does
    // the table.
    const std::vector<float>& Get(int radius, int reach);

private:
    std::map<std::pair<int, int>, std::vector<float>> m_kernels;
};

// The per-font state the effects reuse between glyphs.
struct GlyphEffectCaches {
    std::vector<GlyphEdge> edges;
    StrokeStampCache stamps;
    BlurKernelCache kernels;

    GlyphEffectCaches() { edges.reserve(1024); }
};

void ApplyStroke(GlyphEffectCaches& caches, uint16_t* image, int width, int height, int radius);
void ApplyBlur(GlyphEffectCaches& caches, uint16_t* image, int width, int height, int radius);
void ApplyGlow(GlyphEffectCaches& caches, uint16_t* image, int width, int height, int radius);
void ApplyBevel(GlyphEffectCaches& caches, uint16_t* image, int width, int height, const float parameters[4]);

}  // namespace Gantry
