// Statistics, currencies, quests, timed rules and the object's own operations.
#include <gtest/gtest.h>

#include "Source/Game/EventBus.h"
#include "Source/Game/Rules/QuestRewards.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

using RulesTesting::RulesFixture;

namespace {

TEST(RulesStatistics, SetAndAddFeedThePendingRewards) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    // Reading a missing statistic answers 0 without adding it to the player's map; a read that
    // inserted the key would make the next line fail.
    EXPECT_EQ(s.GetStat("no_such_stat"), 0);
    EXPECT_EQ(s.GetPlayer().stats.count("no_such_stat"), 0u);
    // The first write of an absent statistic counts as a change even though its value is 0, so it
    // reaches the pending rewards.
    s.SetStat("new_stat", 0);
    EXPECT_EQ(s.GetPendingRewards().count("new_stat"), 1u);
    std::map<std::string, int32_t> taken;
    s.TakePendingRewards(taken);
    EXPECT_EQ(taken.at("new_stat"), 0);
    EXPECT_TRUE(s.GetPendingRewards().empty());
    // The key now exists and holds 0, so writing 0 again is no change. Adding 0 to an absent
    // statistic creates the key but queues nothing, unlike the first SetStat above.
    s.SetStat("new_stat", 0);
    s.AddStat("other", 0);
    EXPECT_TRUE(s.GetPendingRewards().empty());
    EXPECT_EQ(s.GetPlayer().stats.count("other"), 1u);
    s.AddStat("other", 5);
    EXPECT_EQ(s.GetPendingRewards().at("other"), 5);
    // 5 + INT32_MAX does not fit in 32 bits, so the sum is held at INT32_MAX instead of wrapping
    // to a negative value.
    s.AddStat("other", INT32_MAX);
    EXPECT_EQ(s.GetStat("other"), INT32_MAX);
}

TEST(RulesStatistics, AchievementsAreReportedWhenTheyChange) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    // A plain SetStat reports no achievement progress: the four reports counted below all come
    // from the SetAchievementStat call after it.
    s.SetStat("cash_earned", 40000);
    s.SetAchievementStat("cash_earned", 600000);
    // Four rows watch "cash_earned"; 50000 and 500000 were reached.
    ASSERT_EQ(f.achievements.progress.size(), 4u);
    EXPECT_EQ(f.achievements.progress[0], std::make_pair(std::string("1006"), 600000));
    ASSERT_EQ(f.achievements.popups.size(), 1u);
    EXPECT_EQ(f.achievements.popups[0], "1007");
    // Writing the value already held reports nothing, so the count stays at 4. An increment of 1
    // reports the four rows again, making 8, but brings no second popup because no further
    // threshold is crossed.
    s.SetAchievementStat("cash_earned", 600000);
    EXPECT_EQ(f.achievements.progress.size(), 4u);
    s.IncrementStat("cash_earned", 1);
    EXPECT_EQ(f.achievements.progress.size(), 8u);
    EXPECT_EQ(f.achievements.popups.size(), 1u);
}

TEST(RulesStatistics, CurrenciesCarryTheirSources) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    // The balance is set directly, so it leaves no analytics report; the single report checked
    // below belongs to SpendCash.
    s.SetStat("cash", 500);
    s.SpendCash(100);
    EXPECT_EQ(s.GetStat("cash"), 400);
    // Every change of a non-zero source counts, spending too.
    EXPECT_EQ(s.GetStat("coin_earned"), -100);
    EXPECT_EQ(s.GetStat("cash_spent"), 100);
    ASSERT_EQ(f.analytics.reports.size(), 1u);
    EXPECT_EQ(f.analytics.reports[0].type, "spent");
    EXPECT_EQ(f.analytics.reports[0].oldBalance, 500);
    EXPECT_EQ(f.analytics.reports[0].change, -100);

    // The second argument is the source, which picks the report type. The earned total goes from
    // -100 to 900, while cash_earned takes the 1000 alone.
    s.AddEarnedCash(1000, 2);
    EXPECT_EQ(s.GetStat("cash_earned"), 1000);
    EXPECT_EQ(f.analytics.reports.back().type, "rewarded");
    EXPECT_EQ(s.GetStat("coin_earned"), 900);
    // Source 0 marks bought currency: the balance changes, but coin_earned stays at 900.
    s.AddCash(50, 0);
    EXPECT_EQ(s.GetStat("coin_earned"), 900);
    EXPECT_EQ(f.analytics.reports.back().type, "purchased");

    s.AddInspirado(20, 1);
    EXPECT_EQ(s.GetStat("insp_earned"), 20);
    EXPECT_EQ(f.analytics.reports.back().type, "freejam_reward");
    EXPECT_EQ(f.analytics.reports.back().currency, Currency::Inspirado);
    // The cost is counted as a positive 30 in its own statistic, while insp_earned takes the
    // signed change: 20 - 30 = -10.
    s.AddInspirado(-30, 4);  // a solo's cost
    EXPECT_EQ(s.GetStat("ac_inspirado_350"), 30);
    EXPECT_EQ(s.GetStat("insp_earned"), -10);
    EXPECT_EQ(f.analytics.reports.back().type, "start_solo_cost");

    s.AddEnergyDrinks(3, 2);
    EXPECT_EQ(s.GetStat("drinks_earned"), 3);
    EXPECT_EQ(f.analytics.reports.back().type, "retention_reward");
    // Neither the balance nor the earned total stops at zero: 3 - 10 leaves both at -7.
    s.AddEnergyDrinks(-10, 5);  // an audition hurried
    EXPECT_EQ(s.GetStat("energy_drinks"), -7);
    EXPECT_EQ(s.GetStat("drinks_earned"), -7);
    EXPECT_EQ(f.analytics.reports.back().type, "audition_hurry");
    s.AddEnergyDrinks(5, 0);  // bought
    EXPECT_EQ(s.GetStat("drinks_earned"), -7);
}

TEST(RulesStatistics, SoloBoostCountsOnlyForActiveQuests) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    QuestRecord sticky;
    sticky.statistic = "quest_sticky_insp";
    sticky.target = 1;
    QuestRecord fugu;
    fugu.statistic = "quest_fugu_solo_insp";
    fugu.target = 40;
    // The slots hold plain pointers, here to records on this test's stack.
    s.GetPlayer().challengeSlots[1] = &sticky;
    s.SetSoloist("Sticky Wilkins");
    s.AddInspirado(-30, 5);
    // A boost of 30 leaves this quest's statistic at 1, not 30, whereas the fugu quest below
    // receives the full amount.
    EXPECT_EQ(s.GetStat("quest_sticky_insp"), 1);
    EXPECT_EQ(s.GetStat("quest_solo_inspirado_30"), 0);
    EXPECT_EQ(f.analytics.reports.back().type, "boost_solo_cost");
    // The soloist matches, but the quest is not in a slot yet, so the boost is not counted. The
    // same call after the slot is filled adds 30.
    s.SetSoloist("Fugu Tetsuo");
    s.AddInspirado(-30, 5);
    EXPECT_EQ(s.GetStat("quest_fugu_solo_insp"), 0);
    s.GetPlayer().challengeSlots[2] = &fugu;
    s.AddInspirado(-30, 5);
    EXPECT_EQ(s.GetStat("quest_fugu_solo_insp"), 30);
    // The last argument is a limit: 30 is not below 30, so nothing is written. A limit of -1
    // switches the check off, and the write goes through even though it lowers 30 to 5.
    s.SetQuestStatIfBelow("quest_fugu_solo_insp", 5, 30);
    EXPECT_EQ(s.GetStat("quest_fugu_solo_insp"), 30);
    s.SetQuestStatIfBelow("quest_fugu_solo_insp", 5, -1);
    EXPECT_EQ(s.GetStat("quest_fugu_solo_insp"), 5);
    // The quest records were declared after the fixture and are destroyed before it, so the slots
    // are cleared while the pointers are still valid.
    s.GetPlayer().challengeSlots[1] = s.GetPlayer().challengeSlots[2] = nullptr;
}

TEST(QuestRewards, RoundToNiceStep) {
    // Each pair is an input and its expected result. 2600 goes up to 3000 and 1234 down to 1000,
    // while 200 drops to 0, so a small reward can vanish. INT32_MAX comes down to 2147000000,
    // which keeps the result within 32 bits.
    const std::pair<int32_t, int32_t> cases[] = {{600, 600},         {1234, 1000}, {2600, 3000},
                                                 {3000000, 3000000}, {200, 0},     {150, 0},
                                                 {2000, 2000},       {0, 0},       {INT32_MAX, 2147000000}};
    for (const auto& c : cases) EXPECT_EQ(RoundToNiceStep(c.first), c.second) << c.first;
}

TEST(QuestRewards, ScaleAndGrant) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    // The numbers after the unlock name are cash, fame, inspirado and energy drinks. Scaling
    // changes the first two; the 90 and the 2 are granted below as given.
    QuestRecord q("challenge1_1", "quest_num_solos", 1, "unlock_lyrics_crime", 10, 5, 90, 2, nullptr, 0);
    q.ScaleRewards(s);  // no songs: quality 20, s = 400
    EXPECT_EQ(q.cashReward, 5000);
    EXPECT_EQ(q.fame, 600);
    // A quest given no cash starts with a cashReward of 10, yet scaling takes it to 0, while the
    // 10 given to the quest above becomes 5000.
    QuestRecord none("x", "", 1, "None", 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(none.cashReward, 10);
    none.ScaleRewards(s);
    EXPECT_EQ(none.cashReward, 0);
    // Five songs of quality 10 replace the quality of 20 used without songs. The same fame of 5
    // that scaled to 600 now comes to 150 before rounding.
    for (int i = 0; i < 5; ++i) {
        SongListEntry song;
        song.quality = 10;
        s.GetPlayer().songs.push_back(song);
    }
    QuestRecord low("y", "", 1, "", 0, 5, 0, 0, nullptr, 0);
    low.ScaleRewards(s);
    EXPECT_EQ(low.fame, 0);  // 150 rounds to 0

    // Granting uses the values scaled earlier; the songs added since do not alter them. Cash and
    // drinks also raise their earned totals.
    q.GrantRewards(s);
    EXPECT_EQ(s.GetStat("unlock_lyrics_crime"), 1);
    EXPECT_EQ(s.GetStat("cash"), 5000);
    EXPECT_EQ(s.GetStat("cash_earned"), 5000);
    EXPECT_EQ(s.GetStat("fame"), 600);
    EXPECT_EQ(s.GetStat("inspirado"), 90);
    EXPECT_EQ(s.GetStat("energy_drinks"), 2);
    EXPECT_EQ(s.GetStat("drinks_earned"), 2);
    // The unlock name is used as a statistic's name just as it stands, "None" included.
    none.GrantRewards(s);
    EXPECT_EQ(s.GetStat("None"), 1);
}

TEST(QuestRewards, ProgressIsTheGoalsShareClamped) {
    RulesFixture f;
    PlayerState& player = f.server->GetPlayer();
    // Progress is value / target held between 0 and 1: 1 / 4 gives 0.25, 5 / 3 is cut to 1 and -2
    // / 4 to 0. A target of 0 gives 1 for a positive value and 0 for a value of 0. With a negative
    // target, -1 / -2 still gives 0.5. A quest without a statistic stays at 0.
    struct Case {
        const char* statistic;
        int32_t target;
        int32_t value;
        float progress;
    } cases[] = {
        {"quest_goal", 3, 5, 1.0f},   {"quest_goal", 4, 1, 0.25f},
        {"quest_goal", 4, -2, 0.0f},  {"", 3, 5, 0.0f},
        {"quest_goal", 0, 2, 1.0f},   {"quest_goal", 0, 0, 0.0f},
        {"quest_goal", -2, -1, 0.5f}, {"quest_goal", -1, 5, 0.0f},
    };
    for (const Case& c : cases) {
        player.stats["quest_goal"] = c.value;
        const QuestRecord q("q", c.statistic, c.target, "None", 10, 0, 0, 0, nullptr, 0);
        EXPECT_FLOAT_EQ(q.GetProgress(player), c.progress) << c.target << " " << c.value;
    }
}

// Song qualities come from the save: however large, scaled rewards stay in range.
TEST(QuestRewards, ScalingHugeQualitiesStaysInRange) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    // The sum of five such qualities no longer fits in 32 bits, so the scaling must not add them
    // up in an int32_t.
    for (int i = 0; i < 5; ++i) {
        SongListEntry song;
        song.quality = INT32_MAX;
        s.GetPlayer().songs.push_back(song);
    }
    QuestRecord q("q", "", 1, "", 1000, 5, 0, 0, nullptr, 0);
    q.ScaleRewards(s);
    // Cash ends at exactly INT32_MAX, whereas fame ends at the rounded 2147000000, so the two
    // rewards have different upper bounds.
    EXPECT_EQ(q.cashReward, INT32_MAX);
    EXPECT_EQ(q.fame, RoundToNiceStep(INT32_MAX));
}

TEST(RulesQuests, CompletingTheThirdQuestOfAMusician) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    MusicianRecord* zeke = NewMusicianRecord("Zeke Zodiac");
    s.GetPlayer().band.push_back(zeke);
    // With two quests done, the musician's current one is at index 2. Completing it raises the
    // count to 3, which is also what sets the statistic for a third quest.
    zeke->challengesDone = 2;
    s.GetPlayer().challengeSlots[1] = &zeke->challenges[2];
    EXPECT_EQ(s.GetActiveQuestMusicianName(1), "Zeke Zodiac");
    EXPECT_EQ(s.GetActiveQuestMusicianId(1), zeke->spriteId);
    EXPECT_EQ(s.GetActiveQuestMusicianId(0), -1);
    EXPECT_TRUE(s.CompleteQuest(1));
    EXPECT_EQ(zeke->challengesDone, 3);
    EXPECT_EQ(s.GetStat("ac_char_challenges3"), 1);
    EXPECT_EQ(s.GetStat(zeke->challenges[2].unlock), 1);
    // A quest already completed is refused when it is put back in a slot, so its rewards cannot be
    // granted twice. Slot 7 is refused as well.
    s.GetPlayer().challengeSlots[1] = &zeke->challenges[2];
    EXPECT_FALSE(s.CompleteQuest(1));
    EXPECT_FALSE(s.CompleteQuest(7));

    // A quest whose owner is not among the player's musicians has no owner.
    const MusicianRecord* row = FindMusicianTemplate("Con Kwest");
    // The cast is needed because slots point to mutable records, while this row belongs to the
    // shared template table. Nothing but lookups runs while it is in the slot, so the table is not
    // changed.
    s.GetPlayer().challengeSlots[2] = const_cast<QuestRecord*>(&row->challenges[0]);
    EXPECT_EQ(s.GetActiveQuestMusicianId(2), -1);
    EXPECT_EQ(s.GetActiveQuestMusicianName(2), "");
    s.GetPlayer().challengeSlots[2] = nullptr;
}

// Each open quest's prompt is shown once, in slot order: a shown prompt makes
// way for the next quest's even while its own quest is still open.
TEST(RulesQuests, AShownPromptMakesWayForTheNextQuest) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    QuestRecord a("qa", "stat_a", 5, "", 1, 0, 0, 0, nullptr, 0);
    QuestRecord b("qb", "stat_b", 5, "", 1, 0, 0, 0, nullptr, 0);
    QuestRecord idle("qc", "stat_c", 5, "", 1, 0, 0, 0, nullptr, 0);
    s.GetPlayer().challengeSlots[0] = &a;
    s.GetPlayer().challengeSlots[1] = &b;
    s.GetPlayer().challengeSlots[2] = nullptr;
    // A prompt needs a translated text under the quest's name plus "_prompt1". The idle quest has
    // one too, so its unset flag below can't be put down to a missing text.
    f.hints.translated["qa_prompt1"] = 1;
    f.hints.translated["qb_prompt1"] = 1;
    f.hints.translated["qc_prompt1"] = 1;
    ASSERT_EQ(s.ShowQuestPrompt(), &a);
    s.MarkQuestPromptShown(&a);
    EXPECT_TRUE(a.promptShown);
    EXPECT_EQ(s.ShowQuestPrompt(), &b);
    s.MarkQuestPromptShown(&idle);  // not in a slot: left alone
    EXPECT_FALSE(idle.promptShown);
    // A null quest is accepted and changes nothing: b still has to be marked before no prompt is
    // left.
    s.MarkQuestPromptShown(nullptr);
    s.MarkQuestPromptShown(&b);
    EXPECT_EQ(s.ShowQuestPrompt(), nullptr);
    for (QuestRecord*& slot : s.GetPlayer().challengeSlots) slot = nullptr;
}

TEST(RulesQuests, PromptShopBitsAndOwnedCount) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    QuestRecord a("qa", "stat_a", 5, "", 1, 0, 0, 0, nullptr, 0);
    QuestRecord b("qb", "stat_b", 5, "", 1, 0, 0, 0, nullptr, 0);
    s.GetPlayer().challengeSlots[0] = &a;
    s.GetPlayer().challengeSlots[1] = &b;
    s.GetPlayer().challengeSlots[2] = nullptr;
    // Slot 0 comes first, but its quest has no translated prompt, so the search moves on to slot
    // 1.
    f.hints.translated["qb_prompt1"] = 1;
    EXPECT_EQ(s.ShowQuestPrompt(), &b);
    // Reaching the target of 5 closes the quest's prompt, although it was never marked as shown.
    s.SetStat("stat_b", 5);
    EXPECT_EQ(s.ShowQuestPrompt(), nullptr);
    s.GetPlayer().challengeSlots[0] = s.GetPlayer().challengeSlots[1] = nullptr;

    // The bits are merged, 0x800 | 0x1000 = 0x1800. The other statistic is not the number of bits
    // set: it stays at 1 with two of them.
    s.AddShopCategoryBits(0x800);
    EXPECT_EQ(s.GetStat("ac_shop_categories"), 1);
    s.AddShopCategoryBits(0x1000);
    EXPECT_EQ(s.GetStat("ac_shop_categories"), 1);
    EXPECT_EQ(s.GetStat("ac_shop_categories_bits"), 0x1800);

    MusicianRecord* lounge = NewMusicianRecord("Zeke Zodiac");
    // A musician in the lounge who still has a cost is not counted as owned, so the band member
    // alone makes 1. At cost 0 he counts, and the recount replaces the old figure with 2.
    lounge->cost = 500;
    s.GetPlayer().vipLounge.push_back(lounge);
    s.GetPlayer().band.push_back(NewMusicianRecord("Con Kwest"));
    s.CountOwnedMusicians();
    EXPECT_EQ(s.GetStat("ac_num_musos"), 1);
    lounge->cost = 0;
    s.CountOwnedMusicians();
    EXPECT_EQ(s.GetStat("ac_num_musos"), 2);

    int count = 0;
    // The call returns the rows and writes their number to count; 19 musicians bring row 39 to
    // half of its goal.
    s.SetStat("ac_num_musos", 19);
    AchievementRecord* rows = s.UpdateAchievementProgress(count);
    EXPECT_EQ(count, 41);
    EXPECT_FLOAT_EQ(rows[39].progress, 0.5f);
}

// The event itself is ignored, so each instance must be registered for a single event name for its
// count to mean anything.
class EventCounter : public GameEventListener {
public:
    void OnGameEvent(const GameEvent*) override { ++count; }
    int count = 0;
};

TEST(RulesTimers, TimedSaleWarnsOnceAtTenMinutes) {
    RulesFixture f;
    // The bus is shared by the whole process, so listeners left by other tests are dropped before
    // counting starts.
    EventBus::GetInstance()->ResetForTests();
    EventCounter warnings, unlocks;
    EventBus::GetInstance()->AddListener(&warnings, "SpecialWarning");
    EventBus::GetInstance()->AddListener(&unlocks, "SpecialUnlocked");
    LocalScriptServer& s = *f.server;
    s.Initialise();
    EXPECT_EQ(s.GetPendingRoyalties(), -1);
    // The statistic holds milliseconds, while Update takes seconds. One second takes 600500 to
    // 599500, just past the ten-minute mark of 600000, and raises the warning. The next update is
    // below the mark already and must not warn again.
    s.SetStat("inap_drinks_01_sale", 600500);
    s.Update(1.0f);
    EXPECT_EQ(s.GetStat("inap_drinks_01_sale"), 599500);
    ASSERT_EQ(f.hints.warnings.size(), 1u);
    EXPECT_EQ(f.hints.warnings[0], "inap_drinks_01");
    EXPECT_EQ(warnings.count, 1);
    s.Update(1.0f);
    EXPECT_EQ(warnings.count, 1);

    // Less time is left than the step takes off, so the result is held at 0 instead of going to
    // -700.
    s.SetStat("inap_drinks_01_sale", 300);
    s.Update(1.0f);
    EXPECT_EQ(s.GetStat("inap_drinks_01_sale"), 0);
    std::map<std::string, int32_t> taken;
    // Emptying the pending rewards first shows that a sale standing at 0 is not written again by
    // later updates.
    s.TakePendingRewards(taken);
    s.Update(1.0f);
    EXPECT_TRUE(s.GetPendingRewards().empty());

    // The length is given in hours: 2 * 3600 * 1000 = 7200000 ms.
    s.UnlockSpecialSale("inap_drinks_01", 2);
    EXPECT_EQ(s.GetStat("inap_drinks_01_sale"), 7200000);
    EXPECT_EQ(unlocks.count, 1);
    EXPECT_EQ(f.hints.offers.back().second, 2);
    // Both listeners live on this test's stack, so the bus must let go of them before they are
    // destroyed.
    EventBus::GetInstance()->ResetForTests();
}

TEST(RulesObject, UserValuesFireAndSlots) {
    RulesFixture f;
    LocalScriptServer& s = *f.server;
    // The delegates call back into this object, so it must outlive every request. The checks come
    // straight after the calls because the answers arrive before those return.
    struct Catch {
        LocalScriptServer::UserValues values;
        bool ok = false;
        std::string id;
        void OnValues(const LocalScriptServer::UserValues& v) { values = v; }
        void OnSet(bool b) { ok = b; }
        void OnFire(bool b, const char* text) {
            ok = b;
            id = text;
        }
    } c;
    s.GetUserValues(LocalScriptServer::UserValuesDelegate(&c, &Catch::OnValues));
    // The "@" is put in front when the nickname is read, so an empty nickname shows as "@" and
    // "neo" as "@neo".
    EXPECT_EQ(c.values["nickname"]["value"], "@");
    EXPECT_EQ(c.values["cash"]["value"], "0");
    s.SetUserValue("nickname", "neo", LocalScriptServer::SetUserValueDelegate(&c, &Catch::OnSet));
    s.SetUserValue("band_name", "The Band", LocalScriptServer::SetUserValueDelegate(&c, &Catch::OnSet));
    // Cash appears among the user values but can't be changed this way: the balance is still 0
    // afterwards.
    s.SetUserValue("cash", "99", LocalScriptServer::SetUserValueDelegate(&c, &Catch::OnSet));
    EXPECT_TRUE(c.ok);
    s.GetUserValues(LocalScriptServer::UserValuesDelegate(&c, &Catch::OnValues));
    EXPECT_EQ(c.values["nickname"]["value"], "@neo");
    EXPECT_EQ(c.values["band_name"]["value"], "The Band");
    EXPECT_EQ(s.GetStat("cash"), 0);

    c.ok = false;
    // An id that matches none of the player's musicians is still answered with success and the
    // same id, and the state is saved.
    s.FireMusician("4242", LocalScriptServer::FireDelegate(&c, &Catch::OnFire));
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.id, "4242");
    EXPECT_EQ(f.store.saves.size(), 1u);
    MusicianRecord* zeke = NewMusicianRecord("Zeke Zodiac");
    zeke->viewed = 1;
    s.GetPlayer().band.push_back(zeke);
    // His quest is put in a slot to show that firing him also takes it out, so no slot keeps a
    // quest of a musician who has left.
    s.GetPlayer().challengeSlots[2] = &zeke->challenges[0];
    s.FireMusician(std::to_string(zeke->spriteId).c_str(),
                   LocalScriptServer::FireDelegate(&c, &Catch::OnFire));
    EXPECT_TRUE(s.GetPlayer().band.empty());
    ASSERT_EQ(s.GetPlayer().firedMusicians.size(), 1u);
    // The record is moved to the fired list, not deleted, so this pointer can still be read.
    EXPECT_EQ(zeke->viewed, 0);
    EXPECT_NE(s.GetPlayer().challengeSlots[2], &zeke->challenges[0]);

    EXPECT_EQ(LocalScriptServer::SaveSlotFileName(3), "tunemoor3.xml");
    EXPECT_FALSE(s.IsAnySaveSlotLoaded());
    s.SaveAs("tunemoor2.xml");
    // A slot counts as loaded when the player's file name is that slot's, whereas SaveSlotExists
    // depends on the saved file. DeleteSaveSlot below undoes both.
    s.GetPlayer().saveFileName = "tunemoor2.xml";
    EXPECT_TRUE(s.SaveSlotExists(2));
    EXPECT_FALSE(s.SaveSlotExists(1));
    EXPECT_TRUE(s.IsSaveSlotLoaded(2));
    EXPECT_TRUE(s.IsAnySaveSlotLoaded());
    EXPECT_EQ(s.FindLoadedSaveSlot(), 2);
    EXPECT_EQ(s.GetSaveSlotBandName(2), "The Band");
    s.DeleteSaveSlot(2);
    EXPECT_FALSE(s.IsSaveSlotLoaded(2));
    EXPECT_FALSE(s.SaveSlotExists(2));
    EXPECT_EQ(s.GetSaveSlotBandName(2), "");
    // This slot was never saved; deleting it must be harmless.
    s.DeleteSaveSlot(1);
}

}  // namespace

}  // namespace Tunemoor
