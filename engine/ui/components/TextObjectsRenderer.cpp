/*
 * Builds the text component's blocks and arc texts on the renderer's TextBlock and translates
 * between y-down component space and y-up layout. The factory finds a loaded font, sets the
 * default text colour and hands out a new object, or null without a font. TextBlockObject gathers
 * tag colours and flushes them before text, fitting, layout or drawing; its measuring calls run
 * the layout first. Bounds leave mirrored, and clip polygons become mirrored planes that reach the
 * block when they differ from the last ones. ArcText holds its planes back until Draw, when the
 * first line's origin is known.
 */
#include "engine/ui/components/TextObjectsRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/MatrixStack.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/TextClipPolygon.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

// Moves the polygon the planes bound by (dx, dy).
void MovePlanes(ClipPlanes& planes, float dx, float dy) {
    // The edge lies where nx * x + ny * y equals d, so normal (1, 0) with d 10, moved by (5, 7),
    // gets d 15.
    for (ClipPlane& p : planes) p.d += p.nx * dx + p.ny * dy;
}

// The block's y-up box as a rectangle in the component's y-down text space.
UIRect Mirrored(const InkBox& box) {
    // Negating y swaps the ends, so maxY gives the top: ink from y -30 to -10 comes out as top 10,
    // bottom 30.
    return {box.minX, -box.maxY, box.maxX, -box.minY};
}

}  // namespace

// The distance d needs no change: a point (x, y) becomes (x, -y), and with ny negated as well the
// product ny * y stays the same.
ClipPlanes MakeMirroredTextClipPlanes(const UIVertexList& polygon) {
    ClipPlanes planes = MakeTextClipPlanes(polygon);
    // Mirroring y turns the loop round; negating the normal's y keeps the
    // inside on the positive side.
    for (ClipPlane& p : planes) p.ny = -p.ny;
    return planes;
}

// ---------------------------------------------------------------------------

TextBlockObject::TextBlockObject(Font* font, float size, int32_t wrapWidth, int32_t wrapHeight,
                                 int32_t alignFlags, int32_t maxLines, int32_t lineSpacing)
    : m_block(font, size, static_cast<float>(wrapWidth), static_cast<float>(wrapHeight),
              static_cast<uint32_t>(alignFlags), maxLines < 1 ? 0 : maxLines, lineSpacing),
      m_spacing(FontManager::GetInstance().DefaultLetterSpacing),
      m_requestedSize(size) {}

// The map is handed over whole and not emptied, so a colour added later goes out together with the
// earlier ones.
void TextBlockObject::FlushTagColours() {
    if (!m_tagsPending) return;
    m_tagsPending = false;
    m_block.SetNamedColours(m_tagColours);
}

void TextBlockObject::SetText(const char* text) {
    FlushTagColours();
    m_block.SetText(text);
}

void TextBlockObject::SetFontSize(float size) {
    // Stored even when the block is not resized, since ShrinkToHeight compares it with the size of
    // the last fit to decide on a new one.
    m_requestedSize = size;
    // A block that shrinks to its height keeps the fitted size until the next fit.
    if (!m_shrinks) m_block.SetSize(size);
}

void TextBlockObject::SetHorizontalSpacing(int32_t spacing) {
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    m_block.SetLetterSpacing(spacing);
}

void TextBlockObject::SetNoWrap() {
    m_block.SetNoWrap();
}

void TextBlockObject::SetMarkupMode(int32_t mode) {
    m_block.SetMarkupMode(mode);
}

void TextBlockObject::AddTagColour(const char* name, const Colour& colour) {
    m_tagColours[AsciiString(name)] = colour;
    m_tagsPending = true;
}

void TextBlockObject::SetStroke(float size, const Colour& colour) {
    m_block.SetStroke(size, colour);
}

void TextBlockObject::SetSoftShadow(float size, const Colour& colour, const Vector3& offset, int32_t style) {
    m_shadowOffset = offset;
    m_block.SetShadow(size, colour, offset, style);
}

void TextBlockObject::SetInnerGlow(float size, const Colour& colour) {
    m_block.SetGlow(size, colour);
}

void TextBlockObject::SetBevel(float size, float depth, float azimuth, float zenith, const Colour& light,
                               const Colour& shade) {
    m_block.SetBevel(size, depth, azimuth, zenith, light, shade);
}

void TextBlockObject::SetColour(const Colour& colour, bool immediate) {
    m_block.SetColour(colour, immediate);
}

void TextBlockObject::SetGradient(const Colour& first, const Colour& second, bool immediate) {
    m_block.SetGradient2(first, second, immediate);
}

void TextBlockObject::SetMetallicGradient(const Colour* four, bool immediate) {
    m_block.SetGradient4(four, immediate);
}

void TextBlockObject::SetAlpha(uint8_t alpha) {
    m_block.SetAlpha(alpha);
}

void TextBlockObject::ShrinkToHeight() {
    FlushTagColours();
    m_shrinks = true;
    // Fitting is repeated when the text or the requested size differs from the last fit.
    // m_fittedFrom starts at -1, so the first call with a real size does fit.
    if (m_fittedFrom == m_requestedSize && m_fittedText == m_block.GetText()) return;
    // Fitting starts from the requested size, so a shorter text grows back.
    m_block.SetSize(m_requestedSize);
    m_block.FitSizeToHeight();
    // The size asked for is kept, not the fitted one: after 40 was shrunk to 28, a call with the
    // same text compares 40 with 40 and returns.
    m_fittedFrom = m_requestedSize;
    m_fittedText = AsciiString(m_block.GetText());
}

void TextBlockObject::Update() {
    FlushTagColours();
    m_block.Update();
}

int32_t TextBlockObject::GetLineCount() {
    Update();
    return static_cast<int32_t>(m_block.GetLineCount());
}

float TextBlockObject::GetFirstLineHeight() {
    Update();
    return m_block.GetFirstLineHeight();
}

float TextBlockObject::GetLineAdvance() {
    Update();
    // The lines are placed whole pixels apart.
    return std::trunc(m_block.GetLineHeight());
}

UIRect TextBlockObject::GetBounds() {
    Update();
    return Mirrored(m_block.GetBounds());
}

UIRect TextBlockObject::GetShadowBounds() {
    Update();
    // The offset is taken off while the box is still y-up, before mirroring. With an offset y of
    // -3, a shadow from -33 to -13 goes back to -30 to -10 and is returned as 10 to 30.
    InkBox box = m_block.GetShadowBounds();
    box.minX -= m_shadowOffset.x, box.maxX -= m_shadowOffset.x;
    box.minY -= m_shadowOffset.y, box.maxY -= m_shadowOffset.y;
    return Mirrored(box);
}

void TextBlockObject::SetClipPolygons(const UIVertexList* text, const UIVertexList* shadow) {
    // Without a text polygon the shadow's is ignored and both are cleared; m_clipOn spares the
    // block a repeated clear.
    if (!text) {
        if (m_clipOn) m_block.SetClipPolygon(nullptr, nullptr);
        m_clipOn = false;
        return;
    }
    ClipPlanes textPlanes = MakeMirroredTextClipPlanes(*text);
    ClipPlanes shadowPlanes;
    if (shadow) {
        // Given where the shadow would lie without its offset; the block
        // clips the shadow where it is drawn.
        shadowPlanes = MakeMirroredTextClipPlanes(*shadow);
        // The planes are y-up by now, as the offset is, so it is added unmirrored. This undoes the
        // subtraction in GetShadowBounds.
        MovePlanes(shadowPlanes, m_shadowOffset.x, m_shadowOffset.y);
    }
    // Re-clipping every glyph is costly: only when the edges moved.
    if (m_clipOn && (shadow != nullptr) == m_hasShadowPlanes && textPlanes == m_textPlanes &&
        shadowPlanes == m_shadowPlanes)
        return;
    m_block.SetClipPolygon(&textPlanes, shadow ? &shadowPlanes : nullptr);
    m_textPlanes.swap(textPlanes);
    m_shadowPlanes.swap(shadowPlanes);
    // Kept beside the planes because a null shadow polygon and one that gives no planes would both
    // leave an empty list.
    m_hasShadowPlanes = shadow != nullptr;
    m_clipOn = true;
}

void TextBlockObject::Draw(const Matrix4& model) {
    FlushTagColours();
    // The model takes y-up text into a y-mirrored world; mirroring once more
    // lands it in the UI's y-down world.
    float transform[16];
    std::memcpy(transform, model.m, sizeof(transform));
    Matrix4::ApplyScale(transform, 1.0f, -1.0f, 1.0f);
    m_block.DrawTransformed(transform);
}

// ---------------------------------------------------------------------------

ArcText::ArcText(Font* font, const char* text, float size, const Colour& colour, int32_t spacing,
                 float radius, const ArcTextStyle& style)
    : m_block(font, size, 0.0f, 0.0f, kAlignBaseline, 0, 0) {
    m_block.SetNoWrap();
    m_block.SetLetterSpacing(spacing);
    m_block.SetCurveRadius(radius);
    m_block.SetText(text);
    // Not immediate, unlike the later setters: no glyphs are laid out yet that could be
    // recoloured.
    m_block.SetColour(colour, false);
    m_block.SetStroke(style.strokeSize, style.strokeColour);
    // Any drop-shadow style but the plain soft one is a hard shadow.
    m_block.SetShadow(style.softShadowSize, style.softShadowColour, Vector3{},
                      style.dropShadowStyle != 0 ? 1 : 0);
    m_block.SetGlow(style.innerGlowSize, style.innerGlowColour);
}

void ArcText::SetText(const char* text) {
    m_block.SetText(text);
}

void ArcText::SetColour(const Colour& colour) {
    m_block.SetColour(colour, true);
}

void ArcText::SetGradient(const Colour& first, const Colour& second) {
    m_block.SetGradient2(first, second, true);
}

void ArcText::SetMetallicGradient(const Colour* four) {
    m_block.SetGradient4(four, true);
}

void ArcText::SetAlpha(uint8_t alpha) {
    m_block.SetAlpha(alpha);
}

void ArcText::SetPosition(const Vector3& position) {
    m_position = position;
}

void ArcText::SetClipPolygon(const UIVertexList* polygon) {
    if (!polygon) {
        if (m_clipOn) m_block.SetClipPolygon(nullptr, nullptr);
        m_clipOn = false;
        m_clipGiven.clear();
        return;
    }
    // Only stored here: the planes are about the circle's centre, and Draw must first lay out the
    // text to know where that lies in the block.
    m_clip = MakeMirroredTextClipPlanes(*polygon);
}

void ArcText::Draw(float scaleX, float scaleY, float degrees, int32_t) {
    m_block.Update();
    if (m_block.GetLineCount() == 0) return;
    // The circle's centre is the first line's origin; the block places that
    // line away from its own origin, which the transform takes back.
    const float lineX = m_block.GetLine(0).x, lineY = m_block.GetLine(0).y;
    if (!m_clip.empty()) {
        // Re-clipping every glyph is costly: only when the edges moved.
        if (!m_clipOn || m_clip != m_clipGiven || lineX != m_clipLineX || lineY != m_clipLineY) {
            // A copy is moved, so that m_clip stays about the centre and can be compared next
            // time. An edge with normal (1, 0) and d -50 gets d 70 for a line at x 120. The line's
            // origin is compared too, as a new layout may shift it under an unchanged polygon.
            ClipPlanes planes = m_clip;
            MovePlanes(planes, lineX, lineY);
            // The constructor gives the shadow no offset, so the same planes serve text and
            // shadow.
            m_block.SetClipPolygon(&planes, &planes);
            m_clipGiven = m_clip;
            m_clipLineX = lineX, m_clipLineY = lineY;
            m_clipOn = true;
        }
        // Used up by this draw. A later draw without a new polygon skips this step and leaves the
        // block's clipping as it is.
        m_clip.clear();
    }
    float m[16];
    Matrix4::Identity(m);
    // The order matters: the circle's centre goes to the origin first, so that scaling and
    // rotation turn about it, and the position is added afterwards so that it is neither scaled
    // nor rotated. With a position of (300, -200) the centre ends at (300, 200) after the last
    // mirroring.
    m[12] = -lineX;
    m[13] = -lineY;
    Matrix4::ApplyScale(m, scaleX, scaleY, 1.0f);
    const float radians = degrees * 0.017453292f;
    Matrix4::ApplyRotationZ(m, std::sin(radians), std::cos(radians));
    m[12] += m_position.x;
    m[13] += m_position.y;
    m[14] += m_position.z;
    // The position is in the y-mirrored world; the UI's world has y downwards.
    Matrix4::ApplyScale(m, 1.0f, -1.0f, 1.0f);
    m_block.DrawTransformed(m);
}

// ---------------------------------------------------------------------------

RendererTextObjects& RendererTextObjects::GetInstance() {
    static RendererTextObjects instance;
    return instance;
}

// The common gate for creating and measuring: an uninitialised manager, a null or empty name, a
// missing file and a failed load all give null.
Font* RendererTextObjects::LoadedFont(const char* fontName) {
    FontManager& fonts = FontManager::GetInstance();
    if (!fonts.IsInitialised() || !fontName || !*fontName) return nullptr;
    // Asked before creating: a font made from a missing file would count as available.
    if (!fonts.IsFontAvailable(fontName)) return nullptr;
    Font* font = fonts.GetOrCreateFont(fontName);
    return font && font->IsLoaded() ? font : nullptr;
}

bool RendererTextObjects::IsFontAvailable(const char* fontName) {
    return LoadedFont(fontName) != nullptr;
}

ITextBlock* RendererTextObjects::CreateTextBlock(const char* fontName, float size, int32_t wrapWidth,
                                                 int32_t wrapHeight, int32_t alignFlags, int32_t maxLines,
                                                 int32_t lineSpacing) {
    Font* font = LoadedFont(fontName);
    if (!font) return nullptr;
    SetTextBlockDefaultColour(UIManager::GetInstance().GetUIDefaultColour());
    // Nothing here keeps the object, so deleting it is up to the caller.
    return new TextBlockObject(font, size, wrapWidth, wrapHeight, alignFlags, maxLines, lineSpacing);
}

IArcText* RendererTextObjects::CreateArcText(const char* fontName, const char* text, float size,
                                             const Colour& colour, int32_t spacing, float radius,
                                             const ArcTextStyle& style) {
    Font* font = LoadedFont(fontName);
    if (!font) return nullptr;
    SetTextBlockDefaultColour(UIManager::GetInstance().GetUIDefaultColour());
    return new ArcText(font, text, size, colour, spacing, radius, style);
}

float RendererTextObjects::MeasureText(const char* fontName, const char* text, float size, int32_t spacing) {
    Font* font = LoadedFont(fontName);
    if (!font || !text) return 0.0f;
    float widest = 0.0f;
    AsciiString rest(text);
    while (!rest.IsEmpty()) {
        AsciiString line = rest, remainder;
        float width = 0.0f;
        TakeLine(*font, line, remainder, size, spacing, -1.0f, &width, nullptr, nullptr);
        // The result is the widest line, not the sum: lines of 80 and 120 give 120.
        widest = std::max(widest, width);
        // A remainder that did not get shorter would keep the loop running for ever.
        if (remainder.Length() >= rest.Length()) break;
        rest = remainder;
    }
    return widest;
}

void RendererTextObjects::ResetModelTransforms() {
    MatrixStack& stack = MatrixStack::GetInstance();
    // Drawing a text leaves its own transform behind, so the world matrix is reset and uploaded
    // for what is drawn next.
    stack.ResetWorld();
    stack.Upload(1);
}

}  // namespace Gantry
