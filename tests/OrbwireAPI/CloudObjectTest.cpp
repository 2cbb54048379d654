#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/Friends.h"
#include "support/LocalUser.h"
#include "support/OnlineFixture.h"

namespace Orbwire {
namespace {

// Friends' objects as the stand-in keeps them.
constexpr const char* kSeed =
    R"({"cloudObjects":{"7":{"save":{"data":{"cash":10,"name":"a"},"meta":{},"crc":4}},)"
    R"("8":{"save":{"data":{"cash":1},"meta":{},"crc":2}}}})";

// Turns each result into one line of text, so that a test can wait on the number of lines and
// compare ticket, code and message in one go.
class Results : public ICloudObjectsListener {
public:
    void OnCloudObjectsResult(CloudObjects*, int32_t ticket, CloudObjectsCode code,
                              const char* message) override {
        // A null message is written as the word null, because adding a null pointer to a
        // std::string is undefined. Ticket 5 succeeding without a message gives "5 0 null".
        seen.push_back(std::to_string(ticket) + " " + std::to_string(static_cast<int>(code)) + " " +
                       (message != nullptr ? message : "null"));
    }
    std::vector<std::string> seen;
};

class CloudObjectTest : public OrbwireTesting::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        provider_ = RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
        RefPtr<Value> kinds = RefPtr<Value>::Adopt(Value::Create());
        // "save" grants friends access and "save2" does not name them. Any other id, such as
        // "vip", is unknown to the provider.
        kinds->Parse(R"({"save":{"owner":"user","access":{"friends":1}},"save2":{"owner":"user"}})");
        provider_->LoadKinds(*kinds);
        user_ = new OrbwireTesting::LocalUser("0123456789abcdef0123456789abcdef", "42");
        objects_ = RefPtr<CloudObjects>::Adopt(provider_->GetCloudObjects(user_.Get()));
        results_ = new Results();
        objects_->AddListener(results_.Get());
        standin_->Control(kSeed);
    }
    // The fixture's members are destroyed after TearDown has run, so the objects and the provider
    // are let go here, before the base takes down what they were made from.
    void TearDown() override {
        objects_.Reset();
        provider_.Reset();
        OnlineFixture::TearDown();
    }
    // Another player's record as a friends reply gives it.
    RefPtr<FriendUser> Friend(const char* orbwireId) {
        // The id is pasted into the JSON without escaping, so it must be free of quotes and
        // backslashes.
        RefPtr<FriendUser> record = new FriendUser(client_.Get());
        RefPtr<Value> element = RefPtr<Value>::Adopt(Value::Create());
        element->Parse(std::string(R"({"displayName":"F","orbwireId":")") + orbwireId + "\"}");
        record->Fill(*element);
        return record;
    }
    // The closing quote is part of the search text, so a longer name such as "cloudObjects" is not
    // counted.
    size_t LoggedCloudCalls() {
        const std::string log = standin_->Control(R"({"log":true})");
        size_t count = 0;
        for (size_t at = log.find("\"cloudObject\""); at != std::string::npos;
             at = log.find("\"cloudObject\"", at + 1))
            ++count;
        return count;
    }
    // Cuts from the last "method" in the log up to the "service" that follows it, whichever
    // service that call went to. Read it before anything else makes a call.
    std::string LastCloudCall() {
        const std::string log = standin_->Control(R"({"log":true})");
        const size_t at = log.rfind("\"method\"");
        return at == std::string::npos ? "" : log.substr(at, log.find("\"service\"", at) - at);
    }
    // Friend 7's document, loaded, then its cash raised by 1 in a request
    // that fails before the service sees it: the edit stays in flight.
    void EditInAFailedRequest(RefPtr<LocalDataStore>& a, int32_t& ticket) {
        // The asserts here return from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The waits for one and then two results need an empty list at
        // the start.
        a = RefPtr<LocalDataStore>::Adopt(objects_->GetFriendObject(Friend("7").Get(), "save"));
        objects_->RefreshObject(a.Get(), &ticket);
        ASSERT_TRUE(PumpUntil([&] { return results_->seen.size() == 1; }));
        RefPtr<Value> data = RefPtr<Value>::Adopt(a->GetData());
        ASSERT_TRUE(a->ApplyInt(data->GetMemberByString("cash"), EditKind::kAdd, 1));
        // Nothing listens there.
        client_->SetUniverse("http://127.0.0.1:1/", "build-1");
        objects_->RefreshObject(a.Get(), &ticket);
        ASSERT_TRUE(PumpUntil([&] { return results_->seen.size() == 2; }));
        client_->SetUniverse(standin_->GetUniverse(), "build-1");
    }
    // A new client over the same files, as the next start of the process.
    void RestartObjects() {
        objects_->RemoveListener(results_.Get());
        objects_.Reset();
        provider_.Reset();
        client_ = RefPtr<Client>::Adopt(
            Client::Create({"tunemoor", standin_->GetUniverse(), "build-1"}, host_.Get()));
        provider_ = RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
        RefPtr<Value> kinds = RefPtr<Value>::Adopt(Value::Create());
        kinds->Parse(R"({"save":{"owner":"user","access":{"friends":1}}})");
        provider_->LoadKinds(*kinds);
        objects_ = RefPtr<CloudObjects>::Adopt(provider_->GetCloudObjects(user_.Get()));
        // Emptied so that waits after the restart count from one again.
        results_->seen.clear();
        objects_->AddListener(results_.Get());
    }
    static std::string DataOf(LocalDataStore& store) {
        RefPtr<Value> data = RefPtr<Value>::Adopt(store.GetData());
        return data->ToJson();
    }

    RefPtr<CloudObjectProvider> provider_;
    RefPtr<OrbwireTesting::LocalUser> user_;
    RefPtr<CloudObjects> objects_;
    RefPtr<Results> results_;
};

TEST_F(CloudObjectTest, RefusalsAreReportedAtOnceWithoutARequest) {
    RefPtr<LocalDataStore> own = RefPtr<LocalDataStore>::Adopt(objects_->GetObject("save"));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->IsTracked());
    int32_t t1 = 0, t2 = 0;
    // The user's own object is tracked, and a tracked object cannot be refreshed by hand.
    objects_->RefreshObject(own.Get(), &t1);
    objects_->UpdateObjects(nullptr, 0, &t2);
    EXPECT_EQ(t2, t1 + 1);
    // No pumping comes before this check: a refusal reaches the listener inside the call itself,
    // and still uses up a ticket.
    EXPECT_EQ(results_->seen, (std::vector<std::string>{
                                  std::to_string(t1) + " 3 cannot call update on a sync object",
                                  std::to_string(t2) + " 3 no objects to update",
                              }));
    LocalDataStore* both[] = {own.Get(), own.Get()};
    objects_->UpdateObjects(both, 2, &t2);
    EXPECT_EQ(results_->seen.back(), std::to_string(t2) + " 3 cannot call update on a sync object");
    EXPECT_EQ(LoggedCloudCalls(), 0u);
    // Ids the catalogue does not define make no object.
    EXPECT_EQ(objects_->GetObject("vip"), nullptr);
    EXPECT_EQ(objects_->GetFriendObject(Friend("7").Get(), "vip"), nullptr);
    // A friend is found by the account id of the record.
    RefPtr<FriendUser> nobody = new FriendUser(client_.Get());
    // This record was never filled, so it has no account id to look up.
    EXPECT_EQ(objects_->GetFriendObject(nobody.Get(), "save"), nullptr);
    EXPECT_EQ(objects_->GetFriendObject(nullptr, "save"), nullptr);
    // "save" was already made above while the id was 42, so the check without an id asks for
    // "save2".
    user_->SetOrbwireID("");
    EXPECT_EQ(objects_->GetObject("save2"), nullptr);
}

TEST_F(CloudObjectTest, FriendObjectsAreFetchedAndUpdatedThroughTheService) {
    RefPtr<LocalDataStore> a =
        RefPtr<LocalDataStore>::Adopt(objects_->GetFriendObject(Friend("7").Get(), "save"));
    RefPtr<LocalDataStore> b =
        RefPtr<LocalDataStore>::Adopt(objects_->GetFriendObject(Friend("8").Get(), "save"));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->IsTracked());
    int32_t ticket = 0;
    objects_->RefreshObject(a.Get(), &ticket);
    ASSERT_TRUE(PumpUntil([&] { return results_->seen.size() == 1; }));
    EXPECT_EQ(results_->seen[0], std::to_string(ticket) + " 0 null");
    EXPECT_EQ(DataOf(*a), R"({"cash":10,"name":"a"})");
    EXPECT_EQ(a->GetCrc(), 4u);

    // One edited, one not: the first goes with its journal, the second with its crc.
    RefPtr<Value> data = RefPtr<Value>::Adopt(a->GetData());
    ASSERT_TRUE(a->ApplyInt(data->GetMemberByString("cash"), EditKind::kAdd, 5));
    LocalDataStore* both[] = {a.Get(), b.Get()};
    objects_->UpdateObjects(both, 2, &ticket);
    // The call has already moved the journal into flight, before any answer.
    EXPECT_FALSE(a->HasPendingEdits());  // in flight
    ASSERT_TRUE(PumpUntil([&] { return results_->seen.size() == 2; }));
    EXPECT_EQ(results_->seen[1], std::to_string(ticket) + " 0 null");
    // The second document was never loaded, so it goes with crc 0. That differs from the server's
    // 2, and its data comes back in the answer.
    EXPECT_NE(LastCloudCall().find(R"(["7","save",[20,"cash",5]],["8","save",0])"), std::string::npos)
        << LastCloudCall();
    // The stand-in replayed the journal with the library's interpreter and
    // raised the crc; the answer became the new base.
    EXPECT_EQ(DataOf(*a), R"({"cash":15,"name":"a"})");
    // The seed's crc 4 went up by one with the edit, while the unedited document below stays at 2.
    EXPECT_EQ(a->GetCrc(), 5u);
    EXPECT_EQ(a->GetInFlight().ToJson(), "null");
    EXPECT_EQ(DataOf(*b), R"({"cash":1})");
    EXPECT_EQ(b->GetCrc(), 2u);
    EXPECT_NE(standin_->Control(R"({"readCloudObjects":true})").find(R"("cash":15)"), std::string::npos);
}

TEST_F(CloudObjectTest, AFailedRequestKeepsTheEditsInFlightForTheNextOne) {
    RefPtr<LocalDataStore> a;
    int32_t ticket = 0;
    ASSERT_NO_FATAL_FAILURE(EditInAFailedRequest(a, ticket));
    EXPECT_EQ(results_->seen[1], std::to_string(ticket) + " 4 error");
    // The failure does not roll the edit back: 10 + 1 still shows locally.
    EXPECT_EQ(DataOf(*a), R"({"cash":11,"name":"a"})");
    // A later edit goes behind the one still in flight.
    RefPtr<Value> data = RefPtr<Value>::Adopt(a->GetData());
    ASSERT_TRUE(a->ApplyInt(data->GetMemberByString("cash"), EditKind::kMultiply, 2));
    objects_->RefreshObject(a.Get(), &ticket);
    ASSERT_TRUE(PumpUntil([&] { return results_->seen.size() == 3; }));
    EXPECT_EQ(results_->seen[2], std::to_string(ticket) + " 0 null");
    // Both edits count, in the order they were made: (10 + 1) * 2 = 22. Losing the first would
    // give 20, and swapping them 21.
    EXPECT_EQ(DataOf(*a), R"({"cash":22,"name":"a"})");
}

// Edits on their way live in memory only: a process that ends before the
// answer does not send them again, even when the service never saw them.
TEST_F(CloudObjectTest, EditsInFlightAreNotKeptInTheFile) {
    RefPtr<LocalDataStore> a;
    int32_t ticket = 0;
    ASSERT_NO_FATAL_FAILURE(EditInAFailedRequest(a, ticket));
    // False here does not mean delivered: the journal is empty because the edit moved to the
    // in-flight slot.
    ASSERT_FALSE(a->HasPendingEdits());  // in flight
    EXPECT_EQ(a->GetInFlight().ToJson(), R"([20,"cash",1])");

    // Everything of this user dropped, as an ending process drops it.
    a.Reset();
    RestartObjects();
    a = RefPtr<LocalDataStore>::Adopt(objects_->GetFriendObject(Friend("7").Get(), "save"));
    EXPECT_FALSE(a->HasPendingEdits());
    EXPECT_EQ(a->GetJournal().ToJson(), "null");
    objects_->RefreshObject(a.Get(), &ticket);
    ASSERT_TRUE(PumpUntil([&] { return results_->seen.size() == 1; }));
    // With no edit left to send, the refresh is a plain fetch, and the cash is the server's 10 and
    // not 11.
    EXPECT_NE(LastCloudCall().find("getObjects"), std::string::npos);
    EXPECT_EQ(DataOf(*a), R"({"cash":10,"name":"a"})");
}

// The service applied an addition and the process died before the answer:
// the next start does not add it a second time.
TEST_F(CloudObjectTest, AnEditAppliedBeforeTheProcessDiedIsAppliedOnce) {
    host_->DropConnections();  // the child must not share the parent's sockets
    // The child writes one byte here once it has made its update call.
    int sent[2];
    ASSERT_EQ(pipe(sent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(sent[0]);
        int32_t ticket = 0;
        RefPtr<LocalDataStore> a =
            RefPtr<LocalDataStore>::Adopt(objects_->GetFriendObject(Friend("7").Get(), "save"));
        objects_->RefreshObject(a.Get(), &ticket);
        // The child leaves through _exit, so it runs none of the destructors or teardown it
        // inherited from the parent's test.
        if (!PumpUntil([&] { return results_->seen.size() == 1; })) _exit(1);
        RefPtr<Value> data = RefPtr<Value>::Adopt(a->GetData());
        if (!a->ApplyInt(data->GetMemberByString("cash"), EditKind::kAdd, 1)) _exit(1);
        // The stand-in applies the update and holds its answer back.
        if (standin_->Control(R"({"next":"no-answer"})").empty()) _exit(1);
        objects_->RefreshObject(a.Get(), &ticket);
        const char done = 1;
        if (write(sent[1], &done, 1) != 1) _exit(1);
        // Keeps pumping so that the request goes out, until the parent kills this process.
        PumpUntil([] { return false; });
        _exit(2);
    }
    // With the parent's copy of the write end closed, a child that exits early makes the read
    // return 0 instead of blocking forever.
    close(sent[1]);
    char done = 0;
    const bool childSent = read(sent[0], &done, 1) == 1;
    close(sent[0]);
    bool applied = false;
    // The byte says that the call was made, not that it arrived, so the server's own data is
    // polled: up to 3000 rounds with 5 ms pauses, at least 15 seconds before giving up.
    for (int i = 0; childSent && i < 3000 && !applied; ++i) {
        applied = standin_->Control(R"({"readCloudObjects":true})").find(R"("cash":11)") != std::string::npos;
        if (!applied) poll(nullptr, 0, 5);
    }
    // SIGKILL gives the child no chance to save or clean up. The asserts wait until it has been
    // killed and reaped, so a failing one leaves no process behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(childSent);
    ASSERT_TRUE(applied);

    RefPtr<LocalDataStore> a =
        RefPtr<LocalDataStore>::Adopt(objects_->GetFriendObject(Friend("7").Get(), "save"));
    EXPECT_FALSE(a->HasPendingEdits());
    int32_t ticket = 0;
    objects_->RefreshObject(a.Get(), &ticket);
    // The child's result went into its own copy of the list, so the parent's starts empty.
    ASSERT_TRUE(PumpUntil([&] { return results_->seen.size() == 1; }));
    EXPECT_EQ(results_->seen[0], std::to_string(ticket) + " 0 null");
    // 10 + 1 = 11. An edit sent again after the restart would have made it 12.
    EXPECT_EQ(DataOf(*a), R"({"cash":11,"name":"a"})");
    EXPECT_NE(standin_->Control(R"({"readCloudObjects":true})").find(R"("cash":11)"), std::string::npos);
}

TEST_F(CloudObjectTest, AReplyForAnObjectNotHeldChangesNothing) {
    RefPtr<LocalDataStore> b =
        RefPtr<LocalDataStore>::Adopt(objects_->GetFriendObject(Friend("8").Get(), "save"));
    int32_t ticket = 0;
    // The stand-in answers for "7" too, which this user never asked for.
    standin_->Control(R"({"cloudObjectsAnswerAll":true})");
    objects_->RefreshObject(b.Get(), &ticket);
    ASSERT_TRUE(PumpUntil([&] { return results_->seen.size() == 1; }));
    RefPtr<LocalDataStore> a =
        RefPtr<LocalDataStore>::Adopt(objects_->GetFriendObject(Friend("7").Get(), "save"));
    // The store is made after the reply. Crc 0, where the server has 4, shows that the unrequested
    // entry left nothing behind, and the request itself still reports success.
    EXPECT_EQ(a->GetCrc(), 0u);
    EXPECT_EQ(results_->seen[0], std::to_string(ticket) + " 0 null");
    EXPECT_NE(LastCloudCall().find("getObjects"), std::string::npos);
}

}  // namespace
}  // namespace Orbwire
