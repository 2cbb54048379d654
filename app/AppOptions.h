// The game binary's command line.
#pragma once

#include <cstdint>
#include <string>

namespace Tunemoor {

// Where a run may end by itself, for start-up measurements.
// kSignedIn: the start screen has its online user, or gave up waiting for it.
enum class StopPoint { kNever, kFirstFrame, kStartScreen, kSignedIn, kHub };

struct AppOptions {
    std::string bundleDir;
    std::string saveDir;  // documents ("base"); the save folder ("save") is its Tunemoor/
    std::string cacheDir;
    bool headless = false;
    int64_t frames = -1;  // -1: until the window is closed
    std::string screenshot;
    std::string url;               // a URL to open, as the platform would hand it over
    std::string notify;            // a push payload (JSON object) the game is launched with
    std::string localNotify;       // the user information (JSON object) of the game's own
                                   // local notification the game is launched from
    bool logMissingFiles = false;  // name on stderr each read no mount answers
    bool verbose = false;          // debug texts on stderr too, not only in the log file
    std::string timings;           // where to write the start-up timings (JSON) at exit
    StopPoint stopAt = StopPoint::kNever;
    bool continueSaved = false;  // past the start screen to the saved band, as PLAY would
    bool help = false;
};

// Fills in the defaults: bundleDir from defaultBundle, saveDir from
// $XDG_DATA_HOME/tunemoor (else ~/.local/share/tunemoor), cacheDir from
// $XDG_CACHE_HOME/tunemoor (else ~/.cache/tunemoor). False with a message
// for an unknown option, a missing or bad value (--notify and --local-notify take a
// JSON object; --stop-at takes first-frame, start-screen, signed-in
// or hub), or --screenshot
// without --frames.
bool ParseAppOptions(int argc, const char* const* argv, const char* defaultBundle, AppOptions* out,
                     std::string* error);
const char* AppUsage();
// The stop point's name on the command line ("start-screen"); "never" for kNever.
const char* StopPointName(StopPoint point);

}  // namespace Tunemoor
