// Small text scanners shared by the SVG readers. Numbers never depend on
// the process locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace Gantry::SvgText {

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
inline const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}
inline char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(const char* text, std::string_view prefix);

// Magnitude bound of every number read: far beyond any drawing, and small
// enough that flattening curves and round joins stays cheap.
constexpr float kMaxMagnitude = 1e7f;

// A number at p (leading blanks skipped, as strtod does); p moves past it.
// False, with p unchanged, when no number starts there.
bool ReadNumber(const char*& p, float* value);
// A number, then "%" after optional whitespace divides it by 100.
bool ReadNumberOrPercent(const char*& p, float* value);
// Whole-attribute form of single geometry numbers: blanks, a number, any
// trailing text ignored.
bool ReadAttributeNumber(const char* text, float* value);

}  // namespace Gantry::SvgText

#include <functional>

namespace Gantry::SvgText {

// Splits a "style" attribute into declarations "name: value" separated by
// ";". Declarations without ":", with a name of 32 characters or more or a
// value of 256 or more are skipped. The value keeps trailing whitespace.
void ForEachDeclaration(const char* text,
                        const std::function<void(std::string_view name, const char* value)>& visit);

}  // namespace Gantry::SvgText
