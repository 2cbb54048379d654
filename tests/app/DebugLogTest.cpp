// The running game's texts: debug chatter in the log file only (on the
// terminal too with --verbose), warnings on the terminal and in the file.
#include "app/DebugLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/AppOptions.h"
#include "engine/core/DebugLogging.h"

namespace Tunemoor {

namespace {

namespace fs = std::filesystem;

std::string g_captured;
void Capture(const char* text) {
    g_captured += text;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tunemoor-debuglog-" + std::to_string(getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(DebugLogTest, ChatterGoesToTheFileAndWarningsToTheTerminalToo) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        const fs::path folder = root / (verbose ? "verbose" : "quiet") / "cache";
        std::string terminal;
        {
            const DebugLog log(folder.string(), verbose);
            ASSERT_TRUE(log.HasFile());
            ::testing::internal::CaptureStderr();
            Gantry::DebugPrint("Connecto!\n");
            Gantry::DebugPrint("Waiting till later! ;)\n");
            Gantry::WarningPrint("Save: %s could not be written; the previous save stays\n", "tunemoor0.xml");
            terminal = ::testing::internal::GetCapturedStderr();
        }
        const std::string file = ReadAll(folder / DebugLog::kFileName);
        EXPECT_EQ(file,
                  "Connecto!\nWaiting till later! ;)\n"
                  "Save: tunemoor0.xml could not be written; the previous save stays\n");
        EXPECT_NE(terminal.find("Save: tunemoor0.xml could not be written"), std::string::npos) << terminal;
        EXPECT_EQ(terminal.find("Connecto!") != std::string::npos, verbose) << terminal;
        EXPECT_EQ(terminal.find("Waiting till later") != std::string::npos, verbose) << terminal;
    }
}

// --verbose sets the engine's debug-logging flag for as long as the log lives.
TEST_F(DebugLogTest, VerboseSetsTheDebugLoggingFlagWhileTheLogLives) {
    Gantry::SetDebugLogging(false);
    for (const bool verbose : {false, true}) {
        {
            const DebugLog log((root / "cache").string(), verbose);
            EXPECT_EQ(Gantry::IsDebugLogging(), verbose);
        }
        EXPECT_FALSE(Gantry::IsDebugLogging());
    }
}

// The flag is the one switch: set later, the chatter reaches the terminal;
// cleared, a verbose log keeps it in the file only.
TEST_F(DebugLogTest, TheDebugLoggingFlagDecidesWhatReachesTheTerminal) {
    Gantry::SetDebugLogging(false);
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        const DebugLog log((root / (verbose ? "verbose" : "quiet")).string(), verbose);
        Gantry::SetDebugLogging(!verbose);
        ::testing::internal::CaptureStderr();
        Gantry::DebugPrint("Connecto!\n");
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(terminal.find("Connecto!") != std::string::npos, !verbose) << terminal;
    }
    EXPECT_FALSE(Gantry::IsDebugLogging());
}

// Each launch starts the file afresh; the sinks it replaced come back when it goes.
TEST_F(DebugLogTest, ALaunchStartsTheFileAfreshAndTheOldSinksComeBack) {
    const fs::path folder = root / "cache";
    {
        const DebugLog first(folder.string(), false);
        Gantry::DebugPrint("first run\n");
    }
    {
        const DebugLog second(folder.string(), false);
        Gantry::DebugPrint("second run\n");
    }
    EXPECT_EQ(ReadAll(folder / DebugLog::kFileName), "second run\n");

    g_captured.clear();
    const Gantry::DebugSink old = Gantry::SetDebugSink(&Capture);
    {
        const DebugLog log(folder.string(), false);
        Gantry::DebugPrint("into the file\n");
    }
    Gantry::DebugPrint("after\n");
    Gantry::WarningPrint("warned\n");
    Gantry::SetDebugSink(old);
    EXPECT_EQ(g_captured, "after\nwarned\n");
}

// A cache folder that cannot hold the file: debug texts are dropped, the
// warnings still reach the terminal, and nothing crashes.
TEST_F(DebugLogTest, WithoutAFileWarningsStillReachTheTerminal) {
    fs::create_directories(root);
    std::ofstream(root / "cache") << "a file where the folder should be";
    ::testing::internal::CaptureStderr();
    {
        const DebugLog log((root / "cache").string(), false);
        EXPECT_FALSE(log.HasFile());
        Gantry::DebugPrint("Connecto!\n");
        Gantry::WarningPrint("texture atlas x: cannot read the file\n");
    }
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(terminal.find("cannot be written"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("texture atlas x: cannot read the file"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("Connecto!"), std::string::npos) << terminal;
}

// A long session's chatter stops at the cap instead of filling the disk.
TEST_F(DebugLogTest, TheFileStopsGrowingAtItsCap) {
    const fs::path folder = root / "cache";
    {
        const DebugLog log(folder.string(), false);
        const std::string line(1023, 'x');
        for (uint64_t i = 0; i < DebugLog::kMaxFileBytes / 1024 + 10; ++i)
            Gantry::DebugPrint("%s\n", line.c_str());
    }
    const uintmax_t size = fs::file_size(folder / DebugLog::kFileName);
    EXPECT_LE(size, DebugLog::kMaxFileBytes + 128);
    EXPECT_GE(size, DebugLog::kMaxFileBytes - 1024);
    EXPECT_NE(ReadAll(folder / DebugLog::kFileName).find("the log is full"), std::string::npos);
}

TEST(AppOptions, VerboseIsOffUnlessAsked) {
    AppOptions options;
    std::string error;
    const char* quiet[] = {"tunemoor"};
    ASSERT_TRUE(ParseAppOptions(1, quiet, "/bundle", &options, &error)) << error;
    EXPECT_FALSE(options.verbose);
    const char* verbose[] = {"tunemoor", "--verbose"};
    ASSERT_TRUE(ParseAppOptions(2, verbose, "/bundle", &options, &error)) << error;
    EXPECT_TRUE(options.verbose);
}

}  // namespace

}  // namespace Tunemoor
