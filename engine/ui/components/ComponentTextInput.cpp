/*
 * Edits one line of text through the shared platform keyboard and shows the result with the base
 * text widget. Focus drives it: a touch takes the focus and its release opens the keyboard, while
 * focus given by code opens it at once. Each keyboard change passes through listeners that may
 * rewrite it, then through the byte limit, and only then becomes the shown content. The typed
 * bytes are kept apart from the "text" property, which may hold a mask or the placeholder instead.
 * When the typed text changes or is rewritten, the next layout update hands it back to the
 * keyboard.
 */
#include "engine/ui/components/ComponentTextInput.h"

#include <strings.h>
#include <algorithm>
#include <cmath>

#include "engine/core/math/MathUtil.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentSprite.h"

namespace Gantry {

namespace {

// The alignment set by BindData and again for each edit; EndEdit replaces it with the unfocusAlign
// value.
constexpr const char* kTextBoxAlignment = "textbox";

// UTF-8 continuation bytes have 10 as their top two bits. In "é", stored as C3 A9, C3 masks to C0
// and starts the character, while A9 masks to 80 and continues it.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Case does not matter, and an empty or unknown preference falls back to the default keyboard.
int32_t KeyboardKindOf(const AsciiString& preference) {
    const char* p = preference.CStr();
    if (strcasecmp(p, "url") == 0) return kKeyboardUrl;
    if (strcasecmp(p, "emailaddress") == 0) return kKeyboardEmailAddress;
    if (strcasecmp(p, "numberpad") == 0) return kKeyboardNumberPad;
    return kKeyboardDefault;
}

// Does nothing when the component lacks the property. T has to be the property's exact type, which
// is why callers write int32_t{1} or wrap a literal in AsciiString.
template <typename T>
void SetIfPresent(Component* c, const char* name, const T& value) {
    if (BindableProperty<T>* p = c->FindProperty<T>(name)) p->SetValue(value);
}

}  // namespace

// Steps back from the limit until the first byte left out starts a character. With "aé" (61 C3 A9)
// and a limit of 2, byte 2 is a continuation byte, so the cut moves to 1 and only "a" stays. A
// limit of 0 gives 0.
size_t CutAtCodePoint(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    // The byte after the cut starting a new code point means none is split.
    while (cut > 0 && IsContinuationByte(text[cut])) --cut;
    return cut;
}

size_t CountCodePoints(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

const ComponentTypeInfo& ComponentTextInput::StaticTypeInfo() {
    // Built on the first call, which builds the parent's info first, so the order of static
    // initialisation across files does not matter.
    static const ComponentTypeInfo info{"ComponentTextInput", kComponentTextInputTypeId,
                                        &ComponentText::StaticTypeInfo()};
    return info;
}

ComponentTextInput::ComponentTextInput() : ComponentText(StaticTypeInfo()) {
    const Colour white(255, 255, 255, 255);
    m_pMaskText = boolProperties_.GetOrCreate("maskText", false);
    m_pScrollOffset = floatProperties_.GetOrCreate("scrollOffset", 0.0f);
    m_pUnfocusColour = colourProperties_.GetOrCreate("unfocusColour", white);
    m_pFocusColour = colourProperties_.GetOrCreate("focusColour", white);
    m_pUnfocusAlign = stringProperties_.GetOrCreate("unfocusAlign", AsciiString());
    m_pDefaultText = stringProperties_.GetOrCreate("defaultText", AsciiString());
    m_pUseFocusColours = boolProperties_.GetOrCreate("useFocusColours", false);
    m_pCharsLimitEnabled = boolProperties_.GetOrCreate("charsLimitEnabled", false);
    m_pCharsLimit = intProperties_.GetOrCreate("charsLimit", 0);
    m_pKeyboardType = stringProperties_.GetOrCreate("KeyboardTypePreference", AsciiString());
    OnTextInputEdited.SetOwner(this);
    OnTextInputFinishedEdit.SetOwner(this);
    events_.emplace("OnTextInputEdited", &OnTextInputEdited);
    events_.emplace("OnTextInputFinishedEdit", &OnTextInputFinishedEdit);
    OnTouchDownEvent.AddListener(this, &ComponentTextInput::OnDown);
    OnTouchUpEvent.AddListener(this, &ComponentTextInput::OnUp);
    OnTouchUpHeldOutsideEvent.AddListener(this, &ComponentTextInput::OnUpOutside);
    OnFocusGainedEvent.AddListener(this, &ComponentTextInput::OnGained);
    OnFocusLostEvent.AddListener(this, &ComponentTextInput::OnLost);
}

// The keyboard outlives the field and its callback is bound to this object. It is cleared only
// while it is still ours, because another field may have installed its own since.
ComponentTextInput::~ComponentTextInput() {
    Keyboard& keyboard = Keyboard::GetInstance();
    if (keyboard.GetTextChangedCallback() == Handler()) keyboard.ClearTextChangedCallback();
}

// Stores the text cut to the byte limit and notes whether the keyboard must be told. With "ab"
// typed, a limit of 2 and "abc" coming in, the cut equals the stored text, yet the flag is set
// because the keyboard still holds "abc".
void ComponentTextInput::SetTypedText(const std::string& text) {
    std::string cut = text;
    if (m_pCharsLimitEnabled->GetValue()) {
        // A negative limit counts as 0 and so allows no text; cast directly to size_t it would
        // become a huge limit.
        size_t limit = static_cast<size_t>(std::max(m_pCharsLimit->GetValue(), 0));
        // A cut inside a multi-byte character would leave invalid UTF-8.
        cut.resize(CutAtCodePoint(text, limit));
    }
    // Compared after the cut, so that a limit switched on later applies to
    // the text already typed; a cut text goes back to the keyboard.
    if (cut.size() != text.size()) m_bTypedTextChanged = true;
    if (m_typedText != cut) {
        m_typedText = cut;
        m_bTypedTextChanged = true;
    }
}

// The typed text is emptied before the placeholder is shown, since GetDisplayText looks the
// placeholder up only while nothing is typed. Focus and keyboard stay as they are.
void ComponentTextInput::Clear() {
    SetTypedText(std::string());
    if (m_pUseFocusColours->GetValue()) SetColour(m_pUnfocusColour->GetValue());
    SetContentString(m_defaultText.CStr());
}

void ComponentTextInput::ApplyFocusColour(bool focused) {
    if (!m_pUseFocusColours->GetValue()) return;
    SetColour(focused ? m_pFocusColour->GetValue() : m_pUnfocusColour->GetValue());
}

// Runs in two passes when the field lacks the focus: the first only asks for it, and OnGained
// calls back here once it has arrived, unless a touch is still held down.
void ComponentTextInput::BeginEdit() {
    if (!HasFocus()) {
        // Gaining the focus begins editing.
        RequestFocus();
        return;
    }
    SetIfPresent(this, "alignment", AsciiString(kTextBoxAlignment));
    SetColour(m_pFocusColour->GetValue());
    BindableProperty<AsciiString>* text = FindProperty<AsciiString>("text");
    // The placeholder is removed only if nothing was typed; a typed text that happens to equal it
    // stays.
    if (m_typedText.empty() && text && text->GetValue() == m_defaultText) text->SetValue(AsciiString());
    Keyboard& keyboard = Keyboard::GetInstance();
    keyboard.SetKind(KeyboardKindOf(m_pKeyboardType->GetValue()));
    // Installed before Open, so that changes reported from then on reach this field. It takes the
    // place of any other field's callback.
    keyboard.SetTextChangedCallback(Handler());
    // A screen file's place may be past what an int holds: the nearest end.
    keyboard.Open(m_typedText.c_str(), TruncToInt32(GetAbsolutePosition().y + m_pScrollOffset->GetValue()));
    // Holds only until the next UpdateCaret, which works visibility out from the timer. From 0.42
    // a step of 0.016 gives 0.436, still below 0.5, so the caret is off until the half second is
    // reached.
    m_bCaretVisible = true;
    m_caretTimer = kCaretRestartSeconds;
    if (ITextBlock* block = GetTextBlock()) block->SetNoWrap();
}

// Puts back the resting look, then tells the listeners, then closes the keyboard. Listeners
// therefore run while the callback is still installed and can read the final text with
// GetTypedText.
void ComponentTextInput::EndEdit() {
    m_caretTimer = 0.0f;
    SetIfPresent(this, "alignment", m_pUnfocusAlign->GetValue());
    if (m_typedText.empty()) {
        if (m_pUseFocusColours->GetValue()) SetColour(m_pUnfocusColour->GetValue());
        SetContentString(m_defaultText.CStr());
    }
    UIManager::GetInstance().textInputFinished.Raise(this);
    bool handled = false;
    OnTextInputFinishedEdit.Fire(this, handled);
    Keyboard& keyboard = Keyboard::GetInstance();
    keyboard.Close();
    if (keyboard.GetTextChangedCallback() == Handler()) keyboard.ClearTextChangedCallback();
}

// Also called by OnPropertyChanged to apply a new limit, so not every call comes from the
// keyboard.
bool ComponentTextInput::OnKeyboardTextChanged(const char* text) {
    // Copied before anything else, with null taken as empty. OnPropertyChanged passes the buffer
    // of m_typedText itself, which SetTypedText may replace further down.
    const std::string received = text ? text : "";
    std::string edited = received;
    OnTextChanging.Raise(this, received, edited);
    // Catches a rewrite that SetTypedText cannot see. With "12" typed, "12a" received and a
    // listener cutting it back to "12", the stored text does not change, but the keyboard still
    // has to lose the "a".
    if (!m_bTypedTextChanged) m_bTypedTextChanged = edited != received;
    SetTypedText(edited);
    // The mask has one star for each code point, so "aé" shows two stars although it takes three
    // bytes.
    if (m_pMaskText->GetValue())
        SetContentString(std::string(CountCodePoints(m_typedText), '*').c_str());
    else
        SetContentString(m_typedText.c_str());
    // Brings the block up to date before the edited events below are raised.
    UpdateTextBlock();
    m_caretTimer = kCaretRestartSeconds;
    m_bCaretVisible = true;
    if (m_caret) m_caret->SetEnabled(false);
    UIManager::GetInstance().textInputEdited.Raise(this);
    bool handled = false;
    OnTextInputEdited.Fire(this, handled);
    // The keyboard takes any rewrite back at the next update.
    return true;
}

void ComponentTextInput::UpdateCaret(float dt) {
    if (HasFocus()) {
        float t = m_caretTimer + dt;
        // Keeps the timer within one period even after a long frame: 3.7 becomes 0.7, which is in
        // the visible half.
        m_caretTimer = t - kCaretBlinkPeriod * std::floor(t / kCaretBlinkPeriod);
        m_bCaretVisible = m_caretTimer >= kCaretOnFrom;
    } else {
        m_bCaretVisible = false;
    }
    if (!m_caret) return;
    // Switched only on a real change, so the caret is not set again on every frame.
    if (m_caret->IsActive() != m_bCaretVisible) m_caret->SetEnabled(m_bCaretVisible);
    ITextBlock* block = GetTextBlock();
    if (!m_bCaretVisible || !block || !m_caret->IsA(kComponentVisualTypeId)) return;
    auto* caret = static_cast<ComponentVisual*>(m_caret);
    Vector3 offset = GetTextOffset();
    if (block->GetLineCount() > 0) {
        UIRect bounds = block->GetBounds();
        offset.x += bounds.x1 - bounds.x0;
        // Stops the caret at the right margin when the text is longer than the field. Width 200,
        // origin 100, margin 10 and caret width 2 give a limit of 88 in local space.
        BindableProperty<int32_t>* marginRight = FindProperty<int32_t>("marginsRight");
        float right = GetWidth() - GetEffectiveOrigin().x -
                      (marginRight ? static_cast<float>(marginRight->GetValue()) : 0.0f) - caret->GetWidth();
        offset.x = std::min(offset.x, right);
    }
    // A line advance past the int range (a huge font size) takes its nearest end.
    const float advance = static_cast<float>(TruncToInt32(block->GetLineAdvance()));
    // An advance of 20 gives a height of 24 and an origin y of 2. The tolerance avoids setting the
    // size again on each update when nothing has changed.
    if (std::fabs(caret->GetHeight() - kCaretHeightFactor * advance) > 0.001f) {
        caret->SetSize(caret->GetWidth(), kCaretHeightFactor * advance);
        SetIfPresent(m_caret, "origin", Vector3{0.0f, kCaretDropFactor * advance, 0.0f});
    }
    Vector3 at = caret->GetPosition();
    if (std::fabs(at.x - offset.x) > 0.001f || std::fabs(at.y - offset.y) > 0.001f ||
        std::fabs(at.z - offset.z) > 0.001f)
        caret->SetPosition(offset);
}

void ComponentTextInput::UpdateLayout(float dt) {
    UpdateCaret(dt);
    Keyboard& keyboard = Keyboard::GetInstance();
    // The flag stays set until the field has the focus and the keyboard is open, so a text set
    // earlier is delivered later and not lost.
    if (m_bTypedTextChanged && HasFocus() && keyboard.IsOpen()) {
        keyboard.SetText(m_typedText.c_str());
        m_bTypedTextChanged = false;
    }
    ComponentText::UpdateLayout(dt);
}

// The base binds first, so the values set here win over those from the screen's data: one line,
// clipped locally, not confined to the height. With a placeholder the field starts empty and any
// bound text is dropped; without one, the bound text counts as typed.
void ComponentTextInput::BindData() {
    ComponentText::BindData();
    SetIfPresent(this, "maxLines", int32_t{1});
    SetIfPresent(this, "clip", AsciiString("local"));
    SetIfPresent(this, "confineToHeight", false);
    SetIfPresent(this, "alignment", AsciiString(kTextBoxAlignment));
    m_defaultText = m_pDefaultText->GetValue();
    BindableProperty<AsciiString>* text = FindProperty<AsciiString>("text");
    if (m_defaultText.IsEmpty()) {
        SetTypedText(text ? text->GetValue().CStr() : "");
    } else {
        SetTypedText(std::string());
        SetContentString(m_defaultText.CStr());
    }
    if (m_pUseFocusColours->GetValue()) SetColour(m_pUnfocusColour->GetValue());
    m_caretTimer = 0.0f;
    m_bCaretVisible = false;
    // Searched for once, even if the data is bound again. Only a quad is accepted, and it stays
    // hidden until an edit makes it blink.
    if (!m_bCaretLookedUp) {
        m_bCaretLookedUp = true;
        Component* caret = FindComponent("caret");
        if (caret && caret->IsA(ComponentQuad::StaticTypeInfo().typeId)) {
            m_caret = caret;
            m_caret->SetEnabled(false);
        }
    }
}

void ComponentTextInput::OnPropertyChanged(BindablePropertyBase& property) {
    ComponentText::OnPropertyChanged(property);
    // Until loading is done changes are left alone; BindData reads the values itself.
    if (!IsLoaded()) return;
    if (&property == m_pDefaultText) {
        m_defaultText = m_pDefaultText->GetValue();
    } else if ((&property == m_pCharsLimit && m_pCharsLimitEnabled->GetValue()) ||
               (&property == m_pCharsLimitEnabled && m_pCharsLimitEnabled->GetValue())) {
        // Runs the typed text through as if the keyboard had sent it, so a lower limit cuts it at
        // once and listeners hear of it.
        OnKeyboardTextChanged(m_typedText.c_str());
    }
}

AsciiString ComponentTextInput::GetDisplayText() {
    BindableProperty<AsciiString>* text = FindProperty<AsciiString>("text");
    BindableProperty<bool>* localise = FindProperty<bool>("localiseText");
    AsciiString shown = text ? text->GetValue() : AsciiString();
    // Only the placeholder is looked up; typed text never is.
    if (!m_defaultText.IsEmpty() && localise && localise->GetValue() && m_typedText.empty() &&
        shown == m_defaultText)
        return ComponentText::GetDisplayText();
    return shown;
}

void ComponentTextInput::OnDown(Component*, const Vector2&, bool& handled) {
    // Set before the focus is requested, because OnGained reads it to hold the keyboard back until
    // the release.
    m_bTouchPressed = true;
    RequestFocus();
    handled = true;
}

void ComponentTextInput::OnUp(Component*, const Vector2&, bool& handled) {
    // Cleared before the request: if the focus arrives only now, OnGained opens the keyboard, and
    // the IsOpen test keeps a second BeginEdit from running.
    m_bTouchPressed = false;
    RequestFocus();
    if (!Keyboard::GetInstance().IsOpen()) BeginEdit();
    handled = true;
}

// A touch that slid off before its release still opens the keyboard, provided the field kept the
// focus taken on the way down.
void ComponentTextInput::OnUpOutside(Component*, const Vector2&, bool& handled) {
    m_bTouchPressed = false;
    if (HasFocus() && !Keyboard::GetInstance().IsOpen()) BeginEdit();
    handled = true;
}

void ComponentTextInput::OnGained(Component*, bool& handled) {
    // A focus given by code opens at once; a touch opens on release.
    if (!m_bTouchPressed) BeginEdit();
    handled = true;
}

void ComponentTextInput::OnLost(Component*, bool& handled) {
    // Otherwise a later focus given by code would be mistaken for a held touch and would not open
    // the keyboard.
    m_bTouchPressed = false;
    EndEdit();
    handled = true;
}

}  // namespace Gantry
