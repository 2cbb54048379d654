/*
 * Checks the cloud service of the Orbwire provider at three depths: single edits on a document
 * wrapper, whole documents held by the service, and refreshes that go out as requests. The first
 * test puts a recording data store under a UserData_Orbwire and compares the text of each
 * operation that arrives. The later ones use documents the service hands out for a user or a
 * friend, where edits can be read back at once. Refresh answers are collected in a RefreshResult,
 * which has to live until its callback has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrbwireAPI/Public/DataStore.h"
#include "providers/Provider_Orbwire/CloudTestSupport.h"
#include "providers/Provider_Orbwire/UserData_Orbwire.h"
#include "providers/Provider_Orbwire/Value_Orbwire.h"

namespace {

using Orbwire::EditKind;
using Orbwire::SetKind;
using Orbwire::Value;
using OrbwireProviderTesting::CloudTest;

// A data store that only notes which operation was asked for, with which
// kind and argument.
class RecordingStore final : public Orbwire::LocalDataStore {
public:
    // node and ref are only compared by address, so the store keeps plain pointers and takes no
    // reference. The caller holds both values for as long as edits arrive.
    RecordingStore(Orbwire::Client* client, Orbwire::IUser* user, const Value* node, const Value* ref)
        : LocalDataStore(client, user, "recording", "recording", false), node_(node), ref_(ref) {}

    // The overrides all end in Note, which turns a call into "operation kind argument" and reports
    // success. None goes on to LocalDataStore, so no value is changed by an edit.
    bool SetMerged(Value* n, SetKind k, const Value* v) override {
        return Note(n, "SetMerged", int(k), Arg(v));
    }
    bool Set(Value* n, SetKind k, const Value* v) override { return Note(n, "Set", int(k), Arg(v)); }
    bool SetInt(Value* n, SetKind k, int32_t v) override {
        return Note(n, "SetInt", int(k), std::to_string(v));
    }
    bool SetFloat(Value* n, SetKind k, float v) override { return Note(n, "SetFloat", int(k), Float(v)); }
    bool SetUInt(Value* n, SetKind k, uint32_t v) override {
        return Note(n, "SetUInt", int(k), std::to_string(v));
    }
    bool SetBool(Value* n, SetKind k, bool v) override {
        return Note(n, "SetBool", int(k), v ? "true" : "false");
    }
    bool SetString(Value* n, SetKind k, const char* v) override { return Note(n, "SetString", int(k), v); }
    // The length decides what is kept: "abc" with length 2 is noted as "ab".
    bool SetStringWithLength(Value* n, SetKind k, const char* v, size_t length) override {
        return Note(n, "SetStringWithLength", int(k), std::string(v, length));
    }
    bool ApplyUnary(Value* n, EditKind k) override { return Note(n, "ApplyUnary", int(k), ""); }
    bool Apply(Value* n, EditKind k, const Value* v) override { return Note(n, "Apply", int(k), Arg(v)); }
    bool ApplyInt(Value* n, EditKind k, int32_t v) override {
        return Note(n, "ApplyInt", int(k), std::to_string(v));
    }
    bool ApplyFloat(Value* n, EditKind k, float v) override {
        return Note(n, "ApplyFloat", int(k), Float(v));
    }
    bool ApplyUInt(Value* n, EditKind k, uint32_t v) override {
        return Note(n, "ApplyUInt", int(k), std::to_string(v));
    }
    bool ApplyBool(Value* n, EditKind k, bool v) override {
        return Note(n, "ApplyBool", int(k), v ? "true" : "false");
    }
    bool ApplyString(Value* n, EditKind k, const char* v) override {
        return Note(n, "ApplyString", int(k), v);
    }
    // The maximum is joined to the argument with a slash, so 2.5 with a maximum of 3 reads
    // "25/10/3".
    bool AppendLimited(Value* n, EditKind k, const Value* v, int32_t maximum) override {
        return Note(n, "AppendLimited", int(k), Arg(v) + "/" + std::to_string(maximum));
    }
    // Save has no node and no kind. The -1 tells Note to skip its node check.
    bool Save() override { return Note(nullptr, "Save", -1, ""); }

    std::vector<std::string> calls;

private:
    // Private, so a store can be neither a local variable nor deleted directly by the test, which
    // holds it in a RefPtr instead.
    ~RecordingStore() override = default;
    // Whole tenths avoid the long decimals that std::to_string gives for a float: 2.5 becomes
    // "25/10". Anything past the first decimal is cut off, so samples should have one decimal at
    // most.
    static std::string Float(float v) { return std::to_string(static_cast<int>(v * 10)) + "/10"; }
    // The shared value by name, a fresh one by its text.
    std::string Arg(const Value* v) const {
        if (v == nullptr) return "null";
        // The address is tested before the text, because it shows that the caller's own library
        // value arrived and not a copy with the same content.
        if (v == ref_) return "ref";
        if (v->IsFloat()) return Float(v->AsFloat(0.0f));
        return v->AsString("?");
    }
    // A call on the wrong node is marked in its text instead of failing here, so the comparison at
    // the end shows which edit it was.
    bool Note(Value* n, const char* op, int kind, const std::string& arg) {
        std::string call = std::string(op) + " " + std::to_string(kind) + " " + arg;
        if (n != node_ && kind >= 0) call += " (wrong node)";
        calls.push_back(call);
        return true;
    }
    const Value* node_;
    const Value* ref_;
};

TEST_F(CloudTest, EveryEditReachesItsStoreOperationAndKind) {
    Value* nodeValue = Value::Create();
    Value* refValue = Value::Create();
    Gantry::ValueRef node(Value_Orbwire::Wrap(nodeValue, Value_Orbwire::Hold::kAdopt));
    Gantry::ValueRef ref(Value_Orbwire::Wrap(refValue, Value_Orbwire::Hold::kAdopt));
    // Both wrappers stand for refValue. The first has adopted the reference from Create, so the
    // second shares the value instead of adopting the same reference again.
    Gantry::MutableValueRef mutableRef(Value_Orbwire::Wrap(refValue, Value_Orbwire::Hold::kShare));
    // Declared after the wrappers and before the document, so at the end of the test the document
    // goes first, then the store, and the wrapped values last.
    Orbwire::RefPtr<RecordingStore> store(
        new RecordingStore(GetOrbwireProvider()->GetClient(), LibraryUserOf(0), nodeValue, refValue));
    UserData_Orbwire document(store.Get());
    Gantry::IServiceData& data = document;

// Each SAMPLE_ macro holds the arguments for one parameter shape of the edit methods, the node
// first. CALL_EDIT pastes the shape's name onto SAMPLE_, so a shape in the edit list without a
// sample here does not compile.
#define SAMPLE_None node
#define SAMPLE_TextLength node, "abc", 2
#define SAMPLE_Text node, "abc"
// The edits are overloaded by value type, so the type is spelled out and the choice does not rest
// on a plain literal. The uint32_t samples do the same for 9.
#define SAMPLE_Int node, int32_t{-7}
#define SAMPLE_Float node, 2.5f
#define SAMPLE_UInt  \
    node, uint32_t { \
        9            \
    }
#define SAMPLE_Bool node, true
#define SAMPLE_Ref node, ref
#define SAMPLE_MutRef node, mutableRef
#define SAMPLE_TextMax node, "abc", 3
#define SAMPLE_IntMax node, int32_t{-7}, 3
#define SAMPLE_FloatMax node, 2.5f, 3
#define SAMPLE_UIntMax node, uint32_t{9}, 3
#define SAMPLE_BoolMax node, true, 3
#define SAMPLE_RefMax node, ref, 3
#define SAMPLE_MutRefMax node, mutableRef, 3
#define CALL_EDIT(name, family, kind, shape) EXPECT_TRUE(data.name(SAMPLE_##shape));
    // Expands to one checked call for each edit in the list, in list order, which the expected
    // texts below must follow. CALL_EDIT leaves family and kind unused, so the operations and
    // kinds written out below are an independent check on the list.
    GANTRY_SERVICE_DATA_EDITS(CALL_EDIT)
#undef CALL_EDIT
    EXPECT_TRUE(data.Save());

    // Operation, kind and argument of each edit, in interface order.
    const std::vector<std::string> typed9 = {"ApplyString 9 abc", "ApplyInt 9 -7",    "ApplyFloat 9 25/10",
                                             "ApplyUInt 9 9",     "ApplyBool 9 true", "Apply 9 ref",
                                             "Apply 9 ref"};
    // Const and mutable references arrive as the same operation, which is why each reference text
    // stands twice in a row. Kinds 1 and 2 take numbers and merged references only, while 0 and 3
    // take text, booleans and plain references as well.
    std::vector<std::string> expected = {"SetStringWithLength 0 ab",
                                         "SetString 0 abc",
                                         "SetInt 0 -7",
                                         "SetFloat 0 25/10",
                                         "SetUInt 0 9",
                                         "SetBool 0 true",
                                         "Set 0 ref",
                                         "Set 0 ref",
                                         "SetMerged 0 ref",
                                         "SetMerged 0 ref",
                                         "SetInt 1 -7",
                                         "SetFloat 1 25/10",
                                         "SetUInt 1 9",
                                         "SetMerged 1 ref",
                                         "SetMerged 1 ref",
                                         "SetInt 2 -7",
                                         "SetFloat 2 25/10",
                                         "SetUInt 2 9",
                                         "SetMerged 2 ref",
                                         "SetMerged 2 ref",
                                         "SetStringWithLength 3 ab",
                                         "SetString 3 abc",
                                         "SetInt 3 -7",
                                         "SetFloat 3 25/10",
                                         "SetUInt 3 9",
                                         "SetBool 3 true",
                                         "Set 3 ref",
                                         "Set 3 ref",
                                         "SetMerged 3 ref",
                                         "SetMerged 3 ref"};
    // Three number types for each of four kinds add 12 texts to the 30 above.
    for (int kind : {0, 1, 6, 7}) {
        const std::string k = " " + std::to_string(kind) + " ";
        expected.insert(expected.end(),
                        {"ApplyInt" + k + "-7", "ApplyFloat" + k + "25/10", "ApplyUInt" + k + "9"});
    }
    // Note puts a space before the argument even if there is none, so the text of ApplyUnary ends
    // in a space.
    expected.insert(expected.end(), {"ApplyUInt 2 9", "ApplyUInt 3 9", "ApplyUInt 4 9", "ApplyUnary 5 ",
                                     "ApplyString 8 abc"});
    // Reuses the seven texts for another kind. The search finds the kind and not the argument,
    // since only the kind has a space on both sides: "ApplyUInt 9 9" becomes "ApplyUInt 13 9".
    // Each call is a copy, so typed9 stays unchanged for the next use.
    auto withKind = [&](int kind) {
        for (std::string call : typed9)
            expected.push_back(call.replace(call.find(" 9 "), 3, " " + std::to_string(kind) + " "));
    };
    withKind(9);
    withKind(10);
    expected.insert(expected.end(),
                    {"AppendLimited 15 abc/3", "AppendLimited 15 -7/3", "AppendLimited 15 25/10/3",
                     "AppendLimited 15 9/3", "AppendLimited 15 true/3", "AppendLimited 15 ref/3",
                     "AppendLimited 15 ref/3", "ApplyUnary 11 ", "ApplyUnary 12 "});
    withKind(13);
    withKind(14);
    expected.insert(expected.end(), {"ApplyUnary 16 ", "ApplyBool 17 true", "ApplyBool 18 true",
                                     "ApplyBool 19 true", "Save -1 "});
    // The sizes must match first, as the loop reads store->calls by the index of expected. The
    // parts add up to 30 + 12 + 5 + 14 + 9 + 14 + 5 = 89.
    ASSERT_EQ(store->calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(store->calls[i], expected[i]) << "edit " << i;
    // 88 edits and the save; the two destructors and three reads make the 94.
    EXPECT_EQ(store->calls.size(), 89u);
}

TEST_F(CloudTest, DocumentsAreCachedPerStoreAndUnknownNamesGiveNull) {
    Gantry::IServiceData* save = cloud->GetDocument(user, "save");
    ASSERT_NE(save, nullptr);
    // A document is kept once made, so asking again by the same name gives the same pointer.
    EXPECT_EQ(cloud->GetDocument(user, "save"), save);
    EXPECT_NE(cloud->GetDocument(user, "save2"), save);
    EXPECT_EQ(cloud->GetDocument(user, "nosuchdocument"), nullptr);
    EXPECT_EQ(cloud->GetDocument(nullptr, "save"), nullptr);
    EXPECT_EQ(cloud->GetDocument(user, nullptr), nullptr);
    EXPECT_EQ(cloud->GetDocumentOfUser(user, nullptr, "save"), nullptr);
    // Only "save" and "save2" were made; the lookups that gave null left nothing in the cache.
    EXPECT_EQ(cloud->GetCachedDocumentCount(), 2u);
    // Through the service manager, by interface name.
    EXPECT_EQ(Gantry::ServiceManager::GetInstance().GetService<Gantry::ICloudService>(), cloud);
}

TEST_F(CloudTest, EditsApplyAtOnceAndReadsNeverAddMembers) {
    Gantry::IServiceData* save = cloud->GetDocument(user, "save");
    ASSERT_NE(save, nullptr);
    // GetMember on this root value also accepts a name that is not there yet, which is how Set can
    // make a new member.
    Gantry::ValueRef data = save->GetData();
    EXPECT_TRUE(save->Set(data.GetMember("band"), "The Moors"));
    EXPECT_TRUE(save->Set(data.GetMember("fans"), int32_t{12}));
    // Add works on the stored number: 12 + 5 = 17, and reading it back needs no save or update in
    // between.
    EXPECT_TRUE(save->Add(data.GetMember("fans"), int32_t{5}));
    EXPECT_STREQ(save->GetMember("band").AsString(""), "The Moors");
    EXPECT_EQ(save->GetMember("fans").AsInt(0), 17);
    EXPECT_TRUE(save->GetMember("missing").IsEmpty());
    EXPECT_TRUE(save->GetMember(99).IsEmpty());
    EXPECT_TRUE(save->GetMember(-1).IsEmpty());
    EXPECT_TRUE(save->GetData().Get()->GetMemberAt(2).IsEmpty());  // still two members
    // A number names a member as a name does: not the member at that place.
    EXPECT_TRUE(save->Set(data.GetMember("1"), "first"));
    // GetMember(1) looks for the name "1", whose member is the third one, at place 2; place 1
    // holds "fans". GetMember(0) is empty because no member is named "0". GetMemberAt is the call
    // that goes by place.
    EXPECT_STREQ(save->GetMember(1).AsString(""), "first");
    EXPECT_TRUE(save->GetMember(0).IsEmpty());
    EXPECT_TRUE(save->GetData().Get()->GetMemberAt(3).IsEmpty());  // three members, none made

    // A limited append keeps the newest entries.
    Value* list = Value::Create();
    ASSERT_TRUE(list->Parse("[1,2,3]"));
    // The wrapper adopts the reference from Create, so the test does not release list itself.
    ASSERT_TRUE(save->Set(data.GetMember("list"),
                          Gantry::ValueRef(Value_Orbwire::Wrap(list, Value_Orbwire::Hold::kAdopt))));
    // Adding 5 makes four entries, so with a maximum of 3 the oldest, 1, is dropped from the
    // front.
    EXPECT_TRUE(save->AppendLimited(save->GetData().GetMember("list"), int32_t{5}, 3));
    Gantry::ValueRef after = save->GetMember("list");
    EXPECT_EQ(static_cast<Value_Orbwire*>(after.Get())->GetLibraryValue()->ToJson(), "[2,3,5]");
    // The root is no node.
    EXPECT_FALSE(save->Set(save->GetData(), int32_t{1}));
    EXPECT_FALSE(save->Set(Gantry::ValueRef(), int32_t{1}));
}

// Collects the answers to refreshes. The callbacks point back at this object, so it must be
// neither moved nor destroyed until the answer has come. A null error text means success, and
// calls shows an answer that came twice or not at all.
struct RefreshResult {
    int calls = 0;
    std::string error;
    bool success = false;
    Gantry::IServiceData* document = nullptr;
    void OnRefreshed(Gantry::User*, Gantry::IServiceData* d, const char* e) {
        ++calls;
        success = e == nullptr;
        error = e != nullptr ? e : "";
        document = d;
    }
    // A batch answer names no document, so that field keeps its old value.
    void OnBatch(Gantry::User*, const char* e) {
        ++calls;
        success = e == nullptr;
        error = e != nullptr ? e : "";
    }
    Gantry::CloudRefreshCallback Single() {
        return Gantry::CloudRefreshCallback(this, &RefreshResult::OnRefreshed);
    }
    Gantry::CloudBatchRefreshCallback Batch() {
        return Gantry::CloudBatchRefreshCallback(this, &RefreshResult::OnBatch);
    }
};

TEST_F(CloudTest, RefreshesThatCannotBeSentAnswerAtOnceAndSendNothing) {
    Gantry::IServiceData* save = cloud->GetDocument(user, "save");
    Gantry::IServiceData* save2 = cloud->GetDocument(user, "save2");
    ASSERT_NE(save, nullptr);
    UserData_Orbwire storeless(nullptr);
    // The storeless document sits between two of the user's own. The first of those would by
    // itself give the sync object error, yet the row for this batch expects "invalid object", so
    // the missing store takes precedence.
    Gantry::IServiceData* three[] = {save, &storeless, save2};
    struct Case {
        const char* what;
        bool enabled;
        Gantry::User* who;
        bool batch;
        const char* error;
    };
    // The rows also settle the order of the checks. The disabled rows and the "no user" row pass
    // the same own document as the first row and still get "offline" and "invalid user", so those
    // two conditions come before the sync object refusal.
    const Case cases[] = {
        {"own document", true, user, false, "cannot call update on a sync object"},
        {"own documents in a batch", true, user, true, "cannot call update on a sync object"},
        {"disabled", false, user, false, "offline"},
        {"disabled batch", false, user, true, "offline"},
        {"no user", true, nullptr, false, "invalid user"},
        {"no store", true, user, false, "invalid object"},
        {"a storeless document in a batch", true, user, true, "invalid object"},
        {"empty batch", true, user, true, "no objects to update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud->SetEnabled(c.enabled);
        RefreshResult result;
        // The inputs follow from the row's texts: the expected error picks the storeless document
        // or the batch of three, and the name "empty batch" picks a count of 0. Renaming that row
        // in the table alone would make it pass two documents.
        const bool storelessCase = std::string(c.error) == "invalid object";
        if (c.batch) {
            Gantry::IServiceData* own[] = {save, save2};
            const bool empty = std::string(c.what) == "empty batch";
            cloud->RefreshBatch(c.who, storelessCase ? three : own, storelessCase ? 3 : (empty ? 0 : 2),
                                result.Batch());
        } else {
            cloud->Refresh(c.who, storelessCase ? &storeless : save, result.Single());
        }
        // There is no Pump() before this, so the answer must have come inside the call, exactly
        // once.
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.error, c.error);
    }
    cloud->SetEnabled(true);
    // The sum covers all the rows: none of them may have sent either kind of request.
    EXPECT_EQ(CountCalls("cloudObject", "getObjects") + CountCalls("cloudObject", "updateObjects"), 0);
}

TEST_F(CloudTest, AFriendsDocumentIsFetchedAndItsEditsSent) {
    // Friends and stored objects are put in place before the friends are loaded. Ann is f1, the
    // only one of the two with a "save" document.
    SetFriends(
        R"({"global":[{"orbwireId":"f1","displayName":"Ann"},{"orbwireId":"f2","displayName":"Bo"}]})");
    ASSERT_NE(standin->Control(
                  R"({"cloudObjects":{"f1":{"save":{"data":{"band":"Ann's band"},"meta":{},"crc":4}}}})"),
              "");
    ASSERT_TRUE(LoadGlobalFriends());
    Gantry::IFriendUser* ann = friends->GetGlobalFriend(user, 0);
    ASSERT_NE(ann, nullptr);
    Gantry::IServiceData* document = cloud->GetDocumentOfUser(user, ann, "save");
    ASSERT_NE(document, nullptr);
    // The cache tells owners apart: Ann's "save" is kept like the user's own, but as a separate
    // document.
    EXPECT_EQ(cloud->GetDocumentOfUser(user, ann, "save"), document);
    EXPECT_NE(document, cloud->GetDocument(user, "save"));

    // Two refreshes in flight: each hears only its own answer.
    RefreshResult first, second;
    // The second refresh is not folded into the first: two getObjects requests go out for the same
    // document.
    cloud->Refresh(user, document, first.Single());
    cloud->Refresh(user, document, second.Single());
    ASSERT_TRUE(Pump([&] { return first.calls > 0 && second.calls > 0; }));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(first.success) << first.error;
    EXPECT_EQ(first.document, document);
    EXPECT_STREQ(document->GetMember("band").AsString(""), "Ann's band");
    EXPECT_EQ(CountCalls("cloudObject", "getObjects"), 2);

    // A document with edits goes with the update request.
    ASSERT_TRUE(document->Set(document->GetData().GetMember("likes"), int32_t{3}));
    // With no edits waiting, Refresh used getObjects; now it uses updateObjects. The stored
    // objects are read back afterwards to show that the new value really arrived.
    RefreshResult update;
    cloud->Refresh(user, document, update.Single());
    ASSERT_TRUE(Pump([&] { return update.calls > 0; }));
    EXPECT_TRUE(update.success) << update.error;
    EXPECT_EQ(CountCalls("cloudObject", "updateObjects"), 1);
    const std::string stored = standin->Control(R"({"readCloudObjects":true})");
    EXPECT_NE(stored.find("\"likes\":3"), std::string::npos) << stored;
    // The first two results are counted again, because a callback kept after its answer would be
    // called a second time by the update.
    EXPECT_EQ(first.calls + second.calls + update.calls, 3);
}

}  // namespace
