/*
 * Wraps C library string calls and adds locale-free comparison and integer parsing. Apart from
 * ToLowerInPlace, the routines do not test their text for null, so callers must pass real strings.
 */
#include "engine/core/text/CString.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Gantry {

void ToLowerInPlace(char* text) {
    if (text == nullptr) return;
    // The cast matters: tolower is defined only for unsigned char values and EOF, and a plain char
    // may be negative.
    for (; *text != '\0'; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

size_t StringLength(const char* text) {
    return std::strlen(text);
}

// The destination needs room for the source and its NUL, and the two must not overlap.
char* CopyString(char* destination, const char* source) {
    return std::strcpy(destination, source);
}

namespace {

template <bool kNoCase>
int32_t Compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Read as signed, byte 0xE9 is -23 and sorts below 'a' (97).
        signed char ca = static_cast<signed char>(*a);
        signed char cb = static_cast<signed char>(*b);
        if (kNoCase) {
            if (ca >= 'A' && ca <= 'Z') ca = static_cast<signed char>(ca + 32);
            if (cb >= 'A' && cb <= 'Z') cb = static_cast<signed char>(cb + 32);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

}  // namespace

int32_t CompareStrings(const char* a, const char* b) {
    return Compare<false>(a, b);
}

int32_t CompareStringsNoCase(const char* a, const char* b) {
    return Compare<true>(a, b);
}

int FormatToBuffer(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    // This is the length the full text needs without its NUL, so a result of size or more means it
    // was cut.
    return result;
}

// "-12x" gives -12 with end at "x"; a lone sign gives 0 with end after the sign.
int64_t ParseInt64(const char* text, const char** end) {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint64_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<uint64_t>(*p++ - '0');
    if (end != nullptr) *end = p;
    // Unsigned arithmetic wraps like the original on overflow instead of UB.
    return static_cast<int64_t>(negative ? (0 - value) : value);
}

int64_t ParseInt64SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return ParseInt64(text, nullptr);
}

}  // namespace Gantry
