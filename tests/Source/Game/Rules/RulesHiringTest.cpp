#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

namespace {

using RulesTesting::RulesFixture;

class RulesHiringTest : public ::testing::Test, public RulesFixture {
protected:
    MusicianRecord* AddToBand(const char* name) {
        MusicianRecord* m = NewMusicianRecord(name);
        server->GetPlayer().band.push_back(m);
        return m;
    }
    MusicianRecord* AddCandidate(const char* name, int32_t cost, float countdown) {
        MusicianRecord* m = NewMusicianRecord(name);
        m->cost = cost;
        server->GetPlayer().vipLounge.insert(server->GetPlayer().vipLounge.begin(), m);
        HireEntry entry(m->spriteId, 0);
        entry.countdown = countdown;
        server->GetPlayer().hires.push_back(entry);
        return m;
    }
    int32_t Stat(const char* name) { return server->GetStat(name); }
};

TEST_F(RulesHiringTest, HiringPaysAndJoinsTheBand) {
    const char* names[] = {"Nora Dust", "Zeke Zodiac", "Con Kwest", "Cass Single", "Kiki Steelcap"};
    for (const char* n : names) AddToBand(n);
    AddCandidate("Mimi Shriek", 2000, 3600.0f);
    // The cost is paid whatever the cash: the screens check it first.
    server->SetStat("cash", 1999);
    EXPECT_TRUE(server->HireMusician("Mimi Shriek"));
    EXPECT_EQ(Stat("cash"), -1);
    EXPECT_EQ(Stat("cash_spent"), 2000);
    EXPECT_EQ(server->GetPlayer().band.size(), 6u);
    EXPECT_EQ(server->GetPlayer().band.back()->cost, 0);
    EXPECT_EQ(Stat("unlock_music_degree"), 1);
    EXPECT_EQ(Stat("analytics_hire_count"), 1);
    EXPECT_TRUE(server->GetHires().empty());

    // A full band takes nobody in: the candidate is paid for and owned in
    // the lounge, and a lounge musician stays there.
    server->SetStat("cash", 3000);
    AddCandidate("Hope Littlemore", 2000, 3600.0f);
    EXPECT_FALSE(server->HireMusician("Hope Littlemore"));
    EXPECT_EQ(Stat("cash"), 1000);
    EXPECT_EQ(server->GetPlayer().vipLounge.front()->name, "Hope Littlemore");
    EXPECT_EQ(server->GetPlayer().vipLounge.front()->cost, 0);
    EXPECT_TRUE(server->GetHires().empty());
    EXPECT_EQ(server->GetPlayer().band.size(), 6u);
    // An owned lounge musician, at cost 0, joins even a full band.
    const size_t saves = store.saves.size();
    EXPECT_TRUE(server->HireMusician("Hope Littlemore"));
    EXPECT_EQ(Stat("cash"), 1000);
    EXPECT_EQ(server->GetPlayer().band.size(), 7u);
    EXPECT_EQ(server->GetPlayer().band.back()->name, "Hope Littlemore");
    EXPECT_TRUE(server->GetPlayer().vipLounge.empty());
    EXPECT_EQ(store.saves.size(), saves + 1);
    // Nobody of that name: nobody hired, still saved.
    EXPECT_FALSE(server->HireMusician("Nobody"));
    EXPECT_EQ(store.saves.size(), saves + 2);
}

TEST_F(RulesHiringTest, HireTimersWarnOnceThenExpire) {
    MusicianRecord* a = AddCandidate("Mimi Shriek", 2000, 400.0f);
    AddCandidate("Hope Littlemore", 2000, 400.0f);
    EXPECT_EQ(server->UpdateHires(50.0f), nullptr);   // 350 left
    HireEntry* warned = server->UpdateHires(100.0f);  // 250 left: both warned at once
    ASSERT_NE(warned, nullptr);
    EXPECT_EQ(warned->musicianId, a->spriteId);
    EXPECT_EQ(server->UpdateHires(10.0f), nullptr);
    HireEntry* expired = server->UpdateHires(500.0f);
    ASSERT_NE(expired, nullptr);
    EXPECT_EQ(expired->countdown, 0.0f);
    EXPECT_EQ(server->GetPlayer().vipLounge.size(), 2u);
    server->UpdateHires(0.1f);  // both leave (and are freed)
    EXPECT_TRUE(server->GetPlayer().vipLounge.empty());
    EXPECT_TRUE(server->GetHires().empty());
}

TEST_F(RulesHiringTest, MovesBetweenBandAndLounge) {
    MusicianRecord* nora = AddToBand("Nora Dust");
    MusicianRecord* zeke = AddToBand("Zeke Zodiac");
    server->MoveToVipLounge(nora->spriteId);
    ASSERT_EQ(server->GetPlayer().vipLounge.size(), 1u);
    EXPECT_EQ(server->GetPlayer().vipLounge[0], nora);
    EXPECT_EQ(nora->viewed, 1);
    server->MoveToVipLounge(12345678);  // unknown: nothing moves
    EXPECT_EQ(server->GetPlayer().band.size(), 1u);

    server->SwapBandMember(zeke->spriteId, nora->spriteId);
    EXPECT_EQ(server->GetPlayer().band[0], nora);
    EXPECT_EQ(server->GetPlayer().vipLounge[0], zeke);

    // A candidate not yet paid for swaps like any lounge musician and keeps
    // its cost; the one who leaves the band is owned.
    MusicianRecord* candidate = AddCandidate("Mimi Shriek", 2000, 3600.0f);
    server->SwapBandMember(nora->spriteId, candidate->spriteId);
    EXPECT_EQ(server->GetPlayer().band[0], candidate);
    EXPECT_EQ(candidate->cost, 2000);
    EXPECT_EQ(server->GetPlayer().vipLounge[0], nora);
    EXPECT_EQ(nora->cost, 0);
    server->SwapBandMember(12345678, nora->spriteId);  // unknown: nothing moves
    EXPECT_EQ(server->GetPlayer().band[0], candidate);
}

}  // namespace

}  // namespace Tunemoor
