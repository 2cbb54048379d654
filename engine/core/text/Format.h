// Text composition with numbered placeholders: "{0} has {1} coins". Each
// argument prints by its own kind, so a translated text may place its
// arguments in any order. Also the shared number-to-text helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

class FormatArg {
public:
    enum class Kind { CString, Int, Chars };

    FormatArg(const char* text) : kind_(Kind::CString), text_(text) {}
    FormatArg(int32_t value) : kind_(Kind::Int), int_(value) {}
    FormatArg(const std::string& text) : kind_(Kind::Chars), text_(text.data()), length_(text.size()) {}
    FormatArg(std::string_view text) : kind_(Kind::Chars), text_(text.data()), length_(text.size()) {}
    FormatArg(const AsciiString& text) : kind_(Kind::Chars), text_(text.CStr()), length_(text.Length()) {}

    void AppendTo(std::string& out) const;

private:
    Kind kind_;
    const char* text_ = nullptr;
    size_t length_ = 0;
    int32_t int_ = 0;
};

inline constexpr int kMaxFormatArgs = 12;

// Appends the expanded pattern. A placeholder without an argument is written
// back with its number normalised ({007} -> {7}); a malformed one is copied.
void FormatStringArgs(std::string& out, const char* pattern, const FormatArg* args, int count);

template <typename... Args>
void FormatString(std::string& out, const char* pattern, const Args&... args) {
    static_assert(sizeof...(Args) <= kMaxFormatArgs, "at most twelve arguments");
    if constexpr (sizeof...(Args) == 0) {
        FormatStringArgs(out, pattern, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        FormatStringArgs(out, pattern, list, static_cast<int>(sizeof...(Args)));
    }
}

template <typename... Args>
void FormatString(AsciiString& out, const char* pattern, const Args&... args) {
    std::string text;
    FormatString(text, pattern, args...);
    out.Append(text.data(), text.size());
}

void FormatAppendInt(std::string& out, int32_t value);
// A null text prints "<NULL>".
void FormatAppendCString(std::string& out, const char* text);
void FormatAppendChars(std::string& out, const char* text, size_t length);

// Appends the placeholder form of a printf pattern ("%s has %d" -> "{0} has {1}")
// and returns how many arguments the pattern consumes.
int32_t ConvertPrintfFormat(const char* pattern, std::string& out);

// Where engine debug messages end up: they are built and dropped.
void DebugOutput(const char* text);

// A printf-style debug message whose arguments print by their kind.
template <typename... Args>
void DebugPrintf(const char* pattern, const Args&... args) {
    std::string converted;
    ConvertPrintfFormat(pattern, converted);
    std::string text;
    text.reserve(converted.size() + 128);
    FormatString(text, converted.c_str(), args...);
    DebugOutput(text.c_str());
}

// Prints with %.<decimals>f and drops trailing zeros (and a bare '.').
void FormatFloat(char* buffer, size_t size, float value, unsigned decimals);
void TrimTrailingZeros(char* buffer, size_t size);

struct Version {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;

    Version() = default;
    Version(uint32_t ma, uint32_t mi, uint32_t pa) : major(ma), minor(mi), patch(pa) {}
    bool operator==(const Version&) const = default;
};

inline const Version kZeroVersion;

// "" gives 0.0.0 and true; anything short of three numbers gives 0.0.0 and false.
bool ParseVersion(const char* text, Version& out);

}  // namespace Gantry
