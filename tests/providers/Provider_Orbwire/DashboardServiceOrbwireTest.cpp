// The desktop's leaderboard screen over the online provider: the hub's
// dashboard lookup finds it, it shows the online leaderboard's best scores
// with their players, and says so plainly when the service cannot answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "engine/platform/events/Dialog_Linux.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/DashboardService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

struct ShownBox {
    std::string title;
    std::string message;
};
std::vector<ShownBox> g_dashboardBoxes;

int32_t RecordDashboardBox(const Gantry::Dialog& dialog) {
    g_dashboardBoxes.push_back({dialog.GetTitle(), dialog.GetMessage()});
    return 0;
}

class DashboardServiceOrbwireTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        g_dashboardBoxes.clear();
        previous_ = Gantry::Dialog_Linux::SetResponder(&RecordDashboardBox);
        StartOnline(1);
        ASSERT_TRUE(Pump([&] { return LibraryUserOf(0) != nullptr && SlotsLoggedIn(1); }));
        auto boards = Orbwire::RefPtr<Orbwire::LeaderboardProvider>::Adopt(
            GetOrbwireProvider()->GetClient()->GetLeaderboardProvider());
        auto file = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
        ASSERT_TRUE(file->Parse(R"([{"referenceId":"FANS","leaderboardName":"Most fans"}])"));
        boards->LoadLeaderboards(*file);
        dashboard = Gantry::ServiceManager::GetInstance().GetService<Gantry::IDashboardService>();
        ASSERT_NE(dashboard, nullptr);
    }
    void TearDown() override {
        Gantry::Dialog_Linux::SetResponder(previous_);
        ProviderTest::TearDown();
    }
    // Presses the leaderboard as the hub does and waits for its box.
    bool Show(const char* parameter) {
        g_dashboardBoxes.clear();
        dashboard->ShowScreen(Gantry::IDashboardService::kLeaderboardScreen, parameter);
        return Pump([&] { return !g_dashboardBoxes.empty(); });
    }

    Gantry::IDashboardService* dashboard = nullptr;

private:
    Gantry::DialogResponder previous_ = nullptr;
};

TEST_F(DashboardServiceOrbwireTest, TheHubFindsTheLeaderboardScreenAndNothingElse) {
    EXPECT_EQ(dashboard, GetOrbwireProvider()->GetDashboardService());
    EXPECT_TRUE(dashboard->IsEnabled());
    EXPECT_TRUE(dashboard->IsScreenSupported(Gantry::IDashboardService::kLeaderboardScreen));
    for (const char* other : {Gantry::IDashboardService::kAchievementScreen,
                              Gantry::IDashboardService::kAccountScreen, "Default", ""})
        EXPECT_FALSE(dashboard->IsScreenSupported(other)) << other;
    dashboard->ShowScreen(Gantry::IDashboardService::kAchievementScreen, "");
    for (int i = 0; i < 10; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(g_dashboardBoxes.empty());
}

TEST_F(DashboardServiceOrbwireTest, TheLeaderboardListsTheBestScoresWithTheirPlayers) {
    ASSERT_NE(
        standin->Control(
            R"({"leaderboards":{"FANS":{"ann":{"score":50},"bob":{"score":7000},"cat":{"score":600},"dee":{"score":40},"eve":{"score":1234567}}}})"),
        "");
    // An empty parameter is the fans' leaderboard, the one the game posts to.
    ASSERT_TRUE(Show(""));
    ASSERT_EQ(g_dashboardBoxes.size(), 1u);
    EXPECT_EQ(g_dashboardBoxes[0].title, "Most fans");
    // The best four, as many as the game's own popup shows whole.
    EXPECT_EQ(g_dashboardBoxes[0].message, "1. eve: 1,234,567\n2. bob: 7,000\n3. cat: 600\n4. ann: 50");

    // A second look asks again: a new score shows.
    ASSERT_NE(standin->Control(R"({"leaderboards":{"FANS":{"dan":{"score":9000}}}})"), "");
    ASSERT_TRUE(Show("FANS"));
    EXPECT_EQ(g_dashboardBoxes[0].message.rfind("1. dan: 9,000", 0), 0u) << g_dashboardBoxes[0].message;
}

// The game hands over the band's own line: it stands in its place by fans,
// with its rank, in place of the stale score the service holds for the player.
TEST_F(DashboardServiceOrbwireTest, TheBandStandsAmongItsRivalsInItsPlaceByFans) {
    const std::string self = LibraryUserOf(0)->GetOrbwireID();
    ASSERT_FALSE(self.empty());
    ASSERT_NE(
        standin->Control(
            R"({"leaderboards":{"FANS":{"ann":{"score":50},"bob":{"score":7000},"cat":{"score":600},"dee":{"score":40},")" +
            self + R"(":{"score":3}}}})"),
        "");
    const struct {
        int64_t fans;
        const char* message;
    } cases[] = {
        {9000, "1. The Howlers: 9,000\n2. bob: 7,000\n3. cat: 600\n4. ann: 50"},
        {600, "1. bob: 7,000\n2. The Howlers: 600\n3. cat: 600\n4. ann: 50"},
        // Below the lines shown: the last line is the band's, with its rank.
        {45, "1. bob: 7,000\n2. cat: 600\n3. ann: 50\n4. The Howlers: 45"},
        {0, "1. bob: 7,000\n2. cat: 600\n3. ann: 50\n5. The Howlers: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fans);
        dashboard->SetOwnScore({"FANS", "The Howlers", c.fans});
        ASSERT_TRUE(Show("FANS"));
        EXPECT_EQ(g_dashboardBoxes[0].message, c.message);
    }
    // Another leaderboard's line is not the fans'.
    dashboard->SetOwnScore({"INTERNATIONAL_CHARTS", "The Howlers", 9000});
    ASSERT_TRUE(Show("FANS"));
    EXPECT_EQ(g_dashboardBoxes[0].message.find("The Howlers"), std::string::npos)
        << g_dashboardBoxes[0].message;
}

TEST_F(DashboardServiceOrbwireTest, EmptyUnknownAndUnreachableLeaderboardsSaySo) {
    ASSERT_TRUE(Show(""));
    EXPECT_EQ(g_dashboardBoxes[0].title, "Most fans");
    EXPECT_EQ(g_dashboardBoxes[0].message, DashboardService_Orbwire::kNoScoresText);

    ASSERT_TRUE(Show("NO_SUCH_BOARD"));
    EXPECT_EQ(g_dashboardBoxes[0].title, DashboardService_Orbwire::kUnavailableTitle);
    EXPECT_EQ(g_dashboardBoxes[0].message, DashboardService_Orbwire::kUnavailableText);

    // The service goes away: the request fails and the player is told.
    standin.reset();
    ASSERT_TRUE(Show(""));
    ASSERT_EQ(g_dashboardBoxes.size(), 1u);
    EXPECT_EQ(g_dashboardBoxes[0].title, DashboardService_Orbwire::kUnavailableTitle);
}

// Where the game network is there, its dashboard answers the hub: the
// online provider adds none of its own in front of it.
class GameNetworkStub : public Gantry::Provider {
public:
    bool Init() override { return true; }
    const char* GetName() const override { return "Provider_GameCenter"; }
};

TEST_F(ProviderTest, WithTheGameNetworkThereIsNoSecondDashboard) {
    Gantry::ServiceManager& manager = Start("<serviceManager/>");
    Provider_Orbwire::Register(manager);
    manager.AddProvider(new GameNetworkStub);
    manager.InitialiseProviders();
    ASSERT_NE(GetOrbwireProvider(), nullptr);
    ASSERT_TRUE(GetOrbwireProvider()->IsEnabled());
    EXPECT_EQ(GetOrbwireProvider()->GetDashboardService(), nullptr);
    EXPECT_EQ(manager.GetService<Gantry::IDashboardService>(), nullptr);
}

}  // namespace
