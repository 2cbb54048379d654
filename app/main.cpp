// The game binary: `tunemoor [options] [URL]` (see --help).
#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "app/GameRunner.h"

namespace {
constexpr int kExitUsage = 2;
}

int main(int argc, char** argv) {
    using namespace Tunemoor;
    AppOptions options;
    std::string error;
    // Bad options are reported before help is looked at: usage goes to stderr with exit code 2,
    // while requested help goes to stdout with 0. Otherwise RunGame's result is the exit code.
    if (!ParseAppOptions(argc, argv, TUNEMOOR_DEFAULT_BUNDLE_DIR, &options, &error)) {
        std::fprintf(stderr, "tunemoor: %s\n%s", error.c_str(), AppUsage());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(AppUsage(), stdout);
        return 0;
    }
    return RunGame(options, TUNEMOOR_VERSION);
}
