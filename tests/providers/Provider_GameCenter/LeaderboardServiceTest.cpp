#include <gtest/gtest.h>

#include <vector>

#include "providers/Provider_GameCenter/GameCenterTestSupport.h"

namespace {

using namespace GameCenterTesting;

struct Results {
    static std::vector<int32_t>& Codes() {
        static std::vector<int32_t> codes;
        return codes;
    }
    static void Record(int32_t code) {
        GANTRY_ASSERT_MAIN_THREAD();
        Codes().push_back(code);
    }
};

class LeaderboardTest : public GameCenterTest {
protected:
    void SetUp() override {
        GameCenterTest::SetUp();
        Results::Codes().clear();
        Script([](GN::Network::Script& s) { s.signInOutcome = GN::kSignInSucceeds; });
        provider = StartProvider();
        service = provider->GetLeaderboardService();
        ASSERT_NE(service, nullptr);
    }
    Tunemoor::Provider_GameCenter* provider = nullptr;
    Tunemoor::LeaderboardService_GameCenter* service = nullptr;
};

TEST_F(LeaderboardTest, DuplicateIdSubmitsToEachCategory) {
    auto* list = Gantry::ServiceManager::GetInstance().GetServiceList<Gantry::ILeaderboardService>();
    list->SubmitScore(nullptr, "FANS", 5000000000LL, Gantry::ScoreCallback(&Results::Record));
    EXPECT_TRUE(Results::Codes().empty());  // answers come through the main thread
    Pump();
    auto sent = GN::Network::GetInstance().GetReportedScores();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].category, "gc.fans");
    EXPECT_EQ(sent[1].category, "gc.fans.alt");
    EXPECT_EQ(sent[0].value, 5000000000LL);  // beyond 32 bits, unchanged
    EXPECT_EQ(Results::Codes(), (std::vector<int32_t>{0, 0}));
}

TEST_F(LeaderboardTest, UnknownIdAnswers3AndSendsNothing) {
    service->SubmitScore(nullptr, "fans", 1, Gantry::ScoreCallback(&Results::Record));
    service->SubmitScore(nullptr, nullptr, 1, Gantry::ScoreCallback(&Results::Record));
    Pump();
    EXPECT_EQ(Results::Codes(), (std::vector<int32_t>{3, 3}));
    EXPECT_TRUE(GN::Network::GetInstance().GetReportedScores().empty());
}

TEST_F(LeaderboardTest, NetworkErrorAnswers4AndScoresWithTextAreDropped) {
    GN::Network::GetInstance().FailNext(GN::kOpReportScore, GN::kErrorUnknown);
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 12, Gantry::ScoreCallback(&Results::Record));
    service->SubmitScoreWithText(nullptr, "FANS", 12, "text", Gantry::ScoreCallback(&Results::Record));
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 13, Gantry::ScoreCallback());
    Pump();
    EXPECT_EQ(Results::Codes(), std::vector<int32_t>{4});
    ASSERT_EQ(GN::Network::GetInstance().GetReportedScores().size(), 1u);
    EXPECT_EQ(GN::Network::GetInstance().GetReportedScores()[0].value, 13);
}

TEST_F(LeaderboardTest, RefusedScoresGoWithTheNextOneOrLater) {
    GN::Network::GetInstance().FailNext(GN::kOpReportScore, GN::kErrorUnknown);
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 40, Gantry::ScoreCallback(&Results::Record));
    Pump();
    EXPECT_EQ(Results::Codes(), std::vector<int32_t>{4});
    EXPECT_EQ(service->GetUnsentCount(), 1u);
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 41, Gantry::ScoreCallback(&Results::Record));
    Pump();
    auto sent = GN::Network::GetInstance().GetReportedScores();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value + sent[1].value, 81);
    EXPECT_EQ(Results::Codes(), (std::vector<int32_t>{4, 0}));  // the resend answers nobody
    EXPECT_EQ(service->GetUnsentCount(), 0u);

    // Without another score it goes on its own, once the wait is over.
    GN::Network::GetInstance().FailNext(GN::kOpReportScore, GN::kErrorUnknown);
    service->SubmitScore(nullptr, "FANS", 7, Gantry::ScoreCallback());
    Pump();
    ASSERT_EQ(service->GetUnsentCount(), 1u);
    service->Update();
    Pump();
    EXPECT_EQ(service->GetUnsentCount(), 1u);
    clock.AdvanceSeconds(Tunemoor::LeaderboardService_GameCenter::kResendDelay);
    service->Update();
    Pump();
    EXPECT_EQ(service->GetUnsentCount(), 0u);
    EXPECT_EQ(GN::Network::GetInstance().GetReportedScores().back().value, 7);
}

TEST_F(LeaderboardTest, ScoreRequestsAreCachedPerScopeAndSpan) {
    Tunemoor::GameCenterLeaderboard* fans = service->FindLeaderboard("FANS");
    ASSERT_NE(fans, nullptr);
    EXPECT_EQ(fans->GetProviderId(), "gc.fans");  // the first record of the id
    auto* week = fans->GetScoreRequest(false, Tunemoor::kTimeSpanThisWeek);
    EXPECT_EQ(fans->GetScoreRequest(false, Tunemoor::kTimeSpanThisWeek), week);
    EXPECT_NE(fans->GetScoreRequest(true, Tunemoor::kTimeSpanThisWeek), week);
    EXPECT_EQ(fans->GetScoreRequest(false, Tunemoor::kTimeSpanYesterday), nullptr);
    EXPECT_EQ(fans->GetScoreRequest(false, Tunemoor::kTimeSpanLastWeek), nullptr);
    EXPECT_EQ(service->FindLeaderboard("nothing"), nullptr);
}

}  // namespace
