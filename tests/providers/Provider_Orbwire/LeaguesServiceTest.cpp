// The leagues service against the online stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "providers/Provider_Orbwire/LeaguesService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace {

constexpr const char* kLeaguesXml =
    "<provider><gameFamily value=\"tunemoor\"/><leaguesEnabled value=\"true\"/><leagues "
    "value=\"weekly\"/></provider>";

// Turns every callback and event into a line of text, so a test can compare whole sequences at
// once. Replies go to log and list contents to entries, which keeps one log line per reply however
// long its list is.
class LeaguesServiceTest : public OrbwireProviderTesting::ProviderTest {
public:
    // Delegates and events land in one log, in the order they came.
    void OnJoin(int32_t result, const char* id, int32_t count) {
        // A null id is written as <null>, while an empty one leaves two spaces in a row, as in
        // "join 4  -1". The expected texts depend on that difference.
        log.push_back("join " + std::to_string(result) + " " + (id ? id : "<null>") + " " +
                      std::to_string(count));
    }
    void OnText(bool ok, const char* text) {
        // Empty text leaves a trailing space, "fail ", and null gives "fail <null>". Both occur in
        // the tests, so the space in an expected string is not a slip.
        log.push_back(std::string(ok ? "ok " : "fail ") + (text ? text : "<null>"));
    }
    void OnDone(bool ok) { log.push_back(ok ? "ok" : "fail"); }
    // Lists are logged as their size and ttl, then one line per entry.
    void OnUsers(bool ok, const std::vector<Gantry::LeagueUser>& users, int32_t ttl) {
        log.push_back((ok ? "ok " : "fail ") + std::to_string(users.size()) + " " + std::to_string(ttl));
        for (const Gantry::LeagueUser& u : users)
            entries.push_back("user " + u.id + " " + u.displayName + " meta=" + u.userMetaData +
                              " today=" + std::to_string(static_cast<int>(u.todayScore)) + "/" +
                              u.todayScoreMetaData + "@" + std::to_string(u.todayScoreTs));
    }
    void OnActivity(bool ok, const std::vector<Gantry::LeagueActivity>& list, int32_t ttl) {
        log.push_back((ok ? "ok " : "fail ") + std::to_string(list.size()) + " " + std::to_string(ttl));
        for (const Gantry::LeagueActivity& a : list)
            entries.push_back("activity " + a.displayName + " " + a.leagueId + " " +
                              std::to_string(static_cast<int>(a.score)) +
                              (a.isGlobal ? " global@" : " league@") + std::to_string(a.timestamp));
    }
    void OnScores(bool ok, const std::vector<Gantry::LeagueScore>& scores, int32_t ttl) {
        log.push_back((ok ? "ok " : "fail ") + std::to_string(scores.size()) + " " + std::to_string(ttl));
        for (const Gantry::LeagueScore& l : scores)
            entries.push_back("league " + l.name + " " + std::to_string(static_cast<int>(l.score)));
    }
    void OnEvent(const Gantry::NamedEvent& event) {
        std::string line = std::string("event ") + event.GetName();
        // The keys are tried in a fixed order and empty ones skipped, so a line does not depend on
        // how the event stores its values. An event with none of them, such as left_league, is
        // just its name.
        for (const char* key : {"league_size", "process", "reason"})
            if (!event.GetString(key).IsEmpty())
                line += std::string(" ") + key + "=" + event.GetString(key).CStr();
        log.push_back(line);
    }

protected:
    void SetUp() override {
        ProviderTest::SetUp();
        // Written before StartLeagues brings the provider online, so the leagues settings are in
        // place when it starts.
        Put("svc/Provider_Orbwire.xml", kLeaguesXml);
        for (const char* name : {"joined_league", "joined_league_failed", "left_league"})
            Gantry::EventDispatcher::GetInstance().Subscribe(name, this, &LeaguesServiceTest::OnEvent);
    }
    LeaguesService_Orbwire& StartLeagues() {
        StartOnline(1);
        // EXPECT and not ASSERT, because a fatal assertion can only return from a void function
        // and this one returns a reference.
        EXPECT_TRUE(Pump([&] { return SlotsLoggedIn(1); }));
        LeaguesService_Orbwire* service = GetOrbwireProvider()->GetLeaguesService();
        EXPECT_NE(service, nullptr);
        EXPECT_EQ(Gantry::ServiceManager::GetInstance().GetService<Gantry::ILeaguesService>(), service);
        return *service;
    }
    // Counts all lines since the last clear, not new ones. A test that does not clear has to raise
    // the number with each step, by two for a join, which logs its event and its delegate.
    bool PumpLog(size_t count) {
        return Pump([&] { return log.size() >= count; });
    }
    Gantry::JoinLeagueCallback Join() {
        return Gantry::JoinLeagueCallback(this, &LeaguesServiceTest::OnJoin);
    }
    Gantry::LeagueTextCallback Text() {
        return Gantry::LeagueTextCallback(this, &LeaguesServiceTest::OnText);
    }
    Gantry::LeagueDoneCallback Done() {
        return Gantry::LeagueDoneCallback(this, &LeaguesServiceTest::OnDone);
    }
    Gantry::LeagueUsersCallback Users() {
        return Gantry::LeagueUsersCallback(this, &LeaguesServiceTest::OnUsers);
    }
    Gantry::LeagueScoresCallback Scores() {
        return Gantry::LeagueScoresCallback(this, &LeaguesServiceTest::OnScores);
    }
    Gantry::LeagueActivityCallback Activity() {
        return Gantry::LeagueActivityCallback(this, &LeaguesServiceTest::OnActivity);
    }
    // Can be null when nothing was ever stored, and is an empty string after leaving a league.
    const char* StoredLeague() { return SlotUser(0)->GetUserData("leagues", "leagueID"); }

    std::vector<std::string> log;
    std::vector<std::string> entries;
};

TEST_F(LeaguesServiceTest, JoiningAndLeavingAreStoredAndAnnounced) {
    LeaguesService_Orbwire& leagues = StartLeagues();
    EXPECT_TRUE(leagues.JoinLeague(Join(), "Garage", 0));
    ASSERT_TRUE(PumpLog(2));
    // On success the event comes before the delegate. A failed join has them the other way round,
    // as the next test shows, so the order here is part of the check.
    EXPECT_EQ(log, (std::vector<std::string>{"event joined_league league_size=1 process=created",
                                             "join 1 league-Garage 1"}));
    EXPECT_STREQ(StoredLeague(), "league-Garage");
    log.clear();
    leagues.JoinLeague(Join(), "Garage", 0);
    ASSERT_TRUE(PumpLog(2));
    // The name now exists, so the process is "specified" and not "created", and this second join
    // brings the size from 1 to 2.
    EXPECT_EQ(log[0], "event joined_league league_size=2 process=specified");
    log.clear();
    leagues.LeaveLeague(Done(), 0);
    ASSERT_TRUE(PumpLog(2));
    EXPECT_EQ(log, (std::vector<std::string>{"event left_league", "ok"}));
    // Leaving overwrites the stored id with an empty string, so readers must treat empty as no
    // league.
    EXPECT_STREQ(StoredLeague(), "");
}

TEST_F(LeaguesServiceTest, AFailedJoinNamesItsReasonAfterTheDelegate) {
    LeaguesService_Orbwire& leagues = StartLeagues();
    struct Case {
        const char* error;
        const char* delegate;
        const char* event;
    };
    // Each service text is paired with its result code and event reason. The last one has a code
    // of its own, 2, yet its reason is the general internal_error, so the two cannot be derived
    // from each other.
    for (const Case& c :
         {Case{"league name contains inappropriate word", "join 4  -1",
               "event joined_league_failed reason=bad_name"},
          Case{"new league is full", "join 3  -1", "event joined_league_failed reason=full"},
          Case{"League Is Full", "join 2  -1", "event joined_league_failed reason=internal_error"}}) {
        log.clear();
        // Set again in each round, just before the join that should receive the error.
        standin->Control(std::string("{\"nextError\":\"") + c.error + "\"}");
        leagues.JoinLeague(Join(), "Rude", 0);
        ASSERT_TRUE(PumpLog(2)) << c.error;
        EXPECT_EQ(log, (std::vector<std::string>{c.delegate, c.event}));
    }
    // EXPECT_STREQ treats null and "" as different, and either would mean that no league is
    // stored, so null is turned into "" first.
    EXPECT_STREQ(StoredLeague() != nullptr ? StoredLeague() : "", "");  // nothing joined
}

TEST_F(LeaguesServiceTest, AnInactiveServiceAnswersEveryOperationBeforeReturning) {
    LeaguesService_Orbwire& leagues = StartLeagues();
    leagues.SetEnabled(false);
    leagues.JoinLeague(Join(), "Garage", 0);
    leagues.GetUserLeague(Text(), 0);
    leagues.LeaveLeague(Done(), 0);
    leagues.UpdateLeagueScore(Done(), 10, "", 0);
    leagues.UpdateUser(Done(), "", 0);
    leagues.GetUserInfo(Users(), 0);
    leagues.GetLeagueData(Users(), 0);
    leagues.GetRecentActivity(Activity(), 0);
    leagues.GetRecommendedLeague(Text());
    leagues.GetTopLeagues(Scores());
    // Compared without pumping, so each answer came inside its call, in call order. Failed lists
    // are empty with a ttl of 90, against 60 on success, except user info, which has 0 in both
    // cases. The recommended league answers null where the user's league answers an empty text.
    EXPECT_EQ(log, (std::vector<std::string>{"join 0  -1", "fail ", "fail", "fail", "fail", "fail 0 0",
                                             "fail 0 90", "fail 0 90", "fail <null>", "fail 0 90"}));
    leagues.SetEnabled(true);
    log.clear();
    // Only slot 0 was started. A slot without a user gets the same immediate failure as a disabled
    // service.
    leagues.GetUserLeague(Text(), 1);  // no such slot
    EXPECT_EQ(log, std::vector<std::string>{"fail "});
}

TEST_F(LeaguesServiceTest, EachReplyReachesOnlyItsOwnRequest) {
    LeaguesService_Orbwire& leagues = StartLeagues();
    leagues.GetTopLeagues(Scores());
    // The same question twice on purpose: identical requests must not be merged, nor one reply
    // handed to both callbacks.
    leagues.GetTopLeagues(Scores());
    leagues.GetLeagueData(Users(), 0);
    ASSERT_TRUE(PumpLog(3));
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    // Each answered once (replies may cross); no league joined yet, so no members.
    std::sort(log.begin(), log.end());
    // The two "ok 3 60" lines are the top lists with three leagues each, and "ok 0 60" is the
    // member list. Sorting puts the 0 first.
    EXPECT_EQ(log, (std::vector<std::string>{"ok 0 60", "ok 3 60", "ok 3 60"}));
}

TEST_F(LeaguesServiceTest, WhatThePlayerReportsReadsBackThroughEveryList) {
    LeaguesService_Orbwire& leagues = StartLeagues();
    constexpr uint32_t kClock = 1800000000;
    // Fixes the service's time, so the timestamps in the lists below can be compared exactly.
    standin->Control("{\"clock\":" + std::to_string(kClock) + "}");
    leagues.GetUserLeague(Text(), 0);
    leagues.GetRecommendedLeague(Text());
    ASSERT_TRUE(PumpLog(2));
    std::sort(log.begin(), log.end());                               // replies may cross
    EXPECT_EQ(log, (std::vector<std::string>{"ok ", "ok Garage"}));  // the first of the least joined
    EXPECT_STREQ(StoredLeague(), "");

    // One at a time: the score counts for the league joined before it.
    leagues.JoinLeague(Join(), "Club", 0);
    // The two lines logged above plus the event and delegate of the join make four. The next two
    // steps add one line each.
    ASSERT_TRUE(PumpLog(4));
    leagues.UpdateUser(Done(), "drums", 0);
    ASSERT_TRUE(PumpLog(5));
    leagues.UpdateLeagueScore(Done(), 500, "song:1", 0);
    ASSERT_TRUE(PumpLog(6));
    SlotUser(0)->BeginTransaction();
    // A wrong id is stored on purpose. The request below has to report league-Club from the
    // service and write it back over this value, which shows that the stored copy is not what gets
    // answered.
    SlotUser(0)->SetUserData("leagues", "leagueID", "stale");
    SlotUser(0)->EndTransaction();
    log.clear();
    leagues.GetUserLeague(Text(), 0);
    ASSERT_TRUE(PumpLog(1));
    EXPECT_EQ(log, std::vector<std::string>{"ok league-Club"});
    EXPECT_STREQ(StoredLeague(), "league-Club");

    const std::string me = LibraryUserOf(0)->GetOrbwireID();
    const std::string name = LibraryUserOf(0)->GetDisplayName();
    // The expected line in the format of OnUsers. User info and league data should give the same
    // one, since the player is the only member with a record.
    const std::string record =
        "user " + me + " " + name + " meta=drums today=500/song:1@" + std::to_string(kClock);
    struct Case {
        const char* what;
        std::function<void()> ask;
        std::string delegate;
        std::vector<std::string> entries;
    };
    // The ask functions hold the service by reference and run later in the loop, so both have to
    // stay in this scope. User info alone has a ttl of 0; the other lists have 60.
    const Case cases[] = {
        {"user info", [&] { leagues.GetUserInfo(Users(), 0); }, "ok 1 0", {record}},
        {"league data", [&] { leagues.GetLeagueData(Users(), 0); }, "ok 1 60", {record}},
        {"activity",
         [&] { leagues.GetRecentActivity(Activity(), 0); },
         "ok 1 60",
         {"activity " + name + " league-Club 500 global@" + std::to_string(kClock)}},
        // Sorted by score: the Club's standing 340 plus the player's 500.
        {"top leagues",
         [&] { leagues.GetTopLeagues(Scores()); },
         "ok 3 60",
         {"league Club 840", "league Garage 120", "league Arena 75"}},
    };
    for (const Case& c : cases) {
        log.clear();
        // Cleared along with the log, because each case compares its whole list and leftovers from
        // the one before would make it fail.
        entries.clear();
        c.ask();
        ASSERT_TRUE(PumpLog(1)) << c.what;
        EXPECT_EQ(log, std::vector<std::string>{c.delegate}) << c.what;
        EXPECT_EQ(entries, c.entries) << c.what;
    }
}

TEST_F(LeaguesServiceTest, RecentActivityAsksForTheStoredLeague) {
    LeaguesService_Orbwire& leagues = StartLeagues();
    leagues.GetRecentActivity(Activity(), 0);  // nothing stored yet: an empty id
    ASSERT_TRUE(PumpLog(1));
    leagues.JoinLeague(Join(), "Club", 0);
    // One activity line plus the event and delegate of the join. Waiting for all three makes sure
    // the new id is stored before the second request reads it.
    ASSERT_TRUE(PumpLog(3));
    leagues.GetRecentActivity(Activity(), 0);
    ASSERT_TRUE(PumpLog(4));
    Orbwire::Value answer;
    ASSERT_TRUE(answer.Parse(standin->Control("{\"log\":true}")));
    std::vector<std::string> asked;
    const Orbwire::Value* calls = answer.FindMember("log");
    // With no log in the answer the loop does not run, asked stays empty and the final comparison
    // fails, so a missing log cannot pass unnoticed.
    for (int32_t i = 0; calls != nullptr && i < calls->GetMemberCount(); ++i) {
        Orbwire::Value* call = const_cast<Orbwire::Value*>(calls)->GetMemberAt(i);
        const Orbwire::Value* method = call->FindMember("method");
        // The log also holds calls made by the join and other steps, so only the calls to this
        // method are picked out, in the order they were made.
        if (method == nullptr || std::string(method->AsString("")) != "getRecentActivity") continue;
        Orbwire::Value* params = call->GetMemberByString("params");
        asked.push_back(params->GetMemberCount() > 3 ? params->GetMemberAt(3)->AsString("") : "<none>");
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"", "league-Club"}));
}

}  // namespace
