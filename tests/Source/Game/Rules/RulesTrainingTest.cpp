/*
 * Drives the "train" and "energy_drink" script calls and checks what they do to a musician, the
 * player's statistics and the saves. SetUp gives the player one musician, plenty of cash and three
 * drinks. Calls go out as JSON text through Run, whose Result holds the status, the reply count
 * and the reply text; the effects are then read from the musician record and through Stat. The
 * record is the same object that sits in the band, so a test can set its melody or energy just
 * before a call and see the outcome right after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

namespace {

using RulesTesting::RulesFixture;

// testing::Test has a private Run of its own, so without the using-declarations a plain Run would
// be ambiguous between the two bases.
class RulesTrainingTest : public ::testing::Test, public RulesFixture {
protected:
    using RulesFixture::Result;
    using RulesFixture::Run;
    void SetUp() override {
        musician = NewMusicianRecord("Zeke Zodiac");
        server->GetPlayer().band.push_back(musician);
        id = std::to_string(musician->spriteId);
        server->SetStat("cash", 10000000);
        server->SetStat("energy_drinks", 3);
    }
    // Sends both values as JSON strings, so Train(1) for id 12 gives
    // {"musician_id":"12","action":"1"}. The temporary text lives until Run returns.
    Result Train(int action) {
        return Run(
            "train",
            ("{\"musician_id\":\"" + id + "\",\"action\":\"" + std::to_string(action) + "\"}").c_str());
    }
    int32_t Stat(const char* name) { return server->GetStat(name); }

    MusicianRecord* musician = nullptr;
    std::string id;
};

TEST_F(RulesTrainingTest, TrainingRaisesAttributesSpendsEnergyAndCash) {
    const TrainingType& training = GetTrainingTable()[1];  // "Watch a Rockumentary": melody 1, energy 3
    musician->melody = 10;
    // Less than the 3 the training takes: 2 - 3 would be -1, so the 0 expected below shows the
    // floor.
    musician->energy = 2.0f;
    const int32_t cash = Stat("cash");
    Result r = Train(1);
    ASSERT_EQ(r.status, "ok") << r.text;
    EXPECT_NE(r.text.find("name=\"Zeke Zodiac\""), std::string::npos);
    // The gain varies between runs, so only its range is fixed: 1 to 10 on top of the starting 10.
    EXPECT_GE(musician->melody, 11);
    EXPECT_LE(musician->melody, 20);
    EXPECT_EQ(musician->energy, 0.0f);  // never below zero
    EXPECT_EQ(cash - Stat("cash"), training.cost);
    EXPECT_EQ(Stat("total_cash_spent_training"), training.cost);
    EXPECT_EQ(Stat("analytics_training_count"), 1);
    EXPECT_EQ(Stat("ac_num_training"), 1);
}

TEST_F(RulesTrainingTest, AttributesStopAt199AndTheTwoMillionUnlockPostsOnce) {
    musician->melody = 199;
    ASSERT_EQ(Train(1).status, "ok");
    EXPECT_EQ(musician->melody, 199);
    musician->melody = 195;
    // Five gains of at least 1 from 195 would reach 200 or more, so this must meet the limit
    // whatever is drawn.
    for (int i = 0; i < 5; ++i) Train(1);
    EXPECT_EQ(musician->melody, 199);

    // Replaces what the six trainings above added up: 1,999,000 + 5,000 = 2,004,000.
    server->SetStat("total_cash_spent_training", 1999000);
    ASSERT_EQ(Train(1).status, "ok");  // 5,000 more: crosses two million
    EXPECT_EQ(Stat("unlock_write_a_hit_musical"), 1);
    EXPECT_GE(Stat("ac_training_types"), 1);
}

// A musician or training that does not exist changes nothing and is not
// answered.
TEST_F(RulesTrainingTest, UnknownMusicianOrTrainingChangesNothing) {
    const int32_t cash = Stat("cash");
    const int32_t melody = musician->melody;
    // An unknown id, actions on both sides of the table, an id that is no number, a number in
    // exponent form and a missing action. Read only up to its first non-digit, "1e9" would be 1
    // and would train.
    const std::string cases[] = {"{\"musician_id\":\"999999\",\"action\":\"1\"}",
                                 "{\"musician_id\":\"" + id + "\",\"action\":\"20\"}",
                                 "{\"musician_id\":\"" + id + "\",\"action\":\"-1\"}",
                                 "{\"musician_id\":\"x\",\"action\":\"1\"}",
                                 "{\"musician_id\":\"" + id + "\",\"action\":\"1e9\"}",
                                 "{\"musician_id\":\"" + id + "\"}"};
    for (const std::string& args : cases) {
        Result r = Run("train", args.c_str());
        EXPECT_TRUE(r.handled) << args;
        EXPECT_EQ(r.replies, 0) << args;
    }
    EXPECT_EQ(Stat("cash"), cash);
    EXPECT_EQ(musician->melody, melody);
    EXPECT_EQ(Stat("analytics_training_count"), 0);
    EXPECT_TRUE(store.saves.empty());

    Result drink = Run("energy_drink", "{\"index\":0,\"phase\":\"singer\",\"musician_id\":\"424242\"}");
    EXPECT_EQ(drink.replies, 0);
    EXPECT_EQ(Stat("energy_drinks"), 3);
}

// The training's cost is spent whatever the cash: the screens check it.
TEST_F(RulesTrainingTest, TrainingSpendsItsCostWhateverTheCash) {
    const TrainingType& training = GetTrainingTable()[1];
    // With a cost of 10 or less the balance would not go below zero and the test would show
    // nothing.
    ASSERT_GT(training.cost, 10);
    server->SetStat("cash", 10);
    Result r = Train(1);
    EXPECT_EQ(r.status, "ok");
    EXPECT_EQ(r.errorFlag, 0);
    EXPECT_EQ(Stat("cash"), 10 - training.cost);
    EXPECT_EQ(Stat("analytics_training_count"), 1);
    EXPECT_EQ(store.saves.size(), 1u);
}

// A drink is given whatever the balance: a negative balance is not prevented.
TEST_F(RulesTrainingTest, EnergyDrinkRefillsWhateverTheBalance) {
    musician->energy = 1.5f;
    // The phase names nothing known, yet the drink is still given.
    Result r = Run("energy_drink",
                   ("{\"index\":0,\"phase\":\"no_such_phase\",\"musician_id\":\"" + id + "\"}").c_str());
    ASSERT_EQ(r.status, "ok") << r.text;
    EXPECT_EQ(musician->energy, 7.0f);
    EXPECT_EQ(Stat("energy_drinks"), 2);
    EXPECT_EQ(Stat("ac_num_drinks"), 1);
    EXPECT_NE(r.text.find("en=\"7\""), std::string::npos);
    EXPECT_NE(r.text.find("drink=\"1\""), std::string::npos);

    server->SetStat("energy_drinks", 0);
    musician->energy = 1.0f;
    // Index and phase are left out here; the musician's id is enough. The balance goes from 0 to
    // -1.
    Result empty = Run("energy_drink", ("{\"musician_id\":\"" + id + "\"}").c_str());
    EXPECT_EQ(empty.status, "ok");
    EXPECT_EQ(empty.errorFlag, 0);
    EXPECT_EQ(Stat("energy_drinks"), -1);
    EXPECT_EQ(musician->energy, 7.0f);
    EXPECT_EQ(Stat("ac_num_drinks"), 2);
}

// Saturn Cat's drinks quest counts drinks during a song only; the other
// drink statistics count between songs too.
TEST_F(RulesTrainingTest, SaturnCatDrinksCountOnlyOutsideTheIdlePhase) {
    MusicianRecord* cat = NewMusicianRecord("Saturn Cat");
    server->GetPlayer().band.push_back(cat);
    QuestRecord quest;
    quest.statistic = "quest_saturncat_drinks";
    quest.target = 2;
    server->GetPlayer().challengeSlots[1] = &quest;
    const std::string args =
        "{\"index\":0,\"phase\":\"singer\",\"musician_id\":\"" + std::to_string(cat->spriteId) + "\"}";
    // Phase 0 counts as well, so the rule is "not idle" rather than "a known song phase". The
    // phase in the arguments stays "singer" throughout, so it is the song model that decides.
    const struct {
        uint32_t phase;
        int32_t counted;
    } cases[] = {{kPhaseIdle, 0}, {kPhaseWriting, 1}, {kPhaseSolo, 1}, {0, 1}};
    for (const auto& c : cases) {
        songModel.phase = c.phase;
        server->SetStat("quest_saturncat_drinks", 0);
        server->SetStat("energy_drinks", 3);
        ASSERT_EQ(Run("energy_drink", args.c_str()).status, "ok") << c.phase;
        EXPECT_EQ(Stat("quest_saturncat_drinks"), c.counted) << c.phase;
        EXPECT_EQ(Stat("energy_drinks"), 2) << c.phase;
    }
    // The slot points at a local quest, so it is cleared before that quest goes out of scope.
    server->GetPlayer().challengeSlots[1] = nullptr;
}

}  // namespace

}  // namespace Tunemoor
