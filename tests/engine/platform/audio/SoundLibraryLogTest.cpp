// OpenAL Soft's log: opened by the game the safe way, handed over by the name
// of the game's descriptor, and taken by OpenAL before that name leaves the
// environment (in a program the game starts it would lead to one of that
// program's own files).
#include "engine/platform/audio/SoundLibraryLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// How many of this process's descriptors are open on the file.
int DescriptorsOn(const fs::path& file) {
    struct stat wanted {};
    if (::stat(file.c_str(), &wanted) != 0) return 0;
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0 && info.st_dev == wanted.st_dev &&
            info.st_ino == wanted.st_ino)
            ++count;
    }
    return count;
}

TEST(SoundLibraryLog, OpenALTakesItsLogAtOnceAndTheNameLeavesTheEnvironment) {
    const fs::path folder = fs::temp_directory_path() / ("tunemoor-openal-log-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path log = folder / "openal.log";
    unsetenv("ALSOFT_LOGFILE");
    unsetenv("ALSOFT_LOGLEVEL");

    Gantry::RouteSoundLibraryMessages(log.string());
    const char* named = std::getenv("ALSOFT_LOGFILE");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(std::string(named).rfind("/proc/self/fd/", 0), 0u) << named;
    EXPECT_EQ(DescriptorsOn(log), 1) << "the game's own descriptor";

    Gantry::ReadSoundLibrarySettings();
    EXPECT_EQ(std::getenv("ALSOFT_LOGFILE"), nullptr) << "the name stays for programs the game starts";
    EXPECT_EQ(DescriptorsOn(log), 2) << "OpenAL did not open its log";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(log)));
    fs::remove_all(folder);
}

}  // namespace
