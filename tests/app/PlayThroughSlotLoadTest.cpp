// A local save slot loaded through the start screen: the hub resets
// itself as the load starts, and what the loaded game sets up comes after
// that. A band with a song in the charts finds its sales ticker on the hub;
// a reset run after the load would have taken it away again.
#include <fstream>

#include "SlotPlayThrough.h"
#include "Source/Game/Screens/Hub/RetentionRewards.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kRegularsSlot = "tunemoor1.xml";
constexpr const char* kRegularsBand = "Chart Regulars";
constexpr const char* kRegularsSong = "Moorland Anthem";

// A band past the tutorial with one song on the local chart, saved at the
// road's pinned start so no offline time moves it.
std::string ChartingBandSave() {
    std::string save = std::string("<user bandname=\"") + kRegularsBand + "\" nickname=\"reg\"/>\n";
    for (const char* name : {"Zeke Zodiac", "Con Kwest", "Cass Single", "Mimi Shriek"})
        save += std::string("<muso name=\"") + name +
                "\" creativity=\"20\" lyrics=\"20\" polish=\"20\" rhythm=\"20\" melody=\"20\" energy=\"7\" "
                "viewed=\"1\"/>\n";
    save += "<attr name=\"default_band\" val=\"1\"/>\n<attr name=\"tutorial\" val=\"13\"/>\n";
    save += "<attr name=\"timestamp\" val=\"" + std::to_string(kStartWallSeconds) + "\"/>\n";
    save += std::string("<song id=\"0\" name=\"") + kRegularsSong +
            "\" genre=\"Rock\" style=\"Love\" label=\"Self publish\" sales=\"120\" chart_highest=\"12\" "
            "chart_current=\"12\" chartType=\"0\"/>\n";
    save += std::string("<active_song id=\"0\" name=\"") + kRegularsSong +
            "\" week=\"1\" recordLabel=\"Self publish\" totalUnitsSold=\"120\" fans=\"10\" "
            "labelBonusAwarded=\"0\" chartDebutPosition=\"20\" chartHighestPosition=\"12\" isCritical=\"0\" "
            "secret1=\"0\" secret2=\"0\" secret3=\"0\" chartType=\"L\"/>\n";
    return save;
}

}  // namespace

class PlayThroughSlotLoad : public SlotPlayThrough {};

TEST_F(PlayThroughSlotLoad, TheLoadedSlotsChartedSongKeepsItsTicker) {
    // The save folder, where builds before this one kept the slots: the
    // start moves the slot up to the documents folder and plays it.
    const fs::path slots = root_ / "save" / "Tunemoor";
    fs::create_directories(slots);
    std::ofstream(slots / kRegularsSlot, std::ios::binary) << ChartingBandSave();

    PlaySlotOne();
    if (HasFatalFailure()) return;
    UIController* start = Hub().GetChild(HubChild::Start);
    ASSERT_TRUE(FramesUntil(
        [&] {
            BandModel* model = BandModel::GetInstance();
            return !start->IsOpen() && model != nullptr && !model->GetBand().empty();
        },
        kNetworkWaitFrames, "the hub with the saved band"));
    // Saved at the road's start: the load applied no absence, so it brought
    // no reward for one.
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    EXPECT_EQ(rules->GetStat(RetentionRewards::kDrinksStat), 0) << "a long absence was applied";
    EXPECT_EQ(rules->GetStat(RetentionRewards::kCoinsStat), 0) << "an absence was applied";
    Frames(1.0f);
    ASSERT_EQ(GetPlayerBandName(), kRegularsBand);

    BandModel* model = BandModel::GetInstance();
    ASSERT_EQ(model->GetChartedSongs().size(), 1u) << DescribeGame();
    const SongRecord* song = model->GetChartedSongs()[0];
    EXPECT_EQ(song->name, kRegularsSong);
    EXPECT_EQ(model->GetCurrentSong(), song);
    EXPECT_NE(Hub().GetSalesTickers().FindTicker(song), nullptr)
        << "the hub's reset took the load's ticker away";
    ExpectEachSongOnce();
}

}  // namespace Tunemoor::PlayThrough
