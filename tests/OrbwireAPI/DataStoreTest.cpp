/*
 * Checks a store that shows data from the service, its base, with a journal of local edits
 * replayed on top. Edits go in through nodes of the tree that GetData returns; the tests then
 * compare the resulting data, the journal as JSON, and what a second store reads from the same
 * file. Rebase swaps in a new base and replays first the edits in flight and then the journal,
 * while TakePendingEdits hands the journal over as a transaction. Two tests fork a child that is
 * ended in or between saves, and the parent checks which edits survived.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/Journal.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "engine/core/io/StdioFileSource.h"
#include "support/LocalUser.h"
#include "support/ParsedJson.h"
#include "support/StandinProcess.h"
#include "support/TestHost.h"

namespace Orbwire {
namespace {

// Expected results below count from these numbers: cash starts at 5, so an added 2 gives 7, and a
// store that took this base reports crc 3.
constexpr const char* kBase =
    R"({"data":{"cash":5,"name":"The Moors","songs":[{"title":"a","plays":1},{"title":"b","plays":2}]},)"
    R"("meta":{},"crc":3})";

using OrbwireTest::Parse;

class DataStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = OrbwireTesting::MakeTempFolder("orbwire-stores-");
        host_ = new OrbwireTesting::TestHost(folder_, folder_);
        client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host_.Get()));
        user_ = new OrbwireTesting::LocalUser("0123456789abcdef0123456789abcdef", "42");
    }
    void TearDown() override {
        // What was obtained last is released first: the cloud objects, their provider, the client,
        // then the host. The first two are null unless ClientStore was called. The folder goes
        // last, because a store may still write when it is released.
        objects_.Reset();
        provider_.Reset();
        client_.Reset();
        host_.Reset();
        std::filesystem::remove_all(folder_);
    }
    // Each call builds a new store that reads the file of its owner and key, so calling it after a
    // save shows what is on disk. A store with tracked set saves its base along with the journal;
    // one without saves no base.
    RefPtr<LocalDataStore> Store(bool tracked = true, const char* key = "save") {
        return new LocalDataStore(client_.Get(), user_.Get(), "42", key, tracked);
    }
    RefPtr<LocalDataStore> BasedStore(bool tracked = true) {
        RefPtr<LocalDataStore> store = Store(tracked);
        store->Rebase(*Parse(kBase));
        return store;
    }
    // The user's tracked "save" store as the client keeps it, opened through
    // its cloud objects the way the game opens it.
    RefPtr<LocalDataStore> ClientStore() {
        // The provider and the cloud objects are kept in the fixture, so they stay alive while the
        // test uses the store. The kind "save" has to be loaded before an object of that name is
        // asked for.
        provider_ = RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
        provider_->LoadKinds(*Parse(R"({"save":{"owner":"user"}})"));
        objects_ = RefPtr<CloudObjects>::Adopt(provider_->GetCloudObjects(user_.Get()));
        return RefPtr<LocalDataStore>::Adopt(objects_->GetObject("save"));
    }
    // A missing member is made on the way: tests reach "vip" and "deep" through this although
    // kBase has neither.
    static Value* At(Value* node, const char* name) { return node->GetMemberByString(name); }
    // GetData returns a reference that the caller owns, so it is adopted here and released on
    // return.
    static std::string DataOf(LocalDataStore& store) {
        RefPtr<Value> data = RefPtr<Value>::Adopt(store.GetData());
        return data->ToJson();
    }

    std::string folder_;
    RefPtr<OrbwireTesting::TestHost> host_;
    RefPtr<Client> client_;
    RefPtr<OrbwireTesting::LocalUser> user_;
    RefPtr<CloudObjectProvider> provider_;
    RefPtr<CloudObjects> objects_;
};

TEST_F(DataStoreTest, TheFileIsTheSha1OfNameAndKeyInTheUsersFolder) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    // The owner and the key are joined by an underscore, so "a" and "b" are hashed as the three
    // bytes "a_b".
    SHA1(reinterpret_cast<const unsigned char*>("a_b"), 3, digest);
    std::string hex;
    char two[3];
    for (unsigned char byte : digest) {
        // The buffer holds two digits and the terminator. The padding keeps leading zeros, so the
        // 20 digest bytes always give 40 characters.
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    EXPECT_EQ(LocalDataStore::FileNameOf("a", "b"), hex + ".json");
    RefPtr<LocalDataStore> store = Store();
    // The store was opened for owner "42" and key "save", so its name is the hash of "42_save",
    // placed in the folder of the user's guid.
    EXPECT_EQ(store->GetPath(), client_->BuildUserPath(LocalDataStore::FileNameOf("42", "save"),
                                                       "0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(store->Save());
    struct stat st;
    ASSERT_EQ(stat(store->GetPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataStoreTest, EditsApplyAtOnceAndRecordTheirPath) {
    RefPtr<LocalDataStore> store = BasedStore();
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    EXPECT_TRUE(store->ApplyInt(At(data.Get(), "cash"), EditKind::kAdd, 2));
    // The second song, whose plays go from 2 to 7.
    Value* song = At(data.Get(), "songs")->GetMemberAt(1);
    EXPECT_TRUE(store->ApplyInt(At(song, "plays"), EditKind::kAdd, 5));
    EXPECT_TRUE(store->ApplyString(At(data.Get(), "name"), EditKind::kAppendText, "!"));
    EXPECT_EQ(DataOf(*store),
              R"({"cash":7,"name":"The Moors!","songs":[{"title":"a","plays":1},{"title":"b","plays":7}]})");
    // An edit takes three entries: its kind, the member and the operand, as in 20,"cash",2. The
    // entries 0,"songs" and 0,1 step down into the list and its second element, and 2,2 brings the
    // walk back up those two levels before "name" is edited at the root.
    EXPECT_EQ(store->GetJournal().ToJson(), R"([20,"cash",2,0,"songs",0,1,20,"plays",5,2,2,30,"name","!"])");
    EXPECT_TRUE(store->HasPendingEdits());
}

TEST_F(DataStoreTest, RefusedEditsChangeAndRecordNothing) {
    RefPtr<LocalDataStore> store = BasedStore();
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    Value* songs = At(data.Get(), "songs");
    // A separate tree with a member of the same name, so that the refusal must rest on where the
    // node belongs and not on what it is called.
    RefPtr<Value> outside = Parse("{\"cash\":1}");
    Value elsewhere;
    const std::string before = DataOf(*store);
    struct Case {
        const char* name;
        bool result;
    };
    // The calls run while the table is being filled, so each edit has already been tried when the
    // loop starts. That is why the data had to be noted above this line.
    const Case cases[] = {
        {"the root itself", store->ApplyInt(data.Get(), EditKind::kAdd, 1)},
        {"a node of another tree", store->ApplyInt(At(outside.Get(), "cash"), EditKind::kAdd, 1)},
        {"a text for an addition", store->ApplyString(At(data.Get(), "cash"), EditKind::kAdd, "1")},
        {"a boolean kind for an integer", store->ApplyInt(At(data.Get(), "cash"), EditKind::kOrBool, 1)},
        {"a unary kind with a value", store->Apply(At(data.Get(), "cash"), EditKind::kNot, &elsewhere)},
        {"a merge of a non-object",
         store->SetMerged(At(data.Get(), "cash"), SetKind::kIfSmaller, &elsewhere)},
        {"an append limit through Apply",
         store->ApplyInt(At(data.Get(), "cash"), EditKind::kAppendLimited, 1)},
        // Renaming an element to index -1 would copy it nowhere and then
        // remove it: the replay refuses it before it touches the data.
        {"a rename to a bad index", store->ApplyInt(songs->GetMemberAt(0), EditKind::kRename, -1)},
        {"a rename far past the end", store->ApplyInt(songs->GetMemberAt(0), EditKind::kRename, 1000000)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.result) << c.name;
    EXPECT_EQ(DataOf(*store), before);
    EXPECT_FALSE(store->HasPendingEdits());
}

// A member deeper than a replay follows is refused: its value stays and
// nothing is recorded.
TEST_F(DataStoreTest, AnEditDeeperThanTheReplayFollowsIsRefused) {
    RefPtr<LocalDataStore> store = BasedStore();
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    for (const int32_t depth : {kMaxJournalDepth - 1, kMaxJournalDepth + 8}) {
        Value deep;
        Value* inner = &deep;
        // Each step makes one more nested member and moves into it. A depth of 3 would give
        // {"d":{"d":{"d":1}}}.
        for (int32_t i = 0; i < depth; ++i) inner = inner->GetMemberByString("d");
        inner->SetAsInt(1);
        // The whole tree goes in as one edit on a member of the root, so it is accepted at both
        // depths. Only an edit that has to walk down to its node meets the limit.
        ASSERT_TRUE(store->Set(At(data.Get(), "deep"), SetKind::kIfNewer, &deep));
        // Looked up in the store's own tree after the Set, since a node of the local value would
        // be refused as belonging to another tree.
        Value* member = At(data.Get(), "deep");
        for (int32_t i = 0; i < depth; ++i) member = At(member, "d");
        const std::string journal = store->GetJournal().ToJson();
        // The walk steps through "deep" and every "d" above the edited one.
        const bool fits = depth <= kMaxJournalDepth - 1;
        EXPECT_EQ(store->ApplyInt(member, EditKind::kAdd, 1), fits) << depth;
        // An accepted addition turns the 1 into 2. A refused one must leave the value as well as
        // the journal.
        EXPECT_EQ(member->AsInt(0), fits ? 2 : 1) << depth;
        if (!fits) EXPECT_EQ(store->GetJournal().ToJson(), journal);
    }
}

TEST_F(DataStoreTest, ASetOverAValueANewerBaseChangedIsSkipped) {
    RefPtr<LocalDataStore> store = BasedStore();
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    EXPECT_TRUE(store->SetInt(At(data.Get(), "cash"), SetKind::kIfUnchanged, 100));
    EXPECT_TRUE(store->SetInt(At(data.Get(), "name"), SetKind::kIfSmaller, 9));  // a text: replaced
    // The prefix up to and including "songs" is 28 characters long.
    EXPECT_EQ(DataOf(*store).substr(0, 28), R"({"cash":100,"name":9,"songs")");
    // The service moved cash on: the recorded hash no longer matches.
    store->Rebase(*Parse(R"({"data":{"cash":6,"name":"x"},"meta":{},"crc":4})"));
    // The new base holds a text under "name" again, so the 9 replays over it, while cash keeps the
    // 6 of the service.
    EXPECT_EQ(DataOf(*store), R"({"cash":6,"name":9})");
    EXPECT_EQ(store->GetCrc(), 4u);
}

TEST_F(DataStoreTest, TheOlderBareArrayFileLoadsAsTheJournal) {
    {
        // Written through a plain DataFile at the store's path, because the file's data has to be
        // the array itself, without the base that a tracked store saves beside its journal.
        RefPtr<DataFile> file = new DataFile(client_.Get(), Store(false)->GetPath());
        file->GetData()->Parse(R"([20,"cash",2])");
        ASSERT_TRUE(file->Save());
    }
    RefPtr<LocalDataStore> store = Store(false);
    EXPECT_TRUE(store->HasPendingEdits());
    EXPECT_EQ(store->GetJournal().ToJson(), R"([20,"cash",2])");
    // No base yet: the journal waits for one.
    EXPECT_EQ(DataOf(*store).find("cash"), std::string::npos);
    store->Rebase(*Parse(kBase));
    // The waiting edit is replayed once there is a base: 5 plus 2.
    EXPECT_EQ(DataOf(*store).substr(0, 10), R"({"cash":7,)");
}

TEST_F(DataStoreTest, AJournalThatNoLongerReplaysIsDroppedForTheNewBase) {
    RefPtr<LocalDataStore> store = Store();
    RefPtr<Value> big = Parse(R"({"data":{"list":[]},"meta":{},"crc":1})");
    Value* list = big->GetMemberByString("data")->GetMemberByString("list");
    for (int i = 0; i < 5000; ++i) list->AppendInt(i);
    store->Rebase(*big);
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    // The journal records the way to this element by its index, so a replay depends on the list of
    // the new base being long enough.
    ASSERT_TRUE(store->ApplyInt(At(data.Get(), "list")->GetMemberAt(4500), EditKind::kAdd, 1));
    // The service emptied the list: the element the journal walks to is gone
    // and is too far past the end to be made again.
    store->Rebase(*Parse(R"({"data":{"list":[]},"meta":{},"crc":2})"));
    EXPECT_EQ(DataOf(*store), R"({"list":[]})");
    EXPECT_FALSE(store->HasPendingEdits());
    // A second store reads the file, which shows that Rebase itself wrote the emptied journal, as
    // the test never calls Save.
    RefPtr<LocalDataStore> reloaded = Store();
    EXPECT_FALSE(reloaded->HasPendingEdits());  // the drop was saved
    EXPECT_EQ(DataOf(*reloaded), R"({"list":[]})");
}

// The journal fails on the new base after the edits in flight replayed: the
// data is the new base as it stands, without them.
TEST_F(DataStoreTest, AFailedJournalLeavesTheNewBaseAsItStands) {
    RefPtr<LocalDataStore> store = Store();
    RefPtr<Value> big = Parse(R"({"data":{"cash":5,"list":[]},"meta":{},"crc":1})");
    Value* list = big->GetMemberByString("data")->GetMemberByString("list");
    for (int i = 0; i < 5000; ++i) list->AppendInt(i);
    store->Rebase(*big);
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    ASSERT_TRUE(store->SetInt(At(data.Get(), "cash"), SetKind::kIfLarger, 50));
    store->MoveJournalToInFlight();
    data = RefPtr<Value>::Adopt(store->GetData());
    ASSERT_TRUE(store->ApplyInt(At(data.Get(), "list")->GetMemberAt(4500), EditKind::kAdd, 1));
    store->Rebase(*Parse(R"({"data":{"cash":10,"list":[]},"meta":{},"crc":2})"));
    // On its own the edit in flight would raise cash from 10 to 50. A result of 10 shows that its
    // effect was taken back when the journal after it failed.
    EXPECT_EQ(DataOf(*store), R"({"cash":10,"list":[]})");
    EXPECT_FALSE(store->HasPendingEdits());
}

TEST_F(DataStoreTest, InFlightEditsReplayOnANewBaseAheadOfNewerOnes) {
    RefPtr<LocalDataStore> store = BasedStore();
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    ASSERT_TRUE(store->SetInt(At(data.Get(), "cash"), SetKind::kIfLarger, 50));
    EXPECT_EQ(store->MoveJournalToInFlight().ToJson(), R"([12,"cash",50])");
    // Only the journal counts as pending; edits in flight do not.
    EXPECT_FALSE(store->HasPendingEdits());
    data = RefPtr<Value>::Adopt(store->GetData());
    ASSERT_TRUE(store->ApplyInt(At(data.Get(), "cash"), EditKind::kMultiply, 2));
    store->Rebase(*Parse(R"({"data":{"cash":10},"meta":{},"crc":5})"));
    // The order matters: 10 is raised to 50 and then doubled to 100. Replaying the doubling first
    // would give 20, then 50.
    EXPECT_EQ(DataOf(*store), R"({"cash":100})");
    store->ClearInFlight();
    store->Rebase(*Parse(R"({"data":{"cash":10},"meta":{},"crc":6})"));
    // With nothing in flight only the doubling is left, and 10 becomes 20.
    EXPECT_EQ(DataOf(*store), R"({"cash":20})");
}

TEST_F(DataStoreTest, TakingPendingEditsCompactsThemIntoOneTransaction) {
    RefPtr<LocalDataStore> store = BasedStore();
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    // Three separate additions of 1, which the transaction below must carry as a single addition
    // of 3.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store->ApplyInt(At(data.Get(), "cash"), EditKind::kAdd, 1));
    RefPtr<CloudObjectTransaction> t = RefPtr<CloudObjectTransaction>::Adopt(store->TakePendingEdits(1));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetOwnerId(), "42");
    EXPECT_EQ(t->GetObjectId(), "save");
    EXPECT_EQ(t->GetJournal().ToJson(), R"([20,"cash",3])");
    EXPECT_FALSE(store->HasPendingEdits());
    // With nothing pending there is no transaction to hand out, and the result is null and not an
    // empty one.
    EXPECT_EQ(store->TakePendingEdits(1), nullptr);
    EXPECT_FALSE(Store()->HasPendingEdits());  // saved
}

TEST_F(DataStoreTest, PendingEditsOfAFloatMemberReplayOnTheBaseAsTheyDidLocally) {
    // Each +1 rounds back to 16777216 in single precision; a folded +2 would
    // land on 16777218 at the service while the game shows 16777216.
    RefPtr<LocalDataStore> store = Store();
    store->Rebase(*Parse(R"({"data":{"score":16777216.0,"cash":5},"meta":{},"crc":1})"));
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(store->ApplyInt(At(data.Get(), "score"), EditKind::kAdd, 1));
    const std::string shown = DataOf(*store);
    RefPtr<CloudObjectTransaction> t = RefPtr<CloudObjectTransaction>::Adopt(store->TakePendingEdits(1));
    ASSERT_TRUE(t);
    // Plays the part of the service: it starts from the same data as the base and replays only
    // what the transaction carries.
    RefPtr<Value> server = Parse(R"({"score":16777216.0,"cash":5})");
    Value meta;
    ASSERT_TRUE(ReplayJournal(*server, meta, client_->GetServerTimeNow(), t->GetJournal()));
    EXPECT_EQ(server->ToJson(), shown) << t->GetJournal().ToJson();
    EXPECT_EQ(server->FindMember("score")->AsFloat(0.0f), 16777216.0f);
}

TEST_F(DataStoreTest, ATrackedStoreComesBackWithItsBaseAndJournal) {
    {
        RefPtr<LocalDataStore> store = BasedStore();
        RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
        // The base has no "vip" member, so this edit both makes it and sets it to true.
        ASSERT_TRUE(store->ApplyBool(At(data.Get(), "vip"), EditKind::kOrBool, true));
        ASSERT_TRUE(store->Save());
    }
    RefPtr<LocalDataStore> again = Store();
    EXPECT_EQ(again->GetCrc(), 3u);
    EXPECT_TRUE(again->HasPendingEdits());
    EXPECT_NE(DataOf(*again).find("\"vip\":true"), std::string::npos);
    // Another player's store keeps no base.
    RefPtr<LocalDataStore> other = Store(false, "save2");
    other->Rebase(*Parse(kBase));
    ASSERT_TRUE(other->Save());
    // A crc of 0 shows that no base came back from the file, although this store had one of crc 3
    // when it was saved.
    EXPECT_EQ(Store(false, "save2")->GetCrc(), 0u);
}

// An edit is written by the store's Save, not by the client's update; what
// is left unsaved is written when the store goes.
TEST_F(DataStoreTest, EditsReachTheFileWithASaveOrWhenTheStoreGoes) {
    RefPtr<LocalDataStore> store = ClientStore();
    ASSERT_TRUE(store);
    store->Rebase(*Parse(kBase));
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    ASSERT_TRUE(store->ApplyInt(At(data.Get(), "cash"), EditKind::kAdd, 9));
    client_->Update();
    // The second store on the same file can see the edit only if it was written, so this shows
    // that Update left the file alone.
    EXPECT_FALSE(Store(false)->HasPendingEdits());
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(Store(false)->GetJournal().ToJson(), R"([20,"cash",9])");
    {
        // This store loads the saved addition of 9, adds 1 and is never told to save. The end of
        // the scope releases it, and that is what writes the file.
        RefPtr<LocalDataStore> own = Store();
        RefPtr<Value> ownData = RefPtr<Value>::Adopt(own->GetData());
        ASSERT_TRUE(own->ApplyInt(At(ownData.Get(), "cash"), EditKind::kAdd, 1));
    }
    RefPtr<LocalDataStore> fromDisk = Store(false);
    // Loading and saving keep the two additions apart; they are not folded into one here as they
    // are when pending edits are taken.
    EXPECT_EQ(fromDisk->GetJournal().ToJson(), R"([20,"cash",9,20,"cash",1])");
    // 5 from the base plus 9 plus 1. The base is read from the file even though this store is not
    // tracked.
    EXPECT_EQ(DataOf(*fromDisk).substr(0, 11), R"({"cash":15,)");
}

// A store saved over a folder standing in its file's place says so, and a
// later save lands once it can.
TEST_F(DataStoreTest, ASaveThatDidNotLandSaysSo) {
    RefPtr<LocalDataStore> store = BasedStore();
    ASSERT_TRUE(store->Save());
    // A relative path is resolved against the temporary folder, because the filesystem calls below
    // would otherwise take it from the working directory.
    const std::string path = store->GetPath()[0] == '/' ? store->GetPath() : folder_ + "/" + store->GetPath();
    ASSERT_TRUE(std::filesystem::remove(path));
    // A file cannot be renamed over a folder, so the next save has nowhere to land.
    std::filesystem::create_directories(path + "/blocker");
    RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
    ASSERT_TRUE(store->ApplyInt(At(data.Get(), "cash"), EditKind::kAdd, 9));
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::remove_all(path);
    EXPECT_TRUE(store->Save());
    // The failed save kept the edit in memory, and the later one writes it exactly once.
    EXPECT_EQ(Store()->GetJournal().ToJson(), R"([20,"cash",9])");
}

// Counted down in the child by the hook, which captures nothing and so needs a global.
int32_t g_storeWriteStepsLeft = 0;
// Differs from the child's other exit codes, 0 when all saves landed, 1 when an edit failed and 2
// when a save reported failure, so the parent can tell a planned end from a broken run.
constexpr int kStoreWriteKilled = 9;

// The saves of several documents, killed at each step of them in turn
// (every temporary made, written, flushed, synced, renamed): read back by a
// new client, every document loads whole, with its old journal or its new
// one, and the saves that finish land them all.
TEST_F(DataStoreTest, SavesOfSeveralDocumentsKilledAtAnyStepLeaveEachOldOrNew) {
    const char* const kKeys[] = {"save", "save2", "vip"};
    const std::string kinds = R"({"save":{"owner":"user"},"save2":{"owner":"user"},"vip":{"owner":"user"}})";
    // Only the store is handed back; the references to the provider and the cloud objects are
    // dropped on return.
    const auto openStore = [&](Client& client, const char* key) {
        RefPtr<CloudObjectProvider> provider =
            RefPtr<CloudObjectProvider>::Adopt(client.GetCloudObjectProvider());
        provider->LoadKinds(*Parse(kinds));
        RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user_.Get()));
        return RefPtr<LocalDataStore>::Adopt(objects->GetObject(key));
    };
    // The parent's first saves leave an addition of 1. The child loads that and adds 2, so a new
    // journal holds both edits and not just the second.
    const std::string oldJournal = R"([20,"cash",1])", newJournal = R"([20,"cash",1,20,"cash",2])";
    bool finished = false;
    // Each round stops the child one step later. Once killAt is larger than the number of steps
    // the saves take, the child ends by itself and the loop is over. The bound of 40 stops a run
    // that would never get there.
    for (int32_t killAt = 1; !finished; ++killAt) {
        ASSERT_LT(killAt, 40) << "the saves never finished";
        const std::string folder = OrbwireTesting::MakeTempFolder("orbwire-stores-killed-");
        // The stores are kept in the caller's vector so that they stay open until they are saved.
        // Failure is returned as a bool because the child calls this too and must leave through
        // _exit.
        const auto editAll = [&](Client& client, std::vector<RefPtr<LocalDataStore>>& stores, int32_t add) {
            for (const char* key : kKeys) {
                stores.push_back(openStore(client, key));
                if (!stores.back()) return false;
                RefPtr<Value> data = RefPtr<Value>::Adopt(stores.back()->GetData());
                if (!stores.back()->ApplyInt(At(data.Get(), "cash"), EditKind::kAdd, add)) return false;
            }
            return true;
        };
        {
            // This scope closes before the fork, so the first journals are on disk and the parent
            // holds no open store on these files.
            RefPtr<OrbwireTesting::TestHost> host = new OrbwireTesting::TestHost(folder, folder);
            RefPtr<Client> client = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host.Get()));
            std::vector<RefPtr<LocalDataStore>> stores;
            ASSERT_TRUE(editAll(*client, stores, 1));
            for (RefPtr<LocalDataStore>& store : stores) ASSERT_TRUE(store->Save());
        }
        // The child opens the documents itself: nothing of this process
        // writes them while it saves or after.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            RefPtr<OrbwireTesting::TestHost> host = new OrbwireTesting::TestHost(folder, folder);
            RefPtr<Client> client = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host.Get()));
            std::vector<RefPtr<LocalDataStore>> stores;
            if (!editAll(*client, stores, 2)) _exit(1);
            // Set after the edits and just before the hook, so that only steps of the saves are
            // counted. With killAt at 1 the child stops at the first step of the first save.
            g_storeWriteStepsLeft = killAt;
            Gantry::SetReplaceStepHook([](Gantry::ReplaceStep) {
                if (--g_storeWriteStepsLeft == 0) _exit(kStoreWriteKilled);
            });
            bool landed = true;
            // Save stands on the left of the && so that it still runs for the remaining stores
            // after one has failed.
            for (RefPtr<LocalDataStore>& store : stores) landed = store->Save() && landed;
            // Leaves without running destructors. A store writes unsaved edits when it is
            // released, which would blur what the saves themselves left behind, and the child must
            // not go on into the test runner.
            _exit(landed ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "step " << killAt;
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == 0 || code == kStoreWriteKilled) << "step " << killAt << ": exit " << code;
        finished = code == 0;
        RefPtr<OrbwireTesting::TestHost> host = new OrbwireTesting::TestHost(folder, folder);
        RefPtr<Client> client = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host.Get()));
        int32_t renewed = 0;
        for (const char* key : kKeys) {
            RefPtr<LocalDataStore> store = openStore(*client, key);
            ASSERT_TRUE(store) << key;
            const std::string journal = store->GetJournal().ToJson();
            // The journals are compared whole, so a lost edit, a doubled one or a cut list fails
            // as well.
            EXPECT_TRUE(journal == oldJournal || journal == newJournal)
                << key << " at step " << killAt << ": " << journal;
            renewed += journal == newJournal;
        }
        if (finished) {
            // Only the round that ran to its end must have renewed all three. In a stopped round
            // it is enough that each document is whole.
            EXPECT_EQ(renewed, 3);
        }
        client.Reset();
        host.Reset();
        std::filesystem::remove_all(folder);
    }
}

// A reply naming a thousand owners makes a store for each.
TEST_F(DataStoreTest, ServerObjectsForManyOwnersEachMakeAStore) {
    RefPtr<CloudObjectProvider> provider =
        RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
    provider->LoadKinds(*Parse(R"({"save":{}})"));
    RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user_.Get()));
    Value owners;
    // The owners are named o0 to o999, and each carries one "save" object with crc 1.
    for (int i = 0; i < 1000; ++i)
        owners.GetMemberByString("o" + std::to_string(i))->Parse(R"({"save":{"data":{},"meta":{},"crc":1}})");
    objects->ApplyServerObjects(owners);
    for (const char* owner : {"o0", "o300", "o999"}) {
        RefPtr<LocalDataStore> store = RefPtr<LocalDataStore>::Adopt(objects->GetStore(owner, "save", true));
        ASSERT_TRUE(store) << owner;
        // The crc comes from the reply, so a store that was merely made empty by this lookup would
        // not pass.
        EXPECT_EQ(store->GetCrc(), 1u) << owner;
    }
}

// A process killed at a random point after the saves of its edits comes
// back with every one of them (and with no torn journal).
TEST_F(DataStoreTest, AKilledClientKeepsTheEditsItSaved) {
    RefPtr<CloudObjectProvider> provider =
        RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
    provider->LoadKinds(*Parse(R"({"save":{"owner":"user"}})"));
    {
        // Puts a base with cash 5 and no edits on disk before the first child starts.
        RefPtr<LocalDataStore> store = Store();
        store->Rebase(*Parse(kBase));
        ASSERT_TRUE(store->Save());
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        // The child reports through this pipe how many of its edits have been saved.
        int counts[2];
        ASSERT_EQ(pipe(counts), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(counts[0]);
            RefPtr<CloudObjects> objects =
                RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user_.Get()));
            RefPtr<LocalDataStore> store = RefPtr<LocalDataStore>::Adopt(objects->GetObject("save"));
            // The number is sent only after Save has returned, so whatever the parent has read is
            // a lower bound for the edits in the file. The child may be further ahead when it is
            // killed.
            for (int32_t saved = 1;; ++saved) {
                RefPtr<Value> data = RefPtr<Value>::Adopt(store->GetData());
                store->ApplyInt(data->GetMemberByString("cash"), EditKind::kAdd, 1);
                store->Save();
                if (write(counts[1], &saved, sizeof saved) != sizeof saved) _exit(1);
            }
        }
        // Without this the read loop could not see the end of the pipe if the child stopped early,
        // and it would wait for good.
        close(counts[1]);
        // The parent waits for 1 to 40 saved edits, so the rounds end with journals of different
        // lengths.
        const int32_t target = 1 + static_cast<int32_t>(rng() % 40);
        int32_t reported = 0;
        while (reported < target && read(counts[0], &reported, sizeof reported) == sizeof reported) {
        }
        // A wait of 0 to 4 milliseconds lets the kill fall somewhere inside a later edit or save.
        poll(nullptr, 0, static_cast<int>(rng() % 5));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(counts[0]);

        RefPtr<LocalDataStore> again = Store();
        const Value& journal = again->GetJournal();
        ASSERT_TRUE(journal.IsArray()) << round;
        // Each edit is three entries, such as 20,"cash",1, so 21 entries mean 7 edits kept and
        // cash at 12. A remainder would mean a journal cut inside an edit.
        const int32_t kept = journal.GetMemberCount() / 3;
        EXPECT_GE(kept, reported) << round;
        EXPECT_EQ(journal.GetMemberCount() % 3, 0) << round;
        // The base on disk stays at 5 through all rounds, because the edits are taken away below
        // and never merged into it.
        const std::string cash = "{\"cash\":" + std::to_string(5 + kept) + ",";
        EXPECT_EQ(DataOf(*again).substr(0, cash.size()), cash) << round;
        // Empties the journal for the next round, whose child counts its edits from 1 again. Edits
        // left over would be added to kept and could hide a loss.
        RefPtr<CloudObjectTransaction> taken =
            RefPtr<CloudObjectTransaction>::Adopt(again->TakePendingEdits(1));
        again->SettleHandedJournal([](uint32_t) { return true; });  // as once its group is written
    }
}

}  // namespace
}  // namespace Orbwire
