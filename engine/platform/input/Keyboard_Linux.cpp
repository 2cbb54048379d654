#include "engine/platform/input/Keyboard_Linux.h"

#include <SDL2/SDL.h>

namespace Gantry {

namespace {
bool VideoUp() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

void Keyboard_Linux::Initialise() {
    Keyboard::Initialise();
}

void Keyboard_Linux::Open(const char* text, int32_t y) {
    // The field already holds the starting text: nothing is proposed, so
    // nobody hears of an edit that did not happen.
    text_ = text != nullptr ? text : "";
    y_ = y;
    open_ = true;
    shown = true;
    if (VideoUp()) SDL_StartTextInput();
}

void Keyboard_Linux::Close() {
    open_ = false;
    shown = false;
    if (VideoUp()) SDL_StopTextInput();
}

void Keyboard_Linux::SetText(const char* text) {
    text_ = text != nullptr ? text : "";
}

bool Keyboard_Linux::OnTextChanged(const char* proposed) {
    return onTextChanged_ ? onTextChanged_.Invoke(proposed) : true;
}

void Keyboard_Linux::Propose(const std::string& proposed) {
    if (!open_) return;
    if (OnTextChanged(proposed.c_str())) text_ = proposed;
}

void Keyboard_Linux::HandleTextInput(const char* utf8) {
    if (utf8 == nullptr || utf8[0] == '\0') return;
    Propose(text_ + utf8);
}

void Keyboard_Linux::Paste(const char* utf8) {
    HandleTextInput(utf8);
}

void Keyboard_Linux::HandleBackspace() {
    if (text_.empty()) return;
    size_t cut = text_.size() - 1;
    while (cut > 0 && IsContinuationByte(text_[cut])) --cut;
    Propose(text_.substr(0, cut));
}

void Keyboard_Linux::HandleReturn() {
    // Editing ends as when the field loses focus; Close is not called.
    if (!open_) return;
    open_ = false;
    shown = false;
    if (VideoUp()) SDL_StopTextInput();
}

}  // namespace Gantry
