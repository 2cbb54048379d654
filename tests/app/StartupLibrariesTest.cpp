// What the loader maps before the game's first line runs: each library there
// (and each one it brings) is mapped and relocated before the first frame.
// curl, with its thirty-odd TLS, LDAP and Kerberos libraries, is opened once
// the launch image is up instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/GameProcess.h"

namespace Tunemoor {

namespace {

namespace fs = std::filesystem;

TEST(StartupLibraries, TheLoaderMapsNoCurlBeforeTheGameRuns) {
    const fs::path root = fs::path(testing::TempDir()) / "startup-libraries";
    fs::remove_all(root);
    fs::create_directories(root / "outside");
    // The loader lists what it maps at the start and exits before main.
    GameRun run = RunGame({"--headless"}, root / "outside", root / "loaded.txt", "offscreen",
                          {"LD_TRACE_LOADED_OBJECTS=1"});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("libSDL2-2.0.so"), std::string::npos) << "no library list:\n" << run.log;
    EXPECT_EQ(run.log.find("libcurl"), std::string::npos) << run.log;
    fs::remove_all(root);
}

}  // namespace

}  // namespace Tunemoor
