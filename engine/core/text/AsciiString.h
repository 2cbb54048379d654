// The engine's byte string. Up to 31 characters live inside the object; longer
// text goes to one heap block. The case-insensitive name hash is cached, and
// maps keyed by AsciiString order by length, then hash, then bytes (use
// AsciiStringLess). No encoding is implied: UTF-8 passes through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/memory/MicroBuffer.h"

namespace Gantry {

class AsciiString {
public:
    static const AsciiString EmptyString;

    constexpr AsciiString() : m_buffer(1), m_hash(0) {}
    AsciiString(const char* text);  // null gives the empty string
    AsciiString(const char* text, size_t length) : m_buffer(Unset()), m_hash(0) {
        SetText(text != nullptr ? text : "", text != nullptr ? length : 0);
    }
    AsciiString(std::string_view text) : AsciiString(text.data(), text.size()) {}
    AsciiString(const std::string& text) : AsciiString(text.data(), text.size()) {}
    // Names are copied and moved by the thousand as screens load: inline.
    AsciiString(const AsciiString& other) : m_buffer(Unset()), m_hash(other.m_hash) {
        if (other.IsInline()) {
            m_buffer.CopyInlineFrom(other.m_buffer);
        } else {
            SetText(other.CStr(), other.Length());
        }
    }
    AsciiString(AsciiString&& other) noexcept : m_buffer(Unset()), m_hash(other.m_hash) { TakeFrom(other); }
    ~AsciiString() = default;

    AsciiString& operator=(const AsciiString& other) { return Assign(other); }
    AsciiString& operator=(AsciiString&& other) noexcept {
        if (this != &other) {
            m_hash = other.m_hash;
            TakeFrom(other);
        }
        return *this;
    }
    AsciiString& operator=(const char* text) { return Assign(text); }
    AsciiString& operator=(std::string_view text) { return Assign(text.data(), text.size()); }

    AsciiString& Assign(const char* text);
    AsciiString& Assign(const char* text, size_t length);
    AsciiString& Assign(const AsciiString& other) {
        if (this != &other) {
            if (other.IsInline()) {
                m_buffer.CopyInlineFrom(other.m_buffer);
            } else {
                SetText(other.CStr(), other.Length());
            }
            m_hash = other.m_hash;
        }
        return *this;
    }

    const char* CStr() const { return m_buffer.Data(); }
    char* Data() { return m_buffer.Data(); }
    uint32_t Length() const { return m_buffer.Size() - 1; }
    bool IsEmpty() const { return m_buffer.Size() <= 1; }
    std::string_view View() const { return std::string_view(CStr(), Length()); }
    operator std::string_view() const { return View(); }
    std::string ToStdString() const { return std::string(CStr(), Length()); }
    char operator[](size_t index) const { return CStr()[index]; }

    // Storage details, for callers that care about allocation.
    bool IsInline() const { return m_buffer.IsInline(); }
    uint32_t Capacity() const { return m_buffer.Capacity(); }

    // Characters added by growing are unspecified until written.
    void Resize(uint32_t length);
    void Clear() { Resize(0); }

    AsciiString& Append(const AsciiString& other);
    AsciiString& Append(const char* text);
    // Appends exactly `length` bytes, unless the text is null or starts with NUL.
    AsciiString& Append(const char* text, size_t length);
    AsciiString& Append(std::string_view text) { return Append(text.data(), text.size()); }
    AsciiString& AppendChar(char c);
    AsciiString& AppendInt(int32_t value);
    AsciiString& AppendUInt(uint32_t value);
    AsciiString& AppendULong(unsigned long value);
    AsciiString& AppendFloat(float value);  // "%f": six decimals
    AsciiString& AppendBool(bool value);    // "true" / "false"
    AsciiString& operator+=(const AsciiString& other) { return Append(other); }
    AsciiString& operator+=(const char* text) { return Append(text); }
    AsciiString& operator+=(std::string_view text) { return Append(text); }
    AsciiString& operator+=(char c) { return AppendChar(c); }

    // HashNameN over the text up to its first NUL; 0 for the empty string.
    uint32_t GetHash() const;

    // Length, then hash (unsigned), then bytes: -1, 0 or 1.
    static int32_t Compare(const AsciiString& a, const AsciiString& b);
    // Length, then hash, then case-folded bytes: 0 means equal ignoring case.
    static int32_t CompareNoCase(const AsciiString& a, const AsciiString& b);

    // `hash` must be HashNameN(text, length); any other value fails the test.
    bool Equals(const char* text, size_t length, uint32_t hash) const;
    bool EqualsNoCase(const char* text, size_t length, uint32_t hash) const;
    bool EndsWith(const char* suffix, size_t length) const;
    bool EndsWithNoCase(const char* suffix, size_t length) const;
    bool StartsWithNoCase(const char* prefix, size_t length) const;

    // Characters [start, end); end -1 means the length. Bounds are the caller's.
    AsciiString Substring(int32_t start, int32_t end = -1) const;
    AsciiString ToLower() const;
    AsciiString ToUpper() const;
    AsciiString ReplaceChar(char from, char to) const;
    AsciiString Trim() const;  // spaces and tabs
    AsciiString PadToWidth(uint32_t width, int32_t alignRight) const;
    // Mode 0: before the first line and after every newline; 1: first line
    // only; 2: after every newline only; anything else: nowhere.
    AsciiString PrefixLines(const AsciiString& prefix, int32_t mode) const;

    int32_t FindChar(char c) const;
    int32_t FindLastChar(char c) const;

private:
    using Unset = MicroBuffer<char, 32>::Unset;

    // The short text inline where it is called; a long one out of line, so
    // the callers' usual path needs no frame of its own.
    void SetText(const char* text, size_t length) {
        if (length < 32) [[likely]] {
            m_buffer.SetInline(text, static_cast<uint32_t>(length), '\0');
            return;
        }
        SetLongText(text, length);
    }
    // Text of 32 characters or more: one heap block.
    [[gnu::noinline]] void SetLongText(const char* text, size_t length);
    // Leaves `other` empty; our hash is the caller's to set.
    void TakeFrom(AsciiString& other) noexcept {
        m_buffer.MoveFrom(other.m_buffer);
        other.m_buffer.SetInline(nullptr, 0, '\0');
        other.m_hash = 0;
    }
    // Assign's other cases (a long text, a heap string, a null text, text
    // from our own characters), kept apart so the short one needs no frame.
    [[gnu::noinline]] AsciiString& AssignApart(const char* text, size_t length);
    void AppendBytes(const char* text, size_t length);
    bool Overlaps(const char* text) const;  // inside this string's own characters

    MicroBuffer<char, 32> m_buffer;
    mutable uint32_t m_hash;
};

// Strict order for maps and sets keyed by AsciiString.
struct AsciiStringLess {
    bool operator()(const AsciiString& a, const AsciiString& b) const {
        return AsciiString::Compare(a, b) < 0;
    }
};

// For unordered containers: the cached name hash.
struct AsciiStringHash {
    size_t operator()(const AsciiString& s) const { return s.GetHash(); }
};

inline bool operator==(const AsciiString& a, const AsciiString& b) {
    return a.View() == b.View();
}
inline bool operator==(const AsciiString& a, std::string_view b) {
    return a.View() == b;
}
inline bool operator==(const AsciiString& a, const std::string& b) {
    return a.View() == std::string_view(b);
}
inline bool operator==(const AsciiString& a, const char* b) {
    return a.View() == std::string_view(b ? b : "");
}

AsciiString operator+(const AsciiString& a, std::string_view b);

}  // namespace Gantry

template <>
struct std::hash<Gantry::AsciiString> {
    size_t operator()(const Gantry::AsciiString& s) const { return s.GetHash(); }
};
