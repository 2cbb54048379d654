/*
 * Checks how scores travel from the leaderboard service to the network and how their answers come
 * back. A submission looks up its id in the provider document, reports to the matching categories
 * and answers through a callback once Pump has drained the main thread. The answers seen here are
 * 0 for success, 3 for an unknown id and 4 for a network error. Answers gather in static storage
 * shared by the tests, which is why the fixture clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "providers/Provider_GameCenter/GameCenterTestSupport.h"

namespace {

using namespace GameCenterTesting;

// ScoreCallback is built here from a plain function pointer, which cannot carry a test object, so
// the answers go to a function-local static list.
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
    // The codes are cleared because the static list still holds those of the test before. The
    // sign-in is scripted before StartProvider, which completes it.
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

// "FANS" has two records, so one call sends two scores and the callback runs twice, giving {0, 0}.
// The value 5000000000 exceeds 4294967295, the largest unsigned 32-bit number, and would be
// changed by any narrowing on the way.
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

// Ids are case-sensitive, so "fans" does not find "FANS", and a null id is treated as unknown too.
// Both calls are still answered.
TEST_F(LeaderboardTest, UnknownIdAnswers3AndSendsNothing) {
    service->SubmitScore(nullptr, "fans", 1, Gantry::ScoreCallback(&Results::Record));
    service->SubmitScore(nullptr, nullptr, 1, Gantry::ScoreCallback(&Results::Record));
    Pump();
    EXPECT_EQ(Results::Codes(), (std::vector<int32_t>{3, 3}));
    EXPECT_TRUE(GN::Network::GetInstance().GetReportedScores().empty());
}

TEST_F(LeaderboardTest, NetworkErrorAnswers4AndScoresWithTextAreDropped) {
    // The failure strikes one report only, so it hits the 12 sent next. The score with text is
    // neither sent nor answered, and 13 goes through with an empty callback: one code, 4, and one
    // reported score.
    GN::Network::GetInstance().FailNext(GN::kOpReportScore, GN::kErrorUnknown);
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 12, Gantry::ScoreCallback(&Results::Record));
    service->SubmitScoreWithText(nullptr, "FANS", 12, "text", Gantry::ScoreCallback(&Results::Record));
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 13, Gantry::ScoreCallback());
    Pump();
    EXPECT_EQ(Results::Codes(), std::vector<int32_t>{4});
    ASSERT_EQ(GN::Network::GetInstance().GetReportedScores().size(), 1u);
    EXPECT_EQ(GN::Network::GetInstance().GetReportedScores()[0].value, 13);
}

// Debug output and answers are appended to one string, so that their order can be compared.
struct ScoreLog {
    static std::string& Text() {
        static std::string text;
        return text;
    }
    static void Capture(const char* text) { Text() += text; }
    // The caller's answer, in the log's order.
    static void Answer(int32_t code) {
        Results::Record(code);
        Text() += "answered " + std::to_string(code) + "\n";
    }
};

// A refused score is answered and logged once, to a caller that asked, and
// never sent again: not with the next score, not after any wait. The caller
// hears the answer before it is logged.
TEST_F(LeaderboardTest, ARefusedScoreIsNotSentAgain) {
    ScoreLog::Text().clear();
    // The sink is global. The previous one is put back before the last group of checks, so later
    // output does not land in this log.
    Gantry::DebugSink previous = Gantry::SetDebugSink(&ScoreLog::Capture);
    GN::Network::GetInstance().FailNext(GN::kOpReportScore, GN::kErrorUnknown);
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 40, Gantry::ScoreCallback(&ScoreLog::Answer));
    Pump();
    EXPECT_EQ(Results::Codes(), std::vector<int32_t>{4});
    // rfind with position 0 can match only at the very start, so this is a prefix test: the answer
    // must come first and the error line straight after it.
    EXPECT_EQ(ScoreLog::Text().rfind("answered 4\nThere was an error submitting the score: ", 0), 0u)
        << ScoreLog::Text();

    ScoreLog::Text().clear();
    // Armed just before the 7 so that this score takes the failure and 41 succeeds. The 7 has no
    // callback, so its error must not be logged.
    GN::Network::GetInstance().FailNext(GN::kOpReportScore, GN::kErrorUnknown);
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 7, Gantry::ScoreCallback());
    service->SubmitScore(nullptr, "INTERNATIONAL_CHARTS", 41, Gantry::ScoreCallback(&ScoreLog::Answer));
    Pump();
    // Gives a retry its chance: an hour passes, the service updates and the queue is drained. Only
    // 41 may be in the network's list, not the refused 40 or 7.
    clock.AdvanceSeconds(3600);
    service->Update();
    Pump();
    Gantry::SetDebugSink(previous);
    EXPECT_EQ(ScoreLog::Text().find("There was an error"), std::string::npos);  // nobody asked
    EXPECT_EQ(ScoreLog::Text().rfind("answered 0\nSuccessfully submitted the score '41' to '", 0), 0u)
        << ScoreLog::Text();
    std::vector<int64_t> values;
    for (const GN::Score& score : GN::Network::GetInstance().GetReportedScores())
        values.push_back(score.value);
    EXPECT_EQ(values, (std::vector<int64_t>{41}));
    // The codes are not cleared between the halves: 4 belongs to the 40 and 0 to the 41, while the
    // 7 adds nothing.
    EXPECT_EQ(Results::Codes(), (std::vector<int32_t>{4, 0}));
}

TEST_F(LeaderboardTest, ScoreRequestsAreCachedPerScopeAndSpan) {
    Tunemoor::GameCenterLeaderboard* fans = service->FindLeaderboard("FANS");
    ASSERT_NE(fans, nullptr);
    EXPECT_EQ(fans->GetProviderId(), "gc.fans");  // the first record of the id
    // The same pair of scope and span returns the same object, and changing the scope gives
    // another. Callers must expect null for yesterday and last week.
    auto* week = fans->GetScoreRequest(false, Tunemoor::kTimeSpanThisWeek);
    EXPECT_EQ(fans->GetScoreRequest(false, Tunemoor::kTimeSpanThisWeek), week);
    EXPECT_NE(fans->GetScoreRequest(true, Tunemoor::kTimeSpanThisWeek), week);
    EXPECT_EQ(fans->GetScoreRequest(false, Tunemoor::kTimeSpanYesterday), nullptr);
    EXPECT_EQ(fans->GetScoreRequest(false, Tunemoor::kTimeSpanLastWeek), nullptr);
    for (int32_t span : {5, -1}) {  // not a span the network knows: asked for as all time
        auto* other = fans->GetScoreRequest(false, span);
        ASSERT_NE(other, nullptr) << span;
        // The request keeps the number it was asked with, 5 or -1, even though the network is
        // asked for all time.
        EXPECT_EQ(other->GetTimeSpan(), span);
    }
    EXPECT_EQ(service->FindLeaderboard("nothing"), nullptr);
}

}  // namespace
