// What the text component needs of the renderer's text objects: a laid-out
// block of lines and a text set along an arc. The renderer's text classes
// stand behind a factory installed at start-up; without one no text is built.
// Bounds and clip polygons are in the text's own space as the component sees
// it: x to the right, y downwards, the origin at the top left of the text
// area.
#pragma once

#include <cstdint>

#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/render/Matrix4.h"
#include "engine/ui/UIEnums.h"
#include "engine/ui/UIVertexList.h"

namespace Gantry {

class ITextBlock {
public:
    virtual ~ITextBlock() = default;
    // Setters store and mark a new layout only when a value changed.
    virtual void SetText(const char* text) = 0;
    virtual void SetFontSize(float size) = 0;
    virtual void SetHorizontalSpacing(int32_t spacing) = 0;
    virtual void SetNoWrap() = 0;
    virtual void SetMarkupMode(int32_t mode) = 0;
    virtual void AddTagColour(const char* name, const Colour& colour) = 0;
    virtual void SetStroke(float size, const Colour& colour) = 0;
    virtual void SetSoftShadow(float size, const Colour& colour, const Vector3& offset, int32_t style) = 0;
    virtual void SetInnerGlow(float size, const Colour& colour) = 0;
    virtual void SetBevel(float size, float depth, float azimuth, float zenith, const Colour& light,
                          const Colour& shade) = 0;
    // Immediate: recolour the laid-out glyphs without a new layout.
    virtual void SetColour(const Colour& colour, bool immediate) = 0;
    virtual void SetGradient(const Colour& first, const Colour& second, bool immediate) = 0;
    virtual void SetMetallicGradient(const Colour* four, bool immediate) = 0;
    virtual void SetAlpha(uint8_t alpha) = 0;
    virtual void ShrinkToHeight() = 0;
    virtual void Update() = 0;
    virtual int32_t GetLineCount() = 0;
    virtual float GetFirstLineHeight() = 0;
    virtual float GetLineAdvance() = 0;
    virtual UIRect GetBounds() = 0;
    // Where the shadow would lie without its offset.
    virtual UIRect GetShadowBounds() = 0;
    // Null polygons clear clipping. The shadow's polygon comes moved back by
    // the shadow offset, as its bounds do.
    virtual void SetClipPolygons(const UIVertexList* text, const UIVertexList* shadow) = 0;
    // The model takes the block's own y-up space into the UI world with its
    // y axis mirrored.
    virtual void Draw(const Matrix4& model) = 0;
};

class IArcText {
public:
    virtual ~IArcText() = default;
    virtual void SetText(const char* text) = 0;
    virtual void SetColour(const Colour& colour) = 0;
    virtual void SetGradient(const Colour& first, const Colour& second) = 0;
    virtual void SetMetallicGradient(const Colour* four) = 0;
    virtual void SetAlpha(uint8_t alpha) = 0;
    // The circle's centre, in the UI world with y mirrored.
    virtual void SetPosition(const Vector3& position) = 0;
    // About the circle's centre, y downwards; null clears clipping.
    virtual void SetClipPolygon(const UIVertexList* polygon) = 0;
    virtual void Draw(float scaleX, float scaleY, float degrees, int32_t blendMode) = 0;
};

struct ArcTextStyle {
    float strokeSize = 0.0f;
    Colour strokeColour;
    float softShadowSize = 0.0f;
    Colour softShadowColour;
    float innerGlowSize = 0.0f;
    Colour innerGlowColour;
    int32_t dropShadowStyle = 0;
};

class TextObjectFactory {
public:
    virtual ~TextObjectFactory() = default;
    virtual bool IsFontAvailable(const char* fontName) = 0;
    virtual ITextBlock* CreateTextBlock(const char* fontName, float size, int32_t wrapWidth,
                                        int32_t wrapHeight, int32_t alignFlags, int32_t maxLines,
                                        int32_t lineSpacing) = 0;
    virtual IArcText* CreateArcText(const char* fontName, const char* text, float size, const Colour& colour,
                                    int32_t spacing, float radius, const ArcTextStyle& style) = 0;
    // The width of the text set in one line.
    virtual float MeasureText(const char* fontName, const char* text, float size, int32_t spacing) = 0;
    // After a text is drawn the renderer's model transforms go back to identity.
    virtual void ResetModelTransforms() {}
};

TextObjectFactory* GetTextObjectFactory();
void SetTextObjectFactory(TextObjectFactory* factory);

}  // namespace Gantry
