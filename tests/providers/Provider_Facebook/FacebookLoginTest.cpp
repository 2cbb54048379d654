/*
 * Plays the browser side of a Facebook sign-in against FacebookLogin. Login() opens a page whose
 * URL the test base records, SentState() reads the state value out of it, and Open() hands back a
 * redirect as though the system had opened it. The outcome is then read from the login:
 * IsFinished() says the wait is over, HasAccessToken() whether it brought a token. Notifications,
 * application events and the social Sdk are shared by the whole process, so the fixture resets
 * them around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"
#include "engine/services/ServicesTestSupport.h"
#include "providers/Provider_Facebook/FacebookLogin.h"
#include "providers/Provider_Facebook/SocialSdk.h"

namespace {

using ServicesTesting::Recorded;
using Tunemoor::FacebookLogin;

constexpr const char* kAppId = "123";

class FacebookLoginTest : public ServicesTesting::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Gantry::ResetNotificationsForTests();
        Gantry::ApplicationEvents::ResetForTests();
        Tunemoor::Social::Sdk::GetInstance().ResetForTests();
        Gantry::FlushOpenedUrl();  // the game has enabled URL delivery
        login = std::make_unique<FacebookLogin>(kAppId);
    }
    void TearDown() override {
        // The login goes before the resets, so its destructor still finds the shared objects in
        // the state it worked with.
        login.reset();
        Tunemoor::Social::Sdk::GetInstance().ResetForTests();
        Gantry::ResetNotificationsForTests();
        Gantry::ApplicationEvents::ResetForTests();
        ServicesTest::TearDown();
    }

    // The state value of the last sign-in page opened in the browser.
    static std::string SentState() {
        // No recorded page, or a page without a state, gives an empty string, which the length
        // check in the first test turns into a failure.
        if (Recorded::Urls().empty()) return std::string();
        const std::string& url = Recorded::Urls().back();
        size_t at = url.find("state=");
        if (at == std::string::npos) return std::string();
        // Skips the six characters of "state=" and stops at the next "&" or at the end. In
        // "?state=ab&x=1" the name is at 1 and the "&" at 9, so 9 - 1 - 6 = 2 characters are
        // taken.
        return url.substr(
            at + 6, url.find('&', at) == std::string::npos ? std::string::npos : url.find('&', at) - at - 6);
    }
    // The tests check the login straight after this call, with no update between, so the URL has
    // to reach its listeners before the call returns.
    static void Open(const std::string& url) { Gantry::QueueOpenedUrl(url.c_str()); }

    std::unique_ptr<FacebookLogin> login;
};

TEST_F(FacebookLoginTest, SignInThroughTheBrowserAndTheOpenedUrl) {
    // A login that was never started counts as finished: the flag means "not waiting", not "signed
    // in".
    EXPECT_TRUE(login->IsFinished());
    login->Login();
    EXPECT_FALSE(login->IsFinished());
    ASSERT_EQ(Recorded::Urls().size(), 1u);
    const std::string& page = Recorded::Urls()[0];
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // check.
    EXPECT_EQ(page.rfind("https://www.facebook.com/dialog/oauth?", 0), 0u) << page;
    EXPECT_NE(page.find("client_id=123"), std::string::npos);
    // The return address is "fb", the app id and "://authorize", percent-encoded so that its ":"
    // and "/" cannot be read as part of the page's own URL.
    EXPECT_NE(page.find("redirect_uri=fb123%3A%2F%2Fauthorize"), std::string::npos);
    const std::string state = SentState();
    ASSERT_EQ(state.size(), 32u);
    Open("fb123://authorize#access_token=TOKEN&expires_in=3599.7&state=" + state);
    EXPECT_TRUE(login->IsFinished());
    EXPECT_TRUE(login->HasAccessToken());
    EXPECT_EQ(login->GetAccessToken(), "TOKEN");
    EXPECT_EQ(login->GetExpiresIn(), "3599");  // whole seconds, truncated
}

TEST_F(FacebookLoginTest, TokensThatThisRunDidNotAskForAreRefused) {
    // No sign-in started: a link carrying a token signs nobody in.
    Open("fb123://authorize#access_token=EVIL&expires_in=99");
    EXPECT_FALSE(login->HasAccessToken());
    // This attempt is still waiting when the loop calls Login() again, so the first turn also
    // covers a restart in the middle of a sign-in.
    login->Login();
    const char* strangers[] = {
        "fb123://authorize#access_token=EVIL&expires_in=99",                   // no state
        "fb123://authorize#access_token=EVIL&expires_in=99&state=0123456789",  // another state
        "other://authorize#access_token=EVIL&state=",                          // another address
        "https://example.com/page",                                            // unrelated, no fragment
    };
    // Each ends the attempt, without a token.
    for (const char* url : strangers) {
        // The URL of the turn before ended its attempt, so each stranger needs a new one to be
        // judged against.
        login->Login();
        Open(url);
        EXPECT_TRUE(login->IsFinished()) << url;
        EXPECT_FALSE(login->HasAccessToken()) << url;
    }
    login->Login();
    // Read while the page is at hand; the redirect built from it is sent only after an unrelated
    // URL has ended the wait.
    const std::string state = SentState();
    Open("https://example.com/first");
    EXPECT_TRUE(login->IsFinished());
    // This attempt's own redirect, arriving after it, still brings its token.
    Open("fb123://authorize#access_token=GOOD&state=" + state);
    EXPECT_EQ(login->GetAccessToken(), "GOOD");
    // Replaying it changes nothing.
    Open("fb123://authorize#access_token=AGAIN&state=" + state);
    EXPECT_EQ(login->GetAccessToken(), "GOOD");
}

TEST_F(FacebookLoginTest, BadFragments) {
    struct Case {
        const char* fragment;  // "%s" stands for the state
        bool token;
        const char* expected;
    };
    const std::string huge(64 * 1024, 'A');
    const Case cases[] = {
        {"access_token&expires_in=5&state=%s", false, ""},            // a part without "="
        {"access_token=a=b&state=%s", false, ""},                     // two "="
        {"access_token=ONE&access_token=TWO&state=%s", true, "TWO"},  // the later key wins
        {"error=access_denied&state=%s", false, ""},                  // cancelled
        {"access_token=HUGE&state=%s", false, ""},                    // 64 KB: the library refuses it
    };
    for (const Case& c : cases) {
        login->Login();
        std::string fragment = c.fragment;
        // Each row must contain "%s": without it find() gives npos and replace() throws. The state
        // is the one Login() has just sent, so the form of the fragment alone decides the row's
        // outcome.
        fragment.replace(fragment.find("%s"), 2, SentState());
        // The long value goes into the copy only, so a failure message prints the short row and
        // not 65,536 letters.
        if (fragment.find("HUGE") != std::string::npos) fragment.replace(fragment.find("HUGE"), 4, huge);
        Open("fb123://authorize#" + fragment);
        EXPECT_TRUE(login->IsFinished()) << c.fragment;
        EXPECT_EQ(login->HasAccessToken(), c.token) << c.fragment;
        // The row after "TWO" expects an empty token, so Login() must also drop what an earlier
        // attempt brought.
        EXPECT_EQ(login->GetAccessToken(), c.expected) << c.fragment;
    }
}

TEST_F(FacebookLoginTest, ComingBackToTheForegroundEndsTheWait) {
    login->Login();
    // The player is back in the game and no URL has come, which the login takes as a sign-in given
    // up.
    Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.Raise();
    EXPECT_TRUE(login->IsFinished());
    EXPECT_FALSE(login->HasAccessToken());
    // An opened URL clears the interruption and, not taken by the session, ends the attempt.
    Open("https://example.com/");
    EXPECT_TRUE(login->IsFinished());
    EXPECT_FALSE(login->HasAccessToken());
}

TEST_F(FacebookLoginTest, RefusedSystemAccountFallsBackToTheBrowserOnce) {
    Tunemoor::Social::Sdk::GetInstance().SetSystemAccountRefuses(true);
    login->Login();
    // The refusal and the change to the browser both happen inside Login(), so the attempt is
    // still running and exactly one page has been opened.
    EXPECT_FALSE(login->IsFinished());
    ASSERT_EQ(Recorded::Urls().size(), 1u);
    Open("fb123://authorize#access_token=T2&expires_in=60&state=" + SentState());
    EXPECT_EQ(login->GetAccessToken(), "T2");
    EXPECT_EQ(login->GetExpiresIn(), "60");
}

TEST_F(FacebookLoginTest, LogoutClosesTheSessionAndOutlivesNothing) {
    login->Login();
    Open("fb123://authorize#access_token=T&expires_in=10&state=" + SentState());
    ASSERT_TRUE(login->HasAccessToken());
    login->Logout();
    EXPECT_EQ(Tunemoor::Social::Sdk::GetInstance().GetActiveSession(), nullptr);
    // A destroyed login leaves no listener behind.
    login.reset();
    // Nothing is compared here: a listener still registered would be called on the destroyed
    // login, so the test passes by getting through both calls.
    Open("fb123://authorize#access_token=T&state=x");
    Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.Raise();
}

}  // namespace
