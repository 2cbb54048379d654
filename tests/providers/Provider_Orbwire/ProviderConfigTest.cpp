/*
 * Checks how the provider takes its settings from its own XML document, from an environment
 * variable and from a signed remote configuration, and which services it registers as a result.
 * Each case writes its input first and then starts the service manager, since the settings are
 * applied during startup. Tests that loop over cases reset the shared service manager between
 * rounds, so that a round does not inherit an earlier provider.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/services/ITimeService.h"
#include "engine/services/ServiceManagerConfig.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

class ProviderConfigTest : public ProviderTest {
protected:
    // Signs {"orbwire": {"universe": ...}, "buildId": ...} with the test key
    // and leaves it in the save folder as the saved pair.
    void SaveSignedRemoteConfig(const std::string& json) {
        const std::string input = root + "/remote.json";
        ServicesTesting::WriteHostFile(input, json);
        // The paths are in single quotes because the command goes through a shell. The tool's
        // normal output is dropped, so its exit status is what tells whether the pair was written.
        const std::string command =
            std::string("'") + TUNEMOOR_REMOTE_CONFIG_SIGNER + "' --key '" + TUNEMOOR_TEST_BINARY_DIR +
            "/crypto/rsa1024_test.pem' --name cfg.tunemoor.test" +
            " --base sig.cfg.tunemoor.test --expire 600 --aes-key services-test-k1" +
            " --aes-iv services-testiv1 '" + input + "' '" + root + "/save' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Clears the environment variable first, so that the universe can come only from the signed
    // document. The provider is registered and the slot count set before InitialiseProviders,
    // which starts the provider with both in place.
    Gantry::ServiceManager& StartWithRemoteConfig() {
        unsetenv("TUNEMOOR_ORBWIRE_UNIVERSE");
        Gantry::ServiceManager& manager =
            Start("<serviceManager><remoteConfig value='cfg.tunemoor.test'/></serviceManager>");
        Provider_Orbwire::Register(manager);
        manager.GetUserStore()->SetSlotCount(2);
        manager.InitialiseProviders();
        return manager;
    }
};

TEST_F(ProviderConfigTest, WithoutAGameFamilyOrDocumentNothingStarts) {
    // Three ways to lack a game family: no element, an empty value, and no file at all, which the
    // null pointer stands for.
    const char* documents[] = {"<provider/>", "<provider><gameFamily value=''/></provider>", nullptr};
    for (const char* document : documents) {
        // Without the removal, the null case would find the document of the round before.
        std::filesystem::remove(root + "/svc/Provider_Orbwire.xml");
        if (document != nullptr) Put("svc/Provider_Orbwire.xml", document);
        Gantry::ServiceManager& manager = StartOnline();
        Provider_Orbwire* provider = GetOrbwireProvider();
        ASSERT_NE(provider, nullptr);
        EXPECT_FALSE(provider->IsEnabled());
        EXPECT_EQ(provider->GetClient(), nullptr);
        // The prefix "Provider_Orbwire/" is 17 characters long, 16 for the name and one for the
        // slash, so the comparison covers exactly the provider's part of the key.
        for (const auto& [key, service] : manager.GetRegisteredServices())
            EXPECT_NE(key.View().substr(0, 17), "Provider_Orbwire/") << key.CStr();
        ASSERT_NE(SlotUser(0), nullptr);  // the users still start, offline
        manager.Update();
        Gantry::ServiceManager::ResetForTests();
    }
}

TEST_F(ProviderConfigTest, ServicesRegisterUnderTheirInterfacesAndOptionalOnesFollowTheDocument) {
    // Leagues need leaguesEnabled to be exactly "true" and a leagues value that is not empty, so
    // "True" leaves them off. Achievements work the other way round: they are on unless the value
    // is exactly "false", so "FALSE" does not turn them off.
    struct Case {
        const char* elements;
        bool leagues;
        bool achievements;
    } cases[] = {
        {"", false, true},
        {"<leaguesEnabled value='True'/><leagues value='x'/>", false, true},
        {"<leaguesEnabled value='true'/><leagues value=''/>", false, true},
        {"<leaguesEnabled value='true'/><leagues value='x'/>", true, true},
        {"<achievementsEnabled value='FALSE'/>", false, true},
        {"<achievementsEnabled value='false'/><supportEmail value='help@band.test'/>", false, false},
    };
    for (const Case& c : cases) {
        Put("svc/Provider_Orbwire.xml",
            std::string("<provider><gameFamily value='tunemoor'/>") + c.elements + "</provider>");
        Gantry::ServiceManager& manager = StartOnline();
        Provider_Orbwire* provider = GetOrbwireProvider();
        ASSERT_TRUE(provider->IsEnabled()) << c.elements;
        EXPECT_EQ(provider->HasLeaguesEnabled(), c.leagues) << c.elements;
        EXPECT_EQ(provider->HasAchievementsEnabled(), c.achievements) << c.elements;
        // The address must be empty exactly in the rows whose elements do not set one.
        EXPECT_EQ(provider->GetSupportEmail().empty(),
                  std::string(c.elements).find("supportEmail") == std::string::npos);
        const auto& registered = manager.GetRegisteredServices();
        // The keys join the provider's name and the interface's name with a slash. Settings,
        // authentication and time are registered in every row; only the achievement service
        // depends on the document.
        EXPECT_EQ(registered.count(Gantry::AsciiString("Provider_Orbwire/ISettingService")), 1u);
        EXPECT_EQ(registered.count(Gantry::AsciiString("Provider_Orbwire/IAuthenticationService")), 1u);
        EXPECT_EQ(registered.count(Gantry::AsciiString("Provider_Orbwire/ITimeService")), 1u);
        EXPECT_EQ(registered.count(Gantry::AsciiString("Provider_Orbwire/IAchievementService")),
                  c.achievements ? 1u : 0u)
            << c.elements;
        EXPECT_EQ(provider->GetAchievementService() != nullptr, c.achievements) << c.elements;
        EXPECT_TRUE(manager.GetService<Gantry::ITimeService>()->IsEnabled());
        EXPECT_TRUE(manager.GetService<Gantry::ISettingService>()->IsEnabled());
        // A second registration of the same service changes nothing.
        manager.RegisterService<Gantry::ISettingService>(manager.GetService<Gantry::ISettingService>());
        EXPECT_EQ(manager.GetServiceList<Gantry::ISettingService>()->GetChildCount(), 1);
        Gantry::ServiceManager::ResetForTests();
        Gantry::EventDispatcher::ResetForTests();
    }
}

TEST_F(ProviderConfigTest, ServiceAddressesThatAreNotHttpsOrLoopbackAreRefused) {
    // Plain http to another host is refused, and so is ftp to the loopback address: being local
    // does not excuse the scheme.
    const char* refused[] = {"file:///x", "http://example.com/", "ftp://127.0.0.1/", "javascript:alert(1)"};
    for (const char* universe : refused) {
        setenv("TUNEMOOR_ORBWIRE_UNIVERSE", universe, 1);
        StartOnline();
        Provider_Orbwire* provider = GetOrbwireProvider();
        ASSERT_TRUE(provider->IsEnabled());
        // A refused address leaves the provider enabled and its client present, but with no
        // universe to talk to.
        EXPECT_EQ(provider->GetClient()->GetUniverse(), "") << universe;
        // Twenty frames give a login the chance to start; the slot user must still have no token
        // afterwards. The guest count after the loop covers the four rounds together.
        for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
        EXPECT_EQ(SlotUser(0)->GetValue("owauth"), nullptr);
        Gantry::ServiceManager::ResetForTests();
        Gantry::EventDispatcher::ResetForTests();
    }
    EXPECT_EQ(CountCalls("auth", "guest"), 0);
}

TEST_F(ProviderConfigTest, ASignedRemoteConfigurationLeadsTheClientToTheStandin) {
    SaveSignedRemoteConfig("{\"orbwire\":{\"universe\":\"" + standin->GetUniverse() +
                           "\"},\"buildId\":\"b-42\"}");
    Gantry::ServiceManager& manager = StartWithRemoteConfig();
    ASSERT_TRUE(manager.GetConfig()->HasRemoteConfig());
    Provider_Orbwire* provider = GetOrbwireProvider();
    EXPECT_EQ(provider->GetClient()->GetUniverse(), standin->GetUniverse());
    EXPECT_EQ(provider->GetClient()->GetBuildId(), "b-42");
    // Reading the address back is not enough: the two guest logins prove that the client really
    // uses it.
    ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(2); }));
    EXPECT_EQ(CountCalls("auth", "guest"), 2);
}

TEST_F(ProviderConfigTest, RemoteValuesOfTheWrongShapeChangeNothing) {
    // In turn: a universe that is a number, a good universe without a buildId, a string where the
    // orbwire object belongs, and two refused addresses. The second case shows that the universe
    // is not taken without its buildId.
    const std::string cases[] = {
        "{\"orbwire\":{\"universe\":5},\"buildId\":\"b\"}",
        "{\"orbwire\":{\"universe\":\"" + standin->GetUniverse() + "\"}}",
        "{\"orbwire\":\"" + standin->GetUniverse() + "\",\"buildId\":\"b\"}",
        "{\"orbwire\":{\"universe\":\"file:///x\"},\"buildId\":\"b\"}",
        "{\"orbwire\":{\"universe\":\"http://example.com/\"},\"buildId\":\"b\"}",
    };
    for (const std::string& json : cases) {
        SaveSignedRemoteConfig(json);
        Gantry::ServiceManager& manager = StartWithRemoteConfig();
        // The document itself is accepted, so the empty universe below comes from the check of the
        // values and not from a failed signature.
        ASSERT_TRUE(manager.GetConfig()->HasRemoteConfig()) << json;
        for (int i = 0; i < 10; ++i) manager.Update();
        EXPECT_EQ(GetOrbwireProvider()->GetClient()->GetUniverse(), "") << json;
        Gantry::ServiceManager::ResetForTests();
        Gantry::EventDispatcher::ResetForTests();
    }
}

TEST_F(ProviderConfigTest, GetOrCreateUserReusesTheAccountsUserAndReplacesOnlyItsToken) {
    StartOnline();
    Provider_Orbwire* provider = GetOrbwireProvider();
    // The account id is the key. The second call passes "acc-1" again and must return the same
    // user, with "tok-1" replaced by "tok-2". The user is created outside the slots.
    Gantry::User* made = provider->GetOrCreateUser("tok-1", "acc-1");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetValue("owid"), "acc-1");
    Gantry::User* again = provider->GetOrCreateUser("tok-2", "acc-1");
    EXPECT_EQ(again, made);
    EXPECT_STREQ(again->GetValue("owauth"), "tok-2");
    EXPECT_FALSE(made->HasSlot());
}

}  // namespace
