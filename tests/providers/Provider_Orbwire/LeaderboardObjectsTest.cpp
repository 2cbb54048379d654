#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "providers/Provider_Orbwire/AchievementService_Orbwire.h"
#include "providers/Provider_Orbwire/CloudTestSupport.h"
#include "providers/Provider_Orbwire/OrbwireLeaderboard.h"

namespace {

using OrbwireProviderTesting::CloudTest;

// One page callback as it arrived. The page pointer is kept raw, both to compare identity between
// reports and to read the page once it is built.
struct PageReport {
    int32_t result;
    Gantry::ILeaderboardPage* page;
    int32_t stage;
};

class LeaderboardObjectsTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // lines below would go on with a client that may not be there.
        if (HasFatalFailure()) return;
        provider = Orbwire::RefPtr<Orbwire::LeaderboardProvider>::Adopt(
            GetOrbwireProvider()->GetClient()->GetLeaderboardProvider());
        Orbwire::Value* catalogue = Orbwire::Value::Create();
        ASSERT_TRUE(catalogue->Parse(R"([{"referenceId":"fans","leaderboardName":"Most fans"}])"));
        // Filled by hand so that GetLeaderboard finds the id without a catalogue download. The
        // board object must come after this step, since it wraps the library's "fans" entry.
        provider->LoadLeaderboards(*catalogue);
        catalogue->Release();
        Orbwire::RefPtr<Orbwire::Leaderboard> fans =
            Orbwire::RefPtr<Orbwire::Leaderboard>::Adopt(provider->GetLeaderboard("fans"));
        ASSERT_TRUE(fans);
        board = std::make_unique<OrbwireLeaderboard>(fans.Get(), provider.Get());
    }
    // Undoes SetUp in reverse. The board was built over the provider's pointer, so it goes before
    // the provider reference, and both go before the base fixture takes down its own state.
    void TearDown() override {
        board.reset();
        provider.Reset();
        CloudTest::TearDown();
    }
    // The argument becomes the whole content of the "fans" board: {"a":{"score":1}} is sent as
    // {"leaderboards":{"fans":{"a":{"score":1}}}}. An empty answer counts as a refusal, but the
    // assertion leaves only this helper, not the calling test.
    void Scores(const std::string& json) {
        ASSERT_NE(standin->Control(R"({"leaderboards":{"fans":)" + json + "}}"), "");
    }
    Gantry::LeaderboardPageCallback Report() {
        return Gantry::LeaderboardPageCallback(this, &LeaderboardObjectsTest::OnPage);
    }
    // A fetched page reports twice, pending and then built, so callers pass 2 for one request and
    // one more for each extra report expected. The size test runs first and keeps back() off an
    // empty vector.
    bool WaitBuilt(size_t reports) {
        return Pump([&] { return pages.size() >= reports && pages.back().stage == Gantry::kPageStageBuilt; });
    }

public:
    void OnPage(int32_t result, Gantry::ILeaderboardPage* page, int32_t stage) {
        pages.push_back({result, page, stage});
    }
    void OnSubmitted(int32_t result) { submitted.push_back(result); }
    // Shares the submitted list with OnSubmitted but also keeps its own count and result, so a
    // test with two submissions can tell which callback was answered.
    void OnSecondSubmitted(int32_t result) {
        ++secondAnswers;
        secondResult = result;
        submitted.push_back(result);
    }

protected:
    Orbwire::RefPtr<Orbwire::LeaderboardProvider> provider;
    std::unique_ptr<OrbwireLeaderboard> board;
    std::vector<PageReport> pages;
    std::vector<int32_t> submitted;
    int secondAnswers = 0;
    int32_t secondResult = -1;
};

TEST_F(LeaderboardObjectsTest, APageIsSortedRankedAndServedFromMemoryUntilRefreshed) {
    // Deliberately out of order, so the 70, 60, 50 expected below can come only from the page's
    // own sorting.
    Scores(R"({"a":{"score":50},"b":{"score":70},"c":{"score":60,"metaData":"c's"}})");
    EXPECT_STREQ(board->GetId(), "fans");
    EXPECT_STREQ(board->GetName(), "Most fans");
    EXPECT_EQ(board->GetProviderId(), nullptr);
    // Global scores have no query here; a caller has to expect null for that kind of board.
    EXPECT_EQ(board->GetQuery(Gantry::kLeaderboardGlobalScores, 0), nullptr);
    Gantry::ILeaderboardQuery* query =
        board->GetQuery(Gantry::kLeaderboardFriendScores, Gantry::kLeaderboardDaily);
    ASSERT_NE(query, nullptr);
    // The same kind and time span give the same query object, which is what lets a later request
    // find the pages built earlier.
    EXPECT_EQ(board->GetQuery(Gantry::kLeaderboardFriendScores, Gantry::kLeaderboardDaily), query);
    EXPECT_EQ(query->GetTimeSpan(), Gantry::kLeaderboardDaily);

    query->RequestPage(2, 10, 0, Report(), true);
    // Checked without pumping: the pending report comes from inside RequestPage.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].stage, Gantry::kPageStagePending);
    // Asked again while pending: busy, with the pending page.
    query->RequestPage(2, 10, 0, Report(), false);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].result, Gantry::kLeaderboardBusy);
    EXPECT_EQ(pages[1].page, pages[0].page);
    // Three reports: pending, the busy answer to the second request, then built for the first. The
    // busy request gets no built report of its own at this point.
    ASSERT_TRUE(WaitBuilt(3));
    Gantry::ILeaderboardPage* page = pages[2].page;
    EXPECT_EQ(pages[2].result, Gantry::kLeaderboardDone);
    ASSERT_EQ(page->GetScoreCount(), 3);
    const int64_t scores[] = {70, 60, 50};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page->GetScore(i)->GetScore(), scores[i]);
        // Ranks come from the page's place, not from the service: page 2 with 10 per page starts
        // at (2 - 1) * 10 + 1 = 11, so the three entries rank 11, 12 and 13.
        EXPECT_EQ(page->GetScore(i)->GetRank(), 11 + i);
    }
    EXPECT_STREQ(page->GetScore(1)->GetText(), "c's");
    EXPECT_STREQ(page->GetScore(0)->GetPlayer()->GetId(), "b");
    EXPECT_STREQ(page->GetScore(0)->GetPlayer()->GetUser()->GetId("orbwireId"), "b");
    // Indexes outside 0 to 2 give null on either side, here one past the end and one below zero.
    EXPECT_EQ(page->GetScore(3), nullptr);
    EXPECT_EQ(page->GetScore(-1), nullptr);

    // From memory, no request.
    const int fetches = CountCalls("leaderboards", "getFriendLeaderboard");
    query->RequestPage(2, 10, 0, Report(), false);
    EXPECT_EQ(pages.back().result, Gantry::kLeaderboardDone);
    EXPECT_EQ(pages.back().stage, Gantry::kPageStageBuilt);
    EXPECT_EQ(pages.back().page, page);
    EXPECT_EQ(CountCalls("leaderboards", "getFriendLeaderboard"), fetches);

    // Previous of page 2 is page 1 (the board is held: built at once); of page 1 there is none.
    query->RequestPreviousPage(page, Report());
    ASSERT_EQ(pages.back().stage, Gantry::kPageStageBuilt);
    Gantry::ILeaderboardPage* first = pages.back().page;
    EXPECT_EQ(first->GetPageNumber(), 1);
    EXPECT_EQ(first->GetScore(0)->GetRank(), 1);
    query->RequestPreviousPage(first, Report());
    EXPECT_EQ(pages.back().result, Gantry::kLeaderboardNoSuchPage);
    // No page to step from is answered like a step past the first page, and the callback still
    // comes, with a null page.
    query->RequestNextPage(nullptr, Report());
    EXPECT_EQ(pages.back().result, Gantry::kLeaderboardNoSuchPage);
    EXPECT_EQ(pages.back().page, nullptr);
}

TEST_F(LeaderboardObjectsTest, ARebuildAddsTheEntriesAgainAndAFailedFetchBuildsFromTheHeldEntries) {
    Scores(R"({"a":{"score":1},"b":{"score":2},"c":{"score":3}})");
    Gantry::ILeaderboardQuery* query =
        board->GetQuery(Gantry::kLeaderboardFriendScores, Gantry::kLeaderboardAllTime);
    query->RequestPage(1, 3, 0, Report(), true);
    ASSERT_TRUE(WaitBuilt(2));
    // Page 2 is built at once from the held board and keeps listening to it...
    query->RequestPage(2, 3, 0, Report(), false);
    // Read without pumping, so back() has to be the built report made inside the call. The pointer
    // is kept because the same page object is looked at again after the refresh.
    Gantry::ILeaderboardPage* second = pages.back().page;
    ASSERT_EQ(second->GetScoreCount(), 3);
    // ...so a refresh of page 3 on the same board builds page 2 again,
    // which adds the board's entries a second time, ranked on.
    const size_t before = pages.size();
    query->RequestPage(3, 3, 0, Report(), true);
    // Page 3 reports pending at once, so three new reports mean two more after the reply. Stopping
    // at the first built report could look at page 2 before its rebuild.
    ASSERT_TRUE(Pump([&] { return pages.size() >= before + 3; }));
    ASSERT_EQ(second->GetScoreCount(), 6);
    // Both copies of the three entries are sorted together, hence the pairs. Ranks start at (2 -
    // 1) * 3 + 1 = 4 and run to 9, beyond the 6 where a page of three would end.
    const int64_t scores[] = {3, 3, 2, 2, 1, 1};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(second->GetScore(i)->GetScore(), scores[i]);
        EXPECT_EQ(second->GetScore(i)->GetRank(), 4 + i);
    }

    // The service fails the fetch: the page is still built and reported
    // done, from whatever entries the library holds.
    ASSERT_NE(standin->Control(R"({"next":"http-500"})"), "");
    // WaitBuilt counts from the start of the vector, so the old reports would satisfy it at once.
    pages.clear();
    query->RequestPage(1, 3, 0, Report(), true);
    ASSERT_TRUE(WaitBuilt(2));
    EXPECT_EQ(pages.back().result, Gantry::kLeaderboardDone);
}

// A page is never left pending for good: a board never fetched is fetched
// even without a refresh, and a fetch that fails inside the call (no
// service address) still reaches the page, which listens before it asks.
TEST_F(LeaderboardObjectsTest, APageIsBuiltForABoardNeverFetchedAndForAFetchFailingAtOnce) {
    Scores(R"({"a":{"score":1}})");
    board->GetQuery(Gantry::kLeaderboardFriendScores, Gantry::kLeaderboardWeekly)
        ->RequestPage(1, 5, 0, Report(), false);
    // No refresh was asked for, yet two reports are awaited: the weekly board holds nothing, so
    // the request goes pending and fetches.
    ASSERT_TRUE(WaitBuilt(2));
    EXPECT_EQ(pages.back().page->GetScoreCount(), 1);

    Orbwire::Client* client = GetOrbwireProvider()->GetClient();
    // Copied first, because the next SetUniverse replaces the value and the test has to put it
    // back.
    const std::string universe = client->GetUniverse();
    const std::string buildId = client->GetBuildId();
    client->SetUniverse("", buildId);
    pages.clear();
    board->GetQuery(Gantry::kLeaderboardFriendScores, Gantry::kLeaderboardDaily)
        ->RequestPage(1, 5, 0, Report(), true);
    // Restored before any assertion can leave the test. It also comes before any pumping, so the
    // request above ran entirely with the empty universe.
    client->SetUniverse(universe, buildId);
    // Nothing is pumped here, so the built report must already have come from inside RequestPage.
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back().stage, Gantry::kPageStageBuilt);
}

TEST_F(LeaderboardObjectsTest, EachTimeSpanAsksWithItsText) {
    const struct {
        int32_t span;
        const char* text;
    } cases[] = {{0, "allTime"},         {1, "weekly"},          {2, "daily"},
                 {3, "weekly_lastweek"}, {4, "daily_yesterday"}, {7, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_STREQ(LeaderboardTimeSpanText(c.span), c.text);
        pages.clear();
        board->GetQuery(Gantry::kLeaderboardFriendScores, c.span)->RequestPage(1, 5, 0, Report(), true);
        ASSERT_TRUE(WaitBuilt(2));
        const std::string log = standin->Control(R"({"log":true})");
        // The closing quote is part of the search, so "weekly" is not found inside
        // "weekly_lastweek", nor "daily" inside "daily_yesterday".
        EXPECT_NE(log.find("\"fans\",\"" + std::string(c.text) + "\""), std::string::npos);
    }
}

TEST_F(LeaderboardObjectsTest, SubmissionsSendTheScoresLow32BitsAndEachIsAnsweredOnce) {
    // 2^32 + 5 has 5 in its low 32 bits. Below, -2^33 - 7 keeps -7, as 2^33 is a multiple of 2^32.
    // The upper half is lost on the way to the service.
    board->SubmitScore(user, (int64_t{1} << 32) + 5,
                       Gantry::LeaderboardSubmitCallback(this, &LeaderboardObjectsTest::OnSubmitted));
    board->SubmitScoreWithText(
        user, -(int64_t{1} << 33) - 7, "low",
        Gantry::LeaderboardSubmitCallback(this, &LeaderboardObjectsTest::OnSecondSubmitted));
    ASSERT_TRUE(Pump([&] { return submitted.size() >= 2; }));
    // Further updates after both answers give a repeated callback time to show itself in the
    // counts.
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(submitted, (std::vector<int32_t>{Gantry::kLeaderboardDone, Gantry::kLeaderboardDone}));
    EXPECT_EQ(secondAnswers, 1);
    const std::string calls = standin->Control(R"({"log":true})");
    // The comma after the 5 makes the match cover the whole number, not just the first digit of a
    // longer one.
    EXPECT_NE(calls.find("\"fans\",5,"), std::string::npos) << calls;
    EXPECT_NE(calls.find("\"fans\",-7,\"low\""), std::string::npos) << calls;

    // Nothing to submit to: a failure at once.
    OrbwireLeaderboard none(nullptr, provider.Get());
    submitted.clear();
    none.SubmitScore(user, 1, Gantry::LeaderboardSubmitCallback(this, &LeaderboardObjectsTest::OnSubmitted));
    EXPECT_EQ(submitted, std::vector<int32_t>{Gantry::kLeaderboardFailed});
}

// Two submissions out at once, the second refused (no signed-in user): the
// first reply must not answer the refused one as a success.
TEST_F(LeaderboardObjectsTest, ARefusedSubmissionIsNotAnsweredByAnotherOnesSuccess) {
    board->SubmitScore(user, 10,
                       Gantry::LeaderboardSubmitCallback(this, &LeaderboardObjectsTest::OnSubmitted));
    board->SubmitScore(nullptr, 20,
                       Gantry::LeaderboardSubmitCallback(this, &LeaderboardObjectsTest::OnSecondSubmitted));
    ASSERT_TRUE(Pump([&] { return submitted.size() >= 2; }));
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(secondAnswers, 1);
    // Together with the single Done counted below, this pins the success to the first submission,
    // whichever reply came first.
    EXPECT_EQ(secondResult, Gantry::kLeaderboardFailed);
    EXPECT_EQ(submitted.size(), 2u);
    EXPECT_EQ(std::count(submitted.begin(), submitted.end(), Gantry::kLeaderboardDone), 1);
}

TEST_F(LeaderboardObjectsTest, AnAchievementWithoutMetadataStillGivesAValueHandle) {
    const struct {
        const char* record;
        bool hasMember;
    } cases[] = {{R"({"achievementId":"plain","name":"Plain","maxProgress":3})", false},
                 {R"({"achievementId":"meta","description":"star","visible":true})", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        Orbwire::Value* record = Orbwire::Value::Create();
        ASSERT_TRUE(record->Parse(c.record));
        Orbwire::RefPtr<Orbwire::Achievement> library(
            new Orbwire::Achievement(GetOrbwireProvider()->GetClient()));
        library->Fill(*record, false);
        // The test gives up its reference before the wrapper reads anything, so the metadata has
        // to come from what Fill kept.
        record->Release();
        OrbwireAchievement achievement(library.Get());
        Gantry::ValueRef metadata = achievement.GetMetaData();
        EXPECT_FALSE(metadata.IsEmpty());
        // The handle is usable in both cases; only its content differs. A missing field falls back
        // to "", so the comparison is false for "plain" and true for "meta", matching hasMember.
        EXPECT_EQ(std::string(metadata.GetField("description").AsString("")) == "star", c.hasMember);
        // An achievement gives its own id as provider id, unlike the leaderboard, whose provider
        // id is null.
        EXPECT_STREQ(achievement.GetProviderId(), achievement.GetId());
    }
}

}  // namespace
