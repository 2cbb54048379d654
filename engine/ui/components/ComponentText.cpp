/*
 * Shows a string as a laid-out block of lines or, when the radius is not zero, as text along an
 * arc. Both kinds of text object come from one shared factory, and each rebuild drops both before
 * making at most one. Property changes mostly just raise flags, which UpdateLayout works off while
 * the component is on screen, in a fixed order: rebuild, text, colours, placement. Placement
 * brings the clip polygon into the text's own space and decides whether Draw has anything to show.
 * Draw then uses the same offsets as placement, so clipping and picture agree.
 */
#include "engine/ui/components/ComponentText.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/math/MathUtil.h"
#include "engine/core/text/StringTable.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentScreen.h"

namespace Gantry {

namespace {

// Not owned: nothing here deletes it, so whoever sets it must keep it alive. While it is null
// CanLayOut refuses and no text object is made.
TextObjectFactory* g_textFactory = nullptr;

constexpr Colour kWhiteOpaque(255, 255, 255, 255);

// The position may equal the text's length, which simply fails to match, but must not exceed it,
// or compare throws. ParseAlignment keeps to this by moving on only past a word it has just
// matched.
bool StartsWith(const std::string& text, size_t at, const char* word) {
    return text.compare(at, std::strlen(word), word) == 0;
}

// The side of the polygon's edges the four corners lie on: 1 inside, 2
// outside, 0 straddling.
int32_t ClassifyRect(const UIRect& r, const UIVertexList& polygon) {
    // No polygon means nothing cuts the rectangle, so it counts as inside.
    if (polygon.empty()) return 1;
    const float xs[4] = {r.x0, r.x1, r.x1, r.x0};
    const float ys[4] = {r.y0, r.y0, r.y1, r.y1};
    bool allInside = true;
    for (UIPolygonEdgeIterator edge(polygon); edge.Valid(); edge.Next()) {
        // A corner lying on the edge, within the tolerance, is counted on both sides. Distances 0,
        // 0, 5, 5 give inner 4 and outer 2, so a rectangle that touches the edge from within is
        // not taken for straddling.
        int inner = 0, outer = 0;
        for (int i = 0; i < 4; ++i) {
            float d = edge.Distance(xs[i], ys[i]);
            if (d >= -0.00001f) ++inner;
            if (d <= 0.00001f) ++outer;
        }
        // One edge with the whole rectangle beyond it is enough for outside: distances -5, -5, 0,
        // 0 give outer 4 and inner 2. The test on inner keeps a rectangle lying flat on the edge,
        // which scores 4 both ways, from being dropped.
        if (outer == 4 && inner != 4) return 2;
        if (inner != 4) allInside = false;
    }
    // A rectangle past a corner of the polygon may not be wholly beyond any single edge. It then
    // comes out as 0 and is clipped, which costs time but hides nothing by mistake.
    return allInside ? 1 : 0;
}

}  // namespace

TextObjectFactory* GetTextObjectFactory() {
    return g_textFactory;
}

// Only stores the pointer. Components keep the text objects they already have until their next
// rebuild.
void SetTextObjectFactory(TextObjectFactory* factory) {
    g_textFactory = factory;
}

const ComponentTypeInfo& ComponentText::StaticTypeInfo() {
    // Built on the first call, and it fetches the parent's info the same way, so the order in
    // which source files are initialised does not matter.
    static const ComponentTypeInfo info{"ComponentText", kComponentTextTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

// Delegates so that a derived type can pass its own type info to the other constructor and still
// get all the properties.
ComponentText::ComponentText() : ComponentText(StaticTypeInfo()) {}

ComponentText::ComponentText(const ComponentTypeInfo& typeInfo) : ComponentVisual(typeInfo) {
    m_bUsesClippedQuad = true;
    // The returned pointers are kept because OnPropertyChanged tells the properties apart by
    // comparing addresses.
    m_pText = stringProperties_.GetOrCreate("text", AsciiString());
    m_pRadius = floatProperties_.GetOrCreate("radius", 0.0f);
    m_pFontName = stringProperties_.GetOrCreate("fontName", AsciiString());
    m_pFontSize = floatProperties_.GetOrCreate("fontSize", 1.0f);
    m_pMaxLines = intProperties_.GetOrCreate("maxLines", 1);
    m_pInsideColour = colourProperties_.GetOrCreate("insideColour", kWhiteOpaque);
    m_pOutsideColour = colourProperties_.GetOrCreate("outsideColour", kWhiteOpaque);
    m_pVerticalSpacing = intProperties_.GetOrCreate("verticalSpacing", 1);
    m_pHorizontalSpacing = intProperties_.GetOrCreate("horizontalSpacing", 1);
    m_pDropShadowStyle = intProperties_.GetOrCreate("dropShadowStyle", 0);
    m_pStrokeSize = floatProperties_.GetOrCreate("strokeSize", 1.0f);
    m_pStrokeColour = colourProperties_.GetOrCreate("strokeColour", kWhiteOpaque);
    m_pSoftShadowSize = floatProperties_.GetOrCreate("softShadowSize", 1.0f);
    m_pSoftShadowColour = colourProperties_.GetOrCreate("softShadowColour", kWhiteOpaque);
    m_pSoftShadowOffset = vector3Properties_.GetOrCreate("softShadowOffset", Vector3{});
    m_pInnerGlowSize = floatProperties_.GetOrCreate("innerGlowSize", 0.0f);
    m_pInnerGlowColour = colourProperties_.GetOrCreate("innerGlowColour", kWhiteOpaque);
    m_pBevelEnabled = boolProperties_.GetOrCreate("bevelEnabled", false);
    m_pBevelSize = floatProperties_.GetOrCreate("bevelSize", 0.0f);
    m_pBevelDepth = floatProperties_.GetOrCreate("bevelDepth", 0.0f);
    m_pBevelAzimuth = floatProperties_.GetOrCreate("bevelAzimuth", 0.0f);
    m_pBevelZenith = floatProperties_.GetOrCreate("bevelZenith", 0.0f);
    m_pBevelColourA = colourProperties_.GetOrCreate("bevelColourA", kWhiteOpaque);
    m_pBevelColourB = colourProperties_.GetOrCreate("bevelColourB", kWhiteOpaque);
    m_pAlignment = stringProperties_.GetOrCreate("alignment", AsciiString());
    m_pLocaliseText = boolProperties_.GetOrCreate("localiseText", false);
    m_pUseGradient = boolProperties_.GetOrCreate("useGradient", false);
    m_pClip = stringProperties_.GetOrCreate("clip", AsciiString());
    m_pConfineToHeight = boolProperties_.GetOrCreate("confineToHeight", false);
    m_pMaxArcDegrees = intProperties_.GetOrCreate("MaxArcDegrees", 153);
    m_pUseMetallicGradient = boolProperties_.GetOrCreate("useMetallicGradient", false);
    m_pMetallic[0] = colourProperties_.GetOrCreate("metallicColourA", kWhiteOpaque);
    m_pMetallic[1] = colourProperties_.GetOrCreate("metallicColourB", kWhiteOpaque);
    m_pMetallic[2] = colourProperties_.GetOrCreate("metallicColourC", kWhiteOpaque);
    m_pMetallic[3] = colourProperties_.GetOrCreate("metallicColourD", kWhiteOpaque);
    m_pMarginsTop = intProperties_.GetOrCreate("marginsTop", 0);
    m_pMarginsBottom = intProperties_.GetOrCreate("marginsBottom", 0);
    m_pMarginsLeft = intProperties_.GetOrCreate("marginsLeft", 0);
    m_pMarginsRight = intProperties_.GetOrCreate("marginsRight", 0);
    m_pAlignToFontMeshBounds =
        boolProperties_.GetOrCreate("alignToFontMeshBounds", GetDefaultBoolPropertyValue());
    m_pColourisation = stringProperties_.GetOrCreate("colourisation", AsciiString());
    OnResetEvent.AddListener(this, &ComponentText::OnComponentReset);
}

ComponentText::~ComponentText() = default;

// Leaves the handled flag as it is. The rebuild itself waits for the next UpdateLayout with the
// component on screen.
void ComponentText::OnComponentReset(Component*, bool&) {
    m_bRebuildPending = true;
}

// Writes only the property. The text object gets the string later, when ApplyText or a rebuild
// reads it through GetDisplayText.
void ComponentText::SetContentString(const char* text) {
    m_pText->SetValue(AsciiString(text));
}

// Reads an optional vertical word followed directly by an optional horizontal one, and adds their
// codes: top 4, bottom 8, centre 12; left 1, right 2, centre 3, textbox 0x20. "TopLeft" gives 4 +
// 1 = 5 and "left" alone gives 1. A separator between the words stops the second from matching, so
// "top-left" gives just 4. Null is read as an empty string.
int32_t ComponentText::ParseAlignment(const char* text) {
    std::string s(text ? text : "");
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int32_t vertical = 0;
    size_t at = 0;
    if (StartsWith(s, 0, "top")) {
        vertical = 4, at = 3;
    } else if (StartsWith(s, 0, "bottom")) {
        vertical = 8, at = 6;
    } else if (StartsWith(s, 0, "center") || StartsWith(s, 0, "centre")) {
        vertical = 12, at = 6;
    }
    if (StartsWith(s, at, "left")) return vertical + 1;
    if (StartsWith(s, at, "right")) return vertical + 2;
    if (StartsWith(s, at, "center") || StartsWith(s, at, "centre")) return vertical + 3;
    if (StartsWith(s, at, "textbox")) return vertical + 0x20;
    // With no word recognised the text is centred both ways, 12 + 3 = 15. A lone vertical word
    // leaves the horizontal bits at zero, so "center" gives 12, not 15.
    return vertical == 0 ? 15 : vertical;
}

// 1 keeps colour tags, 2 strips tags, and any other value of the property means plain text, 0.
// Only mode 1 makes RebuildText register the named colours.
int32_t ComponentText::MarkupMode() const {
    const AsciiString& mode = m_pColourisation->GetValue();
    if (mode == "Colourise") return 1;
    if (mode == "StripTagsOnly") return 2;
    return 0;
}

// A blank or unavailable font name, or a missing factory, leads to the manager's default font, so
// that a wrong name in the data need not leave the text blank.
AsciiString ComponentText::ResolveFontName() const {
    AsciiString trimmed = m_pFontName->GetValue().Trim();
    if (trimmed.IsEmpty() || !g_textFactory || !g_textFactory->IsFontAvailable(trimmed.CStr()))
        return UIManager::GetInstance().GetDefaultFontPath();
    return m_pFontName->GetValue();
}

// Needed even after ResolveFontName, because that returns the default font path without checking
// it.
bool ComponentText::CanLayOut(const AsciiString& font) const {
    return g_textFactory && !font.IsEmpty() && g_textFactory->IsFontAvailable(font.CStr());
}

AsciiString ComponentText::GetDisplayText() {
    const AsciiString& key = m_pText->GetValue();
    // Text that is not localised goes out exactly as stored; the upper-case option applies only to
    // strings found in a table.
    if (!m_pLocaliseText->GetValue() || key.IsEmpty()) return key;
    UIManager& ui = UIManager::GetInstance();
    StringTable* defaultTable = ui.GetDefaultStringTable();
    StringTable* table = nullptr;
    Component* screen = FindOwningScreen();
    if (screen) {
        BindableProperty<AsciiString>* name = screen->FindProperty<AsciiString>("stringtable");
        if (name && !name->GetValue().IsEmpty()) table = ui.FindStringTable(name->GetValue().CStr());
    }
    // Covers three cases alike: no owning screen, a screen that names no table, and a name the
    // manager does not know.
    if (!table) table = defaultTable;
    if (!table) return key;
    // A key that exists but has no text gives an empty string, not the missing-key marker below.
    if (const StringTable::KeyEntry* entry = table->Find(key.CStr())) {
        const StringTable::TextEntry* text = table->GetText(entry);
        AsciiString found(text && text->text ? text->text : "");
        return m_bUpperCase ? found.ToUpper() : found;
    }
    // The key is absent from the screen's table but present in the default one, so the label says
    // so on screen instead of quietly borrowing the text.
    if (defaultTable && defaultTable != table && defaultTable->Find(key.CStr()))
        return AsciiString("!! WRONG TABLE !!");
    // A key found in neither table is shown with a star in front: "HELLO" becomes "*HELLO".
    AsciiString missing("*");
    missing.Append(key);
    return missing;
}

// Scales each channel by the world colour and cuts off the fraction: 200 under a world value of
// 128 gives 100. A world value of 255 leaves the channel unchanged.
Colour ComponentText::Multiplied(const Colour& c) const {
    auto mix = [](uint8_t own, uint8_t world) {
        return static_cast<uint8_t>(static_cast<float>(own) * (static_cast<float>(world) / 255.0f));
    };
    return Colour(mix(c.r, m_worldColour.r), mix(c.g, m_worldColour.g), mix(c.b, m_worldColour.b),
                  mix(c.a, m_worldColour.a));
}

void ComponentText::RebuildText() {
    // Both objects go before the font check, so when no font can be used Draw finds neither and
    // shows nothing, not stale text.
    m_arcText.reset();
    m_textBlock.reset();
    AsciiString font = ResolveFontName();
    if (!CanLayOut(font)) return;
    m_fontName = font;
    m_snapshotFontSize = m_pFontSize->GetValue();
    // A screen file's size may be past what an int holds: the nearest end.
    m_snapshotWrapWidth = TruncToInt32(GetWidth() - static_cast<float>(m_pMarginsLeft->GetValue()) -
                                       static_cast<float>(m_pMarginsRight->GetValue()));
    // A height of 100 with margins of 10 and 5 leaves 85 for the lines.
    m_snapshotWrapHeight = TruncToInt32(GetHeight() - static_cast<float>(m_pMarginsTop->GetValue()) -
                                        static_cast<float>(m_pMarginsBottom->GetValue()));
    m_snapshotFlags = m_alignFlags;
    m_snapshotMaxLines = m_pMaxLines->GetValue();
    m_snapshotLineSpacing = m_pVerticalSpacing->GetValue();
    // Only this copy is altered; m_snapshotFlags keeps the full alignment for the 0x20 test below.
    // Centred both ways, 15 becomes 0x43: the horizontal 3 stays and the vertical 12 goes, since
    // GetTextOffset does the vertical shift.
    int32_t flags = m_snapshotFlags;
    // The lines are stacked from the top and this component aligns them.
    if (!m_pAlignToFontMeshBounds->GetValue()) flags = (flags & ~0x4C) | 0x40;
    m_textBlock.reset(g_textFactory->CreateTextBlock(m_fontName.CStr(), m_snapshotFontSize,
                                                     m_snapshotWrapWidth, m_snapshotWrapHeight, flags,
                                                     m_snapshotMaxLines, m_snapshotLineSpacing));
    if (!m_textBlock) return;
    int32_t markup = MarkupMode();
    m_textBlock->SetMarkupMode(markup);
    // The colours are registered before ApplyText, so the block already knows the names when the
    // tagged string arrives.
    if (markup == 1)
        for (const auto& [name, colour] : UIManager::GetInstance().GetNamedColours())
            m_textBlock->AddTagColour(name.CStr(), colour);
    m_textBlock->SetHorizontalSpacing(m_pHorizontalSpacing->GetValue());
    // 0x20 is the code ParseAlignment gives to textbox, whose lines are not to be wrapped.
    if (m_snapshotFlags & 0x20) m_textBlock->SetNoWrap();
    ApplyText();
    ApplyColours();
    ApplyEffects();
    // Runs after the text, colours and effects are all in, so that one pass covers them.
    m_textBlock->Update();
    if (markup != 0) m_textBlock->SetAlpha(m_worldColour.a);
    // The new block has not been given any clip polygons, so it must be placed even if the
    // component has not moved.
    m_bPlacementChanged = true;
}

void ComponentText::RebuildArcText() {
    m_arcText.reset();
    m_textBlock.reset();
    AsciiString font = ResolveFontName();
    if (!CanLayOut(font)) return;
    m_fontName = font;
    float r = m_pRadius->GetValue();
    float s = m_pFontSize->GetValue();
    int32_t h = m_pHorizontalSpacing->GetValue();
    AsciiString text = GetDisplayText();
    float w = g_textFactory->MeasureText(m_fontName.CStr(), text.CStr(), s, h);
    // The longest arc allowed, as degrees turned to radians times the radius. 153 degrees at
    // radius 100 gives about 267.
    float longest = static_cast<float>(m_pMaxArcDegrees->GetValue()) * 0.017453292f * std::fabs(r);
    // Text that is too long is shrunk to fit. A width of 534 against 267 gives k = 2, so size 40
    // becomes 20 and radius 100 becomes 120. If the limit is zero or less there is nothing to
    // divide by, and the text keeps its size.
    if (w > longest && longest > 0.0f) {
        float k = w / longest;
        float sign = r > 0.0f ? 1.0f : -1.0f;
        // Adds the lost font size to the radius, away from zero, so -100 becomes -120. This must
        // come before the size is divided, because it needs the original size.
        r += std::fabs(s - s / k) * sign;
        s /= k;
    }
    // Records the size in use, which may be smaller than the property; the property itself is not
    // touched.
    m_snapshotFontSize = s;
    // Arc text takes its effects at creation, as ApplyEffects serves only the block. A change to
    // one of them therefore needs a rebuild.
    ArcTextStyle style;
    style.strokeSize = m_pStrokeSize->GetValue();
    style.strokeColour = m_pStrokeColour->GetValue();
    style.softShadowSize = m_pSoftShadowSize->GetValue();
    style.softShadowColour = m_pSoftShadowColour->GetValue();
    style.innerGlowSize = m_pInnerGlowSize->GetValue();
    style.innerGlowColour = m_pInnerGlowColour->GetValue();
    style.dropShadowStyle = m_pDropShadowStyle->GetValue();
    m_arcText.reset(
        g_textFactory->CreateArcText(m_fontName.CStr(), text.CStr(), s, kWhiteOpaque, h, r, style));
    // The arc was created in plain white, so its real colours are set here.
    if (m_arcText) ApplyColours();
}

void ComponentText::ApplyText() {
    if (m_textBlock) {
        m_textBlock->SetText(GetDisplayText().CStr());
        // The size is set from the property again before any shrinking, so the fit for this string
        // does not start from the size left by the previous one.
        m_textBlock->SetFontSize(m_pFontSize->GetValue());
        if (m_pConfineToHeight->GetValue()) m_textBlock->ShrinkToHeight();
        SetGeometryDirty();
    } else if (m_arcText) {
        m_arcText->SetText(GetDisplayText().CStr());
    }
    // RebuildText comes through here as well, so a text change pending at that moment is settled
    // and UpdateLayout does not apply it twice.
    m_bTextChanged = false;
}

void ComponentText::ApplyEffects() {
    if (!m_textBlock) return;
    m_textBlock->SetStroke(m_pStrokeSize->GetValue(), m_pStrokeColour->GetValue());
    m_textBlock->SetSoftShadow(m_pSoftShadowSize->GetValue(), m_pSoftShadowColour->GetValue(),
                               m_pSoftShadowOffset->GetValue(), 0);
    m_textBlock->SetInnerGlow(m_pInnerGlowSize->GetValue(), m_pInnerGlowColour->GetValue());
    // Switching the bevel off is written out as zero sizes, so the result does not rest on the
    // block's defaults.
    if (m_pBevelEnabled->GetValue())
        m_textBlock->SetBevel(m_pBevelSize->GetValue(), m_pBevelDepth->GetValue(),
                              m_pBevelAzimuth->GetValue(), m_pBevelZenith->GetValue(),
                              m_pBevelColourA->GetValue(), m_pBevelColourB->GetValue());
    else
        m_textBlock->SetBevel(0.0f, 0.0f, 0.0f, 0.0f, kWhiteOpaque, kWhiteOpaque);
}

void ComponentText::ApplyColours() {
    // The plain gradient wins over the metallic one if both are enabled, and the single world
    // colour is used only when neither is.
    if (m_pUseGradient->GetValue()) {
        Colour first = Multiplied(m_pOutsideColour->GetValue());
        Colour second = Multiplied(m_pInsideColour->GetValue());
        // The two colours are made opaque because the world alpha is passed on separately, through
        // SetAlpha below.
        first.a = second.a = 255;
        if (m_textBlock) m_textBlock->SetGradient(first, second, true);
        if (m_arcText) m_arcText->SetGradient(first, second);
    } else if (m_pUseMetallicGradient->GetValue()) {
        Colour four[4];
        for (int i = 0; i < 4; ++i) four[i] = Multiplied(m_pMetallic[i]->GetValue());
        if (m_textBlock) m_textBlock->SetMetallicGradient(four, true);
        if (m_arcText) m_arcText->SetMetallicGradient(four);
    } else {
        if (m_textBlock) m_textBlock->SetColour(m_worldColour, true);
        if (m_arcText) m_arcText->SetColour(m_worldColour);
    }
    if (m_textBlock) m_textBlock->SetAlpha(m_worldColour.a);
    if (m_arcText) m_arcText->SetAlpha(m_worldColour.a);
    m_bColoursChanged = false;
}

// Gives the start of the text relative to the component's origin. Horizontally only the left
// margin counts, since the block aligns its lines within the wrap width. Vertically the shift is
// worked out here, unless the block was left to align itself to its mesh bounds.
Vector3 ComponentText::GetTextOffset() {
    float available = GetHeight() - static_cast<float>(m_pMarginsTop->GetValue()) -
                      static_cast<float>(m_pMarginsBottom->GetValue());
    float shift = 0.0f;
    if (!m_pAlignToFontMeshBounds->GetValue()) {
        float textHeight = 30.0f;
        if (m_textBlock) {
            // Treating an empty block as one line keeps the advance from being subtracted. Three
            // lines with a first height of 20 and an advance of 24 make 20 + 48 = 68; in a space
            // of 100 that gives a shift of 16 when centred and 32 at the bottom.
            int32_t lines = std::max(1, m_textBlock->GetLineCount());
            textHeight = m_textBlock->GetFirstLineHeight() +
                         m_textBlock->GetLineAdvance() * static_cast<float>(lines - 1);
        }
        // A textbox with no vertical word, exactly 0x20, is centred. With one, such as 0x24 for
        // top, its own vertical bits decide.
        int32_t vertical = m_alignFlags == 0x20 ? 12 : (m_alignFlags & 12);
        if (vertical == 12)
            shift = available / 2.0f - textHeight / 2.0f;
        else if (vertical == 8)
            shift = available - textHeight;
    }
    Vector3 o = GetEffectiveOrigin();
    return {static_cast<float>(m_pMarginsLeft->GetValue()) - o.x,
            static_cast<float>(m_pMarginsTop->GetValue()) + shift - o.y, -o.z};
}

// The middle of the whole box, margins not counted. PlaceText and Draw both use it, so the arc is
// clipped about the point it is drawn around.
Vector3 ComponentText::GetArcCentre() {
    Vector3 o = GetEffectiveOrigin();
    return {GetWidth() / 2.0f - o.x, GetHeight() / 2.0f - o.y, 0.0f};
}

void ComponentText::PlaceText() {
    if (m_textBlock) {
        // Brings the block up to date first, because its line count and bounds are read below.
        m_textBlock->Update();
        // Leaves m_bPlacementChanged raised, so placement is tried again at the next layout.
        if (m_textBlock->GetLineCount() == 0) return;
    } else if (!m_arcText) {
        return;
    }
    const UIVertexList& clip = GetClipPolygon();
    Matrix4 inverse;
    // Fewer than three points enclose no area, and a transform with no inverse, such as a scale of
    // zero, offers no way back to text space. Nothing is drawn, and the raised flag makes the next
    // layout try again.
    if (clip.size() < 3 || !GetWorldTransform().Invert(inverse)) {
        m_bDrawable = false;
        return;
    }
    // Arc text clips about its circle's centre.
    Vector3 offset = m_textBlock ? GetTextOffset() : GetArcCentre();
    // The inverse takes world points into the component's space; subtracting the offset then puts
    // zero at the start of the text, where the block's bounds are measured from.
    Matrix4 textSpace = inverse;
    textSpace.m[12] -= offset.x;
    textSpace.m[13] -= offset.y;
    textSpace.m[14] -= offset.z;
    // The translation was edited by hand, so the kind that came with the inverse may no longer
    // describe the matrix.
    textSpace.kind = kMatrixGeneral;
    TransformUIVertices(textSpace, clip, m_textClipPolygon);
    const Vector3 shadowOffset = m_pSoftShadowOffset->GetValue();
    m_shadowClipPolygon = clip;
    // Instead of moving the shadow, its clip is moved the opposite way. The offset's y points up
    // while the interface's points down, hence the plus. This happens before the transform, so the
    // offset counts in world units and is not scaled with the component.
    for (UIVertex& v : m_shadowClipPolygon) {
        v.x -= shadowOffset.x;
        v.y += shadowOffset.y;
    }
    // Source and target are the same list, so the function has to be able to work in place.
    TransformUIVertices(textSpace, m_shadowClipPolygon, m_shadowClipPolygon);
    if (m_textBlock) {
        UIRect bounds = m_textBlock->GetBounds();
        int32_t cls = ClassifyRect(bounds, m_textClipPolygon);
        // A result of 0 already calls for clipping, so the shadow is looked at only when the text
        // itself does not straddle the clip, and only when the shadow has a visible size.
        if (cls != 0 && m_pSoftShadowSize->GetValue() >= 0.0001f)
            cls = ClassifyRect(m_textBlock->GetShadowBounds(), m_shadowClipPolygon);
        // Overrides both tests, so such text is drawn whole wherever it lies.
        if (m_bIgnoreParentClip) cls = 1;
        if (cls == 0) {
            m_bDrawable = true;
            // These are members, not locals, so the lists still exist at Draw should the block
            // keep the pointers.
            m_textBlock->SetClipPolygons(&m_textClipPolygon, &m_shadowClipPolygon);
        } else if (cls == 1) {
            m_bDrawable = true;
            // Text that lies fully inside has its polygons removed, which also undoes clipping set
            // by an earlier placement.
            m_textBlock->SetClipPolygons(nullptr, nullptr);
        } else {
            m_bDrawable = false;
        }
        m_clipClass = cls;
        // The block's bounds are shifted by the offset, from text space into the component's
        // space.
        m_textBounds = {bounds.x0 + offset.x, bounds.y0 + offset.y, bounds.x1 + offset.x,
                        bounds.y1 + offset.y};
    }
    if (m_arcText) m_bDrawable = true;
    m_bPlacementChanged = false;
}

void ComponentText::UpdateTextBlock() {
    if (m_textBlock) m_textBlock->Update();
}

void ComponentText::UpdateLayout(float dt) {
    ComponentVisual::UpdateLayout(dt);
    // The flags stay raised while the component is off screen, so changes made meanwhile are
    // caught up once it returns.
    if (!m_bOnScreen) return;
    if (m_bRebuildPending) {
        // Exactly zero selects the block; any other radius, negative ones included, selects the
        // arc.
        if (m_pRadius->GetValue() == 0.0f)
            RebuildText();
        else
            RebuildArcText();
        UpdateTextBlock();
        // Lowered even when no text object could be made, so a missing font is not tried again at
        // every layout but waits for the next change that asks for a rebuild.
        m_bRebuildPending = false;
    }
    if (m_bTextChanged) ApplyText();
    if (m_bColoursChanged) ApplyColours();
    // Placement depends on the transform, so it is redone when the generation differs from the one
    // last seen. While either number is 1 it is redone at every layout.
    if (m_seenGeometryVersion == 1 || transformGeneration_ == 1 ||
        m_seenGeometryVersion != transformGeneration_) {
        m_seenGeometryVersion = transformGeneration_;
        m_bPlacementChanged = true;
    }
    if (m_bPlacementChanged) PlaceText();
}

void ComponentText::Draw() {
    // An alpha below 14 of 255, roughly 5 percent, is treated as invisible and costs no drawing.
    if (!m_bOnScreen || !m_bDrawable || (!m_textBlock && !m_arcText) || m_worldColour.a < 14) return;
    Matrix4 world = GetWorldTransform();
    if (m_textBlock) {
        Vector3 offset = GetTextOffset();
        float p[4];
        Matrix4::TransformPoint(offset.x, offset.y, offset.z, world.m, p);
        // The text block's own space has y upwards.
        Matrix4 model = world;
        // Flips y on both sides of the matrix. The entries that mix y with x or z change sign,
        // while the y scale would change twice and so stays as it is. The translation's y is
        // negated separately below.
        for (int i : {1, 4, 6, 9}) model.m[i] = -model.m[i];
        model.m[12] = p[0];
        model.m[13] = -p[1];
        model.m[14] = p[2];
        model.kind = kMatrixGeneral;
        m_textBlock->Draw(model);
    } else {
        Vector3 centre = GetArcCentre();
        float c[4];
        Matrix4::TransformPoint(centre.x, centre.y, centre.z, world.m, c);
        m_arcText->SetPosition({c[0], -c[1], m_absolutePosition.z});
        if (m_pClipsChildren->GetValue()) m_arcText->SetClipPolygon(&m_textClipPolygon);
        // The rotation is negated for the same reason as the y position above: turning y over
        // reverses the sense of an angle.
        m_arcText->Draw(m_worldScale.x, m_worldScale.y, -m_worldRotation, 5);
    }
    if (g_textFactory) g_textFactory->ResetModelTransforms();
}

void ComponentText::BindData() {
    ComponentVisual::BindData();
    // Binding can change what the properties supply, so everything is built again from them.
    m_bRebuildPending = true;
}

void ComponentText::OnPropertyChanged(BindablePropertyBase& property) {
    ComponentVisual::OnPropertyChanged(property);
    BindablePropertyBase* p = &property;
    // Handled before the loaded check, so that an alignment set during loading is already parsed
    // when the first block is built.
    if (p == m_pAlignment && m_pAlignment) {
        m_alignFlags = ParseAlignment(m_pAlignment->GetValue().CStr());
        m_bRebuildPending = true;
    }
    // A pending rebuild reads the properties afresh, so the finer flags below would add nothing.
    if (!loaded_ || m_bRebuildPending) return;
    if (IsEnabledProperty(*p)) m_bPlacementChanged = true;
    if (p == m_pText || p == m_pLocaliseText) m_bTextChanged = true;
    if (p == m_pColour) {
        // With markup on, a colour change goes through a full rebuild, which registers the tag
        // colours and sets the alpha again after Update. Plain text only needs ApplyColours.
        if (MarkupMode() != 0)
            m_bRebuildPending = true;
        else
            m_bColoursChanged = true;
    }
    // Properties that are used when the text object is made or that alter its layout or effects.
    // Text and colour are left out because they have cheaper paths above. A new property of this
    // sort has to be added here, or a change to it shows only after some other rebuild.
    const BindablePropertyBase* rebuilds[] = {m_pFontSize,
                                              m_pWidth,
                                              m_pHeight,
                                              m_pMarginsTop,
                                              m_pMarginsBottom,
                                              m_pMarginsLeft,
                                              m_pMarginsRight,
                                              m_pDropShadowStyle,
                                              m_pSoftShadowOffset,
                                              m_pStrokeSize,
                                              m_pStrokeColour,
                                              m_pSoftShadowSize,
                                              m_pSoftShadowColour,
                                              m_pInnerGlowSize,
                                              m_pInnerGlowColour,
                                              m_pHorizontalSpacing,
                                              m_pFontName,
                                              m_pUseGradient,
                                              m_pInsideColour,
                                              m_pOutsideColour,
                                              m_pUseMetallicGradient,
                                              m_pMetallic[0],
                                              m_pMetallic[1],
                                              m_pMetallic[2],
                                              m_pMetallic[3],
                                              m_pMaxLines,
                                              m_pBevelEnabled,
                                              m_pBevelSize,
                                              m_pBevelDepth,
                                              m_pBevelAzimuth,
                                              m_pBevelZenith,
                                              m_pBevelColourA,
                                              m_pBevelColourB,
                                              m_pRadius,
                                              m_pConfineToHeight,
                                              m_pClip,
                                              m_pVerticalSpacing,
                                              m_pColourisation,
                                              m_pAlignToFontMeshBounds};
    for (const BindablePropertyBase* r : rebuilds)
        if (p == r) m_bRebuildPending = true;
}

Component* ComponentText::Clone() {
    Component* clone = ComponentVisual::Clone();
    // The base class returns a plain Component, so its type is checked before the cast.
    if (clone && clone->IsA(kComponentTextTypeId)) {
        auto* t = static_cast<ComponentText*>(clone);
        // The parsed alignment is copied because it is otherwise set only when the alignment
        // property changes. The text objects are not copied here, so the clone needs a rebuild of
        // its own before it can draw.
        t->m_alignFlags = m_alignFlags;
        t->m_fontName = m_fontName;
        t->m_snapshotFontSize = m_snapshotFontSize;
        t->m_snapshotWrapWidth = m_snapshotWrapWidth;
        t->m_snapshotWrapHeight = m_snapshotWrapHeight;
        t->m_snapshotFlags = m_snapshotFlags;
        t->m_snapshotMaxLines = m_snapshotMaxLines;
        t->m_snapshotLineSpacing = m_snapshotLineSpacing;
    }
    return clone;
}

}  // namespace Gantry
