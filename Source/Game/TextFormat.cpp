/*
 * Turns text and numbers into the forms that people, URLs and files need, keeping display and
 * storage apart. Display numbers go through a stream carrying one shared locale, read from the
 * environment on first use unless one was set before. Stored numbers use to_chars and from_chars,
 * which ignore locales, so a value written under one locale reads back under another.
 */
#include "Source/Game/TextFormat.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace Tunemoor {

namespace {

// Empty until the first get or set. Setting replaces the object, so a reference from
// GetDisplayLocale holds only until the next SetDisplayLocale.
std::unique_ptr<std::locale> g_displayLocale;

std::locale EnvironmentLocale() {
    // A malformed LANG must not take the game down; the classic locale then.
    const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    // The first variable that is set and not empty decides; if its name is refused, the later ones
    // are not tried.
    for (const char* var : names) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        try {
            return std::locale(value);
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }
    return std::locale::classic();
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, byte 0xE9 would be negative and index before kHex; as unsigned it
        // gives "%E9".
        unsigned char c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string BuildQueryString(const std::map<std::string, std::string>& parameters) {
    std::string out;
    for (const auto& entry : parameters) {
        out += UrlEncode(entry.first);
        out += '=';
        out += UrlEncode(entry.second);
        out += '&';
    }
    return out;
}

const std::locale& GetDisplayLocale() {
    if (!g_displayLocale) g_displayLocale = std::make_unique<std::locale>(EnvironmentLocale());
    return *g_displayLocale;
}

void SetDisplayLocale(const std::locale& locale) {
    g_displayLocale = std::make_unique<std::locale>(locale);
}

Gantry::AsciiString FormatNumberLocalized(int32_t value) {
    return FormatNumberLocalized(value, GetDisplayLocale());
}

Gantry::AsciiString FormatNumberLocalized(int32_t value, const std::locale& locale) {
    std::ostringstream out;
    out.imbue(locale);
    out << value;
    return Gantry::AsciiString(out.str());
}

std::string FormatIntC(int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string FormatFloatC(float value) {
    // The longest finite float takes 47 characters here: a sign, 39 digits, the point and 6
    // decimals.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return "0.000000";
    return std::string(buffer, result.ptr);
}

int32_t ParseIntC(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
    // from_chars accepts a minus sign but no plus.
    if (p < end && *p == '+') ++p;
    int32_t value = 0;
    auto result = std::from_chars(p, end, value);
    // No digits and a value outside int32_t both end here, so "99999999999" gives 0.
    if (result.ec != std::errc()) return 0;
    return value;
}

}  // namespace Tunemoor
