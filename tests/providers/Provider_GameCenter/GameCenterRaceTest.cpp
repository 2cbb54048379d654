// The game network completes on its own thread. Every engine-side handler
// asserts that it runs on the main thread; here all of them run many times
// while the network thread is busy, also under ThreadSanitizer.
#include <gtest/gtest.h>

#include "providers/Provider_GameCenter/GameCenterScoreRequest.h"
#include "providers/Provider_GameCenter/GameCenterTestSupport.h"

namespace {

using namespace GameCenterTesting;

int g_answers = 0;
void OnScore(int32_t) {
    GANTRY_ASSERT_MAIN_THREAD();
    ++g_answers;
}
void OnPage(int32_t, Tunemoor::GameCenterScorePage*, int32_t) {
    GANTRY_ASSERT_MAIN_THREAD();
    ++g_answers;
}

using GameCenterRace = GameCenterTest;

TEST_F(GameCenterRace, ResultsWaitForTheMainThread) {
    Script([](GN::Network::Script& s) {
        s.signInOutcome = GN::kSignInSucceeds;
        s.friendIds = {"G:2"};
        s.players = {{"G:2", {"G:2", "Two", "two"}}};
    });
    Tunemoor::Provider_GameCenter* provider = StartProvider(kFullDocument, false);
    GN::Network::GetInstance().WaitUntilIdle();
    // The network has answered, but nothing has changed before the main thread drains.
    EXPECT_TRUE(provider->GetLoginService()->IsLoggingIn());
    EXPECT_EQ(PlayerIdOf(Primary()), "<none>");
    Pump();
    EXPECT_EQ(provider->GetLoginService()->GetState(), Tunemoor::kGameCenterSignedIn);
    EXPECT_EQ(Tunemoor::UserComponent_GameCenter::Find(Primary())->GetFriendCount(), 1);
}

TEST_F(GameCenterRace, ManyCompletionsWhileTheMainThreadWorks) {
    Script([](GN::Network::Script& s) {
        s.signInOutcome = GN::kSignInSucceeds;
        s.friendIds = {"G:2", "G:3"};
        s.players = {{"G:2", {"G:2", "Two", "two"}}, {"G:3", {"G:3", "Three", "three"}}};
        s.achievements = {{"gc.first", 40.0}};
        for (int i = 1; i <= 50; ++i)
            s.scores["gc.fans"].push_back({"gc.fans", "G:" + std::to_string(i), 100 - i, i});
        s.players["G:1"] = {"G:1", "One", "one"};
    });
    Tunemoor::Provider_GameCenter* provider = StartProvider(kFullDocument, false);
    auto* achievements = provider->GetAchievementService();
    auto* fans = provider->GetLeaderboardService()->FindLeaderboard("FANS");
    g_answers = 0;
    for (int round = 0; round < 40; ++round) {
        achievements->SetAchievementProgress(Primary(), "ac_plain", round);
        achievements->Update();
        provider->GetLeaderboardService()->SubmitScore(nullptr, "FANS", round,
                                                       Gantry::ScoreCallback(&OnScore));
        fans->GetScoreRequest(round % 2 == 0, Tunemoor::kTimeSpanAllTime)
            ->RequestPage(1 + round % 3, 10, Tunemoor::kPageAddFriendsWithoutScore,
                          Tunemoor::ScorePageCallback(&OnPage), true);
        GN::Network::GetInstance().FinishSignIn(GN::kSignInSucceeds);
        clock.AdvanceSeconds(1);
        Gantry::MainThreadQueue::GetInstance().Drain();  // while the network thread still delivers
    }
    Pump();
    EXPECT_GE(g_answers, 80);  // two scores a round, and every page's answers
    EXPECT_EQ(provider->GetLoginService()->GetState(), Tunemoor::kGameCenterSignedIn);
}

}  // namespace
