// UTF-8 walking and conversions between UTF-8 and arrays of 32-bit cells.
// A cell holds one UTF-16 code unit value: code points above U+FFFF take two
// cells with their surrogate pair.
#pragma once

#include <cstdint>

namespace Gantry {

// Status values of the conversions. The caller passes 0 in; a value >= 1 on
// entry makes a call do nothing.
enum UnicodeStatus : int32_t {
    kUnicodeOk = 0,
    kUnicodeIllegalArgument = 1,
    kUnicodeOutOfMemory = 7,
    kUnicodeBufferOverflow = 15,
    // The output exactly filled its capacity, so no terminator was written.
    kUnicodeNotTerminated = -124,
};

// Decodes one code point and moves the cursor past it. 0 at the end of the
// text (also when it ends inside a sequence); U+FFFD for malformed input.
uint32_t DecodeUtf8(const char*& cursor);

// A read-only view of a NUL-terminated UTF-8 text; the bytes are not owned.
class Utf8Text {
public:
    Utf8Text() = default;
    explicit Utf8Text(const char* text) { Set(text); }
    virtual ~Utf8Text() = default;

    virtual const char* Data() const { return text_; }
    virtual void Copy(const Utf8Text& other);
    // Null gives the empty view.
    virtual void Set(const char* text);

    uint32_t ByteLength() const { return byteLength_; }
    uint32_t CodePointCount() const { return codePoints_; }

private:
    const char* text_ = nullptr;
    uint32_t byteLength_ = 0;
    uint32_t codePoints_ = 0;
};

class Utf8Iterator {
public:
    // Starts on the first code point (0 for an empty text).
    explicit Utf8Iterator(const Utf8Text& text);

    void Advance(int32_t count);
    uint32_t Current() const { return current_; }
    const char* Position() const { return position_; }

private:
    const char* position_;
    const char* next_;
    uint32_t current_ = 0;
};

// Lenient: continuation bytes are not checked. sourceLength -1 means up to
// the NUL. lengthOut receives the full length needed, even on overflow.
uint32_t* Utf8ToUtf32(uint32_t* dest, int32_t capacity, int32_t* lengthOut, const char* source,
                      int32_t sourceLength, int32_t* status);

// Unpaired surrogates become the substitution code point, counted in
// substitutionsOut. count -1 means up to a 0 cell.
char* Utf32ToUtf8(char* dest, int32_t capacity, int32_t* lengthOut, const uint32_t* source, int32_t count,
                  uint32_t substitution, int32_t* substitutionsOut, int32_t* status);

// Terminates an output of `length` units in `capacity`, setting the status the
// conversions use (not-terminated when exactly full, overflow when larger).
template <typename T>
int32_t TerminateUnicodeOutput(T* dest, int32_t capacity, int32_t length, int32_t* status) {
    if (length < capacity) {
        dest[length] = 0;
        if (*status == kUnicodeNotTerminated) *status = kUnicodeOk;
    } else if (length == capacity) {
        *status = kUnicodeNotTerminated;
    } else {
        *status = kUnicodeBufferOverflow;
    }
    return length;
}

}  // namespace Gantry
