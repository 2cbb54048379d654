// Kontagent analytics against a loopback analytics server.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/events/NamedEvent.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/MessageQueueFile.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/services/users/User.h"
#include "providers/Provider_Kontagent/AnalyticsService_Kontagent.h"
#include "providers/Provider_Kontagent/KontagentIds.h"
#include "providers/Provider_Kontagent/KontagentMessageQueue.h"
#include "providers/Provider_Kontagent/Provider_Kontagent.h"
#include "tests/engine/services/ServicesTestSupport.h"
#include "tests/providers/ProvidersTestSupport.h"

using namespace Tunemoor;
using ProvidersTesting::FixtureReply;
using ProvidersTesting::Frames;
using ProvidersTesting::PumpUntil;

namespace {

// Follows analytics reports from a named event or direct call to the HTTP request, and checks what
// is sent, queued or held on the way. Events become messages through the builders in this
// document. A message that cannot go out or is refused waits in the queue file; a report made
// while the online service is present but has no online id is held in a second file until the id
// is set. Both files are loaded at start, so tests restart by resetting the service manager and
// calling Launch again.
constexpr const char* kDocument = R"(<provider><IAnalyticsService>
  <event trigger="bought"><builder type="KontagentMTU">
    <param type="EventArg" key="value" arg="price"/><param type="Basic" key="transactionType" value="direct"/>
  </builder></event>
  <event trigger="custom"><builder type="KontagentCustom">
    <param type="EventArg" key="eventName" arg="name"/><param type="EventArg" key="additionalData" arg="extra"/>
  </builder></event>
</IAnalyticsService></provider>)";

// Stands for the online service: only its presence matters here.
class OnlineProvider : public Gantry::Provider {
public:
    bool Init() override { return true; }
    const char* GetName() const override { return "Provider_Orbwire"; }
};

// Packs a number as four bytes, highest first, as the queue file stores its record count and each
// record's length: Be(18) gives 00 00 00 12 in hex. The character list keeps zero bytes, which a C
// string would end at.
std::string Be(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

class KontagentTest : public ServicesTesting::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, "abc");
        Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kHardwareModel, "x86_64");
        Put("svc/Provider_Kontagent.xml", kDocument);
    }
    void TearDown() override {
        Gantry::ServiceManager::ResetForTests();
        Gantry::DeviceInfo::Destroy();
        ServicesTest::TearDown();
    }

    // Starts the provider; with a server, the remote configuration points at it.
    void Launch(const std::string& server, bool online = false) {
        // The remote configuration and the optional online provider are put in place before the
        // providers are initialised. An empty server means no endpoint and no build id, so
        // messages go to the queue file instead.
        manager = &Start("<serviceManager/>");
        if (!server.empty()) {
            Json::Value remote;
            remote["kontagent"]["uri"] = server + "/api";
            remote["kontagent"]["key"] = "K1";
            remote["buildId"] = "b7";
            ProvidersTesting::SetRemoteConfig(*manager, remote);
        }
        if (online) manager->AddProvider(new OnlineProvider);
        Provider_Kontagent::Register(*manager);
        manager->InitialiseProviders();
        auto* provider = manager->GetProvider<Provider_Kontagent>();
        ASSERT_NE(provider, nullptr);
        service = provider->GetAnalyticsService();
        ASSERT_TRUE(service->IsEnabled());
    }
    // Returns, in order of arrival, the query part of the requests of one kind:
    // "/api/K1/pgr/?s=42" with kind "pgr" gives "s=42". A request with another path or key is left
    // out, so an exact comparison also catches duplicates.
    std::vector<std::string> Targets(const ProvidersTesting::HttpFixture& server, const char* kind) {
        std::vector<std::string> out;
        const std::string prefix = std::string("/api/K1/") + kind + "/?";
        for (const auto& e : server.Received())
            if (e.target.rfind(prefix, 0) == 0) out.push_back(e.target.substr(prefix.size()));
        return out;
    }
    // Decodes the file on disk, not the service's list in memory, so a check on it also proves
    // that the change was saved. The message text is the first string of each record.
    std::vector<std::string> SavedQueue() {
        std::vector<std::string> out;
        for (auto& e : Gantry::DecodeMessageQueue(
                 ServicesTesting::ReadHostFile(SavePath(KontagentMessageQueue::kQueueFile)), {}))
            out.push_back(e[0]);
        return out;
    }

    Gantry::ServiceManager* manager = nullptr;
    AnalyticsService_Kontagent* service = nullptr;
    // Both ids are derived from the same text, "abc", by different routes. The s= value of a
    // request therefore tells whether the device id or the online id was used.
    const std::string deviceUser = "3231342946509354535";
    const std::string onlineUser = "8459872020976057437";
};

TEST(KontagentIds, DeviceAndOnlineIds) {
    EXPECT_EQ(Crc64Xz("123456789"), 0x995DC9BBDF1939FAull);  // the CRC-64/XZ check value
    EXPECT_EQ(KontagentUserIdFromDeviceId("abc"), "3231342946509354535");
    EXPECT_EQ(KontagentUserIdFromOnlineId("abc"), "8459872020976057437");
}

TEST(KontagentMessages, TextsAreEncodedAndUrlsJoined) {
    using Pairs = KontagentMessageQueue::Pairs;
    EXPECT_EQ(KontagentMessageQueue::BuildMessage("evt", Pairs{{"s", "12"}, {"n", "name"}}, Json::Value()),
              "evt/?s=12&n=name");
    // Pairs with empty or null text are left out. In the rest a space becomes "+" and the two
    // bytes of the accented letter become %C3%A9, while "&" and "=" pass through unchanged.
    EXPECT_EQ(KontagentMessageQueue::BuildMessage(
                  "evt", Pairs{{"s", "1"}, {"v", ""}, {"n", "a b&\xC3\xA9="}, {"l", nullptr}}, Json::Value()),
              "evt/?s=1&n=a+b&%C3%A9=");
    Json::Value data;
    // The backslash keeps the two question marks and ">" from forming a trigraph, which older C++
    // standards read as "}".
    data["x"] = "?\?>";  // Base64 "eyJ4IjoiPz8+In0K": "+" and "/" must be escaped
    EXPECT_EQ(KontagentMessageQueue::BuildMessage("pgr", Pairs{{"s", "1"}}, data),
              "pgr/?s=1&data=eyJ4IjoiPz8%2BIn0K");

    // However the slashes are split between address and key, the parts are joined by exactly one,
    // and the scheme stays as given.
    KontagentMessageQueue queue(nullptr);
    queue.SetEndpoint("https://api.example/", "K");
    EXPECT_EQ(queue.BuildUrl("evt/?s=1"), "https://api.example/K/evt/?s=1");
    queue.SetEndpoint("https://api.example", "K/");
    EXPECT_EQ(queue.BuildUrl("evt/?s=1"), "https://api.example/K/evt/?s=1");
    queue.SetEndpoint("http://api.example", "K");
    EXPECT_EQ(queue.BuildUrl("evt/?s=1"), "http://api.example/K/evt/?s=1");
}

TEST_F(KontagentTest, WithoutTheOnlineServiceEveryMessageCarriesTheDeviceId) {
    ProvidersTesting::HttpFixture server;
    server.SetDefault(FixtureReply::Status(200, "1"));
    Launch(server.BaseUrl());
    Frames(1);  // the endpoint comes with the first update; earlier reports wait in the queue
    service->TrackUserInfo();
    Gantry::NamedEvent("bought").SetString("price", "199").Send();
    // Only the leading JSON object of "extra" is used; the words after it must not spoil the
    // report.
    Gantry::NamedEvent("custom").SetString("name", "hire").SetString("extra", "{\"x\":1} and more").Send();
    // The server counts a request when it arrives, before the service has handled the answer.
    // Waiting for zero in flight as well makes the later check for an empty queue reliable.
    ASSERT_TRUE(
        PumpUntil([&] { return server.Count() == 5 && service->GetQueue()->GetInFlightCount() == 0; }));
    EXPECT_EQ(Targets(server, "apa"), std::vector<std::string>{"s=" + deviceUser});
    EXPECT_EQ(Targets(server, "pgr"), std::vector<std::string>{"s=" + deviceUser});
    // The version is the application's 1.0.0, a colon and the remote build id b7, with the colon
    // escaped as %3A.
    EXPECT_EQ(Targets(server, "cpu"),
              std::vector<std::string>{"s=" + deviceUser + "&os=ios&m=apple&d=x86_64&v_maj=1.0.0%3Ab7"});
    EXPECT_EQ(Targets(server, "mtu"), std::vector<std::string>{"s=" + deviceUser + "&v=199&tu=direct"});
    // {"x":1} (what follows it is not read) and a line feed, in Base64.
    EXPECT_EQ(Targets(server, "evt"),
              std::vector<std::string>{"s=" + deviceUser + "&n=hire&data=eyJ4IjoxfQo="});
    EXPECT_TRUE(service->GetQueue()->GetMessages().empty());
}

TEST_F(KontagentTest, WithTheOnlineServiceReportsWaitForTheOnlineIdThenGoInOrder) {
    ProvidersTesting::HttpFixture server;
    server.SetDefault(FixtureReply::Status(200, "1"));
    Launch(server.BaseUrl(), true);
    Frames(1);
    Gantry::NamedEvent("custom").SetString("name", "first").SetString("extra", "not json").Send();
    // Moves past the page request interval, so a second page report joins the install, the first
    // page and the event. With no online id yet, all four are held and nothing reaches the server.
    clock.AdvanceSeconds(31);
    Frames(1);
    const Json::Value& held = service->GetPrecompiled();
    ASSERT_EQ(held.size(), 4u);  // install, page, event, page
    EXPECT_EQ(held[0]["Type"].asString(), "ApplicationAdded");
    EXPECT_EQ(held[2]["Type"].asString(), "CustomEvent");
    EXPECT_EQ(held[2]["Value"].asString(), "");  // present, empty
    EXPECT_TRUE(held[1]["AdditionalData"].isNull());
    EXPECT_EQ(server.Count(), 0u);

    manager->GetPrimaryUser()->SetValue(Gantry::kUserValueOrbwireId, "abc", Gantry::SaveMode::kSave);
    // The id is known now, so this event goes out directly and overtakes the four held records.
    Gantry::NamedEvent("custom").SetString("name", "now").SetString("extra", "{\"x\":1}").Send();
    clock.AdvanceSeconds(31);
    ASSERT_TRUE(
        PumpUntil([&] { return server.Count() == 6 && service->GetQueue()->GetInFlightCount() == 0; }));
    std::vector<std::string> order;
    // "/api/K1/" is eight characters long, so the three from position 8 are the kind of message.
    for (const auto& e : server.Received()) order.push_back(e.target.substr(8, 3));
    // First comes the new event, then the page request that triggers the flush, then the held
    // install, page, event and page in their original order: 1 + 1 + 4 = 6 requests.
    EXPECT_EQ(order, (std::vector<std::string>{"evt", "pgr", "apa", "pgr", "evt", "pgr"}));
    // {"b":"abc","d":"abc","x":1}: the online id, the device id and the event's own data.
    EXPECT_EQ(Targets(server, "evt")[0],
              "s=" + onlineUser + "&n=now&data=eyJiIjoiYWJjIiwiZCI6ImFiYyIsIngiOjF9Cg==");
    EXPECT_EQ(Targets(server, "evt")[1],
              "s=" + onlineUser + "&n=first&data=eyJiIjoiYWJjIiwiZCI6ImFiYyJ9Cg==");
    EXPECT_TRUE(service->GetPrecompiled().empty());
    // The file ends with a zero byte. The explicit length of 4 keeps it in the expected text,
    // which would otherwise stop after the line feed.
    EXPECT_EQ(ServicesTesting::ReadHostFile(SavePath(AnalyticsService_Kontagent::kPrecompiledFile)),
              std::string("[]\n\0", 4));
    // Every page request flushes, an empty list too: the file is written again.
    ServicesTesting::WriteHostFile(SavePath(AnalyticsService_Kontagent::kPrecompiledFile), "x");
    clock.AdvanceSeconds(31);
    Frames(1);
    EXPECT_EQ(ServicesTesting::ReadHostFile(SavePath(AnalyticsService_Kontagent::kPrecompiledFile)),
              std::string("[]\n\0", 4));
}

// A damaged file keeps the records read before the damage; a file that holds
// no list keeps none (a record appended to it would throw).
TEST_F(KontagentTest, DamagedHeldRecordFilesKeepWhatWasRead) {
    struct Case {
        const char* text;
        size_t kept;
    };
    // The first text breaks off inside its second record, yet that record counts too, hence 2. An
    // object or a number at the top level is valid JSON but no list, so nothing is kept.
    const Case cases[] = {
        {"[{\"Type\":\"CustomEvent\",\"EventName\":\"kept\"},{\"Type\":\"custom", 2},
        {"[{\"Type\":\"CustomEvent\",\"EventName\":\"kept\"}] and more", 1},
        {"", 0},
        {"garbled", 0},
        {"{\"Type\":\"CustomEvent\",\"EventName\":\"kept\"}", 0},
        {"7", 0},
    };
    for (const Case& c : cases) {
        ServicesTesting::WriteHostFile(SavePath(AnalyticsService_Kontagent::kPrecompiledFile), c.text);
        Launch("", true);
        ASSERT_EQ(service->GetPrecompiled().size(), c.kept) << c.text;
        if (c.kept > 0) EXPECT_EQ(service->GetPrecompiled()[0]["EventName"].asString(), "kept") << c.text;
        // With the online service present but no id, this report is held as well. A count of kept
        // + 1 shows that the loaded value is still a list that can grow.
        service->SendCustomEvent("next", "", "", "", "", "", Json::Value());
        EXPECT_EQ(service->GetPrecompiled().size(), c.kept + 1) << c.text;
        Gantry::ServiceManager::ResetForTests();
    }
}

// Held records wait for an online id that may never come: one page request
// every 31 s, kept across runs, would grow the list and its file for as long
// as the game is played offline. Only the newest hundred stay.
TEST_F(KontagentTest, HeldRecordsAreCappedAndReadInAnyCase) {
    Launch("", true);
    for (int i = 0; i < 150; ++i)
        service->SendCustomEvent(std::to_string(i).c_str(), "", "", "", "", "", Json::Value());
    EXPECT_EQ(service->GetPrecompiled().size(), 100u);
    // Of the records 0 to 149 the oldest fifty, 0 to 49, are gone.
    EXPECT_EQ(service->GetPrecompiled()[0]["EventName"].asString(), "50");
    // A lower-case type still names its report.
    Json::Value records(Json::arrayValue);
    records[0]["Type"] = "customevent";
    records[0]["EventName"] = "lower";
    records[1]["Type"] = "Unknown";
    records[2] = 7;
    // This is written while the first run's service still exists, so the reset that follows must
    // not save the held list again; if it did, the first event sent would be "50" instead of
    // "lower".
    ServicesTesting::WriteHostFile(SavePath(AnalyticsService_Kontagent::kPrecompiledFile),
                                   Json::FastWriter().write(records) + std::string(1, '\0'));
    Gantry::ServiceManager::ResetForTests();
    ProvidersTesting::HttpFixture server;
    server.SetDefault(FixtureReply::Status(200, "1"));
    Launch(server.BaseUrl(), true);
    manager->GetPrimaryUser()->SetValue(Gantry::kUserValueOrbwireId, "abc", Gantry::SaveMode::kSave);
    ASSERT_TRUE(PumpUntil([&] { return !Targets(server, "evt").empty(); }));
    EXPECT_EQ(Targets(server, "evt")[0].rfind("s=" + onlineUser + "&n=lower&data=", 0), 0u);
}

TEST_F(KontagentTest, AnswersDecideWhatStaysQueued) {
    ProvidersTesting::HttpFixture server;
    Launch(server.BaseUrl());
    // Set before the first frame, so that the install and page messages are queued instead of
    // sent.
    Gantry::NetworkReachability::GetInstance().ForceStatus(Gantry::kNotReachable);
    Frames(1);  // install and page request, queued with their time
    Gantry::NetworkReachability::GetInstance().ForceStatus(Gantry::kReachableViaLocalNetwork);
    // A message gets its time mark when it enters the queue; one sent at once carries none.
    const std::string ts = "&ts=" + std::to_string(clock.wallSeconds);
    EXPECT_EQ(SavedQueue(),
              (std::vector<std::string>{"apa/?s=" + deviceUser + ts, "pgr/?s=" + deviceUser + ts}));

    // From the queue, refused: back to the end, without a second time mark.
    server.Script(FixtureReply::Status(500));
    // Three seconds are enough for the queue to try again, and it tries only its first message.
    // The refused install therefore moves behind the page request, still with a single ts.
    clock.AdvanceSeconds(3);
    ASSERT_TRUE(
        PumpUntil([&] { return server.Count() == 1 && service->GetQueue()->GetInFlightCount() == 0; }));
    EXPECT_EQ(SavedQueue(),
              (std::vector<std::string>{"pgr/?s=" + deviceUser + ts, "apa/?s=" + deviceUser + ts}));

    // Sent at once: any 200 ends it ("1" delivers it; "0", "1 ", a portal's page or a
    // long page drop it);
    // another status keeps it with its send time.
    struct Case {
        FixtureReply reply;
        bool kept;
    };
    const std::vector<Case> cases = {{FixtureReply::Status(200, "0"), false},
                                     {FixtureReply::Status(200, "<html>Sign in to Wi-Fi</html>"), false},
                                     {FixtureReply::Status(200, "1 "), false},
                                     {FixtureReply::Status(200, "1\n"), false},
                                     {FixtureReply::Status(200, std::string(5000, '1')), false},
                                     {FixtureReply::Status(404), true},
                                     {FixtureReply::Status(503), true},
                                     {FixtureReply::Status(200, "1"), false}};
    for (const Case& c : cases) {
        server.Script(c.reply);
        // The queue grows with each kept case, so request count and queue size are compared with
        // their values just before this send.
        const size_t before = server.Count();
        const size_t queued = SavedQueue().size();
        service->SendCustomEvent("answer", nullptr, nullptr, nullptr, nullptr, nullptr, Json::Value());
        ASSERT_TRUE(PumpUntil(
            [&] { return server.Count() == before + 1 && service->GetQueue()->GetInFlightCount() == 0; }));
        const std::vector<std::string> saved = SavedQueue();
        EXPECT_EQ(saved.size(), queued + (c.kept ? 1 : 0))
            << c.reply.body.substr(0, 40) << " " << c.reply.status;
        if (c.kept) {
            // The event was sent without a time, so ts is added only now that it is kept, and the
            // message joins the end of the queue.
            EXPECT_EQ(saved.back(),
                      "evt/?s=" + deviceUser + "&n=answer&ts=" + std::to_string(clock.wallSeconds));
        }
    }
}

TEST_F(KontagentTest, RefusedMessagesComeBackForAsLongAsTheyAreRefused) {
    ProvidersTesting::HttpFixture server;
    Launch(server.BaseUrl());
    Gantry::NetworkReachability::GetInstance().ForceStatus(Gantry::kNotReachable);
    Frames(1);  // install and page request, queued
    Gantry::NetworkReachability::GetInstance().ForceStatus(Gantry::kReachableViaLocalNetwork);
    const std::vector<std::string> queued = SavedQueue();
    ASSERT_EQ(queued.size(), 2u);
    // The refusal is now permanent. Each pass waits for exactly one more request, so ten passes
    // try each of the two messages five times and neither may be given up.
    server.SetDefault(FixtureReply::Status(500));
    // Each refusal puts the message back at the end; after an even number of
    // sends the queue is as it was, however many.
    for (size_t i = 0; i < 10; ++i) {
        clock.AdvanceSeconds(3);
        ASSERT_TRUE(PumpUntil([&] {
            return server.Count() == i + 1 && service->GetQueue()->GetInFlightCount() == 0;
        })) << "send "
            << i;
    }
    EXPECT_EQ(SavedQueue(), queued);
}

TEST_F(KontagentTest, QueuedUrlsAreDroppedUnsentAndTheQueueKeepsTheNewestHundred) {
    // The header claims three records but only two follow: an 18-byte full address and a 9-byte
    // message. Both are loaded; the address is discarded only when its turn to be sent comes.
    std::string file = Be(3) + Be(18) + "http://evil/?a=1&b" + Be(9) + "pgr/?s=42";
    ServicesTesting::WriteHostFile(SavePath(KontagentMessageQueue::kQueueFile), file);
    ProvidersTesting::HttpFixture server;
    server.SetDefault(FixtureReply::Status(200, "1"));
    Launch(server.BaseUrl());
    ASSERT_EQ(service->GetQueue()->GetMessages().size(), 2u);  // the count claimed three
    Frames(1);
    clock.AdvanceSeconds(3);
    // One page request comes from this launch and the other from the file, which is sent second.
    ASSERT_TRUE(PumpUntil([&] { return Targets(server, "pgr").size() == 2; }));
    EXPECT_EQ(Targets(server, "pgr")[1], "s=42");
    for (const auto& e : server.Received()) EXPECT_EQ(e.target.find("http"), std::string::npos);
    EXPECT_TRUE(service->GetQueue()->GetMessages().empty());

    // Ends the running service first, because the queues created below use the same file.
    Gantry::ServiceManager::ResetForTests();
    KontagentMessageQueue queue(nullptr);
    // This queue has no endpoint, so every message stays in it. Of n=0 to n=100 the cap removes
    // just n=0.
    for (int i = 0; i < 101; ++i) queue.Send("evt", {{"n", std::to_string(i).c_str()}}, Json::Value());
    const std::vector<std::string> saved = SavedQueue();
    ASSERT_EQ(saved.size(), 100u);
    EXPECT_EQ(saved.front().rfind("evt/?n=1&ts=", 0), 0u);
    EXPECT_EQ(saved.back().rfind("evt/?n=100&ts=", 0), 0u);

    // A longer file comes back whole; the cap cuts it when the next message is queued.
    std::string longFile = Be(150);
    // Counting from 100 to 249 keeps every number at three digits, so each record is exactly the
    // 10 bytes its length field states.
    for (int i = 0; i < 150; ++i) longFile += Be(10) + "pgr/?s=" + std::to_string(100 + i);
    ServicesTesting::WriteHostFile(SavePath(KontagentMessageQueue::kQueueFile), longFile);
    KontagentMessageQueue reloaded(nullptr);
    EXPECT_EQ(reloaded.GetMessages().size(), 150u);
    reloaded.Send("evt", {{"n", "next"}}, Json::Value());
    ASSERT_EQ(SavedQueue().size(), 100u);
    // The new message makes 151. Cutting to 100 removes the oldest 51, s=100 to s=150, so s=151
    // comes first.
    EXPECT_EQ(SavedQueue().front(), "pgr/?s=151");
}

TEST_F(KontagentTest, DamagedQueueFilesLoadWhatIsThere) {
    const std::string good = Be(9) + "pgr/?s=42";
    struct Case {
        const char* name;
        std::string bytes;
        size_t loaded;
    };
    // The count is only an upper limit, and reading stops where the data ends. A length greater
    // than the remaining bytes drops that record but keeps those before it, and bytes after the
    // last counted record are ignored, even megabytes of them.
    const std::vector<Case> cases = {
        {"huge count", Be(0xFFFFFFFF) + good, 1},
        {"length past the end", Be(2) + good + Be(0xFFFFFFF0) + "pgr", 1},
        {"ten megabytes of junk after", Be(1) + good + std::string(10 << 20, 'x'), 1},
        {"sixteen megabytes of junk after", Be(1) + good + std::string(16 << 20, 'x'), 1},
    };
    for (const Case& c : cases) {
        ServicesTesting::WriteHostFile(SavePath(KontagentMessageQueue::kQueueFile), c.bytes);
        // The constructor reads the file, so each case needs a queue of its own, created after the
        // bytes are written.
        KontagentMessageQueue queue(nullptr);
        EXPECT_EQ(queue.GetMessages().size(), c.loaded) << c.name;
    }
}

// A long message (a report with much data) comes back from the file with
// every message after it.
TEST_F(KontagentTest, LongMessagesLoadWithTheRest) {
    // At 14 + 20000 bytes this is far longer than its neighbours. The short message behind it
    // shows that reading resumes at the right place.
    const std::string longMessage = "evt/?s=1&data=" + std::string(20000, 'A');
    ServicesTesting::WriteHostFile(SavePath(KontagentMessageQueue::kQueueFile),
                                   Be(3) + Be(9) + "pgr/?s=42" +
                                       Be(static_cast<uint32_t>(longMessage.size())) + longMessage + Be(9) +
                                       "apa/?s=42");
    KontagentMessageQueue queue(nullptr);
    EXPECT_EQ(queue.GetMessages(), (std::deque<std::string>{"pgr/?s=42", longMessage, "apa/?s=42"}));
}

TEST_F(KontagentTest, ProductVersionWithoutARemoteBuildEndsWithAColon) {
    Launch("");
    service->TrackUserInfo();
    // No frame has been pumped, so the install and page messages are not there yet and the user
    // info is the only entry.
    ASSERT_EQ(SavedQueue().size(), 1u);
    EXPECT_EQ(
        SavedQueue()[0].rfind("cpu/?s=" + deviceUser + "&os=ios&m=apple&d=x86_64&v_maj=1.0.0%3A&ts=", 0), 0u);
}

TEST_F(KontagentTest, TheInstallIsReportedOncePerInstallation) {
    // Without a server nothing leaves the queue, and the file carries the first run's messages
    // into the second. A repeated install report would therefore show up as a second "apa/" entry.
    Launch("");
    Frames(1);
    Gantry::ServiceManager::ResetForTests();
    Launch("");
    Frames(1);
    std::vector<std::string> saved = SavedQueue();
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const std::string& m) { return m.rfind("apa/", 0) == 0; }),
              1);
}

}  // namespace
