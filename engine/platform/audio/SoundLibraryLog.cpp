#include "engine/platform/audio/SoundLibraryLog.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/RegularFile.h"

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

constexpr mode_t kOpenALLogMode = 0644;
// Not OpenAL Soft's device name: its loopback open refuses it.
constexpr const char* kNoSuchDevice = "-";

// The settings this process put in the environment for OpenAL alone.
bool g_setLogFile = false;
bool g_setLogLevel = false;

// OpenAL Soft opens its log file by name with a plain write-open: through a
// link it would cut the file linked to (a save), and on a pipe it would wait
// for a reader before the first frame. The file is opened here the safe way
// instead, and OpenAL is handed the name of this process's descriptor of it,
// which reaches that open file only. The descriptor stays open for the run:
// OpenAL opens the name at its first call and writes until the end.
// Answers the name to hand over, or empty (the reason in `why`).
std::string OpenOpenALLog(const std::string& path, std::string& why) {
    RegularFileRules rules;
    rules.noFollow = true;
    rules.ownedAlone = true;
    const int fd = CreateOrTruncateRegularFile(path.c_str(), kOpenALLogMode, rules, &why);
    if (fd < 0) return std::string();
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::stat(name.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
        why = "this process's descriptors have no names in /proc";
        ::close(fd);
        return std::string();
    }
    return name;
}

}  // namespace

void RouteSoundLibraryMessages(const std::string& openalLogPath) {
    // A file the player named is theirs to choose.
    if (!openalLogPath.empty() && std::getenv("ALSOFT_LOGFILE") == nullptr) {
        std::string why;
        const std::string name = OpenOpenALLog(openalLogPath, why);
        if (!name.empty()) {
            setenv("ALSOFT_LOGFILE", name.c_str(), 1);
            g_setLogFile = true;
        } else {
            // Its lines would reach the terminal instead: it says nothing.
            g_setLogLevel = std::getenv("ALSOFT_LOGLEVEL") == nullptr;
            if (g_setLogLevel) setenv("ALSOFT_LOGLEVEL", "0", 1);
            WarningPrint("tunemoor: the log %s cannot be written (%s); OpenAL's messages are dropped\n",
                         openalLogPath.c_str(), why.c_str());
        }
    }
    // OpenAL loads alsa-lib itself when it looks for a device; loaded here
    // first, the same library takes the hook. Kept loaded for the run: the
    // hook must outlive every call into it. Without alsa-lib there is
    // nothing to route.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&OnAlsaError);
}

void ReadSoundLibrarySettings() {
    if (!g_setLogFile && !g_setLogLevel) return;
    // A loopback open of a device that is not the library's reads the
    // settings and opens nothing. Without it they are read at the first open.
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (open == nullptr) return;
    if (ALCdevice* device = open(kNoSuchDevice)) alcCloseDevice(device);
    alcGetError(nullptr);
    if (g_setLogFile) unsetenv("ALSOFT_LOGFILE");
    if (g_setLogLevel) unsetenv("ALSOFT_LOGLEVEL");
    g_setLogFile = g_setLogLevel = false;
}

void ReportNoSoundDevice() {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    WarningPrint("No sound device: the game runs silent.\n");
}

}  // namespace Gantry
