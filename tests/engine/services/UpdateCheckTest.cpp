/*
 * Checks how the version service turns the update state in a remote configuration into dialogs, an
 * online-available flag and a download link. The tests apply JSON with SetRemote, set off a check
 * through a named event, an application event or a direct call, and read the result from the
 * service, the front dialog and the recorded URLs. Counting push and version services show how
 * often the service's decisions reach others. Time moves only when a test advances the manual
 * clock, so the ask-later and background limits can be tested to the second.
 */
#include "engine/services/UpdateCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/text/StringTable.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog_Linux.h"

namespace {

using namespace Gantry;
using ServicesTesting::Recorded;
using ServicesTesting::ServicesTest;

// Counts each call and then passes it to the base class, so the flag still changes normally while
// a test can spot a repeated call that changes nothing.
class CountingPush : public IPushService {
public:
    const AsciiString& GetProviderName() const override { return name; }
    void SetAvailable(bool available) override {
        ++availabilityCalls;
        IPushService::SetAvailable(available);
    }
    AsciiString name{"Provider_Push"};
    int availabilityCalls = 0;
};

// Holds the push service as a member and registers its address in Init, so the service lives
// exactly as long as its provider.
class PushProvider : public Provider {
public:
    // Must stay the same text as CountingPush::name, so that the service reports the provider it
    // belongs to.
    static constexpr const char* kName = "Provider_Push";
    explicit PushProvider(ServiceManager& manager) : manager(manager) {}
    bool Init() override {
        manager.RegisterService<IPushService>(&push);
        push.SetEnabled(true);
        return true;
    }
    const char* GetName() const override { return kName; }
    void SetAvailable(bool available) override {
        ++availabilityCalls;
        Provider::SetAvailable(available);
    }
    ServiceManager& manager;
    CountingPush push;
    int availabilityCalls = 0;
};

// FindTable is a free function without a context argument, so it reaches the table through this
// global. It is null except while the string table test points it at a local table.
const StringTable* g_table = nullptr;
const StringTable* FindTable(const char* name) {
    return std::string(name) == "orbwire" ? g_table : nullptr;
}

class UpdateCheckTest : public ServicesTest {
protected:
    // The order is fixed: the base fixture prepares the folder, Start creates the manager, the
    // factory is registered before InitialiseProviders builds from it, and only then can the
    // service and provider be looked up.
    void SetUp() override {
        ServicesTest::SetUp();
        ServiceManager& m = Start("<serviceManager/>");
        // Static, so the one factory lives on after SetUp returns and is registered again with
        // each test's fresh manager.
        static ProviderFactoryOf<PushProvider> factory;
        m.RegisterProviderFactory(factory);
        m.InitialiseProviders();
        // The cast relies on the version service registered under the default provider's name
        // being an UpdateCheckService. A failed lookup stays null through the cast, which the
        // first test asserts against.
        service = static_cast<UpdateCheckService*>(m.GetService<IVersionService>(Provider_Default::kName));
        provider = m.GetProvider<PushProvider>();
    }
    void TearDown() override {
        // Taken out before the base class resets the manager, so FindTable does not stay installed
        // for later tests.
        UpdateCheckService::SetStringTableFinder(nullptr);
        ServicesTest::TearDown();
    }

    // Applies a remote configuration as a verified fetch would.
    void SetRemote(const std::string& json) {
        // The counter gives every call a different signature, even when the JSON repeats: the
        // third call in a test starts with byte 3, and the other bytes stay zero.
        uint8_t signature[128] = {static_cast<uint8_t>(++fetches)};
        uint8_t data[16] = {};
        // Hands the result straight to the configuration, so no server is involved and the new
        // state can be read as soon as SetRemote returns.
        ServiceManager::GetInstance().GetConfig()->OnFetchResult(kRemoteConfigUpdated, AsciiString("t."),
                                                                 json.c_str(), signature, data, 16,
                                                                 clock.wallSeconds + 600);
    }
    Dialog* Front() { return DialogManager::GetInstance().GetFront(); }
    // The event is handled before Send returns, so tests look at the dialog on the very next line.
    void MainMenu() { NamedEvent("OnMainMenu").Send(); }

    UpdateCheckService* service = nullptr;
    PushProvider* provider = nullptr;
    int fetches = 0;
};

// The rows share one service and depend on their order. State 2 turns online off and state 0 turns
// it on again; state 3 turns it off once more, and states 4 and 9 are expected to leave it off.
// Moving a row can change what the later ones should see.
TEST_F(UpdateCheckTest, MainMenuReactsToEachState) {
    ASSERT_NE(service, nullptr);
    struct Case {
        const char* json;
        bool online;
        const char* message;  // null: no dialog
        int buttons;
    } cases[] = {
        {"{}", true, nullptr, 0},
        {"{\"update\":1}", true,
         "A newer version of the game is now available. Would you like to upgrade now?", 2},
        {"{\"update\":2}", false,
         "A new version of the game is required to use online features. Would you like to upgrade now?", 2},
        {"{\"update\":0}", true, nullptr, 0},
        {"{\"update\":3}", false, "To continue playing, please download the latest version!", 1},
        {"{\"update\":4}", false, nullptr, 0},  // no answer: nothing changes
        {"{\"update\":9}", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SetRemote(c.json);
        MainMenu();
        // The service, the provider and the provider's push service must all agree on the flag.
        EXPECT_EQ(service->IsOnlineAvailable(), c.online) << c.json;
        EXPECT_EQ(provider->IsAvailable(), c.online) << c.json;
        EXPECT_EQ(provider->push.IsAvailable(), c.online) << c.json;
        EXPECT_TRUE(service->IsAvailable());  // the version services stay available
        if (c.message == nullptr) {
            EXPECT_EQ(Front(), nullptr) << c.json;
            continue;
        }
        ASSERT_NE(Front(), nullptr) << c.json;
        EXPECT_EQ(Front()->GetTitle(), "Update Available");
        EXPECT_EQ(Front()->GetMessage(), c.message);
        EXPECT_EQ(Front()->GetButtonCount(), c.buttons);
        EXPECT_EQ(Front()->GetButtonText(0), "Download");
        MainMenu();  // ignored while the dialog is up
        EXPECT_EQ(DialogManager::GetInstance().GetQueuedCount(), 1u);
        if (c.buttons == 2) {
            // "Download" does not start the ask-later period, so the dialog of the next row can
            // appear without moving the clock.
            Dialog_Linux::PressButton(Front(), 0);  // no build id: nothing to open
            continue;
        }
        // The mandatory dialog comes back on "Download"; take it down by hand.
        Dialog* mandatory = Front();
        // The pointer is saved first because Front no longer returns this dialog once it is
        // dismissed.
        DialogManager::GetInstance().Dismiss(mandatory);
        mandatory->Destroy();
        // Button 1 is the "later" answer of the two-button dialogs. Moving the clock on by 86400
        // seconds, the full ask-later day, means a hidden period cannot be the reason why the last
        // two rows show no dialog.
        service->OnDialogButton(1);
        clock.AdvanceSeconds(86400);
    }
}

// State 2 switches the flag from true to false, which is one call. The in-game check finds the
// same state and adds none. State 0 switches it back, making two.
TEST_F(UpdateCheckTest, AvailabilityFlagsChangeOnlyOnTransitions) {
    SetRemote("{\"update\":2}");
    MainMenu();
    Dialog_Linux::PressButton(Front(), 1);
    service->OnInGameCheck(NamedEvent("OnInGameCheck"));
    EXPECT_EQ(provider->availabilityCalls, 1);
    EXPECT_EQ(provider->push.availabilityCalls, 1);
    SetRemote("{\"update\":0}");
    MainMenu();
    EXPECT_EQ(provider->availabilityCalls, 2);
    EXPECT_TRUE(provider->IsActive());
}

// With "later" pressed at time t, dialogs are hidden until t + 86400. At t + 86399 neither state 1
// nor state 2 shows one; a second later the dialog is back, so the end time itself is no longer
// hidden.
TEST_F(UpdateCheckTest, AskLaterHidesAskingDialogsForADayButNotTheMandatoryOne) {
    SetRemote("{\"update\":1,\"buildId\":\"b7\"}");
    MainMenu();
    Dialog_Linux::PressButton(Front(), 1);
    EXPECT_EQ(service->GetAskLaterUntil(), clock.wallSeconds + 86400);
    // The configuration has a build id and so a link; the empty list shows that "later" does not
    // open it.
    EXPECT_TRUE(Recorded::Urls().empty());
    clock.AdvanceSeconds(86399);
    MainMenu();
    SetRemote("{\"update\":2}");
    MainMenu();
    EXPECT_EQ(Front(), nullptr);
    clock.AdvanceSeconds(1);
    MainMenu();
    ASSERT_NE(Front(), nullptr);
    // Starts a second hidden day, so the mandatory dialog below appears in the middle of one.
    Dialog_Linux::PressButton(Front(), 1);

    SetRemote("{\"update\":3}");
    MainMenu();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->GetButtonCount(), 1);
}

TEST_F(UpdateCheckTest, MandatoryDownloadOpensTheLinkAndStaysUp) {
    SetRemote("{\"update\":3,\"buildId\":\"b43\"}");
    MainMenu();
    Dialog_Linux::PressButton(Front(), 0);
    // The link is the short-link address from SetUp with the build id appended, and its http
    // scheme has become https.
    EXPECT_EQ(Recorded::Urls(), std::vector<std::string>{"https://links.test/b43"});
    ASSERT_NE(Front(), nullptr);  // shown again
    EXPECT_TRUE(service->IsDialogShown());
    EXPECT_EQ(DialogManager::GetInstance().GetQueuedCount(), 1u);

    // Without a build id there is no link, and nothing is opened.
    SetRemote("{\"update\":3,\"buildId\":\"\"}");
    // This dialog was put up while the build id was still b43. Nothing opens, so the link is taken
    // from the configuration in force when the button is pressed.
    Dialog_Linux::PressButton(Front(), 0);
    EXPECT_EQ(Recorded::Urls().size(), 1u);
    EXPECT_EQ(service->GetUpdateUrl(), nullptr);
}

// Characters with a meaning in a URL are percent-encoded, so the id cannot add a path level, query
// or fragment: the slash becomes %2F and the question mark %3F, while letters and digits stay as
// they are.
TEST_F(UpdateCheckTest, UpdateLinkEncodesTheBuildId) {
    SetRemote("{\"update\":1,\"buildId\":\"b/4?x=1&y#z\"}");
    EXPECT_STREQ(service->GetUpdateUrl(), "https://links.test/b%2F4%3Fx%3D1%26y%23z");
    // A build id that is a number and not a string gives no link; 7 is not turned into text.
    SetRemote("{\"update\":1,\"buildId\":7}");
    EXPECT_EQ(service->GetUpdateUrl(), nullptr);
}

// In a game, state 3 gets the two-button dialog, which the player can put off, in place of the
// one-button dialog of the main menu. Online features are switched off all the same.
TEST_F(UpdateCheckTest, InGameCheckNeverShowsTheMandatoryDialog) {
    SetRemote("{\"update\":3}");
    NamedEvent("OnInGameCheck").Send();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->GetButtonCount(), 2);
    EXPECT_FALSE(service->IsOnlineAvailable());
}

TEST_F(UpdateCheckTest, ForegroundAfterMoreThanFiveMinutesChecksAgain) {
    SetRemote("{\"update\":1}");
    service->OnEnterForeground();  // before any background: always checks
    ASSERT_NE(Front(), nullptr);
    // "Download" and not "later": an ask-later day would also hide the dialog expected after 301
    // seconds.
    Dialog_Linux::PressButton(Front(), 0);
    Recorded::DialogTitles().clear();

    // The application hub's background and foreground reach the service.
    Gantry::ApplicationEvents& hub = Gantry::ApplicationEvents::GetInstance();
    hub.OnDidEnterBackground.Raise();
    // Exactly 300 seconds in the background is not enough for a new check; 301 is, so the limit is
    // exclusive.
    clock.AdvanceSeconds(300);
    hub.OnWillEnterForeground.Raise();
    EXPECT_EQ(Front(), nullptr);
    hub.OnDidEnterBackground.Raise();
    clock.AdvanceSeconds(301);
    hub.OnWillEnterForeground.Raise();
    EXPECT_NE(Front(), nullptr);
}

// Answers with a fixed state 2, which the tests using it never configure for the engine's own
// service, so a 2 from the list can only come from here.
class CountingVersion : public IVersionService {
public:
    const AsciiString& GetProviderName() const override { return name; }
    void Check() override { ++checks; }
    int32_t GetUpdateState() override { return 2; }
    AsciiString name{"Provider_Other"};
    int checks = 0;
};

// State 1 is an answer, so the other service is left alone. The first state 4 is a change to "no
// answer" and causes one Check; the second differs only in its build id and causes none.
TEST_F(UpdateCheckTest, ANewConfigurationWithoutAnAnswerAsksTheOtherVersionServices) {
    CountingVersion other;
    ServiceManager::GetInstance().RegisterService<IVersionService>(&other);
    other.SetEnabled(true);
    SetRemote("{\"update\":1}");
    EXPECT_EQ(other.checks, 0);
    SetRemote("{\"update\":4}");
    SetRemote("{\"update\":4,\"buildId\":\"x\"}");
    EXPECT_EQ(other.checks, 1);  // only on the change to "no answer"
    EXPECT_EQ(ServiceManager::GetInstance().GetServiceList<IVersionService>()->GetUpdateState(), 2);
}

// The table's texts differ from the built-in English ones, for example "New Version" where the
// default title is "Update Available", so a match proves that the table was used.
TEST_F(UpdateCheckTest, TextsComeFromTheOrbwireTableWhenLoaded) {
    std::string dir = std::string(TUNEMOOR_TEST_BINARY_DIR) + "/services/";
    std::string header = ServicesTesting::ReadHostFile(dir + "orbwire_header.str");
    std::string english = ServicesTesting::ReadHostFile(dir + "orbwire_english_us.str");
    StringTable table;
    ASSERT_TRUE(table.LoadHeaderData(header.data(), header.size()));
    ASSERT_TRUE(table.LoadLanguageData(english.data(), english.size()));
    g_table = &table;
    UpdateCheckService::SetStringTableFinder(&FindTable);

    SetRemote("{\"update\":2}");
    MainMenu();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->GetTitle(), "New Version");
    EXPECT_EQ(Front()->GetMessage(), "Table: online features");
    EXPECT_EQ(Front()->GetButtonText(0), "Get it");
    EXPECT_EQ(Front()->GetButtonText(1), "Later");
    // This starts an ask-later day, but the mandatory dialog below ignores it, so the clock need
    // not move.
    Dialog_Linux::PressButton(Front(), 1);
    // The table's text as written, even one that starts like a missing key's.
    SetRemote("{\"update\":3}");
    MainMenu();
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->GetMessage(), "*Table: mandatory*");
    // The table is a local about to be destroyed, while the finder stays installed until TearDown,
    // so FindTable has to return null from here on.
    g_table = nullptr;
}

}  // namespace

// A version service that starts after the engine's own, as the online one does.
class LateVersionService : public IVersionService {
public:
    const AsciiString& GetProviderName() const override { return name; }
    void Check() override { ++checks; }
    int32_t GetUpdateState() override { return state; }
    const char* GetUpdateUrl() override { return url; }
    AsciiString name{"Provider_Late"};
    int checks = 0;
    // Starts without an answer; the test changes it later to make this service disagree with the
    // engine's own.
    int32_t state = kUpdateNoAnswer;
    // A real link, so that if the dialog ever borrowed it, the URL would show up in the recorded
    // list.
    const char* url = "https://links.test/late";
};

// The list asks the other version services when the engine's own has no
// answer, but the main menu and the dialog go by the engine's own state and
// link alone: state 4 changes nothing there, whatever the others answer.
TEST_F(UpdateCheckTest, TheMainMenuGoesByItsOwnStateWhateverTheOtherServicesAnswer) {
    ServiceManager& m = ServiceManager::GetInstance();
    SetRemote("{\"update\":4}");  // applied before the late service exists
    LateVersionService late;
    m.RegisterService<IVersionService>(&late);
    late.SetEnabled(true);
    // Two passes of the manager with the late service registered and enabled: neither its arrival
    // nor an update makes the engine's service ask it.
    m.Update();
    m.Update();
    EXPECT_EQ(late.checks, 0);  // asked only when the first service turns to no answer

    late.state = kUpdateMandatory;
    EXPECT_EQ(m.GetServiceList<IVersionService>()->GetUpdateState(), kUpdateMandatory);
    // Both triggers are tried, since the main menu and the in-game check choose their dialogs
    // differently.
    MainMenu();
    NamedEvent("OnInGameCheck").Send();
    EXPECT_EQ(Front(), nullptr);
    EXPECT_TRUE(service->IsOnlineAvailable());

    // Its own mandatory state with no build id: the dialog stays, and no link
    // is opened, not even the other service's.
    SetRemote("{\"update\":3}");
    MainMenu();
    ASSERT_NE(Front(), nullptr);
    // Emptied so that the check below sees only what this button press opens.
    Recorded::Urls().clear();
    service->OnDialogButton(0);
    EXPECT_TRUE(Recorded::Urls().empty());
    EXPECT_TRUE(service->IsDialogShown());
    // The service is a local, and the manager lives on until TearDown, so it must be taken out of
    // the list before it is destroyed.
    m.UnregisterService<IVersionService>(&late);
}
