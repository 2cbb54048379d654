#include "engine/platform/audio/SoundLibraryLog.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"

namespace Gantry {

namespace {

// alsa-lib's error hook (snd_lib_error_set_handler): file, line, function,
// error number, then a printf format and its arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void OnAlsaError(const char* file, int line, const char* function, int, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format != nullptr ? format : "", args);
    va_end(args);
    DebugPrint("ALSA lib %s:%d:(%s) %s\n", file != nullptr ? file : "?", line,
               function != nullptr ? function : "?", text);
}

}  // namespace

void RouteSoundLibraryMessages(const std::string& openalLogPath) {
    if (!openalLogPath.empty()) setenv("ALSOFT_LOGFILE", openalLogPath.c_str(), 0);
    // OpenAL loads alsa-lib itself when it looks for a device; loaded here
    // first, the same library takes the hook. Kept loaded for the run: the
    // hook must outlive every call into it. Without alsa-lib there is
    // nothing to route.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&OnAlsaError);
}

void ReportNoSoundDevice() {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    WarningPrint("No sound device: the game runs silent.\n");
}

}  // namespace Gantry
