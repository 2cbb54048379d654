// Asynchronous-match records against the stand-in: records of a user, match
// records deleted by the replies that drop them, and request answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/users/UserStore.h"
#include "providers/Provider_Orbwire/AsyncService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

struct AsyncAnswers {
    void Status(int32_t code) { codes.push_back(code); }
    void Match(int32_t code, AsyncMatch_Orbwire* record) {
        codes.push_back(code);
        records.push_back(record);
    }
    AsyncStatusCallback StatusCallback() { return AsyncStatusCallback(this, &AsyncAnswers::Status); }
    AsyncMatchCallback MatchCallback() { return AsyncMatchCallback(this, &AsyncAnswers::Match); }
    std::vector<int32_t> codes;
    std::vector<AsyncMatch_Orbwire*> records;
};

class AsyncServiceTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        StartOnline(2);
        ASSERT_TRUE(Pump(
            [&] { return LibraryUserOf(0) != nullptr && LibraryUserOf(1) != nullptr && SlotsLoggedIn(2); }));
        user = SlotUser(0);
        service = GetOrbwireProvider()->GetAsyncService();
        ASSERT_NE(service, nullptr);
    }
    bool Wait(const AsyncAnswers& answers, size_t count) {
        return Pump([&] { return answers.codes.size() >= count; });
    }

    AsyncService_Orbwire* service = nullptr;
    Gantry::User* user = nullptr;
};

TEST_F(AsyncServiceTest, TheEngineInterfaceHandsOutTheSameRecords) {
    auto* registered = Gantry::ServiceManager::GetInstance().GetService<Gantry::IAsyncService>();
    ASSERT_NE(registered, nullptr);
    Gantry::IAsyncUser* record = registered->GetUser(user);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, service->GetUser(user));
    EXPECT_EQ(registered->GetUser(nullptr), nullptr);
}

// A user's record stays with the service, even once the store removed the
// user (the store keeps removed users until it goes, after the providers),
// and a request it had out is still answered.
TEST_F(AsyncServiceTest, RecordsAreKeptPerUserForTheServicesLife) {
    AsyncUser_Orbwire* record = service->GetUser(user);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(service->GetUser(user), record);
    EXPECT_EQ(service->GetUser(nullptr), nullptr);
    Gantry::SmartPtr<Gantry::User> stranger(new Gantry::User());
    EXPECT_EQ(service->GetUser(stranger.Get()), nullptr);
    EXPECT_EQ(service->GetRecordCount(), 1u);
    // Any size goes to the library, which caps it and answers.
    EXPECT_TRUE(record->SetLobbyPageSize(0));
    EXPECT_TRUE(record->SetLobbyPageSize(20));

    Gantry::User* other = SlotUser(1);
    AsyncUser_Orbwire* otherRecord = service->GetUser(other);
    ASSERT_NE(otherRecord, nullptr);
    AsyncAnswers listed;
    otherRecord->ListMatches(listed.StatusCallback());
    Store().RemoveUser(other);
    EXPECT_EQ(service->GetUser(other), otherRecord);
    EXPECT_EQ(service->GetUser(user), record);
    EXPECT_EQ(service->GetRecordCount(), 2u);
    ASSERT_TRUE(Wait(listed, 1));
}

TEST_F(AsyncServiceTest, RepliesDeleteTheRecordsTheyDropAndTheirRequestsAnswerWithNoRecord) {
    AsyncUser_Orbwire* games = service->GetUser(user);
    ASSERT_NE(games, nullptr);
    AsyncAnswers deleted;
    games->DeleteMatch(nullptr, deleted.StatusCallback());
    EXPECT_EQ(deleted.codes, std::vector<int32_t>{kAsyncNothingToDo});

    AsyncAnswers created;
    games->CreateMatch("duel", 2, created.MatchCallback());
    ASSERT_TRUE(Wait(created, 1));
    ASSERT_EQ(created.codes[0], kAsyncDone);
    AsyncMatch_Orbwire* match = created.records[0];
    ASSERT_NE(match, nullptr);
    const std::string id = match->GetMatchId();
    EXPECT_EQ(games->FindMatch(id.c_str()), match);
    // The record stored under the match's id is the one answered.
    for (int32_t i = 0; i < games->GetMatchCount(); ++i)
        if (AsyncMatch_Orbwire* at = games->GetMatch(i); at != nullptr && at->GetMatchId() == id)
            EXPECT_EQ(at, match);

    // A lobby page change deletes the lobby's records; a refresh still out
    // on one of them answers with no record.
    AsyncAnswers browsed;
    games->BrowseLobby("duel", browsed.StatusCallback());
    ASSERT_TRUE(Wait(browsed, 1));
    ASSERT_GE(games->GetLobbyMatchCount(), 1);
    AsyncMatch_Orbwire* listed = games->GetLobbyMatch(0);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(games->GetLobbyMatch(0), listed);
    AsyncAnswers refreshed;
    listed->Refresh(refreshed.MatchCallback());
    AsyncAnswers paged;
    games->PreviousLobbyPage(paged.StatusCallback());
    EXPECT_EQ(paged.codes, std::vector<int32_t>{kAsyncDone});
    ASSERT_TRUE(Wait(refreshed, 1));
    EXPECT_EQ(refreshed.records, std::vector<AsyncMatch_Orbwire*>{nullptr});

    AsyncAnswers matchesListed;
    games->ListMatches(matchesListed.StatusCallback());
    ASSERT_TRUE(Wait(matchesListed, 1));
    ASSERT_GE(games->GetMatchCount(), 1);
    AsyncMatch_Orbwire* fresh = games->GetMatch(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(games->GetMatch(0), fresh);

    // A match reply refills the players: asking again makes new records.
    ASSERT_NE(fresh->GetUser(0), nullptr);
    AsyncAnswers again;
    fresh->Refresh(again.MatchCallback());
    ASSERT_TRUE(Wait(again, 1));
    EXPECT_EQ(again.records[0], fresh);
    EXPECT_NE(fresh->GetUser(0), nullptr);

    AsyncAnswers invited;
    fresh->InviteUser(nullptr, invited.MatchCallback());
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(invited.codes.empty());

    AsyncAnswers gone;
    games->DeleteMatch(fresh, gone.StatusCallback());
    ASSERT_TRUE(Wait(gone, 1));
    EXPECT_EQ(gone.codes[0], kAsyncDone);
}

}  // namespace
