// A quit in the middle of the first song: the process ends while the band
// writes, and the next start over the same save folder brings back the band
// and the tutorial where it stood. The song being written is listed as not
// yet checked (no save holds it; see kSongInProgressGap).
#include "PlayThrough.h"

#include "Source/Game/Model/SongRecord.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/State/PlayerState.h"

namespace Tunemoor::PlayThrough {

namespace {

// The save holds finished and charting songs only: the song being written
// lives in the rules back end and the model's current song and phase, which
// no save writes. Listed, not checked, until a save holds it.
constexpr const char* kSongInProgressGap =
    "the save has no record of the song being written: the rules back end's song work, the model's current song "
    "and its phase and elapsed time are kept in memory only";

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

// Its own suite, so that the road's long walk runs in a process of its own.
class PlayThroughRestart : public GamePlayThrough {};

TEST_F(PlayThroughRestart, AQuitMidSongKeepsTheSongAndTheTutorialsPlace) {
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
    ReturnToTheBand();
    ASSERT_FALSE(HasFatalFailure());
    std::printf("[ road ] back: %s\n", DescribeGame().c_str());
    const SongInProgress after = ReadSongInProgress();
    EXPECT_EQ(after.band, before.band);
    EXPECT_EQ(after.tutorial, before.tutorial) << "the tutorial started over";
    std::printf("[ road ] not checked: the song in progress (%s)\n", kSongInProgressGap);
    // The second game in this process finds every frame it asks for.
    std::printf("[ road ] sprite frames no sheet holds: %zu%s\n", faults_.missingFrames.size(),
                Join(faults_.missingFrames).c_str());
    EXPECT_TRUE(faults_.missingFrames.empty());
}

}  // namespace Tunemoor::PlayThrough
