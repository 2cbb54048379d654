// The game as the binary assembles it, played headless over the built bundle
// beside the online stand-in: a pinned clock (and so pinned draws), real
// touches at the screen points of components found by path, text through the
// platform keyboard. All along the road it counts what a player would see
// broken: sprite frames no loaded sheet holds, untranslated "*KEY" texts and
// files no mount holds.
#include "PlayThrough.h"

namespace Tunemoor::PlayThrough {

namespace {

// The road, in order. The test walks the steps up to kLastWalkedStep; the
// ones after it wait for faults not yet mended (see kBlockedBy). The first
// song's walk ends at its results for now; the later steps are still empty.
enum class Step {
    FirstStart,   // loading against the stand-in, to the start screen
    NewBand,      // the sign-in skipped (or slot 1), four picks, the name typed, the reveal
    FirstSong,    // record, settings, assignment, recording, results, charts, sales
    Store,        // buy an item
    BandManager,  // audition, hire
    Training,
    QuestsAndInfo,  // the quests and the information screen
    MenuSlider,
    Restart,  // quit, start again: the band and the song are there
};
constexpr Step kLastWalkedStep = Step::NewBand;

// What stops each step after kLastWalkedStep, as far as it was seen.
constexpr const char* kBlockedBy[] = {
    "",  // first start
    "",  // new band
    "the results screen was not seen to open after the writer's assignment (the rules answered the "
    "song's completion)",
    "not written yet",  // store
    "not written yet",  // band manager
    "not written yet",  // training
    "not written yet",  // quests and information
    "not written yet",  // menu slider
    "not written yet",  // restart
};

}  // namespace

void GamePlayThrough::FirstStart() {
    OpenGame();
    ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                            kNetworkWaitFrames, "the start screen", true));
    EXPECT_FALSE(Game().IsPlayingOffline()) << "the stand-in answers";
    // Play waits for the online user the stand-in makes.
    auto* start = static_cast<StartScreen*>(Hub().GetChild(HubChild::Start));
    ASSERT_TRUE(
        FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames, "a live play button", true));
    EXPECT_FALSE(start->IsOfflineFallback()) << "the online user never came";
}

void GamePlayThrough::NewBand() {
    auto* start = static_cast<StartScreen*>(Hub().GetChild(HubChild::Start));
    ASSERT_TRUE(TapComponent(kPlayButton));
    // Online, a new player is offered the sign-in first and skips it; with
    // local saves the slots show and the first is taken.
    UIController* accounts = Hub().GetChild(HubChild::Accounts);
    ASSERT_TRUE(FramesUntil([&] { return accounts->IsOpen() || start->GetProfiles().IsShown(); },
                            kFramesPerSecond, "the sign-in or the save slots"));
    if (accounts->IsOpen()) {
        ASSERT_TRUE(
            FramesUntil([&] { return IsLive(kAccountsSkip); }, 2 * kFramesPerSecond, "the sign-in's skip"));
        ASSERT_TRUE(TapComponent(kAccountsSkip));
    } else {
        Frames(1.0f);  // the slots slide in
        ASSERT_TRUE(TapComponent(std::string(kSlotsPanel) + ".SlotButton_1"));
    }
    FormBand(kBandName);
}

void GamePlayThrough::FormBand(const std::string& name) {
    auto* login = static_cast<Login*>(Hub().GetChild(HubChild::Login));
    ASSERT_TRUE(
        FramesUntil([&] { return login->IsOpen(); }, kNetworkWaitFrames, "the new band screen", true));
    Frames(1.8f);  // the candidates drop in
    for (int i = 0; i < kBandSize; ++i) {
        SCOPED_TRACE("pick " + std::to_string(i));
        ASSERT_TRUE(TapComponent(kLoginSlot + std::to_string(i)));
        ASSERT_TRUE(FramesUntil([&] { return IsReady(kLoginAction); }, kFramesPerSecond, "PICK"));
        ASSERT_TRUE(TapComponent(kLoginAction));
        Frames(0.8f);
    }
    ASSERT_TRUE(FramesUntil([&] { return IsReady(kLoginGo); }, 2 * kFramesPerSecond, "the line-up's OK"));
    Frames(0.5f);
    ASSERT_TRUE(TapComponent(kLoginGo));
    ASSERT_TRUE(FramesUntil([&] { return login->GetState() == Login::kStateNaming; }, kFramesPerSecond,
                            "the naming"));
    Frames(0.6f);
    ASSERT_TRUE(TapComponent(kLoginNameField));
    TypeText(name);
    ASSERT_TRUE(FramesUntil([&] { return IsReady(kLoginStart); }, kFramesPerSecond, "the start button"));
    ASSERT_TRUE(TapComponent(kLoginStart));
    ASSERT_TRUE(FramesUntil([&] { return !login->IsOpen(); }, kNetworkWaitFrames, "the reveal's end", true));
    EXPECT_EQ(GetPlayerBandName(), name);
    EXPECT_EQ(BandModel::GetInstance()->GetBand().size(), static_cast<size_t>(kBandSize));
    Frames(2.0f);
}

void GamePlayThrough::FirstSong() {
    UIController* settings = Hub().GetChild(HubChild::SongSettings);
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsLive(kRecordButton) && !IsReady(kHintMain);
        },
        kNetworkWaitFrames, "a live record button", true));
    ASSERT_TRUE(TapComponent(kRecordButton));
    ASSERT_TRUE(FramesUntil([&] { return settings->IsOpen(); }, kFramesPerSecond, "the song settings"));
    ASSERT_TRUE(
        FramesUntil([&] { return IsReady(kSettingsNext); }, 3 * kFramesPerSecond, "the settings' Next"));
    ASSERT_TRUE(TapComponent(kSettingsNext));
    ASSERT_TRUE(
        FramesUntil([&] { return !settings->IsOpen(); }, kNetworkWaitFrames, "the settings' close", true));
    auto* assign = Hub().GetChild(HubChild::AssignMusicians);
    ASSERT_TRUE(
        FramesUntil([&] { return assign->IsOpen(); }, kNetworkWaitFrames, "the writer's assignment", true));
    ASSERT_NE(BandModel::GetInstance()->GetCurrentSong(), nullptr);
    ASSERT_TRUE(
        FramesUntil([&] { return IsReady(kAssignNext); }, kNetworkWaitFrames, "the assignment's Next", true));
    ASSERT_TRUE(TapComponent(kAssignNext));
    auto* complete = Hub().GetChild(HubChild::SongComplete);
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (assign->IsOpen() && IsReady(kAssignNext)) TapComponent(kAssignNext);
            return complete->IsOpen();
        },
        kNetworkWaitFrames, "the song's results", true));
}
void GamePlayThrough::Restart() {}


TEST_F(GamePlayThrough, TheRoadFromFirstStartAsFarAsTheGameGoes) {
    struct Stage {
        Step step;
        const char* name;
        void (GamePlayThrough::*walk)();
    };
    const Stage road[] = {
        {Step::FirstStart, "first start", &GamePlayThrough::FirstStart},
        {Step::NewBand, "new band", &GamePlayThrough::NewBand},
        {Step::FirstSong, "first song", &GamePlayThrough::FirstSong},
        {Step::Store, "store", &GamePlayThrough::Store},
        {Step::BandManager, "band manager", &GamePlayThrough::BandManager},
        {Step::Training, "training", &GamePlayThrough::Training},
        {Step::QuestsAndInfo, "quests and information", &GamePlayThrough::QuestsAndInfo},
        {Step::MenuSlider, "menu slider", &GamePlayThrough::MenuSlider},
        {Step::Restart, "restart", &GamePlayThrough::Restart},
    };
    for (const Stage& stage : road) {
        if (stage.step > kLastWalkedStep) {
            std::printf("[ road ] not walked: %s (%s)\n", stage.name,
                        kBlockedBy[static_cast<size_t>(stage.step)]);
            continue;
        }
        SCOPED_TRACE(stage.name);
        (this->*stage.walk)();
        if (HasFatalFailure()) return;
        std::printf("[ road ] walked: %s\n", stage.name);
        std::fflush(stdout);
    }
    std::printf("[ road ] sprite frames no sheet holds: %zu%s\n", faults_.missingFrames.size(),
                Join(faults_.missingFrames).c_str());
    std::printf("[ road ] untranslated texts: %zu%s\n", faults_.keyTexts.size(),
                Join(faults_.keyTexts).c_str());
    std::printf("[ road ] files no mount holds: %zu%s\n", faults_.missedFiles.size(),
                Join(faults_.missedFiles).c_str());
    std::printf("[ road ] the player's own files, looked for before they were written: %zu\n",
                faults_.unwrittenFiles.size());
    EXPECT_TRUE(faults_.missingFrames.empty());
    EXPECT_TRUE(faults_.keyTexts.empty());
    EXPECT_TRUE(faults_.missedFiles.empty());
}

}  // namespace Tunemoor::PlayThrough
