// Warnings: problems someone must see (a file refused, a write that failed,
// data a screen lacks), as opposed to debug chatter (Debug.h). Never dropped.
#pragma once

#include "engine/core/Debug.h"

namespace Gantry {

// Formats like DebugPrint and hands the text to the warning sink.
void WarningPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where warnings go; null (the default) hands them to the debug sink, so a
// capture of debug texts sees them too. A game shows them where the debug
// texts are not shown.
DebugSink SetWarningSink(DebugSink sink);

}  // namespace Gantry
