// URL query encoding, localised display numbers and locale-independent
// numbers for saves and files.
#pragma once

#include <cstdint>
#include <locale>
#include <map>
#include <string>

#include "engine/core/text/AsciiString.h"

namespace Tunemoor {

// Unreserved bytes (letters, digits, - . _ ~) are copied, every other byte is
// written as "%" and two upper-case hexadecimal digits.
std::string UrlEncode(const std::string& text);
// "name=value&" per entry in name order; empty for no parameters.
std::string BuildQueryString(const std::map<std::string, std::string>& parameters);

// The locale display numbers are formatted in; by default the environment's.
// The process's global locale is never changed.
const std::locale& GetDisplayLocale();
void SetDisplayLocale(const std::locale& locale);

// The integer in decimal style with the locale's grouping, as UTF-8.
Gantry::AsciiString FormatNumberLocalized(int32_t value);
Gantry::AsciiString FormatNumberLocalized(int32_t value, const std::locale& locale);

// Numbers in saves and data files: always the "C" forms ("%d", "%f"),
// whatever the player's locale.
std::string FormatIntC(int32_t value);
std::string FormatFloatC(float value);
// Leading decimal integer as atoi reads it ("12.7" gives 12, junk gives 0).
int32_t ParseIntC(const std::string& text);

}  // namespace Tunemoor
