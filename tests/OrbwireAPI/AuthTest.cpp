#include <gtest/gtest.h>

#include "OrbwireAPI/Public/Auth.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/User.h"
#include "support/AccountFixture.h"

namespace Orbwire {
namespace {

using OrbwireTesting::AccountFixture;

class AuthTest : public AccountFixture {
protected:
    // A member account on the stand-in reachable by e-mail "ann@example.com" / "pw".
    std::string AddAnn(const char* userData = "{\"metaData\":{\"band\":\"Moor\"}}") {
        RefPtr<Value> answer =
            Control(std::string("{\"addAccount\":{\"displayName\":\"Ann\",\"identity\":"
                                "\"email:ann@example.com\",\"password\":\"pw\",\"userData\":") +
                    userData + "}}");
        return answer->GetMemberByString("id")->AsString("");
    }
    RefPtr<AuthRequest> Login(User* user, const char* password = "pw") {
        return RefPtr<AuthRequest>::Adopt(auth_->LoginWithEmail(user, "ann@example.com", password, nullptr));
    }
    int32_t UserListCount() {
        RefPtr<DataFile> list = new DataFile(client_.Get(), client_->BuildSavePath("UserList.json"));
        list->Load();
        return list->GetData()->GetMemberCount();
    }
};

// The record a guest sign-in is made for takes the new account: no second
// record appears for the same guest.
TEST_F(AuthTest, AGuestSignInBindsTheRecordItWasMadeFor) {
    RefPtr<User> user = RefPtr<User>::Adopt(client_->CreateUser());
    RefPtr<AuthRequest> guest = RefPtr<AuthRequest>::Adopt(auth_->Guest(user.Get()));
    ASSERT_TRUE(Finish(guest.Get()));
    ASSERT_EQ(guest->GetState(), AuthState::kSucceeded);
    const char* id = guest->GetReplyText("id");
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(user->GetOrbwireID(), id);
    EXPECT_STREQ(user->GetAuthToken(), guest->GetReplyText("token"));
    EXPECT_FALSE(user->IsRegisteredUser());
    EXPECT_STREQ(user->GetDisplayName(), "Guest");
    RefPtr<User> found = RefPtr<User>::Adopt(client_->FindUser(id));
    EXPECT_EQ(found.Get(), user.Get());
    EXPECT_EQ(UserListCount(), 1);
    EXPECT_TRUE(Logged("game", "sync").empty()) << "a guest request goes out without a sync";
}

// As the user component does it: the caller binds the record it sent the
// guest sign-in for and the game's offline edit lands there; a later session
// start looks the account up again and binds what it finds. Both must be the
// same record, or after a restart the edit sits on a record the account no
// longer reaches.
TEST_F(AuthTest, AGuestSignInKeepsOneRecordForItsAccount) {
    RefPtr<User> own = RefPtr<User>::Adopt(client_->CreateUser());
    RefPtr<AuthRequest> guest = RefPtr<AuthRequest>::Adopt(auth_->Guest(own.Get()));
    ASSERT_TRUE(Finish(guest.Get()));
    ASSERT_EQ(guest->GetState(), AuthState::kSucceeded);
    const std::string id = guest->GetReplyText("id");
    const std::string token = guest->GetReplyText("token");
    const std::string guid = own->GetGUID();
    RefPtr<User> found = RefPtr<User>::Adopt(client_->FindUser(id.c_str()));
    EXPECT_EQ(found.Get(), own.Get()) << "the reply went to a second record";

    ASSERT_TRUE(own->SetAuthentication(token.c_str(), id.c_str(), false));
    RefPtr<TransactionGroup> group = OrbwireTesting::BankGroup(client_.Get(), "cash", 5);
    own->GetPendingList().Add(group.Get());
    found = RefPtr<User>::Adopt(client_->FindUser(id.c_str()));
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->SetAuthentication(token.c_str(), id.c_str(), false));

    found.Reset();
    own.Reset();
    guest.Reset();
    group.Reset();
    RestartClient();
    RefPtr<User> reloaded = RefPtr<User>::Adopt(client_->FindUser(id.c_str()));
    ASSERT_TRUE(reloaded);
    EXPECT_STREQ(reloaded->GetGUID(), guid.c_str());
    EXPECT_EQ(reloaded->GetPendingList().GetCount(), 1u) << "the game's edit was left on another record";
}

TEST_F(AuthTest, ParametersAreSortedAndNullsLeftOut) {
    RefPtr<AuthRequest> login = Login(nullptr, nullptr);
    EXPECT_EQ(login->GetParam("password"), nullptr);
    EXPECT_STREQ(login->GetParam("method"), "email");
    Value params;
    login->BuildParams(params);
    EXPECT_EQ(
        params.ToJson(),
        "{\"deviceId\":\"test-device\",\"email\":\"ann@example.com\",\"method\":\"email\",\"productBuildId\":"
        "\"build-1\"}");
}

// A login for a signed-in user waits for the user's sync, so the service
// sees the guest's data first.
TEST_F(AuthTest, ALoginFollowsTheUsersSync) {
    AddAnn();
    RefPtr<User> user = SignInGuest();
    RefPtr<AuthRequest> login = Login(user.Get());
    ASSERT_TRUE(Finish(login.Get()));
    EXPECT_EQ(login->GetState(), AuthState::kSucceeded);
    RefPtr<Value> log = Control("{\"log\":true}");
    std::vector<std::string> order;
    for (int32_t i = 0; i < log->GetMemberByString("log")->GetMemberCount(); ++i)
        order.push_back(
            log->GetMemberByString("log")->GetMemberAt(i)->GetMemberByString("method")->AsString(""));
    EXPECT_EQ(order, (std::vector<std::string>{"guest", "sync", "login"}));
    login->Send();
    ASSERT_TRUE(PumpUntil([&] { return client_->GetRequestQueue().GetCount() == 0; }));
    EXPECT_EQ(Logged("auth", "login").size(), 1u) << "a request is sent once";
}

// Sync reports at once for a record that is not signed in; that report
// releases the login instead of leaving it waiting for ever.
TEST_F(AuthTest, ALoginForAnUnsignedRecordIsNotStuck) {
    const std::string id = AddAnn();
    RefPtr<User> user = RefPtr<User>::Adopt(client_->CreateUser());
    RefPtr<AuthRequest> login = Login(user.Get());
    ASSERT_TRUE(Finish(login.Get()));
    EXPECT_EQ(login->GetState(), AuthState::kSucceeded);
    // The account the device did not know gets a record of its own.
    RefPtr<User> made = RefPtr<User>::Adopt(client_->FindUser(id.c_str()));
    ASSERT_TRUE(made);
    EXPECT_NE(made.Get(), user.Get());
    EXPECT_TRUE(made->IsAuthenticated());
    EXPECT_EQ(user->GetOrbwireID(), nullptr);
}

// A login made for a record that is not bound yet, for an account the device
// already keeps: the account's own record takes the reply and keeps its place
// in the user list.
TEST_F(AuthTest, ALoginForAKnownAccountKeepsItsOwnRecord) {
    const std::string id = AddAnn();
    RefPtr<AuthRequest> first = Login(nullptr);
    ASSERT_TRUE(Finish(first.Get()));
    RefPtr<User> own = RefPtr<User>::Adopt(client_->FindUser(id.c_str()));
    ASSERT_TRUE(own);

    RefPtr<User> fresh = RefPtr<User>::Adopt(client_->CreateUser());
    RefPtr<AuthRequest> login = Login(fresh.Get());
    ASSERT_TRUE(Finish(login.Get()));
    ASSERT_EQ(login->GetState(), AuthState::kSucceeded);
    EXPECT_EQ(fresh->GetOrbwireID(), nullptr);
    RefPtr<User> found = RefPtr<User>::Adopt(client_->FindUser(id.c_str()));
    EXPECT_EQ(found.Get(), own.Get());
    RefPtr<DataFile> list = new DataFile(client_.Get(), client_->BuildSavePath("UserList.json"));
    ASSERT_TRUE(list->Load());
    EXPECT_STREQ((*list->GetData())[id]["guid"].AsString(""), own->GetGUID());
}

// On another device: a login makes a record for the account, bound to its
// token, and shows the server's data.
TEST_F(AuthTest, ALoginOnANewDeviceShowsTheServersData) {
    const std::string id = AddAnn();
    RefPtr<AuthRequest> login = Login(nullptr);
    ASSERT_TRUE(Finish(login.Get()));
    ASSERT_EQ(login->GetState(), AuthState::kSucceeded);
    RefPtr<User> user = RefPtr<User>::Adopt(client_->FindUser(id.c_str()));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->IsAuthenticated());
    EXPECT_TRUE(user->IsRegisteredUser()) << "the profile is the server's account";
    EXPECT_STREQ(user->GetMeta("band"), "Moor");
    EXPECT_FALSE(login->GetDoMerge());
}

// Without a service address the user's sync only schedules itself, so the
// login keeps waiting; releasing the client must still free user and
// request (the leak checker reports them otherwise).
TEST_F(AuthTest, AWaitingLoginDoesNotOutliveTheClient) {
    RefPtr<User> user = SignInGuest();
    client_->SetUniverse("", "build-1");
    RefPtr<AuthRequest> login = Login(user.Get());
    login->Send();
    EXPECT_EQ(login->GetState(), AuthState::kSent);
    EXPECT_TRUE(user->IsSyncScheduled());
}

TEST_F(AuthTest, FailuresAndTheMergeFlag) {
    AddAnn();
    RefPtr<AuthRequest> wrong = Login(nullptr, "nope");
    ASSERT_TRUE(Finish(wrong.Get()));
    EXPECT_EQ(wrong->GetState(), AuthState::kFailed);
    EXPECT_STREQ(wrong->GetReplyText("error"), "wrong password");
    RefPtr<AuthRequest> unknown =
        RefPtr<AuthRequest>::Adopt(auth_->LoginWithFacebook(nullptr, "fb-token", "3600", nullptr));
    ASSERT_TRUE(Finish(unknown.Get()));
    EXPECT_STREQ(unknown->GetReplyText("error"), "unknown identity");
    Control("{\"doMerge\":true}");
    RefPtr<AuthRequest> merge = Login(nullptr);
    ASSERT_TRUE(Finish(merge.Get()));
    EXPECT_TRUE(merge->GetDoMerge());
    EXPECT_EQ(authEvents_->finished.size(), 3u);
    auth_->PurgeFinished();
    EXPECT_EQ(auth_->GetRequestCount(), 0u);
}

TEST_F(AuthTest, LogoutEndsTheToken) {
    RefPtr<User> user = SignInGuest();
    RefPtr<AuthRequest> logout = RefPtr<AuthRequest>::Adopt(auth_->Logout(user->GetAuthToken()));
    ASSERT_TRUE(Finish(logout.Get()));
    EXPECT_EQ(logout->GetState(), AuthState::kSucceeded);
    EXPECT_EQ(SyncNow(user.Get()), "sync 4 invalid token");
    EXPECT_FALSE(user->IsAuthenticated());
    RefPtr<AuthRequest> forgot =
        RefPtr<AuthRequest>::Adopt(auth_->SendForgotPasswordEmail("ann@example.com"));
    ASSERT_TRUE(Finish(forgot.Get()));
    EXPECT_EQ(forgot->GetState(), AuthState::kSucceeded);
}

}  // namespace
}  // namespace Orbwire
