// A quit in the middle of the first song: the process ends while the band
// writes, and the next start over the same save folder brings back the band,
// the song being written and the tutorial where it stood.
#include "PlayThrough.h"

#include "Source/Game/Model/SongRecord.h"
#include "Source/Game/Rules/LocalScriptServer.h"

namespace Tunemoor::PlayThrough {

namespace {

// Where the first song stands once the band is writing it.
struct SongInProgress {
    std::string name;
    std::string genre;
    std::string style;
    uint32_t phase = 0;
    int32_t tutorial = 0;
    std::vector<std::string> band;
};

SongInProgress ReadSongInProgress() {
    SongInProgress now;
    BandModel* model = BandModel::GetInstance();
    if (const SongRecord* song = model->GetCurrentSong()) {
        now.name = song->name;
        now.genre = song->genre;
        now.style = song->style;
    }
    now.phase = model->GetPhase();
    now.tutorial = LocalScriptServer::GetInstance()->GetStat("tutorial");
    for (const MusicianHandle* musician : model->GetBand()) now.band.push_back(musician->name);
    return now;
}

}  // namespace

TEST_F(GamePlayThrough, AQuitMidSongKeepsTheSongAndTheTutorialsPlace) {
    FirstStart();
    ASSERT_FALSE(HasFatalFailure());
    NewBand();
    ASSERT_FALSE(HasFatalFailure());

    // The first song up to its writing: record, the settings' Next, the writer's Next.
    UIController* settings = Hub().GetChild(HubChild::SongSettings);
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsLive(kRecordButton) && !IsReady(kHintMain);
        },
        kNetworkWaitFrames, "a live record button", true));
    ASSERT_TRUE(TapComponent(kRecordButton));
    ASSERT_TRUE(FramesUntil([&] { return settings->IsOpen(); }, kFramesPerSecond, "the song settings"));
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsReady(kSettingsNext) && !IsReady(kHintMain);
        },
        kNetworkWaitFrames, "the settings' Next"));
    ASSERT_TRUE(TapComponent(kSettingsNext));
    UIController* assign = Hub().GetChild(HubChild::AssignMusicians);
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return assign->IsOpen();
        },
        kNetworkWaitFrames, "the writer's assignment", true));
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsReady(kAssignNext);
        },
        kNetworkWaitFrames, "the assignment's Next", true));
    ASSERT_TRUE(TapComponent(kAssignNext));
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            if (assign->IsOpen() && IsReady(kAssignNext)) TapComponent(kAssignNext);
            return BandModel::GetInstance()->GetPhase() == kPhaseWriting;
        },
        kNetworkWaitFrames, "the writing", true));
    Frames(1.0f);
    const SongInProgress before = ReadSongInProgress();
    ASSERT_FALSE(before.name.empty()) << DescribeGame();
    ASSERT_EQ(before.band.size(), static_cast<size_t>(kBandSize));
    ASSERT_GT(before.tutorial, 0);
    std::printf("[ road ] quit while writing \"%s\" (%s, %s), tutorial step %d\n", before.name.c_str(),
                before.genre.c_str(), before.style.c_str(), before.tutorial);

    // The process ends as a window closed mid-song would end it.
    CloseGame();
    OpenGame();
    ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                            kNetworkWaitFrames, "the start screen again", true));
    ASSERT_TRUE(
        FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames, "a live play button again", true));
    ASSERT_TRUE(TapComponent(kPlayButton));
    auto* start = static_cast<StartScreen*>(Hub().GetChild(HubChild::Start));
    UIController* accounts = Hub().GetChild(HubChild::Accounts);
    ASSERT_TRUE(FramesUntil([&] { return !start->IsOpen() || accounts->IsOpen() || start->GetProfiles().IsShown(); },
                            kFramesPerSecond, "the play button's answer"));
    EXPECT_FALSE(accounts->IsOpen()) << "a returning player is offered the sign-in as a new one";
    if (start->GetProfiles().IsShown()) {
        Frames(1.0f);
        ASSERT_TRUE(TapComponent(std::string(kSlotsPanel) + ".SlotButton_1"));
    }
    ASSERT_TRUE(FramesUntil([&] { return BandModel::GetInstance()->GetCurrentSong() != nullptr; },
                            kNetworkWaitFrames, "the saved song", true))
        << "band \"" << GetPlayerBandName() << "\"";
    Frames(1.0f);

    const SongInProgress after = ReadSongInProgress();
    EXPECT_EQ(GetPlayerBandName(), kBandName);
    EXPECT_EQ(after.band, before.band);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.genre, before.genre);
    EXPECT_EQ(after.style, before.style);
    EXPECT_EQ(after.phase, static_cast<uint32_t>(kPhaseWriting));
    EXPECT_EQ(after.tutorial, before.tutorial) << "the tutorial starts over";
    EXPECT_FALSE(Hub().GetChild(HubChild::Login)->IsOpen()) << "the new band screen came back";
}

}  // namespace Tunemoor::PlayThrough
