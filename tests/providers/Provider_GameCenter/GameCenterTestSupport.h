// Fixture of the Game Center tests: the service fixture (scratch mounts,
// manual clock, recorded dialogs and URLs), a fresh game-network stand-in
// and main-thread queue, and a provider document written per test.
#pragma once

#include <string>

#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/os/MainThreadQueue.h"
#include "engine/services/ServicesTestSupport.h"
#include "providers/Provider_GameCenter/AchievementService_GameCenter.h"
#include "providers/Provider_GameCenter/DashboardService_GameCenter.h"
#include "providers/Provider_GameCenter/GameCenterDefaults.h"
#include "providers/Provider_GameCenter/GameNetwork.h"
#include "providers/Provider_GameCenter/LeaderboardService_GameCenter.h"
#include "providers/Provider_GameCenter/LoginService_GameCenter.h"
#include "providers/Provider_GameCenter/Provider_GameCenter.h"
#include "providers/Provider_GameCenter/UserComponent_GameCenter.h"

namespace GameCenterTesting {

namespace GN = Tunemoor::GameNetwork;

// "FANS" is listed twice on purpose: a lookup by id returns the first record, while a submitted
// score goes to both categories. "ac_plain" has neither range nor visible, so it covers an
// achievement with those attributes left out.
inline const char* kFullDocument = R"(<provider>
  <isMaster value="yes"/>
  <IAchievementService>
    <achievement id="ac_first" name="First" providerID="gc.first" range="3"/>
    <achievement id="ac_four" name="Four" providerID="gc.four" range="4" visible="yes"/>
    <achievement id="ac_plain" name="Plain" providerID="gc.plain"/>
  </IAchievementService>
  <ILeaderboardService>
    <leaderboard id="FANS" providerID="gc.fans" displayText="Fans"/>
    <leaderboard id="FANS" providerID="gc.fans.alt" displayText="Fans too"/>
    <leaderboard id="INTERNATIONAL_CHARTS" providerID="gc.charts" displayText="Charts"/>
  </ILeaderboardService>
</provider>)";

// A fixture built on this one has to call this SetUp first and script the network afterwards,
// since the reset here would discard an earlier script.
class GameCenterTest : public ServicesTesting::ServicesTest {
protected:
    // The network, queue, events and view manager are singletons that outlive a test, so they are
    // reset both here and in TearDown. The device model must be a supported one, or the login
    // service would not install its handler.
    void SetUp() override {
        ServicesTest::SetUp();
        GN::Network::GetInstance().ResetForTests();
        Gantry::MainThreadQueue::GetInstance().ResetForTests();
        Gantry::ApplicationEvents::ResetForTests();
        Tunemoor::GameCenterProviderDashboardManager::GetInstance().ResetForTests();
        Tunemoor::LoginService_GameCenter::SetDeviceModelForTests("iPhone4,1");
    }

    // Pumps first, while the services still exist, so that no late network result is left to
    // arrive after they are torn down.
    void TearDown() override {
        Pump();
        ServicesTest::TearDown();
        GN::Network::GetInstance().ResetForTests();
        Gantry::MainThreadQueue::GetInstance().ResetForTests();
        Gantry::ApplicationEvents::ResetForTests();
        Tunemoor::GameCenterProviderDashboardManager::GetInstance().ResetForTests();
        Tunemoor::LoginService_GameCenter::SetDeviceModelForTests(nullptr);
    }

    // Lets the network's thread finish and the main thread take every result,
    // until neither has anything left.
    static void Pump() {
        // A result handled on the main thread can start another network call, as a sign-in leads
        // on to loading friends, so one pass is not enough. The loop ends at the first drain that
        // finds nothing; sixteen passes bound a chain that keeps feeding itself.
        for (int i = 0; i < 16; ++i) {
            GN::Network::GetInstance().WaitUntilIdle();
            if (Gantry::MainThreadQueue::GetInstance().Drain() == 0) return;
        }
    }

    // Edits a copy of the current script and puts it back, so fields set earlier stay. A test that
    // sets only viewsStayOpen keeps the fixture's signInOutcome.
    static void Script(const std::function<void(GN::Network::Script&)>& edit) {
        GN::Network::Script script = GN::Network::GetInstance().GetScript();
        edit(script);
        GN::Network::GetInstance().SetScript(script);
    }

    // Starts the service manager with the provider document, initialises the
    // providers and lets the start-up sign-in finish.
    Tunemoor::Provider_GameCenter* StartProvider(const std::string& document = kFullDocument,
                                                 bool pump = true) {
        // The document has to be in place and the provider registered before InitialiseProviders.
        // Pass false for pump to act between the start of the sign-in and its result.
        Put("svc/Provider_GameCenter.xml", document);
        Gantry::ServiceManager& manager = Start("<serviceManager/>");
        Tunemoor::Provider_GameCenter::Register();
        manager.InitialiseProviders();
        if (pump) Pump();
        return manager.GetProvider<Tunemoor::Provider_GameCenter>();
    }

    static Gantry::User* Primary() { return Gantry::ServiceManager::GetInstance().GetPrimaryUser(); }
    static std::string PlayerIdOf(Gantry::User* user) {
        const char* id = user != nullptr ? user->GetValue("GCUserID") : nullptr;
        return id != nullptr ? id : "<none>";
    }
};

}  // namespace GameCenterTesting
