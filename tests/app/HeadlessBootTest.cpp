// The game binary end to end: a headless run over the built bundle, and its
// command line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "GameProcess.h"
#include "PlayersOwnFiles.h"
#include "PngFile.h"
#include "app/AppOptions.h"
#include "engine/core/io/JsonReader.h"
#include "support/StandinProcess.h"
#include "tests/engine/render/GLTestContext.h"

namespace Tunemoor {

namespace {

namespace fs = std::filesystem;
using PlayThrough::kClientUserFolder;
using PlayThrough::kFilesNotYetWritten;

class HeadlessBoot : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tunemoor-boot-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "outside");
        fs::create_directories(root / "logs");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

const std::set<std::string> kClientUserFiles = {
    "UserData.json",
    "UserLocalData.json",
    "UserProfileData.json",
    "UserTransactionsPending.json",
    "UserTransactionsSent.json",
    "UserTransactionsVerified.json",
};
constexpr size_t kGuidLength = 32;
// Runs told where to stop end there; this many frames only bound one that
// never gets there. At 60 frames a second it is 50 s of game time: past the
// connection watchdog's 45 s.
constexpr int kFrameCap = 3000;

// The user file's name when `path` is one of the client's user files, else "".
std::string ClientUserFile(const std::string& path) {
    const std::string folder = kClientUserFolder;
    if (path.compare(0, folder.size(), folder) != 0) return "";
    const std::string rest = path.substr(folder.size());
    if (rest.size() <= kGuidLength + 1 || rest[kGuidLength] != '/') return "";
    for (size_t i = 0; i < kGuidLength; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(rest[i]))) return "";
    const std::string name = rest.substr(kGuidLength + 1);
    return kClientUserFiles.count(name) == 1 ? name : "";
}

// Every file under `folder`, relative to it.
std::set<std::string> FilesUnder(const fs::path& folder) {
    std::set<std::string> files;
    if (!fs::is_directory(folder)) return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// The paths of the "no mount holds" lines of a run's log.
std::set<std::string> MissedFiles(const std::string& log) {
    static const std::string kMarker = "tunemoor: no mount holds ";
    std::set<std::string> missed;
    for (size_t at = log.find(kMarker); at != std::string::npos; at = log.find(kMarker, at)) {
        at += kMarker.size();
        missed.insert(log.substr(at, log.find('\n', at) - at));
    }
    return missed;
}

TEST_F(HeadlessBoot, LoadingThenConnectionScreenWithoutServerTime) {
    const fs::path save = root / "save", cache = root / "cache", shot = root / "shot" / "boot.png";
    fs::create_directories(shot.parent_path());
    // 30 frames: the loading stages, one a frame, run to the one that waits
    // for server time.
    GameRun run = RunGame(
        {"--headless", "--frames", "30", "--screenshot", shot.string(), "--bundle", TUNEMOOR_APP_BUNDLE,
         "--save-dir", save.string(), "--cache-dir", cache.string(), "--log-missing-files"},
        root / "outside", root / "logs" / "run.txt", "offscreen");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.log.find("DataIOS.zip could not be opened"), std::string::npos) << run.log;
    EXPECT_TRUE(fs::is_empty(root / "outside")) << "the run wrote outside the folders it was given";
    EXPECT_TRUE(fs::is_directory(save / "Tunemoor"));
    for (const std::string& path : MissedFiles(run.log)) {
        EXPECT_TRUE(kFilesNotYetWritten.count(path) == 1 || !ClientUserFile(path).empty())
            << "the boot looked for " << path << ", which no mount holds";
    }
    // What the first start leaves: the user store's records, the online
    // client's stores, saved as the game shut it down, and the analytics
    // queue, the reports it holds for the online id and its install marker.
    // One local user in the client, with all of its files.
    std::set<std::string> userFiles, others;
    for (const std::string& file : FilesUnder(save / "Tunemoor")) {
        const std::string name = ClientUserFile(file);
        if (!name.empty()) {
            userFiles.insert(file);
        } else {
            others.insert(file);
        }
    }
    EXPECT_EQ(others,
              (std::set<std::string>{"KeyStore.Users.txt", "LocalKeyStore.LocalUsers.txt",
                                     "kontagent-precompiled.dat", "kontagent.dat", "kontagent_app_installed",
                                     "save/DownloadManager.json", "save/StaticData.json"}));
    EXPECT_EQ(userFiles.size(), kClientUserFiles.size());
    GLTest::Image image;
    ASSERT_TRUE(ReadPngFile(shot, &image));
    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 640);
    EXPECT_EQ(GLTest::CompareWithGoldenAt(GLTest::AverageBlocks(image, 8),
                                          TUNEMOOR_TEST_DATA_DIR "/app/headless_boot.pam", 3),
              "");
}

// The online client shut down with the game while the service answers, and
// while nothing listens at its address: requests may be in flight or failed
// at the end; either way the run ends cleanly under the sanitizers and the
// client's stores are saved.
TEST_F(HeadlessBoot, OnlineClientEndsWithTheGameWhetherTheServiceAnswersOrNot) {
    for (const bool answering : {true, false}) {
        SCOPED_TRACE(answering ? "service answering" : "nothing listening");
        OrbwireTesting::StandinProcess standin;
        ASSERT_TRUE(standin.Start());
        const std::string universe = standin.GetUniverse();
        if (!answering) standin.Stop();
        const fs::path runRoot = root / (answering ? "answering" : "silent");
        const fs::path save = runRoot / "save";
        fs::create_directories(runRoot / "outside");
        GameRun run = RunGame({"--headless", "--frames", "60", "--bundle", TUNEMOOR_APP_BUNDLE, "--save-dir",
                               save.string(), "--cache-dir", (runRoot / "cache").string()},
                              runRoot / "outside", root / "logs" / "run.txt", "offscreen",
                              {"TUNEMOOR_ORBWIRE_UNIVERSE=" + universe});
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_TRUE(fs::is_empty(runRoot / "outside"));
        EXPECT_TRUE(fs::is_regular_file(save / "Tunemoor" / "save" / "DownloadManager.json")) << run.log;
    }
}

// A headless run started as a player would start it (a fresh home and XDG
// folders, none of the test run's settings) writes only under the save and
// cache folders it was given, where the README says: not the keychain and
// pasteboard stand-ins under $XDG_DATA_HOME, not a sound server's settings
// under $HOME.
TEST_F(HeadlessBoot, AHeadlessRunWritesOnlyIntoTheFoldersItWasGiven) {
    OrbwireTesting::StandinProcess standin;
    ASSERT_TRUE(standin.Start());
    const fs::path outside = root / "outside", save = root / "save", cache = root / "cache";
    const std::vector<std::string> xdg = {"XDG_CONFIG_HOME=" + (outside / "config").string(),
                                          "XDG_STATE_HOME=" + (outside / "state").string(),
                                          "XDG_RUNTIME_DIR=" + (outside / "runtime").string(),
                                          "TUNEMOOR_ORBWIRE_UNIVERSE=" + standin.GetUniverse()};
    fs::create_directories(outside / "runtime");
    fs::permissions(outside / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // Far enough for the user store to keep its users: the start screen
    // with its online user. The frame cap only bounds a run that never gets there.
    GameRun run =
        RunGame({"--headless", "--frames", std::to_string(kFrameCap), "--stop-at", "signed-in", "--bundle",
                 TUNEMOOR_APP_BUNDLE, "--save-dir", save.string(), "--cache-dir", cache.string()},
                outside, root / "logs" / "run.txt", "offscreen", xdg, true);
    ASSERT_EQ(run.status, 0) << run.log;
    std::set<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(outside))
        if (!entry.is_directory()) written.insert(fs::relative(entry.path(), outside).string());
    EXPECT_TRUE(written.empty()) << "written outside the given folders:" << [&] {
        std::string names;
        for (const std::string& name : written) names += "\n  " + name;
        return names;
    }();
    // The user store's shared records are kept, in the save folder's "corvale".
    EXPECT_TRUE(fs::is_directory(save / "corvale" / "keychain")) << run.log;
}

// True when every pixel has the colour of the first: nothing was drawn over
// the clear colour.
bool IsOneFlatColour(const GLTest::Image& image) {
    for (size_t i = 4; i < image.rgba.size(); i += 4)
        if (std::memcmp(&image.rgba[i], image.rgba.data(), 4) != 0) return false;
    return true;
}

// `make run` beside the stand-in, and on a machine without a reachable
// service. Beside it the first boot reaches the start screen, draws it and
// stops there once the online user came in. Without it there is no server
// time: loading waits at its last stage for the whole run (to the frame cap,
// 50 s of game time), the loading screen is drawn, and the player is told of
// the connection error once the watchdog's 45 s have passed.
TEST_F(HeadlessBoot, FirstBootReachesTheStartScreenOnlyWithTheService) {
    for (const bool answering : {false, true}) {
        SCOPED_TRACE(answering ? "service answering" : "nothing listening");
        OrbwireTesting::StandinProcess standin;
        ASSERT_TRUE(standin.Start());
        const std::string universe = standin.GetUniverse();
        if (!answering) standin.Stop();
        const fs::path runRoot = root / (answering ? "answering" : "silent");
        const fs::path shot = runRoot / "shot.png";
        fs::create_directories(runRoot / "outside");
        GameRun run = RunGame({"--headless", "--frames", std::to_string(kFrameCap), "--stop-at", "signed-in",
                               "--screenshot", shot.string(), "--bundle", TUNEMOOR_APP_BUNDLE, "--save-dir",
                               (runRoot / "save").string(), "--cache-dir", (runRoot / "cache").string()},
                              runRoot / "outside", runRoot / "run.txt", "offscreen",
                              {"TUNEMOOR_ORBWIRE_UNIVERSE=" + universe});
        ASSERT_EQ(run.status, 0) << run.log;
        // Debug texts go to the log in the cache folder, warnings to the terminal as well.
        std::ifstream file(runRoot / "cache" / "tunemoor.log");
        const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_EQ(log.find("tunemoor: loaded, start screen open") != std::string::npos, answering) << log;
        EXPECT_EQ(run.log.find("tunemoor: loaded"), std::string::npos) << run.log;
        EXPECT_EQ(log.find("Connecto!") != std::string::npos, answering) << log;
        EXPECT_EQ(run.log.find("Connecto!"), std::string::npos) << run.log;
        // Stopped there beside the service; without it only the frame cap ends the run.
        EXPECT_EQ(log.find("tunemoor: stopped at signed-in") != std::string::npos, answering) << log;
        const std::string told =
            "Dialog \"Connection error\" shown in the game (no display): Unable to connect "
            "with the server. Check your internet connection and try again.";
        size_t toldCount = 0;
        for (size_t at = run.log.find(told); at != std::string::npos; at = run.log.find(told, at + 1))
            ++toldCount;
        EXPECT_EQ(toldCount, answering ? 0u : 1u) << run.log;
        GLTest::Image image;
        ASSERT_TRUE(ReadPngFile(shot, &image));
        EXPECT_FALSE(IsOneFlatColour(image)) << "the last frame is the clear colour only";
    }
}

// A run told to stop at the start screen ends there by itself, beside the
// stand-in, and its timings say when it drew its first frame and showed the
// start screen, in order, and where the loading time went.
TEST_F(HeadlessBoot, ARunStopsAtTheStartScreenAndReportsItsTimings) {
    OrbwireTesting::StandinProcess standin;
    ASSERT_TRUE(standin.Start());
    const fs::path timings = root / "timings.json";
    // The frame cap only bounds a run that never gets there.
    GameRun run = RunGame({"--headless", "--frames", std::to_string(kFrameCap), "--stop-at", "start-screen",
                           "--timings", timings.string(), "--bundle", TUNEMOOR_APP_BUNDLE, "--save-dir",
                           (root / "save").string(), "--cache-dir", (root / "cache").string()},
                          root / "outside", root / "logs" / "run.txt", "offscreen",
                          {"TUNEMOOR_ORBWIRE_UNIVERSE=" + standin.GetUniverse()});
    ASSERT_EQ(run.status, 0) << run.log;
    std::ifstream in(timings);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Json::Value report;
    ASSERT_TRUE(Gantry::ParseJson(text, report)) << text;
    const int64_t entered = report["main"].asInt64(), first = report["first_frame"].asInt64(),
                  game = report["game_frame"].asInt64(), start = report["start_screen"].asInt64();
    EXPECT_GT(entered, 0) << text;
    EXPECT_GE(first, entered) << text;
    // The launch image shows before the game's own first frame.
    EXPECT_LT(first, game) << text;
    EXPECT_GE(start, game) << text;
    // Not there without a tap on PLAY.
    EXPECT_EQ(report["hub"].asInt64(), 0) << text;
    // The start-up opened the archive, read sheets and screens, compiled
    // programs and loaded the particles; each kind's time, counted to the
    // start screen, lies within the time it took.
    for (const char* kind : {"archive_open", "sprite_sheets", "screens", "gl_programs", "particles"}) {
        const double seconds = report["seconds"][kind].asDouble();
        EXPECT_GT(seconds, 0.0) << kind << ": " << text;
        EXPECT_LE(seconds, static_cast<double>(start - entered) * 1e-9) << kind << ": " << text;
    }
    // The log says it stopped on the start screen, not at the frame cap.
    std::ifstream file(root / "cache" / "tunemoor.log");
    const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("tunemoor: loaded, start screen open"), std::string::npos) << log;
    EXPECT_NE(log.find("tunemoor: stopped at start-screen"), std::string::npos) << log;
}

TEST_F(HeadlessBoot, MissingBundleIsNamedAndTheRunStillEnds) {
    const fs::path missing = root / "no-bundle";
    GameRun run = RunGame({"--headless", "--frames", "2", "--bundle", missing.string(), "--save-dir",
                           (root / "save").string(), "--cache-dir", (root / "cache").string()},
                          root / "outside", root / "logs" / "run.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find(missing.string()), std::string::npos) << run.log;
}

TEST_F(HeadlessBoot, AWindowWithoutGLEndsTheRunNamingTheFailingStep) {
    // SDL's dummy video driver has no OpenGL: the window cannot be made.
    GameRun run = RunGame({"--frames", "2", "--bundle", TUNEMOOR_APP_BUNDLE, "--save-dir",
                           (root / "save").string(), "--cache-dir", (root / "cache").string()},
                          root / "outside", root / "logs" / "run.txt", "dummy");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.log.find("cannot open the game window: SDL_"), std::string::npos) << run.log;
}

// A player's machine with no sound device: the terminal says so once, in a
// sentence, and the sound libraries' own lines (alsa-lib's and OpenAL's,
// nine of them with a stock configuration) go to the logs instead. An empty
// ALSA configuration has no device on any machine.
TEST_F(HeadlessBoot, WithoutASoundDeviceTheTerminalHearsItOnceAndTheLogsKeepTheDetail) {
    const fs::path conf = root / "alsa.conf", cache = root / "cache";
    std::ofstream(conf).close();
    // ALSA's configuration, read for the device that is not there, keeps two
    // blocks in a library it has unloaded by the end: the leak check cannot
    // tell whose they are, so it is off for this run.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string kept = lsan != nullptr ? lsan : "";
    setenv("LSAN_OPTIONS", (kept.empty() ? std::string("detect_leaks=0") : kept + ":detect_leaks=0").c_str(),
           1);
    GameRun run = RunGame({"--frames", "30", "--bundle", TUNEMOOR_APP_BUNDLE, "--save-dir",
                           (root / "save").string(), "--cache-dir", cache.string()},
                          root / "outside", root / "logs" / "run.txt", "offscreen",
                          {"ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + conf.string()}, true);
    if (lsan != nullptr)
        setenv("LSAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("LSAN_OPTIONS");
    ASSERT_EQ(run.status, 0) << run.log;
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(run.log, "No sound device: the game runs silent."), 1u) << run.log;
    EXPECT_EQ(count(run.log, "ALSA lib"), 0u) << run.log;
    EXPECT_EQ(count(run.log, "AL lib"), 0u) << run.log;
    auto read = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(read(cache / "tunemoor.log").find("ALSA lib pcm.c"), std::string::npos);
    EXPECT_NE(read(cache / "openal.log").find("Could not open playback device"), std::string::npos);
}

TEST_F(HeadlessBoot, BadOptionsExitNonZeroAndHelpDoesNot) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--help"}, true},
        {{"--frames", "0"}, false},
        {{"--frames", "ten"}, false},
        {{"--frames"}, false},
        {{"--bogus"}, false},
        {{"--headless", "--screenshot", "x.png"}, false},
        {{"a://one", "b://two"}, false},
        {{"--stop-at", "lobby"}, false},
        {{"--stop-at"}, false},
        {{"--timings"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        GameRun run = RunGame(c.args, root / "outside", root / "logs" / "run.txt");
        EXPECT_EQ(run.status == 0, c.ok) << run.log;
    }
    EXPECT_TRUE(fs::is_empty(root / "outside"));
}

TEST(AppOptions, DefaultsFollowTheXdgFolders) {
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
    const char* argv[] = {"tunemoor", "--headless", "--frames", "3", "tunemoor://open"};
    AppOptions options;
    std::string error;
    ASSERT_TRUE(ParseAppOptions(5, argv, "/build/bundle", &options, &error)) << error;
    EXPECT_EQ(options.bundleDir, "/build/bundle");
    EXPECT_EQ(options.saveDir, "/xdg/data/tunemoor");
    EXPECT_EQ(options.cacheDir, "/xdg/cache/tunemoor");
    EXPECT_EQ(options.frames, 3);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.url, "tunemoor://open");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
}

TEST(AppOptions, StopPointsGoByTheirNames) {
    for (const StopPoint point :
         {StopPoint::kFirstFrame, StopPoint::kStartScreen, StopPoint::kSignedIn, StopPoint::kHub}) {
        const std::string name = StopPointName(point);
        const char* argv[] = {"tunemoor", "--stop-at", name.c_str()};
        AppOptions options;
        std::string error;
        ASSERT_TRUE(ParseAppOptions(3, argv, "/b", &options, &error)) << name << ": " << error;
        EXPECT_EQ(options.stopAt, point) << name;
    }
    EXPECT_NE(std::string(AppUsage()).find("signed-in"), std::string::npos);
}

TEST(AppOptions, NotifyTakesAJsonObjectOnly) {
    struct Case {
        const char* option;
        const char* payload;
        bool ok;
    };
    for (Case c : {Case{"--notify", "{\"aps\":{\"alert\":\"hi\"},\"o\":\"1||Main\"}", true},
                   Case{"--notify", "[1]", false}, Case{"--notify", "{\"aps\":", false},
                   Case{"--local-notify", "{\"delay\":3600,\"data\":\"come_back\"}", true},
                   Case{"--local-notify", "3600", false}}) {
        const char* argv[] = {"tunemoor", c.option, c.payload};
        AppOptions options;
        std::string error;
        EXPECT_EQ(ParseAppOptions(3, argv, "/b", &options, &error), c.ok) << c.option << " " << c.payload;
        if (c.ok) {
            EXPECT_EQ(std::string(c.option) == "--notify" ? options.notify : options.localNotify, c.payload);
        } else {
            EXPECT_EQ(error.rfind(std::string(c.option) + " needs a JSON object", 0), 0u) << error;
        }
    }
}

}  // namespace

}  // namespace Tunemoor
