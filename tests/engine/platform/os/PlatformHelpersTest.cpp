/*
 * Covers the opening of outside links and the network status. ExternalUrlTest swaps the opener for
 * one that records each address and returns a chosen result, so no browser starts and failure can
 * be tried too. Both hooks outlive a test, so TearDown resets them.
 */
#include "engine/platform/os/PlatformHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/os/MailComposer.h"

namespace {

std::vector<std::string> g_opened;
bool g_openResult = true;

bool RecordOpen(const char* url) {
    g_opened.push_back(url);
    return g_openResult;
}

class ExternalUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        g_openResult = true;
        // The setter hands back the opener it replaces, kept for TearDown.
        previous = Gantry::SetExternalUrlOpener(&RecordOpen);
    }
    void TearDown() override {
        Gantry::SetExternalUrlOpener(previous);
        Gantry::SetOpenUrlHandler(nullptr);
    }
    Gantry::ExternalUrlOpener previous = nullptr;
};

TEST_F(ExternalUrlTest, OpensOnlyWebAndMailLinks) {
    EXPECT_EQ(Gantry::OpenExternalUrl(nullptr), 0);  // the update check may pass no link
    EXPECT_EQ(Gantry::OpenExternalUrl(""), 0);
    EXPECT_EQ(Gantry::OpenExternalUrl("file:///etc/passwd"), 0);
    EXPECT_EQ(Gantry::OpenExternalUrl("javascript:alert(1)"), 0);
    EXPECT_EQ(Gantry::OpenExternalUrl("--help"), 0);
    // Refused links must be turned away before the opener is called, not just reported as 0.
    EXPECT_TRUE(g_opened.empty());

    EXPECT_EQ(Gantry::OpenExternalUrl("https://www.tunemoor.example/app"), 1);
    EXPECT_EQ(Gantry::OpenExternalUrl("HTTP://example.test/"), 1);
    g_openResult = false;
    EXPECT_EQ(Gantry::OpenExternalUrl("http://example.test/"), 0);
    // The third call did reach the opener, whose false result became the 0 above.
    ASSERT_EQ(g_opened.size(), 3u);

    Gantry::ShowPrivacyPolicy();
    EXPECT_EQ(g_opened.back(), "https://www.tunemoor.example/privacy");

    g_openResult = true;
    Gantry::InstallExternalUrlHandler();
    // The link travels from the mail composer through the installed handler to the same recorder.
    EXPECT_TRUE(Gantry::OpenMailComposer("band@example.test", "Hi", "a b"));
    EXPECT_EQ(g_opened.back(), "mailto:band@example.test?subject=Hi&body=a%20b");
}

TEST(NetworkStatus, OneObjectAndForcedAnswers) {
    Gantry::NetworkReachability& reachability = Gantry::NetworkReachability::GetInstance();
    EXPECT_EQ(&reachability, &Gantry::NetworkReachability::GetInstance());
    // The machine may be online or not, so the real answer is held to the two possible values and
    // kept for the comparison at the end.
    int32_t real = Gantry::GetNetworkStatus();
    EXPECT_TRUE(real == Gantry::kNotReachable || real == Gantry::kReachableViaLocalNetwork);
    reachability.ForceStatus(Gantry::kNotReachable);
    EXPECT_EQ(Gantry::GetNetworkStatus(), 0);
    reachability.ForceStatus(Gantry::kReachableViaLocalNetwork);
    EXPECT_NE(Gantry::GetNetworkStatus(), 0);
    // -1 lifts the forced answer, which also keeps it from leaking into later tests through the
    // shared object.
    reachability.ForceStatus(-1);
    EXPECT_EQ(Gantry::GetNetworkStatus(), real);
}

}  // namespace
