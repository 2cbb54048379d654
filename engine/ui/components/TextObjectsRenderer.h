// The text component's text objects made of the renderer's text blocks: a
// block of lines, and a one-line block bent along a circle for arc text.
// The component works in a y-down space; the blocks lay out with y upwards,
// so positions, bounds and clip edges are mirrored here at the seam.
#pragma once

#include <map>

#include "engine/render/TextBlock.h"
#include "engine/ui/components/TextObjects.h"

namespace Gantry {

class TextBlockObject final : public ITextBlock {
public:
    TextBlockObject(Font* font, float size, int32_t wrapWidth, int32_t wrapHeight, int32_t alignFlags,
                    int32_t maxLines, int32_t lineSpacing);

    void SetText(const char* text) override;
    void SetFontSize(float size) override;
    void SetHorizontalSpacing(int32_t spacing) override;
    void SetNoWrap() override;
    void SetMarkupMode(int32_t mode) override;
    void AddTagColour(const char* name, const Colour& colour) override;
    void SetStroke(float size, const Colour& colour) override;
    void SetSoftShadow(float size, const Colour& colour, const Vector3& offset, int32_t style) override;
    void SetInnerGlow(float size, const Colour& colour) override;
    void SetBevel(float size, float depth, float azimuth, float zenith, const Colour& light,
                  const Colour& shade) override;
    void SetColour(const Colour& colour, bool immediate) override;
    void SetGradient(const Colour& first, const Colour& second, bool immediate) override;
    void SetMetallicGradient(const Colour* four, bool immediate) override;
    void SetAlpha(uint8_t alpha) override;
    void ShrinkToHeight() override;
    void Update() override;
    int32_t GetLineCount() override;
    float GetFirstLineHeight() override;
    float GetLineAdvance() override;
    UIRect GetBounds() override;
    UIRect GetShadowBounds() override;
    void SetClipPolygons(const UIVertexList* text, const UIVertexList* shadow) override;
    void Draw(const Matrix4& model) override;

    TextBlock& GetBlock() { return m_block; }

private:
    // Tag colours arrive one by one; the block takes them all at once.
    void FlushTagColours();

    TextBlock m_block;
    std::map<AsciiString, Colour, AsciiStringLess> m_tagColours;
    bool m_tagsPending = false;
    int32_t m_spacing = 0;
    float m_requestedSize = 0.0f;
    bool m_shrinks = false;
    AsciiString m_fittedText;
    float m_fittedFrom = -1.0f;
    Vector3 m_shadowOffset;
    bool m_clipOn = false;
    bool m_hasShadowPlanes = false;
    ClipPlanes m_textPlanes, m_shadowPlanes;
};

class ArcText final : public IArcText {
public:
    ArcText(Font* font, const char* text, float size, const Colour& colour, int32_t spacing, float radius,
            const ArcTextStyle& style);

    void SetText(const char* text) override;
    void SetColour(const Colour& colour) override;
    void SetGradient(const Colour& first, const Colour& second) override;
    void SetMetallicGradient(const Colour* four) override;
    void SetAlpha(uint8_t alpha) override;
    void SetPosition(const Vector3& position) override;
    void SetClipPolygon(const UIVertexList* polygon) override;
    void Draw(float scaleX, float scaleY, float degrees, int32_t blendMode) override;

    TextBlock& GetBlock() { return m_block; }

private:
    TextBlock m_block;
    Vector3 m_position;
    bool m_clipOn = false;
    ClipPlanes m_clip;  // about the circle's centre, y upwards
    ClipPlanes m_clipGiven;
    float m_clipLineX = 0.0f, m_clipLineY = 0.0f;
};

// Fonts through the process-wide font manager; nothing is built while it is
// not initialised or the font file cannot be loaded.
class RendererTextObjects final : public TextObjectFactory {
public:
    static RendererTextObjects& GetInstance();

    bool IsFontAvailable(const char* fontName) override;
    ITextBlock* CreateTextBlock(const char* fontName, float size, int32_t wrapWidth, int32_t wrapHeight,
                                int32_t alignFlags, int32_t maxLines, int32_t lineSpacing) override;
    IArcText* CreateArcText(const char* fontName, const char* text, float size, const Colour& colour,
                            int32_t spacing, float radius, const ArcTextStyle& style) override;
    float MeasureText(const char* fontName, const char* text, float size, int32_t spacing) override;
    void ResetModelTransforms() override;

private:
    Font* LoadedFont(const char* fontName);
};

// Planes of a polygon given in a y-down space, for a block laid out y-up.
ClipPlanes MakeMirroredTextClipPlanes(const UIVertexList& polygon);

}  // namespace Gantry
