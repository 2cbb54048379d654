// The process-wide debug-logging flag: while it is set, diagnostic lines are
// written to the standard output. Clear unless set (the game sets it with
// --verbose).
#pragma once

namespace Gantry {

void SetDebugLogging(bool on);
bool IsDebugLogging();

}  // namespace Gantry
