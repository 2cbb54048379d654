/*
 * Checks how a Game Center sign-in runs from the provider's start-up to the state the login
 * service ends in. Starting the provider begins a quiet sign-in on a supported device, so the
 * script and the stored cancel count have to be set before it. Pump then brings the answer to the
 * main thread, where it changes the state, the cancel count and the primary user's component. The
 * cancel count lives in the save mount and decides when a forced sign-in opens the Game Center
 * application. The closing tests cover the user component by itself, with its friends and its
 * place among other components.
 */
#include <gtest/gtest.h>

#include "providers/Provider_GameCenter/GameCenterTestSupport.h"

namespace {

using namespace GameCenterTesting;
using Tunemoor::GameCenterDefaults;
using Tunemoor::LoginService_GameCenter;

// Counts the achievement list's synchronisations: each asks every child once.
class SyncCounter : public Gantry::IAchievementService {
public:
    // A test must not call this itself, since the call would count as a synchronisation.
    bool IsLoaded() override {
        ++syncs;
        return false;
    }
    const Gantry::AsciiString& GetProviderName() const override {
        // Static because the method returns a reference, which has to stay valid after the call.
        static const Gantry::AsciiString name("Provider_SyncCounter");
        return name;
    }
    int syncs = 0;
};

// Login and dashboard need no table in the document, so an empty provider element is enough to
// enable the provider. The other two getters return null when their table is absent, and callers
// have to check for it.
TEST_F(GameCenterTest, DocumentWithoutTablesGivesLoginAndDashboardOnly) {
    Tunemoor::Provider_GameCenter* provider = StartProvider("<provider/>");
    ASSERT_NE(provider, nullptr);
    EXPECT_TRUE(provider->IsEnabled());
    EXPECT_NE(provider->GetLoginService(), nullptr);
    EXPECT_NE(provider->GetDashboardService(), nullptr);
    EXPECT_EQ(provider->GetAchievementService(), nullptr);
    EXPECT_EQ(provider->GetLeaderboardService(), nullptr);
    auto& services = Gantry::ServiceManager::GetInstance().GetRegisteredServices();
    EXPECT_EQ(services.count(Gantry::AsciiString("Provider_GameCenter/ILoginService")), 1u);
    EXPECT_EQ(services.count(Gantry::AsciiString("Provider_GameCenter/IDashboardService")), 1u);
}

// Repeats the steps of StartProvider by hand, leaving out the document. The provider object still
// exists but is disabled, and since it registers no login service, the service list is null and
// not merely empty.
TEST_F(GameCenterTest, MissingDocumentLeavesTheProviderOff) {
    Gantry::ServiceManager& manager = Start("<serviceManager/>");
    Tunemoor::Provider_GameCenter::Register();
    manager.InitialiseProviders();
    auto* provider = manager.GetProvider<Tunemoor::Provider_GameCenter>();
    ASSERT_NE(provider, nullptr);
    EXPECT_FALSE(provider->IsEnabled());
    EXPECT_EQ(manager.GetServiceList<Gantry::ILoginService>(), nullptr);
}

// Uses the network's default script, with no outcome set. The attempt must end as not signed in,
// which differs from cancelled, and leave no player id on the user.
TEST_F(GameCenterTest, DesktopNeverSignsIn) {
    Tunemoor::Provider_GameCenter* provider = StartProvider();
    LoginService_GameCenter* login = provider->GetLoginService();
    EXPECT_EQ(login->GetState(), Tunemoor::kGameCenterNotSignedIn);
    EXPECT_FALSE(login->IsLoggedIn());
    EXPECT_EQ(PlayerIdOf(Primary()), "<none>");
}

// The outcomes of one sign-in through the lasting handler.
struct SignInCase {
    // Becomes the suffix of the test's name, so GoogleTest allows only letters, digits and
    // underscores here.
    const char* name;
    GN::SignInOutcome outcome;
    int32_t failWith;  // 0: no injected failure
    // Written to the stored defaults before the provider starts, as if the player had cancelled
    // that often in earlier runs.
    int32_t cancelsBefore;
    int32_t state;
    int32_t cancelsAfter;
    bool signedIn;
};

// Joins the common fixture with the parameter, so that the TEST_P body can use Script,
// StartProvider and Pump.
class SignInTable : public GameCenterTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInTable, EndsInItsState) {
    const SignInCase& c = GetParam();
    // Must come before StartProvider, because the start-up sign-in already depends on the stored
    // count.
    GameCenterDefaults::SetInteger(GameCenterDefaults::kCancelCount, c.cancelsBefore);
    Script([&](GN::Network::Script& s) {
        s.signInOutcome = c.outcome;
        s.friendIds = {"G:2", "G:3"};
        s.players = {{"G:2", {"G:2", "Two", "two"}}, {"G:3", {"G:3", "Three", "three"}}};
    });
    // The injected failure wins over the scripted outcome: "other_error" is scripted to succeed
    // and still ends not signed in.
    if (c.failWith != 0) GN::Network::GetInstance().FailNext(GN::kOpAuthenticate, c.failWith);
    Tunemoor::Provider_GameCenter* provider = StartProvider(kFullDocument, false);
    // The primary user exists only once the provider has been started, and the result is not taken
    // before Pump. Placed between the two, the stale id must be overwritten by a successful
    // sign-in, which leaves "G:1000".
    Gantry::ServiceManager::GetInstance().GetPrimaryUser()->SetValue("GCUserID", "stale",
                                                                     Gantry::SaveMode::kSave);
    Pump();
    LoginService_GameCenter* login = provider->GetLoginService();
    EXPECT_EQ(login->GetState(), c.state);
    // Only a cancel counts as a failed login. After the injected network error, the state is not
    // signed in and HasLoginFailed stays false.
    EXPECT_EQ(login->HasLoginFailed(), c.state == Tunemoor::kGameCenterCancelled);
    EXPECT_EQ(GameCenterDefaults::GetInteger(GameCenterDefaults::kCancelCount), c.cancelsAfter);
    auto* component = Tunemoor::UserComponent_GameCenter::Find(Primary());
    // The component is attached to the primary user whatever the outcome, so a failed sign-in
    // shows as an empty friend list and not as a missing component.
    ASSERT_NE(component, nullptr);
    if (c.signedIn) {
        EXPECT_EQ(PlayerIdOf(Primary()), "G:1000");
        EXPECT_STREQ(component->GetDisplayName(), "Local Player");
        EXPECT_TRUE(component->AreFriendsLoaded());
        ASSERT_EQ(component->GetFriendCount(), 2);
        // Friends keep the order of the scripted ids, so index 1 is "G:3". The name is expected
        // both as a stored value and from GetName.
        EXPECT_STREQ(component->GetFriendAt(1)->GetValue("GCUserID"), "G:3");
        EXPECT_STREQ(component->GetFriendAt(1)->GetValue("name"), "Three");
        EXPECT_STREQ(component->GetFriendAt(1)->GetName(), "Three");
    } else {
        EXPECT_EQ(component->GetFriendCount(), 0);
    }
}

// The stored count shows which rule applied: success clears it from 2 to 0, a cancel raises it
// from 1 to 2, and another error leaves it at 1.
INSTANTIATE_TEST_SUITE_P(GameCenter, SignInTable,
                         ::testing::Values(SignInCase{"success", GN::kSignInSucceeds, 0, 2,
                                                      Tunemoor::kGameCenterSignedIn, 0, true},
                                           SignInCase{"cancel", GN::kSignInCancelled, 0, 1,
                                                      Tunemoor::kGameCenterCancelled, 2, false},
                                           SignInCase{"other_error", GN::kSignInSucceeds, GN::kErrorUnknown,
                                                      1, Tunemoor::kGameCenterNotSignedIn, 1, false},
                                           // Too many cancels: a quiet sign-in gives up at once and
                                           // the network's answer (cancel again) counts one more.
                                           SignInCase{"quiet_after_cancels", GN::kSignInCancelled, 0, 3,
                                                      Tunemoor::kGameCenterCancelled, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Support depends on the device model and on the system version, so the test varies one at a time.
TEST_F(GameCenterTest, UnsupportedDevicesDoNothing) {
    for (const char* model : {"iPod1,1", "iPhone1,1", "iPhone1,2"}) {
        Tunemoor::LoginService_GameCenter::SetDeviceModelForTests(model);
        Tunemoor::Provider_GameCenter* provider = StartProvider();
        EXPECT_EQ(provider->GetLoginService()->GetState(), Tunemoor::kGameCenterNotSignedIn) << model;
        // With no handler installed, a later change of the player's sign-in cannot reach the login
        // service either.
        EXPECT_FALSE(GN::Network::GetInstance().HasAuthenticateHandler()) << model;
        // The next round starts and registers a provider again, so the service manager has to be
        // emptied first.
        Gantry::ServiceManager::ResetForTests();
    }
    // Goes back to a supported model, so that system version "4.0" is the only thing left to stop
    // the sign-in.
    Tunemoor::LoginService_GameCenter::SetDeviceModelForTests("iPhone4,1");
    Script([](GN::Network::Script& s) { s.systemVersion = "4.0"; });
    Tunemoor::Provider_GameCenter* provider = StartProvider();
    EXPECT_EQ(provider->GetLoginService()->GetState(), Tunemoor::kGameCenterNotSignedIn);
    // Zero calls show that support is checked before the network is asked, not after a refusal.
    EXPECT_EQ(GN::Network::GetInstance().GetCallCount(GN::kOpAuthenticate), 0);
}

// The player signs in in the Game Center application; the lasting handler
// ends the attempt, and until then the game runs on.
TEST_F(GameCenterTest, ManyCancelsMakeAForcedSignInOpenTheApplicationAndKeepSigningIn) {
    // Three stored cancels are enough for a forced sign-in to open the application instead of
    // showing a view.
    GameCenterDefaults::SetInteger(GameCenterDefaults::kCancelCount, 3);
    Tunemoor::Provider_GameCenter* provider = StartProvider();
    LoginService_GameCenter* login = provider->GetLoginService();
    login->Login(nullptr, true);
    EXPECT_EQ(GN::Network::GetInstance().GetOpenedUrls(), std::vector<std::string>{"gamecenter:"});
    EXPECT_TRUE(login->IsLoggingIn());
    EXPECT_FALSE(login->HasLoginFailed());
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    // The service is signing in, but no view of the network covers the game, so the update must
    // not be skipped. The hold depends on the showing UI, not on the state alone.
    events.skipUpdate = false;
    events.OnPreUpdate.Raise(1.0f / 60);
    EXPECT_FALSE(events.skipUpdate);
    // Stands for the player signing in outside the game. The handler installed at start-up
    // receives it, and the state changes when Pump drains the queue.
    GN::Network::GetInstance().FinishSignIn(GN::kSignInSucceeds);
    Pump();
    EXPECT_EQ(login->GetState(), Tunemoor::kGameCenterSignedIn);
}

// A sign-in asked for while the player is already signed in ends signed in:
// left signing in, nothing would ever answer it (the lasting handler hears
// only changes), IsLoggedIn would stay false and every dashboard opened
// would turn into another sign-in.
TEST_F(GameCenterTest, AlreadySignedInPlayerEndsSignedIn) {
    Script([](GN::Network::Script& s) { s.signInOutcome = GN::kSignInSucceeds; });
    Tunemoor::Provider_GameCenter* provider = StartProvider();
    LoginService_GameCenter* login = provider->GetLoginService();
    ASSERT_EQ(login->GetState(), Tunemoor::kGameCenterSignedIn);
    // Taken after the start-up sign-in, so that only calls made by the Login below could raise it.
    // There is no Pump after that Login: the state has to be settled before the call returns,
    // without installing the handler again.
    const int handlerCalls = GN::Network::GetInstance().GetCallCount(GN::kOpAuthenticate);
    login->Login(nullptr, false);
    EXPECT_EQ(login->GetState(), Tunemoor::kGameCenterSignedIn);
    EXPECT_TRUE(login->IsLoggedIn());
    EXPECT_EQ(GN::Network::GetInstance().GetCallCount(GN::kOpAuthenticate), handlerCalls);
}

TEST_F(GameCenterTest, OlderSystemsOpenTheApplicationOnceAfterAnotherCancel) {
    // The start-up attempt is not forced, so its cancel is simply counted, 3 to 4, and the
    // application stays closed.
    GameCenterDefaults::SetInteger(GameCenterDefaults::kCancelCount, 3);
    Script([](GN::Network::Script& s) {
        s.systemVersion = "5.1";
        s.signInOutcome = GN::kSignInCancelled;
    });
    Tunemoor::Provider_GameCenter* provider = StartProvider();
    LoginService_GameCenter* login = provider->GetLoginService();
    EXPECT_EQ(login->GetState(), Tunemoor::kGameCenterCancelled);  // not forced: counted
    EXPECT_EQ(GameCenterDefaults::GetInteger(GameCenterDefaults::kCancelCount), 4);
    // The network cancels this attempt as well, but with four cancels behind a forced sign-in the
    // application is opened instead. The cancel is not counted, so the total stays 4 and the state
    // stays signing in.
    login->Login(nullptr, true);
    Pump();
    EXPECT_EQ(GN::Network::GetInstance().GetOpenedUrls(), std::vector<std::string>{"gamecenter:"});
    EXPECT_EQ(login->GetState(), Tunemoor::kGameCenterSigningIn);
    EXPECT_EQ(GameCenterDefaults::GetInteger(GameCenterDefaults::kCancelCount), 4);
}

TEST_F(GameCenterTest, SignInViewHoldsTheGameUpdateWithOneSubscription) {
    // Keeps the sign-in unfinished after StartProvider has pumped: the view is up and waits until
    // FinishSignIn gives an outcome.
    Script([](GN::Network::Script& s) { s.signInOutcome = GN::kSignInShowsView; });
    Tunemoor::Provider_GameCenter* provider = StartProvider();
    LoginService_GameCenter* login = provider->GetLoginService();
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    ASSERT_TRUE(login->IsLoggingIn());
    EXPECT_TRUE(login->IsUiShowing());
    // Entering the signing-in state again does not subscribe again.
    login->SetState(Tunemoor::kGameCenterSigningIn);
    login->SetUiShowing(true);
    // A second subscription would outlive a single removal and go on skipping updates after the
    // sign-in had ended.
    EXPECT_EQ(events.OnPreUpdate.GetListenerCount(), 1u);
    const int asked = GN::Network::GetInstance().GetAuthenticatedQueryCount();
    EXPECT_FALSE(login->IsLoggedIn());  // no question to the network while signing in
    EXPECT_EQ(GN::Network::GetInstance().GetAuthenticatedQueryCount(), asked);
    for (int frame = 0; frame < 3; ++frame) {
        // Reset for each frame, so each true value shows that the listener acted again.
        events.skipUpdate = false;
        events.OnPreUpdate.Raise(1.0f / 60);
        EXPECT_TRUE(events.skipUpdate);
    }
    GN::Network::GetInstance().FinishSignIn(GN::kSignInSucceeds);
    Pump();
    EXPECT_EQ(login->GetState(), Tunemoor::kGameCenterSignedIn);
    // Checked before the next raise: the end of the sign-in itself removes the listener, without
    // needing another frame.
    EXPECT_EQ(events.OnPreUpdate.GetListenerCount(), 0u);
    events.skipUpdate = false;
    events.OnPreUpdate.Raise(1.0f / 60);
    EXPECT_FALSE(events.skipUpdate);
}

// The stored id differs from the one that signs in, "G:1000", which marks a change of player and
// triggers one synchronisation.
TEST_F(GameCenterTest, AnotherPlayerSynchronisesAchievementsOnce) {
    Script([](GN::Network::Script& s) { s.signInOutcome = GN::kSignInSucceeds; });
    // Started without pumping, so that the counter is registered and the other player's id stored
    // before the sign-in result is handled.
    Tunemoor::Provider_GameCenter* provider = StartProvider(kFullDocument, false);
    SyncCounter counter;
    Gantry::ServiceManager::GetInstance().RegisterService<Gantry::IAchievementService>(&counter);
    Primary()->SetValue("GCUserID", "G:someone-else", Gantry::SaveMode::kSave);
    Pump();
    EXPECT_EQ(counter.syncs, 1);
    EXPECT_EQ(PlayerIdOf(Primary()), "G:1000");
    // The same player again: no synchronisation.
    GN::Network::GetInstance().FinishSignIn(GN::kSignInSucceeds);
    Pump();
    // The stored id is now "G:1000", equal to the player reported again, so the count stays at 1.
    EXPECT_EQ(counter.syncs, 1);
    EXPECT_EQ(provider->GetLoginService()->GetState(), Tunemoor::kGameCenterSignedIn);
}

TEST_F(GameCenterTest, CancelCountSurvivesInTheSaveMount) {
    // No file has been written yet, and a missing count reads as 0.
    EXPECT_EQ(GameCenterDefaults::GetInteger(GameCenterDefaults::kCancelCount), 0);
    ServicesTesting::WriteHostFile(SavePath(GameCenterDefaults::kFileName),
                                   "GameCenterCancelCount=oops\n=5\n");
    // A value that is not a number also reads as 0, and a line without a key does no harm.
    EXPECT_EQ(GameCenterDefaults::GetInteger(GameCenterDefaults::kCancelCount), 0);
    ASSERT_TRUE(GameCenterDefaults::SetInteger(GameCenterDefaults::kCancelCount, 7));
    // Storing a value writes the file anew: the unreadable value is replaced and the line without
    // a key is dropped, leaving one entry.
    EXPECT_EQ(ServicesTesting::ReadHostFile(SavePath(GameCenterDefaults::kFileName)),
              "GameCenterCancelCount=7\n");
}

TEST_F(GameCenterTest, UserComponentStartsEmptyAndOwnsItsFriends) {
    Tunemoor::UserComponent_GameCenter component(nullptr);
    EXPECT_STREQ(component.GetDisplayName(), "");
    EXPECT_EQ(component.GetFriendCount(), 0);
    EXPECT_FALSE(component.AreFriendsLoaded());
    EXPECT_EQ(component.GetPriority(), 0);
    // The test keeps its own smart pointer to the first friend for the comparison below. The
    // second is passed as a bare new, and releasing it is left to the component.
    Gantry::SmartPtr<Gantry::User> watched(new Gantry::User);
    component.AddFriend(watched.Get());
    component.AddFriend(new Gantry::User);
    // With two friends, the valid indices are 0 and 1. An index on either side gives null instead
    // of reading outside the list.
    EXPECT_EQ(component.GetFriendAt(-1), nullptr);
    EXPECT_EQ(component.GetFriendAt(2), nullptr);
    EXPECT_EQ(component.GetFriendAt(0), watched.Get());
    component.ClearFriends();
    EXPECT_EQ(component.GetFriendCount(), 0);
}

// Stands in for the online component, which outranks every other.
class HighPriorityComponent final : public Gantry::IUserComponent {
public:
    void OnAttach(Gantry::User*) override {}
    int32_t OnDetach(Gantry::User*) override { return 0; }
    const char* GetName() const override { return "High"; }
    // Far above the 0 that the Game Center component reports, so the order in the next test is
    // decided by priority.
    int32_t GetPriority() const override { return 1000000; }
};

TEST_F(GameCenterTest, UserComponentAttachesAfterHigherPriorities) {
    Gantry::SmartPtr<Gantry::User> user(new Gantry::User);
    // Held as a raw pointer because the test takes the component back later and deletes it.
    auto* component = new Tunemoor::UserComponent_GameCenter(nullptr);
    user->AddComponent(component);
    user->AddComponent(new HighPriorityComponent);
    ASSERT_EQ(user->GetComponentCount(), 2);
    // Added second but found at index 0: components are ordered by priority, not by when they were
    // attached.
    EXPECT_STREQ(user->GetComponentAt(0)->GetName(), "High");
    EXPECT_EQ(user->GetComponentAt(1), component);
    EXPECT_EQ(component->GetUser(), user.Get());
    EXPECT_EQ(Tunemoor::UserComponent_GameCenter::Find(user.Get()), component);
    // Removing detaches the component without deleting it: its user becomes null, Find no longer
    // returns it, and the test has to free it.
    user->RemoveComponent(component);
    EXPECT_EQ(component->GetUser(), nullptr);
    EXPECT_EQ(Tunemoor::UserComponent_GameCenter::Find(user.Get()), nullptr);
    delete component;
}

}  // namespace
