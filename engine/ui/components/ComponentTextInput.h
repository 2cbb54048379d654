// An editable one-line text field: takes the focus when touched, opens the
// platform keyboard with the typed text and follows every change of it,
// enforcing a byte limit; shows the text, a mask or a placeholder, and
// blinks a "caret" child at the end of the text while editing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/events/Event.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/ui/components/ComponentText.h"

namespace Gantry {

constexpr uint32_t kComponentTextInputTypeId = 6;

class ComponentTextInput : public ComponentText {
public:
    static const ComponentTypeInfo& StaticTypeInfo();
    // After every change the caret waits until the blink's half second.
    static constexpr float kCaretRestartSeconds = 0.42f;
    static constexpr float kCaretBlinkPeriod = 1.0f;
    static constexpr float kCaretOnFrom = 0.5f;
    // The caret's height in line advances and its drop below the line top.
    static constexpr float kCaretHeightFactor = 1.2f;
    static constexpr float kCaretDropFactor = 0.1f;

    ComponentTextInput();
    ~ComponentTextInput() override;

    void UpdateLayout(float dt) override;
    void BindData() override;
    void OnPropertyChanged(BindablePropertyBase& property) override;
    AsciiString GetDisplayText() override;

    void SetTypedText(const std::string& text);
    void Clear();
    void ApplyFocusColour(bool focused);
    void BeginEdit();
    void EndEdit();

    const std::string& GetTypedText() const { return m_typedText; }
    bool IsCaretVisible() const { return m_bCaretVisible; }
    Component* GetCaret() const { return m_caret; }

    UIEvent<Component*, bool&> OnTextInputEdited;
    UIEvent<Component*, bool&> OnTextInputFinishedEdit;
    // Listeners may rewrite the editable copy to filter what was typed.
    Event<Delegate<void(Component*, const std::string&, std::string&)>> OnTextChanging;

private:
    bool OnKeyboardTextChanged(const char* text);
    Keyboard::TextChangedCallback Handler() {
        return Keyboard::TextChangedCallback(this, &ComponentTextInput::OnKeyboardTextChanged);
    }
    void UpdateCaret(float dt);
    void OnDown(Component*, const Vector2&, bool& handled);
    void OnUp(Component*, const Vector2&, bool& handled);
    void OnUpOutside(Component*, const Vector2&, bool& handled);
    void OnGained(Component*, bool& handled);
    void OnLost(Component*, bool& handled);

    std::string m_typedText;
    AsciiString m_defaultText;
    bool m_bTypedTextChanged = false;
    bool m_bTouchPressed = false;
    float m_caretTimer = 0.0f;
    bool m_bCaretVisible = false;
    bool m_bCaretLookedUp = false;
    Component* m_caret = nullptr;

    BindableProperty<bool>* m_pMaskText = nullptr;
    BindableProperty<float>* m_pScrollOffset = nullptr;
    BindableProperty<Colour>* m_pUnfocusColour = nullptr;
    BindableProperty<Colour>* m_pFocusColour = nullptr;
    BindableProperty<AsciiString>* m_pUnfocusAlign = nullptr;
    BindableProperty<AsciiString>* m_pDefaultText = nullptr;
    BindableProperty<bool>* m_pUseFocusColours = nullptr;
    BindableProperty<bool>* m_pCharsLimitEnabled = nullptr;
    BindableProperty<int32_t>* m_pCharsLimit = nullptr;
    BindableProperty<AsciiString>* m_pKeyboardType = nullptr;
};

// The longest start of `text` of at most `limit` bytes that ends on a whole
// UTF-8 code point.
size_t CutAtCodePoint(const std::string& text, size_t limit);
// Code points of UTF-8 text: every byte that is not a continuation byte.
size_t CountCodePoints(const std::string& text);

}  // namespace Gantry
