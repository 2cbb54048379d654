// Splits SVG path data into commands and numbers, in place over the caller's
// NUL-terminated text. It allocates nothing; a character it does not know
// ends the token stream.
#pragma once

#include <cstdint>

namespace Gantry {

class SvgPathTokenizer {
public:
    SvgPathTokenizer();

    void SetPath(const char* text);
    // True when a command or a number was read.
    bool Next();
    // The next number when it belongs to the given command, else 0; the
    // token is consumed either way.
    double NextNumber(char command);

    char LastCommand() const { return m_lastCommand; }
    double LastNumber() const { return m_lastNumber; }

private:
    struct CharSet {
        uint8_t bits[32] = {};
        void Add(const char* chars);
        bool Has(char c) const {
            const auto u = static_cast<unsigned char>(c);
            return (bits[u >> 3] & (1u << (u & 7))) != 0;
        }
    };

    void ParseNumber();

    CharSet m_separators;
    CharSet m_commands;
    CharSet m_numeric;
    const char* m_position = nullptr;
    double m_lastNumber = 0.0;
    char m_lastCommand = 0;
};

// The C library's text-to-double conversion of a number prefix, whatever the
// process locale: a sign, digits, a full stop and an exponent; 0 when the
// text starts with no number.
double ParseLeadingDouble(const char* text, const char** end = nullptr);

}  // namespace Gantry
