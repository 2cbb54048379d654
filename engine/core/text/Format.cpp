/*
 * Expands numbered placeholders, rewrites printf patterns into that form, and converts between
 * numbers and text. A pattern is scanned once from left to right, and each FormatArg appends
 * itself according to its kind. The formatting routines append to the output string and keep what
 * it already holds.
 */
#include "engine/core/text/Format.h"

#include <cstdio>
#include <cstring>

namespace Gantry {

// Text arguments are borrowed pointers, so their source must outlive this call.
void FormatArg::AppendTo(std::string& out) const {
    switch (kind_) {
        case Kind::CString:
            FormatAppendCString(out, text_);
            break;
        case Kind::Int:
            FormatAppendInt(out, int_);
            break;
        case Kind::Chars:
            FormatAppendChars(out, text_, length_);
            break;
    }
}

void FormatAppendInt(std::string& out, int32_t value) {
    // The digit loop below writes nothing for zero.
    if (value == 0) {
        out += '0';
        return;
    }
    // The magnitude is taken unsigned so the most negative value prints too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Exactly fits "-2147483648"; no NUL is stored, as the length is passed on. Digits are filled
    // in from the end.
    char scratch[11];
    int pos = sizeof scratch;
    while (magnitude != 0) {
        scratch[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (value < 0) scratch[--pos] = '-';
    out.append(scratch + pos, sizeof scratch - pos);
}

void FormatAppendCString(std::string& out, const char* text) {
    out += text ? text : "<NULL>";
}

void FormatAppendChars(std::string& out, const char* text, size_t length) {
    // Tested before the length, so a default string_view prints "<NULL>" and not nothing.
    if (!text)
        out += "<NULL>";
    else
        out.append(text, length);
}

void FormatStringArgs(std::string& out, const char* pattern, const FormatArg* args, int count) {
    if (!pattern) return;
    const char* p = pattern;
    while (*p) {
        if (*p != '{') {
            out += *p++;
            continue;
        }
        const char* digits = p + 1;
        const char* q = digits;
        uint64_t number = 0;
        while (*q >= '0' && *q <= '9') {
            // Growth stops once the number passes the int32 range, so a long run of digits cannot
            // wrap round to a valid index.
            if (number <= 0x7fffffff) number = number * 10 + static_cast<uint64_t>(*q - '0');
            ++q;
        }
        // Only the brace is copied and scanning resumes right after it, so "{{0}" gives "{"
        // followed by argument 0.
        if (q == digits || *q != '}') {
            out += '{';
            ++p;
            continue;
        }
        if (number < static_cast<uint64_t>(count)) {
            // Inserted text is not scanned again, so braces inside an argument stay literal.
            args[number].AppendTo(out);
        } else if (number <= 0x7fffffff) {
            out += '{';
            FormatAppendInt(out, static_cast<int32_t>(number));
            out += '}';
        } else {
            // Too large to normalise: kept exactly as written.
            out.append(p, q + 1 - p);
        }
        p = q + 1;
    }
}

// Flags, width, precision and length modifiers are dropped: "%5.2f" becomes "{0}".
int32_t ConvertPrintfFormat(const char* pattern, std::string& out) {
    int32_t n = 0;
    if (!pattern) return 0;
    const char* p = pattern;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        const char* q = p + 1;
        int stars = 0;
        while (*q && std::strchr(" #+-0", *q)) ++q;
        if (*q == '*') {
            ++stars;
            ++q;
        } else {
            while (*q >= '0' && *q <= '9') ++q;
        }
        if (*q == '.') {
            ++q;
            if (*q == '*') {
                ++stars;
                ++q;
            } else {
                while (*q >= '0' && *q <= '9') ++q;
            }
        }
        // Double letters go first; taking one 'l' of "%lld" would leave the other where the
        // conversion letter is expected.
        if ((q[0] == 'h' && q[1] == 'h') || (q[0] == 'l' && q[1] == 'l'))
            q += 2;
        else if (*q && std::strchr("hljztL", *q))
            ++q;
        // strchr also matches the terminating NUL, so the *q test keeps an unfinished '%' at the
        // end from counting as a conversion.
        if (*q && std::strchr("diuoxXcspnfFeEgGaA", *q)) {
            // Each '*' uses up an argument of its own before the value: "%*d %s" becomes "{1} {2}"
            // and returns 3.
            int32_t m = n + stars;
            out += '{';
            FormatAppendInt(out, m);
            out += '}';
            n = m + 1;
            p = q + 1;
        } else {
            // Not a conversion: the '%' stays and copying resumes after it.
            out += '%';
            ++p;
        }
    }
    return n;
}

void DebugOutput(const char*) {}

void FormatFloat(char* buffer, size_t size, float value, unsigned decimals) {
    if (!buffer || size == 0) return;
    // Room for "%.", up to ten digits, "f" and the NUL.
    char conversion[16];
    std::snprintf(conversion, sizeof conversion, "%%.%uf", decimals);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, size, conversion, static_cast<double>(value));
#pragma GCC diagnostic pop
    TrimTrailingZeros(buffer, size);
}

void TrimTrailingZeros(char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    size_t length = strnlen(buffer, size);
    // No NUL within size: the text is cut to fit and its zeros are left alone.
    if (length >= size) {
        buffer[size - 1] = '\0';
        return;
    }
    // Without a point the zeros are significant: "100" must not become "1".
    if (!std::memchr(buffer, '.', length)) return;
    while (length > 0 && buffer[length - 1] == '0') buffer[--length] = '\0';
    // "2.000" has by now become "2.", and this leaves "2".
    if (length > 0 && buffer[length - 1] == '.') buffer[--length] = '\0';
}

bool ParseVersion(const char* text, Version& out) {
    if (!text || !*text) {
        out = Version();
        return true;
    }
    unsigned major = 0, minor = 0, patch = 0;
    // Parsed into locals, so "1.2" cannot leave out half filled. Text after the third number is
    // ignored: "1.2.3b" gives 1.2.3.
    if (std::sscanf(text, "%u.%u.%u", &major, &minor, &patch) == 3) {
        out = Version(major, minor, patch);
        return true;
    }
    out = Version();
    return false;
}

}  // namespace Gantry
