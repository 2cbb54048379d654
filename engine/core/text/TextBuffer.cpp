/*
 * Builds a long text in one heap array that grows as pieces are added. Every append ends in
 * AppendChars, which makes room, copies and writes the NUL again.
 */
#include "engine/core/text/TextBuffer.h"

#include <cstdio>
#include <cstring>

namespace Gantry {

TextBuffer::TextBuffer(uint32_t capacity)
    : capacity_(capacity > 0 ? capacity : 1), chars_(new char[capacity_]) {
    chars_[0] = '\0';
}

TextBuffer::~TextBuffer() {
    capacity_ = 0;
}

void TextBuffer::Reserve(uint32_t needed) {
    if (capacity_ >= needed) return;
    // Growing by half keeps repeated small appends from reallocating each time: a need of 11 gives
    // 17.
    uint32_t grown = needed * 3 / 2 + 1;
    std::unique_ptr<char[]> bigger(new char[grown]);
    // One byte more than the length, to carry the NUL along.
    std::memcpy(bigger.get(), chars_.get(), length_ + 1);
    chars_ = std::move(bigger);
    capacity_ = grown;
}

void TextBuffer::AppendChars(const char* text, uint32_t length) {
    // `text` must not point into this buffer, since growing frees the old array before the copy.
    Reserve(length_ + length + 1);
    std::memcpy(chars_.get() + length_, text, length);
    length_ += length;
    chars_[length_] = '\0';
}

void TextBuffer::Append(const char* text) {
    if (text) AppendChars(text, static_cast<uint32_t>(std::strlen(text)));
}

void TextBuffer::AppendString(const AsciiString& text) {
    AppendChars(text.CStr(), text.Length());
}

AsciiString TextBuffer::ToString() const {
    return AsciiString(chars_.get(), length_);
}

void TextBuffer::AppendUnsigned(unsigned long value) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%lu", value);
    Append(digits);
}

}  // namespace Gantry
