// What the hostile-folder play-throughs share: a fresh root per test, and the
// built game run beside the online stand-in in a process of its own, bounded
// in frames and time.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "gtest/gtest.h"
#include "support/StandinProcess.h"

namespace Tunemoor::PlayThrough {

class HostileRunFixture : public ::testing::Test {
protected:
    // Bounds a run that never reaches its stop point.
    static constexpr int kFrameCap = 3000;
    // A healthy run ends in a fraction of this; a game waiting on a pipe
    // never would.
    static constexpr double kRunLimitSeconds = 180;

    explicit HostileRunFixture(const char* rootName) : rootName_(rootName) {}

    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / (rootName_ + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "outside");
        // The game loads only once the service gives it the server time.
        ASSERT_TRUE(standin_.Start());
    }
    void TearDown() override {
        standin_.Stop();
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path Documents() const { return root_ / "save"; }
    // The slots lie in the documents folder; the online client's and the
    // user store's files, and the lock, in the save folder below it.
    std::filesystem::path SlotFolder() const { return Documents(); }
    std::filesystem::path SaveFolder() const { return Documents() / "Tunemoor"; }
    std::filesystem::path Cache() const { return root_ / "cache"; }
    std::filesystem::path LogFile() const { return Cache() / "tunemoor.log"; }

    // As a player's shell would start it, with debug texts on the terminal
    // too (the log file may be what is refused).
    GameRun Run(const char* stopAt, const std::vector<std::string>& extraArgs = {},
                std::vector<std::string> extraEnv = {}) {
        std::vector<std::string> args = {"--headless",  "--verbose",
                                         "--frames",    std::to_string(kFrameCap),
                                         "--stop-at",   stopAt,
                                         "--bundle",    TUNEMOOR_APP_BUNDLE,
                                         "--save-dir",  Documents().string(),
                                         "--cache-dir", Cache().string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        extraEnv.push_back("TUNEMOOR_ORBWIRE_UNIVERSE=" + standin_.GetUniverse());
        return RunGame(args, root_ / "outside", root_ / "run.txt", "offscreen", extraEnv, true,
                       kRunLimitSeconds);
    }

    static void ExpectEndedByItself(const GameRun& run) {
        EXPECT_FALSE(run.timedOut) << "the game was still running after " << kRunLimitSeconds << " s";
        EXPECT_FALSE(run.killed) << "the game ignored SIGTERM";
        EXPECT_EQ(run.status, 0) << run.log;
    }

    std::filesystem::path root_;
    OrbwireTesting::StandinProcess standin_;

private:
    std::string rootName_;
};

}  // namespace Tunemoor::PlayThrough
