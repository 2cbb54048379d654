/*
 * Exercises the user store from first start through restarts, reloads and account merges. The
 * fixture starts a store in scratch folders; the tests then change the stored records as another
 * program or an earlier run would have, and bring the change in by a load, a save or the passing
 * of time. They compare slots, users and raw stored text, since a store can be right in memory and
 * wrong on disk. In the merge tests an offer reaches a recorder through the store's handler, a
 * probe component plays the service, and results come back through the store's listeners.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/services/users/UsersTestSupport.h"

namespace {

using Gantry::SaveMode;
using Gantry::User;
using Gantry::UserStore;
using ServicesTesting::ReadHostFile;
using ServicesTesting::WriteHostFile;
using UsersTesting::UsersTest;

// Answers "should these merge" with a scripted answer and records the asks.
class MergeProbe final : public Gantry::IUserComponent {
public:
    void OnAttach(User*) override {}
    int32_t OnDetach(User*) override { return 0; }
    const char* GetName() const override { return "Probe"; }
    int32_t GetPriority() const override { return 0; }
    // Answers inside the call, so the store knows the reply before ShouldMerge returns. The
    // default reply of 1 is the one that leads to an offer in the tests below.
    void ShouldMerge(User* other, const Gantry::UserMergeAnswer& answer) override {
        asked = other;
        answer(reply);
    }
    void Merge(const char* token, const Gantry::UserMergeDone& done) override {
        // Assigning a null pointer to a std::string is undefined, so a missing token gets a marker
        // of its own, which also tells it apart from an empty one.
        mergedWith = token != nullptr ? token : "<null>";
        if (hold)
            held = done;
        else
            done(true);
    }
    const char* GetValue(const char* key) const override {
        // The key is compared by its characters, not its address. For this one key the probe
        // returns its text even when that is empty; for other keys it returns null.
        return std::string(key) == "facebook" ? answer : nullptr;
    }

    User* asked = nullptr;
    bool hold = false;  // keeps the answer for the test to give
    Gantry::UserMergeDone held;
    int32_t reply = 1;
    std::string mergedWith;
    // The probe does not own this text, so it must outlive the probe's use; the tests give it
    // literals.
    const char* answer = "";
};

// Take keeps just the latest offer, while Heard appends, so a test can check both the number and
// the order of the results.
struct MergeRecorder {
    void Take(AccountMerge* merge) { offered = merge; }
    void Heard(void* from, int result) {
        sender = from;
        results.push_back(result);
    }
    AccountMerge* offered = nullptr;
    void* sender = nullptr;
    std::vector<int> results;
};

class UserStoreTest : public UsersTest {
protected:
    // Both helpers return the raw file with its closing NUL, which exact comparisons have to
    // include.
    std::string UsersFile() { return ReadHostFile(SavePath("KeyStore.Users.txt")); }
    std::string LocalUsersFile() { return ReadHostFile(SavePath("LocalKeyStore.LocalUsers.txt")); }

    // A started store whose slot 0 now holds a new user with a merge probe,
    // the device's own user beside it, and merge offers going to the recorder.
    struct MergeStage {
        UserStore* store = nullptr;
        User* device = nullptr;
        User* shared = nullptr;
        MergeProbe* probe = nullptr;
    };
    MergeStage StartMergeStage(MergeRecorder& recorder) {
        Gantry::ServiceManager& manager = Start("<serviceManager/>");
        manager.InitialiseProviders();
        MergeStage stage;
        stage.store = manager.GetUserStore();
        // Taken before the slot is cleared: this is the user the start put in slot 0. It stays in
        // the store after losing the slot, so the tests can still use the pointer.
        stage.device = stage.store->GetSlot(0)->user.Get();
        stage.shared = stage.store->CreateUser();
        stage.probe = new MergeProbe;
        stage.shared->AddComponent(stage.probe);
        stage.store->SetMergeHandler(UserStore::MergeHandler(&recorder, &MergeRecorder::Take));
        // Neither call saves, so the change from the device's user to the shared one is made in
        // memory and the tests supply the stored record themselves.
        stage.store->ClearSlot(0, SaveMode::kNoSave);
        stage.store->SetSlotUser(stage.shared, 0, SaveMode::kNoSave);
        return stage;
    }
    // The device's record of its own user, with a token, in slot 0.
    void WriteDeviceRecord(const User* device, const std::string& token) {
        // Goes straight to the file, past the local store's check of the known text, as if an
        // earlier run had left it. The NUL is added by hand to match the ending of the store's own
        // files.
        WriteHostFile(SavePath("LocalKeyStore.LocalUsers.txt"),
                      "{\"slots\":{\"0\":{\"localGUID\":\"" + std::string(device->GetId()) +
                          "\",\"owauth\":\"" + token + "\"}}}" + std::string(1, '\0'));
    }
};

TEST_F(UserStoreTest, FirstStartWritesBothRecordsInTheirExactForm) {
    UserStore& store = StartStore();
    ASSERT_EQ(store.GetUserCount(), 1);
    User* user = store.GetUserAt(0);
    EXPECT_EQ(store.GetSlot(0)->user.Get(), user);
    EXPECT_EQ(std::string(user->GetId()).size(), 32u);
    EXPECT_EQ(std::string(user->GetFolder().CStr()), std::string("UserStore/") + user->GetId() + "/");
    const std::string id = user->GetId();
    // The text is compared byte for byte: members in alphabetical order, no spaces, one newline
    // and then the NUL. A user without values has a null idMap, not an empty object, and a new
    // user is a guest.
    EXPECT_EQ(UsersFile(), "{\"name\":\"corvale_userstore\",\"slots\":{\"0\":\"" + id + "\"},\"users\":{\"" +
                               id + "\":{\"idMap\":null,\"isGuest\":true}},\"version\":100}\n" +
                               std::string(1, '\0'));
    EXPECT_EQ(LocalUsersFile(),
              "{\"slots\":{\"0\":{\"localGUID\":\"" + id + "\",\"owauth\":\"\"}}}\n" + std::string(1, '\0'));
}

TEST_F(UserStoreTest, RestartOnTheSameFoldersFindsTheSameUsersAndValues) {
    std::string firstId;
    {
        // The block keeps this reference from being used beyond the reset below; the second
        // StartStore supplies the store of the new run.
        UserStore& store = StartStore(2);
        ASSERT_EQ(store.GetUserCount(), 2);
        firstId = store.GetSlot(0)->user->GetId();
        store.GetSlot(0)->user->SetValue("owid", "acc-1", SaveMode::kSave);
        // SetGuest takes no save mode, unlike SetValue, so the change relies on the SaveUsers call
        // that follows to reach the disk.
        store.GetSlot(1)->user->SetGuest(false);
        store.SaveUsers();
    }
    Gantry::ServiceManager::ResetForTests();
    UserStore& store = StartStore(2);
    EXPECT_EQ(store.GetUserCount(), 2);
    EXPECT_EQ(std::string(store.GetSlot(0)->user->GetId()), firstId);
    // The value was set under "owid", yet GetValue also finds it under this second key. HasValue
    // does not make that link and answers for the key exactly as given.
    EXPECT_STREQ(store.GetSlot(0)->user->GetValue("orbwireId"), "acc-1");
    EXPECT_FALSE(store.GetSlot(0)->user->HasValue("orbwireId"));
    EXPECT_EQ(store.FindUserByValue("owid", "acc-1"), store.GetSlot(0)->user.Get());
    EXPECT_FALSE(store.GetSlot(1)->user->IsGuest());
}

// The shared pasteboard is emptied while the game is away (another of the
// maker's programs cleared it): the signed-in user the keychain and the save
// folder still hold is found on the restart, and their copies are not
// written over with a fresh guest's record.
TEST_F(UserStoreTest, ARestartOverAnEmptiedPasteboardKeepsTheSignedInUser) {
    std::string firstId;
    {
        UserStore& store = StartStore();
        firstId = store.GetSlot(0)->user->GetId();
        store.GetSlot(0)->user->SetValue("owid", "acc-1", SaveMode::kSave);
        store.GetSlot(0)->user->SetGuest(false);
        store.SaveUsers();
    }
    Gantry::ServiceManager::ResetForTests();
    WriteHostFile(PasteboardPath(), "");
    UserStore& store = StartStore();
    EXPECT_EQ(std::string(store.GetSlot(0)->user->GetId()), firstId);
    EXPECT_EQ(store.FindUserByValue("owid", "acc-1"), store.GetSlot(0)->user.Get());
    // Looking at the store alone is not enough: had the start saved a fresh guest's record, the id
    // would be missing from these copies and lost to the next run.
    EXPECT_NE(UsersFile().find(firstId), std::string::npos);
    EXPECT_NE(ReadHostFile(KeychainItemPath("Users")).find(firstId), std::string::npos);
}

TEST_F(UserStoreTest, AnEmptySlotTakesTheLastFreeGuestNeverASignedInUser) {
    UserStore& store = StartStore(1);
    User* a = store.CreateUser();
    User* b = store.CreateUser();
    User* member = store.CreateUser();
    member->SetGuest(false);
    store.SetSlotCount(2);
    ASSERT_TRUE(store.EnsureSlotUser(1, SaveMode::kNoSave));
    // "Last" goes by the order of the ids, not by the order of creation. With ids beginning "1f"
    // and "c0" the second is taken, even if it was made first. The member is passed over wherever
    // its id sorts.
    User* expected = std::string(a->GetId()) < std::string(b->GetId()) ? b : a;
    EXPECT_EQ(store.GetSlot(1)->user.Get(), expected);
    // False here has two causes: slot 1 is already filled by the call above, and slot 5 lies
    // outside a store of two slots.
    EXPECT_FALSE(store.EnsureSlotUser(1, SaveMode::kNoSave));
    EXPECT_FALSE(store.EnsureSlotUser(5, SaveMode::kNoSave));
}

TEST_F(UserStoreTest, ShrinkingTheSlotsReleasesTheirUsers) {
    UserStore& store = StartStore(2);
    User* second = store.GetSlot(1)->user.Get();
    store.SetSlotCount(1);
    EXPECT_EQ(store.GetSlotCount(), 1);
    // Losing the slot does not remove the user: the store still counts two, which is why the
    // pointer taken before the shrink can still be asked.
    EXPECT_FALSE(second->HasSlot());
    EXPECT_EQ(store.GetUserCount(), 2);
}

TEST_F(UserStoreTest, UsersMadeInOneSecondGetDistinctIds) {
    // Comes before StartStore so that the user made at the start draws its id from the same
    // generator as the 200 made in the loop.
    User::SetIdSource(nullptr);  // the real generator, seeded once
    UserStore& store = StartStore();
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) seen.insert(store.CreateUser()->GetId());
    seen.insert(store.GetUserAt(0)->GetId());
    // 200 created users and the one from the start make 201. The set drops repeats, so a single
    // shared id would bring the size down to 200.
    EXPECT_EQ(seen.size(), 201u);
}

TEST_F(UserStoreTest, RecordChangedByTheOtherApplicationIsTakenNotOverwritten) {
    UserStore& store = StartStore();
    const std::string mine = store.GetSlot(0)->user->GetId();
    const std::string theirs =
        "{\"name\":\"corvale_userstore\",\"slots\":{\"0\":\"feedfeedfeedfeedfeedfeedfeedfeed\"},"
        "\"users\":{\"feedfeedfeedfeedfeedfeedfeedfeed\":{\"idMap\":{\"owid\":\"acc-9\"},"
        "\"isGuest\":false}},\"version\":100}\n";
    // Replaces all three shared copies, so none of them still holds the text this store last knew.
    OtherAppWritesUsers(theirs);
    // Our next save finds the shared record changed: it reloads instead.
    store.GetSlot(0)->user->SetValue("note", "mine", SaveMode::kSave);
    EXPECT_STREQ(store.GetSlot(0)->user->GetId(), "feedfeedfeedfeedfeedfeedfeedfeed");
    EXPECT_STREQ(store.GetSlot(0)->user->GetValue("owid"), "acc-9");
    // The reload gives the slot to the other program's user but keeps the earlier one in the
    // store, so its data is not lost with the slot.
    EXPECT_NE(store.FindUser(mine.c_str()), nullptr);
}

// The other application swaps the two slot users: each ends in its new slot
// and knows it sits there (a user in two slots at once would be released
// by the second and sit in the first believing it sits nowhere).
TEST_F(UserStoreTest, ARecordThatSwapsTheSlotUsersLeavesEachInItsNewSlot) {
    UserStore& store = StartStore(2);
    User* first = store.GetSlot(0)->user.Get();
    User* second = store.GetSlot(1)->user.Get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string a = first->GetId(), b = second->GetId();
    // The record has no name or version member, and the load is expected to do without them.
    OtherAppWritesUsers("{\"slots\":{\"0\":\"" + b + "\",\"1\":\"" + a + "\"},\"users\":{\"" + a +
                        "\":{\"idMap\":null,\"isGuest\":true},\"" + b +
                        "\":{\"idMap\":null,\"isGuest\":true}}}\n");
    store.LoadUsers();
    EXPECT_EQ(store.GetSlot(0)->user.Get(), second);
    EXPECT_EQ(store.GetSlot(1)->user.Get(), first);
    // The link runs both ways, from slot to user and from user to slot index, and a swap could
    // leave one side right and the other wrong. That is why the index is checked besides the
    // slots.
    EXPECT_EQ(second->GetSlotIndex(), 0);
    EXPECT_EQ(first->GetSlotIndex(), 1);
}

TEST_F(UserStoreTest, TheFiveSecondReloadPicksUpAChangedRecordOnce) {
    Gantry::ServiceManager& manager = Start("<serviceManager/>");
    manager.InitialiseProviders();
    UserStore& store = *manager.GetUserStore();
    const std::string theirs =
        "{\"slots\":{\"0\":\"abcdabcdabcdabcdabcdabcdabcdabcd\"},\"users\":{"
        "\"abcdabcdabcdabcdabcdabcdabcdabcd\":{\"idMap\":null,\"isGuest\":true}}}\n";
    OtherAppWritesUsers(theirs);
    // Four seconds fall short of the interval, so this update must leave the old user in place.
    // The one second added below reaches five, and the next update takes the record.
    clock.AdvanceSeconds(4);
    manager.Update();
    EXPECT_STRNE(store.GetSlot(0)->user->GetId(), "abcdabcdabcdabcdabcdabcdabcdabcd");
    clock.AdvanceSeconds(1);
    manager.Update();
    EXPECT_STREQ(store.GetSlot(0)->user->GetId(), "abcdabcdabcdabcdabcdabcdabcdabcd");
    // The store remembers the text as it was written, final newline included and without the
    // file's NUL, not a version it composed again from the users.
    EXPECT_EQ(store.GetLastUsersText(), theirs);
}

TEST_F(UserStoreTest, BadStoredRecordsAreRefusedAndTheStoreKeepsItsUsers) {
    // The inputs run from text that is no JSON, through valid JSON of the wrong shape, to sheer
    // size and depth: 10 << 20 is 10,485,760 open braces, and the last entry is balanced but 200
    // arrays deep. The slot names cover one past the count, a negative, a word and a number too
    // large for 32 bits.
    const std::string cases[] = {
        "not json at all",
        std::string(10 << 20, '{'),
        "{\"slots\":{\"7\":\"x\",\"-1\":\"x\",\"x\":\"y\",\"99999999999\":\"z\",\"0\":null},\"users\":[]}",
        "{\"users\":{\"\":{\"idMap\":{\"owid\":5,\"owauth\":[1]}}},\"slots\":\"0\"}",
        "{\"users\":{\"u\":5}}",  // a user that is no object
        "[1,2,3]",
        std::string(200, '[') + std::string(200, ']'),
    };
    UserStore& store = StartStore(2);
    const std::string slot0 = store.GetSlot(0)->user->GetId();
    for (const std::string& text : cases) {
        WriteHostFile(SavePath("KeyStore.Users.txt"), text);
        WriteHostFile(PasteboardPath(), "");  // no shared copy: the file is read
        std::filesystem::remove(PasteboardPath());
        // The keychain is read before the file as well, so its item has to go too or the bad text
        // would never be reached.
        std::filesystem::remove(KeychainItemPath("Users"));
        store.LoadUsers();
        EXPECT_EQ(std::string(store.GetSlot(0)->user->GetId()), slot0) << text.substr(0, 40);
        // The store starts with two users, so all seven loads together may add one at most;
        // repeated bad records must not pile users up.
        EXPECT_LE(store.GetUserCount(), 3);
    }
}

// A record of many users is taken whole; a slot name is read as "%d" reads
// it, so "1x" names slot 1 and " 0" slot 0.
TEST_F(UserStoreTest, ALargeRecordIsTakenAndSlotNamesReadLikeDecimal) {
    std::string many = "{\"users\":{";
    for (int i = 0; i < 300; ++i)
        many += (i ? "," : "") + std::string("\"u") + std::to_string(i) + "\":{\"isGuest\":true}";
    many += "},\"slots\":{\" 0\":\"u7\",\"1x\":\"u299\"}}";
    UserStore& store = StartStore(2);
    OtherAppWritesUsers(many);
    store.LoadUsers();
    // A lower bound, because the users the store made at its own start may remain beside the 300
    // from the record.
    EXPECT_GE(store.GetUserCount(), 300);
    EXPECT_STREQ(store.GetSlot(0)->user->GetId(), "u7");
    ASSERT_TRUE(store.GetSlot(1)->user);
    EXPECT_STREQ(store.GetSlot(1)->user->GetId(), "u299");
    EXPECT_EQ(store.GetLastUsersText(), many);
}

TEST_F(UserStoreTest, TheDevicesOwnRecordOffersAMergeIntoTheSlotsNewUser) {
    MergeRecorder recorder;
    // The names bind to the members of MergeStage in their declared order. The const applies to
    // the pointers and not to what they point at, so the store and the probe can still be changed
    // through them.
    const auto [storeOf, device, shared, probe] = StartMergeStage(recorder);
    UserStore& store = *storeOf;

    // The device remembers its own user, with its token, in slot 0.
    WriteDeviceRecord(device, "tok-device");
    // The local record names the device's user for slot 0 while the shared user sits there. This
    // mismatch makes the store ask the probe, whose reply of 1 turns into an offer with the
    // device's user as source and the slot's user as target.
    store.LoadLocalUsers();

    EXPECT_EQ(probe->asked, device);
    EXPECT_STREQ(device->GetValue("owauth"), "tok-device");
    AccountMerge* offered = recorder.offered;
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->source, device);
    EXPECT_EQ(offered->target, shared);

    store.AddListener(UserStore::MergeListener(&recorder, &MergeRecorder::Heard));
    // The same listener added twice must count once; otherwise the result of Start would be
    // recorded as 1, 1.
    store.AddListener(UserStore::MergeListener(&recorder, &MergeRecorder::Heard));
    // The probe answers at once, so the result is already recorded when Start returns. The token
    // handed to it is the source user's, not the target's.
    offered->Start();
    EXPECT_EQ(probe->mergedWith, "tok-device");
    EXPECT_EQ(recorder.results, (std::vector<int>{1}));
    offered->Decline();
    EXPECT_EQ(recorder.results, (std::vector<int>{1, 0}));
    // Listeners are told the user merged into, not the store or the merge object.
    EXPECT_EQ(recorder.sender, shared);
}

TEST_F(UserStoreTest, AComponentsEmptyAnswerPassesToTheNext) {
    UserStore& store = StartStore();
    User* user = store.GetUserAt(0);
    auto* empty = new MergeProbe;
    auto* full = new MergeProbe;
    // Both probes know the key and share priority 0, but only this one has text for it. If an
    // empty text counted as an answer, the result would depend on which probe is asked first.
    full->answer = "fb-7";
    user->AddComponent(empty);
    user->AddComponent(full);
    EXPECT_STREQ(user->GetValue("facebook"), "fb-7");
}

// The merge request outlives its offer: a newer record replaces the started
// merge before the service answers, and the late answer reaches no one.
TEST_F(UserStoreTest, AnAnswerForAReplacedMergeReachesNoOne) {
    MergeRecorder recorder;
    const auto [storeOf, device, shared, probe] = StartMergeStage(recorder);
    UserStore& store = *storeOf;
    // Set before the first Start, since the probe would otherwise answer within that call and
    // leave nothing to arrive late.
    probe->hold = true;
    store.AddListener(UserStore::MergeListener(&recorder, &MergeRecorder::Heard));
    // The first round starts a merge and leaves it unanswered. The second loads a record with
    // another token, which replaces that merge, and its offer is not started, so the held answer
    // still belongs to the first.
    for (const char* token : {"tok-1", "tok-2"}) {
        WriteDeviceRecord(device, token);
        store.LoadLocalUsers();
        ASSERT_NE(recorder.offered, nullptr);
        if (std::string(token) == "tok-1") recorder.offered->Start();
    }
    // Without this check the test would also pass if no merge had ever been started, as the
    // results would be empty then too.
    ASSERT_FALSE(probe->held.IsEmpty());
    probe->held(true);
    EXPECT_TRUE(recorder.results.empty());
}

}  // namespace
