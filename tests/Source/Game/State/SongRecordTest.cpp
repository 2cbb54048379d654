/*
 * Checks a released song from its saved text to its place in a chart. The first tests write a
 * record to text, read it back and look at what was cut, clamped or rebuilt on the way; others
 * step the displayed sales through a release and work out earnings and chart lookups. The last
 * group loads chart tables through the file system and merges player songs into them. The loader,
 * file system, save host and balance settings are shared by the whole process, so the fixture sets
 * up what the chart tests need and takes the host and file sources away afterwards.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/ChartTableLoader.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "tests/Source/Game/FakeCloud.h"

namespace Tunemoor {

namespace {

TEST(SongText, DefaultRecordSerialises) {
    SongRecord s;
    // A record without events is just the head of the text, 42 characters wide with padded
    // columns. Later tests count on that width.
    EXPECT_EQ(s.Serialise(), "0000100  0  0       0000       0       0 0");
}

TEST(SongText, RoundTripKeepsFieldsAndEvents) {
    SongRecord s;
    s.id = 321;
    s.chartDebutPosition = 37;
    // The text holds whole weeks only, so 12.8 comes back as 12.
    s.week = 12.8f;
    s.releaseTime = 55.0f;
    s.totalUnitsSold = 987654;
    // Secrets are stored as flags: 5 comes back as 1, and 0 stays 0.
    s.secret1 = 5;
    s.secret2 = 0;
    s.promoted = 1;
    s.labelBonusAwarded = 1000;
    s.criticalBonusAwarded = 2000;
    for (int type = 0; type < 10; ++type) {
        ChartEvent e(type, static_cast<float>(type * 7));
        e.triggered = type % 2;
        // The name has 14 characters but an event takes only 9 in the text, so it cannot be stored
        // letter by letter and still has to come back whole.
        e.musician = type == 3 ? "Cherry Banshee" : "";
        s.events.push_back(e);
    }
    std::string text = s.Serialise();
    // Head plus ten events: 42 + 9 * 10 = 132 characters. Columns keep their width whatever the
    // values are.
    EXPECT_EQ(text.size(), 42u + 9u * 10u);
    SongRecord back;
    ASSERT_TRUE(back.Parse(text));
    EXPECT_EQ(back.id, 321);
    EXPECT_EQ(back.chartDebutPosition, 37);
    EXPECT_EQ(back.week, 12.0f);
    EXPECT_EQ(back.releaseTime, 55.0f);
    EXPECT_EQ(back.totalUnitsSold, 987654);
    EXPECT_EQ(back.secret1, 1);
    EXPECT_EQ(back.secret2, 0);
    EXPECT_EQ(back.promoted, 1);
    EXPECT_EQ(back.labelBonusAwarded, 1000);
    EXPECT_EQ(back.criticalBonusAwarded, 2000);
    ASSERT_EQ(back.events.size(), 10u);
    for (int type = 0; type < 10; ++type) {
        EXPECT_EQ(back.events[type].type, type);
        EXPECT_EQ(back.events[type].time, type * 7);
        EXPECT_EQ(back.events[type].triggered, type % 2);
        // Nothing set applied before writing. An event read back as triggered also counts as
        // applied.
        EXPECT_EQ(back.events[type].applied, type % 2);
        EXPECT_EQ(back.events[type].climb, s.events[type].climb);
    }
    EXPECT_EQ(back.events[3].musician, "Cherry Banshee");
    EXPECT_EQ(back.events[4].musician, "");
}

// Values too wide for their column are cut to the largest or smallest that fits, so the columns
// after them stay in place: 123456 becomes 9999 and -500 becomes -99. Of 150 events 99 are kept,
// which makes 42 + 9 * 99 = 933 characters.
TEST(SongText, OutOfRangeValuesAreClamped) {
    SongRecord s;
    s.id = 123456;
    s.week = 5000.0f;
    s.totalUnitsSold = 2000000000;
    s.chartDebutPosition = -500;
    s.events.resize(150);
    std::string text = s.Serialise();
    EXPECT_EQ(text.size(), 42u + 9u * 99u);
    SongRecord back;
    ASSERT_TRUE(back.Parse(text));
    EXPECT_EQ(back.id, 9999);
    EXPECT_EQ(back.week, 999.0f);
    EXPECT_EQ(back.totalUnitsSold, 99999999);
    EXPECT_EQ(back.chartDebutPosition, -99);
    EXPECT_EQ(back.events.size(), 99u);
    // 41 characters is one short of the head, so the text is refused.
    EXPECT_FALSE(SongRecord().Parse(text.substr(0, 41)));
}

// The type alone decides both values: types 0, 1, 6 and 8 climb and earn a bonus of 5, type 9 does
// neither, and the rest fall. The time drops its fraction, so 3.9 becomes 3.
TEST(ChartEvents, ClimbAndBonusByType) {
    const int climbs[] = {1, 1, -1, -1, -1, -1, 1, -1, 1, 0};
    const int bonus[] = {5, 5, 0, 0, 0, 0, 5, 0, 5, 0};
    for (int type = 0; type < 10; ++type) {
        ChartEvent e(type, 3.9f);
        EXPECT_EQ(e.climb, climbs[type]) << type;
        EXPECT_EQ(e.releaseBonus, bonus[type]) << type;
        EXPECT_EQ(e.time, 3);
    }
}

TEST(SalesEasing, StagesOfTheRelease) {
    SongRecord s;
    s.releaseTime = 55.0f;
    s.totalUnitsSold = 1000;
    // The stages end at 90 and 95 percent of the release time, here weeks 49.5 and 52.25. Looking
    // one step ahead keeps each step inside its stage, where the display may reach 950 and then
    // 995 of the 1000 units. The loops end only because easing also advances the week.
    while (s.week + 0.5f < 49.5f) {
        s.EaseTowardTarget(0.5f);
        ASSERT_LE(s.displayedUnits, 950.0f);
    }
    while (s.week + 0.25f < 52.25f) {
        s.EaseTowardTarget(0.25f);
        ASSERT_LE(s.displayedUnits, 995.0f);
    }
    SongRecord last;
    last.releaseTime = 55.0f;
    last.totalUnitsSold = 1000;
    // A step that ends at week 54.9, still before the release time of 55, brings the display to
    // the full total.
    last.week = 54.5f;
    last.displayedUnits = 990.0f;
    last.EaseTowardTarget(0.4f);
    EXPECT_FLOAT_EQ(last.displayedUnits, 1000.0f);
    // This step ends at 55.3, past the release time: the week still advances, but the displayed
    // units stay where they were.
    last.week = 54.8f;
    last.displayedUnits = 990.0f;
    last.EaseTowardTarget(0.5f);
    EXPECT_FLOAT_EQ(last.displayedUnits, 990.0f);
    EXPECT_FLOAT_EQ(last.week, 55.3f);

    SongRecord small;
    small.releaseTime = 100.0f;
    small.totalUnitsSold = 50;
    small.week = 91.0f;
    small.displayedUnits = 0.0f;
    // Starting from nothing, this single step has to bring the display above 46 of the 50 units
    // without passing 47.
    small.EaseTowardTarget(3.99f);  // lands exactly at the middle stage's end
    EXPECT_LE(small.displayedUnits, 47.0f);
    EXPECT_GT(small.displayedUnits, 46.0f);
}

TEST(SongEarnings, AfterRoyalty) {
    SongRecord s;
    s.totalUnitsSold = 1000;
    s.labelBonusAwarded = 100;
    // With 45 percent taken, 55 percent remains. The label bonus is left out of the earnings and
    // reported by itself: (1000 - 100) * 0.55 = 495, and 100 * 0.55 = 55.
    BalanceSettings::GetInstance()->royaltyPercentage = 45;
    EXPECT_EQ(s.GetEarningsAfterRoyalty(), 495);
    EXPECT_EQ(s.GetLabelBonusAfterRoyalty(), 55);
    EXPECT_EQ(s.GetCriticalBonusAfterRoyalty(), 0);
}

// Unknown input gets a fallback: type X the local icon, index 7 the letter U, and a genre in the
// wrong case comes back as it was given.
TEST(ChartHelpers, TypesNamesAndIcons) {
    EXPECT_EQ(ChartSizeForType('L'), 40);
    EXPECT_EQ(ChartSizeForType('N'), 50);
    EXPECT_EQ(ChartSizeForType('I'), 100);
    EXPECT_STREQ(ChartIconForType('X'), "chart_icon_local.png");
    EXPECT_STREQ(ChartIconForType('I'), "chart_icon_international.png");
    EXPECT_EQ(ChartDisplayName('N'), "National Top 50");
    EXPECT_EQ(ChartDisplayName('Q'), "**INCORRECT CHART TYPE**");
    EXPECT_EQ(ChartTypeLetter(2), 'I');
    EXPECT_EQ(ChartTypeLetter(7), 'U');
    EXPECT_STREQ(SuperGenreForMusic("Drum and Bass"), "Electronica");
    EXPECT_STREQ(SuperGenreForMusic("Partying"), "Dance");
    EXPECT_STREQ(SuperGenreForMusic("rock"), "rock");
    // One grouping: the music's answer is the content tables' for every genre.
    for (int row = 0; row < kGenreCount; ++row)
        EXPECT_STREQ(SuperGenreForMusic(SuperGenreTableGenre(row)), GetSuperGenre(SuperGenreTableGenre(row)));
    EXPECT_EQ(GenreIconFileName("Reggae"), "icon_genre_world.png");
    EXPECT_EQ(GenreIconFileName("Nope"), "genre_icon.png");
    SongRecord s;
    // Both 0.25 and 0.75 belong to the medium face; the match has to go above or below them to
    // change it.
    s.genreStyleMatch = 0.75f;
    EXPECT_STREQ(QualityFaceIcon(s), "face_medium.png");
    s.genreStyleMatch = 0.25f;
    EXPECT_STREQ(QualityFaceIcon(s), "face_medium.png");
    s.genreStyleMatch = 0.8f;
    EXPECT_STREQ(QualityFaceIcon(s), "face_best.png");
    s.genreStyleMatch = 0.1f;
    EXPECT_STREQ(QualityFaceIcon(s), "face_sad.png");
}

// Mounts the project's data folder and a fake save host for the chart tests. The fixture owns the
// songs that Song() creates and deletes them in TearDown, so tests pass the pointers around
// without freeing them.
class ChartTables : public ::testing::Test {
protected:
    void SetUp() override {
        auto* source = new Gantry::StdioFileSource;
        source->SetBasePath(TUNEMOOR_SOURCE_DIR "/data", true);
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().AddSource(source, 0, 6);
        GameServices::SetSaveHost(&host);
    }
    void TearDown() override {
        // The host is a member of this fixture, so the global pointer to it must be dropped before
        // the fixture is destroyed.
        GameServices::SetSaveHost(nullptr);
        Gantry::FileSystem::GetInstance().Clear();
        for (SongRecord* s : songs) delete s;
    }
    SongRecord* Song(const char* name, char type, int position) {
        auto* s = new SongRecord;
        s->name = name;
        s->chartType = type;
        s->currentPosition = position;
        songs.push_back(s);
        return s;
    }

    GameTesting::FakeSaveHost host;
    std::vector<SongRecord*> songs;
};

TEST_F(ChartTables, SampleFilesHoldEveryPosition) {
    ChartTableLoader* loader = ChartTableLoader::GetInstance();
    EXPECT_EQ(loader, ChartTableLoader::GetInstance());
    const std::pair<char, size_t> sizes[] = {{'L', 40}, {'N', 50}, {'I', 100}};
    for (auto [type, size] : sizes) {
        loader->Load(type);
        EXPECT_EQ(loader->GetType(), type);
        ASSERT_EQ(loader->GetRows().size(), size);
        EXPECT_FALSE(loader->GetRows()[0].name.empty());
        EXPECT_FALSE(loader->GetRows()[0].band.empty());
        EXPECT_EQ(loader->GetRows()[0].isPlayer, 0);
    }
    // An unknown type also empties the table, so the 100 international rows loaded just before do
    // not remain.
    loader->Load('X');
    EXPECT_TRUE(loader->GetRows().empty());
}

TEST_F(ChartTables, PlayerSongsTakeTheirPositions) {
    ChartTableLoader* loader = ChartTableLoader::GetInstance();
    std::vector<SongRecord*> first = {Song("Top", 'L', 1), Song("Second", 'L', 2), Song("Elsewhere", 'N', 1)};
    std::vector<SongRecord*> second = {Song("Third", 'L', 3), Song("Far", 'L', 90)};
    const std::vector<ChartRow>& rows = loader->BuildChart('L', first, second);
    // The 40 local rows plus the four songs of type L; the national song is left out. Positions
    // count from 1, so position 1 lands in row 0, and position 90 is put at the end, row 43.
    ASSERT_EQ(rows.size(), 44u);
    EXPECT_EQ(rows[0].name, "Top");
    EXPECT_EQ(rows[0].band, "Player Band");
    EXPECT_EQ(rows[1].name, "Second");
    EXPECT_EQ(rows[2].name, "Third");
    EXPECT_EQ(rows[2].fromSecondList, 1);
    EXPECT_EQ(rows[0].fromSecondList, 0);
    EXPECT_EQ(rows[43].name, "Far");  // past the end: last
    EXPECT_EQ(rows[3].isPlayer, 0);
}

TEST_F(ChartTables, OnlyTheTextOneMarksThePlayer) {
    std::string folder = (std::filesystem::temp_directory_path() / "tunemoor-charts-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, so it needs the string's
    // own writable buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::filesystem::create_directories(folder + "/xml/charts");
    std::ofstream(folder + "/xml/charts/charts_src_national.xml")
        << "<row name=\"a\" band=\"b\" player=\"1\"/><row player=\"true\"/><row/>";
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath(folder.c_str(), true);
    // Mounted beside the data folder from SetUp. The three rows expected below, and not 50, show
    // that this folder's national chart is the one read.
    Gantry::FileSystem::GetInstance().AddSource(source, 0, 9);
    ChartTableLoader* loader = ChartTableLoader::GetInstance();
    loader->Load('N');
    ASSERT_EQ(loader->GetRows().size(), 3u);
    // Only player="1" marks a player row; "true" and a missing attribute both give 0, and a
    // missing name reads as empty.
    EXPECT_EQ(loader->GetRows()[0].isPlayer, 1);
    EXPECT_EQ(loader->GetRows()[1].isPlayer, 0);
    EXPECT_EQ(loader->GetRows()[2].name, "");
    std::filesystem::remove_all(folder);
}

}  // namespace

}  // namespace Tunemoor
