// The keyboard over SDL text input. While open, every typed text, Backspace
// (one whole code point) or paste becomes a proposed text for the veto
// callback and is applied only when accepted; Return ends editing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/events/Delegate.h"
#include "engine/platform/input/Keyboard.h"

namespace Gantry {

class Keyboard_Linux : public Keyboard {
public:
    void Initialise() override;
    void Open(const char* text, int32_t y) override;
    void Close() override;
    void SetText(const char* text) override;
    // The callback's answer, or true without one.
    bool OnTextChanged(const char* proposed) override;

    // SDL's feed, while open.
    void HandleTextInput(const char* utf8);
    void HandleBackspace();
    void HandleReturn();
    void Paste(const char* utf8);

    bool IsOpen() const override { return open_; }
    const std::string& GetText() const { return text_; }
    int32_t GetY() const { return y_; }

private:
    void Propose(const std::string& proposed);

    bool open_ = false;
    std::string text_;
    int32_t y_ = 0;
};

}  // namespace Gantry
