/*
 * Drives the energy, activity, training and solo rules of LocalScriptServer and checks them in
 * musician records, stats, events and calls to the model. The fixture puts a recording StudioModel
 * among the server's services and three musicians in the band. A test usually ties quests to
 * statistics with Activate, sets an activity, then passes time with Step. Time adds up between
 * steps, so many tests split one interval to show the moment just before and just after an effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

namespace {

using RulesTesting::RulesFixture;

constexpr int32_t kArcade = 0x280000;
constexpr int32_t kSpa = 0x480000;

// Keeps what the server sends to the model, in call order, so that tests can compare whole lists.
// The held id is the one answer a test can steer.
class StudioModel : public RulesTesting::NullModelLink {
public:
    void AddMusicianInspirado(int32_t id, int32_t amount) override { inspirado.push_back({id, amount}); }
    void RecordSolo(const std::string& musician, const char* attribute, int32_t kind,
                    int32_t points) override {
        // One string per solo, such as "Zeke Zodiac:melody:2:41", lets a single comparison cover
        // all four arguments.
        solos.push_back(musician + ":" + attribute + ":" + std::to_string(kind) + ":" +
                        std::to_string(points));
    }
    void ShowEnergyFullBark(int32_t id) override { barks.push_back(id); }
    bool IsHeldInStudio(int32_t id) override { return id == held; }

    std::vector<std::pair<int32_t, int32_t>> inspirado;
    std::vector<std::string> solos;
    std::vector<int32_t> barks;
    int32_t held = -1;
};

struct EventLog : GameEventListener {
    // Copies the name, so the log does not depend on the event after the call returns.
    void OnGameEvent(const GameEvent* event) override { names.push_back(event->name); }
    std::vector<std::string> names;
};

class RulesActivitiesTest : public ::testing::Test, public RulesFixture {
protected:
    void SetUp() override {
        // Changes only the model in a copy of the services and hands the copy back, so the
        // fixture's other services stay in place.
        RulesServices s = server->GetServices();
        s.model = &model;
        server->SetServices(s);
        for (const char* name : {"Zeke Zodiac", "Sticky Wilkins", "Kiki Steelcap"})
            server->GetPlayer().band.push_back(NewMusicianRecord(name));
        // The band holds pointers, so these stay good when the band grows, as long as the records
        // themselves live.
        zeke = server->GetPlayer().band[0];
        sticky = server->GetPlayer().band[1];
        kiki = server->GetPlayer().band[2];
    }
    // Gives a quest slot to the statistic so that its quest counts.
    void Activate(int slot, const char* statistic) {
        quests[slot].statistic = statistic;
        // Far above the counts these tests reach, so no quest meets its target halfway through a
        // test.
        quests[slot].target = 1000;
        // The slot points into the fixture's own array, which has three entries, so slot must be 0
        // to 2.
        server->GetPlayer().challengeSlots[slot] = &quests[slot];
    }
    // Returns the musician's energy after the step, or -1 when no musician has the id.
    float Step(MusicianRecord* m, float dt, uint8_t paused = 0) {
        return server->StepMusicianActivities(m->spriteId, dt, paused);
    }

    StudioModel model;
    QuestRecord quests[3];
    MusicianRecord* zeke = nullptr;
    MusicianRecord* sticky = nullptr;
    MusicianRecord* kiki = nullptr;
};

TEST_F(RulesActivitiesTest, SpaAndArcadeRestoreEnergyAtTheirMachineLevel) {
    server->SetStat("recspalevel", 2);
    // Half a point below the full 7, so the point earned after 40 seconds would give 7.5 without
    // the clamp.
    zeke->energy = 6.5f;
    server->SetMusicianActivity(*zeke, kSpa);
    EXPECT_EQ(Step(zeke, 39.5f), 6.5f);
    EXPECT_EQ(Step(zeke, 0.5f), 7.0f);  // spaRecTime1 reached; clamped
    EXPECT_EQ(zeke->activityTimer, 0.0f);
    // The two steps of 39.5 and 0.5 seconds count as 40 whole seconds; the fractions are not lost
    // between them.
    EXPECT_EQ(server->GetStat("ac_spa_time"), 40);

    // Levels outside 1-3 read as the nearest level.
    const float level3 = BalanceSettings::GetInstance()->gameRecTime2;
    const float level1 = BalanceSettings::GetInstance()->gameRecTime0;
    Activate(0, "quest_billy_arcade");
    sticky->energy = 2.0f;
    server->SetMusicianActivity(*sticky, kArcade);
    // 99 reads as level 3, so one step of gameRecTime2 earns the point; further down, -5 reads as
    // level 1 and needs gameRecTime0.
    server->SetStat("recgamelevel", 99);
    Step(sticky, level3);
    EXPECT_EQ(sticky->energy, 3.0f);
    EXPECT_EQ(server->GetStat("quest_billy_arcade"), 1);
    server->SetStat("recgamelevel", -5);
    Step(sticky, level1 - 1.0f);
    EXPECT_EQ(sticky->energy, 3.0f);
    Step(sticky, 1.0f);
    EXPECT_EQ(sticky->energy, 4.0f);

    EXPECT_EQ(server->StepMusicianActivities(424242, 1.0f, 0), -1.0f);
}

TEST_F(RulesActivitiesTest, ExclusiveActivitiesHoldOneMusician) {
    // The arcade holds one musician: sending Sticky there puts Zeke back to state 0. State 1 has
    // no such limit, so Zeke and Kiki both keep it.
    server->SetMusicianActivity(*zeke, kArcade);
    server->SetMusicianActivity(*sticky, kArcade);
    EXPECT_EQ(zeke->state, 0);
    EXPECT_EQ(sticky->state, kArcade);
    server->SetMusicianActivity(*zeke, 1);  // writing is shared
    server->SetMusicianActivity(*kiki, 1);
    EXPECT_EQ(zeke->state, 1);
    EXPECT_EQ(kiki->state, 1);
}

TEST_F(RulesActivitiesTest, PracticeCostsEnergyAndEarnsInspirado) {
    Activate(0, "quest_practice_drums");
    Activate(1, "quest_billy_inspirado");
    Activate(2, "quest_billy_jam");
    kiki->energy = 0.5f;
    server->SetMusicianActivity(*kiki, 10);
    // If these 6 seconds counted, the next step would reach 17 of the 12 a practice takes and
    // finish it too early.
    EXPECT_EQ(Step(kiki, 6.0f, 1), 0.5f);  // paused: no progress
    EXPECT_EQ(Step(kiki, 11.0f), 0.5f);
    EXPECT_EQ(server->GetStat("quest_billy_jam"), 11);
    // The twelfth second ends the practice. It costs a point of energy, but 0.5 stops at 0 instead
    // of going to -0.5, and it earns 5 inspirado.
    EXPECT_EQ(Step(kiki, 1.0f), 0.0f);
    ASSERT_EQ(model.inspirado.size(), 1u);
    EXPECT_EQ(model.inspirado[0], std::make_pair(kiki->spriteId, 5));
    EXPECT_EQ(server->GetStat("quest_practice_drums"), 1);
    EXPECT_EQ(server->GetStat("quest_billy_inspirado"), 5);

    model.held = kiki->spriteId;  // dragged in the studio: practice waits
    // Long enough for two more practices of 12 seconds, so an unchanged count shows that holding
    // her stops them.
    Step(kiki, 30.0f);
    EXPECT_EQ(model.inspirado.size(), 1u);
    server->SetMusicianActivity(*kiki, 0);
    Step(kiki, 1.0f);
    EXPECT_EQ(kiki->jamTime, 0.0f);
}

TEST_F(RulesActivitiesTest, ReachingFullEnergyCompletesTheRestQuest) {
    Activate(0, "quest_rest_100");
    zeke->energy = 6.0f;
    server->GainEnergyPoint(*zeke);
    EXPECT_EQ(zeke->energy, 7.0f);
    EXPECT_EQ(server->GetStat("quest_rest_100"), 1);
    EXPECT_EQ(model.barks, (std::vector<int32_t>{zeke->spriteId}));  // chance 100
    // At full energy a further point changes nothing and brings no second bark.
    server->GainEnergyPoint(*zeke);
    EXPECT_EQ(zeke->energy, 7.0f);
    EXPECT_EQ(model.barks.size(), 1u);
}

TEST(RulesTrainingChance, Table) {
    struct Case {
        int32_t attributes, gains;
        float chance;
    };
    // Each row gives attributes, gains and the expected percentage. With one gain, 35 still gives
    // 100 while 59 gives 5, and 300 with five gains also stays at 5.
    const Case cases[] = {{35, 1, 100.0f}, {59, 1, 5.0f},   {70, 3, 93.0556f}, {0, 7, 100.0f},
                          {300, 5, 5.0f},  {90, 4, 100.0f}, {65, 2, 37.5f},    {10, 0, 100.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(LocalScriptServer::TrainingSuccessChance(c.attributes, c.gains), c.chance, 0.01f)
            << c.attributes << " " << c.gains;
}

TEST_F(RulesActivitiesTest, SolosTakeEnergyOnlyForValidLevelsAndOwnedMusicians) {
    Activate(0, "quest_billy_upgrade_solo");
    zeke->energy = 5.0f;
    // Valid levels are 1 to 4. A refused start must leave both the energy and the soloist
    // untouched, which the checks after the loop confirm.
    for (int32_t level : {0, 5, -1, 1000}) EXPECT_FALSE(server->StartSolo("Zeke Zodiac", level)) << level;
    EXPECT_FALSE(server->StartSolo("Nobody", 1));
    EXPECT_EQ(zeke->energy, 5.0f);
    EXPECT_EQ(server->GetSoloist(), "");

    EXPECT_TRUE(server->StartSolo("Zeke Zodiac", 1));
    EXPECT_EQ(zeke->energy, 4.0f);
    EXPECT_EQ(server->GetStat("quest_billy_upgrade_solo"), 0);
    // Level 4 takes two points, 4 down to 2, where level 1 took one. It also counts for the
    // upgrade quest, which level 1 did not.
    EXPECT_TRUE(server->StartSolo("Zeke Zodiac", 4));
    EXPECT_EQ(zeke->energy, 2.0f);
    EXPECT_EQ(server->GetSoloist(), "Zeke Zodiac");
    EXPECT_EQ(server->GetStat("quest_billy_upgrade_solo"), 1);
    // The energy has no lower bound.
    zeke->energy = 1.0f;
    EXPECT_TRUE(server->StartSolo("Zeke Zodiac", 4));
    EXPECT_EQ(zeke->energy, -1.0f);
}

TEST_F(RulesActivitiesTest, SoloResultsCountOncePerMusicianAndSong) {
    Activate(0, "quest_zeke_solos");
    Activate(1, "quest_song_horns_solo");
    Activate(2, "quest_num_solos");
    SongWork& song = server->GetSongWork();
    // The role stored with the solo is looked up from the slot that holds the musician, hence
    // "bass" below.
    song.slots[0].role = "bass";
    song.slots[0].musician = zeke;
    server->SetSoloist("Zeke Zodiac");
    // 41.7 reaches the model as 41: the fraction is dropped, not rounded.
    server->RecordSoloResult(2, 41.7f, 0, "Zeke Zodiac");
    server->RecordSoloResult(3, 50.0f, 0, "Zeke Zodiac");    // second solo in the song: ignored
    server->RecordSoloResult(9, 50.0f, 0, "Kiki Steelcap");  // no such attribute
    server->RecordSoloResult(0, 50.0f, 0, "Nobody");
    ASSERT_EQ(song.challenges.size(), 1u);
    EXPECT_EQ(song.challenges[0].role, "bass");
    EXPECT_EQ(model.solos, (std::vector<std::string>{"Zeke Zodiac:melody:2:41"}));
    EXPECT_EQ(server->GetStat("quest_zeke_solos"), 1);
    EXPECT_EQ(server->GetStat("quest_num_solos"), 1);
    // Of the four calls only the first counts; a repeat, an unknown attribute and an unknown
    // musician leave the totals alone.
    EXPECT_EQ(server->GetStat("ac_num_solos"), 1);
}

TEST_F(RulesActivitiesTest, SoloBoosterIsOfferedAtTheFourthAndEverySixteenthSolo) {
    EventLog log;
    // The bus is shared by the whole process, and the log is a local object, so the bus is reset
    // again before the log goes away.
    EventBus::GetInstance()->ResetForTests();
    EventBus::GetInstance()->AddListener(&log, "soloBoosterBuy");
    EventBus::GetInstance()->AddListener(&log, "soloBoosterNag");
    server->SetStat("solo_booster", 0);
    for (int i = 0; i < 48; ++i) {
        // Without this, Kiki's second solo would be ignored as a repeat within the same song and
        // the total would stop at 1.
        server->GetSongWork().challenges.clear();
        server->RecordSoloResult(1, 10.0f, 0, "Kiki Steelcap");
    }
    // The offer comes at solo 4, the reminders at 16, 32 and 48.
    EXPECT_EQ(log.names, (std::vector<std::string>{"soloBoosterBuy", "soloBoosterNag", "soloBoosterNag",
                                                   "soloBoosterNag"}));
    server->SetStat("solo_booster", 1);
    server->SetStat("ac_num_solos", 63);
    // This is solo 64, which would bring a reminder if the booster were not owned. Zeke plays it
    // because Kiki's last solo is still in the song, and hers would be ignored.
    server->RecordSoloResult(1, 10.0f, 0, "Zeke Zodiac");
    EXPECT_EQ(log.names.size(), 4u);
    EventBus::GetInstance()->ResetForTests();
}

}  // namespace

}  // namespace Tunemoor
