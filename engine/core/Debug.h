// Debug texts and assertions. Engine code reports failures as values; an
// assertion marks an internal fault and prints the failed condition.
#pragma once

#include <cstdarg>

namespace Gantry {

// Formats a debug text (printf style) and hands it to the current sink.
// Dropped in builds with GANTRY_NO_DEBUG_TEXT.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintV(const char* format, va_list args);

// Where debug texts go; by default stderr. Tests may capture them.
using DebugSink = void (*)(const char* text);
DebugSink SetDebugSink(DebugSink sink);

// Prints "Assertion failed: <condition> (<file>:<line>)" and aborts in
// debug builds; in release builds it prints and carries on.
void AssertFailed(const char* condition, const char* file, int line);

}  // namespace Gantry

#define GANTRY_ASSERT(cond) ((cond) ? (void)0 : ::Gantry::AssertFailed(#cond, __FILE__, __LINE__))
