/*
 * Checks which quest goes into each of the player's three challenge slots, how quests are counted
 * and restored from saved keys, and how sales turn into chart places. Slots hold plain pointers,
 * either into the shared table of general challenges or into a hired musician's own quests, so the
 * tests compare addresses as well as keys. ChooseQuest reads progress from the player's stats and
 * also moves the stat quest_training_status, which is why many tests set that stat just before a
 * call. The chart tests work on sales figures alone and need no hired musicians.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

namespace {

// Each test gets its own player, initialised and then reset, so no stats or hired musicians carry
// over. The challenge table is not part of this and keeps any change made to it.
class QuestSelection : public ::testing::Test {
protected:
    void SetUp() override {
        player.Initialise();
        player.Reset();
    }

    // The list takes the new record, and the returned pointer stays good for comparing slots while
    // the musician is in it. The name must match a template, because an unknown one yields Tiny
    // Huge.
    MusicianRecord* Hire(const char* name, std::vector<MusicianRecord*>& list) {
        MusicianRecord* m = NewMusicianRecord(name);
        list.push_back(m);
        return m;
    }

    void CompleteAllGeneral() {
        const QuestRecord* general = GetChallengeQuestTable();
        // A challenge counts as done once its statistic reaches the target. Where entries share a
        // statistic, the target of the last one is what remains.
        for (int i = 0; i < kChallengeQuestCount; ++i) player.stats[general[i].statistic] = general[i].target;
    }

    PlayerState player;
};

TEST_F(QuestSelection, FirstSlotTakesTheFirstOpenGeneralChallenge) {
    player.ChooseQuest(0);
    ASSERT_NE(player.challengeSlots[0], nullptr);
    EXPECT_EQ(player.challengeSlots[0]->key, "challenge1_0");
    EXPECT_EQ(player.GetStat("quest_training_status"), -1);

    // This completes the first challenge, so the next call replaces the slot's content with the
    // second.
    player.stats["quest_num_songs"] = 1;
    player.ChooseQuest(0);
    EXPECT_EQ(player.challengeSlots[0]->key, "challenge1_1");
}

TEST_F(QuestSelection, PrerequisiteThatDoesNotHoldIsSkipped) {
    // This is a reference into the shared table, so the edit would reach later tests if it were
    // not undone at the end. EXPECT, unlike ASSERT, does not leave the test on failure, so a
    // failed comparison does not skip the undoing.
    QuestRecord& first = GetChallengeQuestTable()[0];
    first.prerequisite = "some_flag";
    first.prerequisiteValue = 1;
    player.ChooseQuest(0);
    EXPECT_EQ(player.challengeSlots[0]->key, "challenge1_1");
    player.stats["some_flag"] = 1;
    player.ChooseQuest(0);
    EXPECT_EQ(player.challengeSlots[0]->key, "challenge1_0");
    first.prerequisite.clear();
    first.prerequisiteValue = 0;
}

TEST_F(QuestSelection, AllGeneralDoneGivesACharacterQuest) {
    CompleteAllGeneral();
    MusicianRecord* goliath = Hire("Goliath Hairjaw", player.band);
    // A status of 0 neither asks for a training quest nor forbids one, so Goliath's first quest is
    // taken in order.
    player.stats["quest_training_status"] = 0;
    player.ChooseQuest(0);
    EXPECT_EQ(player.challengeSlots[0], &goliath->challenges[0]);
}

TEST_F(QuestSelection, TrainingRestrictionFallsBackToAnyQuest) {
    // Saturn Cat's first two quests are not training quests.
    MusicianRecord* cat = Hire("Saturn Cat", player.band);
    player.stats["quest_training_status"] = -1;
    // Slots 1 and 2 take musicians' quests even while general challenges are open. A status of -1
    // asks for a training quest, but as none is on offer an ordinary one is taken and the status
    // stays at -1.
    player.ChooseQuest(1);
    EXPECT_EQ(player.challengeSlots[1], &cat->challenges[0]);
    EXPECT_EQ(player.GetStat("quest_training_status"), -1);

    // Goliath's second quest is a training quest: with -1 it is taken.
    PlayerState other;
    other.Initialise();
    other.Reset();
    MusicianRecord* goliath = NewMusicianRecord("Goliath Hairjaw");
    other.band.push_back(goliath);
    other.stats["quest_training_status"] = -1;
    other.ChooseQuest(2);
    // Goliath's first quest is open too, yet the status of -1 makes the choice skip it for the
    // training quest. Taking that one raises the status from -1 to 0.
    EXPECT_EQ(other.challengeSlots[2], &goliath->challenges[1]);
    EXPECT_EQ(other.GetStat("quest_training_status"), 0);
    // 0 then a training quest gives 1; 1 forbids training quests.
    other.stats["quest_goliath_train"] = 1;
    // With the training quest done, the ordinary first quest is what remains in order, and
    // choosing an ordinary quest sets the status back to -1.
    other.ChooseQuest(2);
    EXPECT_EQ(other.challengeSlots[2], &goliath->challenges[0]);
    EXPECT_EQ(other.GetStat("quest_training_status"), -1);
}

TEST_F(QuestSelection, MusicianCarryingAnActiveQuestIsPassedOver) {
    MusicianRecord* first = Hire("Zeke Zodiac", player.band);
    player.stats["quest_training_status"] = 0;
    player.ChooseQuest(1);
    EXPECT_EQ(player.challengeSlots[1], &first->challenges[0]);
    player.ChooseQuest(2);
    // Zeke is the only musician and his quest already sits in slot 1, so slot 2 is left null.
    // Callers must expect an empty slot.
    EXPECT_EQ(player.challengeSlots[2], nullptr);

    MusicianRecord* second = Hire("Con Kwest", player.band);
    // The earlier choice moved the status, so it is set again to keep training out of this
    // comparison.
    player.stats["quest_training_status"] = 0;
    player.ChooseQuest(2);
    EXPECT_EQ(player.challengeSlots[2], &second->challenges[0]);
}

TEST_F(QuestSelection, LowerQuestIndexWinsAndTiesKeepTheEarlierMusician) {
    MusicianRecord* a = Hire("Zeke Zodiac", player.band);
    MusicianRecord* b = Hire("Con Kwest", player.band);
    MusicianRecord* c = Hire("Edgar Lewd", player.band);
    player.stats["quest_zeke_solos"] = 2;  // a: quest 0 done, offers quest 1
    player.stats["quest_training_status"] = 0;
    player.ChooseQuest(1);
    // Zeke offers index 1, while Con and Edgar both offer index 0. The lower index wins, and Con
    // was hired before Edgar.
    EXPECT_EQ(player.challengeSlots[1], &b->challenges[0]);

    player.stats["quest_con_train"] = 1;        // b now offers quest 1
    player.stats["quest_edgar_punk_song"] = 1;  // c offers quest 1 too
    // Con's old quest has to leave the slot, or he could be passed over as already carrying one.
    // Now all three offer index 1, and Zeke wins as the first hired.
    player.challengeSlots[1] = nullptr;
    player.stats["quest_training_status"] = 0;
    player.ChooseQuest(1);
    EXPECT_EQ(player.challengeSlots[1], &a->challenges[1]);
    (void)c;
}

TEST_F(QuestSelection, QuestWithEmptyIdIsNeverChosen) {
    MusicianRecord* m = Hire("Zeke Zodiac", player.band);
    // The musician has his own copy of the quests, so clearing these keys leaves the shared table
    // as it was.
    for (QuestRecord& q : m->challenges) q.key.clear();
    player.stats["quest_training_status"] = 0;
    player.ChooseQuest(1);
    EXPECT_EQ(player.challengeSlots[1], nullptr);
}

TEST_F(QuestSelection, Counts) {
    // The totals fit together: 204 - 168 = 36 is the count for the flag set to true below, and 168
    // - 114 = 54 leaves the general challenges, whose last key ends in 53.
    EXPECT_EQ(player.GetQuestTotal(true), 168);
    EXPECT_EQ(player.GetQuestTotal(false), 204);
    EXPECT_EQ(player.CountRemainingCharacterQuests(false), 114);
    EXPECT_EQ(player.CountRemainingCharacterQuests(true), 36);

    MusicianRecord* band = Hire("Zeke Zodiac", player.band);
    band->challengesDone = 2;
    MusicianRecord* lounge = Hire("Boney N", player.vipLounge);
    lounge->challengesDone = 3;
    MusicianRecord* fired = Hire("Con Kwest", player.firedMusicians);
    fired->challengesDone = 1;
    // Zeke's two and Con's one come off the first count, 114 - 3 = 111, so a fired musician's
    // finished quests still matter. Boney N's three come off the other, 36 - 3 = 33.
    EXPECT_EQ(player.CountRemainingCharacterQuests(false), 111);
    EXPECT_EQ(player.CountRemainingCharacterQuests(true), 33);

    player.stats["quest_num_songs"] = 1;
    player.stats["quest_num_solos"] = 1;
    player.challengeSlots[0] = &GetChallengeQuestTable()[1];
    // One completed general challenge outside slot 0, plus band and lounge.
    EXPECT_EQ(player.CountCompletedGoals(), 1 + 2 + 3);

    EXPECT_EQ(player.HasBasementMusicianWithOpenQuests(), 0);
    MusicianRecord* open = Hire("Jolene Jay", player.vipLounge);
    // A musician in the lounge who still has a cost does not count, even with open quests. At cost
    // 0 the same one does.
    open->cost = 100;
    EXPECT_EQ(player.HasBasementMusicianWithOpenQuests(), 0);
    open->cost = 0;
    EXPECT_EQ(player.HasBasementMusicianWithOpenQuests(), 1);
}

TEST_F(QuestSelection, ChallengeTableAndSlotRestore) {
    const MusicianRecord* goliath = FindMusicianTemplate("Goliath Hairjaw");
    // The number in the key starts at 1 while the array starts at 0, so the key ending in _3
    // belongs to challenges[2].
    EXPECT_EQ(goliath->challenges[0].key, "challenge_Goliath Hairjaw_1");
    EXPECT_EQ(goliath->challenges[0].statistic, "quest_goliath_inspirado");
    EXPECT_EQ(goliath->challenges[0].target, 20);
    EXPECT_EQ(goliath->challenges[1].statistic, "quest_goliath_train");
    EXPECT_EQ(goliath->challenges[1].inspirado, 30);
    EXPECT_EQ(goliath->challenges[2].key, "challenge_Goliath Hairjaw_3");
    EXPECT_EQ(goliath->challenges[2].statistic, "quest_genre_running");
    EXPECT_EQ(goliath->challenges[2].owner, goliath);
    for (int i = 0; i < kMusicianCount; ++i) {
        // A quest with an empty key can never be chosen, so one such entry in the table would be
        // lost to play without any error.
        for (const QuestRecord& q : GetMusicianTable()[i].challenges) EXPECT_FALSE(q.key.empty());
    }

    MusicianRecord* inBand = Hire("Zeke Zodiac", player.band);
    // The key ending in _2 finds index 1 of the hired Zeke's own quests, not those of his
    // template. A general challenge key is not accepted for slot 2, which becomes null.
    player.RestoreChallengeSlots("challenge1_0", "challenge_Zeke Zodiac_2", "challenge1_5");
    EXPECT_EQ(player.challengeSlots[0], &GetChallengeQuestTable()[0]);
    EXPECT_EQ(player.challengeSlots[1], &inBand->challenges[1]);
    EXPECT_EQ(player.challengeSlots[2], nullptr);
    player.RestoreChallengeSlots("challenge_Zeke Zodiac_1", "", "challenge_Con Kwest_1");
    EXPECT_EQ(player.challengeSlots[0], &inBand->challenges[0]);
    // Con Kwest has not been hired, so his key finds no quest to point to.
    EXPECT_EQ(player.challengeSlots[2], nullptr);

    EXPECT_EQ(LastGeneralChallenge(0)->key, "challenge1_53");
    EXPECT_EQ(LastGeneralChallenge(1), nullptr);
}

TEST(ChartCurves, PositionsFromSales) {
    PlayerState player;
    struct Case {
        int32_t sales;
        int type;
        int position;
    } cases[] = {{0, 0, 40},     {5000, 0, 40},   {8750, 0, 30},   {12499, 0, 20}, {25000, 0, 1},
                 {999999, 0, 1}, {200000, 2, 77}, {70000, 2, 100}, {900000, 2, 1}, {8750, 7, 30},
                 {15000, 1, 50}, {29999, 3, 10},  {1500000, 3, 1}};
    // The lowest place depends on the chart: 40, 50, 100 and 10 for types 0 to 3. Type 7 has no
    // curve of its own and gives the same place as type 0 for 8750 sales.
    for (const Case& c : cases)
        EXPECT_EQ(player.ChartPositionForSales(c.sales, c.type), c.position) << c.sales;
    player.stats["chart_type"] = 2;
    // A type of -1 stands for the chart in the player's chart_type stat, here 2.
    EXPECT_EQ(player.ChartPositionForSales(200000, -1), 77);
    EXPECT_EQ(player.ChartEntryPosition(), 100);
    player.stats["chart_type"] = 1;
    EXPECT_EQ(player.ChartEntryPosition(), 50);
}

TEST(ChartCurves, ClimbChart) {
    PlayerState player;
    int32_t sales = 10000, position = 0;
    player.ClimbChart(0, sales, position, 2);
    // On chart 0, 5000 sales give place 40 and 8750 give place 30, so a place is worth 375 sales
    // there. Two places add 750, and 40 - 5750 / 375 = 24.67 is cut to 24.
    EXPECT_EQ(sales, 10750);
    EXPECT_EQ(position, 24);

    sales = 50000;
    player.ClimbChart(1, sales, position, 1);
    EXPECT_EQ(sales, 52750);
    EXPECT_EQ(position, 32);

    sales = 1000;
    // Climbing zero places leaves the sales alone but still writes the position, here the last
    // place of the chart.
    player.ClimbChart(0, sales, position, 0);
    EXPECT_EQ(sales, 1000);
    EXPECT_EQ(position, 40);
}

// Climbs past the 32-bit range stop at its edge instead of wrapping round.
TEST(ChartCurves, ClimbChartStaysInRange) {
    PlayerState player;
    // The first case asks for 2000000000 + 1000000 * 187500, far above INT32_MAX, and the last for
    // 10000 - 10000000 * 375 = -3749990000, below INT32_MIN. The product alone needs more than 32
    // bits.
    struct Case {
        int chartType;
        int32_t sales;
        int places;
        int32_t expected;
        int32_t position;
    } cases[] = {
        {3, 2000000000, 1000000, INT32_MAX, 1},  // rate -187500 per place
        {3, INT32_MAX, 1, INT32_MAX, 1},
        {0, 10000, -10000000, INT32_MIN, 40},  // rate -375, a fall
    };
    for (const Case& c : cases) {
        int32_t sales = c.sales, position = 0;
        player.ClimbChart(c.chartType, sales, position, c.places);
        EXPECT_EQ(sales, c.expected) << c.chartType << " " << c.sales << " " << c.places;
        EXPECT_EQ(position, c.position) << c.chartType << " " << c.sales << " " << c.places;
    }
}

// A song climbs on its own chart, whatever chart the band releases into now.
TEST(ChartCurves, ClimbSongChart) {
    PlayerState player;
    // The player's own chart differs from the song's on purpose: using 2 here would not give the
    // numbers expected for chart 1.
    player.stats["chart_type"] = 2;
    SongRecord song;
    song.chartType = 1;
    song.totalUnitsSold = 50000;
    song.currentPosition = 35;
    song.chartHighestPosition = 33;
    player.ClimbSongChart(song, 1);
    EXPECT_EQ(song.totalUnitsSold, 52750);
    EXPECT_EQ(song.currentPosition, 32);
    EXPECT_EQ(song.chartHighestPosition, 33);  // only the current place moves

    // The same song on chart 0 follows that chart's rate at once, 2 * 375 = 750, as the type is
    // read from the song on each call.
    song.chartType = 0;
    song.totalUnitsSold = 10000;
    player.ClimbSongChart(song, 2);
    EXPECT_EQ(song.totalUnitsSold, 10750);
    EXPECT_EQ(song.currentPosition, 24);
}

}  // namespace

}  // namespace Tunemoor
