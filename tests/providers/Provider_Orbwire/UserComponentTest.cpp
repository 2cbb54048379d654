/*
 * Checks what the online user component does with synchronisation results and guest logins. The
 * first test needs no running provider: it calls OnSync directly and counts what the listeners
 * hear. The fixture tests bring a user online with StartOnline, start or await a guest login, pump
 * frames until it ends, and then compare the slot, the user store and the retry time. The clock is
 * moved by hand, so the retry delay passes without real waiting.
 */
#include <gtest/gtest.h>

#include <string>

#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

struct SyncHeard {
    void Done() { ++done; }
    void Synced(Gantry::User*, bool ok, const char*) { ok ? ++succeeded : ++failed; }
    int done = 0;
    int succeeded = 0;
    int failed = 0;
};

TEST(UserComponentListenersTest, SyncListenersAreKeptOnceDoneListenersAsOftenAsAdded) {
    UserComponent_Orbwire component(nullptr);
    SyncHeard heard;
    const Gantry::UserSyncListener synced(&heard, &SyncHeard::Synced);
    const Gantry::UserSyncDoneListener done(&heard, &SyncHeard::Done);
    component.AddSyncListener(synced);
    component.AddSyncListener(synced);
    component.AddSyncDoneListener(done);
    component.AddSyncDoneListener(done);
    component.OnSync(0, nullptr);
    EXPECT_EQ(heard.succeeded, 1);
    EXPECT_EQ(heard.done, 2);
    component.OnSync(4, "service says no");
    EXPECT_EQ(heard.failed, 1);
    // Done stands at 4 by now: two calls for the success and two for the failure. It must still be
    // 4 after the last OnSync, so one removal has to take out both entries of the listener.
    component.RemoveSyncListener(synced);
    component.RemoveSyncDoneListener(done);
    component.OnSync(0, nullptr);
    EXPECT_EQ(heard.succeeded, 1);
    EXPECT_EQ(heard.done, 4);
}

class UserComponentTest : public ProviderTest {};

TEST_F(UserComponentTest, AGuestLoginAnsweringAnotherAccountMovesThatAccountsUserIntoTheSlot) {
    StartOnline(1);
    ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(1); }));
    Gantry::User* before = SlotUser(0);
    const std::string oldAccount = before->GetValue("owid");
    // The service hands out a new guest account for a user that has one.
    ComponentOf(before)->StartGuestLogin();
    // The condition asks for a user as well as a change, so a slot that is empty for a moment
    // during the switch does not end the wait.
    ASSERT_TRUE(Pump([&] { return SlotUser(0) != before && SlotUser(0) != nullptr; }));
    Gantry::User* after = SlotUser(0);
    ASSERT_NE(after->GetValue("owid"), nullptr);
    EXPECT_NE(std::string(after->GetValue("owid")), oldAccount);
    EXPECT_NE(after->GetValue("owauth"), nullptr);
    EXPECT_FALSE(before->HasSlot());
    // The old user loses its slot but not its place in the store, where its account id still finds
    // it.
    EXPECT_EQ(Store().FindUserByValue("owid", oldAccount.c_str()), before);
    ASSERT_TRUE(Pump([&] { return LibraryUserOf(0) != nullptr && LibraryUserOf(0)->IsAuthenticated(); }));
    EXPECT_STREQ(LibraryUserOf(0)->GetOrbwireID(), after->GetValue("owid"));
}

// A reply that names no account is no switch: the user keeps its slot and
// its account, and the login is tried again later.
TEST_F(UserComponentTest, AGuestLoginReplyWithoutAnIdKeepsTheUserAndTriesAgain) {
    StartOnline(1);
    ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(1); }));
    Gantry::User* before = SlotUser(0);
    const std::string account = before->GetValue("owid");
    const int32_t users = Store().GetUserCount();
    standin->Control("{\"next\":\"no-id\",\"nextFor\":\"auth/guest\"}");
    UserComponent_Orbwire* component = ComponentOf(before);
    component->StartGuestLogin();
    ASSERT_TRUE(Pump([&] { return !component->IsGuestLoginPending(); }));
    EXPECT_EQ(SlotUser(0), before);
    EXPECT_EQ(std::string(before->GetValue("owid")), account);
    EXPECT_EQ(Store().GetUserCount(), users);
    EXPECT_EQ(Store().FindUserByValue("owid", ""), nullptr);
    EXPECT_EQ(component->GetRetryAt(), clock.wallSeconds + kGuestLoginRetrySeconds);
}

TEST_F(UserComponentTest, AFailedGuestLoginIsTriedAgainTenSecondsLater) {
    // Killed before the start, so the very first guest login already fails.
    standin->Kill();
    StartOnline(1);
    UserComponent_Orbwire* component = ComponentOf(SlotUser(0));
    ASSERT_TRUE(Pump([&] { return !component->IsGuestLoginPending(); }));
    EXPECT_EQ(component->GetRetryAt(), clock.wallSeconds + kGuestLoginRetrySeconds);
    clock.AdvanceSeconds(kGuestLoginRetrySeconds);
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_FALSE(component->IsGuestLoginPending());  // not yet: due strictly after
    clock.AdvanceSeconds(1);
    Gantry::ServiceManager::GetInstance().Update();
    // The service is still dead, so the new attempt may fail within this same update. Then it is
    // no longer pending, but it has set a later retry time, which proves the attempt just as well.
    EXPECT_TRUE(component->IsGuestLoginPending() || component->GetRetryAt() > clock.wallSeconds);
}

}  // namespace
