// The login provider's harness: the online provider's fixture (stand-in on
// 127.0.0.1, user store of two slots, manual clock) with Provider_Owui
// registered after Provider_Orbwire, a provider document that names a
// Facebook app and a Google client, scripted platform sign-ins, and a
// recorder for reports and named events.
#pragma once

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/io/JsonReader.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/os/AppleICloudHelper.h"
#include "engine/platform/os/ICloudKeyValueStore.h"
#include "providers/Provider_Facebook/SocialSdk.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"
#include "providers/Provider_Owui/GoogleSignIn.h"
#include "providers/Provider_Owui/ICloudLoginRecord.h"
#include "providers/Provider_Owui/ModalAsyncOperation.h"
#include "providers/Provider_Owui/OwuiLoginService.h"
#include "providers/Provider_Owui/Provider_Owui.h"

namespace OwuiTesting {

inline constexpr const char* kFacebookAppId = "123";
// SetUp stores this as svc/Provider_Orbwire.xml, so both providers' settings share one document.
inline constexpr const char* kOwuiProviderXml =
    "<provider><gameFamily value=\"tunemoor\"/><supportEmail value=\"help@tunemoor.test\"/>"
    "<facebookAppId value=\"123\"/><googleClientId value=\"42.apps.example\"/></provider>";

// One report as the caller heard it.
struct Report {
    int32_t flag = -1;
    std::string message;
    std::string detail;
};

class ReportLog {
public:
    // The delegate is bound to this log's address, so the log must stay in place for as long as a
    // sign-in can still report to it.
    Tunemoor::LoginResultDelegate Delegate() {
        return Tunemoor::LoginResultDelegate(this, &ReportLog::OnReport);
    }
    // Copies the message into a std::string, so a report stays readable after the callback's
    // arguments are gone.
    void OnReport(int32_t flag, const Gantry::AsciiString& message, const std::string& detail) {
        reports.push_back({flag, message.CStr(), detail});
    }
    // In order of arrival and never cleared here, so PumpReports counts from the log's creation:
    // waiting for a second report means passing 2.
    std::vector<Report> reports;
};

class EventLog {
public:
    // Each name listened for goes to the same OnEvent, so events keeps the order in which
    // differently named events arrived.
    void Listen(const char* name) {
        Gantry::EventDispatcher::GetInstance().Subscribe(name, this, &EventLog::OnEvent);
    }
    void OnEvent(const Gantry::NamedEvent& event) {
        std::map<std::string, std::string> args;
        // Only these keys are recorded, and one whose value reads back empty gets no entry. A test
        // that checks another argument needs its key added here.
        for (const char* key : {"to", "from", "account_type", "league_size", "process", "reason"}) {
            Gantry::AsciiString value = event.GetString(key);
            if (!value.IsEmpty()) args[key] = value.CStr();
        }
        events.emplace_back(event.GetName(), args);
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.first == name;
        return n;
    }
    // Gives the arguments of the first event with that name, or null if there is none. The pointer
    // leads into events, so a later event can invalidate it when the vector grows.
    const std::map<std::string, std::string>* Find(const std::string& name) const {
        for (const auto& e : events)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;
};

class OwuiTest : public OrbwireProviderTesting::ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        // Stored before a test calls StartOwui, so the document is in place when the providers are
        // initialised.
        Put("svc/Provider_Orbwire.xml", kOwuiProviderXml);
        Gantry::ResetNotificationsForTests();
        Gantry::ApplicationEvents::ResetForTests();
        Tunemoor::Social::Sdk::GetInstance().ResetForTests();
        Tunemoor::Google::SignInManager::ResetForTests();
        ResetRecord();
        Gantry::FlushOpenedUrl();  // the game has enabled URL delivery
        Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, "dev-a");
        Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kSystemVersion, "6.1");
    }
    void TearDown() override {
        // The service manager is reset before the sign-in managers, login record and notifications
        // that the providers work with. The base fixture is taken down last.
        Gantry::ServiceManager::ResetForTests();
        Tunemoor::Google::SignInManager::ResetForTests();
        Tunemoor::Social::Sdk::GetInstance().ResetForTests();
        ResetRecord();
        Gantry::ResetNotificationsForTests();
        Gantry::ApplicationEvents::ResetForTests();
        ProviderTest::TearDown();
    }
    // Works from the top layer down: first the login record, then the helper, then the key-value
    // store underneath. SetUp and TearDown both call it, so no record passes from one test to the
    // next.
    static void ResetRecord() {
        ICloudLoginRecord::DestroyInstance();
        Gantry::AppleICloudHelper::ResetForTests();
        Gantry::ICloudKeyValueStore::ResetForTests();
    }

    // Both providers, slot 0 signed in as a guest.
    Provider_Owui& StartOwui() {
        Gantry::ServiceManager& manager = Start("<serviceManager/>");
        Provider_Orbwire::Register(manager);
        Provider_Owui::Register(manager);
        // The slot count is set before the providers are initialised, so they start with both
        // slots present.
        manager.GetUserStore()->SetSlotCount(2);
        manager.InitialiseProviders();
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value. After a failed wait the test still carries on with the provider.
        EXPECT_TRUE(Pump([&] { return SlotsLoggedIn(2); }));
        return *manager.GetProvider<Provider_Owui>();
    }
    OwuiLoginService& Service() { return OwuiLoginService::GetInstance(); }

    // A service account that the identity ("facebook:<token>", "oauth:google:<token>") signs into.
    std::string AddAccount(const std::string& identity) {
        // The identity is spliced into the JSON unescaped, so it must not contain quotes or
        // backslashes. A reply without an id yields an empty string.
        Json::Value answer;
        Gantry::ParseJson(
            standin->Control("{\"addAccount\":{\"displayName\":\"Band\",\"identity\":\"" + identity + "\"}}"),
            answer);
        return answer["id"].asString();
    }
    Json::Value Account(const std::string& id) {
        Json::Value answer;
        Gantry::ParseJson(standin->Control("{\"getAccount\":\"" + id + "\"}"), answer);
        return answer["account"];
    }

    // The browser's redirect for the Facebook sign-in under way.
    void FacebookRedirect(const std::string& fragment) {
        // Needs a Facebook sign-in already under way, as the state comes from the active session.
        // The assertion leaves only this helper; the calling test goes on.
        Tunemoor::Social::Session* session = Tunemoor::Social::Sdk::GetInstance().GetActiveSession();
        ASSERT_NE(session, nullptr);
        const std::string url = std::string("fb") + kFacebookAppId + "://authorize#" + fragment +
                                "&state=" + session->GetPendingLoginState();
        Gantry::QueueOpenedUrl(url.c_str());
    }
    // The successful answer. For a refusal or a malformed redirect, call FacebookRedirect with a
    // fragment of your own.
    void FacebookGrants(const std::string& token) {
        FacebookRedirect("access_token=" + token + "&expires_in=3600");
    }
    static void GoogleAnswers(Tunemoor::Google::ScriptedOutcome::Kind kind, const std::string& token = "") {
        // The responder captures kind and token by value because it can run after this function
        // has returned.
        Tunemoor::Google::SignInManager::SetResponder([kind, token] {
            Tunemoor::Google::ScriptedOutcome outcome;
            outcome.kind = kind;
            outcome.authentication.accessToken = token;
            // Token "g1" comes with refresh token "g1-refresh", while an empty token leaves both
            // empty. The matching service account would be added as "oauth:google:g1".
            outcome.authentication.refreshToken = token.empty() ? "" : token + "-refresh";
            outcome.authentication.expiresIn = 3600;
            return outcome;
        });
    }

    // The signed-in account's first synchronisation makes it a member on the device.
    bool SyncMember() {
        clock.AdvanceSeconds(2);
        // The library user can be missing on some frames, so it is checked for null before use.
        // Only slot 0 is watched.
        return Pump([&] { return LibraryUserOf(0) != nullptr && LibraryUserOf(0)->IsRegisteredUser(); });
    }

    // Frames until the log holds that many reports.
    bool PumpReports(const ReportLog& log, size_t count = 1) {
        // Uses at least, not exactly, as several reports can arrive in one frame. A test that
        // allows no extra report must check the size itself.
        return Pump([&] { return log.reports.size() >= count; });
    }

    Json::Value StoredRecord() {
        // Parsed from the saved file rather than asked of ICloudLoginRecord, so it shows what was
        // really written. A file without the login key gives a null value.
        Json::Value root;
        Gantry::ParseJson(ServicesTesting::ReadHostFile(SavePath(Gantry::ICloudKeyValueStore::kFileName)),
                          root);
        return root[Gantry::AppleICloudHelper::kLoginInfoKey];
    }
    // The unparsed text, for checks that a string does or doesn't occur anywhere in the file,
    // whatever key it is under.
    std::string RecordFileText() {
        return ServicesTesting::ReadHostFile(SavePath(Gantry::ICloudKeyValueStore::kFileName));
    }
};

}  // namespace OwuiTesting
