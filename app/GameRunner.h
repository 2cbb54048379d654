// Runs the game as the binary does: folders, window or headless context,
// the shell, the frame loop until the window closes or the frames are done,
// the screenshot, and the shut-down. Answers the process's exit status.
#pragma once

#include "app/AppOptions.h"

namespace Tunemoor {

int RunGame(const AppOptions& options, const char* version);

}  // namespace Tunemoor
