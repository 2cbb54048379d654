// Small C-string routines shared across the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gantry {

void ToLowerInPlace(char* text);  // C library tolower; null is ignored
size_t StringLength(const char* text);
char* CopyString(char* destination, const char* source);
// +1, 0 or -1 by the first differing byte taken as signed; a prefix is lower.
int32_t CompareStrings(const char* a, const char* b);
int32_t CompareStringsNoCase(const char* a, const char* b);  // A-Z folded
// snprintf: at most size - 1 characters and a NUL.
int FormatToBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Optional sign, then decimal digits; no blanks skipped; no digits gives 0.
int64_t ParseInt64(const char* text, const char** end);
int64_t ParseInt64SkipBlanks(const char* text);  // spaces and tabs first

}  // namespace Gantry
