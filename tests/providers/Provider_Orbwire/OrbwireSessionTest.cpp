#include <gtest/gtest.h>

#include <string>

#include "OrbwireAPI/Public/Auth.h"
#include "OrbwireAPI/Public/Client.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/platform/os/AppleICloudHelper.h"
#include "engine/platform/os/ICloudKeyValueStore.h"
#include "providers/Provider_Orbwire/AuthenticationService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace {

using Gantry::SaveMode;
using OrbwireProviderTesting::ProviderTest;
using ServicesTesting::ReadHostFile;

class OrbwireSessionTest : public ProviderTest {};

// Two seconds and more of frames: many round trips to the stand-in.
constexpr int kQuietFrames = 400;

TEST_F(OrbwireSessionTest, FirstStartLogsAGuestIntoEachSlotAndKeepsItInTheRecords) {
    StartOnline();
    ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(2); }));
    EXPECT_EQ(CountCalls("auth", "guest"), 2);
    for (int32_t slot = 0; slot < 2; ++slot) {
        Gantry::User* user = SlotUser(slot);
        // These two checks are fatal because the values are used as C strings further down, where
        // a null would crash the test instead of failing it.
        ASSERT_NE(user->GetValue("owid"), nullptr);
        ASSERT_NE(user->GetValue("owguid"), nullptr);
        EXPECT_TRUE(user->IsGuest());
        EXPECT_TRUE(LibraryUserOf(slot)->IsAuthenticated());
        EXPECT_STREQ(LibraryUserOf(slot)->GetGUID(), user->GetValue("owguid"));
    }
    // Each slot must get an account of its own; two slots sharing one id would still pass the
    // per-slot checks above.
    EXPECT_STRNE(SlotUser(0)->GetValue("owid"), SlotUser(1)->GetValue("owid"));
    Store().SaveUsers();
    const std::string users = ReadHostFile(SavePath("KeyStore.Users.txt"));
    const std::string local = ReadHostFile(SavePath("LocalKeyStore.LocalUsers.txt"));
    // The searches expect compact JSON, with no space after the colon. The account id is looked
    // for in the users file and the token in the local file.
    EXPECT_NE(users.find(std::string("\"owid\":\"") + SlotUser(1)->GetValue("owid") + "\""),
              std::string::npos);
    EXPECT_NE(local.find(std::string("\"owauth\":\"") + SlotUser(0)->GetValue("owauth") + "\""),
              std::string::npos);
    // The file that holds the tokens must be readable and writable by its owner alone.
    EXPECT_EQ(ModeOf(SavePath("LocalKeyStore.LocalUsers.txt")), 0600u);
}

TEST_F(OrbwireSessionTest, RestartFindsTheSameUsersAndAsksForNoNewGuest) {
    std::string ids[2], owids[2], guids[2];
    StartOnline();
    ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(2); }));
    for (int32_t slot = 0; slot < 2; ++slot) {
        // Copied into strings, because pointers into the users must not be used once the manager
        // that holds them has been reset.
        ids[slot] = SlotUser(slot)->GetId();
        owids[slot] = SlotUser(slot)->GetValue("owid");
        guids[slot] = SlotUser(slot)->GetValue("owguid");
    }
    // The test never calls SaveUsers itself, so the second start also proves that the records
    // reached the disk along the way.
    Gantry::ServiceManager::ResetForTests();
    Gantry::EventDispatcher::ResetForTests();

    StartOnline();
    // No frame is pumped before these checks: the restored users must be authenticated from their
    // records as soon as StartOnline returns.
    for (int32_t slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(SlotUser(slot)->GetId(), ids[slot]);
        EXPECT_EQ(SlotUser(slot)->GetValue("owid"), owids[slot]);
        ASSERT_NE(LibraryUserOf(slot), nullptr);
        EXPECT_EQ(std::string(LibraryUserOf(slot)->GetGUID()), guids[slot]);
        EXPECT_TRUE(LibraryUserOf(slot)->IsAuthenticated());
    }
    // A while of frames, time for any request the restart would make to be
    // sent and answered: nothing new may be asked.
    int frames = 0;
    // The predicate only counts frames and becomes true on call number kQuietFrames. The total of
    // 2 below spans both runs: two guests from the first start and none from the second.
    Pump([&] { return ++frames == kQuietFrames; });
    EXPECT_EQ(CountCalls("auth", "guest"), 2);
}

// Steps the manual clock until neither slot user has synchronisation work.
class SyncPointTest : public OrbwireSessionTest {
protected:
    // Moves the clock one second per predicate call, so that syncs scheduled for later fall due
    // and finish. It returns only when both library users are authenticated with nothing in flight
    // or scheduled. It is void because the ASSERT macros need a function without a return value.
    void SettleSyncs() {
        ASSERT_TRUE(Pump([&] {
            clock.AdvanceSeconds(1);
            if (!SlotsLoggedIn(2)) return false;
            for (int32_t slot = 0; slot < 2; ++slot) {
                Orbwire::User* u = LibraryUserOf(slot);
                if (u == nullptr || !u->IsAuthenticated() || u->IsSyncInFlight() || u->IsSyncScheduled())
                    return false;
            }
            return true;
        }));
    }
};

TEST_F(SyncPointTest, SlotZeroSyncsNowAndSlotOneASecondLater) {
    StartOnline();
    SettleSyncs();
    Gantry::NamedEvent("syncpoint").Send();
    // A single Update instead of Pump, so that slot 0 is seen while its request is still out. More
    // frames could bring the answer and clear the in-flight state. Slot 1 is only scheduled at
    // this point and goes out after the clock has moved one second.
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(LibraryUserOf(0)->IsSyncInFlight());
    EXPECT_FALSE(LibraryUserOf(1)->IsSyncInFlight());
    EXPECT_TRUE(LibraryUserOf(1)->IsSyncScheduled());
    clock.AdvanceSeconds(1);
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(LibraryUserOf(1)->IsSyncInFlight());
}

TEST_F(SyncPointTest, AFailingSyncIsRetriedEveryFiveSecondsTenTimesInARow) {
    StartOnline();
    SettleSyncs();
    UserComponent_Orbwire* component = ComponentOf(SlotUser(0));
    Orbwire::User* user = LibraryUserOf(0);
    standin->Kill();  // every request now fails at the transport
    Gantry::NamedEvent("syncpoint").Send();
    // The first failure belongs to the sync point itself and sets the count to 1, so the loop
    // starts at 2 and each round adds one failed retry.
    ASSERT_TRUE(Pump([&] { return component->GetSyncRetryCount() == 1; }));
    for (int retry = 2; retry <= kSyncRetryLimit; ++retry) {
        // Stops one second short of the retry time to prove that nothing is sent early; the
        // further second below makes the retry due.
        clock.AdvanceSeconds(kSyncRetrySeconds - 1);
        Gantry::ServiceManager::GetInstance().Update();
        EXPECT_FALSE(user->IsSyncInFlight()) << retry;
        clock.AdvanceSeconds(1);
        ASSERT_TRUE(Pump([&] { return component->GetSyncRetryCount() == retry; })) << retry;
    }
    // The eleventh failure in a row is only reported.
    clock.AdvanceSeconds(kSyncRetrySeconds);
    // The count stays at kSyncRetryLimit after this failure, so it cannot show that the sync has
    // ended. The wait is for a user with nothing scheduled or in flight instead.
    ASSERT_TRUE(Pump([&] { return !user->IsSyncScheduled() && !user->IsSyncInFlight(); }));
    EXPECT_EQ(component->GetSyncRetryCount(), kSyncRetryLimit);
    // Other failures are not retried; a success starts the count again.
    component->OnSync(2, "no connection");
    // OnSync is called directly here, with no request behind it. Code 2 must leave the user
    // unscheduled, and code 0 must take the count from kSyncRetryLimit back to 0.
    EXPECT_FALSE(user->IsSyncScheduled());
    component->OnSync(0, nullptr);
    EXPECT_EQ(component->GetSyncRetryCount(), 0);
}

TEST_F(SyncPointTest, ARejectedTokenTakesTheGuestAwayAndRefillsItsSlot) {
    StartOnline();
    SettleSyncs();
    Gantry::User* guest = SlotUser(1);
    const std::string token = guest->GetValue("owauth");
    standin->Control("{\"revokeToken\":\"" + token + "\"}");
    Gantry::NamedEvent("syncpoint").Send();
    // Slot 1 syncs a second after the event, so the clock has to move for the rejection to happen
    // at all. The predicate also demands a token on the new user, so neither the empty slot nor a
    // guest still logging in ends the wait.
    ASSERT_TRUE(Pump([&] {
        clock.AdvanceSeconds(1);
        return SlotUser(1) != guest && SlotUser(1) != nullptr && SlotUser(1)->GetValue("owauth") != nullptr;
    }));
    EXPECT_EQ(Store().FindUser(guest->GetId()), nullptr);
    // The rejection concerns one token only; the guest in slot 0 keeps its own.
    EXPECT_EQ(SlotUser(0)->GetValue("owauth") != nullptr, true);
}

TEST_F(SyncPointTest, ARejectedTokenLeavesARegisteredUserItsIdWithoutToken) {
    StartOnline();
    SettleSyncs();
    Gantry::User* member = SlotUser(1);
    member->SetGuest(false);
    // The library user gets the same token and id again, so the session goes on while the engine's
    // record and the library both treat the user as registered.
    LibraryUserOf(1)->SetAuthentication(member->GetValue("owauth"), member->GetValue("owid"), true);
    const std::string owid = member->GetValue("owid");
    standin->Control("{\"revokeToken\":\"" + std::string(member->GetValue("owauth")) + "\"}");
    Gantry::NamedEvent("syncpoint").Send();
    ASSERT_TRUE(Pump([&] {
        clock.AdvanceSeconds(1);
        return member->GetValue("owauth") == nullptr;
    }));
    // Unlike a guest, a registered user keeps its record and account id and loses only the token
    // and the slot.
    EXPECT_EQ(Store().FindUser(member->GetId()), member);
    EXPECT_EQ(std::string(member->GetValue("owid")), owid);
    EXPECT_FALSE(member->HasSlot());
    // After a rejected token slot 1 is filled with another user, whereas a requested logout leaves
    // it empty, as the logout tests below show.
    ASSERT_NE(SlotUser(1), nullptr);
    EXPECT_NE(SlotUser(1), member);
}

// Receives a logout's answer and counts the calls, so that a second answer would show. The
// callback is bound to the report's address, so the report must live until the answer has come.
// The code starts at -1 because 0 is a code that a failed logout can carry.
struct LogoutReport {
    void Done(bool failed, int32_t code, const char* service) {
        calls++;
        this->failed = failed;
        this->code = code;
        // A std::string must not be built from a null pointer, so a missing service name becomes
        // empty text.
        this->service = service != nullptr ? service : "";
    }
    int calls = 0;
    bool failed = false;
    int32_t code = -1;
    std::string service;
};

class LogoutTest : public SyncPointTest {
protected:
    // Turns the slot's guest into a registered user on both sides, record and library, keeping its
    // token and id. No request is needed, and a logout of the result is no longer refused as a
    // guest's.
    Gantry::User* MakeRegistered(int32_t slot) {
        Gantry::User* user = SlotUser(slot);
        user->SetGuest(false);
        LibraryUserOf(slot)->SetAuthentication(user->GetValue("owauth"), user->GetValue("owid"), true);
        return user;
    }
    void Logout(Gantry::User* user, LogoutReport& report) {
        auto* service = Gantry::ServiceManager::GetInstance().GetService<Gantry::IAuthenticationService>();
        ASSERT_NE(service, nullptr);
        service->Logout(user, Gantry::LogoutCallback(&report, &LogoutReport::Done));
    }

public:
    // Records each event as "to<-from". It is public because test bodies are classes derived from
    // this one, and C++ does not let them form &LogoutTest::OnLoggedOut for a protected member.
    void OnLoggedOut(const Gantry::NamedEvent& e) {
        loggedOut.push_back(e.GetString("to").ToStdString() + "<-" + e.GetString("from").ToStdString());
    }
    std::vector<std::string> loggedOut;
};

TEST_F(LogoutTest, GuestsAndNobodyFailAtOnceWithoutARequest) {
    StartOnline();
    SettleSyncs();
    LogoutReport nobody, guest;
    Logout(nullptr, nobody);
    Logout(SlotUser(0), guest);
    // Both answers must arrive inside the Logout call, as no frame runs in between. The guest
    // fails with code 0, so success has to be read from the failed flag and not from the code.
    EXPECT_EQ(nobody.calls, 1);
    EXPECT_TRUE(nobody.failed);
    EXPECT_EQ(nobody.code, 3);
    EXPECT_EQ(guest.calls, 1);
    EXPECT_TRUE(guest.failed);
    EXPECT_EQ(guest.code, 0);
    EXPECT_EQ(guest.service, "orbwire");
    EXPECT_EQ(CountCalls("auth", "logout"), 0);
}

TEST_F(LogoutTest, SlotZeroGetsAGuestAtOnceSlotOneStaysEmpty) {
    StartOnline();
    SettleSyncs();
    Gantry::EventDispatcher::GetInstance().Subscribe("logged_out", this, &LogoutTest::OnLoggedOut);
    Gantry::User* first = MakeRegistered(0);
    Gantry::User* second = MakeRegistered(1);
    std::string device;
    ASSERT_TRUE(Gantry::AppleICloudHelper::GetInstance().GetCurrentDeviceId(device));
    Json::Value record;
    record[device]["orbwireId"] = "ow-1";
    record[device]["games"]["tunemoor"] = "2026-03-01 10:00:00";
    Gantry::ICloudKeyValueStore::GetInstance().Set(Gantry::AppleICloudHelper::kLoginInfoKey, record);

    LogoutReport one;
    Logout(second, one);
    ASSERT_TRUE(Pump([&] { return one.calls == 1; }));
    EXPECT_FALSE(one.failed);
    // The slot is empty and the token is gone, but the record still knows its account id.
    EXPECT_EQ(Store().GetSlot(1)->user.Get(), nullptr);
    EXPECT_EQ(second->GetValue("owauth"), nullptr);
    EXPECT_NE(second->GetValue("owid"), nullptr);
    // The iCloud login record keeps only this device's games.
    const Json::Value cleared =
        Gantry::ICloudKeyValueStore::GetInstance().Get(Gantry::AppleICloudHelper::kLoginInfoKey)[device];
    EXPECT_EQ(cleared.getMemberNames(), std::vector<std::string>{"games"});

    LogoutReport zero;
    Logout(first, zero);
    ASSERT_TRUE(Pump([&] { return zero.calls == 1; }));
    EXPECT_FALSE(zero.failed);
    // Checked without further frames: by the time the callback has been called, slot 0 must
    // already hold its new guest.
    ASSERT_NE(SlotUser(0), nullptr);
    EXPECT_NE(SlotUser(0), first);
    EXPECT_TRUE(SlotUser(0)->IsGuest());
    // One event per logout, with "guest" as the new state even for slot 1, which stayed empty.
    EXPECT_EQ(loggedOut, (std::vector<std::string>{"guest<-registered", "guest<-registered"}));
    EXPECT_EQ(CountCalls("auth", "logout"), 2);
}

TEST_F(LogoutTest, TheListenerWaitsForItsOwnRequestNotTheFirstThatFinishes) {
    StartOnline();
    SettleSyncs();
    Gantry::User* member = MakeRegistered(1);
    auto auth = Orbwire::RefPtr<Orbwire::Auth>::Adopt(GetOrbwireProvider()->GetClient()->GetAuth());
    auto logout =
        Orbwire::RefPtr<Orbwire::AuthRequest>::Adopt(auth->Logout(LibraryUserOf(1)->GetAuthToken()));
    LogoutReport report;
    auto listener = Orbwire::RefPtr<LogoutListener>(
        new LogoutListener(member, Gantry::LogoutCallback(&report, &LogoutReport::Done)));
    // Watching starts before the request is sent, so its result cannot be missed. The listener
    // gets both the Auth object and the one request it is to answer for.
    listener->Watch(auth.Get(), logout.Get());

    // A guest login of another record finishes first.
    auto record = Orbwire::RefPtr<Orbwire::User>::Adopt(GetOrbwireProvider()->GetClient()->CreateUser());
    auto guest = Orbwire::RefPtr<Orbwire::AuthRequest>::Adopt(auth->Guest(record.Get()));
    guest->Send();
    // The guest request leaves kSent once it has finished, whatever the result. The listener must
    // have ignored it, so the member still has its slot and no callback has run.
    ASSERT_TRUE(Pump([&] { return guest->GetState() != Orbwire::AuthState::kSent; }));
    EXPECT_EQ(report.calls, 0);
    EXPECT_TRUE(member->HasSlot());

    logout->Send();
    ASSERT_TRUE(Pump([&] { return report.calls == 1; }));
    EXPECT_FALSE(report.failed);
    EXPECT_FALSE(member->HasSlot());
}

}  // namespace
