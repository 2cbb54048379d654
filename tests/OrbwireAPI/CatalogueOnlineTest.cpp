// Friend leaderboards, asynchronous games and news against the stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "OrbwireAPI/Public/Async.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/News.h"
#include "OrbwireAPI/Public/User.h"
#include "support/OnlineFixture.h"
#include "support/ParsedJson.h"
#include "support/SignedFiles.h"

namespace Orbwire {
namespace {

using OrbwireTest::Parse;

// A null error pointer, which is how success arrives, is stored as "ok", so both outcomes sit in
// one list in order of arrival and a test can wait on its size.
struct BoardLog {
    std::vector<std::string> loads, submits;
};
// The pointer back to the log is a plain one because the log's object owns this listener through a
// RefPtr; a counted pointer back would close a cycle and neither would be freed. A test must
// therefore take the listener off its board before the events object goes.
class BoardSide : public IFriendLeaderboardListener {
public:
    explicit BoardSide(BoardLog* log) : log_(log) {}
    void OnFriendLeaderboardLoaded(const char* error, FriendLeaderboard*) override {
        log_->loads.push_back(error ? error : "ok");
    }
    BoardLog* log_;
};
class SubmitSide : public ILeaderboardProviderListener {
public:
    explicit SubmitSide(BoardLog* log) : log_(log) {}
    void OnScoreSubmitted(const char* error) override { log_->submits.push_back(error ? error : "ok"); }
    BoardLog* log_;
};
// Joins the log and its two listeners in one counted object. The BoardLog base is built before the
// members, so the "this" handed to the member initialisers already points to a finished log;
// holding the log as a later member instead would break that.
class BoardEvents : public RefCounted, public BoardLog {
public:
    RefPtr<BoardSide> board = new BoardSide(this);
    RefPtr<SubmitSide> provider = new SubmitSide(this);
};

// One callback, with "kind" telling which method ran. The ticket is the number the starting call
// wrote through its out pointer, so a test can pair an answer with the call that caused it.
struct AsyncEvent {
    std::string kind;
    int32_t ticket;
    int32_t code;
};
struct AsyncLog {
    std::vector<AsyncEvent> events;
    RefPtr<AsyncGames> created;
};
// Answers to calls made on an AsyncUser arrive here. They go into the same vector as those of
// AsyncGameSide, so an index into "events" is a position in the order of both listeners together.
class AsyncUserSide : public IAsyncUserListener {
public:
    explicit AsyncUserSide(AsyncLog* log) : log_(log) {}
    void OnLobbyPage(int32_t t, int32_t c) override { log_->events.push_back({"lobby", t, c}); }
    void OnUserMatchesListed(int32_t t, int32_t c) override { log_->events.push_back({"listed", t, c}); }
    void OnMatchCreated(int32_t t, int32_t c, AsyncGames* m) override {
        log_->events.push_back({"created", t, c});
        // The counted pointer keeps the match usable after the callback returns. It is overwritten
        // by a later creation, so a test that needs the match for longer takes its own RefPtr.
        log_->created = m;
    }
    void OnMatchDeleted(int32_t t, int32_t c, const char*) override {
        log_->events.push_back({"deleted", t, c});
    }
    AsyncLog* log_;
};
// Answers to calls made on a match, such as Join, Get, UpdateGameData, Start and InviteUser, all
// come as "updated". Two of them in a row can only be told apart by ticket or by the size of the
// list.
class AsyncGameSide : public IAsyncGamesListener {
public:
    explicit AsyncGameSide(AsyncLog* log) : log_(log) {}
    void OnMatchUpdated(int32_t t, int32_t c, AsyncGames*) override {
        log_->events.push_back({"updated", t, c});
    }
    AsyncLog* log_;
};
// Built like BoardEvents: the log base comes first, then the listeners that point to it. One
// instance can listen to several users and matches at once, which gives a single order of events
// across players.
class AsyncEvents : public RefCounted, public AsyncLog {
public:
    RefPtr<AsyncUserSide> user = new AsyncUserSide(this);
    RefPtr<AsyncGameSide> game = new AsyncGameSide(this);
};

struct NewsLog {
    std::vector<std::string> updates;
    // Starts at -1 so that a callback reporting a ttl of 0 can be told from no callback at all.
    int32_t lastTtl = -1;
    int pictures = 0;
};
class NewsSide : public INewsListener {
public:
    explicit NewsSide(NewsLog* log) : log_(log) {}
    void OnNewsUpdated(const char* error, News*, int32_t ttl) override {
        log_->updates.push_back(error ? error : "ok");
        log_->lastTtl = ttl;
    }
    NewsLog* log_;
};
// Counts changes instead of noting which item changed, so it is meant to listen to one item at a
// time.
class NewsItemSide : public INewsItemListener {
public:
    explicit NewsItemSide(NewsLog* log) : log_(log) {}
    void OnNewsItemChanged(NewsItem*) override { ++log_->pictures; }
    NewsLog* log_;
};
class NewsEvents : public RefCounted, public NewsLog {
public:
    RefPtr<NewsSide> news = new NewsSide(this);
    RefPtr<NewsItemSide> item = new NewsItemSide(this);
};

class CatalogueOnlineTest : public OrbwireTesting::OnlineFixture {
protected:
    void SetUp() override {
        // The base has to run first, since client_ is used on the next line and is not set up in
        // this class.
        OnlineFixture::SetUp();
        client_->Start();
        alice_ = MakeUser("alice");
        bob_ = MakeUser("bob");
    }
    // The users are released before the base tears down the client that made them. Left to the
    // destructor, they would go only after TearDown had finished.
    void TearDown() override {
        alice_.Reset();
        bob_.Reset();
        OnlineFixture::TearDown();
    }
    // The stand-in takes an unknown token as the caller's id.
    RefPtr<User> MakeUser(const char* id) {
        // Adopt takes over the reference that the call returns instead of adding one, so nothing
        // leaks. The tests do the same with other calls that hand out a reference, while results
        // such as GetEntry are used as plain pointers and belong to their container.
        RefPtr<User> user = RefPtr<User>::Adopt(client_->CreateUser());
        // EXPECT is needed here because a fatal ASSERT compiles only in functions returning void;
        // on failure the user is still returned.
        EXPECT_TRUE(user->SetAuthentication(id, id, false));
        return user;
    }
    void Control(const std::string& json) { ASSERT_NE(standin_->Control(json), ""); }
    // Shows what the service itself has stored, as opposed to what the client believes. The name
    // is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
    RefPtr<Value> ReadState(const char* name) {
        RefPtr<Value> answer = Parse(standin_->Control(std::string("{\"readState\":\"") + name + "\"}"));
        // FindMember points into "answer", which is released when this function returns, so the
        // state is put into a value of its own that the caller can keep.
        RefPtr<Value> state = RefPtr<Value>::Adopt(Value::Create());
        state->SetAsValue(answer->FindMember("state"));
        return state;
    }
    // Zero directly after a call shows that the call was answered locally. The cast lets the count
    // be compared with unsigned literals without a sign warning.
    size_t Pending() const { return static_cast<size_t>(client_->GetRequestQueue().GetCount()); }
    // Waits for the client's queue and for the host's own requests. A news callback can come while
    // pictures are still being fetched, so a test that looks at the files on disk needs both to be
    // idle.
    bool Settle() {
        return PumpUntil([&] { return Pending() == 0 && !host_->HasPendingRequests(); });
    }

    RefPtr<User> alice_;
    RefPtr<User> bob_;
};

// ---- leaderboards -------------------------------------------------------------

// Every object of a leaderboard list is an entry; an id that could name a
// file outside the pictures' folder gets no picture.
TEST_F(CatalogueOnlineTest, EveryObjectOfALeaderboardListIsAnEntry) {
    // Builds the same "day" board from whichever provider it is given, so the first call can yield
    // the cache path and the second can read the file written there.
    const auto board = [&](LeaderboardProvider& provider) {
        provider.LoadLeaderboards(*Parse(R"([{"referenceId":"fans"}])"));
        return RefPtr<FriendLeaderboard>::Adopt(
            RefPtr<Leaderboard>::Adopt(provider.GetLeaderboard("fans"))
                ->GetFriendLeaderboard(alice_.Get(), "day", false, false));
    };
    RefPtr<LeaderboardProvider> first = new LeaderboardProvider(client_.Get());
    // The board is wanted only for its path and is dropped at the end of the line; the file is
    // then written by hand, as if an earlier run had left it.
    RefPtr<DataFile> cache = new DataFile(client_.Get(), board(*first)->CachePath());
    // Four elements, three of them objects: the bare 5 is skipped, which gives entries 0 (Sly), 1
    // (Nobody, with neither id nor score) and 2 (ok).
    ASSERT_TRUE(cache->GetData()->Parse(
        R"([{"orbwireId":"../../x","displayName":"Sly","score":7},5,{"displayName":"Nobody"},)"
        R"({"orbwireId":"ok","score":3}])"));
    ASSERT_TRUE(cache->Save());
    // A new provider is needed because the first one's board was made before the file existed.
    RefPtr<LeaderboardProvider> second = new LeaderboardProvider(client_.Get());
    RefPtr<FriendLeaderboard> day = board(*second);
    ASSERT_TRUE(day->IsLoaded());
    ASSERT_EQ(day->GetEntryCount(), 3);
    RefPtr<FriendUser> sly = RefPtr<FriendUser>::Adopt(day->GetEntry(0)->GetUser());
    EXPECT_EQ(sly->GetDisplayName(), "Sly");
    // The odd id is kept exactly as it came; only the picture lookup refuses it.
    EXPECT_STREQ(sly->GetId("orbwireId"), "../../x");
    EXPECT_FALSE(sly->HasCachedProfilePicture());
    EXPECT_EQ(day->GetEntry(0)->GetScore(), 7);
    // A missing score reads as 0 and does not drop the entry.
    EXPECT_EQ(day->GetEntry(1)->GetScore(), 0);
    EXPECT_STREQ(RefPtr<FriendUser>::Adopt(day->GetEntry(2)->GetUser())->GetId("orbwireId"), "ok");
}

TEST_F(CatalogueOnlineTest, FriendLeaderboardSubmitGetAndCache) {
    RefPtr<LeaderboardProvider> boards =
        RefPtr<LeaderboardProvider>::Adopt(client_->GetLeaderboardProvider());
    boards->LoadLeaderboards(*Parse(R"([{"referenceId":"fans","leaderboardName":"Most fans"}])"));
    RefPtr<BoardEvents> events = new BoardEvents();
    // Submissions are reported to the provider's listener, loads to the board's own. Both fill one
    // log but separate lists, so the waits below do not disturb one another.
    boards->AddListener(events->provider.Get());
    RefPtr<Value> meta = Parse(R"({"band":"The Moors"})");
    boards->SubmitScoreFriendLeaderboard(alice_.Get(), "fans", 90, meta.Get());
    boards->SubmitScoreFriendLeaderboard(bob_.Get(), "fans", 120, nullptr);
    // Both scores must have reached the service before the board is asked for, or the list could
    // come back with fewer than two entries.
    ASSERT_TRUE(PumpUntil([&] { return events->submits.size() == 2; }));
    EXPECT_EQ(events->submits, (std::vector<std::string>{"ok", "ok"}));

    RefPtr<Leaderboard> fans = RefPtr<Leaderboard>::Adopt(boards->GetLeaderboard("fans"));
    ASSERT_TRUE(fans);
    EXPECT_STREQ(fans->GetName(), "Most fans");
    RefPtr<FriendLeaderboard> week =
        RefPtr<FriendLeaderboard>::Adopt(fans->GetFriendLeaderboard(alice_.Get(), "week", true, false));
    week->AddListener(events->board.Get());
    // The board has asked for its list on creation, but the answer comes only with pumping, so a
    // listener added after creation still hears it.
    EXPECT_FALSE(week->IsLoaded());
    ASSERT_TRUE(PumpUntil([&] { return events->loads.size() == 1; }));
    EXPECT_EQ(events->loads[0], "ok");
    ASSERT_EQ(week->GetEntryCount(), 2);
    // Highest score first: bob's 120 comes before alice's 90 although alice submitted first.
    EXPECT_EQ(week->GetEntry(0)->GetScore(), 120);
    EXPECT_STREQ(RefPtr<FriendUser>::Adopt(week->GetEntry(0)->GetUser())->GetId("orbwireId"), "bob");
    EXPECT_EQ(week->GetEntry(1)->GetMetaData()->ToJson(), meta->ToJson());
    // One past the last index gives null.
    EXPECT_EQ(week->GetEntry(2), nullptr);
    // Asking again for the same player and span gives the same object, not a copy. The temporary
    // Adopt releases the extra reference this call returned.
    EXPECT_EQ(RefPtr<FriendLeaderboard>::Adopt(fans->GetFriendLeaderboard(alice_.Get(), "week", false, false))
                  .Get(),
              week.Get());
    EXPECT_EQ(fans->GetFriendLeaderboard(nullptr, "week", false, false), nullptr);

    // A board made later reads the cache and is loaded without a request.
    const std::string cache = week->CachePath();
    // The file name joins the board id and the span: "fans" and "week" give "fans_week.json".
    EXPECT_NE(cache.find("/Leaderboards/fans_week.json"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(cache));
    // The first provider would hand back "week" itself, so only a separate provider shows that the
    // file is read.
    RefPtr<LeaderboardProvider> later = new LeaderboardProvider(client_.Get());
    later->LoadLeaderboards(*Parse(R"([{"referenceId":"fans"}])"));
    RefPtr<FriendLeaderboard> cached =
        RefPtr<FriendLeaderboard>::Adopt(RefPtr<Leaderboard>::Adopt(later->GetLeaderboard("fans"))
                                             ->GetFriendLeaderboard(alice_.Get(), "week", false, false));
    EXPECT_TRUE(cached->IsLoaded());
    EXPECT_EQ(cached->GetEntryCount(), 2);
    EXPECT_EQ(Pending(), 0u);

    // A failed refresh empties the entries but keeps the cache file.
    Control(R"({"nextError":"no board"})");
    week->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return events->loads.size() == 2; }));
    // The service's error text reaches the listener unchanged.
    EXPECT_EQ(events->loads[1], "no board");
    EXPECT_EQ(week->GetEntryCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(cache));
    week->RemoveListener(events->board.Get());
    boards->RemoveListener(events->provider.Get());
}

TEST_F(CatalogueOnlineTest, LeaderboardIdsThatClimbOutOfTheFolderWriteNoCache) {
    RefPtr<LeaderboardProvider> boards =
        RefPtr<LeaderboardProvider>::Adopt(client_->GetLeaderboardProvider());
    boards->LoadLeaderboards(*Parse(R"([{"referenceId":"../../escape"},{"referenceId":"ok"}])"));
    RefPtr<BoardEvents> events = new BoardEvents();
    // One bad part per round: first the board id climbs out with a normal span, then the span does
    // with a normal id. Both go into the file name, so both have to be checked.
    for (const auto& [id, span] : {std::pair{"../../escape", "week"}, std::pair{"ok", "/../x"}}) {
        RefPtr<FriendLeaderboard> board =
            RefPtr<FriendLeaderboard>::Adopt(RefPtr<Leaderboard>::Adopt(boards->GetLeaderboard(id))
                                                 ->GetFriendLeaderboard(alice_.Get(), span, true, true));
        board->AddListener(events->board.Get());
        // An empty path means that the board is not cached. It still loads from the service, as
        // the wait below shows.
        EXPECT_EQ(board->CachePath(), "");
        // The log carries over from the first round to the second, so the wait is for growth and
        // not for a fixed size.
        const size_t before = events->loads.size();
        ASSERT_TRUE(PumpUntil([&] { return events->loads.size() > before; }));
        EXPECT_TRUE(board->IsLoaded());
        board->RemoveListener(events->board.Get());
    }
    // The search runs over whole paths, folder_ included, so the test folder's own path must not
    // contain "escape".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
        EXPECT_EQ(entry.path().string().find("escape"), std::string::npos) << entry.path();
}

// ---- asynchronous games -------------------------------------------------------

TEST_F(CatalogueOnlineTest, LobbyCreateJoinFullMatchAndDelete) {
    RefPtr<AsyncProvider> provider = RefPtr<AsyncProvider>::Adopt(client_->GetAsyncProvider());
    RefPtr<AsyncUser> alice = RefPtr<AsyncUser>::Adopt(provider->GetAsyncUser(alice_.Get()));
    RefPtr<AsyncUser> bob = RefPtr<AsyncUser>::Adopt(provider->GetAsyncUser(bob_.Get()));
    // One log serves all three players, so the indexes below follow the order of the steps: 0
    // create, 1 browse, 2 bob's join, 3 carol's browse, 4 her refused join, and so on. An added
    // step shifts all later numbers.
    RefPtr<AsyncEvents> events = new AsyncEvents();
    alice->AddListener(events->user.Get());
    bob->AddListener(events->user.Get());

    int32_t ticket = 0;
    alice->CreateMatch("gig", 2, &ticket);
    ASSERT_TRUE(PumpUntil([&] { return !events->events.empty(); }));
    EXPECT_EQ(events->events[0].ticket, ticket);
    EXPECT_EQ(events->events[0].code, kAsyncDone);
    ASSERT_TRUE(events->created);
    RefPtr<AsyncGames> mine = events->created;
    EXPECT_TRUE(mine->IsOwner());
    EXPECT_EQ(alice->GetUserMatchCount(), 1);

    bob->BrowseLobby("gig", &ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 2; }));
    EXPECT_EQ(events->events[1].code, kAsyncDone);
    ASSERT_EQ(bob->GetLobbyMatchCount(), 1);
    // This is bob's own object for the match alice made. Ownership is judged for the player the
    // object belongs to, hence true on "mine" and false here.
    RefPtr<AsyncGames> seen = RefPtr<AsyncGames>::Adopt(bob->GetLobbyMatch(0));
    EXPECT_FALSE(seen->IsOwner());
    // Join answers to the match's listeners and not to the user's, so without this line the wait
    // below would run out.
    seen->AddListener(events->game.Get());
    seen->Join(&ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 3; }));
    EXPECT_EQ(events->events[2].code, kAsyncDone);
    EXPECT_EQ(seen->GetUserCount(), 2);
    EXPECT_EQ(seen->GetMatchUser(2), nullptr);

    // A third player finds it full.
    RefPtr<User> carol = MakeUser("carol");
    RefPtr<AsyncUser> carolAsync = RefPtr<AsyncUser>::Adopt(provider->GetAsyncUser(carol.Get()));
    carolAsync->AddListener(events->user.Get());
    carolAsync->BrowseLobby("gig", &ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 4; }));
    // The full match is still listed in the lobby, so the refusal has to come from Join itself.
    RefPtr<AsyncGames> late = RefPtr<AsyncGames>::Adopt(carolAsync->GetLobbyMatch(0));
    late->AddListener(events->game.Get());
    late->Join(&ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 5; }));
    EXPECT_EQ(events->events[4].ticket, ticket);
    // The match was created for two users, and alice and bob fill it. The refusal has a code of
    // its own, unlike the "busy" error further down.
    EXPECT_EQ(events->events[4].code, kAsyncMatchFull);

    // Another error text is a plain failure; deleting someone else's match asks nothing.
    late->Get(&ticket);  // refresh, so the key is current
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 6; }));
    Control(R"({"nextError":"busy"})");
    late->Join(&ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 7; }));
    EXPECT_EQ(events->events[6].code, kAsyncServiceError);
    carolAsync->DeleteMatch(late->GetMatchId(), &ticket);
    // No pumping comes before this check: the callback has already run inside DeleteMatch, because
    // carol does not own the match and no request is made.
    ASSERT_EQ(events->events.size(), 8u);
    EXPECT_EQ(events->events[7].code, kAsyncNothingToDo);
    EXPECT_EQ(Pending(), 0u);

    alice->DeleteMatch(mine->GetMatchId(), &ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 9; }));
    EXPECT_EQ(events->events[8].code, kAsyncDone);
    EXPECT_EQ(alice->GetUserMatchCount(), 0);
    EXPECT_EQ(ReadState("matches")->GetMemberCount(), 0);

    // The listeners point into the log without owning it, so they come off all matches and users
    // before "events" is released.
    for (AsyncGames* m : {seen.Get(), late.Get()}) m->RemoveListener(events->game.Get());
    for (AsyncUser* u : {alice.Get(), bob.Get(), carolAsync.Get()}) u->RemoveListener(events->user.Get());
}

TEST_F(CatalogueOnlineTest, LobbyPagesFollowTheServiceKeyAndStopAtItsEnd) {
    // 120 matches of one type, 3 of another, straight into the stand-in.
    std::string matches = "{";
    // m000 to m119 are "gig", m120 to m122 are "tour". The zero padding makes text order equal to
    // number order, so the first match of a page can be predicted.
    for (int i = 0; i < 123; ++i) {
        // A formatted entry takes about 140 characters. Longer fields must still fit into the 200,
        // since snprintf would cut the entry off and leave broken JSON.
        char entry[200];
        std::snprintf(
            entry, sizeof entry,
            R"(%s"m%03d":{"matchId":"m%03d","gameType":"%s","owner":"x","users":["x"],"maxUsers":4,)"
            R"("lobbyOrInProgress":"lobby","data":{},"meta":{},"crc":0})",
            i == 0 ? "" : ",", i, i, i < 120 ? "gig" : "tour");
        matches += entry;
    }
    // The first closing brace ends the list of matches, the second ends the command.
    Control("{\"matches\":" + matches + "}}");
    RefPtr<AsyncProvider> provider = RefPtr<AsyncProvider>::Adopt(client_->GetAsyncProvider());
    RefPtr<AsyncUser> bob = RefPtr<AsyncUser>::Adopt(provider->GetAsyncUser(bob_.Get()));
    RefPtr<AsyncEvents> events = new AsyncEvents();
    bob->AddListener(events->user.Get());
    // A size above the limit is accepted but held to 50, so the 120 matches come as pages of 50,
    // 50 and 20.
    EXPECT_TRUE(bob->SetLobbyPageSize(80));
    EXPECT_EQ(bob->GetPageSize(), 50u);

    int32_t ticket = 0;
    bob->NextLobbyPage(&ticket);
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].code, kAsyncNothingToDo) << "no lobby yet";

    // Runs one page move and returns the code of its answer. The log size is taken before the
    // move, because a move that needs no request may answer inside the call; taking it afterwards
    // would miss that event and wait for another.
    const auto step = [&](void (AsyncUser::*move)(int32_t*)) {
        const size_t before = events->events.size();
        (bob.Get()->*move)(&ticket);
        EXPECT_TRUE(PumpUntil([&] { return events->events.size() > before && Pending() == 0; }));
        return events->events.back().code;
    };
    bob->BrowseLobby("gig", &ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 2; }));
    EXPECT_EQ(bob->GetLobbyMatchCount(), 50);
    EXPECT_EQ(step(&AsyncUser::NextLobbyPage), kAsyncDone);
    EXPECT_EQ(bob->GetLobbyMatchCount(), 50);
    // The second page starts at index 50 of the sorted ids, so it replaces the first page and does
    // not extend it.
    EXPECT_STREQ(RefPtr<AsyncGames>::Adopt(bob->GetLobbyMatch(0))->GetMatchId(), "m050");
    EXPECT_EQ(step(&AsyncUser::NextLobbyPage), kAsyncDone);
    // Pages count from 1. The third holds what is left: 120 - 100 = 20, and none of the "tour"
    // matches.
    EXPECT_EQ(bob->GetPage(), 3u);
    EXPECT_EQ(bob->GetLobbyMatchCount(), 20);
    EXPECT_TRUE(bob->GetLobbyKey().IsNull()) << "the last page carries no key";
    EXPECT_EQ(bob->GetLobbyMatch(20), nullptr);

    // Past the end: no request, the page stays.
    const size_t requestsBefore =
        Parse(standin_->Control(R"({"log":true})"))->FindMember("log")->GetMemberCount();
    EXPECT_EQ(step(&AsyncUser::NextLobbyPage), kAsyncDone);
    EXPECT_EQ(bob->GetPage(), 3u);
    EXPECT_EQ(Parse(standin_->Control(R"({"log":true})"))->FindMember("log")->GetMemberCount(),
              requestsBefore);
    // Going back works from the last page although that page has no key of its own.
    EXPECT_EQ(step(&AsyncUser::PreviousLobbyPage), kAsyncDone);
    EXPECT_EQ(bob->GetPage(), 2u);
    EXPECT_EQ(bob->GetLobbyMatchCount(), 50);
    bob->RemoveListener(events->user.Get());
}

TEST_F(CatalogueOnlineTest, GameDataTravelsAsTheJournalAndTheServiceReplaysIt) {
    RefPtr<AsyncProvider> provider = RefPtr<AsyncProvider>::Adopt(client_->GetAsyncProvider());
    RefPtr<AsyncUser> alice = RefPtr<AsyncUser>::Adopt(provider->GetAsyncUser(alice_.Get()));
    RefPtr<AsyncEvents> events = new AsyncEvents();
    alice->AddListener(events->user.Get());
    int32_t ticket = 0;
    alice->CreateMatch("duel", 2, &ticket);
    ASSERT_TRUE(PumpUntil([&] { return static_cast<bool>(events->created); }));
    RefPtr<AsyncGames> match = events->created;
    match->AddListener(events->game.Get());
    RefPtr<LocalDataStore> store = RefPtr<LocalDataStore>::Adopt(match->GetMatchData());
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    // The match was created without data, and the slot for "turn" can still be set. The change is
    // made in the local store first and reaches the service only with UpdateGameData.
    ASSERT_TRUE(store->SetInt(data->GetMemberByString("turn"), SetKind::kIfUnchanged, 3));
    match->UpdateGameData(&ticket);
    // Waiting for the kind is enough here, as the only event so far is "created".
    ASSERT_TRUE(PumpUntil([&] { return events->events.back().kind == "updated"; }));
    EXPECT_EQ(events->events.back().code, kAsyncDone);
    EXPECT_EQ(match->GetRevision(), 1u);
    // Once the answer has been taken in, no sent changes are left waiting.
    EXPECT_TRUE(store->GetInFlight().IsNull());
    RefPtr<Value> stored = ReadState("matches");
    // Read from the service's side: it reached the same data as the client by applying the change
    // it was sent.
    EXPECT_EQ(stored->GetMemberAt(0)->FindMember("data")->ToJson(), R"({"turn":3})");
    data = RefPtr<Value>::Adopt(store->GetData());
    EXPECT_EQ(data->ToJson(), R"({"turn":3})");

    match->Start(&ticket);
    // The last event is already an "updated", so waiting for the kind would return at once. The
    // new ticket marks the answer to this very call.
    ASSERT_TRUE(PumpUntil([&] { return events->events.back().ticket == ticket; }));
    EXPECT_EQ(match->GetState(), static_cast<int32_t>(AsyncMatchState::kInProgress));
    match->InviteUser("bob", &ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.back().ticket == ticket; }));
    ASSERT_EQ(match->GetInvitedUserCount(), 1);
    EXPECT_STREQ(RefPtr<FriendUser>::Adopt(match->GetInvitedUser(0))->GetId("orbwireId"), "bob");
    EXPECT_EQ(match->GetInvitedUser(1), nullptr);
    match->RemoveListener(events->game.Get());
    alice->RemoveListener(events->user.Get());
}

TEST_F(CatalogueOnlineTest, MalformedRepliesAreReportedNotTrusted) {
    RefPtr<AsyncUser> alice = RefPtr<AsyncUser>::Adopt(
        RefPtr<AsyncProvider>::Adopt(client_->GetAsyncProvider())->GetAsyncUser(alice_.Get()));
    RefPtr<AsyncEvents> events = new AsyncEvents();
    alice->AddListener(events->user.Get());
    int32_t ticket = 0;
    // A bare number where a match object is expected. It must end as an error code, with no match
    // object and no entry in the user's list.
    Control(R"({"nextResult":5})");
    alice->CreateMatch("gig", 2, &ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 1; }));
    EXPECT_EQ(events->events[0].code, kAsyncMalformedReply);
    EXPECT_FALSE(events->created);
    EXPECT_EQ(alice->GetUserMatchCount(), 0);

    // A lobby page far beyond the page size, with items of every type.
    std::string items = "[1,null,\"x\",{\"matchId\":7},{\"matchId\":\"hostile\",\"users\":\"x\"}";
    // Ten thousand valid matches follow the five odd items, so the reply is about two hundred
    // times the page size.
    for (int i = 0; i < 10000; ++i)
        items += ",{\"matchId\":\"m" + std::to_string(i) + "\",\"gameType\":\"gig\"}";
    items += "]";
    Control(R"({"nextResult":{"items":)" + items + "}}");
    alice->BrowseLobby("gig", &ticket);
    ASSERT_TRUE(PumpUntil([&] { return events->events.size() == 2; }));
    EXPECT_EQ(events->events[1].code, kAsyncDone);
    // The count is held to the page size, yet a search by id still finds "m9999", which lies far
    // beyond the first 50.
    EXPECT_EQ(alice->GetLobbyMatchCount(), 50);
    RefPtr<AsyncGames> hostile = RefPtr<AsyncGames>::Adopt(alice->FindLobbyMatch("hostile"));
    ASSERT_TRUE(hostile);
    // "users" is a string in this item; it counts as an empty list and the match itself is kept.
    EXPECT_EQ(hostile->GetUserCount(), 0);
    EXPECT_TRUE(RefPtr<AsyncGames>::Adopt(alice->FindLobbyMatch("m9999")));
    alice->RemoveListener(events->user.Get());
    // Matches only looked at leave no file behind when they go.
    hostile.Reset();
    alice.Reset();
    RefPtr<AsyncProvider>::Adopt(client_->GetAsyncProvider())->RemoveAsyncUser(alice_.Get());
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ + "/save"))
        files += entry.is_regular_file() ? 1 : 0;
    // The bound leaves room for the few files that other parts write, but is far below the 10,000
    // matches that were received.
    EXPECT_LT(files, 50u);

    // Match members of the wrong types read as their defaults; a numeric
    // user id is its number text, and a null or object one is empty.
    RefPtr<AsyncGames> match = new AsyncGames(client_.Get(), alice_.Get(), "m1");
    match->Fill(*Parse(R"({"users":[1,null,{},"ok"],"invitedUsers":"x","userCount":-4,"revision":"r",
                          "lobbyOrInProgress":5,"owner":[],"data":7})"));
    // The count comes from the four elements of "users", not from the "userCount" of -4.
    EXPECT_EQ(match->GetUserCount(), 4);
    EXPECT_STREQ(RefPtr<FriendUser>::Adopt(match->GetMatchUser(0))->GetId("orbwireId"), "1");
    EXPECT_STREQ(RefPtr<FriendUser>::Adopt(match->GetMatchUser(1))->GetId("orbwireId"), "");
    EXPECT_STREQ(RefPtr<FriendUser>::Adopt(match->GetMatchUser(2))->GetId("orbwireId"), "");
    EXPECT_EQ(match->GetInvitedUserCount(), 0);
    EXPECT_EQ(match->GetState(), 1);
    EXPECT_FALSE(match->IsOwner());

    // A leaderboard answer that is not a list.
    RefPtr<LeaderboardProvider> boards =
        RefPtr<LeaderboardProvider>::Adopt(client_->GetLeaderboardProvider());
    boards->LoadLeaderboards(*Parse(R"([{"referenceId":"fans"}])"));
    RefPtr<BoardEvents> boardEvents = new BoardEvents();
    // Set before the board is made, because making it with these arguments already sends the
    // request.
    Control(R"({"nextResult":{"entries":[]}})");
    RefPtr<FriendLeaderboard> week =
        RefPtr<FriendLeaderboard>::Adopt(RefPtr<Leaderboard>::Adopt(boards->GetLeaderboard("fans"))
                                             ->GetFriendLeaderboard(bob_.Get(), "week", true, false));
    week->AddListener(boardEvents->board.Get());
    ASSERT_TRUE(PumpUntil([&] { return !boardEvents->loads.empty(); }));
    // The reply is an object where a list is expected. The board reports an error and counts as
    // loaded with no entries, and nothing is written to the cache, so a later run does not read
    // the bad answer back.
    EXPECT_EQ(boardEvents->loads[0], "internal server error");
    EXPECT_TRUE(week->IsLoaded());
    EXPECT_EQ(week->GetEntryCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(week->CachePath()));
    week->RemoveListener(boardEvents->board.Get());
}

// ---- news ---------------------------------------------------------------------

TEST_F(CatalogueOnlineTest, NewsSyncMarkReadAndCachedReload) {
    std::filesystem::create_directories(standin_->GetStateFolder() + "/pictures");
    OrbwireTesting::WriteBytes(standin_->GetStateFolder() + "/pictures/poster.png", "PNG!");
    OrbwireTesting::WriteBytes(standin_->GetStateFolder() + "/pictures/orphan.png", "PNG?");
    // Six items, of which three survive: the two without an id are dropped, and so is the second
    // "a", although its date of 999 is the newest. The first item with an id wins, which is why
    // "a" keeps the title "Old" and the date 100.
    Control(R"({"news":{"hash":"h1","ttl":600,"news":[
        {"type":"IMAGE","content":{"image":"pictures/orphan.png"}},
        {"id":"a","title":"Old","type":"TEXT","published":100,"expires":4102444800,
         "content":{"text":"hello","linkRegions":[{"x":0,"y":0,"width":10,"height":10,"link":"tunemoor://a"},5]}},
        {"id":"b","title":"New","type":"IMAGE","published":300,"content":{"image":"pictures/poster.png"}},
        {"id":"a","title":"Duplicate","type":"TEXT","published":999},
        {"title":"No id","type":"TEXT"},
        {"id":"c","type":"VIDEO","published":200}]}})");
    RefPtr<NewsProvider> provider = RefPtr<NewsProvider>::Adopt(client_->GetNewsProvider());
    RefPtr<News> news = RefPtr<News>::Adopt(provider->GetNews(alice_.Get()));
    RefPtr<NewsEvents> events = new NewsEvents();
    news->AddListener(events->news.Get());

    // Nothing has been synced yet, so there is no file to read. The failure is reported inside the
    // call, without pumping.
    news->LoadCachedNews();
    EXPECT_EQ(events->updates, (std::vector<std::string>{"failed to load cached news"}));

    news->SyncNews();
    ASSERT_TRUE(PumpUntil([&] { return events->updates.size() == 2; }));
    EXPECT_EQ(events->updates[1], "ok");
    EXPECT_EQ(events->lastTtl, 600);
    ASSERT_EQ(news->GetItemCount(), 3);
    std::vector<std::string> order;
    for (int32_t i = 0; i < 3; ++i) order.push_back(RefPtr<NewsItem>::Adopt(news->GetItem(i))->GetId());
    // Newest first by "published": b with 300, c with 200, a with 100.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
    RefPtr<NewsItem> a = RefPtr<NewsItem>::Adopt(news->GetItem(2));
    EXPECT_STREQ(a->GetTitle(), "Old");
    // 4102444800 is above 2147483647, the largest signed 32-bit number, so the value must pass
    // through 64-bit types all the way.
    EXPECT_EQ(a->GetExpires(), 4102444800LL) << "a date past 2038 keeps its value";
    // The region starts at 0 and is 10 wide, so x runs from 0 up to but not including 10: 5 hits
    // and 10 misses. The bare 5 in the list of regions is dropped, leaving a count of 1.
    EXPECT_STREQ(a->GetLinkAt(5, 5), "tunemoor://a");
    EXPECT_EQ(a->GetLinkAt(10, 5), nullptr) << "edges are outside";
    EXPECT_EQ(a->GetLinkRegionCount(), 1);
    // "VIDEO" is not a known type; the item is kept with type 0.
    EXPECT_EQ(RefPtr<NewsItem>::Adopt(news->GetItem(1))->GetType(), 0);

    RefPtr<NewsItem> b = RefPtr<NewsItem>::Adopt(news->GetItem(0));
    b->AddListener(events->item.Get());
    // The sync has already asked for the picture. The listener is added before any further
    // pumping, so it hears the one change that the arrival brings.
    EXPECT_TRUE(b->IsImageRequested());
    ASSERT_TRUE(PumpUntil([&] { return b->IsImageReady(); }));
    EXPECT_EQ(events->pictures, 1);
    // For an image item GetText gives the path of the downloaded file.
    EXPECT_EQ(OrbwireTesting::ReadBytes(b->GetText()), "PNG!");
    b->RemoveListener(events->item.Get());
    // An item left out for want of an id has asked for its image all the same.
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder_ + "/save/ota/orphan.png"); }));

    a->MarkRead();
    EXPECT_EQ(news->GetReadCount(), 1);
    // A second DataFile on the same path reads what is on disk, so the checks below show that
    // MarkRead saves at once and not only in memory.
    RefPtr<DataFile> cache = new DataFile(client_.Get(), news->CachePath());
    ASSERT_TRUE(cache->Load());
    EXPECT_NE(cache->GetData()->ToJson().find(R"("id":"a","title":"Old","type":"TEXT","published":100,)"
                                              R"("expires":4102444800,)"),
              std::string::npos);
    EXPECT_NE(cache->GetData()->ToJson().find(R"("read":true)"), std::string::npos);

    // The next sync sends the read id; the same hash brings no list but keeps the items.
    news->SyncNews();
    ASSERT_TRUE(PumpUntil([&] { return events->updates.size() == 3; }));
    EXPECT_EQ(news->GetItemCount(), 3);
    EXPECT_EQ(ReadState("newsRead")->FindMember("alice")->ToJson(), R"({"a":true})");

    // A fresh news object of another provider reloads the cache with the read mark.
    RefPtr<NewsProvider> other = new NewsProvider(client_.Get());
    RefPtr<News> reloaded = RefPtr<News>::Adopt(other->GetNews(alice_.Get()));
    reloaded->AddListener(events->news.Get());
    reloaded->LoadCachedNews();
    EXPECT_EQ(events->updates.back(), "ok");
    EXPECT_EQ(reloaded->GetItemCount(), 3);
    EXPECT_EQ(reloaded->GetReadCount(), 1);
    EXPECT_EQ(reloaded->GetHash(), "h1");
    // Taken off here so that the fifth update below can only come from "news".
    reloaded->RemoveListener(events->news.Get());

    // An item held across a reload of its news still marks its id read there.
    news->LoadCachedNews();
    ASSERT_EQ(events->updates.size(), 5u);
    b->MarkRead();
    ASSERT_TRUE(cache->Load());
    const std::string saved = cache->GetData()->ToJson();
    size_t marks = 0;
    for (size_t at = saved.find(R"("read":true)"); at != std::string::npos;
         at = saved.find(R"("read":true)", at + 1))
        ++marks;
    // One mark for "a" from before and one for "b". The item "b" comes from the list before the
    // reload, so its mark was carried over by id.
    EXPECT_EQ(marks, 2u) << saved;

    Control(R"({"nextError":"invalid token"})");
    news->SyncNews();
    ASSERT_TRUE(PumpUntil([&] { return events->updates.size() == 6; }));
    // A refused token is reported with a general text and not with the service's own. The items
    // stay as they were, but the user's token is cleared, so alice would have to sign in again.
    EXPECT_EQ(events->updates.back(), "response failed");
    EXPECT_EQ(news->GetItemCount(), 3);
    EXPECT_EQ(alice_->GetAuthToken(), nullptr);
    news->RemoveListener(events->news.Get());
}

// Every read mark, from the saved list or from the service's "readNews",
// marks its item and is written back into "news.json" (a "read" of false
// too: any boolean marks the item).
TEST_F(CatalogueOnlineTest, ReadMarksOfALongListReachTheItemsAndTheSavedList) {
    RefPtr<News> news =
        RefPtr<News>::Adopt(RefPtr<NewsProvider>::Adopt(client_->GetNewsProvider())->GetNews(bob_.Get()));
    constexpr int kItems = 90;
    std::string items = "[";
    // Dates run from 0 to 30 and repeat, so many items share one. Read marks go to the multiples
    // of 3, from n0 to n87, which makes 30, and n1 carries the "read" of false, which makes 31.
    for (int i = 0; i < kItems; ++i) {
        items += (i ? ",{\"id\":\"n" : "{\"id\":\"n") + std::to_string(i) +
                 "\",\"type\":\"TEXT\",\"published\":" + std::to_string(i % 31) +
                 (i == 1       ? ",\"read\":false"
                  : i % 3 == 0 ? ",\"read\":true"
                               : "") +
                 "}";
    }
    items += "]";
    // Straight into the cache: the list itself is what is tested, not the wire.
    RefPtr<DataFile> cache = new DataFile(client_.Get(), news->CachePath());
    ASSERT_TRUE(cache->GetData()->Parse(R"({"hash":"big","news":)" + items + "}"));
    ASSERT_TRUE(cache->Save());
    // Loads the file afresh on each call and counts the marks in its text. The check for
    // "read":false shows that n1's mark was rewritten as true and not merely counted in memory.
    const auto savedMarks = [&] {
        EXPECT_TRUE(cache->Load());
        const std::string saved = cache->GetData()->ToJson();
        EXPECT_EQ(saved.find(R"("read":false)"), std::string::npos);
        size_t marks = 0;
        for (size_t at = saved.find(R"("read":true)"); at != std::string::npos;
             at = saved.find(R"("read":true)", at + 1))
            ++marks;
        return marks;
    };
    // The list is sorted by date, so an index says nothing about the id. An unknown id gives an
    // empty pointer, which the callers below do not test for, so they must ask for ids from the
    // built list.
    const auto itemOf = [](News& list, const std::string& id) {
        for (int32_t i = 0; i < list.GetItemCount(); ++i) {
            RefPtr<NewsItem> item = RefPtr<NewsItem>::Adopt(list.GetItem(i));
            if (id == item->GetId()) return item;
        }
        return RefPtr<NewsItem>();
    };
    RefPtr<NewsEvents> events = new NewsEvents();
    news->AddListener(events->news.Get());
    news->LoadCachedNews();
    ASSERT_EQ(events->updates.size(), 1u);
    EXPECT_EQ(events->updates[0], "ok");
    EXPECT_EQ(news->GetItemCount(), kItems);
    EXPECT_TRUE(itemOf(*news, "n1")->IsRead());
    // 90 / 3 + 1 = 31.
    EXPECT_EQ(news->GetReadCount(), kItems / 3 + 1);
    EXPECT_EQ(RefPtr<NewsItem>::Adopt(news->GetItem(0))->GetPublished(), 30);
    EXPECT_EQ(savedMarks(), static_cast<size_t>(kItems / 3 + 1));

    // Another device's read (here a second news object of the same player)
    // reaches this list through the service's "readNews".
    Control(R"({"news":{"hash":"big","news":[]}})");
    RefPtr<NewsProvider> elsewhere = new NewsProvider(client_.Get());
    RefPtr<News> other = RefPtr<News>::Adopt(elsewhere->GetNews(bob_.Get()));
    other->LoadCachedNews();
    // 88 is not a multiple of 3, so n88 starts out unread. The mark changes the other object's
    // list and the saved file, but not the items that "news" holds in memory.
    itemOf(*other, "n88")->MarkRead();
    // Added only after LoadCachedNews, so that load is not logged and the sync becomes update
    // number 2.
    other->AddListener(events->news.Get());
    other->SyncNews();
    ASSERT_TRUE(PumpUntil([&] { return events->updates.size() == 2; }));
    other->RemoveListener(events->news.Get());
    // Held across the sync to show that the mark reaches the existing item object and does not
    // need a rebuilt list.
    RefPtr<NewsItem> unread = itemOf(*news, "n88");
    ASSERT_FALSE(unread->IsRead());
    news->SyncNews();
    ASSERT_TRUE(PumpUntil([&] { return events->updates.size() == 3; }));
    EXPECT_EQ(events->updates[2], "ok");
    EXPECT_TRUE(unread->IsRead());
    EXPECT_EQ(news->GetReadCount(), kItems / 3 + 2);
    // 32 now: the 31 from before and n88.
    EXPECT_EQ(savedMarks(), static_cast<size_t>(kItems / 3 + 2));
    news->RemoveListener(events->news.Get());
}

TEST_F(CatalogueOnlineTest, NewsPicturesWithHostileNamesStayInsideOta) {
    // Two ways to climb out: slashes hidden by percent encoding in a relative name, and plain
    // parent steps in a full address.
    Control(
        R"({"news":{"hash":"h","news":[{"id":"x","type":"IMAGE","content":{"image":"pictures/..%2F..%2Fescape"}},
        {"id":"y","type":"IMAGE","content":{"image":"http://127.0.0.1:1/../../escape"}}]}})");
    RefPtr<News> news =
        RefPtr<News>::Adopt(RefPtr<NewsProvider>::Adopt(client_->GetNewsProvider())->GetNews(bob_.Get()));
    RefPtr<NewsEvents> events = new NewsEvents();
    news->AddListener(events->news.Get());
    news->SyncNews();
    ASSERT_TRUE(PumpUntil([&] { return !events->updates.empty(); }));
    // The list is reported before its pictures are done, so the folder is searched only after all
    // requests have ended, failed ones included.
    ASSERT_TRUE(Settle());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ + "/save"))
        EXPECT_EQ(entry.path().filename().string().find("escape"), std::string::npos) << entry.path();
    news->RemoveListener(events->news.Get());
}

}  // namespace
}  // namespace Orbwire
