// "song_complete_post": the scoring rules wired together on a song in
// progress, the events handed to the game model and the song quests.
#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Content/BalanceSettings.h"
#include "tests/Source/Game/RulesSongFixture.h"

namespace Tunemoor {

using namespace RulesTesting;

namespace {

int CountEvents(const RecordingSongModel& model, int type) {
    int n = 0;
    for (const ChartEvent& e : model.events) n += e.type == type;
    return n;
}

TEST(RulesSongCompletion, WorkedExampleReplyAndStoredValuesDiffer) {
    RulesFixture f;
    PrepareSong(f, "Rock", StyleWithRating("Rock", 1), "Self publish", 60.0f);
    // A leftover count from training during the song; completing the song must bring it back to 0.
    f.server->SetStat("analytics_song_training_count", 3);
    auto r = f.Run("song_complete_post");
    ASSERT_EQ(r.errorFlag, 0) << r.text;
    // 500 units, times 1.1 on the local chart; a tenth of 500 fame for a first song.
    EXPECT_EQ(ResultInt(r.text, "units_sold"), 550);
    EXPECT_EQ(ResultInt(r.text, "fame"), 50);
    EXPECT_EQ(ResultInt(r.text, "chart_debut"), 40);
    const SongWork& song = f.server->GetSongWork();
    // The song keeps a fame one further from zero than the reply shows: 50 is stored as 51, and in
    // the tests below 0 as 1 and -35 as -36.
    EXPECT_EQ(song.fame, 51);
    EXPECT_EQ(song.unitsSold, 550);
    EXPECT_EQ(f.server->GetStat("ac_number_songs"), 1);
    // A completed song without a critical hit raises the chance, here from 0 to 5.
    EXPECT_EQ(f.server->GetStat("critical_chance"), 5);
    EXPECT_EQ(f.server->GetStat("analytics_song_training_count"), 0);
    EXPECT_TRUE(f.songModel.events.empty());
    // Completion just updates the song in progress and the statistics; the save waits for the
    // release.
    EXPECT_TRUE(f.store.saves.empty());
}

TEST(RulesSongCompletion, SilentSongStoresTheMinimumUnits) {
    RulesFixture f;
    PrepareSong(f, "Rock", StyleWithRating("Rock", 2), "Self publish", 0.0f);
    auto r = f.Run("song_complete_post");
    EXPECT_EQ(ResultInt(r.text, "units_sold"), 0);
    EXPECT_EQ(ResultInt(r.text, "fame"), 0);
    // The reply shows the true 0, but the stored song never drops below 10 units, so a release
    // always has something to file.
    EXPECT_EQ(f.server->GetSongWork().unitsSold, 10);
    EXPECT_EQ(f.server->GetSongWork().fame, 1);
}

TEST(RulesSongCompletion, PerfectFreshSongIsBoostedAndHyped) {
    RulesFixture f;
    PrepareSong(f, "Rock", StyleWithRating("Rock", 3), "Self publish", 60.0f);
    auto r = f.Run("song_complete_post");
    const int n = CountEvents(f.songModel, 1);
    // The number of hype places is drawn at random, so both outcomes are allowed and the units
    // below are worked out from n.
    ASSERT_TRUE(n == 2 || n == 3) << n;
    EXPECT_EQ(f.songModel.events.size(), static_cast<size_t>(n));
    for (const ChartEvent& e : f.songModel.events) {
        EXPECT_GE(e.time, 5);
        // The times lie between 5 and 53.
        EXPECT_LT(e.time, 5 + 49);
        EXPECT_EQ(e.climb, 1);
    }
    EXPECT_EQ(ResultInt(r.text, "attributeBoost"), 5);
    // The boost of 5 is a percentage: 60 points become 60 x 1.05 = 63.
    EXPECT_FLOAT_EQ(f.server->GetSongWork().slots[0].total, 63.0f);
    // 551 units, then n places of hype at 375 units a place on the local chart.
    EXPECT_EQ(ResultInt(r.text, "units_sold"), static_cast<int>(1.1f * static_cast<float>(551 + 375 * n)));
}

TEST(RulesSongCompletion, RepeatWithoutMatchLosesFame) {
    RulesFixture f;
    const char* genre = GenreWithRating(0);
    // Checked before use, since the genre is passed on to StyleWithRating next and a null pointer
    // marks that no genre has such a style.
    ASSERT_NE(genre, nullptr);
    const char* style = StyleWithRating(genre, 0);
    // Same genre and style as the song to come, which is what makes that one a repeat.
    PlayerSong earlier;
    earlier.genre = genre;
    earlier.style = style;
    f.server->GetPlayer().songs.push_back(earlier);
    PrepareSong(f, genre, style, "Self publish", 60.0f);
    auto r = f.Run("song_complete_post");
    EXPECT_EQ(CountEvents(f.songModel, 5), 3);
    EXPECT_EQ(ResultInt(r.text, "repeat"), 1);
    EXPECT_EQ(ResultInt(r.text, "fame"), -35);  // -0.7 x 500, a tenth of it
    EXPECT_EQ(f.server->GetSongWork().fame, -36);
    // A flop still stores the minimum of 10 units, although its fame is negative.
    EXPECT_EQ(f.server->GetSongWork().unitsSold, 10);
}

TEST(RulesSongCompletion, DebutIsHeldFromNumberOneAndFindsAFreePlace) {
    const struct {
        float points;
        // Pairs of a taken place and the id of the song that holds it. The player has no songs, so
        // the new song has id 0 itself.
        std::vector<std::pair<int32_t, int32_t>> chart;
        int debut;
        // Events of type 1, which appear where the song was held back from number one.
        int holdEvents;
    } rows[] = {
        {600.0f, {}, 2, 1},                  // 50,000 units would debut at 1
        {600.0f, {{2, 7}, {3, 8}}, 4, 1},    // taken places are skipped downwards
        {600.0f, {{2, 0}}, 2, 1},            // the song's own id does not count
        {60.0f, {{40, 7}, {39, 8}}, 38, 0},  // at the bottom the search turns upwards
    };
    for (const auto& row : rows) {
        RulesFixture f;
        // The chart must be filled before the script runs, because completion looks up the free
        // place.
        f.songModel.chart = row.chart;
        PrepareSong(f, "Rock", StyleWithRating("Rock", 1), "Self publish", row.points);
        auto r = f.Run("song_complete_post");
        // With places 2 and 3 taken, a song held at 2 moves on to 4. With 40 and 39 taken at the
        // bottom, the search goes the other way and finds 38.
        EXPECT_EQ(ResultInt(r.text, "chart_debut"), row.debut) << row.points;
        EXPECT_EQ(ResultInt(r.text, "chart_highest"), row.debut);
        EXPECT_EQ(CountEvents(f.songModel, 1), row.holdEvents);
    }
}

TEST(RulesSongCompletion, CriticalHitNeedsFiveSongsAndNoIdleSlot) {
    // Chances of 100 and 0 make the draw certain, so the outcome depends on the other conditions.
    // Four earlier songs make this the fifth, which is enough; three are not.
    const struct {
        int songsBefore;
        bool idleSlot;
        int chance;
        bool crit;
        int chanceAfter;
    } rows[] = {{4, false, 100, true, 0},
                {3, false, 100, false, 110},
                {4, true, 100, false, 110},
                {4, false, 0, false, 5}};
    for (const auto& row : rows) {
        RulesFixture f;
        PrepareSong(f, "Rock", StyleWithRating("Rock", 1), "Self publish", 60.0f);
        f.server->SetStat("ac_number_songs", row.songsBefore);
        f.server->SetStat("critical_chance", row.chance);
        // Gives slot 1 a musician who has earned no points there. That one idle slot rules out the
        // critical hit even at a chance of 100.
        if (row.idleSlot) f.server->GetSongWork().slots[1].musician = f.server->GetPlayer().band[1];
        auto r = f.Run("song_complete_post");
        SCOPED_TRACE(testing::Message() << row.songsBefore << " " << row.idleSlot << " " << row.chance);
        EXPECT_EQ(ResultInt(r.text, "isCritical"), row.crit ? 1 : 0);
        // A hit sets the chance back to 0. A miss raises it, from 0 to 5 or from 100 to 110, so it
        // can pass 100.
        EXPECT_EQ(f.server->GetStat("critical_chance"), row.chanceAfter);
        if (row.crit) {
            EXPECT_EQ(ResultInt(r.text, "critical_bonus_awarded"), 500);
            // The bonus of 500 doubles the base of 500, and the local chart factor comes after it:
            // 1.1 x 1000 = 1100.
            EXPECT_EQ(ResultInt(r.text, "units_sold"), 1100);
            ASSERT_EQ(CountEvents(f.songModel, 0), 1);
            // One event of type 0 and three of type 8 guarantee four entries, so reading events[3]
            // below stays within the list.
            ASSERT_EQ(CountEvents(f.songModel, 8), 3);
            const int t = f.songModel.events[0].time;
            EXPECT_GE(t, 15);
            EXPECT_LT(t, 25);
            // The events follow from the drawn start time: with t = 15 the fourth one falls at 19.
            EXPECT_EQ(f.songModel.events[3].time, t + 4);
        }
    }
}

TEST(RulesSongCompletion, LabelOfTheSongsSuperGenrePaysABonus) {
    RulesFixture f;
    PrepareSong(f, "Rock", StyleWithRating("Rock", 1), "Rock Monster Records", 60.0f);
    // Grunge counts as Rock through its super genre, so the musician need not have the song's
    // exact genre.
    f.server->GetPlayer().band[0]->genre = "Grunge";  // a Rock musician plays on it
    auto r = f.Run("song_complete_post");
    // The label adds a tenth of the 500 base units, 50, before the chart factor is applied.
    EXPECT_EQ(ResultInt(r.text, "label_bonus_awarded"), 50);
    // Repeats the float multiplication instead of naming a number, so that the cut to a whole
    // number falls the same way as in the rules.
    EXPECT_EQ(ResultInt(r.text, "units_sold"), static_cast<int>(1.1f * 550.0f));
    EXPECT_EQ(ResultInt(r.text, "secret1"), 1);
    EXPECT_EQ(ResultInt(r.text, "secret2"), 1);
}

TEST(RulesSongCompletion, QuestRulesReachTheirStatistics) {
    struct Row {
        const char* style;
        const char* quest;
        int32_t before;
        int32_t after;
        // When false the quest stays inactive, which shows whether a rule depends on the quest or
        // touches its statistic regardless.
        bool active;
    };
    const char* loveless = StyleWithRating("Rock", 1);
    // Some counters are wiped by a song that misses the goal, but with limits: "quest_num_solos2"
    // falls from 2 to 0, yet a 3 is kept. The rows "quest_perfect_row_2" and "quest_perfect_row_5"
    // differ in the same way.
    const Row rows[] = {
        {"Loss", "quest_melanie_loss", 0, 1, true},
        {"Loss", "quest_melanie_loss", 0, 0, false},  // only while the quest is active
        {loveless, "quest_song_lyrics_2000", 10, 10 + 120, true},
        {loveless, "quest_doobie_lyrics", 0, 1, true},  // lyrics 120 > 100
        {loveless, "quest_num_solos2", 2, 0, false},    // reset even when inactive
        {loveless, "quest_num_solos2", 3, 3, false},
        {loveless, "quest_billy_auteur", 2, 0, true},
        {loveless, "quest_song_solos", 6, 6, true},
        {loveless, "quest_perfect_row_2", 1, 0, true},
        {loveless, "quest_perfect_row_5", 4, 4, true},  // never reset
        {loveless, "quest_jolene_girls", 0, 0, true},   // a male musician plays
        {loveless, "quest_billy_night_day_bits", 9, 0, false},
    };
    for (const Row& row : rows) {
        RulesFixture f;
        // 120 points rather than the usual 60, so the lyrics pass the limit of 100 and add 120 to
        // the lyrics total.
        PrepareSong(f, "Rock", row.style, "Self publish", 120.0f);
        ActiveQuests quests;
        if (row.active) quests.Activate(f.server->GetPlayer(), {row.quest});
        // Set after activation, so the script starts from exactly this value whatever activating
        // did to the statistic.
        f.server->SetStat(row.quest, row.before);
        f.Run("song_complete_post");
        EXPECT_EQ(f.server->GetStat(row.quest), row.after) << row.quest << " " << row.style;
    }
}

TEST(RulesSongCompletion, AllFemaleSongCountsForTheGirlsQuest) {
    RulesFixture f;
    PrepareSong(f, "Rock", StyleWithRating("Rock", 1), "Self publish", 60.0f);
    // The musician who plays on the prepared song is otherwise male; the row for this quest in the
    // table above stays at 0 for that reason.
    f.server->GetPlayer().band[0]->gender = "F";
    ActiveQuests quests;
    quests.Activate(f.server->GetPlayer(), {"quest_jolene_girls"});
    f.Run("song_complete_post");
    EXPECT_EQ(f.server->GetStat("quest_jolene_girls"), 1);
}

TEST(RulesSongCompletion, PerfectSongsCountRowsAndBits) {
    RulesFixture f;
    PrepareSong(f, "Grunge", StyleWithRating("Grunge", 3), "Self publish", 60.0f);
    ActiveQuests quests;
    quests.Activate(f.server->GetPlayer(), {"quest_perfect_row_3", "quest_screechy_perfect_rock"});
    // One genre is already counted, as bit 1. Grunge adds its own bit, 16.
    f.server->SetStat("quest_screechy_perfect_rock_bits", 1);
    f.Run("song_complete_post");
    EXPECT_EQ(f.server->GetStat("quest_perfect_row_3"), 1);
    EXPECT_EQ(f.server->GetStat("ac_num_perfect"), 1);
    EXPECT_EQ(f.server->GetStat("quest_screechy_perfect_rock_bits"), 1 | 16);
    // The quest value is the number of bits set, 2 for 1 | 16, so the same genre twice would not
    // raise it.
    EXPECT_EQ(f.server->GetStat("quest_screechy_perfect_rock"), 2);
}

}  // namespace

}  // namespace Tunemoor
