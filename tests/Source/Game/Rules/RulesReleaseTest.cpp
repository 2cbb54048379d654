// "song_released" and "song_sales_finished", and the song-result operations
// the charts and screens call.
#include <gtest/gtest.h>

#include <string>

#include "Source/Game/State/SongRecord.h"
#include "tests/Source/Game/RulesSongFixture.h"

namespace Tunemoor {

using namespace RulesTesting;

namespace {

// A scored song of the given genre, style and label, ready for release.
void ScoreSong(RulesFixture& f, const char* genre, const char* style, const char* label,
               float points = 60.0f) {
    // Completion must run before a release, since it works out the units and fame that
    // "song_released" then files with the song.
    PrepareSong(f, genre, style, label, points);
    // A failed ASSERT in a helper leaves just the helper; the calling test runs on with an
    // unscored song and fails in its own checks.
    ASSERT_EQ(f.Run("song_complete_post").errorFlag, 0);
}

// Cash mirrors sales here, so a test that needs the paid units to differ from the listed ones must
// overwrite cash after the call. Label, trophy and the chart fields keep the defaults of
// PlayerSong.
PlayerSong SongWithId(int32_t id, int32_t sales, int32_t fame = 0) {
    PlayerSong song;
    song.id = id;
    song.name = "Song " + std::to_string(id);
    song.sales = sales;
    song.cash = sales;  // a release files its units twice
    song.fame = fame;
    song.style = "Love";
    song.genre = "Rock";
    return song;
}

TEST(RulesRelease, ReleasedSongIsFiledWithItsUnlocksAndSaved) {
    RulesFixture f;
    ScoreSong(f, "Rock", StyleWithRating("Rock", 1), "Split Lip Records");
    // A reference to the server's own song in progress, so the comparisons below read its units
    // and fame as they stand after the release.
    const SongWork& song = f.server->GetSongWork();
    // The Rock unlock count does not start at 0, so the test takes the value first and checks for
    // a rise of exactly one.
    const int32_t genreBefore = f.server->GetStat("unlock_genre_rock");
    ActiveQuests quests;
    // The quests are made active before the run, so that the release itself moves their statistics
    // from 0 to 1.
    quests.Activate(f.server->GetPlayer(), {"quest_num_songs", "quest_sticky_platinum", "quest_song_labels"});
    f.server->SetStat("quest_song_labels_bits", 2);  // the label counted already
    auto r = f.Run("song_released");
    ASSERT_EQ(r.errorFlag, 0);
    const std::vector<PlayerSong>& songs = f.server->GetPlayer().songs;
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].sales, song.unitsSold);
    EXPECT_EQ(songs[0].cash, song.unitsSold);  // the release units, kept in both save forms
    EXPECT_EQ(songs[0].fame, song.fame);
    EXPECT_EQ(songs[0].label, "Split Lip Records");
    EXPECT_EQ(f.server->GetStat("unlock_genre_rock"), genreBefore + 1);
    EXPECT_EQ(f.server->GetStat("unlock_label_split_lip_records"), 1);
    EXPECT_EQ(f.server->GetStat("total_rock"), 1);
    EXPECT_EQ(f.server->GetStat("quest_num_songs"), 1);
    EXPECT_EQ(f.server->GetStat("quest_sticky_platinum"), 1);
    // A repeated label starts the count again.
    EXPECT_EQ(f.server->GetStat("quest_song_labels_bits"), 2);
    // The seeded bits already held this label's own bit, 2. The run therefore begins afresh with
    // this song as its first: the bits end at 2 again and the count at 1.
    EXPECT_EQ(f.server->GetStat("quest_song_labels"), 1);
    // One save across both scripts: "song_complete_post" writes none, so this one belongs to the
    // release.
    ASSERT_EQ(f.store.saves.size(), 1u);
    EXPECT_EQ(f.store.saves[0].first, 1);
}

TEST(RulesRelease, SongCountUnlocksAndUnlabelledSongs) {
    RulesFixture f;
    // Five songs with ids 0 to 4, so the one released below is the sixth.
    for (int i = 0; i < 5; ++i) f.server->GetPlayer().songs.push_back(SongWithId(i, 100));
    ScoreSong(f, "Techno", StyleWithRating("Techno", 1), "nobody");
    ASSERT_EQ(f.Run("song_released").errorFlag, 0);
    EXPECT_EQ(f.server->GetStat("unlock_nightaxe"), 1);
    EXPECT_EQ(f.server->GetStat("unlock_rainbow_spinners"), 1);
    // "nobody" names no known label, and the song is filed with an empty label instead of the
    // given text.
    EXPECT_EQ(f.server->GetPlayer().songs.back().label, "");
    // The list holds 5 + 1 songs by now; four more make ten, so the next release files the
    // eleventh.
    for (int i = 0; i < 4; ++i) f.server->GetPlayer().songs.push_back(SongWithId(6 + i, 100));
    // Cleared so that the sixth song's release cannot influence the check: a 0 at the end shows
    // that the eleventh song did not set it.
    f.server->SetStat("unlock_the_tinkler", 0);
    ScoreSong(f, "Rock", StyleWithRating("Rock", 1), "Self publish");
    ASSERT_EQ(f.Run("song_released").errorFlag, 0);  // the eleventh song
    EXPECT_EQ(f.server->GetStat("unlock_the_tinkler"), 0);
}

TEST(RulesRelease, SongWithoutSettingsIsNotReleased) {
    RulesFixture f;
    // The song has an id from "add_song" but no genre, style or score, since "set_song_settings"
    // never ran.
    f.Run("add_song");
    auto r = f.Run("song_released");
    // Handled and answered are separate results. The script is taken but sends no reply, so a
    // caller must not wait for one.
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.replies, 0);
    EXPECT_TRUE(f.server->GetPlayer().songs.empty());
    EXPECT_TRUE(f.store.saves.empty());
}

// A sale is paid on the song's release units, not on its units sold: release
// units of 0 pay nothing and start no royalty.
TEST(RulesSales, SalesPayCashFameAndRoyaltiesFromTheThirdSong) {
    // The rows pin two conditions for a royalty: more than 100 paid units, and either index 2 or a
    // royalty already active. With 100 units at index 2 none starts; with 101 units at index 1 and
    // one active, it does.
    const struct {
        // Serves both as the index sent to the script and as the size of the list, which gets id +
        // 1 songs.
        int32_t id;
        int32_t units;         // sold, in the song list
        int32_t releaseUnits;  // the units the sale is paid on
        // Written to "royalties_active". A 1 lets the second song, index 1, earn a royalty before
        // a third song exists.
        int32_t royaltiesBefore;
        size_t royalties;
        int32_t amount;  // 0.45 x units paid on, in ten payments
        int32_t paidOn;
    } rows[] = {{0, 1000, 0, 0, 0, 0, 0},     {2, 1000, 0, 0, 0, 0, 0},      {2, 1000, 1000, 0, 1, 45, 1000},
                {2, 100, 100, 0, 0, 0, 100},  {1, 101, 101, 1, 1, 4, 101},   {2, 1000, 800, 0, 1, 36, 800},
                {1, 5000, 100, 1, 0, 0, 100}, {0, 1000, 2000, 0, 0, 0, 2000}};
    for (const auto& row : rows) {
        RulesFixture f;
        // Fills the list up to and including the index, so the song sold is the last one. The
        // songs differ just in id and name, which is why the royalty is checked by song name.
        for (int32_t i = 0; i <= row.id; ++i) {
            f.server->GetPlayer().songs.push_back(SongWithId(i, row.units, 40));
            // Replaces the cash that SongWithId copied from sales. In the row with 1000 sold and
            // 800 release units, pay and royalty must follow the 800.
            f.server->GetPlayer().songs.back().cash = row.releaseUnits;
        }
        f.server->SetStat("royalties_active", row.royaltiesBefore);
        f.server->SetStat("fame", 7);
        const std::string args = R"({"index":)" + std::to_string(row.id) + "}";
        auto r = f.Run("song_sales_finished", args.c_str());
        SCOPED_TRACE(args + " release units " + std::to_string(row.releaseUnits));
        ASSERT_EQ(r.errorFlag, 0);
        // The up-front share is 0.55 of the paid units with the fraction cut off: 101 units give
        // 55.55 and so 55. The same float arithmetic is used here so that the truncation agrees.
        EXPECT_EQ(f.server->GetStat("cash"), static_cast<int32_t>(0.55f * static_cast<float>(row.paidOn)));
        EXPECT_EQ(f.server->GetStat("cash_earned"), f.server->GetStat("cash"));
        // 7 + 40. The song's fame is added in every row, even where the release units are 0 and no
        // cash is paid.
        EXPECT_EQ(f.server->GetStat("fame"), 47);
        ASSERT_EQ(f.server->GetPlayer().royalties.size(), row.royalties);
        if (row.royalties) {
            const RoyaltyEntry& e = f.server->GetPlayer().royalties[0];
            EXPECT_EQ(e.songName, "Song " + std::to_string(row.id));
            // The amount is for one payment, truncated: 101 units give 45.45 in total, 4.5 a
            // payment, stored as 4. For 800 units it is 360 over ten payments, 36.
            EXPECT_EQ(e.amount, row.amount);
            EXPECT_EQ(e.paymentsLeft, 10);
        }
        // The sale is saved once whether or not it paid anything.
        EXPECT_EQ(f.store.saves.size(), 1u);
    }
}

TEST(RulesSales, UnknownIndexIsNotAnsweredAndChangesNothing) {
    RulesFixture f;
    f.server->GetPlayer().songs.push_back(SongWithId(0, 1000, 40));
    // An index past the end, no index, and an index given as text. The last is refused although
    // song 0 exists, so text is not converted to a number.
    for (const char* args : {R"({"index":5})", "{}", R"({"index":"0"})"}) {
        auto r = f.Run("song_sales_finished", args);
        EXPECT_TRUE(r.handled) << args;
        EXPECT_EQ(r.replies, 0) << args;
    }
    // Song 0 carries 1000 units and 40 fame, so a fallback to index 0 on bad arguments would show
    // up in these two statistics.
    EXPECT_EQ(f.server->GetStat("cash"), 0);
    EXPECT_EQ(f.server->GetStat("fame"), 0);
    EXPECT_TRUE(f.store.saves.empty());
}

TEST(RulesSales, NegativeFameTotalIsClampedAndNumberOnesReward) {
    RulesFixture f;
    // The fame of -50 against a balance of 20 would give -30; the total is held at 0.
    PlayerSong song = SongWithId(0, 1000, -50);
    song.chartHighest = 1;
    song.chartDebut = 5;
    song.chartType = 0;
    song.critical = 1;
    f.server->GetPlayer().songs.push_back(song);
    f.server->SetStat("fame", 20);
    // The player stands on chart 0, the same chart as the song. A number one there moves the
    // player on to chart 1.
    f.server->SetStat("chart_type", 0);
    ActiveQuests quests;
    quests.Activate(f.server->GetPlayer(), {"quest_billy_top20"});
    ASSERT_EQ(f.Run("song_sales_finished", R"({"index":0})").errorFlag, 0);
    EXPECT_EQ(f.server->GetStat("fame"), 0);
    EXPECT_EQ(f.server->GetStat("energy_drinks"), 1);
    EXPECT_EQ(f.server->GetStat("ac_num_number_ones"), 1);
    EXPECT_EQ(f.server->GetStat("chart_type"), 1);
    EXPECT_EQ(f.server->GetStat("trophy_1"), 1);
    EXPECT_EQ(f.server->GetStat("mixingdesk"), 2);
    EXPECT_EQ(f.server->GetStat("unlock_music_museum_tour"), 1);
    EXPECT_EQ(f.server->GetPlayer().songs[0].trophy, 1);
    EXPECT_EQ(f.server->GetStat("quest_billy_top20"), 1);
    // A second local number one moves nothing back and wins no new trophy.
    f.server->GetPlayer().songs.push_back(song);
    // The local song was copied into the list, so the second copy is again a number one on chart
    // 0, while the player's chart_type is already 1. It needs its own id to be a distinct song.
    f.server->GetPlayer().songs[1].id = 1;
    f.server->GetPlayer().songs[1].trophy = 0;
    ASSERT_EQ(f.Run("song_sales_finished", R"({"index":1})").errorFlag, 0);
    EXPECT_EQ(f.server->GetStat("chart_type"), 1);
    EXPECT_EQ(f.server->GetPlayer().songs[1].trophy, 0);
}

TEST(RulesSongResults, ChartResultsViralPromotionAndRecords) {
    RulesFixture f;
    PlayerSong pop = SongWithId(0, 1000);
    pop.genre = "Pop";
    pop.style = "love";
    pop.chartType = 2;
    // Kept apart from the sales of 1000, so the promotion below shows that both amounts are
    // doubled on their own.
    pop.cash = 400;
    f.server->GetPlayer().songs.push_back(pop);
    f.server->GetPlayer().songs.push_back(SongWithId(1, 5000));
    ActiveQuests quests;
    quests.Activate(f.server->GetPlayer(), {"quest_amber_diamond_pop", "quest_senator_no1"});

    SongRecord record;
    record.id = 0;
    record.name = "Song 0";
    record.chartHighestPosition = 1;
    record.currentPosition = 3;
    record.timeAtHighestPosition = 12.7f;
    f.server->UpdateSongChart(record);
    // Refers to an element of the songs vector. Adding songs after this point could move the
    // elements and leave the reference dangling.
    const PlayerSong& stored = f.server->GetPlayer().songs[0];
    EXPECT_EQ(stored.chartHighest, 1);
    EXPECT_EQ(stored.chartCurrent, 3);
    // 12.7 is stored as a whole number with the fraction dropped, not rounded to 13.
    EXPECT_EQ(stored.timeAtHighest, 12);
    EXPECT_EQ(f.server->GetStat("quest_amber_diamond_pop"), 1);
    EXPECT_EQ(f.server->GetStat("quest_senator_no1"), 1);

    // Two events that differ just in their first argument, 7 and 6. The promotion marks the first
    // as triggered and leaves the second alone.
    record.events.push_back(ChartEvent(7, 10.0f));
    record.events.push_back(ChartEvent(6, 10.0f));
    f.server->SetStat("energy_drinks", 10);
    EXPECT_TRUE(f.server->PromoteViral(record));  // the first is free
    EXPECT_EQ(f.server->GetStat("energy_drinks"), 10);
    // The promotion doubles the stored sales, 1000 to 2000, and the stored cash, 400 to 800, then
    // hands the new sales back in the caller's record.
    EXPECT_EQ(stored.sales, 2000);
    EXPECT_EQ(stored.cash, 800);
    EXPECT_EQ(record.totalUnitsSold, 2000);
    EXPECT_EQ(record.promoted, 1);
    EXPECT_EQ(record.events[0].triggered, 1);
    EXPECT_EQ(record.events[0].climb, 0);
    EXPECT_EQ(record.events[1].triggered, 0);

    // The player owns one Pop and one Rock song, so the songs alone would not decide a favourite.
    // The unlock counts do: Pop at 3 stands above Rock, which starts at 1.
    f.server->SetStat("unlock_genre_pop", 3);
    f.server->SetStat("unlock_label_self_publish", 5);
    PlayerInfo info;
    // Marks song 1 as still active. Without it, its 5000 sales would beat the 2000 of "Song 0" as
    // the record.
    f.songModel.activeIds = {1};
    f.server->GetPlayerRecords(info);
    EXPECT_EQ(info.favouriteGenre, "Pop");
    EXPECT_EQ(info.favouriteLabel, "Self publish");
    EXPECT_EQ(info.bestChartType, 2);
    EXPECT_EQ(info.bestChartPosition, 1);
    EXPECT_EQ(info.highestSales, 2000);  // song 1 still sells and is skipped
    EXPECT_EQ(info.highestSalesSong, "Song 0");
}

// Once the free promotion is used a promotion costs its drinks whatever the
// balance; a record that names no song of the player's still costs them and
// calms its chart events, but no sales are written.
TEST(RulesRelease, ViralPromotionChargesItsDrinksWhateverTheBalance) {
    RulesFixture f;
    PlayerSong owned = SongWithId(4, 1000);
    owned.cash = 300;
    f.server->GetPlayer().songs.push_back(owned);
    const PlayerSong& stored = f.server->GetPlayer().songs[0];
    f.server->SetStat("freeViralPromotion", 1);  // the free one is used
    ActiveQuests quests;
    quests.Activate(f.server->GetPlayer(), {"quest_promote_viral"});

    // The id matches the player's song but the name does not. Both must agree before a promotion
    // may write to a stored song.
    SongRecord stranger;
    stranger.id = 4;
    stranger.name = "Nobody's";
    stranger.events.push_back(ChartEvent(7, 10.0f));
    stranger.events[0].climb = -2;
    f.server->SetStat("energy_drinks", 4);
    // False means no song was matched, not that nothing happened: the drinks, the quest count and
    // the events change all the same.
    EXPECT_FALSE(f.server->PromoteViral(stranger));
    // A promotion costs 3 drinks: 4 leaves 1.
    EXPECT_EQ(f.server->GetStat("energy_drinks"), 1);
    EXPECT_EQ(f.server->GetStat("quest_promote_viral"), 1);
    EXPECT_EQ(stranger.events[0].triggered, 1);
    EXPECT_EQ(stranger.events[0].climb, 0);
    EXPECT_EQ(stranger.promoted, 0);
    EXPECT_EQ(stranger.totalUnitsSold, 0);
    EXPECT_EQ(stored.sales, 1000);
    EXPECT_EQ(stored.trophy, 0);

    SongRecord record;
    record.id = 4;
    record.name = owned.name;
    record.events.push_back(ChartEvent(7, 10.0f));
    record.events[0].climb = -2;
    ASSERT_TRUE(f.server->PromoteViral(record));
    // 1 - 3. The balance may go below zero, because it is not checked before charging.
    EXPECT_EQ(f.server->GetStat("energy_drinks"), -2);
    EXPECT_EQ(stored.sales, 2000);
    EXPECT_EQ(stored.cash, 600);
    // The matched promotion also gives the song a trophy, which the unmatched one above left at 0.
    EXPECT_EQ(stored.trophy, 1);
    EXPECT_EQ(record.totalUnitsSold, 2000);
    EXPECT_EQ(record.promoted, 1);
    EXPECT_EQ(record.events[0].climb, 0);
    ASSERT_EQ(f.analytics.reports.size(), 2u);
    EXPECT_EQ(f.analytics.reports[1].type, "promotion");
}

TEST(RulesSongResults, SuperGenresPartValueAndPhaseElement) {
    RulesFixture f;
    // An empty name counts as unlocked, so a caller without a super genre is not held back.
    EXPECT_TRUE(f.server->IsSuperGenreUnlocked(""));
    EXPECT_TRUE(f.server->IsSuperGenreUnlocked("rock"));  // "unlock_genre_rock" starts at 1
    EXPECT_FALSE(f.server->IsSuperGenreUnlocked("Metal"));
    // Metal has been locked until now. Opening one of its genres, Speed Metal, is enough to unlock
    // the whole super genre.
    f.server->SetStat("unlock_genre_speed_metal", 1);
    EXPECT_TRUE(f.server->IsSuperGenreUnlocked("Metal"));

    PrepareSong(f, "Rock", StyleWithRating("Rock", 1), "Self publish", 10.0f);
    SongWork& song = f.server->GetSongWork();
    MusicianRecord* m = f.server->GetPlayer().band[0];
    // The energies 4, 6 and 2 all differ, so the result tells which slot was read. The expected 6
    // is neither their sum of 12 nor the 2 of the highest slot.
    song.slots[0].startEnergy = 4;
    song.slots[1].musician = m;
    song.slots[1].startEnergy = 6;
    song.slots[2].musician = m;
    song.slots[2].startEnergy = 2;
    EXPECT_EQ(f.server->GetSongPartValue(m), 6);  // slot 1 comes last
    // A musician who holds no slot in the song has a value of 0.
    EXPECT_EQ(f.server->GetSongPartValue(f.server->GetPlayer().band[1]), 0);

    // The arguments run creativity, melody, rhythm, lyrics, polish, while the attributes come out
    // in alphabetical order. The five distinct numbers reveal a swapped pair, and the text also
    // fixes six decimals.
    EXPECT_EQ(WritePhaseValue("writing", 1.0f, 2.0f, 3.0f, 4.0f, 5.0f),
              "<value energy_cost=\"0\" name=\"writing\"><quality_scale creativity=\"1.000000\" "
              "lyrics=\"4.000000\" melody=\"2.000000\" polish=\"5.000000\" rhythm=\"3.000000\" /></value>");
}

}  // namespace

}  // namespace Tunemoor
