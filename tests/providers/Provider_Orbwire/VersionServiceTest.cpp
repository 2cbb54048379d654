#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"
#include "providers/Provider_Orbwire/VersionService_Orbwire.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

// Counts the client's update replies.
class ReplyCounter final : public Orbwire::IClientListener {
public:
    // Counts an event whatever its code, so a failed request also ends the wait in CheckAndWait. A
    // test that cares about the outcome has to look at last.
    void OnClientEvent(Orbwire::Client*, Orbwire::ClientEventCode code, const char*) override {
        ++replies;
        last = code;
    }
    int replies = 0;
    Orbwire::ClientEventCode last = Orbwire::ClientEventCode::kDone;
};

class VersionServiceTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        // A plain-http setting still gives https links.
        setenv("TUNEMOOR_ORBWIRE_SHORT_LINK_URL", "http://links.test/", 1);
        StartOnline(1);
        client = GetOrbwireProvider()->GetClient();
        service = GetOrbwireProvider()->GetVersionService();
        ASSERT_NE(service, nullptr);
        counter = new ReplyCounter;
        client->AddListener(counter.Get());
    }
    void TearDown() override {
        // The client is a plain pointer taken from the provider, so the listener has to go before
        // the base class tears down.
        if (client != nullptr) client->RemoveListener(counter.Get());
        unsetenv("TUNEMOOR_ORBWIRE_SHORT_LINK_URL");
        ProviderTest::TearDown();
    }
    // Asks the stand-in and waits for the reply.
    bool CheckAndWait() {
        // Read before the check goes out, so a reply that came during Check itself would still
        // count.
        const int before = counter->replies;
        service->Check();
        return Pump([&] { return counter->replies > before; });
    }
    void SetBuildId(const std::string& buildId) { client->SetUniverse(client->GetUniverse(), buildId); }

    Orbwire::Client* client = nullptr;
    VersionService_Orbwire* service = nullptr;
    Orbwire::RefPtr<ReplyCounter> counter;
};

TEST_F(VersionServiceTest, IsRegisteredAsTheProvidersVersionService) {
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    auto* list = manager.GetServiceList<Gantry::IVersionService>();
    ASSERT_NE(list, nullptr);
    // Beside the engine's own update check.
    int found = 0;
    // Adds 1 for each entry that is this service, so a second registration would give 2 and fail.
    for (int32_t i = 0; i < list->GetChildCount(); ++i) found += list->GetChild(i) == service ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(service->IsEnabled());
    EXPECT_STREQ(service->GetProviderName().CStr(), Provider_Orbwire::kName);
}

TEST_F(VersionServiceTest, ServerAnswersMapToEngineStates) {
    EXPECT_EQ(service->GetUpdateState(), Gantry::kUpdateNone);  // no reply yet
    struct Case {
        int server;
        int32_t engine;
    };
    // The second 2 sets the state back to mandatory after 5 gave none. Without it the none
    // expected for -1 could be a leftover of the case before.
    const Case cases[] = {{1, Gantry::kUpdateOptional}, {2, Gantry::kUpdateMandatory},
                          {5, Gantry::kUpdateNone},     {2, Gantry::kUpdateMandatory},
                          {-1, Gantry::kUpdateNone},    {0, Gantry::kUpdateNone}};
    for (const Case& c : cases) {
        standin->Control("{\"updateState\":" + std::to_string(c.server) + "}");
        ASSERT_TRUE(CheckAndWait()) << c.server;
        EXPECT_EQ(counter->last, Orbwire::ClientEventCode::kDone);
        EXPECT_EQ(service->GetUpdateState(), c.engine) << c.server;
    }
    EXPECT_EQ(CountCalls("game", "update"), static_cast<int>(std::size(cases)));
}

TEST_F(VersionServiceTest, AFailedRequestKeepsTheLastAnswer) {
    // The first answer is one other than the starting state, so a failure that reset the state
    // would show.
    standin->Control("{\"updateState\":2}");
    ASSERT_TRUE(CheckAndWait());
    // The slot user's sign-in may still be on its way: the failure is the update's only.
    standin->Control("{\"updateState\":0,\"next\":\"http-500\",\"nextFor\":\"game/update\"}");
    ASSERT_TRUE(CheckAndWait());
    EXPECT_EQ(counter->last, Orbwire::ClientEventCode::kFailed);
    EXPECT_EQ(service->GetUpdateState(), Gantry::kUpdateMandatory);
}

TEST_F(VersionServiceTest, UpdateLinkIsHttpsWithTheBuildIdEncoded) {
    struct Case {
        const char* buildId;
        const char* link;
    };
    const Case cases[] = {
        {"1234", "https://links.test/1234"},
        {"b/4", "https://links.test/b%2F4"},
        {"b?x=1&y#z", "https://links.test/b%3Fx%3D1%26y%23z"},
        {"r 2 \xC3\xA9", "https://links.test/r%202%20%C3%A9"},
    };
    // The id is encoded byte by byte and stays one path segment: the slash in b/4 becomes %2F, and
    // the two UTF-8 bytes C3 A9 become %C3%A9.
    for (const Case& c : cases) {
        SetBuildId(c.buildId);
        EXPECT_STREQ(service->GetUpdateUrl(), c.link) << c.buildId;
    }
    // Without a build id there is no link; the last one stays readable.
    const char* last = service->GetUpdateUrl();
    SetBuildId("");
    EXPECT_EQ(service->GetUpdateUrl(), nullptr);
    EXPECT_STREQ(last, "https://links.test/r%202%20%C3%A9");
}

}  // namespace
