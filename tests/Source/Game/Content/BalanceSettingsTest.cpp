/*
 * Checks how remote settings replace the built-in balance values, both the fields of the settings
 * object and the rows of the global training and audition campaign tables. A test fills a scoped
 * setting service with keys, applies the overrides and compares the results; without a service the
 * defaults stand. Since applying writes into the global tables, the fixture copies them before
 * each test and puts them back afterwards. The order in which keys are looked up is checked too,
 * so adding or moving a setting shifts the expected indexes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "engine/core/Debug.h"
#include "tests/Source/Game/FakeServices.h"

namespace Tunemoor {

namespace {

// Global because the debug sink is a plain function and cannot reach the fixture; it is cleared
// before each test so that old lines do not count.
std::vector<std::string> g_debugLines;
void CaptureDebug(const char* text) {
    g_debugLines.push_back(text);
}

// Without the restored tables, a cost overridden in one test would show up as a default in the
// next, for example in the check that the first training costs 5000.
class BalanceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kTrainingCount; ++i) trainings[i] = GetTrainingTable()[i];
        for (int i = 0; i < kAuditionCampaignCount; ++i) campaigns[i] = GetAuditionCampaignTable()[i];
        g_debugLines.clear();
        previousSink = Gantry::SetDebugSink(&CaptureDebug);
    }
    void TearDown() override {
        Gantry::SetDebugSink(previousSink);
        for (int i = 0; i < kTrainingCount; ++i) GetTrainingTable()[i] = trainings[i];
        for (int i = 0; i < kAuditionCampaignCount; ++i) GetAuditionCampaignTable()[i] = campaigns[i];
    }

    TrainingType trainings[kTrainingCount];
    AuditionCampaign campaigns[kAuditionCampaignCount];
    Gantry::DebugSink previousSink = nullptr;
};

TEST_F(BalanceSettingsTest, DefaultsWithoutAProvider) {
    BalanceSettings settings;
    settings.ApplyRemoteOverrides();
    EXPECT_EQ(settings.passiveEnergyRegen, 600);
    EXPECT_EQ(settings.gamePhaseDurations2, 18);
    EXPECT_EQ(settings.vipUnlockCost5, 135);
    EXPECT_FLOAT_EQ(settings.chartSalesMults1, 0.95f);
    EXPECT_EQ(settings.promoteViralHitCost, -3);
    EXPECT_EQ(settings.loadBackend, "orbwire");
    EXPECT_EQ(GetTrainingTable()[0].cost, 5000);
}

// The scale depends on the setting, not on how the value was stored: the text 250 becomes 2.5 and
// the integer 300 becomes 3.0, while the recording time 30 stays 30. Whole-number settings drop
// the fraction, so 1.9 gives 1 and 1200.7 gives 1200. A zero is a real value and replaces the
// default 0.95.
TEST_F(BalanceSettingsTest, OverridesFollowTheirRules) {
    GameTesting::ScopedSettingService service;
    service.SetText("chartSalesMults0", "250");
    service.SetText("chartSalesMults1", "0");
    service.SetText("royaltyInterval", "1.9");
    service.SetText("gameRecTime1", "30");
    service.SetInt("criticalCoinBoost", 300);
    service.SetText("songReleaseTime", "");
    service.SetFloat("hiredMusoTime", 1200.7f);
    service.SetText("promoteViralHitCost", "-5");
    BalanceSettings settings;
    settings.ApplyRemoteOverrides();
    EXPECT_FLOAT_EQ(settings.chartSalesMults0, 2.5f);
    EXPECT_EQ(settings.chartSalesMults1, 0.0f);
    EXPECT_EQ(settings.royaltyInterval, 1);
    EXPECT_EQ(settings.gameRecTime1, 30.0f);
    EXPECT_FLOAT_EQ(settings.criticalCoinBoost, 3.0f);
    EXPECT_EQ(settings.songReleaseTime, 55);
    EXPECT_EQ(settings.hiredMusoTime, 1200);
    EXPECT_EQ(settings.promoteViralHitCost, -5);

    int32_t value = 77;
    // A missing key reads as 0 and leaves the passed 77 untouched, so the argument does not come
    // back as a fallback. The last check gets 0 even for a key that was set, because the service
    // no longer gives an object.
    EXPECT_EQ(settings.ReadInt("missing", value), 0);
    EXPECT_EQ(value, 77);
    service.object = false;
    EXPECT_EQ(settings.ReadInt("royaltyInterval", value), 0);
}

// The indexes add up from the blocks: 58 fixed keys at 0 to 57, three for the one store item at 58
// to 60, then seven per training from 61 and three per audition campaign. No value is set here, so
// the order shows that keys are looked up whether or not they exist.
TEST_F(BalanceSettingsTest, KeysAreReadInOrder) {
    GameTesting::ScopedSettingService service;
    BalanceSettings settings;
    int32_t cost = 10, delay = 0, hurry = 0;
    settings.storeItems.push_back({"arcade_machine", &cost, &delay, &hurry});
    settings.ApplyRemoteOverrides();
    const std::vector<std::string>& order = service.root->lookupOrder;
    // Stops the test before the fixed indexes below could run past the end of a short list.
    ASSERT_GT(order.size(), 100u);
    EXPECT_EQ(order[0], "randomStoryChance");
    EXPECT_EQ(order[9], "royaltyInterval");
    EXPECT_EQ(order[57], "secondsPerDrink");
    EXPECT_EQ(order[58], "arcade_machine_cost");
    EXPECT_EQ(order[60], "arcade_machine_drinkshurry");
    EXPECT_EQ(order[61], "Sing in the Shower_cost");
    EXPECT_EQ(order[62], "Sing in the Shower_energy");
    EXPECT_EQ(order[63], "Sing in the Shower_creativity");
    EXPECT_EQ(order[64], "Sing in the Shower_rhythm");
    EXPECT_EQ(order[61 + 7 * kTrainingCount], "Flier With Phone Number_cost");
    EXPECT_EQ(order.back(), "Worldwide Campaign_duration");
    EXPECT_EQ(order.size(), 58u + 3u + 7u * kTrainingCount + 3u * kAuditionCampaignCount);
}

TEST_F(BalanceSettingsTest, PerRowOverrides) {
    GameTesting::ScopedSettingService service;
    BalanceSettings settings;
    int32_t costA = 50000, delayA = 7200, hurryA = 4;
    int32_t costB = 500, delayB = 0, hurryB = 0;
    // A store item holds pointers to the caller's numbers and the overrides are written through
    // them, so these variables must outlive the apply call.
    settings.storeItems.push_back({"arcade_machine", &costA, &delayA, &hurryA});
    settings.storeItems.push_back({"the_leaker", &costB, &delayB, &hurryB});
    service.SetText("the_leaker_cost", "750");
    service.SetText("the_leaker_delay", "60");
    service.SetText("Music Degree_cost", "80000");
    service.SetText("Music Degree_energy", "4");
    service.SetText("Music Degree_polish", "1");  // gains 0,0,1,1,1: total 3
    service.SetText("Magazine Ad_split", "35");
    service.SetText("Magazine Ad_duration", "1800");
    service.SetText("Agent Scouting_cost", "900000");
    settings.ApplyRemoteOverrides();
    // Only the second item has keys in the service, so the first keeps its numbers, and the second
    // keeps its hurry value, for which no key was set.
    EXPECT_EQ(costA, 50000);
    EXPECT_EQ(delayA, 7200);
    EXPECT_EQ(costB, 750);
    EXPECT_EQ(delayB, 60);
    EXPECT_EQ(hurryB, 0);
    const TrainingType& degree = GetTrainingTable()[13];
    EXPECT_EQ(degree.cost, 80000);
    EXPECT_EQ(degree.energyCost, 4);
    EXPECT_EQ(degree.polish, 1);
    // The split key lands in the discount field as hundredths. The comparison is exact, so the
    // expected value repeats the arithmetic in double before narrowing; multiplying in float could
    // differ in the last bit.
    EXPECT_EQ(GetAuditionCampaignTable()[1].discount, static_cast<float>(35 * 0.01));
    EXPECT_EQ(GetAuditionCampaignTable()[1].duration, 1800);
    EXPECT_EQ(GetAuditionCampaignTable()[4].cost, 900000);
    EXPECT_EQ(GetAuditionCampaignTable()[0].cost, 5000);
}

// Every remote integer is taken as it comes, zero and below too: the
// readers that divide by one guard their own division.
TEST_F(BalanceSettingsTest, RemoteIntegersAreTakenAsTheyCome) {
    GameTesting::ScopedSettingService service;
    service.SetText("passiveEnergyRegen", "0");
    service.SetText("royaltyInterval", "-80");
    service.SetText("royaltyNumPayments", "0");
    service.SetText("secondsPerDrink", "0");
    service.SetText("spaRecTime0", "0");
    service.SetText("gameRecTime2", "-1");
    service.SetText("soloEnergyCost3", "9");
    service.SetText("Sing in the Shower_energy", "7");
    service.SetText("Hit the Club_energy", "0");
    service.SetText("Go to a Festival_rhythm", "2");
    service.SetText("Make a Mix Tape_melody", "-1");
    service.SetText("Street Performance_creativity", "1");
    BalanceSettings settings;
    settings.ApplyRemoteOverrides();
    EXPECT_EQ(settings.passiveEnergyRegen, 0);
    EXPECT_EQ(settings.royaltyInterval, -80);
    EXPECT_EQ(settings.royaltyNumPayments, 0);
    EXPECT_EQ(settings.secondsPerDrink, 0);
    EXPECT_EQ(settings.spaRecTime0, 0.0f);
    EXPECT_EQ(settings.gameRecTime2, -1.0f);
    // Zero and negative values pass without a debug line, and -80 and -1 arrive unclamped.
    EXPECT_TRUE(g_debugLines.empty());

    EXPECT_EQ(settings.soloEnergyCost3, 9);
    EXPECT_EQ(GetTrainingTable()[0].energyCost, 7);
    EXPECT_EQ(GetTrainingTable()[3].energyCost, 0);
    EXPECT_EQ(GetTrainingTable()[4].rhythm, 2);
    EXPECT_EQ(GetTrainingTable()[2].melody, -1);
    EXPECT_EQ(GetTrainingTable()[5].creativity, 1);
}

}  // namespace

}  // namespace Tunemoor
