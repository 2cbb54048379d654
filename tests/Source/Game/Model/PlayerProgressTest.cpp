// The model's door to the player's progress: each statistic write keeps the
// back end's rule of its kind, which the model's own statistic calls do not.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {
namespace {

// Inheriting the model fixture as well puts model, server and achievements directly in reach of
// the tests, built afresh for each one.
class PlayerProgressTest : public ::testing::Test, public ModelTesting::ModelFixture {};

TEST_F(PlayerProgressTest, FlagStatStoresAnyStatisticTheModelWouldDrop) {
    model->SetStat("game_rated", 7);
    EXPECT_EQ(server->GetStat("game_rated"), 0) << "the model keeps only the tutorial statistics";
    model->Progress().SetFlagStat("game_rated", 7);
    EXPECT_EQ(server->GetStat("game_rated"), 7);
    EXPECT_EQ(model->Progress().GetStat("game_rated"), 7);
    // A flag write stores the value and nothing more: no achievement progress is reported.
    EXPECT_TRUE(achievements.progress.empty());
}

TEST_F(PlayerProgressTest, AchievementStatReportsProgressWithoutAScriptCall) {
    // Add accumulates and reports the running total, so the second report carries 1 + 2 = 3, not
    // 2. The set further down replaces the total instead.
    model->Progress().AddAchievementStat("ac_open_challenge", 1);
    model->Progress().AddAchievementStat("ac_open_challenge", 2);
    EXPECT_EQ(server->GetStat("ac_open_challenge"), 3);
    ASSERT_EQ(achievements.progress.size(), 2u);
    EXPECT_EQ(achievements.progress.back().second, 3);
    model->Progress().SetAchievementStat("ac_open_challenge", 20);
    ASSERT_EQ(achievements.popups.size(), 1u) << "the threshold was reached";
    EXPECT_EQ(CountSent("increment_stat"), 0);
}

TEST_F(PlayerProgressTest, QuestStatCountsOnlyWhileAQuestCountsIt) {
    QuestRecord quest;
    quest.statistic = "quest_song_critical";
    quest.target = 1;
    // No slot holds a quest on this statistic yet, so the write is dropped and the value stays 0.
    model->Progress().SetQuestStat("quest_song_critical", 1);
    EXPECT_EQ(server->GetStat("quest_song_critical"), 0);
    server->GetPlayer().challengeSlots[1] = &quest;
    EXPECT_EQ(model->Progress().GetActiveQuest(1), &quest);
    model->Progress().SetQuestStat("quest_song_critical", 1);
    EXPECT_EQ(server->GetStat("quest_song_critical"), 1);
    EXPECT_FLOAT_EQ(model->Progress().GetQuestProgress(quest), 1.0f);
    // The slot points at a local quest, and the fixture's player outlives it, so the slot is
    // emptied before the test returns.
    server->GetPlayer().challengeSlots[1] = nullptr;
}

// Tests replace the back end under a living model; the door follows.
TEST_F(PlayerProgressTest, FollowsABackEndReplacedUnderTheModel) {
    LocalScriptServer::ResetForTests();
    // The check reads through this pointer because the fixture's server member was set before the
    // replacement.
    LocalScriptServer* fresh = LocalScriptServer::GetInstance();
    fresh->Initialise();
    model->Progress().SetFlagStat("debug_att", 3);
    EXPECT_EQ(fresh->GetStat("debug_att"), 3);
}

// Records what the inventory callback received. The result starts at -1 so that a code of 0 can
// only have come from a call.
struct InventoryListener {
    void OnInventory(const std::vector<StoreListing>& inventory, IPlayerEconomy* economy, int32_t code) {
        ++calls;
        items = inventory.size();
        from = economy;
        result = code;
    }
    int calls = 0;
    size_t items = 0;
    IPlayerEconomy* from = nullptr;
    int32_t result = -1;
};

TEST_F(PlayerProgressTest, InventoryAnswersAtOnceWithTheEconomy) {
    InventoryListener listener;
    IPlayerEconomy& economy = model->Economy();
    // The answer arrives inside this call, so the checks can follow directly and the delegate may
    // point at a local listener.
    economy.GetInventory(IPlayerEconomy::InventoryDelegate(&listener, &InventoryListener::OnInventory));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.from, &economy);
    EXPECT_EQ(listener.result, 0);
    // A copy, so that listing the catalogue cannot touch the player's own statistics. The expected
    // count comes from the catalogue itself and holds when items are added.
    std::map<std::string, int32_t> statistics = server->GetPlayer().stats;
    EXPECT_EQ(listener.items, StoreCatalogue::GetInstance().ListItems(statistics).size());
}

}  // namespace
}  // namespace Tunemoor
