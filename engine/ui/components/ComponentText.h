// The engine's text widget: one text, straight in lines or bent along an
// arc, with the font effects of the renderer's text objects, optionally
// looked up in the screen's string table. Property changes only set flags;
// the work happens in the layout update while the text is on screen.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/TextObjects.h"

namespace Gantry {

// IsA is asked by such a number before a component is cast to its class, so each component type
// needs one of its own; the text input below uses 6.
constexpr uint32_t kComponentTextTypeId = 5;

// Holds the text objects, the change flags and pointers to the bindable properties. The pointers
// are private, so a derived widget such as ComponentTextInput reaches the properties by name
// through FindProperty.
class ComponentText : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentText();
    ~ComponentText() override;

    void SetContentString(const char* text) override;
    // A derived widget that overrides this has to call it as well. ComponentTextInput places its
    // caret first and calls this last, so its caret is measured on the block as the previous
    // update left it.
    void UpdateLayout(float dt) override;
    void Draw() override;
    Component* Clone() override;
    void BindData() override;
    void OnPropertyChanged(BindablePropertyBase& property) override;
    // Virtual so that a widget can decide what is looked up: ComponentTextInput sends only its
    // placeholder through this version and returns typed text as it stands.
    virtual AsciiString GetDisplayText();

    // Drops the text objects and builds a straight text block now.
    void RebuildText();
    // ComponentTextInput calls this right after changing the content, instead of waiting for the
    // next layout update.
    void UpdateTextBlock();
    // Stores the choice only; it marks neither the text nor the layout as changed.
    void SetUpperCase(bool upper) { m_bUpperCase = upper; }

    static int32_t ParseAlignment(const char* text);

    int32_t GetAlignFlags() const { return m_alignFlags; }
    // Null while there is no straight text block. The widget keeps ownership and RebuildText drops
    // the object, so fetch the pointer again for each use instead of storing it.
    ITextBlock* GetTextBlock() const { return m_textBlock.get(); }
    // Null while there is no arc text; owned by the widget just as the text block is.
    IArcText* GetArcText() const { return m_arcText.get(); }
    bool IsDrawable() const { return m_bDrawable; }
    bool IsRebuildPending() const { return m_bRebuildPending; }
    int32_t GetClipClass() const { return m_clipClass; }
    const UIRect& GetTextBounds() const { return m_textBounds; }
    const AsciiString& GetFontName() const { return m_fontName; }
    float GetFontSizeUsed() const { return m_snapshotFontSize; }
    // How far in from each side of its box the lines are laid out.
    struct Margins {
        float top, bottom, left, right;
    };
    // Reads the properties afresh on each call and dereferences them unchecked, so all four margin
    // pointers must be set before the first call.
    Margins GetMargins() const {
        return {
            static_cast<float>(m_pMarginsTop->GetValue()), static_cast<float>(m_pMarginsBottom->GetValue()),
            static_cast<float>(m_pMarginsLeft->GetValue()), static_cast<float>(m_pMarginsRight->GetValue())};
    }
    // ComponentTextInput starts from this offset to place its caret and adds the width of the text
    // to x.
    Vector3 GetTextOffset();
    // The arc's circle centre in local space.
    Vector3 GetArcCentre();

protected:
    // For derived types, which pass their own type info up so that the component is known by its
    // real type.
    explicit ComponentText(const ComponentTypeInfo& typeInfo);

private:
    AsciiString ResolveFontName() const;
    bool CanLayOut(const AsciiString& font) const;
    void RebuildArcText();
    void ApplyText();
    void ApplyEffects();
    void ApplyColours();
    void PlaceText();
    Colour Multiplied(const Colour& c) const;
    int32_t MarkupMode() const;
    void OnComponentReset(Component* sender, bool& handled);

    int32_t m_alignFlags = 15;
    AsciiString m_fontName;
    // What GetFontSizeUsed returns; kept apart from the font size property, which can change
    // before the next layout update.
    float m_snapshotFontSize = 0.0f;
    int32_t m_snapshotWrapWidth = 0, m_snapshotWrapHeight = 0;
    int32_t m_snapshotFlags = 15, m_snapshotMaxLines = 1, m_snapshotLineSpacing = 1;
    std::unique_ptr<ITextBlock> m_textBlock;
    std::unique_ptr<IArcText> m_arcText;
    UIVertexList m_textClipPolygon;
    UIVertexList m_shadowClipPolygon;
    bool m_bDrawable = false;
    // Set from the start, so a new widget counts as waiting for its first build before any
    // property has changed.
    bool m_bRebuildPending = true;
    bool m_bTextChanged = false;
    bool m_bColoursChanged = false;
    // Also set from the start, unlike the text and colour flags above, which wait for a change.
    bool m_bPlacementChanged = true;
    int32_t m_seenGeometryVersion = 1;
    int32_t m_clipClass = 0;
    UIRect m_textBounds;
    bool m_bUpperCase = false;

    BindableProperty<AsciiString>* m_pText = nullptr;
    BindableProperty<float>* m_pRadius = nullptr;
    BindableProperty<AsciiString>* m_pFontName = nullptr;
    BindableProperty<float>* m_pFontSize = nullptr;
    BindableProperty<int32_t>* m_pMaxLines = nullptr;
    BindableProperty<Colour>* m_pInsideColour = nullptr;
    BindableProperty<Colour>* m_pOutsideColour = nullptr;
    BindableProperty<int32_t>* m_pVerticalSpacing = nullptr;
    BindableProperty<int32_t>* m_pHorizontalSpacing = nullptr;
    BindableProperty<int32_t>* m_pDropShadowStyle = nullptr;
    BindableProperty<float>* m_pStrokeSize = nullptr;
    BindableProperty<Colour>* m_pStrokeColour = nullptr;
    BindableProperty<float>* m_pSoftShadowSize = nullptr;
    BindableProperty<Colour>* m_pSoftShadowColour = nullptr;
    BindableProperty<Vector3>* m_pSoftShadowOffset = nullptr;
    BindableProperty<float>* m_pInnerGlowSize = nullptr;
    BindableProperty<Colour>* m_pInnerGlowColour = nullptr;
    BindableProperty<bool>* m_pBevelEnabled = nullptr;
    BindableProperty<float>* m_pBevelSize = nullptr;
    BindableProperty<float>* m_pBevelDepth = nullptr;
    BindableProperty<float>* m_pBevelAzimuth = nullptr;
    BindableProperty<float>* m_pBevelZenith = nullptr;
    BindableProperty<Colour>* m_pBevelColourA = nullptr;
    BindableProperty<Colour>* m_pBevelColourB = nullptr;
    BindableProperty<AsciiString>* m_pAlignment = nullptr;
    BindableProperty<bool>* m_pLocaliseText = nullptr;
    BindableProperty<bool>* m_pUseGradient = nullptr;
    BindableProperty<AsciiString>* m_pClip = nullptr;
    BindableProperty<bool>* m_pConfineToHeight = nullptr;
    BindableProperty<int32_t>* m_pMaxArcDegrees = nullptr;
    BindableProperty<bool>* m_pUseMetallicGradient = nullptr;
    BindableProperty<Colour>* m_pMetallic[4] = {};
    // Whole numbers, which GetMargins turns into floats.
    BindableProperty<int32_t>* m_pMarginsTop = nullptr;
    BindableProperty<int32_t>* m_pMarginsBottom = nullptr;
    BindableProperty<int32_t>* m_pMarginsLeft = nullptr;
    BindableProperty<int32_t>* m_pMarginsRight = nullptr;
    BindableProperty<bool>* m_pAlignToFontMeshBounds = nullptr;
    BindableProperty<AsciiString>* m_pColourisation = nullptr;
};

}  // namespace Gantry
