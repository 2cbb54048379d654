// The keyboard over SDL text input. While open, every typed text, Backspace
// (one whole code point) or paste becomes a proposed text for the veto
// callback and is applied only when accepted; Return ends editing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/events/Delegate.h"
#include "engine/platform/Keyboard.h"

namespace Gantry {

class Keyboard_Linux : public Keyboard {
public:
    // Answers whether the proposed whole text may stand.
    using TextChangedCallback = Delegate1<bool, const char*>;

    void Initialise() override;
    virtual void Open(const char* text, int32_t y);
    virtual void Close();
    virtual void SetText(const char* text);
    // The callback's answer, or true without one.
    virtual bool OnTextChanged(const char* proposed);
    void SetTextChangedCallback(const TextChangedCallback& callback) { onTextChanged_ = callback; }

    // SDL's feed, while open.
    void HandleTextInput(const char* utf8);
    void HandleBackspace();
    void HandleReturn();
    void Paste(const char* utf8);

    bool IsOpen() const { return open_; }
    const std::string& GetText() const { return text_; }
    int32_t GetY() const { return y_; }

private:
    void Propose(const std::string& proposed);

    bool open_ = false;
    std::string text_;
    int32_t y_ = 0;
    TextChangedCallback onTextChanged_;
};

}  // namespace Gantry
