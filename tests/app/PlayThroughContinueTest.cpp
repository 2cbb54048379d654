// The binary's --continue: a band formed on the road, the process ended, and
// the binary started over the same folders and account goes past the start
// screen to the band's hub by itself; with no band saved it stays at the
// start screen and its log says why.
//
// With TUNEMOOR_KEEP_CONTINUE_SAVE=<folder>, the folders of the formed band
// (the game's save folder as save/, the online stand-in's state as standin/)
// are copied there: the boot benchmark's stage to the hub starts from them.
#include "GameProcess.h"
#include "PlayThrough.h"

#include <json/value.h>

#include "app/AppOptions.h"
#include "engine/core/io/JsonReader.h"

namespace Tunemoor::PlayThrough {

namespace {

// Bounds a run that never reaches its stop point.
constexpr int kContinueFrameCap = 3000;

struct ContinueRun {
    GameRun process;
    std::string log;  // the debug log in the cache folder
    Json::Value timings;
};

ContinueRun RunContinue(const fs::path& home, const std::string& stopAt,
                        const std::vector<std::string>& env) {
    fs::create_directories(home / "outside");
    ContinueRun run;
    run.process =
        RunGame({"--headless", "--continue", "--frames", std::to_string(kContinueFrameCap), "--stop-at",
                 stopAt, "--timings", (home / "timings.json").string(), "--bundle", TUNEMOOR_APP_BUNDLE,
                 "--save-dir", (home / "save").string(), "--cache-dir", (home / "cache").string()},
                home / "outside", home / "run.txt", "offscreen", env);
    std::ifstream log(home / "cache" / "tunemoor.log");
    run.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    std::ifstream timings(home / "timings.json");
    const std::string text{std::istreambuf_iterator<char>(timings), std::istreambuf_iterator<char>()};
    Gantry::ParseJson(text, run.timings);
    return run;
}

}  // namespace

class PlayThroughContinue : public GamePlayThrough {};

TEST_F(PlayThroughContinue, TheBinaryGoesOnWithTheSavedBandAndOnlyWithOne) {
    const std::string universe = "TUNEMOOR_ORBWIRE_UNIVERSE=" + standin_.GetUniverse();
    // No band anywhere: the online account has none.
    {
        const ContinueRun run = RunContinue(root_ / "fresh", "signed-in", {universe});
        ASSERT_EQ(run.process.status, 0) << run.process.log;
        EXPECT_NE(run.process.log.find("tunemoor: nothing to continue (the online account has no band yet): "
                                       "staying at the start screen"),
                  std::string::npos)
            << run.process.log;
        EXPECT_NE(run.log.find("tunemoor: stopped at signed-in"), std::string::npos) << run.log;
        EXPECT_EQ(run.timings["hub"].asInt64(), 0) << "left the start screen without a band";
    }

    // A band formed by a player, and the game ended.
    ToTheNewBand();
    ASSERT_FALSE(HasFatalFailure());
    const std::string band = GetPlayerBandName();
    ASSERT_FALSE(band.empty());
    CloseGame();
    if (const char* keep = std::getenv("TUNEMOOR_KEEP_CONTINUE_SAVE")) {
        fs::remove_all(keep);
        fs::create_directories(keep);
        fs::copy(root_ / "save", fs::path(keep) / "save", fs::copy_options::recursive);
        fs::copy(standin_.GetStateFolder(), fs::path(keep) / "standin", fs::copy_options::recursive);
    }

    // The binary over the same folders goes to that band's hub by itself.
    fs::create_directories(root_ / "outside");
    GameRun process =
        RunGame({"--headless", "--continue", "--frames", std::to_string(kContinueFrameCap), "--stop-at",
                 "hub", "--timings", (root_ / "timings.json").string(), "--bundle", TUNEMOOR_APP_BUNDLE,
                 "--save-dir", (root_ / "save").string(), "--cache-dir", (root_ / "cache").string()},
                root_ / "outside", root_ / "run.txt", "offscreen", {universe});
    ASSERT_EQ(process.status, 0) << process.log;
    std::ifstream logFile(root_ / "cache" / "tunemoor.log");
    const std::string log{std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("tunemoor: continuing the saved band"), std::string::npos) << log;
    EXPECT_NE(log.find("tunemoor: stopped at hub"), std::string::npos) << log;
    EXPECT_EQ(process.log.find("nothing to continue"), std::string::npos) << process.log;
    std::ifstream timingsFile(root_ / "timings.json");
    Json::Value timings;
    ASSERT_TRUE(Gantry::ParseJson(
        std::string{std::istreambuf_iterator<char>(timingsFile), std::istreambuf_iterator<char>()}, timings));
    EXPECT_GT(timings["start_screen"].asInt64(), 0);
    EXPECT_GT(timings["hub"].asInt64(), timings["start_screen"].asInt64());

    // It went on with that band, not a new one, and kept it: a player
    // coming back after it finds the same band.
    ReturnToTheBand();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(GetPlayerBandName(), band);
}

}  // namespace Tunemoor::PlayThrough
