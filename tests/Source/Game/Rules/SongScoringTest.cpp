/*
 * Checks the arithmetic behind a song's result by calling the scoring functions directly, without
 * a script server. Points turn into units and units into fame, each with a final step that keeps
 * the result from being zero; buzz, label, chart and critical-hit rules act around them. Expected
 * values are fixed numbers, except for the random draws, which are checked by range or with inputs
 * that leave one outcome. Some functions also write to what they are given: the debut counter, the
 * units and the song's label flags.
 */
#include "Source/Game/Rules/SongScoring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/SongWork.h"
#include "Source/Game/RulesRandom.h"

namespace Tunemoor {

namespace {

TEST(SongScoring, BuzzByMatchAndRepeat) {
    // Type -1 with count 0 means no event. The hype is the count with a sign, and a repeat makes
    // it negative even for a full match. The boost depends on the match alone: 3 gives 1.05,
    // repeated or not.
    const struct {
        int match;
        bool repeat;
        bool three;
        int type, count, hype;
        float fame, boost;
    } rows[] = {
        {0, false, true, 2, 3, -3, -0.5f, 1.0f}, {0, false, false, 2, 2, -2, -0.5f, 1.0f},
        {3, false, true, 1, 3, 3, 1.0f, 1.05f},  {3, false, false, 1, 2, 2, 1.0f, 1.05f},
        {1, false, true, -1, 0, 0, 1.0f, 1.0f},  {2, false, false, -1, 0, 0, 1.0f, 1.0f},
        {0, true, true, 5, 3, -3, -0.7f, 1.0f},  {3, true, true, 3, 1, -1, -0.2f, 1.05f},
        {1, true, false, 4, 2, -2, -0.3f, 1.0f}, {2, true, true, 4, 2, -2, -0.3f, 1.0f},
    };
    for (const auto& row : rows) {
        SongBuzz buzz = SongBuzzFor(row.match, row.repeat, row.three);
        SCOPED_TRACE(testing::Message() << "m=" << row.match << " repeat=" << row.repeat);
        EXPECT_EQ(buzz.eventType, row.type);
        EXPECT_EQ(buzz.eventCount, row.count);
        EXPECT_EQ(buzz.hype, row.hype);
        EXPECT_FLOAT_EQ(buzz.fameFactor, row.fame);
        EXPECT_FLOAT_EQ(buzz.boost, row.boost);
    }
}

TEST(SongScoring, UnitsAndFameFollowTheWorkedExamples) {
    EXPECT_EQ(UnitsForSongPoints(60.0f), 500);
    EXPECT_EQ(UnitsForSongPoints(0.0f), 0);
    // Units grow faster than points: 5 percent more points gives 551 units, not 525. This fits a
    // square, 500 * 1.05 * 1.05 = 551.25, with the fraction cut off.
    EXPECT_EQ(UnitsForSongPoints(60.0f * 1.05f), 551);  // a perfect song's boost

    EXPECT_EQ(FameForUnits(500, 1.0f, 0), 500);
    // A tenth of the fame for each song, up to the tenth: one song gives 50 of 500, nine give 450,
    // ten or more give all of it.
    EXPECT_EQ(FameForSongCount(500, 1), 50);
    EXPECT_EQ(FinalSongFame(FameForSongCount(500, 1)), 51);
    EXPECT_EQ(FameForSongCount(500, 9), 450);
    EXPECT_EQ(FameForSongCount(500, 10), 500);
    EXPECT_EQ(FameForSongCount(500, 25), 500);
    EXPECT_EQ(FinalSongFame(0), 1);
    // The last step moves fame one away from zero, in the direction of its sign, and zero itself
    // becomes 1.
    EXPECT_EQ(FinalSongFame(-40), -41);
    EXPECT_EQ(FinalSongUnits(0), 10);
    EXPECT_EQ(FinalSongUnits(9), 10);
    EXPECT_EQ(FinalSongUnits(11), 11);

    // The 7,000,000 cap holds only for positive factors.
    EXPECT_NEAR(FameForUnits(5000000, 1.0f, 8000000), 1602325, 2);
    EXPECT_NEAR(FameForUnits(5000000, 1.0f, 7000000), 1602325, 2);
    // Not half of 1,602,325: with a negative factor the 8,000,000 counts in full, which makes the
    // loss smaller.
    EXPECT_NEAR(FameForUnits(5000000, -0.5f, 8000000), -716990, 2);
    EXPECT_LT(FameForUnits(500, -0.7f, 0), 0);
}

TEST(SongScoring, ChartDebutAndFreePlace) {
    // A debut value of 1 is held back and moved on to 2, so the counter itself records that it
    // happened. At 3 nothing is held back or changed.
    int32_t debut = 1;
    EXPECT_TRUE(HoldBackNumberOne(debut));
    EXPECT_EQ(debut, 2);
    debut = 3;
    EXPECT_FALSE(HoldBackNumberOne(debut));
    EXPECT_EQ(debut, 3);

    using Chart = std::vector<std::pair<int32_t, int32_t>>;
    // The arguments are the wanted place, the last place, the song's own id and the taken places
    // with their ids. The search goes towards the last place first and then back up: with 38, 39
    // and 40 taken, 39 ends at 37. A place past the end starts at the end.
    EXPECT_EQ(FindFreeChartPlace(30, 40, 9, {}), 30);
    EXPECT_EQ(FindFreeChartPlace(30, 40, 9, Chart{{30, 7}}), 31);
    EXPECT_EQ(FindFreeChartPlace(30, 40, 9, Chart{{30, 9}}), 30);  // itself
    EXPECT_EQ(FindFreeChartPlace(30, 40, 9, Chart{{30, 7}, {31, 8}}), 32);
    EXPECT_EQ(FindFreeChartPlace(40, 40, 9, Chart{{40, 1}}), 39);
    EXPECT_EQ(FindFreeChartPlace(39, 40, 9, Chart{{39, 1}, {40, 2}, {38, 3}}), 37);
    EXPECT_EQ(FindFreeChartPlace(41, 40, 9, {}), 40);
    Chart full;
    for (int32_t p = 1; p <= 3; ++p) full.push_back({p, p});
    // Zero means that every place is taken; it is not a place on the chart.
    EXPECT_EQ(FindFreeChartPlace(2, 3, 9, full), 0);
}

TEST(SongScoring, CriticalHitsAndTheirChance) {
    EXPECT_TRUE(IsCriticalHit(4, 5, 5, false));
    // The roll must be below the chance: 4 hits at 5, but 5 does not.
    EXPECT_FALSE(IsCriticalHit(5, 5, 5, false));
    EXPECT_FALSE(IsCriticalHit(4, 5, 4, false));    // before the fifth song
    EXPECT_FALSE(IsCriticalHit(0, 100, 20, true));  // a used slot gave 0.0
    EXPECT_EQ(CriticalChanceAfterMiss(20, 5, 25), 25);
    EXPECT_EQ(CriticalChanceAfterMiss(25, 5, 25), 30);
    // The step doubles once the chance is past 25: 25 goes to 30, but 26 goes to 36.
    EXPECT_EQ(CriticalChanceAfterMiss(26, 5, 25), 36);
    // Only the extra units are returned, not the new total.
    EXPECT_EQ(CriticalBonusUnits(1000, 2.0f), 1000);
    EXPECT_EQ(CriticalBonusUnits(1000, 1.5f), 500);
}

TEST(SongScoring, GuardedDraws) {
    Tunemoor::SeedRulesRandom(7);
    for (int i = 0; i < 200; ++i) {
        int32_t t = DrawSongEventTime(5, 55, 6);
        EXPECT_GE(t, 5);
        // The last 6 before the release time are kept free: 5 + (55 - 6) = 54 is the first value
        // out of reach.
        EXPECT_LT(t, 54);
    }
    // A release time of 6 or less must not divide by zero or go negative.
    for (int32_t releaseTime : {6, 5, 0, -3}) EXPECT_EQ(DrawSongEventTime(5, releaseTime, 6), 5);
    EXPECT_EQ(DrawSongEventTime(2, 2, 2), 2);
    // 7 - 6 leaves a span of one, so the start is the only result.
    EXPECT_EQ(DrawSongEventTime(5, 7, 6), 5);
    // An empty band gives -1, which a caller has to check before using it as an index.
    EXPECT_EQ(DrawBandIndex(0), -1);
    EXPECT_EQ(DrawBandIndex(-1), -1);
    EXPECT_EQ(DrawBandIndex(1), 0);
}

TEST(SongScoring, LabelBonusAndChartMultiplier) {
    int32_t units = 1000;
    // Raises the units in place and returns only what was added.
    EXPECT_EQ(ApplyLabelFactor(units, 1.05), 50);
    EXPECT_EQ(units, 1050);
    units = 1000;
    EXPECT_EQ(ApplyLabelFactor(units, 1.1), 100);
    EXPECT_EQ(units, 1100);
    units = 1000;
    EXPECT_EQ(ApplyLabelFactor(units, 1.0), 0);
    EXPECT_EQ(units, 1000);

    EXPECT_FLOAT_EQ(ChartSalesMultiplier(0), 1.1f);
    EXPECT_FLOAT_EQ(ChartSalesMultiplier(1), 0.95f);
    EXPECT_FLOAT_EQ(ChartSalesMultiplier(2), 0.8f);
    EXPECT_FLOAT_EQ(ChartSalesMultiplier(3), 1.1f);
}

TEST(SongScoring, LabelFavoursItsSuperGenreAndMusicians) {
    EXPECT_STREQ(LabelSuperGenre("split lip records"), "Punk");
    EXPECT_STREQ(LabelSuperGenre("Self publish"), "");
    // Case is ignored, but a trailing blank is not trimmed, so nothing is found.
    EXPECT_STREQ(LabelSuperGenre("Split Lip Records "), "");

    MusicianRecord punk;
    punk.genre = "Skate Punk";
    MusicianRecord jazz;
    jazz.genre = "Jazz";
    SongWork song;
    song.genre = FindGenre("Punk");
    song.label = FindLabel("Split Lip Records");
    ASSERT_NE(song.genre, nullptr);
    ASSERT_NE(song.label, nullptr);
    song.slots[0].role = "writing";
    song.slots[0].musician = &jazz;
    // Only the song's own genre fits the label here, as the jazz musician does not: 1 + 0.05, with
    // the first flag set.
    EXPECT_DOUBLE_EQ(GetLabelBonus(song), 1.05);
    EXPECT_EQ(song.labelFlags[0], 1);
    EXPECT_EQ(song.labelFlags[1], 0);

    song.slots[3].musician = &punk;  // a slot without a role does not count
    EXPECT_DOUBLE_EQ(GetLabelBonus(song), 1.05);
    song.slots[3].role = "guitar";
    // "Skate Punk" is matched through its super-genre, not by its name. A fitting musician adds a
    // second 0.05 and sets the second flag.
    EXPECT_DOUBLE_EQ(GetLabelBonus(song), 1.1);
    EXPECT_EQ(song.labelFlags[1], 1);

    song.label = FindLabel("Self publish");
    ASSERT_NE(song.label, nullptr);
    EXPECT_DOUBLE_EQ(GetLabelBonus(song), 1.0);
    // Both flags were 1 from the call before, so every call has to reset them and not only set
    // them.
    EXPECT_EQ(song.labelFlags[0], 0);
    EXPECT_EQ(song.labelFlags[1], 0);

    song.genre = nullptr;  // a song without a genre gets no bonus
    song.label = FindLabel("Split Lip Records");
    EXPECT_DOUBLE_EQ(GetLabelBonus(song), 1.0);
}

TEST(SongScoring, RepeatLooksAtTheLastFiveSongs) {
    // The newest song is last, so of six songs the first lies outside the five that are looked at.
    std::vector<PlayerSong> songs(6);
    for (PlayerSong& s : songs) {
        s.genre = "Rock";
        s.style = "Love";
    }
    songs[0].style = "Loss";
    EXPECT_TRUE(IsGenreStyleRepeated(songs, "Rock", "Love"));
    EXPECT_FALSE(IsGenreStyleRepeated(songs, "Rock", "Loss"));  // sixth from last
    EXPECT_FALSE(IsGenreStyleRepeated(songs, "rock", "Love"));  // exact comparison
    songs.resize(3);
    songs[0].style = "Loss";
    EXPECT_TRUE(IsGenreStyleRepeated(songs, "Rock", "Loss"));  // fewer than five: all
    EXPECT_FALSE(IsGenreStyleRepeated({}, "Rock", "Love"));
}

}  // namespace

}  // namespace Tunemoor
