/*
 * Formats printf-style texts into strings and passes them to replaceable sink functions. Warnings
 * go to the warning sink if one is set, otherwise to the debug sink. Failed assertions take the
 * warning path, so GANTRY_NO_DEBUG_TEXT does not drop them.
 */
#include "engine/core/Debug.h"
#include "engine/core/DebugLogging.h"
#include "engine/core/Warning.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Gantry {
namespace {

void StderrSink(const char* text) {
    std::fputs(text, stderr);
}

DebugSink g_sink = &StderrSink;
std::atomic<bool> g_debugLogging{false};
DebugSink g_warningSink = nullptr;

std::string Format(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its va_list, so it runs on a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    // For "abc" n is 3, and the size of 4 leaves room for the terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace

void SetDebugLogging(bool on) {
    g_debugLogging = on;
}

bool IsDebugLogging() {
    return g_debugLogging;
}

DebugSink SetDebugSink(DebugSink sink) {
    DebugSink old = g_sink;
    g_sink = sink != nullptr ? sink : &StderrSink;
    return old;
}

DebugSink SetWarningSink(DebugSink sink) {
    DebugSink old = g_warningSink;
    // Null is stored as it is, unlike in SetDebugSink, and sends warnings to the debug sink.
    g_warningSink = sink;
    return old;
}

void WarningPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    (g_warningSink != nullptr ? g_warningSink : g_sink)(text.c_str());
}

void DebugPrintV(const char* format, va_list args) {
#ifndef GANTRY_NO_DEBUG_TEXT
    g_sink(Format(format, args).c_str());
#else
    (void)format;
    (void)args;
#endif
}

void DebugPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugPrintV(format, args);
    va_end(args);
}

void AssertFailed(const char* condition, const char* file, int line) {
    WarningPrint("Assertion failed: %s (%s:%d)\n", condition, file, line);
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace Gantry
