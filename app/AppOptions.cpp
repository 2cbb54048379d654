/*
 * Turns the command line into an AppOptions in three stages: one pass over the arguments from left
 * to right, a check that needs the whole line, then defaults for the folders still empty. The
 * first argument that cannot be used ends the parse with a message, so mistakes after it go
 * unreported. A stop point is found by comparing the given word with StopPointName's texts, which
 * makes those texts the accepted words.
 */
#include "app/AppOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <json/value.h>

#include "engine/core/io/JsonReader.h"

namespace Tunemoor {

namespace {

// Only an absolute path in the variable counts: "/data" gives "/data/tunemoor", while an unset,
// empty or relative value falls back to the home folder, as in "/home/me/.cache/tunemoor". Without
// HOME the path starts at the current folder.
std::string FromEnvironment(const char* variable, const char* homeFallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return std::string(value) + "/tunemoor";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/" + homeFallback + "/tunemoor";
}

// The points --stop-at accepts. kNever is left out, so the word "never" is refused there; a new
// point must be added here as well as in StopPointName.
constexpr StopPoint kStopPoints[] = {StopPoint::kFirstFrame, StopPoint::kStartScreen, StopPoint::kSignedIn,
                                     StopPoint::kHub};

}  // namespace

const char* StopPointName(StopPoint point) {
    // With no default label, a compiler that checks enum switches can point out a stop point added
    // without a name.
    switch (point) {
        case StopPoint::kFirstFrame:
            return "first-frame";
        case StopPoint::kStartScreen:
            return "start-screen";
        case StopPoint::kSignedIn:
            return "signed-in";
        case StopPoint::kHub:
            return "hub";
        case StopPoint::kNever:
            break;
    }
    return "never";
}

// Kept in step with ParseAppOptions by hand: a new option needs its branch there and its lines
// here.
const char* AppUsage() {
    return "usage: tunemoor [options] [URL]\n"
           "  --bundle DIR       folder holding DataIOS.zip (default: the build's bundle folder)\n"
           "  --save-dir DIR     documents folder: the slots and settings; the online client's and the\n"
           "                     user store's files in its Tunemoor/ (default: "
           "$XDG_DATA_HOME/tunemoor)\n"
           "  --cache-dir DIR    caches folder (default: $XDG_CACHE_HOME/tunemoor)\n"
           "  --headless         run without a window, on a headless GL context, 1/60 s per frame\n"
           "  --frames N         stop after N frames\n"
           "  --screenshot FILE  write the last frame as PNG (needs --frames)\n"
           "  --notify JSON      launch as if from a push notification with this payload\n"
           "                     ({\"aps\":{\"alert\":...},\"p\":...,\"s\":...,\"o\":\"1||text\"})\n"
           "  --local-notify JSON  launch as if the player opened one of the game's reminders\n"
           "                     with this user information ({\"delay\":seconds,\"data\":...})\n"
           "  --log-missing-files  name each file read that no mount holds, on stderr\n"
           "  --verbose          debug texts on stderr as well as in tunemoor.log in the cache folder\n"
           "  --timings FILE     write start-up timings (JSON: monotonic nanoseconds of the first frame\n"
           "                     shown (the launch image), the game's first frame, the start screen and\n"
           "                     the hub, seconds spent per kind of loading before the start screen) at "
           "exit\n"
           "  --continue         once the start screen is ready, go on with the saved band as PLAY\n"
           "                     would (with the local saves, the first slot holding a band); without\n"
           "                     one the start screen stays and the log says why\n"
           "  --stop-at POINT    end the run at first-frame, start-screen, signed-in (the start screen\n"
           "                     has the online user, or gave up waiting for it and plays offline) or hub,\n"
           "                     with one frame more that draws it; --frames still bounds the run\n"
           "  --help             show this text\n"
           "  URL                opened as if the desktop had handed it over (tunemoor://...)\n";
}

// Neither out nor error may be null. On false, out holds whatever was read before the mistake,
// without the folder defaults, and error is written only then. An option given twice keeps its
// last value.
bool ParseAppOptions(int argc, const char* const* argv, const char* defaultBundle, AppOptions* out,
                     std::string* error) {
    *out = AppOptions();
    // Takes i by reference and moves it onto the value, so the loop does not read that value as an
    // option of its own. A leading dash is no obstacle: in "--frames -5" the "-5" is taken here
    // and then refused by the number check.
    auto value = [&](int& i, const char* name, std::string* target) {
        // An empty value is refused like a missing one, because the code after the loop reads an
        // empty string as "not given".
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            *error = std::string(name) + " needs a value";
            return false;
        }
        *target = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // The loop goes on after this, so a bad argument later in the line still makes the
            // call return false.
            out->help = true;
        } else if (std::strcmp(arg, "--headless") == 0) {
            out->headless = true;
        } else if (std::strcmp(arg, "--log-missing-files") == 0) {
            out->logMissingFiles = true;
        } else if (std::strcmp(arg, "--continue") == 0) {
            out->continueSaved = true;
        } else if (std::strcmp(arg, "--verbose") == 0) {
            out->verbose = true;
        } else if (std::strcmp(arg, "--bundle") == 0) {
            if (!value(i, arg, &out->bundleDir)) return false;
        } else if (std::strcmp(arg, "--save-dir") == 0) {
            if (!value(i, arg, &out->saveDir)) return false;
        } else if (std::strcmp(arg, "--cache-dir") == 0) {
            if (!value(i, arg, &out->cacheDir)) return false;
        } else if (std::strcmp(arg, "--notify") == 0 || std::strcmp(arg, "--local-notify") == 0) {
            // Both payload options share one branch and differ only in the field they fill.
            std::string* text = std::strcmp(arg, "--notify") == 0 ? &out->notify : &out->localNotify;
            if (!value(i, arg, text)) return false;
            Json::Value payload;
            // Parsed only to check it early; the options keep the raw text. Valid JSON of another
            // kind, such as [1], is refused too.
            if (!Gantry::ParseJson(*text, payload) || !payload.isObject()) {
                *error = std::string(arg) + " needs a JSON object, not \"" + *text + "\"";
                return false;
            }
        } else if (std::strcmp(arg, "--timings") == 0) {
            if (!value(i, arg, &out->timings)) return false;
        } else if (std::strcmp(arg, "--stop-at") == 0) {
            std::string point;
            if (!value(i, arg, &point)) return false;
            // The lambda builds no table of words: each candidate is named by StopPointName and
            // compared with the text, case included.
            const auto named = std::find_if(std::begin(kStopPoints), std::end(kStopPoints),
                                            [&](StopPoint p) { return point == StopPointName(p); });
            if (named != std::end(kStopPoints)) {
                out->stopAt = *named;
            } else {
                *error = "--stop-at needs first-frame, start-screen, signed-in or hub, not \"" + point + "\"";
                return false;
            }
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            if (!value(i, arg, &out->screenshot)) return false;
        } else if (std::strcmp(arg, "--frames") == 0) {
            std::string text;
            if (!value(i, arg, &text)) return false;
            char* end = nullptr;
            // strtoll reports overflow through errno and does not reset it on success, so an old
            // error left there would spoil a good number.
            errno = 0;
            const long long frames = std::strtoll(text.c_str(), &end, 10);
            // Each test catches a different input: 99999999999999999999 sets errno, "abc" leaves
            // end at the start, "12x" leaves it at the "x", and "0" is below 1.
            if (errno != 0 || end == text.c_str() || *end != '\0' || frames < 1) {
                *error = "--frames needs a whole number of at least 1, not \"" + text + "\"";
                return false;
            }
            out->frames = frames;
        } else if (arg[0] == '-') {
            *error = std::string("unknown option ") + arg;
            return false;
        } else if (out->url.empty()) {
            // Stored as given, with no check of its scheme. Words starting with a dash never get
            // here, as the branch above refuses them.
            out->url = arg;
        } else {
            *error = std::string("only one URL can be opened, not also ") + arg;
            return false;
        }
    }
    // Checked after the loop so that the two options may come in either order. A given frame count
    // is at least 1, so a negative one can only be the initial -1.
    if (!out->screenshot.empty() && out->frames < 0) {
        *error = "--screenshot needs --frames";
        return false;
    }
    // Defaults come last, so the environment is read only for folders the command line left out. A
    // null defaultBundle means the current folder.
    if (out->bundleDir.empty()) out->bundleDir = defaultBundle != nullptr ? defaultBundle : ".";
    if (out->saveDir.empty()) out->saveDir = FromEnvironment("XDG_DATA_HOME", ".local/share");
    if (out->cacheDir.empty()) out->cacheDir = FromEnvironment("XDG_CACHE_HOME", ".cache");
    return true;
}

}  // namespace Tunemoor
