// The OtherLevels push broker client against a loopback broker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "engine/core/RegisteredVar.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/events/PushChannel.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/MessageQueueFile.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/services/users/User.h"
#include "providers/Provider_OtherLevels/DeepLinkService_OtherLevels.h"
#include "providers/Provider_OtherLevels/Provider_OtherLevels.h"
#include "providers/Provider_OtherLevels/PushService_OtherLevels.h"
#include "tests/engine/services/ServicesTestSupport.h"
#include "tests/providers/ProvidersTestSupport.h"

using namespace Tunemoor;
using ProvidersTesting::FixtureReply;
using ProvidersTesting::Frames;
using ProvidersTesting::PumpUntil;
using ProvidersTesting::ReplyMode;

namespace {

// The first builder takes its event type from the abstract builder named as its parent and its
// label from the event's "step" argument; the second has a type of its own and no label. The link
// mappings cover a usable key, a key that is no number and an entry without a key.
constexpr const char* kOtherLevelsDocument = R"(<provider>
  <sku value="tunemoor"/><app_key value="key-1"/><app_id value="app-9"/>
  <IPushService>
    <abstractBuilder type="tutorial"><param type="Basic" key="eventType" value="tutorial"/></abstractBuilder>
    <event trigger="tutorialStep">
      <builder type="OtherLevelsCustom" parent="tutorial"><param type="EventArg" key="eventName" arg="step"/></builder>
      <builder type="OtherLevelsCustom"><param type="Basic" key="eventType" value="second"/></builder>
    </event>
  </IPushService>
  <IDeepLinkService>
    <keyMapping key="7" value="openShop"/>
    <keyMapping key="x" value="ignoredKeyZero"/>
    <keyMapping value="noKey"/>
    <whitelistItem value="extra"/>
  </IDeepLinkService>
</provider>)";

// Stands for the online service: only its presence matters here.
class OnlineServiceProvider : public Gantry::Provider {
public:
    bool Init() override { return true; }
    // With this provider added, the sender of a push comes from the primary user's stored value;
    // without it the messages in these tests carry "unknown_user".
    const char* GetName() const override { return "Provider_Orbwire"; }
};

// Records what the two handlers deliver, in order, so a test can tell one call from two and no
// call from a call with an empty link.
struct Heard {
    void OnNotification(const Gantry::NotificationPayload& p) { alerts.push_back(p.alert.ToStdString()); }
    void OnLink(const std::map<std::string, std::string>& link) { links.push_back(link); }
    std::vector<std::string> alerts;
    std::vector<std::map<std::string, std::string>> links;
};

// Runs the real provider and push service on a test clock and test files. Launch stands for an
// application start, and a second Launch after ServiceManager::ResetForTests stands for a restart
// that finds the files the first run left behind.
class OtherLevelsTest : public ServicesTesting::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Gantry::ApplicationEvents::ResetForTests();
        Gantry::ResetNotificationsForTests();
        // The registration body holds the local timezone offset; with UTC it is "0000" on whatever
        // machine the tests run. tzset makes the C library take the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        // Written with brackets and a space as a platform token description is; the service is
        // expected to hold it as "ab12cd34".
        setenv("TUNEMOOR_PUSH_DEVICE_TOKEN", "<ab12 cd34>", 1);
        Put("svc/Provider_OtherLevels.xml", kOtherLevelsDocument);
    }
    void TearDown() override {
        // The manager goes first, while the application events and the recorder in this fixture
        // still exist, and the base fixture is torn down last, the reverse of SetUp.
        Gantry::ServiceManager::ResetForTests();
        unsetenv("TUNEMOOR_PUSH_DEVICE_TOKEN");
        Gantry::ApplicationEvents::ResetForTests();
        Gantry::ResetNotificationsForTests();
        ServicesTest::TearDown();
    }

    // Starts the provider with the broker at `broker` (empty: no remote configuration).
    // With online, the online service's provider is there too.
    void Launch(const std::string& broker, const char* buildId = "b7", bool online = false) {
        manager = &Start("<serviceManager/>");
        if (online) manager->AddProvider(new OnlineServiceProvider);
        if (!broker.empty()) {
            // The remote configuration is in place before the providers are initialised, so the
            // broker address and build id are known from the start.
            Json::Value remote;
            remote["push"]["uri"] = broker;
            remote["buildId"] = buildId;
            ProvidersTesting::SetRemoteConfig(*manager, remote);
        }
        Provider_OtherLevels::Register(*manager);
        manager->InitialiseProviders();
        // The three pointers are fetched anew on each Launch, so a test that resets the manager in
        // a loop works with the current objects after the next Launch.
        provider = manager->GetProvider<Provider_OtherLevels>();
        ASSERT_NE(provider, nullptr);
        push = provider->GetPushService();
        ASSERT_NE(push, nullptr);
        ASSERT_TRUE(push->IsEnabled());
    }
    void Command(const char* name) { provider->GetCommands().at(name).Invoke(); }
    // Request targets in the order the broker received them, resends included, so a test can check
    // order and repetition at once.
    std::vector<std::string> Paths(const ProvidersTesting::HttpFixture& broker) {
        std::vector<std::string> paths;
        for (const auto& e : broker.Received()) paths.push_back(e.target);
        return paths;
    }
    // Eight bytes, highest first: 86400 is 0x15180 and gives 00 00 00 00 00 01 51 80. The cast to
    // unsigned keeps the shift well defined for negative times too.
    static std::string TimeBytes(int64_t when) {
        std::string bytes;
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((uint64_t(when) >> shift) & 0xFF));
        return bytes;
    }
    // Sets the stored time of the last registration. Register reads it from the file on each call,
    // so a test can change it between calls without a new Launch.
    void WriteRegisterTime(int64_t when) {
        ServicesTesting::WriteHostFile(SavePath(PushService_OtherLevels::kRegisterTimeFile), TimeBytes(when));
    }
    // Decodes the queue file, not the queue in memory. The service writes that file at a pause or
    // at the application's end, so a test raises one of those events before it looks here for new
    // messages.
    std::vector<Gantry::MessageQueueEntry> SavedQueue() {
        Gantry::MessageQueueLimits limits;
        // An entry is two texts, the path at index 0 and the body at index 1.
        limits.textsPerEntry = 2;
        return Gantry::DecodeMessageQueue(
            ServicesTesting::ReadHostFile(SavePath(PushService_OtherLevels::kQueueFile)), limits);
    }

    // Set by Launch and not owned here. They are stale after ServiceManager::ResetForTests until
    // the next Launch.
    Gantry::ServiceManager* manager = nullptr;
    Provider_OtherLevels* provider = nullptr;
    PushService_OtherLevels* push = nullptr;
    // Handlers are bound to its address, so it has to outlive the services; TearDown drops the
    // manager before this member is destroyed.
    Heard heard;
};

// The sign follows the hours: less than an hour west of UTC has none.
TEST(OtherLevelsFormat, TimezoneOffsetSignFollowsTheHours) {
    struct Case {
        int32_t seconds;
        const char* text;
    };
    // -18000 seconds are -5 hours, hence "-0500"; 19800 are 5 hours and 30 minutes, "0530", with
    // no plus sign. -1800 has zero whole hours, so the sign is lost and "0030" comes out, while
    // -34200 keeps it as "-0930".
    for (Case c : {Case{-18000, "-0500"}, Case{19800, "0530"}, Case{36000, "1000"}, Case{-1800, "0030"},
                   Case{0, "0000"}, Case{-34200, "-0930"}})
        EXPECT_EQ(PushService_OtherLevels::FormatTimezoneOffset(c.seconds), c.text) << c.seconds;
}

// Compares whole request bodies, so a changed key order, a new field or a lost line end shows up
// here. The expected values that depend on the machine are asked from the same device functions.
TEST_F(OtherLevelsTest, BrokerMessagesAreByteExact) {
    ProvidersTesting::HttpFixture broker;
    Launch(broker.BaseUrl());
    EXPECT_EQ(push->GetDeviceToken(), "ab12cd34");
    // Called by hand so that the registration stands in front of the event. The service asks for
    // one on its own as well, but the time recorded by this call makes that one not due, so a
    // single "/register" arrives.
    push->Register();
    push->SendEvent("tut", "step \"1\"");
    ASSERT_TRUE(PumpUntil([&] { return broker.Count() == 3 && !push->IsRequestInFlight(); }));

    Gantry::AsciiString deviceId;
    ASSERT_TRUE(Gantry::GetDeviceIdentifier(deviceId));
    const std::string id = deviceId.ToStdString();
    const char* os = Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kSystemVersion);
    const std::string osVersion = os != nullptr ? os : "0";
    const char* cls = Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kDeviceClass);
    const std::string category = cls != nullptr ? cls : "unknown";
    // The timestamp is the test clock's time at the moment the event was built, so this comparison
    // relies on that clock standing still while the frames are pumped.
    const std::string ts = std::to_string(clock.wallSeconds);

    std::vector<ProvidersTesting::HttpExchange> got = broker.Received();
    EXPECT_EQ(Paths(broker), (std::vector<std::string>{"/register", "/event", "/session/start"}));
    for (const auto& e : got) EXPECT_EQ(e.method, "POST");
    // The body is "payload=", the JSON with its keys in alphabetical order, and a line end. Both
    // user ids are "unknown_user" because no online service was launched.
    EXPECT_EQ(got[0].body,
              "payload={\"appVersion\":\"1.0.0\",\"buildId\":\"b7\",\"deviceCategory\":\"" + category +
                  "\",\"deviceId\":\"" + id +
                  "\",\"deviceToken\":\"ab12cd34\",\"language\":\"en\",\"model\":\"unknown\",\"orbwireId\":"
                  "\"unknown_user\",\"osType\":\"ios\",\"osVersion\":\"" +
                  osVersion +
                  "\",\"puid\":\"unknown_user\",\"sku\":\"tunemoor\",\"timezoneOffset\":\"0000\"}\n");
    // An event also carries the application's id and key, which the registration does not. The
    // quotes in the label must arrive escaped, or the JSON would end early.
    EXPECT_EQ(got[1].body,
              "payload={\"appId\":\"app-9\",\"appKey\":\"key-1\",\"buildId\":\"b7\",\"deviceId\":\"" + id +
                  "\",\"eventLabel\":\"step \\\"1\\\"\",\"eventType\":\"tut\",\"orbwireId\":\"unknown_user\","
                  "\"puid\":\"unknown_user\",\"timestamp\":\"" +
                  ts + "\"}\n");
    const std::string session = got[2].body;
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    EXPECT_EQ(session.rfind("payload={\"appId\":\"app-9\",\"appKey\":\"key-1\",\"appName\":\"tunemoor\",", 0),
              0u);
    // The device's model, maker and language keys are not recorded here: their defaults go.
    EXPECT_NE(session.find("\"device\":{\"manufacturer\":\"unknown\""), std::string::npos);
    EXPECT_NE(session.find("\"version\":\"unknown\""), std::string::npos);
    EXPECT_NE(session.find("\"osName\":\"ios\""), std::string::npos);
    // No notification has been opened, so the session must not carry a notification mark.
    EXPECT_EQ(session.find("phash"), std::string::npos);
    EXPECT_EQ(session.substr(session.size() - 2), "}\n");
    EXPECT_EQ(push->GetQueuedCount(), 0u);
    // The file is empty as well: no pause was raised, so nothing was written while the messages
    // were waiting.
    EXPECT_TRUE(SavedQueue().empty());
}

// Each send builds it with the token known then; the queued message stays empty.
TEST_F(OtherLevelsTest, ARegistrationQueuedBeforeTheTokenIsBuiltWhenItIsKnown) {
    unsetenv("TUNEMOOR_PUSH_DEVICE_TOKEN");
    ProvidersTesting::HttpFixture broker;
    // The first request is refused so that the registration stays queued and a second send, with
    // another token, can be observed.
    broker.Script(FixtureReply::Status(400));
    Launch(broker.BaseUrl());
    push->Register();
    ASSERT_EQ(push->GetQueuedCount(), 1u);
    // More than twice the 600 updates of the ordinary send wait, so it is the lack of a token that
    // holds the registration back and not the timer.
    Frames(1300);
    EXPECT_FALSE(push->IsRequestInFlight());  // nothing goes out without a token
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    events.OnRegisteredForRemoteNotifications.Raise("<0102 0a0b>");
    ASSERT_TRUE(PumpUntil([&] { return broker.Count() >= 1 && !push->IsRequestInFlight(); }));
    EXPECT_EQ(broker.Received()[0].target, "/register");
    EXPECT_NE(broker.Received()[0].body.find("\"deviceToken\":\"01020a0b\""), std::string::npos);
    // A pause writes the queue, which shows how the refused registration is stored: its path with
    // an empty body, although a full body has just been sent.
    events.OnAnimationStopped.Raise();
    ASSERT_FALSE(SavedQueue().empty());
    EXPECT_EQ(SavedQueue()[0], (Gantry::MessageQueueEntry{"/register", ""}));

    // Refused: the resend carries the token known now.
    events.OnRegisteredForRemoteNotifications.Raise("<ffee>");
    ASSERT_TRUE(PumpUntil([&] { return broker.Count() >= 2; }));
    EXPECT_EQ(broker.Received()[1].target, "/register");
    EXPECT_NE(broker.Received()[1].body.find("\"deviceToken\":\"ffee\""), std::string::npos)
        << broker.Received()[1].body;
}

// With no broker configured nothing leaves the queue, so its growth tells whether a call to
// Register queued a message.
TEST_F(OtherLevelsTest, RegistrationIsDueOncePerDay) {
    Launch("");
    struct Case {
        int64_t age;
        bool due;
    };
    // The limit is a day of 86400 seconds and is inclusive: 86399 is too early, 86400 is due. An
    // age of -50 is a time in the future, as after the clock was set back, and is not due.
    for (Case c : {Case{86399, false}, Case{86400, true}, Case{-50, false}, Case{400000, true}}) {
        WriteRegisterTime(clock.wallSeconds - c.age);
        const size_t before = push->GetQueuedCount();
        push->Register();
        EXPECT_EQ(push->GetQueuedCount() - before, c.due ? 1u : 0u) << c.age;
    }
    ServicesTesting::WriteHostFile(SavePath(PushService_OtherLevels::kRegisterTimeFile), "abc");
    const size_t before = push->GetQueuedCount();
    push->Register();  // a short time file reads as 1970
    EXPECT_EQ(push->GetQueuedCount(), before + 1);
    // The call before stored the current time over the short file, so a repeat at once adds
    // nothing.
    push->Register();
    EXPECT_EQ(push->GetQueuedCount(), before + 1);
    // The time is the file's first eight bytes, whatever follows; a stored
    // time so far off that the difference leaves 64 bits wraps around.
    for (const std::string& bytes :
         {TimeBytes(clock.wallSeconds - 10) + "junk", std::string("\x80\0\0\0\0\0\0\0", 8)}) {
        // The first value is ten seconds old once the trailing text is ignored. The second is the
        // lowest 64-bit number; the current time minus it passes the top of the range and wraps to
        // a negative age, which is not due. Neither adds a message.
        ServicesTesting::WriteHostFile(SavePath(PushService_OtherLevels::kRegisterTimeFile), bytes);
        push->Register();
        EXPECT_EQ(push->GetQueuedCount(), before + 1) << bytes.size();
    }
    // Unregistering empties the time file and queues a message of its own. The next registration
    // is therefore due at once, and the two together raise the count from before + 1 to before +
    // 3.
    push->Unregister();
    EXPECT_EQ(ServicesTesting::ReadHostFile(SavePath(PushService_OtherLevels::kRegisterTimeFile)), "");
    push->Register();
    EXPECT_EQ(push->GetQueuedCount(), before + 3);
}

// Follows the marks of a remote notification: they go into the messages queued while the session
// lasts and are cleared when it ends. No frames are run, so all messages stay in the queue and can
// be read back in order.
TEST_F(OtherLevelsTest, NotificationsMarkMessagesUntilTheSessionEnds) {
    ProvidersTesting::HttpFixture broker;
    Launch(broker.BaseUrl());
    push->SetNotificationHandler(Gantry::NotificationHandler(&heard, &Heard::OnNotification));
    manager->GetServiceList<Gantry::IDeepLinkService>()->SetLinkHandler(
        Gantry::DeepLinkHandler(&heard, &Heard::OnLink));
    // The session has to be open before the notification arrives, so that the event and the
    // session end that follow belong to it. Starting it also queues the registration seen first in
    // the saved list.
    push->StartSession();
    Json::Value payload;
    payload["aps"]["alert"] = "Your band misses you";
    payload["p"] = "ph1";
    payload["s"] = "sp2";
    // Options are separated by "|,|", key and value by "||". Key 1 becomes openScreen and key 3
    // giveCurrency; key 9 has no mapping and is left out without stopping the other two.
    payload["o"] = "1||Main|,|3||50|,|9||nope";
    Gantry::PushChannel::InjectRemoteNotification(payload);
    EXPECT_EQ(heard.alerts, std::vector<std::string>{"Your band misses you"});
    ASSERT_EQ(heard.links.size(), 1u);
    EXPECT_EQ(heard.links[0],
              (std::map<std::string, std::string>{{"giveCurrency", "50"}, {"openScreen", "Main"}}));
    EXPECT_STREQ(Gantry::RegisteredVarRegistry::Find("pushSplitId")->GetString().CStr(), "sp2");
    push->SendEvent("a", "b");
    push->EndSession();
    // Queued after the session end, so it has to be free of both marks. The ending session clears
    // them only once its own message has been built.
    push->SendEvent("c", "d");
    EXPECT_STREQ(Gantry::RegisteredVarRegistry::Find("pushSplitId")->GetString().CStr(), "");
    Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();  // saves; the session is over
    const std::vector<Gantry::MessageQueueEntry> saved = SavedQueue();
    ASSERT_EQ(saved.size(), 5u);  // register, start, event, end, event
    EXPECT_NE(saved[2][1].find("\"phash\":\"ph1\""), std::string::npos);
    EXPECT_NE(saved[2][1].find("\"splitId\":\"sp2\""), std::string::npos);
    EXPECT_NE(saved[3][1].find("\"splitId\":\"sp2\""), std::string::npos);  // the end still carries them
    EXPECT_EQ(saved[4][1].find("phash"), std::string::npos);
    EXPECT_EQ(saved[4][1].find("splitId"), std::string::npos);
}

TEST_F(OtherLevelsTest, TheLaunchNotificationReachesEachHandlerOnce) {
    Json::Value payload;
    payload["aps"]["alert"] = "launched";
    payload["o"] = "2||shopItem";
    // Set before the launch, as when the application is opened from a notification: the payload
    // waits until somebody registers a handler.
    Gantry::PushChannel::SetLaunchPayload(payload);
    Launch("");
    push->SetNotificationHandler(Gantry::NotificationHandler(&heard, &Heard::OnNotification));
    // Setting the same handler again must not deliver the launch notification a second time; the
    // link handler below is held to the same rule.
    push->SetNotificationHandler(Gantry::NotificationHandler(&heard, &Heard::OnNotification));
    auto* links = manager->GetServiceList<Gantry::IDeepLinkService>();
    links->SetLinkHandler(Gantry::DeepLinkHandler(&heard, &Heard::OnLink));
    links->SetLinkHandler(Gantry::DeepLinkHandler(&heard, &Heard::OnLink));
    EXPECT_EQ(heard.alerts, std::vector<std::string>{"launched"});
    ASSERT_EQ(heard.links.size(), 1u);
    EXPECT_EQ(heard.links[0].at("highlightItem"), "shopItem");
}

// Feeds option sets straight into Dispatch, without a notification or a broker, and looks at the
// named links that come out.
TEST_F(OtherLevelsTest, DeepLinksFollowTheMappingAndTheWhitelist) {
    Launch("");
    auto* links = provider->GetDeepLinkService();
    links->SetLinkHandler(Gantry::DeepLinkHandler(&heard, &Heard::OnLink));
    struct Case {
        std::map<int32_t, const char*> options;
        std::map<std::string, std::string> link;  // empty: no call
    };
    // Keys 1 to 4 have built-in names, and 7 gets its name from the test document. Keys 5 and 6
    // have none, so that set leads to no call at all and not to a call with an empty link.
    const std::vector<Case> cases = {
        {{{1, "Main"}, {3, "50"}}, {{"openScreen", "Main"}, {"giveCurrency", "50"}}},
        {{{5, "x"}, {6, "y"}}, {}},
        {{{7, "Shop"}}, {{"openShop", "Shop"}}},
        {{{0, "zero"}}, {{"ignoredKeyZero", "zero"}}},  // "x" reads as key 0
        {{{2, "first"}, {4, "item"}}, {{"highlightItem", "first"}, {"giveItem", "item"}}},
    };
    for (const Case& c : cases) {
        // The recorder is shared by all cases; without this a link from the case before would be
        // counted again.
        heard.links.clear();
        Gantry::NotificationPayload payload;
        for (const auto& [k, v] : c.options) payload.options[k] = v;
        links->Dispatch(payload);
        if (c.link.empty()) {
            EXPECT_TRUE(heard.links.empty());
        } else {
            ASSERT_EQ(heard.links.size(), 1u);
            EXPECT_EQ(heard.links[0], c.link);
        }
    }
}

// Walks one event through a busy answer, a dropped connection, a 404 and a delivery, counting
// updates between the sends. A request starts and its answer is taken within an update, so the
// checks between frames do not race with the network.
TEST_F(OtherLevelsTest, WaitsAreCountedInFrames) {
    ProvidersTesting::HttpFixture broker;
    broker.Script(FixtureReply::Status(503));
    broker.Script(FixtureReply::Mode(ReplyMode::kDrop));
    broker.Script(FixtureReply::Status(404));
    Launch(broker.BaseUrl());
    push->SendEvent("e", "1");
    // One update short of the ordinary wait of 600, which pins the limit from below; the next
    // frame pins it from above.
    Frames(599);
    EXPECT_FALSE(push->IsRequestInFlight());
    Frames(1);
    EXPECT_TRUE(push->IsRequestInFlight());  // the 600th update sends

    // 503: busy, back in 1800 updates.
    ASSERT_TRUE(PumpUntil([&] { return !push->IsRequestInFlight(); }));
    Frames(1799);
    EXPECT_FALSE(push->IsRequestInFlight());
    Frames(1);
    EXPECT_TRUE(push->IsRequestInFlight());
    // No answer at all (the connection dropped): the message stays and goes
    // out again on the next update.
    ASSERT_TRUE(PumpUntil([&] { return !push->IsRequestInFlight(); }));
    // The fixture counts the request it dropped too: the one answered with 503 and this one make
    // two.
    EXPECT_EQ(broker.Count(), 2u);
    EXPECT_EQ(push->GetQueuedCount(), 3u);  // the event, "/register", "/session/start"
    Frames(1);
    EXPECT_TRUE(push->IsRequestInFlight());
    // 404: the same message goes out again on the very next update.
    ASSERT_TRUE(PumpUntil([&] { return !push->IsRequestInFlight(); }));
    EXPECT_EQ(push->GetQueuedCount(), 3u);
    Frames(1);
    EXPECT_TRUE(push->IsRequestInFlight());
    // The three scripted replies are used up, so the default reply accepts the event, and only now
    // does the queue shrink from three to two.
    ASSERT_TRUE(PumpUntil([&] { return push->GetQueuedCount() == 2; }));  // 200: delivered
    std::vector<std::string> paths = Paths(broker);
    // At least four, since the messages behind the event may already have gone out. What matters
    // is that none of them overtook it while it was being retried.
    ASSERT_GE(paths.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 4),
              (std::vector<std::string>{"/event", "/event", "/event", "/event"}));
}

// A refusal or a dropped connection never drops a message: it goes again on
// the next update, one request at a time, and a busy broker's answer only
// delays it.
TEST_F(OtherLevelsTest, RefusedMessagesStayQueued) {
    struct Case {
        FixtureReply reply;
        int frames;  // between sends
        // Number of times the event is sent under the same reply before the test stops looking.
        size_t sends;
    } cases[] = {{FixtureReply::Status(400), 1, 6},
                 {FixtureReply::Mode(ReplyMode::kDrop), 1, 6},
                 {FixtureReply::Status(503), PushService_OtherLevels::kLongWaitUpdates, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.mode == ReplyMode::kDrop ? "dropped" : std::to_string(c.reply.status));
        Gantry::ServiceManager::ResetForTests();
        // Launch loads the queue file, so it is emptied once the old manager is gone and before
        // the next start; otherwise the event left by the last case would be sent too.
        ServicesTesting::WriteHostFile(SavePath(PushService_OtherLevels::kQueueFile), "");
        ProvidersTesting::HttpFixture broker;
        broker.SetDefault(c.reply);
        Launch(broker.BaseUrl());
        push->SendEvent("e", "1");
        Frames(PushService_OtherLevels::kSendWaitUpdates);
        // Taken from the run and not written as a number: the register time file is kept between
        // the cases and decides whether a registration joins the queue.
        const size_t queued = push->GetQueuedCount();
        for (size_t sent = 1; sent <= c.sends; ++sent) {
            // Has to hold right after the update that took the answer, because for a wait of one
            // update the next update sends again.
            ASSERT_TRUE(PumpUntil([&] { return broker.Count() == sent && !push->IsRequestInFlight(); }));
            // After the last answer no further update is made, or one more send would go out and
            // the count would no longer match.
            if (sent == c.sends) break;
            // One update fewer than the wait: no pass at all for a wait of 1, and kLongWaitUpdates
            // - 1 passes for the busy answer. The Update after the check is the one that has to
            // send.
            for (int frame = 1; frame < c.frames; ++frame) push->Update();
            EXPECT_FALSE(push->IsRequestInFlight());
            push->Update();
        }
        const std::vector<std::string> paths = Paths(broker);
        EXPECT_EQ(static_cast<size_t>(std::count(paths.begin(), paths.end(), "/event")), c.sends);
        EXPECT_EQ(push->GetQueuedCount(), queued);  // resent, never queued again
        Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();
        ASSERT_FALSE(SavedQueue().empty());
        // The message still stands at the front of the saved queue after six refusals, so a
        // restart would try it first.
        EXPECT_EQ(SavedQueue().front()[0], "/event");
    }
}

// A pause and resume while a message is out: it is not sent a second time,
// and its answer settles it.
TEST_F(OtherLevelsTest, AResumeWithAMessageOutSendsItOnce) {
    ProvidersTesting::HttpFixture broker;
    broker.SetDefault(FixtureReply::Status(200));
    Launch(broker.BaseUrl());
    push->SendEvent("e", "1");
    Frames(PushService_OtherLevels::kSendWaitUpdates);
    ASSERT_TRUE(push->IsRequestInFlight());
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    // The pause saves the queue with the unanswered event in it, and the resume loads it from the
    // file. The loaded copy has to be recognised as the message that is already out.
    events.OnAnimationStopped.Raise();
    events.OnAnimationStarted.Raise();
    EXPECT_TRUE(push->IsRequestInFlight());
    // An empty queue shows that the answer removed the loaded event; a count of one shows that it
    // was not sent again on the way there.
    ASSERT_TRUE(PumpUntil([&] { return push->GetQueuedCount() == 0 && !push->IsRequestInFlight(); }));
    const std::vector<std::string> paths = Paths(broker);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/event"), 1);
    EXPECT_EQ(paths.front(), "/event");
}

// The pause cuts the queue to the newest fifteen, and the message out goes
// with the oldest: its answer settles nothing that was never sent, and a busy
// answer still makes the queue wait.
TEST_F(OtherLevelsTest, AnAnswerForAMessageCutAtThePauseTakesNoOtherMessage) {
    for (int status : {200, 503}) {
        SCOPED_TRACE(status);
        Gantry::ServiceManager::ResetForTests();
        ServicesTesting::WriteHostFile(SavePath(PushService_OtherLevels::kQueueFile), "");
        // With this file emptied the registration is due in both rounds and is the first message
        // out; otherwise the second round would begin with the session start.
        ServicesTesting::WriteHostFile(SavePath(PushService_OtherLevels::kRegisterTimeFile), "");
        ProvidersTesting::HttpFixture broker;
        broker.Script(FixtureReply::Status(status));
        broker.SetDefault(FixtureReply::Status(200));
        Launch(broker.BaseUrl());
        Frames(PushService_OtherLevels::kSendWaitUpdates);
        ASSERT_TRUE(push->IsRequestInFlight());  // "/register"; answers arrive in the update
        for (int i = 0; i < 20; ++i) push->SendEvent("e", std::to_string(i).c_str());
        // The queue holds the registration, the session start and 20 events, and the pause adds
        // the session end: 23 messages. Keeping the newest fifteen drops eight, which are the
        // first two and events 0 to 5.
        Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();
        ASSERT_EQ(push->GetQueuedCount(), 15u);  // events 6 to 19 and the session end
        // The answer now belongs to a message no longer in the queue. Were it to remove whatever
        // stands in front, event 6 would be lost without having been sent.
        ASSERT_TRUE(PumpUntil([&] { return !push->IsRequestInFlight(); }));
        if (status != 200) {
            // The busy answer delays the queue even though its message is gone, so the next send
            // comes on the full long wait and not a frame earlier.
            Frames(PushService_OtherLevels::kLongWaitUpdates - 1);
            EXPECT_FALSE(push->IsRequestInFlight());
            Frames(1);
            EXPECT_TRUE(push->IsRequestInFlight());
        }
        ASSERT_TRUE(PumpUntil([&] { return push->GetQueuedCount() == 0 && !push->IsRequestInFlight(); }));
        std::vector<std::string> labels;
        for (const auto& e : broker.Received()) {
            // Only events have this field. The text searched for is 14 characters long, so the
            // label starts at that offset and runs up to the next quote.
            const size_t at = e.body.find("\"eventLabel\":\"");
            if (at != std::string::npos)
                labels.push_back(e.body.substr(at + 14, e.body.find('"', at + 14) - at - 14));
        }
        std::vector<std::string> expected;
        for (int i = 6; i < 20; ++i) expected.push_back(std::to_string(i));
        // Each surviving event arrives once and in order, which rules out both a message skipped
        // by the stray answer and a repeated one.
        EXPECT_EQ(labels, expected);
    }
}

// Only the status counts: an accepted message is delivered however long the
// broker's reply is.
TEST_F(OtherLevelsTest, AnAcceptedMessageWithALongReplyIsDeliveredOnce) {
    ProvidersTesting::HttpFixture broker;
    // A reply of 2 MiB to each request, far more than a status needs.
    broker.SetDefault(FixtureReply::Status(200, std::string(2 << 20, 'x')));
    Launch(broker.BaseUrl());
    Frames(PushService_OtherLevels::kSendWaitUpdates);
    ASSERT_TRUE(PumpUntil([&] { return push->GetQueuedCount() == 0 && !push->IsRequestInFlight(); }));
    // Another full send wait after the queue ran empty, which gives a wrongly repeated message the
    // time to show up.
    Frames(PushService_OtherLevels::kSendWaitUpdates);
    EXPECT_EQ(Paths(broker), (std::vector<std::string>{"/register", "/session/start"}));
}

TEST_F(OtherLevelsTest, ARedirectedMessageIsDeliveredOnceAndAStalledBrokerHoldsOneRequest) {
    ProvidersTesting::HttpFixture elsewhere;
    ProvidersTesting::HttpFixture broker;
    // A 307 keeps the method and the body, unlike a 302, which clients may turn into a GET. The
    // body can therefore be compared at both servers.
    FixtureReply redirect = FixtureReply::Status(307);
    redirect.location = elsewhere.BaseUrl() + "/event";
    broker.Script(redirect);
    // The second request to reach the first broker is the registration; it is accepted and then
    // left without an answer.
    broker.Script(FixtureReply::Mode(ReplyMode::kStall));
    Launch(broker.BaseUrl());
    push->SendEvent("e", "1");
    // The platform follows the redirect (never from https down to http).
    ASSERT_TRUE(PumpUntil([&] { return elsewhere.Count() == 1 && !push->IsRequestInFlight(); }));
    EXPECT_EQ(elsewhere.Received()[0].body, broker.Received()[0].body);
    ASSERT_TRUE(PumpUntil([&] { return broker.Count() == 2; }));
    // Longer than the 1800 updates of the busy wait, so no wait counter may start a second request
    // while the first is open.
    Frames(2000);
    EXPECT_TRUE(push->IsRequestInFlight());
    EXPECT_EQ(broker.Count(), 2u);
    EXPECT_EQ(elsewhere.Count(), 1u);
    EXPECT_EQ(push->GetQueuedCount(), 2u);  // registration and session start, kept while it hangs
}

TEST_F(OtherLevelsTest, TheServerIsChosenByCommandOrRemoteConfiguration) {
    // Both addresses are set before the launch, so they are available whenever the commands ask
    // for them. Environment variables belong to the whole process, so the test removes them again
    // further down.
    setenv("TUNEMOOR_OTHERLEVELS_STAG_URL", "https://stag.example", 1);
    setenv("TUNEMOOR_OTHERLEVELS_DEV_URL", "http://dev.example", 1);
    Launch("https://push.example");
    EXPECT_EQ(provider->GetServerUrl(), "https://push.example");
    EXPECT_EQ(provider->GetBuildId(), "b7");
    // A command replaces the address that came with the remote configuration, and the next command
    // replaces that one, with no restart between them.
    Command("SetActiveServerAsStag");
    EXPECT_EQ(provider->GetServerUrl(), "https://stag.example");
    Command("SetActiveServerAsDev");
    EXPECT_EQ(provider->GetServerUrl(), "http://dev.example");
    unsetenv("TUNEMOOR_OTHERLEVELS_STAG_URL");
    unsetenv("TUNEMOOR_OTHERLEVELS_DEV_URL");

    Json::Value remote;
    remote["push"]["uri"] = "http://broker.example";
    remote["buildId"] = 12;
    ProvidersTesting::SetRemoteConfig(*manager, remote);
    Command("SetActiveServerAsLive");
    Frames(1);
    EXPECT_EQ(provider->GetBuildId(), "b7");  // a number is not a build id
    EXPECT_EQ(provider->GetSku(), "tunemoor");
}

// The session follows the frame loop: a pause ends it and saves the queue,
// a resume reads the queue back from its file and starts a new session;
// coming back to the foreground alone starts nothing.
TEST_F(OtherLevelsTest, PauseEndsTheSessionAndResumeStartsItFromTheSavedQueue) {
    Launch("");
    push->StartSession();
    // Counts entries with this path in the file, not in memory, so it shows only what a pause has
    // saved.
    auto count = [&](const char* path) {
        size_t n = 0;
        for (const auto& entry : SavedQueue()) n += entry[0] == path ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(SavedQueue().empty()) << "saved at the pause, not as queued";
    Gantry::ApplicationEvents& events = Gantry::ApplicationEvents::GetInstance();
    events.OnAnimationStopped.Raise();
    EXPECT_EQ(count("/session/start"), 1u);
    EXPECT_EQ(count("/session/end"), 1u);
    const size_t queued = push->GetQueuedCount();
    // Returning to the foreground is a separate event from the frame loop starting; it must
    // neither queue a session start nor reload the file.
    events.OnWillEnterForeground.Raise();
    EXPECT_EQ(push->GetQueuedCount(), queued);

    // What the file holds on resume is the queue.
    const std::vector<Gantry::MessageQueueEntry> onDisk = {{"/event", "payload={}"}};
    // Replaces what the pause has just written. The registration and the old session's messages
    // are still in memory at this point, so the count after the resume shows which of the two
    // sources is used.
    ServicesTesting::WriteHostFile(SavePath(PushService_OtherLevels::kQueueFile),
                                   Gantry::EncodeMessageQueue(onDisk, 2));
    events.OnAnimationStarted.Raise();
    // No registration joins, as the one queued by the first session start stored its time and is
    // not yet a day old.
    EXPECT_EQ(push->GetQueuedCount(), 2u);  // the file's event, then the new session's start
    events.OnAnimationStopped.Raise();
    const std::vector<Gantry::MessageQueueEntry> saved = SavedQueue();
    // The next pause ends the session begun by the resume, so its start and end follow the event
    // read from the file.
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], onDisk[0]);
    EXPECT_EQ(saved[1][0], "/session/start");
    EXPECT_EQ(saved[2][0], "/session/end");
}

// The pause cuts the queue to the newest fifteen and saves them.
TEST_F(OtherLevelsTest, TheQueueKeepsTheNewestFifteenOnDiskAndIsCutAtThePause) {
    Launch("");
    // No frame has run and no session was started, so these twenty events are the whole queue, and
    // the pause adds no session end.
    for (int i = 0; i < 20; ++i) push->SendEvent("e", std::to_string(i).c_str());
    // The limit is applied at the pause, not while queueing: in memory the queue may grow past
    // fifteen.
    EXPECT_EQ(push->GetQueuedCount(), 20u);
    Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();
    EXPECT_EQ(push->GetQueuedCount(), 15u);
    const std::vector<Gantry::MessageQueueEntry> saved = SavedQueue();
    ASSERT_EQ(saved.size(), 15u);
    // The newest fifteen of events 0 to 19 are 5 to 19, oldest first.
    EXPECT_NE(saved.front()[1].find("\"eventLabel\":\"5\""), std::string::npos);
    EXPECT_NE(saved.back()[1].find("\"eventLabel\":\"19\""), std::string::npos);
    // The file's form: count, then path and body each behind a big-endian length.
    const std::string bytes = ServicesTesting::ReadHostFile(SavePath(PushService_OtherLevels::kQueueFile));
    // Four bytes for the count of 15, four for the path length of 6, then the six characters of
    // the path make 14. The length is given to the string because the literal holds zero bytes.
    EXPECT_EQ(bytes.substr(0, 14), std::string("\0\0\0\x0f\0\0\0\x06/event", 14));
}

// The application's end flushes the queue as a pause does.
TEST_F(OtherLevelsTest, MessagesQueuedBeforeTheApplicationEndsAreThereAfterTheRestart) {
    Launch("");
    for (int i = 0; i < 3; ++i) push->SendEvent("e", std::to_string(i).c_str());
    Gantry::ApplicationEvents::GetInstance().OnSpareEvent.Raise();
    // Drops the manager and its services, so whatever the next launch finds can only come from the
    // file.
    Gantry::ServiceManager::ResetForTests();
    Launch("");
    EXPECT_EQ(push->GetQueuedCount(), 3u);
}

// Nothing in a message's size or the queue's length is lost over a restart.
TEST_F(OtherLevelsTest, ALongMessageAndTheOnesAfterItSurviveARestart) {
    Launch("");
    // 70000 characters do not fit a 16-bit length, whose limit is 65535. The short message behind
    // it shows that the reader continues at the right place after the long one.
    push->SendEvent("e", std::string(70000, 'x').c_str());
    push->SendEvent("e", "after");
    Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();
    Gantry::ServiceManager::ResetForTests();
    Launch("");
    EXPECT_EQ(push->GetQueuedCount(), 2u);
}

// Hand-made queue files show that the loader goes by the bytes that are there and not by the
// numbers in the file. The count is read right after the launch, before an update could queue
// anything else.
TEST_F(OtherLevelsTest, DamagedQueueFilesLoadWhatIsThereAndNoMore) {
    // A number as four bytes, highest first, the form of each count and length in the file: 6
    // becomes 00 00 00 06.
    auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // One complete entry of 16 bytes: path length, "/event", body length, "{}".
    const std::string good = be(6) + "/event" + be(2) + "{}";
    struct Case {
        const char* name;
        std::string bytes;
        size_t loaded;
    };
    // The count is only an upper limit, so a huge one still loads the single entry present, and
    // bytes after the counted entries are ignored. An entry whose length runs past the end stops
    // the loading but keeps those before it. An empty path drops just that entry, and twenty
    // entries load in full because the cut to fifteen belongs to the pause.
    const std::vector<Case> cases = {
        {"huge count", be(0xFFFFFFFF) + good, 1},
        {"length past the end", be(2) + good + be(0x7FFFFFFF) + "abc", 1},
        {"ten megabytes after the entries", be(1) + good + std::string(10 << 20, 'x'), 1},
        {"twenty entries",
         be(20) +
             [&] {
                 std::string all;
                 for (int i = 0; i < 20; ++i) all += good;
                 return all;
             }(),
         20},
        {"empty path skipped", be(2) + be(0) + be(0) + good, 1},
        {"truncated", be(1) + be(6) + "/ev", 0},
    };
    for (const Case& c : cases) {
        Gantry::ServiceManager::ResetForTests();
        ServicesTesting::WriteHostFile(SavePath(PushService_OtherLevels::kQueueFile), c.bytes);
        Launch("");
        EXPECT_EQ(push->GetQueuedCount(), c.loaded) << c.name;
    }
}

TEST_F(OtherLevelsTest, PushesToAnotherPlayerCarryTheOptionsInOrder) {
    Launch("https://push.example");
    Gantry::NotificationPayload payload;
    payload.alert = "Gig tonight";
    // Added in the order 3, 1 on purpose: the message has to list them by key, as
    // "1||a|,|3||b|,|", with a separator after the last one too.
    payload.options[3] = "b";
    payload.options[1] = "a";
    Gantry::SmartPtr<Gantry::User> recipient(new Gantry::User);
    recipient->SetValue(Gantry::kUserValueOrbwireId, "ow-2", Gantry::SaveMode::kSave);
    // Through the list, as any caller reaches it; no recipient, no message.
    auto* pushes = manager->GetServiceList<Gantry::IPushService>();
    pushes->SendUserPushWithOptions(recipient.Get(), payload);
    pushes->SendUserPushWithOptions(nullptr, payload);
    pushes->SendUserPush("ow-3", "hi");
    Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();  // saves the queue
    const std::vector<Gantry::MessageQueueEntry> saved = SavedQueue();
    // Three calls but two messages, since the call without a recipient queues nothing.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0][0], "/corvale");
    EXPECT_EQ(saved[0][1],
              "payload={\"buildId\":\"b7\",\"fromOrbwireId\":\"unknown_user\",\"message\":\"Gig tonight\","
              "\"metaData\":{\"o\":\"1||a|,|3||b|,|\"},\"toOrbwireId\":\"ow-2\"}\n");
    // A push without options has no "metaData" field at all, instead of an empty one.
    EXPECT_EQ(saved[1][1],
              "payload={\"buildId\":\"b7\",\"fromOrbwireId\":\"unknown_user\",\"message\":\"hi\","
              "\"toOrbwireId\":\"ow-3\"}\n");
}

// With the online service, the sender is the primary user's "owid" as it
// stands, an empty one too; only a missing value makes the user unknown.
TEST_F(OtherLevelsTest, TheSenderIsThePrimaryUsersOnlineIdAsItStands) {
    Launch("https://push.example", "b7", true);
    // The stored value is changed on this user between the pushes, and each message has to show
    // the value at the time of its call.
    Gantry::User* user = manager->GetPrimaryUser();
    ASSERT_NE(user, nullptr);
    struct Case {
        const char* owid;  // null: no value
        const char* sent;
    };
    const Case cases[] = {{nullptr, "unknown_user"}, {"", ""}, {"ow-7", "ow-7"}};
    for (const Case& c : cases) {
        if (c.owid != nullptr)
            user->SetValue(Gantry::kUserValueOrbwireId, c.owid, Gantry::SaveMode::kSave);
        else
            user->RemoveValue(Gantry::kUserValueOrbwireId, Gantry::SaveMode::kSave);
        push->SendUserPush("ow-3", "hi");
    }
    Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();  // saves the queue
    const std::vector<Gantry::MessageQueueEntry> saved = SavedQueue();
    // One message per case in the same order, which lets the loop pair them by index.
    ASSERT_EQ(saved.size(), std::size(cases));
    // The closing quote is part of the search text, so the empty id matches only an empty field
    // and not the beginning of a longer id.
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NE(saved[i][1].find(std::string("\"fromOrbwireId\":\"") + cases[i].sent + "\""),
                  std::string::npos)
            << saved[i][1];
}

TEST_F(OtherLevelsTest, ConfiguredTriggersQueueOneEventPerBuilder) {
    Launch("");
    // Sent as an ordinary named event with no call to the push service, so the queueing below
    // comes from the trigger in the test document.
    Gantry::NamedEvent("tutorialStep").SetString("step", "hire").Send();
    Gantry::ApplicationEvents::GetInstance().OnAnimationStopped.Raise();  // saves the queue
    const std::vector<Gantry::MessageQueueEntry> saved = SavedQueue();
    ASSERT_EQ(saved.size(), 2u);
    // The label "hire" is the event's "step" argument and the type comes from the parent builder.
    // The second builder has neither a parent nor a label parameter, so its label is empty but
    // still present.
    EXPECT_NE(saved[0][1].find("\"eventLabel\":\"hire\",\"eventType\":\"tutorial\""), std::string::npos);
    EXPECT_NE(saved[1][1].find("\"eventLabel\":\"\",\"eventType\":\"second\""), std::string::npos);
}

}  // namespace
