// The login provider's edges: no start goes unanswered, sign-in results
// nobody asked for, the support mail, the login record and the provider's
// own state.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "OrbwireAPI/Public/User.h"
#include "engine/platform/os/MailComposer.h"
#include "providers/Provider_Facebook/Provider_Facebook.h"
#include "providers/Provider_Facebook/SocialSdk.h"
#include "providers/Provider_Owui/GoogleLogin.h"
#include "providers/Provider_Owui/ICloudLoginRecord.h"
#include "providers/Provider_Owui/UserComponent_Owui.h"
#include "tests/providers/Provider_Owui/OwuiTestSupport.h"

namespace {

using OwuiTesting::ReportLog;
using Tunemoor::Google::ScriptedOutcome;

class OwuiEdgeTest : public OwuiTesting::OwuiTest {
protected:
    // Frames in real time, long enough for a request's own time-out.
    void PumpRealTime(const ReportLog& log, size_t count) {
        for (int i = 0; i < kRealTimeFrames && log.reports.size() < count; ++i) {
            Gantry::ServiceManager::GetInstance().Update();
            ::poll(nullptr, 0, OrbwireProviderTesting::kFrameMilliseconds);
        }
    }
    static constexpr int kRealTimeFrames = 30000 / OrbwireProviderTesting::kFrameMilliseconds;
    void ExpectOneReport(const ReportLog& log, int32_t flag, const char* message) {
        for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
        ASSERT_EQ(log.reports.size(), 1u);
        EXPECT_EQ(log.reports[0].flag, flag);
        EXPECT_EQ(log.reports[0].message, message);
    }
    static std::string ReadShipped(const char* name) {
        std::ifstream in(std::string(TUNEMOOR_SOURCE_DIR) + "/data/xml/services/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string GoogleRedirect() { return Service().GetGoogleLogin()->GetManager()->GetRedirectUri(); }
    ReportLog log;
};

// A start while another operation runs is refused without a word; the
// first goes on. Its report comes before the operation ends, so a start made
// from inside the report is refused too.
TEST_F(OwuiEdgeTest, ASecondStartIsRefusedSilentlyAndTheFirstGoesOn) {
    Provider_Owui& owui = StartOwui();
    AddAccount("facebook:FB-1");
    owui.LoginWithFacebook(log.Delegate(), {});
    ReportLog second;
    GoogleAnswers(ScriptedOutcome::kToken, "G-1");
    owui.LoginWithGoogle(second.Delegate(), {});
    EXPECT_TRUE(second.reports.empty());
    EXPECT_EQ(Service().GetGoogleState(), OwuiLoginService::kIdle);
    FacebookGrants("FB-1");
    ASSERT_TRUE(PumpReports(log));
    ExpectOneReport(log, 1, "login successful");
    EXPECT_TRUE(second.reports.empty());
    EXPECT_FALSE(ModalAsyncOperation::GetInstance().IsRunning());
}

TEST_F(OwuiEdgeTest, ASignInThatNeverEndsIsGivenUpOnce) {
    Provider_Owui& owui = StartOwui();
    AddAccount("facebook:FB-LATE");
    const std::string guestId = SlotUser(0)->GetValue("owid");
    owui.LoginWithFacebook(log.Delegate(), {});
    for (int i = 0; i < 10; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(log.reports.empty());
    clock.AdvanceSeconds(static_cast<double>(ModalAsyncOperation::GetTimeoutSeconds()) - 1.0);
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(log.reports.empty());
    clock.AdvanceSeconds(2.0);
    Gantry::ServiceManager::GetInstance().Update();
    ExpectOneReport(log, 0, "facebook did not authorize");
    // The browser answers after all: nobody hears of it, and the next start runs.
    FacebookGrants("FB-LATE");
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(log.reports.size(), 1u);
    EXPECT_STREQ(SlotUser(0)->GetValue("owid"), guestId.c_str());
    ReportLog next;
    owui.LoginWithFacebook(next.Delegate(), {});
    FacebookGrants("FB-LATE");
    ASSERT_TRUE(PumpReports(next));
    EXPECT_EQ(next.reports[0].message, "login successful");
}

// A sign-in the player leaves in the browser: the game window never goes to
// the background, so nothing ends it but the time-out; until then every
// sign-in and logout is refused without a word.
TEST_F(OwuiEdgeTest, AnAbandonedBrowserSignInDoesNotBlockTheNextForEver) {
    Provider_Owui& owui = StartOwui();
    AddAccount("oauth:google:G-NEXT");
    owui.LoginWithFacebook(log.Delegate(), {});
    for (int hour = 0; hour < 24; ++hour) {
        clock.AdvanceSeconds(3600.0);
        Gantry::ServiceManager::GetInstance().Update();
    }
    EXPECT_EQ(log.reports.size(), 1u);
    ReportLog next;
    GoogleAnswers(ScriptedOutcome::kToken, "G-NEXT");
    owui.LoginWithGoogle(next.Delegate(), {});
    ASSERT_TRUE(PumpReports(next));
    EXPECT_EQ(next.reports[0].message, "google login successful");
}

// The login request waits on a synchronisation that never answers: the
// request's own time-out ends the wait, not the sign-in's clock.
TEST_F(OwuiEdgeTest, AnAuthRequestLeftWaitingEndsThroughItsOwnTimeOut) {
    Provider_Owui& owui = StartOwui();
    AddAccount("facebook:FB-HELD");
    standin->Control("{\"next\":\"no-answer\"}");  // the synchronisation before the login hangs
    owui.LoginWithFacebook(log.Delegate(), {});
    FacebookGrants("FB-HELD");
    ASSERT_TRUE(Pump([&] { return Service().GetFacebookState() != OwuiLoginService::kWaitingForPlatform; }));
    clock.AdvanceSeconds(static_cast<double>(ModalAsyncOperation::GetTimeoutSeconds()) + 1.0);
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(log.reports.empty());
    PumpRealTime(log, 1);
    ExpectOneReport(log, 1, "login successful");
    EXPECT_FALSE(ModalAsyncOperation::GetInstance().IsRunning());
}

// Starts in the situations where the login request could wait for a
// synchronisation report that never comes: each caller hears exactly once.
TEST_F(OwuiEdgeTest, EveryStartReportsOnceWhateverTheSession) {
    enum class Session { kSyncUnderWay, kNotAuthenticated };
    for (Session session : {Session::kSyncUnderWay, Session::kNotAuthenticated}) {
        SCOPED_TRACE(static_cast<int>(session));
        Provider_Owui& owui = StartOwui();
        AddAccount("facebook:FB-S");
        ReportLog one;
        if (session == Session::kSyncUnderWay) LibraryUserOf(0)->Sync();
        if (session == Session::kNotAuthenticated) LibraryUserOf(0)->ClearAuthToken();
        owui.LoginWithFacebook(one.Delegate(), {});
        FacebookGrants("FB-S");
        PumpRealTime(one, 1);
        for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
        ASSERT_EQ(one.reports.size(), 1u);
        EXPECT_EQ(one.reports[0].message, "login successful");
        Gantry::ServiceManager::ResetForTests();
    }
}

TEST_F(OwuiEdgeTest, GoogleTakesOnlyTheRedirectOfItsOwnSignIn) {
    Provider_Owui& owui = StartOwui();
    AddAccount("oauth:google:G-OWN");
    // No sign-in asked for: a redirect with a token starts nothing.
    Gantry::QueueOpenedUrl((GoogleRedirect() + "#access_token=EVIL&state=").c_str());
    Gantry::QueueOpenedUrl((GoogleRedirect() + "#access_token=EVIL").c_str());
    EXPECT_FALSE(Service().GetGoogleLogin()->HasAccessToken());
    EXPECT_FALSE(ModalAsyncOperation::GetInstance().IsRunning());

    GoogleAnswers(ScriptedOutcome::kPending);
    owui.LoginWithGoogle(log.Delegate(), {});
    const std::string state = Service().GetGoogleLogin()->GetManager()->GetPendingState();
    ASSERT_EQ(state.size(), 32u);
    for (const std::string& stranger :
         {GoogleRedirect() + "#access_token=EVIL&state=0123", GoogleRedirect() + "#access_token=EVIL",
          "other:/oauth2callback#access_token=EVIL&state=" + state})
        Gantry::QueueOpenedUrl(stranger.c_str());
    for (int i = 0; i < 10; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(log.reports.empty());
    EXPECT_FALSE(Service().GetGoogleLogin()->IsFinished());
    Gantry::QueueOpenedUrl(
        (GoogleRedirect() + "#access_token=G-OWN&refresh_token=R&expires_in=60&state=" + state).c_str());
    ASSERT_TRUE(PumpReports(log));
    ExpectOneReport(log, 1, "google login successful");
}

// The game ends while the browser is open and the sign-in's redirect reopens
// it: that sign-in goes on to its account. A redirect without its state value
// starts nothing, before or after.
TEST_F(OwuiEdgeTest, ASignInFinishedAfterTheGameWasReopenedSignsIn) {
    for (const bool google : {false, true}) {
        SCOPED_TRACE(google ? "google" : "facebook");
        Provider_Owui& owui = StartOwui();
        const std::string account = AddAccount(google ? "oauth:google:G-BACK" : "facebook:FB-BACK");
        std::string prefix, state;
        if (google) {
            GoogleAnswers(ScriptedOutcome::kPending);
            owui.LoginWithGoogle(log.Delegate(), {});
            prefix = GoogleRedirect() + "#access_token=G-BACK&refresh_token=R&expires_in=60&state=";
            state = Service().GetGoogleLogin()->GetManager()->GetPendingState();
        } else {
            owui.LoginWithFacebook(log.Delegate(), {});
            prefix = std::string("fb") + OwuiTesting::kFacebookAppId +
                     "://authorize#access_token=FB-BACK&expires_in=3600&state=";
            state = Tunemoor::Social::Sdk::GetInstance().GetActiveSession()->GetPendingLoginState();
        }
        ASSERT_EQ(state.size(), 32u);
        const std::string guestId = SlotUser(0)->GetValue("owid");
        Gantry::ServiceManager::ResetForTests();
        Tunemoor::Google::SignInManager::ResetForTests();
        Tunemoor::Social::Sdk::GetInstance().ResetForTests();

        StartOwui();
        Gantry::QueueOpenedUrl((prefix + "0123").c_str());
        for (int i = 0; i < 10; ++i) Gantry::ServiceManager::GetInstance().Update();
        EXPECT_FALSE(ModalAsyncOperation::GetInstance().IsRunning());
        EXPECT_STREQ(SlotUser(0)->GetValue("owid"), guestId.c_str());
        Gantry::QueueOpenedUrl((prefix + state).c_str());
        EXPECT_TRUE(ModalAsyncOperation::GetInstance().IsRunning());
        ASSERT_TRUE(Pump([&] { return !ModalAsyncOperation::GetInstance().IsRunning(); }));
        EXPECT_STREQ(SlotUser(0)->GetValue("owid"), account.c_str());
        // Its state value served once.
        Gantry::QueueOpenedUrl((prefix + state).c_str());
        EXPECT_FALSE(ModalAsyncOperation::GetInstance().IsRunning());
        EXPECT_TRUE(log.reports.empty()) << "the first run's caller is gone";
        Gantry::ServiceManager::ResetForTests();
    }
}

// A Facebook sign-in finished in the browser after the game was reopened
// arrives while a Google sign-in waits for its account: it is let go, and
// the Google flow signs into the Google identity's account (taking the auth
// request over would sign the Google flow into the Facebook account).
TEST_F(OwuiEdgeTest, AResumedSignInWhileAnotherRunsLeavesItsAuthRequestAlone) {
    Provider_Owui& owui = StartOwui();
    const std::string facebookAccount = AddAccount("facebook:FB-LATE");
    const std::string googleAccount = AddAccount("oauth:google:G-NOW");
    owui.LoginWithFacebook(log.Delegate(), {});
    const std::string url = std::string("fb") + OwuiTesting::kFacebookAppId +
                            "://authorize#access_token=FB-LATE&expires_in=3600&state=" +
                            Tunemoor::Social::Sdk::GetInstance().GetActiveSession()->GetPendingLoginState();
    Gantry::ServiceManager::ResetForTests();
    Tunemoor::Google::SignInManager::ResetForTests();
    Tunemoor::Social::Sdk::GetInstance().ResetForTests();

    Provider_Owui& again = StartOwui();
    ReportLog google;
    GoogleAnswers(ScriptedOutcome::kToken, "G-NOW");
    again.LoginWithGoogle(google.Delegate(), {});
    // The online provider updates first: the request sent in this frame's
    // poll is not answered before the next frame.
    ASSERT_TRUE(Pump([&] { return Service().GetGoogleState() == OwuiLoginService::kWaitingForAuth; }));
    Gantry::QueueOpenedUrl(url.c_str());
    ASSERT_TRUE(PumpReports(google));
    EXPECT_EQ(google.reports[0].message, "google login successful");
    EXPECT_STREQ(SlotUser(0)->GetValue("owid"), googleAccount.c_str());
    EXPECT_NE(facebookAccount, googleAccount);
}

TEST_F(OwuiEdgeTest, GoogleSignInsThatEndWithoutAToken) {
    enum class End { kReturnToGame, kHugeToken };
    for (End end : {End::kReturnToGame, End::kHugeToken}) {
        SCOPED_TRACE(static_cast<int>(end));
        ReportLog one;
        Provider_Owui& owui = StartOwui();
        GoogleAnswers(ScriptedOutcome::kPending);
        owui.LoginWithGoogle(one.Delegate(), {});
        if (end == End::kReturnToGame) Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.Raise();
        if (end == End::kHugeToken) {
            const std::string state = Service().GetGoogleLogin()->GetManager()->GetPendingState();
            Gantry::QueueOpenedUrl(
                (GoogleRedirect() + "#access_token=" + std::string(1 << 20, 'g') + "&state=" + state)
                    .c_str());
        }
        ASSERT_TRUE(PumpReports(one));
        EXPECT_EQ(one.reports[0].flag, 0);
        EXPECT_EQ(one.reports[0].message, "google did not authorize");
        Gantry::ServiceManager::ResetForTests();
    }
}

std::string g_mail;
bool CaptureMail(const char* url) {
    g_mail = url;
    return true;
}

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_F(OwuiEdgeTest, TheSupportMailNamesTheProductUserAndDevice) {
    Provider_Owui& owui = StartOwui();
    const std::string owid = SlotUser(0)->GetValue("owid");
    const Gantry::OpenUrlHandler previous = Gantry::SetOpenUrlHandler(&CaptureMail);
    g_mail.clear();
    owui.ContactSupport();
    Gantry::SetOpenUrlHandler(previous);
    const std::string prefix = "mailto:help@tunemoor.test?subject=";
    ASSERT_EQ(g_mail.rfind(prefix, 0), 0u) << g_mail;
    const size_t body = g_mail.find("&body=");
    ASSERT_NE(body, std::string::npos);
    // Encoded whole: no value can add a field to the link.
    EXPECT_EQ(g_mail.find('&', body + 1), std::string::npos);
    EXPECT_EQ(PercentDecoded(g_mail.substr(prefix.size(), body - prefix.size())),
              "Support for product tunemoor");
    // No build id in this run: no "build: " line.
    EXPECT_EQ(PercentDecoded(g_mail.substr(body + 6)),
              "\n--Support Information-------------\nuser: " + owid +
                  "\ndevice: dev-a\nOS Ver: 6.1\n----------------------------------");
    EXPECT_EQ(g_mail.find(SlotUser(0)->GetValue("owauth")), std::string::npos);
}

TEST_F(OwuiEdgeTest, TheLoginRecordKeepsOtherDevicesAndSurvivesAGarbageFile) {
    ServicesTesting::WriteHostFile(SavePath(Gantry::ICloudKeyValueStore::kFileName),
                                   "{\"orbwire\x01 garbage");
    ResetRecord();
    ASSERT_TRUE(ICloudLoginRecord::GetInstance().Write("google", "ow-7", "tunemoor"));
    EXPECT_EQ(StoredRecord()["dev-a"]["orbwireId"].asString(), "ow-7");

    ServicesTesting::WriteHostFile(SavePath(Gantry::ICloudKeyValueStore::kFileName),
                                   R"({"orbwireUserLoginInfo": {
          "dev-b": {"timestamp": "2023-11-13 22:13:20", "orbwireId": "ow-1", "service": "facebook",
                    "deviceName": "Laptop", "games": {"othergame": "2023-11-01 10:00:00"}},
          "dev-c": {"games": {"tunemoor": "2023-11-20 10:00:00"}}}})");
    ResetRecord();
    ASSERT_TRUE(ICloudLoginRecord::GetInstance().Write("facebook", "ow-1", "tunemoor"));
    const Json::Value record = StoredRecord();
    EXPECT_EQ(record["dev-b"]["games"]["othergame"].asString(), "2023-11-01 10:00:00");
    EXPECT_EQ(record["dev-c"].getMemberNames(), std::vector<std::string>{"games"});
    // Seen from the laptop, this device signed in a day later; the cleared entry counts for nothing.
    Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, "dev-b");
    const NewerLogin* newer = ICloudLoginRecord::GetInstance().FindNewerLogin();
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->deviceId, "dev-a");
    EXPECT_EQ(newer->timestamp, "2023-11-14 22:13:20");
    // Writing twice from another game family keeps both games.
    Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, "dev-a");
    clock.AdvanceSeconds(60);
    ASSERT_TRUE(ICloudLoginRecord::GetInstance().Write("facebook", "ow-1", "othergame"));
    EXPECT_EQ(StoredRecord()["dev-a"]["games"].getMemberNames(),
              (std::vector<std::string>{"othergame", "tunemoor"}));
    ASSERT_TRUE(ICloudLoginRecord::GetInstance().Clear());
    EXPECT_EQ(StoredRecord()["dev-a"].getMemberNames(), std::vector<std::string>{"games"});
}

struct NewerLogins {
    static std::vector<NewerLogin>& Heard() {
        static std::vector<NewerLogin> heard;
        return heard;
    }
    static void Hear(const NewerLogin* login) { Heard().push_back(*login); }
};

// The newest entry of the record, when it is another device's; nothing when
// the newest is this device's own, however many other devices have entries.
TEST_F(OwuiEdgeTest, ANewerLoginIsTheNewestEntryOfAnotherDevice) {
    const std::string store = R"({"orbwireUserLoginInfo": {
        "dev-a": {"timestamp": "2023-11-14 22:13:20", "orbwireId": "ow-7", "service": "google",
                  "deviceName": "Desk", "games": {"tunemoor": "2023-11-14 22:13:20"}},
        "dev-b": {"timestamp": "2023-11-13 22:13:20", "orbwireId": "ow-1", "service": "facebook",
                  "deviceName": "Laptop", "games": {}},
        "dev-c": {"games": {"tunemoor": "2023-11-20 10:00:00"}}, "dev-d": 5}})";
    struct Case {
        const char* device;  // null: the device has no id
        const char* found;   // null: nothing answered
    } cases[] = {{"dev-a", nullptr}, {"dev-b", "dev-a"}, {"dev-c", "dev-a"}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        ServicesTesting::WriteHostFile(SavePath(Gantry::ICloudKeyValueStore::kFileName), store);
        ResetRecord();
        if (c.device != nullptr) {
            Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, c.device);
        } else {
            Gantry::DeviceInfo::Destroy();
        }
        const NewerLogin* newer = ICloudLoginRecord::GetInstance().FindNewerLogin();
        if (c.found == nullptr) {
            EXPECT_EQ(newer, nullptr) << (c.device ? c.device : "no id");
            continue;
        }
        ASSERT_NE(newer, nullptr) << c.device;
        EXPECT_EQ(newer->deviceId, c.found);
        EXPECT_EQ(newer->deviceName, "Desk");
        EXPECT_EQ(newer->onlineId, "ow-7");
        EXPECT_EQ(newer->service, "google");
        EXPECT_EQ(newer->timestamp, "2023-11-14 22:13:20");
    }
    ServicesTesting::WriteHostFile(SavePath(Gantry::ICloudKeyValueStore::kFileName), "{}");
    ResetRecord();
    Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, "dev-a");
    EXPECT_EQ(ICloudLoginRecord::GetInstance().FindNewerLogin(), nullptr);
}

// In the game: the store's file changed by another process is read again on
// return to the foreground, and a newer login elsewhere reaches the listener.
TEST_F(OwuiEdgeTest, ANewerLoginElsewhereReachesTheListenerOnReturnToTheForeground) {
    StartOwui();
    NewerLogins::Heard().clear();
    ICloudLoginRecord::GetInstance().SetListener(ICloudLoginRecord::Listener(&NewerLogins::Hear));
    auto writeStore = [&](const char* newest, const char* older) {
        ServicesTesting::WriteHostFile(
            SavePath(Gantry::ICloudKeyValueStore::kFileName),
            std::string(R"({"orbwireUserLoginInfo": {")") + newest +
                R"(": {"timestamp": "2023-11-14 22:13:20", "orbwireId": "ow-1", )" +
                R"("service": "facebook", "deviceName": "Laptop"}, ")" + older +
                R"(": {"timestamp": "2023-11-01 09:00:00"}}})");
    };
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    writeStore("dev-b", "dev-a");
    events.OnWillEnterForeground.Raise();
    ASSERT_EQ(NewerLogins::Heard().size(), 1u);
    EXPECT_EQ(NewerLogins::Heard()[0].deviceId, "dev-b");
    EXPECT_EQ(NewerLogins::Heard()[0].onlineId, "ow-1");
    events.OnWillEnterForeground.Raise();  // unchanged: nothing new to look at
    writeStore("dev-a", "dev-b");          // this device's own login is the newest
    events.OnWillEnterForeground.Raise();
    writeStore("dev-c", "dev-a");
    events.OnWillEnterForeground.Raise();
    ASSERT_EQ(NewerLogins::Heard().size(), 2u);
    EXPECT_EQ(NewerLogins::Heard()[1].deviceId, "dev-c");
}

TEST_F(OwuiEdgeTest, AnInactiveProviderAnswersAtOnceAndADisabledOneIsNeverMade) {
    Provider_Owui& owui = StartOwui();
    owui.SetAvailable(false);
    owui.LoginWithFacebook(log.Delegate(), {});
    owui.LoginWithGoogle(log.Delegate(), {});
    owui.Logout(log.Delegate());
    ASSERT_EQ(log.reports.size(), 3u);
    for (const auto& report : log.reports) {
        EXPECT_EQ(report.flag, 0);
        EXPECT_EQ(report.message, "");
        EXPECT_EQ(report.detail, "");
    }
    EXPECT_FALSE(ModalAsyncOperation::GetInstance().IsRunning());
    Gantry::ServiceManager::ResetForTests();
    EXPECT_EQ(Tunemoor::GetOwuiProvider(), nullptr);

    Gantry::ServiceManager& manager =
        Start("<serviceManager><disableProvider provider=\"Provider_Owui\"/></serviceManager>");
    Provider_Owui::Register(manager);
    manager.InitialiseProviders();
    EXPECT_EQ(manager.GetProvider<Provider_Owui>(), nullptr);
    EXPECT_EQ(Tunemoor::GetOwuiProvider(), nullptr);
}

// The login screens offer a network only when its sign-in can start: the
// social network's provider switched on with an app id, Google with a client
// id. The shipped desktop set-up (provider off, no ids) offers neither.
TEST_F(OwuiEdgeTest, SignInIsAvailableOnlyForNetworksSwitchedOnAndConfigured) {
    struct Case {
        const char* name;
        const char* serviceManager;
        const char* providerDocument;
        bool facebook;
        bool google;
    };
    const std::string shippedServices = ReadShipped("ServiceManager.xml");
    const std::string shippedDocument = ReadShipped("Provider_Orbwire.xml");
    const Case cases[] = {
        {"both configured", "<serviceManager/>", OwuiTesting::kOwuiProviderXml, true, true},
        {"social provider off",
         "<serviceManager><disableProvider provider=\"Provider_Facebook\"/></serviceManager>",
         OwuiTesting::kOwuiProviderXml, false, true},
        {"no ids", "<serviceManager/>", "<provider><gameFamily value=\"tunemoor\"/></provider>", false,
         false},
        {"shipped desktop", shippedServices.c_str(), shippedDocument.c_str(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gantry::ServiceManager::ResetForTests();
        Put("svc/Provider_Facebook.xml", "<provider/>");
        Put("svc/Provider_Orbwire.xml", c.providerDocument);
        Gantry::ServiceManager& manager = Start(c.serviceManager);
        Tunemoor::Provider_Facebook::Register();
        Provider_Owui::Register(manager);
        manager.InitialiseProviders();
        Tunemoor::ILoginProvider* login = Tunemoor::GetOwuiProvider();
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->IsLoginAvailable(Tunemoor::LoginNetwork::Facebook), c.facebook);
        EXPECT_EQ(login->IsLoginAvailable(Tunemoor::LoginNetwork::Google), c.google);
    }
}

TEST_F(OwuiEdgeTest, ActivatingAKnownAccountReusesItsUser) {
    Provider_Owui& owui = StartOwui();
    Gantry::User* other = SlotUser(1);
    const std::string id = other->GetValue("owid");
    const int32_t users = Store().GetUserCount();
    owui.ActivateAccount("fresh-token", id.c_str());
    EXPECT_EQ(SlotUser(0), other);
    EXPECT_STREQ(other->GetValue("owauth"), "fresh-token");
    EXPECT_EQ(Store().GetUserCount(), users);
}

TEST_F(OwuiEdgeTest, TheUserComponentKnowsLinkedAccountsOnlyOnceAttached) {
    UserComponent_Owui component;
    EXPECT_FALSE(component.IsLinkedAccount("facebook"));
    Provider_Owui& owui = StartOwui();
    owui.LoginWithFacebook(log.Delegate(), {});
    FacebookGrants("FB-LINK");
    ASSERT_TRUE(PumpReports(log));
    ASSERT_EQ(log.reports[0].message, "facebook registered");
    auto* attached = static_cast<UserComponent_Owui*>(SlotUser(0)->GetComponent(kOwuiComponentName));
    ASSERT_NE(attached, nullptr);
    EXPECT_TRUE(attached->IsLinkedAccount("facebook"));
    EXPECT_FALSE(attached->IsLinkedAccount("google"));
}

// The modal operation on its own: one at a time, a time-out ends it once,
// and it runs until its poll answers done, so no other begins from inside it.
class ModalOperationTest : public ::testing::Test {
public:
    void TearDown() override { ModalAsyncOperation::DestroyInstance(); }
    int32_t Poll() {
        ++polls;
        if (beginNext) {
            beginNext = false;
            // A report made inside the poll: the operation still runs.
            EXPECT_FALSE(ModalAsyncOperation::GetInstance().Begin(
                kAsyncLogout, ModalAsyncOperation::PollDelegate(this, &ModalOperationTest::Poll), {}));
            return ModalAsyncOperation::kDone;
        }
        return answer;
    }
    void TimedOut() { ++timeouts; }
    Gantry::Testing::ScopedManualClock clock;
    int32_t answer = ModalAsyncOperation::kNotDone;
    bool beginNext = false;
    int polls = 0;
    int timeouts = 0;
};

TEST_F(ModalOperationTest, OneAtATimeAndATimeOutEndsItOnce) {
    ModalAsyncOperation& op = ModalAsyncOperation::GetInstance();
    EXPECT_EQ(op.Poll(), ModalAsyncOperation::kNotDone);  // nothing runs
    const auto poll = ModalAsyncOperation::PollDelegate(this, &ModalOperationTest::Poll);
    const auto timedOut = ModalAsyncOperation::TimeoutDelegate(this, &ModalOperationTest::TimedOut);
    ASSERT_TRUE(op.Begin(kAsyncFacebookLogin, poll, timedOut));
    EXPECT_FALSE(op.Begin(kAsyncGoogleLogin, poll, timedOut));
    EXPECT_STREQ(op.GetName().CStr(), kAsyncFacebookLogin);
    op.Poll();
    EXPECT_TRUE(op.IsRunning());
    clock.AdvanceSeconds(static_cast<double>(ModalAsyncOperation::GetTimeoutSeconds()));
    op.Poll();
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(op.IsRunning());
    op.Poll();
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(polls, 2);

    answer = ModalAsyncOperation::kDone;
    ASSERT_TRUE(op.Begin(kAsyncGoogleLogin, poll, timedOut));
    EXPECT_EQ(op.Poll(), ModalAsyncOperation::kNotDone);  // done answers 0 and ends it
    EXPECT_FALSE(op.IsRunning());

    beginNext = true;
    ASSERT_TRUE(op.Begin(kAsyncGoogleLogin, poll, timedOut));
    op.Poll();
    EXPECT_FALSE(op.IsRunning());
    EXPECT_STREQ(op.GetName().CStr(), kAsyncGoogleLogin);
}

// Without a time-out delegate, or once the guarded wait is over, only the
// poll ends the operation.
TEST_F(ModalOperationTest, AnOperationWithoutATimeOutRunsUntilItsPollEndsIt) {
    ModalAsyncOperation& op = ModalAsyncOperation::GetInstance();
    const auto poll = ModalAsyncOperation::PollDelegate(this, &ModalOperationTest::Poll);
    const auto timedOut = ModalAsyncOperation::TimeoutDelegate(this, &ModalOperationTest::TimedOut);
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        answer = ModalAsyncOperation::kNotDone;
        ASSERT_TRUE(
            op.Begin(kAsyncLogout, poll, stopped ? timedOut : ModalAsyncOperation::TimeoutDelegate()));
        if (stopped) op.StopTimeout();
        clock.AdvanceSeconds(static_cast<double>(ModalAsyncOperation::GetTimeoutSeconds()) * 10.0);
        op.Poll();
        EXPECT_TRUE(op.IsRunning());
        answer = ModalAsyncOperation::kDone;
        op.Poll();
        EXPECT_FALSE(op.IsRunning());
    }
    EXPECT_EQ(timeouts, 0);
}

}  // namespace
