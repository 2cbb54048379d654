/*
 * Checks auditions from start to end, along with the VIP lounge they fill, mostly by running
 * scripts on the server and reading replies, stats and player lists. The running audition lives in
 * two stats: audition_type holds the campaign index, or -1 for none, and audition_timer holds
 * milliseconds. UpdateAudition takes seconds and counts the timer down; at the end, or when
 * hurried, new candidates enter the lounge. A script can be handled and still send no reply, so
 * the tests look at both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/RulesRandom.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

namespace {

using RulesTesting::RulesFixture;

class RulesAuditionTest : public ::testing::Test, public RulesFixture {
protected:
    using RulesFixture::Result;
    using RulesFixture::Run;
    void SetUp() override {
        // 0 is the index of the first campaign, so "none running" has to be set explicitly as -1.
        server->SetStat("audition_type", -1);
        // The six campaigns cost 2,763,000 together, so the balance stays positive through the
        // test that starts them all.
        server->SetStat("cash", 10000000);
        server->SetStat("energy_drinks", 1000);
    }
    int32_t Stat(const char* name) { return server->GetStat(name); }
};

TEST_F(RulesAuditionTest, StartingChargesTheDiscountedCostAndUnlocksTrainings) {
    const int32_t costs[] = {3000, 40000, 160000, 320000, 640000, 1600000};
    for (int i = 0; i < 6; ++i) {
        // A start is ignored while another audition runs, so each round clears the last one
        // instead of waiting for its end.
        server->SetStat("audition_type", -1);
        const int32_t before = Stat("cash");
        Result r = Run("start_audition", ("{\"index\":" + std::to_string(i) + "}").c_str());
        EXPECT_EQ(r.replies, 1);
        EXPECT_EQ(r.status, "ok");
        EXPECT_EQ(before - Stat("cash"), costs[i]) << i;
        EXPECT_EQ(Stat("audition_type"), i);
        if (i == 1) {
            EXPECT_EQ(Stat("unlock_travel_into_space"), 0);
            EXPECT_EQ(Stat("audition_timer"), 3600000);
        }
        // Trainings open by campaign: three with index 2, one with 3 and one with 4. These make up
        // the five training types counted at the end.
        if (i == 2) {
            EXPECT_EQ(Stat("unlock_travel_into_space"), 1);
            EXPECT_EQ(Stat("unlock_jamaican_holiday"), 1);
            EXPECT_EQ(Stat("unlock_view_magic_metronome"), 1);
            EXPECT_EQ(Stat("unlock_meditate_with_the_guru"), 0);
        }
        if (i == 3) {
            EXPECT_EQ(Stat("unlock_meditate_with_the_guru"), 1);
        }
        if (i == 4) {
            EXPECT_EQ(Stat("unlock_alien_experiments"), 1);
        }
    }
    // One bit per campaign started: bits 0 to 5 together make 63.
    EXPECT_EQ(Stat("ac_auditions_bits"), 63);
    EXPECT_EQ(Stat("ac_auditions"), 6);
    EXPECT_EQ(Stat("ac_training_types"), 5);
}

TEST_F(RulesAuditionTest, OnlyARunningAuditionOrAMissingCampaignGoesUnanswered) {
    ASSERT_EQ(Run("start_audition", "{\"index\":1}").status, "ok");
    const int32_t cash = Stat("cash");
    // Comparing the number of saves shows that an unanswered request writes nothing to the store.
    const size_t saves = store.saves.size();
    // A second start while one runs: no answer, nothing changes, whatever
    // the index says.
    for (const char* args : {"{\"index\":0}", "{\"index\":\"x\"}", "{\"index\":99}"}) {
        Result again = Run("start_audition", args);
        EXPECT_TRUE(again.handled) << args;
        EXPECT_EQ(again.replies, 0) << args;
    }
    EXPECT_EQ(Stat("cash"), cash);
    EXPECT_EQ(Stat("audition_type"), 1);
    EXPECT_EQ(store.saves.size(), saves);

    // No campaign at that index: no answer, nothing read past the table.
    server->SetStat("audition_type", -1);
    for (const char* args : {"{\"index\":6}", "{\"index\":-1}"}) {
        Result r = Run("start_audition", args);
        EXPECT_TRUE(r.handled) << args;
        EXPECT_EQ(r.replies, 0) << args;
        EXPECT_EQ(Stat("cash"), cash) << args;
        EXPECT_EQ(Stat("audition_type"), -1) << args;
    }
    // Hurrying with no audition running: no answer.
    Result hurry = Run("hurry_audition");
    EXPECT_TRUE(hurry.handled);
    EXPECT_EQ(hurry.replies, 0);
    EXPECT_EQ(store.saves.size(), saves);

    // An index that is not a number reads as 0: the first campaign.
    Result text = Run("start_audition", "{\"index\":\"x\"}");
    // The same argument got no reply earlier because an audition was running; that is decided
    // before the index matters.
    EXPECT_EQ(text.replies, 1);
    EXPECT_EQ(Stat("audition_type"), 0);
}

// The cost is spent whatever the cash: the screens check it before they ask.
TEST_F(RulesAuditionTest, StartingSpendsTheCostWhateverTheCash) {
    server->SetStat("cash", 2999);
    Result r = Run("start_audition", "{\"index\":0}");
    EXPECT_EQ(r.replies, 1);
    EXPECT_EQ(r.status, "ok");
    EXPECT_EQ(r.errorFlag, 0);
    // 2999 less 3000. The full cost is also added to cash_spent, not just the part the cash
    // covered.
    EXPECT_EQ(Stat("cash"), -1);
    EXPECT_EQ(Stat("cash_spent"), 3000);
    EXPECT_EQ(Stat("audition_type"), 0);
    EXPECT_EQ(Stat("audition_timer"), 300000);
    EXPECT_FALSE(store.saves.empty());
}

TEST_F(RulesAuditionTest, CountdownEndsWithCandidatesInTheLounge) {
    server->SetStat("audition_type", 0);
    server->SetStat("audition_timer", 1500);
    // Seconds come in and milliseconds are stored: 1500 less 1400 leaves 100, which reads back as
    // 0.1 seconds.
    EXPECT_EQ(server->UpdateAudition(1.4f), 0);
    EXPECT_EQ(Stat("audition_timer"), 100);
    EXPECT_FLOAT_EQ(server->GetAuditionTimeRemaining(), 0.1f);
    // Fixes the random sequence so that the draw of candidates is the same on each run.
    Tunemoor::SeedRulesRandom(3);
    // Only 100 ms are left, so 1.6 seconds end the audition. The return value is 1 for the call
    // that ends it and 0 otherwise.
    EXPECT_EQ(server->UpdateAudition(1.6f), 1);
    EXPECT_EQ(Stat("audition_type"), -1);
    // An ended audition leaves its timer as it was.
    EXPECT_EQ(Stat("audition_timer"), 100);
    EXPECT_EQ(Stat("audition_results_pending"), 1);
    EXPECT_EQ(server->GetAuditionTimeRemaining(), -1.0f);
    const size_t n = server->GetPlayer().vipLounge.size();
    EXPECT_TRUE(n == 2 || n == 3) << n;
    // Each candidate in the lounge comes with one entry in hires.
    EXPECT_EQ(server->GetPlayer().hires.size(), n);
    for (const MusicianRecord* m : server->GetPlayer().vipLounge) EXPECT_EQ(m->cost, 2000) << m->name;
    // Candidates already in the lounge are not offered again.
    EXPECT_EQ(server->GetAuditionCandidates(0).size(), 10 - n);
    // With no audition running, even a long step does nothing and returns 0.
    EXPECT_EQ(server->UpdateAudition(100.0f), 0);
}

// A campaign has candidates while one of its names is neither in the band nor
// in the lounge; a fired musician may audition again.
TEST_F(RulesAuditionTest, CandidatesLeftPerCampaignAndOverAll) {
    PlayerState& player = server->GetPlayer();
    const AuditionCampaign& first = GetAuditionCampaignTable()[0];
    // Two names are the least that can put one in the band and another in the lounge.
    ASSERT_GE(first.candidateCount, 2);
    // Stops one short, so the last name is the only candidate left.
    for (int i = 0; i + 1 < first.candidateCount; ++i)
        player.band.push_back(NewMusicianRecord(first.candidates[i]));
    EXPECT_TRUE(server->HasAuditionCandidates(0));
    MusicianRecord* last = NewMusicianRecord(first.candidates[first.candidateCount - 1]);
    player.vipLounge.push_back(last);
    EXPECT_FALSE(server->HasAuditionCandidates(0));
    EXPECT_TRUE(server->GetAuditionCandidates(0).empty());
    EXPECT_TRUE(server->HasAnyAuditionCandidates());
    // The record has to leave the lounge before it joins the fired list, since a name still in the
    // lounge would not count as a candidate.
    player.vipLounge.pop_back();
    player.firedMusicians.push_back(last);
    EXPECT_TRUE(server->HasAuditionCandidates(0));

    for (int c = 0; c < GetAuditionCampaignCount(); ++c) {
        // Asks only for the names still free, then puts them all in the lounge, so each campaign
        // runs out in turn.
        for (const std::string& name : server->GetAuditionCandidates(c))
            player.vipLounge.push_back(NewMusicianRecord(name.c_str()));
        EXPECT_FALSE(server->HasAuditionCandidates(c)) << c;
    }
    EXPECT_FALSE(server->HasAnyAuditionCandidates());
    // An index below 0 or equal to the count has no campaign and gives false.
    EXPECT_FALSE(server->HasAuditionCandidates(-1));
    EXPECT_FALSE(server->HasAuditionCandidates(GetAuditionCampaignCount()));
}

TEST_F(RulesAuditionTest, HurryCostsOneDrinkPerStartedHalfHour) {
    EXPECT_EQ(server->GetHurryCostInDrinks(1800.0f), 1);
    EXPECT_EQ(server->GetHurryCostInDrinks(1801.0f), 2);
    EXPECT_EQ(server->GetHurryCostInDrinks(301.0f), 1);
    EXPECT_EQ(server->GetHurryCostInDrinks(0.0f), 0);
    // The quotient is rounded up towards zero here: -1801 / 1800 is just below -1 and becomes -1,
    // not -2.
    EXPECT_EQ(server->GetHurryCostInDrinks(-1801.0f), -1);
    // A remote setting of 0 seconds per drink would divide by zero and turn
    // an infinite quotient into an integer: the hurry costs nothing instead.
    // Any other setting is divided by as it comes.
    int32_t& perDrink = BalanceSettings::GetInstance()->secondsPerDrink;
    const int32_t kept = perDrink;
    perDrink = 0;
    EXPECT_EQ(server->GetHurryCostInDrinks(1801.0f), 0);
    perDrink = -900;
    // 1801 / -900 is about -2.001, which rounds up to -2.
    EXPECT_EQ(server->GetHurryCostInDrinks(1801.0f), -2);
    perDrink = kept;

    server->SetStat("audition_type", 1);
    // 1801 seconds is one past a half hour, so the hurry costs two drinks.
    server->SetStat("audition_timer", 1801000);
    // Two drinks are taken from one: the balance may go below 0.
    server->SetStat("energy_drinks", 1);
    Result r = Run("hurry_audition");
    EXPECT_EQ(r.status, "ok");
    EXPECT_EQ(r.errorFlag, 0);
    EXPECT_EQ(Stat("energy_drinks"), -1);
    EXPECT_EQ(Stat("audition_type"), -1);
    // Hurrying sets the timer to 0, unlike a countdown that runs out, which leaves its last value.
    EXPECT_EQ(Stat("audition_timer"), 0);
    EXPECT_GE(server->GetPlayer().vipLounge.size(), 2u);
}

TEST_F(RulesAuditionTest, VipLoungeUpgradeCostsAndBalance) {
    struct Case {
        int32_t basement;
        int packs;
        int32_t cost;
    };
    // The expected costs fit 15 plus 30 for each basement level beyond the packs owned, kept
    // between 15 and 135. Level 3 with one pack gives 15 + 60 = 75; level 0 with two packs stays
    // at 15, and level 9 stops at 135.
    for (const Case& c : {Case{3, 1, 75}, Case{0, 2, 15}, Case{9, 0, 135}, Case{1, 0, 45}}) {
        // Packs bought for the case before would otherwise lower the cost of this one.
        server->GetPlayer().purchases.clear();
        if (c.packs >= 1) server->GetPlayer().purchases["inap_char_monsters"] = 1;
        if (c.packs >= 2) server->GetPlayer().purchases["inap_char_critters"] = 1;
        server->SetStat("basement", c.basement);
        EXPECT_EQ(server->GetVipLoungeUpgradeCost(), c.cost) << c.basement << "/" << c.packs;
    }
    server->GetPlayer().purchases.clear();
    server->SetStat("basement", 1);
    // The drinks are not tested: 45 taken from 44 leaves -1.
    server->SetStat("energy_drinks", 44);
    EXPECT_EQ(Run("upgrade_vip_lounge").status, "ok");
    EXPECT_EQ(Stat("energy_drinks"), -1);
    EXPECT_EQ(Stat("basement"), 2);
    EXPECT_EQ(Run("upgrade_vip_lounge").status, "ok");
    // The cost is worked out again for the new level: level 2 with no packs takes 75, and -1 less
    // 75 is -76.
    EXPECT_EQ(Stat("energy_drinks"), -76);
    EXPECT_EQ(Stat("basement"), 3);
}

TEST_F(RulesAuditionTest, SetBasementViewed) {
    server->GetPlayer().vipLounge.push_back(NewMusicianRecord("Zeke Zodiac"));
    Result r = Run("set_basement_viewed", "{\"name\":\"Zeke Zodiac\"}");
    EXPECT_EQ(r.status, "ok") << r.text;
    EXPECT_EQ(server->GetPlayer().vipLounge[0]->viewed, 1);
    // The reply carries the musician's record, so the name must appear in its text.
    EXPECT_NE(r.text.find("Zeke Zodiac"), std::string::npos);
    // A name the lounge does not hold: an empty result, nothing marked.
    Result missing = Run("set_basement_viewed", "{\"name\":\"Nobody\"}");
    EXPECT_EQ(missing.replies, 1);
    EXPECT_EQ(missing.status, "ok");
    // Comparing the whole text shows that the result element is still there but empty, under an
    // "ok" status.
    EXPECT_EQ(missing.text, "<reply><scripts><run status=\"ok\"><result></result></run></scripts></reply>");
}

}  // namespace

}  // namespace Tunemoor
