/*
 * Turns SVG path text into a stream of numbers, each paired with the latest command letter.
 * SetPath points the reader at the text and clears the last results; each Next then moves the
 * position and stores what it read for LastCommand and LastNumber. ParseNumber copies a run of
 * number characters into a local buffer for ParseLeadingDouble to convert. The caller's text must
 * stay alive until reading ends.
 */
#include "engine/render/vector/SvgPathTokenizer.h"

#include <charconv>
#include <cstring>

namespace Gantry {

double ParseLeadingDouble(const char* text, const char** end) {
    const char* p = text;
    if (end != nullptr) *end = text;
    if (p == nullptr) return 0.0;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p == '+' || *p == '-') return 0.0;  // strtod takes one sign only
    // from_chars takes no sign and no leading blanks; it reads the longest
    // prefix strtod would in the C locale.
    double value = 0.0;
    const char* last = p + std::strlen(p);
    auto result = std::from_chars(p, last, value, std::chars_format::general);
    // *end still equals text here, so a lone "-" counts as nothing read.
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (end != nullptr) *end = result.ptr;
    if (result.ec == std::errc::result_out_of_range) {
        // strtod gives HUGE_VAL or a value near 0 here; a leading digit run
        // without a large exponent is the underflow case.
        const char* e = p;
        while (e < result.ptr && *e != 'e' && *e != 'E') ++e;
        const bool negativeExponent = e + 1 < result.ptr && e[1] == '-';
        value = negativeExponent ? 0.0 : __builtin_huge_val();
    }
    return negative ? -value : value;
}

void SvgPathTokenizer::CharSet::Add(const char* chars) {
    for (; *chars != '\0'; ++chars) {
        // Unsigned, since a plain char above 127 may be negative and would index before bits; 'A'
        // (65) is byte 8, bit 1.
        const auto u = static_cast<unsigned char>(*chars);
        bits[u >> 3] = static_cast<uint8_t>(bits[u >> 3] | (1u << (u & 7)));
    }
}

SvgPathTokenizer::SvgPathTokenizer() {
    m_separators.Add(" ,\t\n\r");
    m_commands.Add("+-MmZzLlHhVvCcSsQqTtAaFfPp");
    m_numeric.Add(".Ee0123456789");
}

void SvgPathTokenizer::SetPath(const char* text) {
    m_position = text;
    m_lastNumber = 0.0;
    m_lastCommand = 0;
}

bool SvgPathTokenizer::Next() {
    if (m_position == nullptr) return false;
    for (;;) {
        const char c = *m_position;
        if (c == '\0') return false;
        if (m_commands.Has(c) && c != '+' && c != '-') {
            // A command and the number after it form one token: "M10 20" gives M with 10, then 20
            // with M still current.
            m_lastCommand = c;
            ++m_position;
            while (*m_position != '\0' && m_separators.Has(*m_position)) ++m_position;
            // A command that ends the text is still a token; m_lastNumber keeps its earlier value.
            if (*m_position == '\0') return true;
            // With no number here, as after the z of "zM", this stores 0 and moves nothing.
            ParseNumber();
            return true;
        }
        if (m_numeric.Has(c) || c == '+' || c == '-') {
            ParseNumber();
            return true;
        }
        if (m_separators.Has(c)) {
            ++m_position;
            continue;
        }
        return false;
    }
}

double SvgPathTokenizer::NextNumber(char command) {
    if (Next() && m_lastCommand == command) return m_lastNumber;
    return 0.0;
}

void SvgPathTokenizer::ParseNumber() {
    char buffer[256];
    size_t length = 0;
    while ((*m_position == '+' || *m_position == '-') && length < 255) buffer[length++] = *m_position++;
    // Signs are taken only at the front, so "10-20" splits into 10 and -20.
    while (*m_position != '\0' && m_numeric.Has(*m_position) && length < 255)
        buffer[length++] = *m_position++;
    buffer[length] = '\0';
    m_lastNumber = ParseLeadingDouble(buffer);
}

}  // namespace Gantry
