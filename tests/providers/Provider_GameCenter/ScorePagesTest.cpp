/*
 * Checks how score requests load, cache and answer pages of a leaderboard, and how they look up
 * one player's score and rank. The fixture scripts a GN network with 300 ranked scores, starts the
 * provider and takes a request for the FANS board. Answers come through plain callback functions
 * that append to two static lists. Refusals and cached answers arrive during the call itself,
 * while loaded results arrive only once Pump() has run, so many checks depend on whether a Pump()
 * came before them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "providers/Provider_GameCenter/GameCenterScoreRequest.h"
#include "providers/Provider_GameCenter/GameCenterTestSupport.h"

namespace {

using namespace GameCenterTesting;
using Tunemoor::GameCenterScorePage;
using Tunemoor::GameCenterScoreRequest;

struct PageCall {
    int32_t code;
    GameCenterScorePage* page;
    int32_t state;
};
// Static because the callback wraps a free function, which has no object to write to. The list
// outlives a single test, so SetUp must empty it, or an index such as Calls()[0] would show an
// earlier test's answer.
std::vector<PageCall>& Calls() {
    static std::vector<PageCall> calls;
    return calls;
}
void OnScorePage(int32_t code, GameCenterScorePage* page, int32_t state) {
    // The list has no lock, so answers must come in on the main thread.
    GANTRY_ASSERT_MAIN_THREAD();
    Calls().push_back({code, page, state});
}
std::vector<std::pair<int32_t, int64_t>>& Values() {
    static std::vector<std::pair<int32_t, int64_t>> values;
    return values;
}
void OnValue(int32_t code, int64_t value) {
    Values().push_back({code, value});
}

class ScorePagesTest : public GameCenterTest {
protected:
    void SetUp() override {
        GameCenterTest::SetUp();
        Calls().clear();
        Values().clear();
        // The script goes in before StartProvider(), so the provider starts against a network
        // where sign-in succeeds. Entry i has rank i and score 100000 - i, which keeps the list in
        // falling order, and 300 entries make three full pages of 100.
        Script([](GN::Network::Script& s) {
            s.signInOutcome = GN::kSignInSucceeds;
            for (int i = 1; i <= 300; ++i) {
                // Entry 57 belongs to G:1000, the primary user's account, so that user has rank 57
                // and score 99943.
                const std::string id = i == 57 ? "G:1000" : "G:" + std::to_string(5000 + i);
                s.scores["gc.fans"].push_back({"gc.fans", id, 100000 - i, i});
                s.players[id] = {id, "Player " + std::to_string(i), "p" + std::to_string(i)};
            }
        });
        provider = StartProvider();
        fans = provider->GetLeaderboardService()->FindLeaderboard("FANS");
        request = fans->GetScoreRequest(false, Tunemoor::kTimeSpanAllTime);
    }
    Tunemoor::Provider_GameCenter* provider = nullptr;
    Tunemoor::GameCenterLeaderboard* fans = nullptr;
    GameCenterScoreRequest* request = nullptr;
    const Tunemoor::ScorePageCallback done{&OnScorePage};
};

TEST_F(ScorePagesTest, PagesAreLoadedCachedAndCappedAt100) {
    // The asked size 250 is cut to 100, and the range sent is worked out from the cut size: page 3
    // starts at (3 - 1) * 100 + 1 = 201. Pages and ranks count from 1.
    request->RequestPage(3, 250, 0, done, false);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].state, Tunemoor::kPageLoading);
    GameCenterScorePage* page = Calls()[0].page;
    EXPECT_EQ(page->GetPageSize(), 100u);
    // A second ask while it loads.
    request->RequestPage(3, 100, 0, done, false);
    // The second ask is answered within the call with the page already on its way, and it starts
    // no query. Its callback is not kept for the finish: the count after Pump() is 3, not 4.
    EXPECT_EQ(Calls()[1].code, Tunemoor::kScoreBusy);
    EXPECT_EQ(Calls()[1].page, page);
    EXPECT_EQ(Calls()[1].state, Tunemoor::kPageLoading);
    Pump();
    ASSERT_EQ(Calls().size(), 3u);
    EXPECT_EQ(Calls()[2].code, Tunemoor::kScoreDone);
    EXPECT_EQ(Calls()[2].state, Tunemoor::kPageFinished);
    auto queries = GN::Network::GetInstance().GetScoreQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].rangeLocation, 201);
    EXPECT_EQ(queries[0].rangeLength, 100);
    EXPECT_EQ(queries[0].timeScope, GN::kTimeScopeAllTime);
    ASSERT_EQ(page->GetEntryCount(), 100);
    EXPECT_EQ(page->GetEntryAt(0)->GetRank(), 201);
    EXPECT_EQ(page->GetEntryAt(0)->GetPlayer()->GetName(), "p201");
    // Entry indexes count from 0, so 99 is the last one here.
    EXPECT_EQ(page->GetEntryAt(100), nullptr);
    // Cached: answered at once, nothing asked.
    request->RequestPage(3, 10, 1, done, false);
    // The size 10 and the flags differ from the first ask, yet the same 100-entry page comes back:
    // a page that is held is not cut to a new size.
    EXPECT_EQ(Calls()[3].code, Tunemoor::kScoreDone);
    EXPECT_EQ(Calls()[3].page, page);
    EXPECT_EQ(Calls()[3].state, Tunemoor::kPageFinished);
    EXPECT_EQ(GN::Network::GetInstance().GetScoreQueries().size(), 1u);
    // The neighbours, told to the page's own delegate.
    request->RequestPreviousPage(page, Tunemoor::ScorePageCallback());
    Pump();
    // Page 2 has joined page 3 in the cache; the empty callback passed above does not stop the
    // load.
    EXPECT_EQ(request->GetPageCount(), 2);
}

TEST_F(ScorePagesTest, NotSignedInIsRefusedWithoutAPage) {
    // SetUp has the account signed in, so it must be signed out before the request is made. No
    // Pump() follows: the refusal comes within the call.
    GN::Network::GetInstance().SignOut();
    request->RequestPage(1, 10, 0, done, false);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].code, Tunemoor::kScoreNotAvailable);
    EXPECT_EQ(Calls()[0].page, nullptr);
    EXPECT_EQ(request->GetPageCount(), 0);
    request->RequestPreviousPage(nullptr, done);
    EXPECT_EQ(Calls()[1].code, Tunemoor::kScoreNotAvailable);
}

TEST_F(ScorePagesTest, FriendsWithoutAScoreFillThePage) {
    // Seven players have scores, among them the friend G:5003. G:7001 and G:7002 have none, so
    // filling adds just those two: 7 + 2 = 9 entries.
    Script([](GN::Network::Script& s) {
        s.scores["gc.charts"] = {};
        for (int i = 1; i <= 7; ++i)
            s.scores["gc.charts"].push_back({"gc.charts", "G:" + std::to_string(5000 + i), 70 - i, i});
        s.friendIds = {"G:5003", "G:7001", "G:7002"};
        s.players["G:7001"] = {"G:7001", "F1", "f1"};
        s.players["G:7002"] = {"G:7002", "F2", "f2"};
    });
    auto* charts = provider->GetLeaderboardService()->FindLeaderboard("INTERNATIONAL_CHARTS");
    auto* req = charts->GetScoreRequest(false, Tunemoor::kTimeSpanThisWeek);
    req->RequestPage(1, 10, Tunemoor::kPageAddFriendsWithoutScore, done, false);
    Pump();
    ASSERT_EQ(Calls().back().code, Tunemoor::kScoreDone);
    GameCenterScorePage* page = Calls().back().page;
    ASSERT_EQ(page->GetEntryCount(), 9);
    // Filled-in friends follow the scored entries with score 0, and their ranks run on from the
    // last real one, 7, to 8 and 9.
    EXPECT_EQ(page->GetEntryAt(7)->GetScore(), 0);
    EXPECT_EQ(page->GetEntryAt(7)->GetRank(), 8);
    EXPECT_EQ(page->GetEntryAt(8)->GetRank(), 9);
    EXPECT_EQ(*req->GetFriendsWithoutScore(), (std::vector<std::string>{"G:7001", "G:7002"}));

    // No scores and no friend filling: nothing to show.
    auto* today = charts->GetScoreRequest(false, Tunemoor::kTimeSpanToday);
    // This time span has its own request, with no page 1 loaded yet, so the emptied list is really
    // read and not hidden by the page cached above.
    Script([](GN::Network::Script& s) { s.scores["gc.charts"].clear(); });
    today->RequestPage(1, 10, 0, done, false);
    Pump();
    EXPECT_EQ(Calls().back().code, Tunemoor::kScoreNothing);
}

TEST_F(ScorePagesTest, PageAroundAUserFollowsTheRank) {
    Gantry::User* me = Primary();
    ASSERT_STREQ(me->GetValue("GCUserID"), "G:1000");
    // The rank is not known yet, so it has to be found before the page can be chosen: rank 57 at
    // 25 per page is (57 - 1) / 25 + 1 = 3, which covers ranks 51 to 75.
    request->RequestPageAroundUser(me, 25, 0, done, false);
    Pump();
    int64_t rank = 0;
    ASSERT_TRUE(request->GetKnownRank(me, rank));
    EXPECT_EQ(rank, 57);
    EXPECT_EQ(Calls().back().code, Tunemoor::kScoreDone);
    EXPECT_EQ(Calls().back().page->GetPage(), 3);
    // Known now: the cached page 3 is the answer.
    request->RequestPageAroundUser(me, 25, 0, done, false);
    EXPECT_EQ(Calls().back().page->GetPage(), 3);
    EXPECT_EQ(Calls().back().state, Tunemoor::kPageFinished);
    // This user was given no GCUserID, so there is no player to look up and the refusal comes at
    // once.
    Gantry::SmartPtr<Gantry::User> stranger(new Gantry::User);
    request->RequestPageAroundUser(stranger.Get(), 25, 0, done, false);
    EXPECT_EQ(Calls().back().code, Tunemoor::kScoreNotAvailable);
}

TEST_F(ScorePagesTest, PlayerScoreAndRank) {
    request->RequestPlayerScore(Primary(), Tunemoor::ScoreValueCallback(&OnValue));
    request->RequestPlayerRank(Primary(), Tunemoor::ScoreValueCallback(&OnValue));
    // Neither value is given during the call; after Pump() both come in the order they were asked
    // for, each with code 0.
    EXPECT_TRUE(Values().empty());
    Pump();
    EXPECT_EQ(Values(), (std::vector<std::pair<int32_t, int64_t>>{{0, 100000 - 57}, {0, 57}}));
    // A player's score for yesterday is refused: the call returns 0 and the callback gets code 8
    // with value 0 before any Pump().
    GameCenterScoreRequest yesterday("FANS", "gc.fans", "Fans", false, Tunemoor::kTimeSpanYesterday);
    EXPECT_EQ(yesterday.RequestPlayerScore(Primary(), Tunemoor::ScoreValueCallback(&OnValue)), 0);
    EXPECT_EQ(Values().back(), (std::pair<int32_t, int64_t>{8, 0}));
    Gantry::NetworkReachability::GetInstance().ForceStatus(Gantry::kNotReachable);
    // Without a reachable network the answer is again immediate, this time code 2 with value 0.
    request->RequestPlayerRank(Primary(), Tunemoor::ScoreValueCallback(&OnValue));
    EXPECT_EQ(Values().back(), (std::pair<int32_t, int64_t>{2, 0}));
}

TEST_F(ScorePagesTest, OddScoreListsAndSizes) {
    Script([](GN::Network::Script& s) {
        // The lowest scores come first, one entry appears twice, and the ranks -3 and 0 lie
        // outside the usual range from 1 up.
        s.scores["gc.fans"] = {
            {"gc.fans", "G:1000", 5, -3}, {"gc.fans", "G:1000", 5, -3}, {"gc.fans", "G:9", 7, 0}};
        s.players["G:9"] = {"G:9", "Nine", "nine"};
    });
    request->RequestPage(1, 0, 0, done, false);  // a size of 0 is one entry
    Pump();
    EXPECT_EQ(Calls().back().page->GetPageSize(), 1u);
    EXPECT_EQ(Calls().back().page->GetEntryCount(), 1);
    // Page 2 at size 10 would begin at rank 11, past the three entries.
    request->RequestPage(2, 10, 0, done, true);
    Pump();
    EXPECT_EQ(Calls().back().code, Tunemoor::kScoreNothing);
    request->RequestPage(1, 10, 0, done, true);  // forced: loaded again
    Pump();
    // The forced load also takes the new size: page 1 was held with size 1 and now has room for
    // all three entries.
    GameCenterScorePage* page = Calls().back().page;
    ASSERT_EQ(page->GetEntryCount(), 3);  // duplicates kept, highest first
    EXPECT_EQ(page->GetEntryAt(0)->GetScore(), 7);
    EXPECT_EQ(page->GetEntryAt(1)->GetPlayer()->GetUser(), Primary());
    // A size of 0 divides nothing by zero; the rank is kept as Game Center gave it.
    auto* week = fans->GetScoreRequest(true, Tunemoor::kTimeSpanThisWeek);
    week->RequestPageAroundUser(Primary(), 0, 0, done, false);
    Pump();
    EXPECT_EQ(Calls().back().code, Tunemoor::kScoreDone);
    int64_t rank = 0;
    ASSERT_TRUE(week->GetKnownRank(Primary(), rank));
    EXPECT_EQ(rank, -3);
    // A player without a score is on page 1 at rank 0.
    Script([](GN::Network::Script& s) { s.scores["gc.fans"] = {{"gc.fans", "G:9", 7, 1}}; });
    // A different request is taken after each change of script, because a rank or page already
    // known to a request could answer without reading the new scores.
    auto* unscored = fans->GetScoreRequest(false, Tunemoor::kTimeSpanThisWeek);
    unscored->RequestPageAroundUser(Primary(), 10, 0, done, false);
    Pump();
    ASSERT_TRUE(unscored->GetKnownRank(Primary(), rank));
    // rank still held -3 from the check above, so 0 shows that the call wrote it.
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(Calls().back().page->GetPage(), 1);
    // Rank 0 is kept and page 1 is loaded.
    Script([](GN::Network::Script& s) { s.scores["gc.fans"] = {{"gc.fans", "G:1000", 5, 0}}; });
    auto* today = fans->GetScoreRequest(true, Tunemoor::kTimeSpanToday);
    today->RequestPageAroundUser(Primary(), 10, 0, done, false);
    Pump();
    ASSERT_TRUE(today->GetKnownRank(Primary(), rank));
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(Calls().back().page->GetPage(), 1);
}

}  // namespace
