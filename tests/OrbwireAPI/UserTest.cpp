/*
 * Checks how user records are created, bound to an account, saved, found again and changed by
 * account requests. Many tests work directly on a fresh guest record; those about stored state
 * look the record up by account id through a second or restarted client. Request tests sign a
 * guest in, then wait until the fixture's event recorder holds the expected number of lines. That
 * recorder is shared within a test, so listeners are attached and removed around each user.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>

#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/User.h"
#include "support/AccountFixture.h"

namespace Orbwire {
namespace {

using OrbwireTesting::AccountFixture;

class UserTest : public AccountFixture {
protected:
    RefPtr<User> NewUser() { return RefPtr<User>::Adopt(client_->CreateUser()); }
    // A second client on the same save folder, as after a restart.
    RefPtr<Client> Reopen() {
        // The new client shares the host with client_, which stays open beside it. It therefore
        // sees what has been saved so far, not changes that client_ still holds in memory.
        RefPtr<Client> again = RefPtr<Client>::Adopt(
            Client::Create({"tunemoor", standin_->GetUniverse(), "build-1"}, host_.Get()));
        again->Start();
        return again;
    }
};

TEST_F(UserTest, ANewRecordIsAnUnboundGuest) {
    RefPtr<User> user = NewUser();
    const std::string guid = user->GetGUID();
    ASSERT_EQ(guid.size(), 32u);
    // The cast matters because passing a negative char to isxdigit is undefined. The && means
    // isupper is asked only about characters already known to be hex digits.
    for (char c : guid) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c)) << guid;
    EXPECT_STREQ(user->GetDisplayName(), "Guest");
    EXPECT_STREQ(user->GetCountry(), "US");
    // The name and country have defaults, but the country code and account id are null pointers on
    // a guest, so callers must check them before use.
    EXPECT_EQ(user->GetCountryCode(), nullptr);
    EXPECT_EQ(user->GetOrbwireID(), nullptr);
    EXPECT_FALSE(user->IsAuthenticated());
    EXPECT_EQ(user->PopQueuedObject(), nullptr);
    RefPtr<User> same = RefPtr<User>::Adopt(client_->GetUserByGuid(guid));
    // Looking up the guid of a live record gives that same object, not a second copy that could
    // drift from it.
    EXPECT_EQ(same.Get(), user.Get());
}

TEST_F(UserTest, ProfileReadersFollowTheirTypeRules) {
    RefPtr<User> user = NewUser();
    struct Case {
        const char* isMember;  // JSON, or null for a missing member
        bool registered;
    } cases[] = {{"1", true}, {"0", false}, {"\"true\"", false}, {"true", true}, {nullptr, false}};
    for (const Case& c : cases) {
        // Removing the member first keeps the previous round's value out and leaves the null case
        // with no member at all. In the other cases GetMemberByString makes it anew for Parse to
        // fill.
        user->GetProfile()->RemoveMemberByString("isMember");
        if (c.isMember != nullptr) user->GetProfile()->GetMemberByString("isMember")->Parse(c.isMember);
        EXPECT_EQ(user->IsRegisteredUser(), c.registered) << (c.isMember ? c.isMember : "missing");
    }
    user->GetProfile()
        ->GetMemberByString("linkedAccounts")
        ->Parse("{\"facebook\":true,\"google\":\"abc\",\"twitter\":0}");
    user->GetProfile()
        ->GetMemberByString("emailSubscriptions")
        ->Parse("{\"news\":1,\"offers\":2,\"half\":1.5,\"whole\":1.0}");
    // True and the text "abc" count as linked, while 0 does not, which gives 2.
    EXPECT_EQ(user->GetLinkedAccountCount(), 2);
    EXPECT_TRUE(user->IsLinkedAccount("facebook"));
    EXPECT_TRUE(user->IsLinkedAccount("google"));
    EXPECT_FALSE(user->IsLinkedAccount("twitter"));
    EXPECT_STREQ(user->GetLinkedAccount(0), "facebook");
    // Index 1 gives null although the count is 2, so a loop up to the count has to expect null
    // entries.
    EXPECT_EQ(user->GetLinkedAccount(1), nullptr);
    EXPECT_TRUE(user->IsSubscribed("news"));
    EXPECT_FALSE(user->IsSubscribed("offers"));
    // The value must equal one: 1 and 1.0 subscribe, 2 does not, and 1.5 is not cut down to 1.
    EXPECT_FALSE(user->IsSubscribed("half"));
    EXPECT_TRUE(user->IsSubscribed("whole"));
}

// A read walks the view with the creating lookup: a text met on the way
// becomes an object until the view is rebuilt.
TEST_F(UserTest, MetaKeysArePathsThroughTheView) {
    RefPtr<User> user = NewUser();
    Value reply;
    reply.Parse("{\"metaData\":{\"a\":{\"b\":\"x\",\"\":{\"b\":\"y\"}},\"c\":\"z\",\"n\":5,\"\":\"e\"}}");
    user->ApplyServerUserData(&reply);
    struct Case {
        const char* key;
        const char* text;
        bool has;
    } cases[] = {{"a.b", "x", true},   {"a..b", "y", true}, {"c.", "z", true},        {"c.x", "", false},
                 {"c", "", false},     {"n", "", false},    {"a.missing", "", false}, {"x.y.z", "", false},
                 {nullptr, "", false}, {"", "e", true}};
    // The order of the cases matters. "c." still reads "z", then "c.x" turns c into an object, and
    // so the plain "c" after it reads as empty. Empty path parts are real names: "a..b" goes
    // through the member with the empty name inside a and finds "y".
    for (const Case& c : cases) {
        EXPECT_STREQ(user->GetMeta(c.key), c.text) << (c.key ? c.key : "null");
        EXPECT_EQ(user->HasMeta(c.key), c.has) << (c.key ? c.key : "null");
    }
    EXPECT_EQ(user->GetData()->FindMember("metaData")->FindMember("c")->ToJson(), R"({"x":null})");
    // Rebuilding starts from the service's data, which the reads above did not alter, so the text
    // of c is back.
    user->RefreshView();
    EXPECT_STREQ(user->GetMeta("c"), "z");
}

// The service's "metaData" replaces ours whole, whatever it is; a null one
// leaves ours. Reads through a value that is no object find nothing.
TEST_F(UserTest, TheServicesMetaDataReplacesOursWhole) {
    RefPtr<User> user = NewUser();
    Value reply;
    reply.Parse(R"({"metaData":{"a":{"b":"x"}}})");
    user->ApplyServerUserData(&reply);
    // Nothing resets the record between rounds, so 7 has to come first. The null and the empty
    // reply are then shown to leave that 7 in place, which is why all three rounds expect the
    // same.
    for (const char* json : {R"({"metaData":7})", R"({"metaData":null})", R"({})"}) {
        reply.Parse(json);
        user->ApplyServerUserData(&reply);
        EXPECT_EQ((*user->GetServerUserData())["metaData"].ToJson(), "7") << json;
        EXPECT_FALSE(user->HasMeta("a.b")) << json;
        EXPECT_STREQ(user->GetMeta("a.b"), "") << json;
    }
}

TEST_F(UserTest, ARecordIsNeverRebound) {
    RefPtr<User> user = NewUser();
    ASSERT_TRUE(user->SetAuthentication("t1", "501", false));
    // Signing in again with the same account id is allowed and replaces both the token and the
    // registered flag. Only a different id, as with "502" below, is refused, and that leaves the
    // token as it was.
    ASSERT_TRUE(user->SetAuthentication("t2", "501", true));
    EXPECT_STREQ(user->GetAuthToken(), "t2");
    EXPECT_TRUE(user->IsRegisteredUser());
    EXPECT_FALSE(user->SetAuthentication("t3", "502", false));
    EXPECT_STREQ(user->GetAuthToken(), "t2");
    EXPECT_STREQ(user->GetOrbwireID(), "501");
    RefPtr<Client> again = Reopen();
    RefPtr<User> byId = RefPtr<User>::Adopt(again->FindUser("501"));
    ASSERT_TRUE(byId);
    EXPECT_STREQ(byId->GetGUID(), user->GetGUID());
    // The refused id must not have reached the saved list either, and an empty id finds no record.
    EXPECT_EQ(again->FindUser("502"), nullptr);
    EXPECT_EQ(again->FindUser(""), nullptr);
}

TEST_F(UserTest, AnEmptyTokenIsNotASignIn) {
    RefPtr<User> user = NewUser();
    // The call succeeds and takes the account id, yet the record does not count as authenticated,
    // so the return value alone does not prove a sign-in.
    ASSERT_TRUE(user->SetAuthentication("", "501", false));
    EXPECT_FALSE(user->IsAuthenticated());
}

// A cleared token reaches the disk with the record's next save, in a file
// only the owner can read; the account id stays.
TEST_F(UserTest, AClearedTokenIsWrittenWithTheNextSave) {
    // The lambda's scope drops the test's reference to the user before the client restarts. The
    // guid is returned as a std::string copy because the pointer from GetGUID belongs to the
    // record.
    const std::string guid = [&] {
        RefPtr<User> user = NewUser();
        EXPECT_TRUE(user->SetAuthentication("secret", "501", false));
        user->AddListener(events_.Get());
        user->ClearAuthToken();
        EXPECT_EQ(events_->lines, std::vector<std::string>{"cleared"});
        EXPECT_STREQ(user->GetOrbwireID(), "501");
        EXPECT_FALSE(user->IsAuthenticated());
        // Not yet on disk: another reader still finds the token.
        RefPtr<Client> early = Reopen();
        RefPtr<User> before = RefPtr<User>::Adopt(early->FindUser("501"));
        EXPECT_TRUE(before && before->IsAuthenticated());
        user->RemoveListener(events_.Get());
        return std::string(user->GetGUID());
    }();
    RestartClient();  // the record saves as it goes
    RefPtr<User> reloaded = RefPtr<User>::Adopt(client_->FindUser("501"));
    ASSERT_TRUE(reloaded);
    EXPECT_FALSE(reloaded->IsAuthenticated());
    EXPECT_STREQ(reloaded->GetOrbwireID(), "501");
    struct stat info {};
    ASSERT_EQ(::stat(client_->BuildUserPath(kUserLocalDataName, guid.c_str()).c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also carries. What remains must be read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserTest, UserListEntriesThatAreNotGuidsAreIgnored) {
    RefPtr<DataFile> list = new DataFile(client_.Get(), client_->BuildSavePath("UserList.json"));
    // The list maps an account id to a guid. One entry holds a relative path and the other a
    // number, and since a guid becomes part of a user's file path, FindUser must give null for
    // both instead of using them.
    list->GetData()->Parse("{\"7\":{\"guid\":\"../../elsewhere\"},\"8\":{\"guid\":5}}");
    ASSERT_TRUE(list->Save());
    RefPtr<Client> again = Reopen();
    EXPECT_EQ(again->FindUser("7"), nullptr);
    EXPECT_EQ(again->FindUser("8"), nullptr);
}

TEST_F(UserTest, QueuedObjectsComeOutInOrder) {
    RefPtr<User> user = NewUser();
    // Create returns a value that already carries one reference, so Adopt takes that one over.
    // Wrapping it in the plain way would add another and the value would never be freed.
    RefPtr<Value> first = RefPtr<Value>::Adopt(Value::Create());
    RefPtr<Value> second = RefPtr<Value>::Adopt(Value::Create());
    user->PushQueuedObject(first.Get());
    user->PushQueuedObject(second.Get());
    EXPECT_TRUE(user->HasQueuedObject());
    RefPtr<RefCounted> a = RefPtr<RefCounted>::Adopt(user->PopQueuedObject());
    RefPtr<RefCounted> b = RefPtr<RefCounted>::Adopt(user->PopQueuedObject());
    // Comparing pointers shows that the queue returns the very objects pushed, first in first out,
    // and not copies of them.
    EXPECT_EQ(a.Get(), first.Get());
    EXPECT_EQ(b.Get(), second.Get());
    EXPECT_FALSE(user->HasQueuedObject());
}

// A Begin inside an open group replaces it: the outer change is dropped.
TEST_F(UserTest, ASecondBeginReplacesTheOpenGroup) {
    RefPtr<User> user = NewUser();
    user->BeginTransaction();
    user->SetMeta("outer", "1");
    user->BeginTransaction();
    user->SetMeta("inner", "2");
    // A change in an open group cannot be read yet; it shows once EndTransaction has closed the
    // group.
    EXPECT_STREQ(user->GetMeta("inner"), "");
    user->EndTransaction();
    ASSERT_EQ(user->GetPendingList().GetCount(), 1u);
    // The one pending group holds one change, "inner", so "outer" was dropped and not merged into
    // it.
    EXPECT_EQ(user->GetPendingList().GetGroups().front()->GetCount(), 1u);
    EXPECT_STREQ(user->GetMeta("outer"), "");
    EXPECT_STREQ(user->GetMeta("inner"), "2");
    user->SetMeta("a.b", "x");
    // Outside a group, SetMeta forms a group of its own: the pending count goes from 1 to 2 and
    // the value can be read at once.
    EXPECT_EQ(user->GetPendingList().GetCount(), 2u);
    EXPECT_STREQ(user->GetMeta("a.b"), "x");
}

TEST_F(UserTest, AccountRequestsUpdateTheProfile) {
    RefPtr<User> user = SignInGuest();
    user->AddListener(events_.Get());
    user->Register("ann@example.com", "pw", "Ann", true, false);
    // Each request is waited for before the next is sent, so the lines come in a fixed order and
    // the later requests work on an updated profile.
    ASSERT_TRUE(PumpUntil([&] { return events_->lines.size() == 1; }));
    user->ChangeDisplayName(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return events_->lines.size() == 2; }));
    user->LinkOAuth("google", "access", "refresh", "3600");
    ASSERT_TRUE(PumpUntil([&] { return events_->lines.size() == 3; }));
    EXPECT_EQ(events_->lines,
              (std::vector<std::string>{"register 0 null", "name 0 null", "linkOAuth 0 null"}));
    EXPECT_TRUE(user->IsRegisteredUser());
    EXPECT_STREQ(user->GetEmail(), "ann@example.com");
    // The null name replaced "Ann" with an empty string, and the logged parameters below show that
    // it was also sent as an empty string.
    EXPECT_STREQ(user->GetDisplayName(), "");
    EXPECT_TRUE(user->IsLinkedAccount("orbwire"));
    EXPECT_TRUE(user->IsLinkedAccount("google"));
    EXPECT_TRUE(user->IsSubscribed("news"));
    auto renames = Logged("user", "changeDisplayName");
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0]->GetMemberByString("params")->ToJson(),
              std::string("[\"") + user->GetAuthToken() + "\",\"test-device\",\"\",\"build-1\"]");
    user->RemoveListener(events_.Get());
}

// The failure is reported first; only then does an auth error clear the token.
TEST_F(UserTest, AccountErrorsReportBeforeClearingTheToken) {
    // Each case lists the exact lines expected. "invalid token" gives the failure with code 4 and
    // then "cleared", while "busy" gives the failure alone and keeps the token. An HTTP failure
    // carries the same code with the text "error" and keeps the token too.
    struct Case {
        const char* control;
        std::vector<std::string> lines;
        bool tokenKept;
    } cases[] = {
        {"{\"nextError\":\"invalid token\"}", {"email 4 invalid token", "cleared"}, false},
        {"{\"nextError\":\"user not found\"}", {"email 4 user not found", "cleared"}, false},
        {"{\"nextError\":\"busy\"}", {"email 4 busy"}, true},
        {"{\"next\":\"http-500\"}", {"email 4 error"}, true},
    };
    for (const Case& c : cases) {
        // A new guest is signed in for each round because an earlier case may have cleared the
        // token. The lines are emptied after the sign-in, so the count below covers this round
        // alone.
        RefPtr<User> user = SignInGuest();
        events_->lines.clear();
        user->AddListener(events_.Get());
        Control(c.control);
        user->ChangeEmail("a@b.c");
        ASSERT_TRUE(PumpUntil([&] { return events_->lines.size() == c.lines.size(); })) << c.control;
        EXPECT_EQ(events_->lines, c.lines) << c.control;
        EXPECT_EQ(user->IsAuthenticated(), c.tokenKept) << c.control;
        // The account id stays in every case, even where the token was cleared.
        EXPECT_NE(user->GetOrbwireID(), nullptr);
        user->RemoveListener(events_.Get());
    }
}

}  // namespace
}  // namespace Orbwire
