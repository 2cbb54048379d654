/*
 * Builds the XML text of script replies by appending to a string the caller owns. AppendReplyF
 * walks a format once, copies the plain text, sends string values through AppendXmlEscaped and
 * hands numeric conversions to AppendNumber, which tries std::to_chars before falling back to
 * snprintf. The opening texts and CloseScriptReply form the envelope around whatever is appended
 * between them. No state is kept between calls.
 */
#include "Source/Game/Rules/ScriptReply.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Tunemoor {

const char kReplyOpenWithResult[] = "<reply><scripts><run status=\"ok\"><result>";
const char kReplyOpen[] = "<reply><scripts><run status=\"ok\">";

// The flag must match the opening used: true after kReplyOpenWithResult, false after kReplyOpen,
// or the elements do not nest.
const char* CloseScriptReply(bool withResult) {
    return withResult ? "</result></run></scripts></reply>" : "</run></scripts></reply>";
}

namespace {

// The entity for a byte that needs one, else null.
const char* EntityFor(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return nullptr;
    }
}

}  // namespace

// Copies runs of ordinary bytes whole and replaces only the byte that ends each run. For a<b it
// appends a, then the entity for the bracket, then b. Null appends nothing.
void AppendXmlEscaped(std::string& out, const char* text) {
    if (text == nullptr) return;
    for (;;) {
        // Most texts have nothing to escape: one scan, one append.
        const size_t run = std::strcspn(text, "&<>\"'");
        out.append(text, run);
        text += run;
        if (*text == '\0') return;
        // The scan stopped on one of its five characters, so EntityFor is not null here. A
        // character added to the scan needs a case there too.
        out.append(EntityFor(*text));
        ++text;
    }
}

// Goes through c_str(), so a text with an embedded zero byte ends at that byte.
void AppendXmlEscaped(std::string& out, const std::string& text) {
    AppendXmlEscaped(out, text.c_str());
}

namespace {

// Room for any number: "%f" of the largest double is 316 characters.
constexpr size_t kNumberBufferBytes = 512;
// "-2147483648".
constexpr size_t kIntBufferBytes = 12;

// The replies' own conversions ("%i", "%d", "%f", "%.Nf") go through
// std::to_chars, which writes what printf writes in the C locale without
// parsing a pattern; false for any other, which is left to snprintf.
bool AppendPlainNumber(std::string& out, const char* directive, size_t directiveLength, va_list& args,
                       char conversion) {
    char buffer[kNumberBufferBytes];
    std::to_chars_result r{};
    const bool plain = directiveLength == 2;
    const bool precision =
        directiveLength == 4 && directive[1] == '.' && directive[2] >= '0' && directive[2] <= '9';
    // The length counts the percent sign and the letter: "%i" is 2 and "%.2f" is 4. A form such as
    // "%5d" goes to snprintf.
    if ((conversion == 'i' || conversion == 'd') && plain) {
        r = std::to_chars(buffer, buffer + sizeof(buffer), va_arg(args, int));
    } else if (conversion == 'f' && (plain || precision)) {
        r = std::to_chars(buffer, buffer + sizeof(buffer), va_arg(args, double), std::chars_format::fixed,
                          plain ? 6 : directive[2] - '0');
    } else {
        // No argument has been taken yet, so AppendNumber can still read it from the same list.
        return false;
    }
    if (r.ec == std::errc()) out.append(buffer, r.ptr);
    return true;
}

// One conversion with its flags, width and precision, e.g. "%08x".
void AppendNumber(std::string& out, const char* directive, size_t directiveLength, va_list& args,
                  char conversion) {
    if (AppendPlainNumber(out, directive, directiveLength, args, conversion)) return;
    char pattern[32];
    if (directiveLength >= sizeof(pattern)) directiveLength = sizeof(pattern) - 1;
    std::memcpy(pattern, directive, directiveLength);
    pattern[directiveLength] = '\0';
    char buffer[kNumberBufferBytes];
    int n = 0;
    switch (conversion) {
        case 'd':
        case 'i':
        case 'c':
            n = std::snprintf(buffer, sizeof(buffer), pattern, va_arg(args, int));
            break;
        case 'u':
        case 'x':
        case 'X':
            n = std::snprintf(buffer, sizeof(buffer), pattern, va_arg(args, unsigned));
            break;
        case 'f':
        case 'g':
        case 'e':
            n = std::snprintf(buffer, sizeof(buffer), pattern, va_arg(args, double));
            break;
        default:
            break;
    }
    // snprintf returns the length the full text would have, so the count is limited to the 511
    // characters the buffer can hold.
    if (n > 0)
        out.append(buffer,
                   static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
}

bool IsFlagOrWidth(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ' || c == '#';
}

}  // namespace

void AppendInt(std::string& out, int32_t value) {
    char buffer[kIntBufferBytes];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, r.ptr);
}

// The arguments must match the conversions in order and type, since va_arg cannot check them.
void AppendReplyF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* p = format;
    while (*p) {
        const char* percent = strchrnul(p, '%');
        out.append(p, static_cast<size_t>(percent - p));
        if (*percent == '\0') break;
        if (percent[1] == '%') {
            out.push_back('%');
            p = percent + 2;
            continue;
        }
        const char* q = percent + 1;
        while (IsFlagOrWidth(*q)) ++q;
        // A directive cut off by the end of the format writes nothing. Leaving by break still
        // reaches va_end.
        if (*q == '\0') break;
        if (*q == 's') {
            AppendXmlEscaped(out, va_arg(args, const char*));
        } else {
            AppendNumber(out, percent, static_cast<size_t>(q + 1 - percent), args, *q);
        }
        p = q + 1;
    }
    va_end(args);
}

}  // namespace Tunemoor
