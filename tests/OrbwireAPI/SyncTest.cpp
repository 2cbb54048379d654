#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <string>
#include <vector>

#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/StaticData.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/core/io/StdioFileSource.h"
#include "support/AccountFixture.h"

namespace Orbwire {
namespace {

using OrbwireTesting::AccountFixture;
using OrbwireTesting::BankGroup;

std::vector<uint32_t> Ids(TransactionList& list) {
    std::vector<uint32_t> ids;
    for (const RefPtr<TransactionGroup>& g : list.GetGroups()) ids.push_back(g->GetId());
    return ids;
}

std::vector<uint32_t> Ids(Value* array) {
    std::vector<uint32_t> ids;
    for (int32_t i = 0; array->IsArray() && i < array->GetMemberCount(); ++i)
        ids.push_back(array->GetMemberAt(i)->AsUInt(0));
    return ids;
}

class SyncTest : public AccountFixture {
protected:
    // The parameter object of the last logged sync.
    RefPtr<Value> LastSyncParams() {
        auto syncs = Logged("game", "sync");
        RefPtr<Value> params = RefPtr<Value>::Adopt(Value::Create());
        if (!syncs.empty()) params->SetAsValue(syncs.back()->GetMemberByString("params")->GetMemberAt(3));
        return params;
    }
    std::vector<uint32_t> AddSent(User* user, int32_t count) {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < count; ++i) {
            RefPtr<TransactionGroup> g = BankGroup(client_.Get(), "cash", 1);
            user->GetSentList().Add(g.Get());
            ids.push_back(g->GetId());
        }
        return ids;
    }
    int32_t ServerAmount(User* user, const char* section, const char* id, const char* member) {
        RefPtr<Value> account = ServerAccount(user->GetOrbwireID());
        return (*account)["userData"][section][id][member].AsInt(-1);
    }
};

TEST_F(SyncTest, RefusalsAreReported) {
    RefPtr<User> unsigned_ = RefPtr<User>::Adopt(client_->CreateUser());
    EXPECT_EQ(SyncNow(unsigned_.Get()), "sync 0 not authenticated");

    RefPtr<User> user = SignInGuest();
    user->AddListener(events_.Get());
    events_->lines.clear();
    user->Sync();
    user->Sync();
    EXPECT_EQ(events_->lines, std::vector<std::string>{"sync 0 pending sync"});
    ASSERT_TRUE(PumpUntil([&] { return !user->IsSyncInFlight(); }));
    user->RemoveListener(events_.Get());

    // Without a service address the sync is retried later, silently.
    client_->SetUniverse("", "build-1");
    events_->lines.clear();
    user->AddListener(events_.Get());
    user->Sync();
    EXPECT_TRUE(events_->lines.empty());
    EXPECT_TRUE(user->IsSyncScheduled());
    user->RemoveListener(events_.Get());
}

TEST_F(SyncTest, ARequestListsAtMost100IdsAndCarriesAtMost50Groups) {
    RefPtr<User> user = SignInGuest();
    const std::vector<uint32_t> sent = AddSent(user.Get(), 120);
    for (int i = 0; i < 70; ++i) user->SetMeta(("k" + std::to_string(i)).c_str(), "v");
    std::vector<uint32_t> pending = Ids(user->GetPendingList());
    user->Sync();
    EXPECT_EQ(user->GetPendingList().GetCount(), 20u);
    EXPECT_EQ(user->GetSentList().GetCount(), 170u);
    ASSERT_TRUE(PumpUntil([&] { return !user->IsSyncInFlight(); }));
    RefPtr<Value> params = LastSyncParams();
    EXPECT_EQ(Ids(params->GetMemberByString("transactionsVerify")),
              std::vector<uint32_t>(sent.begin(), sent.begin() + 100));
    Value* carried = params->GetMemberByString("transactionsPending");
    ASSERT_EQ(carried->GetMemberCount(), 50);
    EXPECT_EQ(carried->GetMemberAt(49)->GetMemberByString("id")->AsUInt(0), pending[49]);
    EXPECT_EQ((*params)["userData"].ToJson(),
              "{\"inventory_ts\":0,\"bank_ts\":0,\"achievements_ts\":0,\"metaData_ts\":0,\"cloudObjectData\":"
              "null}");
}

// How a reply moves the sent groups A..E, and replies of the wrong shape,
// which move nothing.
TEST_F(SyncTest, ReplyMovesSentGroups) {
    struct Case {
        const char* name;
        const char* result;  // $ID is the account id, $A..$E the group ids
        const char* report;
        const char* sent;
        const char* verified;
        const char* pending;
    } cases[] = {
        {"routes",
         "{\"user\":{\"orbwireId\":\"$ID\"},\"transactionsProcessed\":{\"success\":[$A],\"failed\":[$B],"
         "\"deferred\":[$C]},\"transactionsVerified\":{\"found\":[$D],\"checked\":[$E]}}",
         "sync 0 null", "", "ABD", "EC"},
        {"text ids",
         "{\"user\":{\"orbwireId\":\"$ID\"},\"transactionsProcessed\":{\"success\":[\"$A\",null,{}]}}",
         "sync 0 null", "ABCDE", "", ""},
        {"wrong types",
         "{\"user\":{\"orbwireId\":\"$ID\"},\"transactionsProcessed\":\"x\",\"transactionsVerified\":"
         "[1,2],\"expiredTokens\":5,\"userData\":[],\"staticData\":7}",
         "sync 0 null", "ABCDE", "", ""},
        {"no user", "{\"transactionsProcessed\":{\"success\":[$A]}}",
         "sync 4 incorrect orbwireId in response", "ABCDE", "", ""},
        {"numeric id", "{\"user\":{\"orbwireId\":$ID},\"transactionsProcessed\":{\"success\":[$A]}}",
         "sync 4 incorrect orbwireId in response", "ABCDE", "", ""},
        {"not an object", "[1,2,3]", "sync 4 incorrect orbwireId in response", "ABCDE", "", ""},
    };
    for (const Case& c : cases) {
        RefPtr<User> user = SignInGuest();
        const std::vector<uint32_t> ids = AddSent(user.Get(), 5);
        std::string result = c.result;
        auto replace = [&](const std::string& from, const std::string& to) {
            for (size_t at; (at = result.find(from)) != std::string::npos;)
                result.replace(at, from.size(), to);
        };
        replace("$ID", user->GetOrbwireID());
        for (int i = 0; i < 5; ++i) replace(std::string("$") + char('A' + i), std::to_string(ids[i]));
        Control("{\"nextResult\":" + result + "}");
        EXPECT_EQ(SyncNow(user.Get()), c.report) << c.name;
        auto letters = [&](TransactionList& list) {
            std::string s;
            for (uint32_t id : Ids(list))
                for (int i = 0; i < 5; ++i)
                    if (ids[i] == id) s += char('A' + i);
            return s;
        };
        EXPECT_EQ(letters(user->GetSentList()), c.sent) << c.name;
        EXPECT_EQ(letters(user->GetVerifiedList()), c.verified) << c.name;
        EXPECT_EQ(letters(user->GetPendingList()), c.pending) << c.name;
        EXPECT_STREQ(user->GetDisplayName(), "Guest") << c.name;
    }
}

TEST_F(SyncTest, ADeferredGroupGoesAgainWithItsId) {
    RefPtr<User> user = SignInGuest();
    const std::vector<uint32_t> ids = AddSent(user.Get(), 1);
    Control("{\"nextResult\":{\"user\":{\"orbwireId\":\"" + std::string(user->GetOrbwireID()) +
            "\"},\"transactionsProcessed\":{\"deferred\":[" + std::to_string(ids[0]) + "]}}}");
    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    ASSERT_EQ(Ids(user->GetPendingList()), ids);
    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    RefPtr<Value> params = LastSyncParams();
    Value* carried = params->GetMemberByString("transactionsPending");
    ASSERT_EQ(carried->GetMemberCount(), 1);
    EXPECT_EQ(carried->GetMemberAt(0)->GetMemberByString("id")->AsUInt(0), ids[0]);
    EXPECT_EQ(Ids(user->GetVerifiedList()), ids);
}

TEST_F(SyncTest, AReplyForAnotherAccountChangesNothing) {
    RefPtr<User> user = SignInGuest();
    user->SetMeta("a", "1");
    Control("{\"answerOrbwireId\":\"999\"}");
    EXPECT_EQ(SyncNow(user.Get()), "sync 4 incorrect orbwireId in response");
    EXPECT_EQ(user->GetSentList().GetCount(), 1u);
    EXPECT_FALSE((*user->GetServerUserData())["metaData"]["a"].IsString());
}

// The failure is reported before the token goes, so listeners still see
// which account failed; the groups stay sent.
TEST_F(SyncTest, UserNotFoundReportsThenClearsTheToken) {
    RefPtr<User> user = SignInGuest();
    user->SetMeta("a", "1");
    user->AddListener(events_.Get());
    events_->lines.clear();
    Control("{\"nextError\":\"user not found\"}");
    user->Sync();
    ASSERT_TRUE(PumpUntil([&] { return events_->lines.size() == 2; }));
    EXPECT_EQ(events_->lines, (std::vector<std::string>{"sync 4 user not found", "cleared"}));
    EXPECT_FALSE(user->IsAuthenticated());
    EXPECT_EQ(user->GetSentList().GetCount(), 1u);
    user->RemoveListener(events_.Get());
}

TEST_F(SyncTest, ExpiredTokensAreReportedAndRenewed) {
    RefPtr<User> user = SignInGuest();
    Control("{\"expiredTokens\":{\"" + std::string(user->GetOrbwireID()) + "\":[\"facebook\",5]}}");
    user->AddListener(events_.Get());
    events_->lines.clear();
    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    EXPECT_TRUE(events_->Has("expired facebook null"));
    EXPECT_TRUE(user->IsTokenExpired("facebook"));
    EXPECT_FALSE(user->IsTokenExpired(nullptr));
    user->AddListener(events_.Get());
    user->RenewToken("facebook", "a", "r", "60");
    ASSERT_TRUE(PumpUntil([&] { return events_->Has("renew 0 null"); }));
    EXPECT_FALSE(user->IsTokenExpired("facebook"));
    user->RemoveListener(events_.Get());
}

// A sync scheduled to fall due while another is on its way is dropped; the
// edits made meanwhile stay pending for the next one asked for.
TEST_F(SyncTest, ASyncFallingDueInFlightIsDropped) {
    RefPtr<User> user = SignInGuest();
    user->Sync();
    user->SetMeta("late", "1");
    user->ScheduleSync(0);
    // The client's update while the reply cannot have been delivered yet.
    client_->Update();
    EXPECT_FALSE(user->IsSyncScheduled());
    ASSERT_TRUE(PumpUntil([&] { return !user->IsSyncInFlight(); }));
    client_->Update();
    EXPECT_EQ(Logged("game", "sync").size(), 1u);
    EXPECT_EQ(user->GetPendingList().GetCount(), 1u);
    EXPECT_EQ(SyncNow(user.Get()), "sync 0 null");
    EXPECT_STREQ((*ServerAccount(user->GetOrbwireID()))["userData"]["metaData"]["late"].AsString(""), "1");
}

TEST_F(SyncTest, EndToEndGuestEditsReachTheServer) {
    RefPtr<User> user = SignInGuest();
    user->SetMeta("band.name", "Moor");
    user->BeginTransaction();
    RefPtr<TransactionGroup> open = RefPtr<TransactionGroup>::Adopt(user->GetOpenTransaction());
    RefPtr<BankTransaction> cash = new BankTransaction(client_.Get());
    cash->SetItem("cash", 50);
    RefPtr<InventoryTransaction> guitar = new InventoryTransaction(client_.Get());
    guitar->SetItem("guitar", 2);
    open->Add(cash.Get());
    open->Add(guitar.Get());
    user->EndTransaction();
    EXPECT_EQ((*user->GetData())["bank"]["cash"]["qty"].AsInt(0), 50) << "visible before any sync";

    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    EXPECT_EQ(user->GetPendingList().GetCount(), 0u);
    EXPECT_EQ(user->GetSentList().GetCount(), 0u);
    EXPECT_EQ(user->GetVerifiedList().GetCount(), 2u);
    RefPtr<Value> server = ServerAccount(user->GetOrbwireID());
    EXPECT_EQ(OrbwireTesting::SortedJson(&(*server)["userData"]),
              OrbwireTesting::SortedJson(user->GetServerUserData()));
    EXPECT_EQ(ServerAmount(user.Get(), "inventory", "guitar", "count"), 2);

    // The service refuses a balance below 0; the group counts as processed.
    RefPtr<TransactionGroup> overdraw = BankGroup(client_.Get(), "cash", -80);
    user->GetPendingList().Add(overdraw.Get());
    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    EXPECT_EQ(Ids(LastSyncParams()->GetMemberByString("transactionsRetire")).size(), 2u);
    EXPECT_EQ(ServerAmount(user.Get(), "bank", "cash", "qty"), 50);
    EXPECT_EQ((*user->GetData())["bank"]["cash"]["qty"].AsInt(0), 50);

    // A restarted client on the same folder shows the same view.
    const std::string guid = user->GetGUID();
    user->SaveAll();
    RefPtr<Client> again =
        RefPtr<Client>::Adopt(Client::Create({"tunemoor", standin_->GetUniverse(), "build-1"}, host_.Get()));
    again->Start();
    RefPtr<User> reloaded = RefPtr<User>::Adopt(again->GetUserByGuid(guid));
    EXPECT_STREQ(reloaded->GetMeta("band.name"), "Moor");
    EXPECT_EQ(reloaded->GetData()->ToJson(), user->GetData()->ToJson());
    EXPECT_EQ(Ids(reloaded->GetVerifiedList()), Ids(user->GetVerifiedList()));
}

// The stand-in applies a sync and its reply is lost: the group is asked
// about again and, even when sent again, applied once.
TEST_F(SyncTest, GroupsAreDeliveredAtLeastOnceAndAppliedOnce) {
    RefPtr<User> user = SignInGuest();
    RefPtr<TransactionGroup> group = BankGroup(client_.Get(), "cash", 5);
    user->GetPendingList().Add(group.Get());
    Control("{\"next\":\"http-500\"}");
    ASSERT_EQ(SyncNow(user.Get()), "sync 4 error");
    EXPECT_EQ(Ids(user->GetSentList()), std::vector<uint32_t>{group->GetId()});
    EXPECT_EQ(ServerAmount(user.Get(), "bank", "cash", "qty"), 5);

    // Sent again, as after a lost list save: recognised by its id.
    user->GetSentList().Remove(group.Get());
    user->GetPendingList().AddFront(group.Get());
    Control("{\"next\":\"http-500\"}");
    ASSERT_EQ(SyncNow(user.Get()), "sync 4 error");
    EXPECT_EQ(ServerAmount(user.Get(), "bank", "cash", "qty"), 5);

    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    EXPECT_EQ(Ids(LastSyncParams()->GetMemberByString("transactionsVerify")),
              std::vector<uint32_t>{group->GetId()});
    EXPECT_EQ(Ids(user->GetVerifiedList()), std::vector<uint32_t>{group->GetId()});
    EXPECT_EQ(ServerAmount(user.Get(), "bank", "cash", "qty"), 5);
    EXPECT_EQ((*user->GetData())["bank"]["cash"]["qty"].AsInt(0), 5);
}

TEST_F(SyncTest, HostileRepliesAreBounded) {
    RefPtr<User> user = SignInGuest();
    const std::vector<uint32_t> ids = AddSent(user.Get(), 2);
    // 100,000 ids, one of them ours.
    std::string many = "[";
    for (uint32_t i = 0; i < 100000; ++i) many += std::to_string(i) + ",";
    many += std::to_string(ids[0]) + "]";
    Control("{\"nextResult\":{\"user\":{\"orbwireId\":\"" + std::string(user->GetOrbwireID()) +
            "\"},\"transactionsProcessed\":{\"success\":" + many + "}}}");
    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    EXPECT_EQ(Ids(user->GetSentList()), std::vector<uint32_t>{ids[1]});

    // A reply past the body limit is refused whole; nothing moves.
    Control("{\"hugeUserData\":20000000}");
    ASSERT_EQ(SyncNow(user.Get()), "sync 4 error");
    EXPECT_EQ(Ids(user->GetSentList()), std::vector<uint32_t>{ids[1]});
    EXPECT_FALSE((*user->GetServerUserData())["metaData"]["huge"].IsString());
}

// A sync whose request fails inside its send is over when Sync returns:
// the next one goes out instead of answering "pending sync" for good.
TEST_F(SyncTest, ASyncThatFailsInsideItsSendIsOver) {
    RefPtr<User> user = SignInGuest();
    user->AddListener(events_.Get());
    events_->lines.clear();
    host_->SetRefuseHttp(true);
    user->Sync();
    host_->SetRefuseHttp(false);
    EXPECT_EQ(events_->lines, std::vector<std::string>{"sync 4 error"});
    EXPECT_FALSE(user->IsSyncInFlight());
    user->RemoveListener(events_.Get());
    EXPECT_EQ(SyncNow(user.Get()), "sync 0 null");
}

TEST_F(SyncTest, ShouldMergeAndMerge) {
    RefPtr<User> first = SignInGuest();
    RefPtr<User> second = SignInGuest();
    RefPtr<TransactionGroup> coins = BankGroup(client_.Get(), "cash", 7);
    second->GetPendingList().Add(coins.Get());
    const std::string secondToken = second->GetAuthToken();
    first->AddListener(events_.Get());

    first->ShouldMerge("no-such-account", "t");
    EXPECT_TRUE(events_->Has("shouldMerge false 4 error"));

    first->ShouldMerge(second->GetOrbwireID(), secondToken.c_str());
    ASSERT_TRUE(PumpUntil([&] { return events_->Has("shouldMerge true 0 null"); }));
    EXPECT_EQ(second->GetVerifiedList().GetCount(), 1u) << "both accounts synced first";

    // The other record cannot sync (its token is gone) and reports at once;
    // that report still counts.
    second->ClearAuthToken();
    events_->lines.clear();
    first->ShouldMerge(second->GetOrbwireID(), secondToken.c_str());
    ASSERT_TRUE(PumpUntil([&] { return events_->Has("shouldMerge true 0 null"); }));

    first->Merge(secondToken.c_str());
    ASSERT_TRUE(PumpUntil([&] { return events_->Has("merge 0 null"); }));
    EXPECT_EQ((*first->GetServerUserData())["bank"]["cash"]["qty"].AsInt(0), 7);
    first->RemoveListener(events_.Get());
}

// A merge takes the merged account's cloud objects over the account's own;
// an object only the account has stays.
TEST_F(SyncTest, AMergeTakesTheMergedAccountsCloudObjects) {
    RefPtr<User> first = SignInGuest();
    RefPtr<User> second = SignInGuest();
    auto write = [&](User* user, const char* object, const char* journalText) {
        Value journal;
        journal.Parse(journalText);
        RefPtr<TransactionGroup> group = new TransactionGroup(client_.Get());
        RefPtr<CloudObjectTransaction> edit =
            new CloudObjectTransaction(client_.Get(), user->GetOrbwireID(), object, &journal);
        group->Add(edit.Get());
        user->GetPendingList().Add(group.Get());
        ASSERT_EQ(SyncNow(user), "sync 0 null") << object;
    };
    write(first.Get(), "save", "[20,\"coins\",5]");
    write(first.Get(), "attrs", "[20,\"level\",3]");
    write(second.Get(), "save", "[20,\"coins\",9]");
    if (HasFatalFailure()) return;
    first->AddListener(events_.Get());
    first->Merge(second->GetAuthToken());
    ASSERT_TRUE(PumpUntil([&] { return events_->Has("merge 0 null"); }));
    first->RemoveListener(events_.Get());
    const std::string owner = first->GetOrbwireID();
    RefPtr<Value> account = ServerAccount(owner.c_str());
    Value& objects = (*account)["userData"]["cloudObjectData"][owner];
    EXPECT_EQ(objects["save"]["data"]["coins"].AsInt(-1), 9);
    EXPECT_EQ(objects["attrs"]["data"]["level"].AsInt(-1), 3);
    EXPECT_EQ((*first->GetServerUserData())["cloudObjectData"][owner]["save"]["data"]["coins"].AsInt(-1), 9);
}

// Cloud-object journals replay on the stand-in's copy, which raises its
// version; a journal that does not replay leaves the copy as it was.
TEST_F(SyncTest, CloudObjectJournalsReplayOnTheServersCopy) {
    RefPtr<User> user = SignInGuest();
    const std::string owner = user->GetOrbwireID();
    struct Case {
        const char* journal;
        int32_t coins;
        uint32_t crc;
    } cases[] = {{"[20,\"coins\",5]", 5, 1}, {"[1]", 5, 1}, {"[20,\"coins\",2]", 7, 2}};
    for (const Case& c : cases) {
        Value journal;
        journal.Parse(c.journal);
        RefPtr<TransactionGroup> group = new TransactionGroup(client_.Get());
        RefPtr<CloudObjectTransaction> edit =
            new CloudObjectTransaction(client_.Get(), owner, "save", &journal);
        group->Add(edit.Get());
        user->GetPendingList().Add(group.Get());
        ASSERT_EQ(SyncNow(user.Get()), "sync 0 null") << c.journal;
        RefPtr<Value> account = ServerAccount(owner.c_str());
        Value& object = (*account)["userData"]["cloudObjectData"][owner]["save"];
        EXPECT_EQ(object["data"]["coins"].AsInt(-1), c.coins) << c.journal;
        EXPECT_EQ(object["crc"].AsUInt(0), c.crc) << c.journal;
        EXPECT_EQ((*user->GetServerUserData())["cloudObjectData"][owner]["save"]["crc"].AsUInt(0), c.crc);
    }
}

// The road of a cloud save: edits of "save" and "save2" apply at once, ride
// one sync as journals, replay on the stand-in's copy, and come back as the
// new base, also for a client restarted on the same folder.
TEST_F(SyncTest, CloudSavesRideTheSync) {
    auto kinds = [](Client* client) {
        RefPtr<CloudObjectProvider> provider =
            RefPtr<CloudObjectProvider>::Adopt(client->GetCloudObjectProvider());
        Value catalogue;
        catalogue.Parse(R"({"save":{"owner":"user"},"save2":{"owner":"user"}})");
        provider->LoadKinds(catalogue);
        return provider;
    };
    RefPtr<CloudObjectProvider> provider = kinds(client_.Get());
    RefPtr<User> user = SignInGuest();
    const std::string id = user->GetOrbwireID();
    RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user.Get()));
    RefPtr<LocalDataStore> save = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save"));
    RefPtr<LocalDataStore> save2 = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save2"));
    ASSERT_TRUE(save && save2);
    {
        RefPtr<Value> data = RefPtr<Value>::Adopt(save->GetData());
        ASSERT_TRUE(save->ApplyInt(data->GetMemberByString("cash"), EditKind::kAdd, 5));
        ASSERT_TRUE(save->ApplyString(data->GetMemberByString("band"), EditKind::kAppendText, "Moor"));
        RefPtr<Value> data2 = RefPtr<Value>::Adopt(save2->GetData());
        ASSERT_TRUE(save2->ApplyInt(data2->GetMemberByString("fans"), EditKind::kAdd, 3));
    }
    user->SetMeta("level", "2");

    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    RefPtr<Value> params = LastSyncParams();
    EXPECT_EQ((*params)["userData"]["cloudObjectData"].ToJson(), "{\"" + id + "\":{\"save\":0,\"save2\":0}}");
    EXPECT_EQ((*params)["transactionsPending"].GetMemberCount(), 2);
    RefPtr<Value> server = ServerAccount(id.c_str());
    Value& copy = (*server)["userData"]["cloudObjectData"][id];
    EXPECT_EQ(OrbwireTesting::SortedJson(&copy["save"]["data"]), "{\"band\":\"Moor\",\"cash\":5}");
    EXPECT_EQ(copy["save"]["crc"].AsUInt(0), 1u);
    EXPECT_EQ(OrbwireTesting::SortedJson(&copy["save2"]["data"]), "{\"fans\":3}");
    EXPECT_STREQ((*server)["userData"]["metaData"]["level"].AsString(""), "2");
    EXPECT_FALSE(save->HasPendingEdits());
    EXPECT_EQ(save->GetCrc(), 1u);
    {
        RefPtr<Value> data = RefPtr<Value>::Adopt(save->GetData());
        EXPECT_EQ(OrbwireTesting::SortedJson(data.Get()), "{\"band\":\"Moor\",\"cash\":5}");
    }

    // Edits after the sync stay on the new base when the client restarts.
    {
        RefPtr<Value> data = RefPtr<Value>::Adopt(save->GetData());
        ASSERT_TRUE(save->ApplyInt(data->GetMemberByString("cash"), EditKind::kAdd, 1));
    }
    ASSERT_TRUE(save->Save());
    RefPtr<Client> again =
        RefPtr<Client>::Adopt(Client::Create({"tunemoor", standin_->GetUniverse(), "build-1"}, host_.Get()));
    again->Start();
    RefPtr<CloudObjectProvider> provider2 = kinds(again.Get());
    RefPtr<User> reloaded = RefPtr<User>::Adopt(again->GetUserByGuid(user->GetGUID()));
    RefPtr<CloudObjects> objects2 = RefPtr<CloudObjects>::Adopt(provider2->GetCloudObjects(reloaded.Get()));
    RefPtr<LocalDataStore> save3 = RefPtr<LocalDataStore>::Adopt(objects2->GetObject("save"));
    ASSERT_TRUE(save3);
    RefPtr<Value> data3 = RefPtr<Value>::Adopt(save3->GetData());
    EXPECT_EQ(OrbwireTesting::SortedJson(data3.Get()), "{\"band\":\"Moor\",\"cash\":6}");
    EXPECT_STREQ(reloaded->GetMeta("level"), "2");
}

// A sync reply naming a newer static-data set starts its update; offers of
// the wrong shape do not.
TEST_F(SyncTest, AStaticDataOfferStartsTheUpdate) {
    RefPtr<User> user = SignInGuest();
    const std::string here = standin_->GetUniverse() + "static/";
    struct Case {
        std::string offer;
        const char* pending;
    } cases[] = {
        {R"({"hash":5,"url":")" + here + R"(","hashTable":{"Items":"Items.y"}})", ""},
        {R"({"hash":"set-y","url":")" + here + R"(","hashTable":[]})", ""},
        {R"({"hash":"set-x","url":")" + here + R"(","hashTable":{"Items":"Items.x"}})", "set-x"},
    };
    for (const Case& c : cases) {
        Control("{\"syncStaticData\":" + c.offer + "}");
        ASSERT_EQ(SyncNow(user.Get()), "sync 0 null") << c.offer;
        EXPECT_EQ(client_->GetStaticData()->GetPendingHash(), c.pending) << c.offer;
    }
    Control("{\"syncStaticData\":null}");
}

// A client edits offline and is killed at a random point after a frame
// that saved its work; restarted, its groups and journal are all there and
// one sync delivers them exactly once.
TEST_F(SyncTest, AKilledClientsEditsReachTheServerOnce) {
    Value kinds;
    kinds.Parse(R"({"save":{"owner":"user"}})");
    std::string guid, id;
    {
        RefPtr<User> user = SignInGuest();
        guid = user->GetGUID();
        id = user->GetOrbwireID();
    }
    // Nothing of the user stays in this process's memory: its stale copy
    // would otherwise be saved over the child's files.
    ASSERT_TRUE(PumpUntil([&] { return !host_->HasPendingRequests(); }));
    RestartClient();
    RefPtr<CloudObjectProvider> provider =
        RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
    provider->LoadKinds(kinds);

    std::mt19937 rng(7);
    int32_t reported = 0;
    int counts[2];
    ASSERT_EQ(pipe(counts), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(counts[0]);
        // A game that is killed and started again draws its ids from two
        // seeds; a forked child would repeat the parent's, and a group the
        // parent makes after the kill could take the id of one of the child's.
        const uint32_t childStream[4] = {0x9e3779b9u, static_cast<uint32_t>(getpid()), 0x7f4a7c15u,
                                         0x94d049bbu};
        RandomSeedForTests(childStream);
        RefPtr<User> user = RefPtr<User>::Adopt(client_->GetUserByGuid(guid));
        RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user.Get()));
        RefPtr<LocalDataStore> save = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save"));
        for (int32_t done = 1;; ++done) {
            user->BeginTransaction();
            RefPtr<TransactionGroup> open = RefPtr<TransactionGroup>::Adopt(user->GetOpenTransaction());
            RefPtr<BankTransaction> cash = new BankTransaction(client_.Get());
            cash->SetItem("cash", 1);
            open->Add(cash.Get());
            user->EndTransaction();
            RefPtr<Value> data = RefPtr<Value>::Adopt(save->GetData());
            save->ApplyInt(data->GetMemberByString("plays"), EditKind::kAdd, 1);
            save->Save();
            client_->Update();
            if (write(counts[1], &done, sizeof done) != sizeof done) _exit(1);
        }
    }
    close(counts[1]);
    const int32_t target = 1 + static_cast<int32_t>(rng() % 30);
    while (reported < target && read(counts[0], &reported, sizeof reported) == sizeof reported) {
    }
    poll(nullptr, 0, static_cast<int>(rng() % 5));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(counts[0]);

    RefPtr<User> user = RefPtr<User>::Adopt(client_->GetUserByGuid(guid));
    RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user.Get()));
    RefPtr<LocalDataStore> save = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save"));
    const int32_t groups = static_cast<int32_t>(user->GetPendingList().GetCount());
    EXPECT_GE(groups, reported);
    EXPECT_EQ((*user->GetData())["bank"]["cash"]["qty"].AsInt(0), groups);
    // A never-synced object has no base yet: its edits wait in the journal.
    const Value& journal = save->GetJournal();
    ASSERT_TRUE(journal.IsArray());
    EXPECT_EQ(journal.GetMemberCount() % 3, 0);
    const int32_t plays = journal.GetMemberCount() / 3;
    EXPECT_GE(plays, reported);
    {
        RefPtr<Value> data = RefPtr<Value>::Adopt(save->GetData());
        EXPECT_EQ((*data)["plays"].AsInt(0), 0);
    }

    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    ASSERT_EQ(SyncNow(user.Get()), "sync 0 null");
    EXPECT_EQ(user->GetPendingList().GetCount(), 0u);
    EXPECT_EQ(user->GetSentList().GetCount(), 0u);
    RefPtr<Value> server = ServerAccount(id.c_str());
    EXPECT_EQ((*server)["userData"]["bank"]["cash"]["qty"].AsInt(-1), groups);
    EXPECT_EQ((*server)["userData"]["cloudObjectData"][id]["save"]["data"]["plays"].AsInt(-1), plays);
}

int32_t g_killAtRename = 0;
int32_t g_renames = 0;
constexpr int kKilledStatus = 9;

void DieAtRename(Gantry::ReplaceStep step) {
    if (step == Gantry::ReplaceStep::Renamed && ++g_renames == g_killAtRename) _exit(kKilledStatus);
}

// A sync dies after each file replacement in turn (the documents whose
// journals it took, the transaction lists, the reply's files): restarted,
// every edit arrives exactly once. The bank change rides a group with an id;
// a document journal too, including when the death falls between the lists
// and the document's own write.
TEST_F(SyncTest, ASyncKilledAfterAnyWriteLosesNoEdit) {
    Value kinds;
    kinds.Parse(R"({"save":{"owner":"user"},"save2":{"owner":"user"}})");
    std::string guid, id;
    {
        RefPtr<User> user = SignInGuest();
        guid = user->GetGUID();
        id = user->GetOrbwireID();
    }
    ASSERT_TRUE(PumpUntil([&] { return !host_->HasPendingRequests(); }));
    int32_t cash = 0, plays = 0, fans = 0;
    for (int32_t killAt = 1; killAt < 40; ++killAt) {
        // Nothing of the user in this process's memory while the child works.
        RestartClient();
        RefPtr<CloudObjectProvider> provider =
            RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
        provider->LoadKinds(kinds);
        ASSERT_TRUE(PumpUntil([&] { return !host_->HasPendingRequests(); }));
        host_->DropConnections();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child's group ids must repeat neither the parent's next ones
            // (the fork copied its generator) nor an earlier child's: the
            // stand-in takes a known id for a repeat and applies nothing.
            // The generator's first outputs depend on its first and last words
            // alone, so every word is fresh.
            std::random_device entropy;
            const uint32_t seed[4] = {entropy(), entropy(), entropy(), entropy() | 1u};
            RandomSeedForTests(seed);
            RefPtr<User> user = RefPtr<User>::Adopt(client_->GetUserByGuid(guid));
            user->BeginTransaction();
            RefPtr<TransactionGroup> open = RefPtr<TransactionGroup>::Adopt(user->GetOpenTransaction());
            RefPtr<BankTransaction> change = new BankTransaction(client_.Get());
            change->SetItem("cash", 1);
            open->Add(change.Get());
            user->EndTransaction();
            RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user.Get()));
            RefPtr<LocalDataStore> save = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save"));
            RefPtr<LocalDataStore> save2 = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save2"));
            RefPtr<Value> data = RefPtr<Value>::Adopt(save->GetData());
            RefPtr<Value> data2 = RefPtr<Value>::Adopt(save2->GetData());
            if (!save->ApplyInt(data->GetMemberByString("plays"), EditKind::kAdd, 1) ||
                !save2->ApplyInt(data2->GetMemberByString("fans"), EditKind::kAdd, 1))
                _exit(1);
            // As the game commits its documents.
            if (!save->Save() || !save2->Save()) _exit(1);
            g_killAtRename = killAt;
            Gantry::SetReplaceStepHook(&DieAtRename);
            user->Sync();
            // Pumped to the reply, so that the kills fall among the reply's
            // writes too, however fast the stand-in answers.
            if (!PumpUntil([&] { return !user->IsSyncInFlight(); })) _exit(2);
            save->Save();
            save2->Save();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << killAt;
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == 0 || code == kKilledStatus) << killAt;
        ++cash;
        ++plays;
        ++fans;
        {
            RefPtr<User> user = RefPtr<User>::Adopt(client_->GetUserByGuid(guid));
            // As the provider does at the sync point: documents edited
            // offline are opened, so that their journals go too.
            RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user.Get()));
            RefPtr<LocalDataStore> save = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save"));
            RefPtr<LocalDataStore> save2 = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save2"));
            ASSERT_EQ(SyncNow(user.Get()), "sync 0 null") << killAt;
            // The second sync settles groups the first found already sent.
            ASSERT_EQ(SyncNow(user.Get()), "sync 0 null") << killAt;
            RefPtr<Value> server = ServerAccount(id.c_str());
            Value& documents = (*server)["userData"]["cloudObjectData"][id];
            EXPECT_EQ((*server)["userData"]["bank"]["cash"]["qty"].AsInt(-1), cash)
                << "killed at rename " << killAt;
            const int32_t gotPlays = documents["save"]["data"]["plays"].AsInt(-1);
            const int32_t gotFans = documents["save2"]["data"]["fans"].AsInt(-1);
            EXPECT_EQ(gotPlays, plays) << "killed at rename " << killAt;
            EXPECT_EQ(gotFans, fans) << "killed at rename " << killAt;
        }
        if (code == 0) break;
        ASSERT_LT(killAt, 39) << "the sync never finished";
    }
}

}  // namespace
}  // namespace Orbwire
