/*
 * Drives the dashboard service through its interface and reads the outcome from the view manager,
 * the login service and the scripted network. ShowScreen turns a screen name into a Game Center
 * view and makes it the manager's current one; while it is up, the login service skips the game's
 * update. A player who is not signed in gets a sign-in instead of a view, so the fixture signs the
 * player in first. The network's answers take effect only when Pump drains the main-thread queue,
 * which is why a view's end is checked after it.
 */
#include <gtest/gtest.h>

#include "engine/platform/input/TouchInput.h"
#include "providers/Provider_GameCenter/GameCenterTestSupport.h"

namespace {

using namespace GameCenterTesting;
using Manager = Tunemoor::GameCenterProviderDashboardManager;

class DashboardTest : public GameCenterTest {
protected:
    // The outcome has to be scripted before StartProvider, because that call runs the start-up
    // sign-in to its end. Scripted later, the player would still be signed out and ShowScreen
    // would lead to a sign-in.
    void SetUp() override {
        GameCenterTest::SetUp();
        Script([](GN::Network::Script& s) { s.signInOutcome = GN::kSignInSucceeds; });
        provider = StartProvider();
        dashboard = Gantry::ServiceManager::GetInstance().GetService<Gantry::IDashboardService>();
        ASSERT_NE(dashboard, nullptr);
    }
    // Null means that no view is up. Fetch it again after ShowScreen or Pump, since both can
    // change it.
    static const Tunemoor::GameCenterView* Current() { return Manager::GetInstance().GetCurrent(); }
    Tunemoor::Provider_GameCenter* provider = nullptr;
    Gantry::IDashboardService* dashboard = nullptr;
};

// Names match exactly, case included, and null is answered with false. "Default" is not reported
// as supported, although ShowScreen accepts it and shows the achievement view.
TEST_F(DashboardTest, SupportedScreens) {
    for (const char* name : {"LeaderboardScreen", "AchievementScreen", "AddFriendsScreen", "AccountScreen",
                             "P2PMatchMakerScreen"})
        EXPECT_TRUE(dashboard->IsScreenSupported(name)) << name;
    for (const char* name : {"Default", "leaderboardscreen", ""})
        EXPECT_FALSE(dashboard->IsScreenSupported(name));
    EXPECT_FALSE(dashboard->IsScreenSupported(nullptr));
}

// The parameter is a leaderboard id that the provider document maps to a category: "FANS" gives
// "gc.fans", the first of its two records, while an empty or unconfigured id still opens the
// leaderboard view with an empty category. An unknown screen falls back to achievements.
// P2PMatchMakerScreen counts as supported but puts up no view.
TEST_F(DashboardTest, ScreensPickTheirViews) {
    struct Case {
        const char* screen;
        const char* parameter;
        // When false, the loop stops before kind and category are compared, so those two values
        // mean nothing in that row.
        bool shows;
        Tunemoor::GameCenterViewKind kind;
        const char* category;
    };
    const Case cases[] = {
        {"Default", "", true, Tunemoor::kGameCenterAchievementView, ""},
        {"LeaderboardScreen", "FANS", true, Tunemoor::kGameCenterLeaderboardView, "gc.fans"},
        {"LeaderboardScreen", "", true, Tunemoor::kGameCenterLeaderboardView, ""},
        {"LeaderboardScreen", "NOT_CONFIGURED", true, Tunemoor::kGameCenterLeaderboardView, ""},
        {"AddFriendsScreen", "", true, Tunemoor::kGameCenterFriendRequestView, ""},
        {"Anything", "", true, Tunemoor::kGameCenterAchievementView, ""},
        {"P2PMatchMakerScreen", "", false, Tunemoor::kGameCenterAchievementView, ""},
    };
    auto* service = provider->GetDashboardService();
    for (const Case& c : cases) {
        // Drops the view of the row before. Without this, the P2PMatchMakerScreen row would still
        // find the friend-request or achievement view as current.
        Manager::GetInstance().ResetForTests();
        dashboard->ShowScreen(c.screen, c.parameter);
        // The name is kept as it was asked for, even for "Anything", which falls back, and for the
        // row that shows no view.
        EXPECT_EQ(service->GetCurrentScreen(), c.screen);
        ASSERT_EQ(Current() != nullptr, c.shows) << c.screen;
        if (!c.shows) continue;
        EXPECT_EQ(Current()->kind, c.kind) << c.screen;
        EXPECT_EQ(Current()->category, c.category) << c.screen << " " << c.parameter;
    }
    // The account screen opens a URL instead of a view, so it has no row in the table. back()
    // picks the latest URL.
    dashboard->ShowScreen("AccountScreen", "");
    EXPECT_EQ(GN::Network::GetInstance().GetOpenedUrls().back(), "gamecenter:/me/account");
}

TEST_F(DashboardTest, OneViewAtATimeAndTheGameWaitsBehindIt) {
    // Has to be set before the first ShowScreen: otherwise the network would end the view by
    // itself, as in the desktop test below.
    Script([](GN::Network::Script& s) { s.viewsStayOpen = true; });
    Gantry::TouchInputDevice touches;
    // The device is a local object, so the last line of the test sets the current device back to
    // null before it goes out of scope.
    Gantry::TouchInputDevice::SetCurrentDevice(&touches);
    touches.SetTouch(3, 1, 0.5f, 0.5f);
    // One update makes the touch count as active. Without the check that follows, the zero after
    // ShowScreen would prove nothing.
    touches.Update(1.0f / 60);
    ASSERT_EQ(touches.GetActiveTouchCount(), 1);
    dashboard->ShowScreen("AchievementScreen", "");
    touches.Update(1.0f / 60);
    EXPECT_EQ(touches.GetActiveTouchCount(), 0);  // nothing stays down under the view
    // A second screen while the first is up makes three transitions in all: achievements in with
    // animation, achievements out without it, leaderboard in without it.
    dashboard->ShowScreen("LeaderboardScreen", "FANS");
    const auto& t = Manager::GetInstance().GetTransitions();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(t[0].presented && t[0].animated);
    EXPECT_FALSE(t[1].presented || t[1].animated);  // the first goes at once
    EXPECT_TRUE(t[2].presented);
    EXPECT_FALSE(t[2].animated);
    // The login service holds the game's update while a view is up.
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    EXPECT_TRUE(provider->GetLoginService()->IsGameCenterUiShowing());
    for (int frame = 0; frame < 2; ++frame) {
        // Cleared before each raise, so a true value afterwards must come from the listener in
        // that same frame and not from the one before.
        events.skipUpdate = false;
        events.OnPreUpdate.Raise(1.0f / 60);
        EXPECT_TRUE(events.skipUpdate);
    }
    // The player closes the network's screens: only the current one was still up.
    GN::Network::GetInstance().CloseViews();
    // The closing is reported through the main-thread queue, so the manager's current view is
    // checked after the drain.
    Pump();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_FALSE(provider->GetLoginService()->IsGameCenterUiShowing());
    events.skipUpdate = false;
    events.OnPreUpdate.Raise(1.0f / 60);
    EXPECT_FALSE(events.skipUpdate);
    EXPECT_EQ(events.OnPreUpdate.GetListenerCount(), 0u);  // the hold let go
    Gantry::TouchInputDevice::SetCurrentDevice(nullptr);
}

// The desktop network has no screens to put up: a view is done as soon as
// the network answers, and the game's update goes on. However often views
// come and go, only the latest transitions are kept.
TEST_F(DashboardTest, DesktopViewsEndByThemselvesAndTheGameRunsOn) {
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    // Twenty rounds add at least twenty presentations, while the list is expected to end at
    // exactly kKeptTransitions. The listener count of zero at the end shows that holds do not pile
    // up from round to round.
    for (int i = 0; i < 20; ++i) {
        dashboard->ShowScreen("LeaderboardScreen", "FANS");
        // Must be checked before Pump: the view is current as soon as ShowScreen returns, and the
        // drain takes it away.
        ASSERT_NE(Current(), nullptr);
        Pump();
        EXPECT_EQ(Current(), nullptr) << i;
        events.skipUpdate = false;
        events.OnPreUpdate.Raise(1.0f / 60);
        EXPECT_FALSE(events.skipUpdate) << i;
    }
    EXPECT_EQ(events.OnPreUpdate.GetListenerCount(), 0u);
    EXPECT_EQ(GN::Network::GetInstance().GetOpenViewCount(), 0);
    EXPECT_EQ(Manager::GetInstance().GetTransitions().size(), Manager::kKeptTransitions);
}

TEST_F(DashboardTest, PlayerNotSignedInIsSentToSignIn) {
    // Undoes the sign-in made by SetUp. The next line replaces the scripted success, which would
    // otherwise still apply to the sign-in that ShowScreen starts.
    GN::Network::GetInstance().SignOut();
    GameCenterTest::Script([](GN::Network::Script& s) { s.signInOutcome = GN::kSignInShowsView; });
    dashboard->ShowScreen("LeaderboardScreen", "FANS");
    EXPECT_EQ(Current(), nullptr);
    // The handler was installed at start-up: a forced sign-in opens Game Center.
    EXPECT_EQ(GN::Network::GetInstance().GetOpenedUrls(), std::vector<std::string>{"gamecenter:"});
    // A request that turned into a sign-in is not remembered as the current screen.
    EXPECT_EQ(provider->GetDashboardService()->GetCurrentScreen(), "Default");
}

// With the provider switched off, the player is still signed in from SetUp, yet ShowScreen raises
// a dialog instead of a view.
TEST_F(DashboardTest, SwitchedOffProviderOffersTheGameCenterApplication) {
    provider->SetAvailable(false);
    dashboard->ShowScreen("LeaderboardScreen", "");
    EXPECT_EQ(Current(), nullptr);
    Gantry::Dialog* dialog = Gantry::DialogManager::GetInstance().GetFront();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Game Center Disabled");
    EXPECT_EQ(dialog->GetMessage(), "Sign in with the Game Center application to enable");
    ASSERT_EQ(dialog->GetButtonCount(), 2);
    EXPECT_EQ(dialog->GetButtonText(0), "Cancel");
    EXPECT_EQ(dialog->GetButtonText(1), "Sign In");
    // Button 0 is "Cancel" and must open nothing, so it is pressed while the list of URLs is still
    // empty. Button 1 then adds the single URL, which is not spelled like the one a forced sign-in
    // opens.
    dialog->OnButton(0);
    EXPECT_TRUE(GN::Network::GetInstance().GetOpenedUrls().empty());
    dialog->OnButton(1);
    EXPECT_EQ(GN::Network::GetInstance().GetOpenedUrls(), std::vector<std::string>{"gamecenter://"});
}

}  // namespace
