// A growable, always NUL-terminated text for assembling long texts.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

// Between calls, length_ is below capacity_ and chars_[length_] is NUL. The pointer from GetText
// holds until an append has to grow the array.
class TextBuffer {
public:
    explicit TextBuffer(uint32_t capacity);
    ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    void Append(const char* text);
    void AppendChars(const char* text, uint32_t length);
    void AppendString(const AsciiString& text);
    void AppendUnsigned(unsigned long value);

    AsciiString ToString() const;

    const char* GetText() const { return chars_.get(); }
    uint32_t GetLength() const { return length_; }
    uint32_t GetCapacity() const { return capacity_; }

private:
    void Reserve(uint32_t needed);

    // Must stay declared before chars_: members are initialised in this order, and the constructor
    // sizes the array from capacity_.
    uint32_t capacity_;
    uint32_t length_ = 0;
    std::unique_ptr<char[]> chars_;
};

}  // namespace Gantry
