/*
 * Checks how transactions change a JSON user document, how groups of them serialise and persist as
 * lists, and how a ledger moves groups between its pending, sent and verified lists. The fixture
 * makes a folder, host, client, user and user data file for each test, and its helpers build
 * ledgers, groups and item changes on top of them. Most results are compared as whole JSON
 * strings, so member order and default fields count too. Sync is driven by hand: a test reads the
 * request FillSyncRequest writes into a Value, then passes ApplySyncResult a reply written as
 * JSON. Ledgers made within one test share its folder, so a later one loads what an earlier one
 * saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/TransactionLedger.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "support/LocalUser.h"
#include "support/ParsedJson.h"
#include "support/StandinProcess.h"
#include "support/TestHost.h"

namespace Orbwire {
namespace {

// As the user's lists answer once the group carrying the journals is written.
bool GroupWritten(uint32_t) {
    return true;
}

// The user and the BuildUserPath calls share this id, so the files named here belong to the user
// the ledger is given.
constexpr const char* kGuid = "00112233445566778899aabbccddeeff";

using OrbwireTest::Parse;

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both host folders are the same one, so the single remove_all in TearDown clears
        // everything the host keeps in them.
        folder_ = OrbwireTesting::MakeTempFolder("orbwire-transactions-");
        host_ = new OrbwireTesting::TestHost(folder_, folder_);
        client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host_.Get()));
        user_ = new OrbwireTesting::LocalUser(kGuid, "42");
        userData_ = new DataFile(client_.Get(), client_->BuildUserPath("UserData.json", kGuid));
    }
    void TearDown() override {
        // The file, client and host are released in the reverse of the order SetUp made them, and
        // before the folder is deleted. Ledgers and lists local to a test body are already gone by
        // then.
        userData_.Reset();
        client_.Reset();
        host_.Reset();
        std::filesystem::remove_all(folder_);
    }
    // Load has already run on the returned ledger, so calling this again within a test acts as a
    // restart. The ledger is handed the fixture's own objects and must not outlive them.
    std::unique_ptr<TransactionLedger> Ledger() {
        auto ledger = std::make_unique<TransactionLedger>(client_.Get(), user_.Get(), userData_.Get());
        ledger->Load();
        return ledger;
    }
    // Each transaction must arrive with one reference for this function to give up, as Count
    // returns it; after Add the group's own reference keeps it alive. An empty list gives a group
    // with no changes, enough where only ids matter.
    RefPtr<TransactionGroup> Group(std::initializer_list<Transaction*> transactions) {
        RefPtr<TransactionGroup> group = new TransactionGroup(client_.Get());
        for (Transaction* t : transactions) {
            group->Add(t);
            t->Release();
        }
        return group;
    }
    template <typename T>
    Transaction* Count(const char* id, int32_t delta) {
        auto* t = new T(client_.Get());
        // The caller owns this reference: it either adopts the pointer, or releases it once a
        // group has added the transaction.
        t->AddRef();
        t->SetItem(id, delta);
        return t;
    }

    std::string folder_;
    RefPtr<OrbwireTesting::TestHost> host_;
    RefPtr<Client> client_;
    RefPtr<OrbwireTesting::LocalUser> user_;
    RefPtr<DataFile> userData_;
};

TEST_F(TransactionTest, CountGroupsApplyAllOrRevert) {
    struct Case {
        const char* name;
        const char* data;
        std::vector<std::pair<char, int32_t>>
            changes;  // i: inventory "sword", b: bank "cash", a: achievement "win"
        bool applies;
        const char* after;
    };
    // In the revert case sword would go from 5 to 7, then cash at 4 - 10 = -6 is refused, so sword
    // must be back at 5. The failed -1 shows that a revert need not restore the exact text: the
    // entry made for the missing item stays, with a count of 0.
    const Case cases[] = {
        {"+3 on a missing item makes the entry",
         "{}",
         {{'i', 3}},
         true,
         R"({"inventory":{"sword":{"catalogueId":"sword","ts":0,"count":3}}})"},
        {"-1 on a missing item fails and leaves the entry at 0",
         "{}",
         {{'i', -1}},
         false,
         R"({"inventory":{"sword":{"catalogueId":"sword","ts":0,"count":0}}})"},
        {"a failing bank change reverts the earlier inventory change",
         R"({"inventory":{"sword":{"count":5}},"bank":{"cash":{"qty":4}}})",
         {{'i', 2}, {'b', -10}},
         false,
         R"({"inventory":{"sword":{"count":5}},"bank":{"cash":{"qty":4}}})"},
        {"achievements change the plural section",
         "{}",
         {{'a', 2}},
         true,
         R"({"achievements":{"win":{"achievementId":"win","ts":0,"progress":2}}})"},
        {"a delta of 0 changes nothing", "{}", {{'b', 0}}, true, "{}"},
    };
    for (const Case& c : cases) {
        RefPtr<Value> data = Parse(c.data);
        RefPtr<TransactionGroup> group = new TransactionGroup(client_.Get());
        for (const auto& [kind, delta] : c.changes) {
            // Count returns Transaction* whatever T is, which gives the three arms one type. A
            // kind other than i or b falls through to an achievement.
            Transaction* t = kind == 'i'   ? Count<InventoryTransaction>("sword", delta)
                             : kind == 'b' ? Count<BankTransaction>("cash", delta)
                                           : Count<AchievementTransaction>("win", delta);
            // The changes are only known at run time, so this loop does by hand what Group does
            // for a fixed list.
            group->Add(t);
            t->Release();
        }
        EXPECT_EQ(group->Apply(*data), c.applies) << c.name;
        EXPECT_EQ(data->ToJson(), c.after) << c.name;
    }
}

TEST_F(TransactionTest, RevertOfAnAdditionNeverGoesBelowZero) {
    RefPtr<Value> data = Parse(R"({"inventory":{"sword":{"count":3}}})");
    RefPtr<Transaction> t = RefPtr<Transaction>::Adopt(Count<InventoryTransaction>("sword", 5));
    // Nothing was applied first, so undoing +5 from a count of 3 would give -2; the count stops at
    // 0 and the revert still reports success.
    EXPECT_TRUE(t->Revert(*data));
    EXPECT_EQ(data->ToJson(), R"({"inventory":{"sword":{"count":0}}})");
}

TEST_F(TransactionTest, GroupsSerialiseAndSkipUnknownKinds) {
    RefPtr<Value> journal = Parse(R"([20,"cash",1])");
    auto* cloud = new CloudObjectTransaction(client_.Get(), "42", "save", journal.Get());
    // Group releases one reference per transaction, so those made without Count need theirs added
    // here.
    cloud->AddRef();
    auto* meta = new MetaDataTransaction(client_.Get(), "a.b", "x");
    meta->AddRef();
    RefPtr<TransactionGroup> group = Group({Count<AchievementTransaction>("win", 1), meta, cloud});
    group->SetId(7);
    Value json;
    group->ToJSON(json);
    EXPECT_EQ(json.ToJson(),
              R"({"transactionals":[{"type":"achievement","obj":"win","op":"add","value":1},)"
              R"({"type":"metaData","obj":"a.b","op":"set","value":"x","lastValue":""},)"
              R"({"type":"cloudObject","obj":["42","save"],"op":"update","value":[20,"cash",1]}],"id":7})");
    RefPtr<TransactionGroup> back = new TransactionGroup(client_.Get());
    // Of the four entries only the bank one survives: "gift" is an unknown type, 5 is not an
    // object and the last has no type. The bad entries neither stop the load nor lose the id, and
    // the bank entry gains its "op" when written back.
    back->FromJSON(
        *Parse(R"({"transactionals":[{"type":"gift","obj":"x"},{"type":"bank","obj":"cash","value":-2},)"
               R"(5,{"obj":"y"}],"id":9})"));
    EXPECT_EQ(back->GetId(), 9u);
    ASSERT_EQ(back->GetCount(), 1u);
    Value again;
    back->ToJSON(again);
    EXPECT_EQ(again.ToJson(),
              R"({"transactionals":[{"type":"bank","obj":"cash","op":"add","value":-2}],"id":9})");
}

TEST_F(TransactionTest, ACloudObjectTransactionReplaysIntoTheUserData) {
    RefPtr<Value> data =
        Parse(R"({"cloudObjectData":{"42":{"save":{"data":{"cash":1},"meta":{},"crc":2}}}})");
    RefPtr<Value> journal = Parse(R"([20,"cash",4])");
    RefPtr<Transaction> t = new CloudObjectTransaction(client_.Get(), "42", "save", journal.Get());
    // The journal adds 4 to the stored cash of 1, so the object inside the user data ends at 5.
    EXPECT_TRUE(t->Apply(*data));
    EXPECT_EQ(data->FindMember("cloudObjectData")
                  ->FindMember("42")
                  ->FindMember("save")
                  ->FindMember("data")
                  ->ToJson(),
              R"({"cash":5})");

    // A journal that does not replay still succeeds; the failure is a debug text.
    static std::string debug;
    // Both strings are static so that the sinks, lambdas without captures, can reach them. Statics
    // keep their text if the test runs again in the same process, hence the clearing.
    static std::string warnings;
    debug.clear();
    warnings.clear();
    const Gantry::DebugSink oldDebug = Gantry::SetDebugSink([](const char* text) { debug += text; });
    const Gantry::DebugSink oldWarning = Gantry::SetWarningSink([](const char* text) { warnings += text; });
    RefPtr<Value> bad = Parse("[\"x\"]");
    RefPtr<Transaction> failing = new CloudObjectTransaction(client_.Get(), "42", "save", bad.Get());
    EXPECT_TRUE(failing->Apply(*data));
    // The old sinks go back before the checks, so later output no longer lands in these strings.
    Gantry::SetDebugSink(oldDebug);
    Gantry::SetWarningSink(oldWarning);
    EXPECT_NE(debug.find("Failed to apply [\"x\"]\n"), std::string::npos) << debug;
    EXPECT_EQ(warnings.find("Failed to apply"), std::string::npos) << warnings;
}

TEST_F(TransactionTest, ListsKeepGroupsAndIdsAcrossLoads) {
    const std::string path = client_->BuildUserPath("UserTransactionsPending.json", kGuid);
    {
        // The inner scope destroys this list before the next one loads, so the ids and order
        // checked below can only have come from the file.
        RefPtr<TransactionList> list = new TransactionList(client_.Get(), path);
        for (uint32_t id : {11u, 12u, 13u}) {
            RefPtr<TransactionGroup> g = Group({Count<BankTransaction>("cash", 1)});
            g->SetId(id);
            list->Add(g.Get());
        }
        ASSERT_TRUE(list->Save());
    }
    RefPtr<TransactionList> list = new TransactionList(client_.Get(), path);
    ASSERT_TRUE(list->Load());
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetGroups().front()->GetId(), 11u);
    EXPECT_TRUE(list->Contains(13));
    list->DropFront(10);  // more than it holds
    EXPECT_EQ(list->GetCount(), 0u);
    // No Save follows the drop, yet a new list on the same path loads with success and holds
    // nothing: the three groups must not come back.
    RefPtr<TransactionList> empty = new TransactionList(client_.Get(), path);
    ASSERT_TRUE(empty->Load());
    EXPECT_EQ(empty->GetCount(), 0u);
}

// ---- the ledger: open groups, the view, the lists ---------------------------

TEST_F(TransactionTest, MetadataIsVisibleWhenItsGroupEnds) {
    auto ledger = Ledger();
    // With no group open, the change becomes a pending group of its own at once. The dot in the
    // key makes a nested object in the view.
    ledger->SetMeta("a.b", "x");
    EXPECT_EQ(ledger->GetPending().GetCount(), 1u);
    EXPECT_EQ(ledger->GetData()->FindMember("metaData")->ToJson(), R"({"a":{"b":"x"}})");

    ledger->BeginTransaction();
    ledger->SetMeta("a.b", "y");
    // The open group's change is held back, so the view still shows the old value until
    // EndTransaction.
    EXPECT_EQ(ledger->GetData()->FindMember("metaData")->ToJson(), R"({"a":{"b":"x"}})");
    ledger->EndTransaction();
    EXPECT_EQ(ledger->GetData()->FindMember("metaData")->ToJson(), R"({"a":{"b":"y"}})");
    EXPECT_EQ(ledger->GetPending().GetCount(), 2u);

    // A restart sees the same view: the pending list was saved.
    ledger.reset();
    EXPECT_EQ(Ledger()->GetData()->FindMember("metaData")->ToJson(), R"({"a":{"b":"y"}})");
}

// Groups do not nest: a second Begin replaces the open group and its changes
// go; the first End closes the group, and a second End finds none.
TEST_F(TransactionTest, ABeginInsideAnOpenGroupReplacesIt) {
    auto ledger = Ledger();
    ledger->BeginTransaction();
    ledger->SetMeta("outer", "1");
    ledger->BeginTransaction();
    ledger->SetMeta("inner", "2");
    ledger->EndTransaction();
    EXPECT_FALSE(ledger->IsTransactionOpen());
    ASSERT_EQ(ledger->GetPending().GetCount(), 1u);
    EXPECT_EQ(ledger->GetPending().GetGroups().front()->GetCount(), 1u);
    EXPECT_EQ(ledger->GetData()->FindMember("metaData")->ToJson(), R"({"inner":"2"})");
}

TEST_F(TransactionTest, EndWithoutBeginChangesNothing) {
    auto ledger = Ledger();
    ledger->EndTransaction();
    EXPECT_FALSE(ledger->IsTransactionOpen());
    // An End with no open group must not leave an empty group on the pending list.
    EXPECT_EQ(ledger->GetPending().GetCount(), 0u);
}

TEST_F(TransactionTest, ASyncRequestCarriesAtMost100IdsAnd50Groups) {
    struct Case {
        // The first row is what the lists hold beforehand, the second what the request must carry,
        // the third what stays behind.
        size_t sent, verified, pending;
        size_t verifyIds, retireIds, pendingSent;
        size_t pendingLeft, verifiedLeft;
    };
    // In the first case 100 of the 120 sent ids are asked about and 50 of the 70 pending groups go
    // out, leaving 20 pending and 120 + 50 = 170 sent. In the second, 100 of the 130 verified ids
    // are retired and leave the list as the request is filled, without waiting for a reply.
    const Case cases[] = {
        {120, 0, 70, 100, 0, 50, 20, 0},
        {3, 130, 2, 3, 100, 2, 0, 30},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto ledger = Ledger();
        auto fill = [&](TransactionList& list, size_t count, uint32_t firstId) {
            // The cases share one folder, so a new ledger may load groups left by the case before;
            // each list is emptied before it is filled.
            list.DropFront(-1);
            for (size_t i = 0; i < count; ++i) {
                RefPtr<TransactionGroup> g = Group({});
                g->SetId(firstId + static_cast<uint32_t>(i));
                list.Add(g.Get());
            }
        };
        // The id ranges do not overlap at these counts, so an id in the request tells which list
        // it came from.
        fill(ledger->GetSent(), c.sent, 1000);
        fill(ledger->GetVerified(), c.verified, 2000);
        fill(ledger->GetPending(), c.pending, 3000);
        Value params;
        ledger->FillSyncRequest(params);
        EXPECT_EQ(static_cast<size_t>(params["transactionsVerify"].GetMemberCount()), c.verifyIds);
        EXPECT_EQ(static_cast<size_t>(params["transactionsRetire"].GetMemberCount()), c.retireIds);
        EXPECT_EQ(static_cast<size_t>(params["transactionsPending"].GetMemberCount()), c.pendingSent);
        EXPECT_EQ(ledger->GetPending().GetCount(), c.pendingLeft);
        EXPECT_EQ(ledger->GetVerified().GetCount(), c.verifiedLeft);
        EXPECT_EQ(ledger->GetSent().GetCount(), c.sent + c.pendingSent);
        // The first id is checked only where there is one; it shows that the oldest groups go
        // first.
        if (c.verifyIds > 0) {
            EXPECT_EQ(params["transactionsVerify"][0].AsUInt(0), 1000u);
        }
        if (c.pendingSent > 0) {
            EXPECT_EQ(params["transactionsPending"][0]["id"].AsUInt(0), 3000u);
        }
    }
}

TEST_F(TransactionTest, RepliesMoveSentGroupsToVerifiedOrBackToPending) {
    auto ledger = Ledger();
    for (uint32_t id = 1; id <= 6; ++id) {
        RefPtr<TransactionGroup> g = Group({});
        g->SetId(id);
        ledger->GetPending().Add(g.Get());
    }
    Value params;
    // Replies act on sent groups, so all six must move from pending to sent before the result is
    // applied.
    ledger->FillSyncRequest(params);
    ASSERT_EQ(ledger->GetSent().GetCount(), 6u);
    // Groups 1, 2 and 4 end up verified, and 2 only once although it is named under both success
    // and failed. The unknown id 99 is ignored. Groups 3, deferred in processing, and 5, only
    // checked, return to pending, while 6, deferred in verification, stays sent.
    ledger->ApplySyncResult(
        *Parse(R"({"transactionsProcessed":{"success":[1,99,"2"],"failed":[2],"deferred":[3]},)"
               R"("transactionsVerified":{"found":[4],"checked":[5],"deferred":[6]}})"));
    std::vector<uint32_t> verified, pending, sent;
    for (const auto& g : ledger->GetVerified().GetGroups()) verified.push_back(g->GetId());
    for (const auto& g : ledger->GetPending().GetGroups()) pending.push_back(g->GetId());
    for (const auto& g : ledger->GetSent().GetGroups()) sent.push_back(g->GetId());
    EXPECT_EQ(verified, (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_EQ(pending, (std::vector<uint32_t>{5, 3}));
    EXPECT_EQ(sent, (std::vector<uint32_t>{6}));
    // A deferred group goes out again under the same id.
    Value next;
    ledger->FillSyncRequest(next);
    EXPECT_EQ(next["transactionsPending"][0]["id"].AsUInt(0), 5u);
    EXPECT_EQ(next["transactionsPending"][1]["id"].AsUInt(0), 3u);
    EXPECT_EQ(next["transactionsRetire"].ToJson(), "[1,2,4]");
    // Groups 5 and 3 become sent with this same request, yet only 6 is asked about: ids to verify
    // are those sent earlier.
    EXPECT_EQ(next["transactionsVerify"].ToJson(), "[6]");
}

TEST_F(TransactionTest, TheViewRebasesTheUsersTrackedObjects) {
    RefPtr<CloudObjectProvider> provider =
        RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
    provider->LoadKinds(*Parse(R"({"save":{"owner":"user"}})"));
    userData_->GetData()->Parse(R"({"cloudObjectData":{"42":{"save":{"data":{"cash":3},"meta":{},"crc":8},)"
                                R"("nokind":{"data":{},"meta":{},"crc":1}}}})");
    // The test makes no further call on the ledger. Making and loading it once the kinds and user
    // data are in place is enough for the objects below to show the stored crc.
    auto ledger = Ledger();
    RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user_.Get()));
    RefPtr<LocalDataStore> save = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->GetCrc(), 8u);
    EXPECT_TRUE(save->IsTracked());
    // An object stored under a name with no loaded kind is not offered, even though the user data
    // holds it.
    EXPECT_EQ(objects->GetObject("nokind"), nullptr);

    // Its edits leave with the next sync as one group, with every crc.
    RefPtr<Value> data = RefPtr<Value>::Adopt(save->GetData());
    ASSERT_TRUE(save->ApplyInt(data->GetMemberByString("cash"), EditKind::kAdd, 2));
    Value crcs;
    RefPtr<TransactionGroup> group =
        RefPtr<TransactionGroup>::Adopt(objects->CollectPendingEdits(crcs, GroupWritten));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetCount(), 1u);
    // The crc is still the stored 8 although cash has just been edited from 3 to 5.
    EXPECT_EQ(crcs.ToJson(), R"({"42":{"save":8}})");
    // The first call took the edits, so with nothing changed since there is no second group to
    // send.
    EXPECT_EQ(objects->CollectPendingEdits(crcs, GroupWritten), nullptr);
}

}  // namespace
}  // namespace Orbwire
