// Where the sound libraries' own messages go. alsa-lib and OpenAL Soft write
// their errors to stderr; on a machine with no sound device that is nine
// lines of library detail at every start. The game says once, plainly, that
// it runs silent; the detail goes to the logs.
#pragma once

#include <string>

namespace Gantry {

// ALSA's errors become debug texts (the game's log); OpenAL Soft writes its
// own into `openalLogPath` unless the environment already names a file
// (ALSOFT_LOGFILE). That file is started afresh only when it is a plain file
// of this user with no other name; anything else there (a link, a pipe, a
// hard link to a save) is left alone, said, and OpenAL's messages dropped.
// Call before the first OpenAL call: OpenAL reads its settings once, then.
void RouteSoundLibraryMessages(const std::string& openalLogPath);

// OpenAL reads its settings now, on this thread, once every other setting
// it reads is made (the drivers), and the ones set above leave the
// environment: a program the game starts (the desktop's URL opener) would
// inherit the log's name, which in that process leads to one of its own
// files. Call before the sound starts.
void ReadSoundLibrarySettings();

// The one line a player reads when no device opened; said once a run.
void ReportNoSoundDevice();

}  // namespace Gantry
