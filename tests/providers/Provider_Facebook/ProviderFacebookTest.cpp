/*
 * Runs Provider_Facebook inside the service manager, with GraphFixture as the graph, a responder
 * in place of the dialogs and queued URLs in place of the system's. A post or request goes through
 * the social service to the responder, and its result code comes back to Seen::Code. An app
 * request link goes from QueueOpenedUrl through the provider to the graph and ends in Seen::Link;
 * it needs provider updates on the way, which Settle() supplies. The Sdk, the notifications and
 * the Seen lists outlive a test, so SetUp() clears them before the provider starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/platform/events/Notifications.h"
#include "engine/services/ServicesTestSupport.h"
#include "providers/Provider_Facebook/GraphFixture.h"
#include "providers/Provider_Facebook/Provider_Facebook.h"
#include "providers/Provider_Facebook/SocialSdk.h"

namespace {

namespace Social = Tunemoor::Social;
using FacebookTesting::GraphFixture;

// The callbacks are plain functions with no object to write to, so what they receive is kept in
// statics.
struct Seen {
    static std::vector<int32_t>& Codes() {
        static std::vector<int32_t> codes;
        return codes;
    }
    static void Code(int32_t code) { Codes().push_back(code); }
    static std::vector<std::map<std::string, std::string>>& Links() {
        static std::vector<std::map<std::string, std::string>> links;
        return links;
    }
    static void Link(const std::map<std::string, std::string>& values) { Links().push_back(values); }
};

// Text builds up across calls and SetUp() does not clear it; a test that captures the log has to
// empty it first.
std::string& Logged() {
    static std::string text;
    return text;
}
void Capture(const char* text) {
    Logged() += text;
}

// Keeps the id pointer as given, without a copy, so the text must outlive the friend. A null id
// makes a friend without a Facebook account.
struct Friend : Gantry::SocialFriend {
    explicit Friend(const char* id) : id_(id) {}
    const char* GetServiceId(const char* service) const override {
        return std::string(service) == "facebook" ? id_ : nullptr;
    }
    const char* id_;
};

class FacebookTest : public ServicesTesting::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Gantry::ResetNotificationsForTests();
        Social::Sdk::GetInstance().ResetForTests();
        Seen::Codes().clear();
        Seen::Links().clear();
        // Set before the provider is created, so the local address is in place whenever the graph
        // address is read. The last argument replaces a value already in the environment.
        setenv("TUNEMOOR_FACEBOOK_GRAPH_URL", graph.BaseUrl().c_str(), 1);
        Put("svc/Provider_Facebook.xml", "<provider/>");
        Gantry::ServiceManager& manager = Start("<serviceManager/>");
        // Registration must come before InitialiseProviders(), and the lookups below work only
        // after both.
        Tunemoor::Provider_Facebook::Register();
        manager.InitialiseProviders();
        provider = manager.GetProvider<Tunemoor::Provider_Facebook>();
        ASSERT_TRUE(provider->IsEnabled());
        social = manager.GetService<Gantry::ISocialService>("Provider_Facebook");
        manager.GetServiceList<Gantry::IDeepLinkService>()->SetLinkHandler(
            Gantry::DeepLinkHandler(&Seen::Link));
        // The answer is copied out at each call, so a test may change it between two dialogs. The
        // responder holds this fixture's address and must not be called after the fixture is gone.
        Social::Sdk::GetInstance().SetDialogResponder([this](const Social::DialogRequest& request) {
            dialogs.push_back(request);
            return answer;
        });
        Gantry::FlushOpenedUrl();
    }
    void TearDown() override {
        // The manager goes first, while the Sdk and the notifications that its provider uses are
        // still in their test state.
        Gantry::ServiceManager::ResetForTests();
        Social::Sdk::GetInstance().ResetForTests();
        Gantry::ResetNotificationsForTests();
        unsetenv("TUNEMOOR_FACEBOOK_GRAPH_URL");
        ServicesTest::TearDown();
    }
    // Frames until the graph has answered every request (ten seconds at most).
    void Settle() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The first update runs whatever the pending count says, because a queued URL may leave
        // work that starts only then. The pause gives the graph time to answer, and at the time
        // limit the loop just ends, so the test fails on its own checks and does not hang.
        do {
            provider->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (Social::Sdk::GetInstance().HasPendingRequests() && std::chrono::steady_clock::now() < until);
        // One more update handles whatever finished between the last one and the check that ended
        // the loop.
        provider->Update();
    }
    static std::string AppRequestLink(const std::string& ids) {
        const std::string target =
            "https://apps.facebook.com/tunemoor/?request_ids=" + Social::PercentEncode(ids) +
            "&ref=notif&notif_t=app_request";
        // The ids are encoded inside the target, then the whole target again. Without the second
        // pass its own "&ref=" would end the target_url value early.
        return "fb123://authorize?expires_in=0&target_url=" + Social::PercentEncode(target);
    }

    // Built before SetUp() runs, which needs its port for the graph address, and still serving
    // until TearDown() is over.
    GraphFixture graph;
    Tunemoor::Provider_Facebook* provider = nullptr;
    Gantry::ISocialService* social = nullptr;
    // What each dialog returns unless a test changes it: completed, with a post id, which a feed
    // post reports as 2.
    Social::DialogResult answer{true, std::string("fbconnect://success?post_id=1_2"), std::nullopt};
    std::vector<Social::DialogRequest> dialogs;
};

TEST_F(FacebookTest, FeedPostCarriesTheGivenTexts) {
    Gantry::SocialPost post;
    post.message = "hello";
    social->Post(post, Gantry::SocialCallback(&Seen::Code));
    post.link = "https://tunemoor.example/s";
    post.caption = "cap";
    social->Post(post, Gantry::SocialCallback(&Seen::Code));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, Social::kFeedDialog);
    // Only texts that were set are sent, and the message travels under the name "user_message".
    EXPECT_EQ(dialogs[0].parameters, (std::map<std::string, std::string>{{"user_message", "hello"}}));
    // The same post is used again, so the message is still there beside the link and the caption.
    EXPECT_EQ(dialogs[1].parameters.size(), 3u);
    EXPECT_EQ(dialogs[1].parameters.at("link"), "https://tunemoor.example/s");
    EXPECT_EQ(Seen::Codes(), (std::vector<int32_t>{2, 2}));
}

TEST_F(FacebookTest, DialogOutcomesMapToResultCodes) {
    // One dialog result is read by two functions whose codes differ: a completed dialog with no
    // URL is 2 for a feed post and 1 for a request, and error 3 becomes 4 for the feed but 0 for
    // requests.
    struct Case {
        bool completed;
        std::optional<std::string> url;
        std::optional<int32_t> error;
        int32_t feed;
        int32_t requests;
    };
    // For the feed a return URL counts by its post id, in capitals too; for requests it counts by
    // "request". A URL with only the other's name gives 1.
    const Case cases[] = {
        {true, std::string("fbconnect://success?POST_ID=9"), std::nullopt, 2, 1},
        {true, std::string("fbconnect://success?request=7&to=1"), std::nullopt, 1, 2},
        {true, std::string(""), std::nullopt, 2, 2},
        {true, std::nullopt, std::nullopt, 2, 1},
        {false, std::nullopt, std::nullopt, 1, 0},
        {false, std::nullopt, 3, 4, 0},
    };
    for (const Case& c : cases) {
        Social::DialogResult result{c.completed, c.url, c.error};
        EXPECT_EQ(Tunemoor::FeedDialogResult(result), c.feed) << c.url.value_or("<none>");
        EXPECT_EQ(Tunemoor::RequestsDialogResult(result), c.requests) << c.url.value_or("<none>");
    }
}

TEST_F(FacebookTest, RequestsJoinTheFriendsWithIds) {
    Friend none(nullptr), second("22"), third("33");
    Gantry::SocialRequest request;
    request.friends = {&none, &second, &third};
    request.title = "t";
    request.message = "m";
    social->SendRequest(request, Gantry::SocialCallback(&Seen::Code));
    request.frictionless = true;
    social->SendSuggestions(request, Gantry::SocialCallback(&Seen::Code));
    ASSERT_EQ(dialogs.size(), 2u);
    // The friend without an id is left out and leaves no stray comma. "data" is sent even though
    // the request set none, while title and message are not among the parameters.
    EXPECT_EQ(dialogs[0].parameters, (std::map<std::string, std::string>{{"to", "22,33"}, {"data", ""}}));
    // Suggestions go through the same joining but under their own name, and the title travels
    // beside the parameters.
    EXPECT_EQ(dialogs[1].parameters.at("suggestions"), "22,33");
    EXPECT_EQ(dialogs[1].parameters.at("frictionless"), "1");
    EXPECT_EQ(dialogs[1].title, "t");
}

TEST_F(FacebookTest, RequestDataIsWrittenAsGivenAndLimited) {
    std::map<std::string, std::string> data = {{"b", "\\"}, {"a", "x\"y"}};
    // Quotes and backslashes go in without escapes, and the members follow the order of the map's
    // keys, so "a" comes before "b".
    EXPECT_EQ(Tunemoor::RequestDataText(&data), R"({"a":"x"y","b":"\"})");
    EXPECT_EQ(Tunemoor::RequestDataText(nullptr), "");
    // {"k":"<v>"} is 8 characters around the value.
    data = {{"k", std::string(245, 'v')}};
    // 245 + 8 = 253 characters still pass. One more makes 254, and the result is then an empty
    // text, not a shortened one.
    EXPECT_EQ(Tunemoor::RequestDataText(&data).size(), 253u);
    data = {{"k", std::string(246, 'v')}};
    EXPECT_EQ(Tunemoor::RequestDataText(&data), "");
    data = {{"k", std::string(241, 'v') + "\"\"\"\""}};
    // 241 letters and four quotes are 245 characters again. Each quote counts once; counted as
    // escaped pairs they would make 257 and go over the limit.
    EXPECT_EQ(Tunemoor::RequestDataText(&data).size(), 253u);
}

// Only the link's last request is read and handed on; every request it
// names is deleted, under the recipient the read request names.
TEST_F(FacebookTest, AppRequestLinkReadsTheLastRequestAndDeletesEachOne) {
    // Never fetched, but scripted so that a wrong choice would show up as Bob. Its created_time is
    // the later one, so the place in the list decides and not the date.
    graph.Answer("/111",
                 {200, R"({"from":{"id":"8","name":"Bob"},"created_time":"2012-05-02T10:00:00+0000"})"});
    // "data" is a string that holds JSON of its own, so its members appear only after a second
    // parse.
    graph.Answer("/222", {200, R"({"from":{"id":"9","name":"Ann"},"created_time":"2012-05-01T10:00:00+0000",
        "to":{"id":"555"},"data":"{\"giveItem\":\"guitar\",\"otherKey\":\"x\",\"createdTime\":\"mine\"}"})"});
    Logged().clear();
    Gantry::DebugSink previous = Gantry::SetDebugSink(&Capture);
    Gantry::QueueOpenedUrl(AppRequestLink("111,222").c_str());
    Settle();
    // Put back before the first check, since a failing ASSERT leaves the test at once and would
    // leave Capture installed.
    Gantry::SetDebugSink(previous);
    // The reply begins with "from", yet the logged text begins with "created_time": the log shows
    // the parsed object written out again, not the raw body.
    EXPECT_NE(Logged().find("Result: {\"created_time\":\"2012-05-01T10:00:00+0000\",\"data\":"),
              std::string::npos);
    ASSERT_EQ(Seen::Links().size(), 1u);
    const std::map<std::string, std::string>& link = Seen::Links()[0];
    EXPECT_EQ(link.at("sentFromFacebookId"), "9");
    EXPECT_EQ(link.at("sentFromFacebookName"), "Ann");
    EXPECT_EQ(link.at("giveItem"), "guitar");
    // Members of the data are not passed on wholesale: giveItem and createdTime get through,
    // otherKey does not.
    EXPECT_EQ(link.count("otherKey"), 0u);
    EXPECT_EQ(link.at("createdTime"), "mine");  // the data's own member replaces it
    std::vector<std::string> requests = graph.Requests();
    std::sort(requests.begin(), requests.end());
    // Each deletion joins a request id to recipient 555, which came from the reply to 222 alone.
    // Sorting makes the comparison independent of the order in which the requests reached the
    // graph.
    EXPECT_EQ(requests, (std::vector<std::string>{"DELETE /111_555", "DELETE /222_555", "GET /222"}));
}

// The ids are taken from the last part of the target that names them,
// before its "=" or after it.
TEST_F(FacebookTest, TheLastPartNamingTheRequestIdsGivesThem) {
    // The last part has the name inside its value and in other letter case, and still wins over
    // "request_ids=1". What follows its "=" becomes the id.
    const std::string target = "https://apps.facebook.com/tunemoor/?request_ids=1&ref=notif_Request_Ids";
    Gantry::QueueOpenedUrl(
        ("fb123://authorize?expires_in=0&target_url=" + Social::PercentEncode(target)).c_str());
    Settle();
    // The graph has no reply for that id and answers 404, so no deletion follows the read.
    EXPECT_EQ(graph.Requests(), std::vector<std::string>{"GET /notif_Request_Ids"});
}

// Any opened URL tells the active session the game is active again: a
// sign-in still waiting for its return by the next update was left by the
// player; one whose return came with the URL stays open, whichever listener
// saw the URL first.
TEST_F(FacebookTest, AnOpenedUrlEndsASignInThePlayerLeft) {
    auto session = std::make_shared<Social::Session>("123", "");
    Social::Sdk::GetInstance().SetActiveSession(session);
    std::vector<Social::SessionState> states;
    std::optional<Social::SessionError> lastError;
    auto record = [&](Social::Session&, Social::SessionState state,
                      const std::optional<Social::SessionError>& e) {
        states.push_back(state);
        lastError = e;
    };
    session->Open(true, record);
    ASSERT_EQ(session->GetState(), Social::kSessionOpening);
    Gantry::QueueOpenedUrl("fb123://somewhere-else");
    EXPECT_EQ(session->GetState(), Social::kSessionOpening);  // not before the update
    Settle();
    EXPECT_EQ(session->GetState(), Social::kSessionClosedLoginFailed);
    ASSERT_TRUE(lastError.has_value());
    EXPECT_EQ(lastError->reason, Social::kReasonUserCancelled);

    session->Open(true, record);
    // Built only after Open(), because it carries the state of the attempt now waiting.
    const std::string redirect =
        session->GetRedirectUri() + "#access_token=T&expires_in=60&state=" + session->GetPendingLoginState();
    // The provider sees the URL while the session is still opening. Had it closed the session here
    // and not at the update, the redirect handled next would have come too late.
    Gantry::QueueOpenedUrl(redirect.c_str());
    EXPECT_TRUE(session->HandleOpenUrl(redirect));  // a listener after this service
    Settle();
    EXPECT_EQ(session->GetState(), Social::kSessionOpen);
    EXPECT_EQ(session->GetAccessToken(), "T");
}

TEST_F(FacebookTest, LinksWithoutTheMarkersOrIdsDoNothing) {
    // In order: no "authorize", no target, a target without ids, ids that are only commas, and a
    // list whose empty last entry stops it although 111 and 222 are whole.
    for (const std::string& url :
         {std::string("fb123://x?notif=1&target_url=a%3Frequest_ids%3D1"),
          std::string("fb123://authorize?notif_t=1"),
          std::string("fb123://authorize?target_url=https%3A%2F%2Fa%2F%3Fref%3Dnotif"), AppRequestLink(",,,"),
          AppRequestLink("111,222,")}) {  // the last id is empty
        Gantry::QueueOpenedUrl(url.c_str());
    }
    Settle();
    // The fixture records even requests it has no reply for, so an empty list means that nothing
    // was sent.
    EXPECT_TRUE(graph.Requests().empty());
    EXPECT_TRUE(Seen::Links().empty());
}

// Only %XX escapes are decoded: a "+" in a link's value stays a "+".
TEST(FacebookLinkText, PercentDecodingLeavesPlusSigns) {
    // "%zz" is not hexadecimal and "%4" is cut short; both stay as they are.
    EXPECT_EQ(Social::PercentDecode("a+b%20c%2B%zz%4"), "a+b c+%zz%4");
}

TEST_F(FacebookTest, BadGraphRepliesHandOnNothingAndDeleteNothing) {
    graph.Answer("/1", {200, R"({"from":{"id":"9")"});                     // truncated
    graph.Answer("/2", {500, R"({"from":{"id":"9"}})"});                   // server error
    // Blanks before "{}" are legal JSON, so only the size can be the reason to refuse this one.
    graph.Answer("/3", {200, std::string(10 * 1024 * 1024, ' ') + "{}"});  // 10 MB
    graph.Answer("/4", {200, R"([1,2,3])"});                               // no object
    // It is an object, so a link is still handed on. "from" is a number and gives an empty id, and
    // "data" is an object where a string is needed, so giveItem is lost.
    graph.Answer("/5",
                 {200, R"({"from":7,"created_time":[1],"data":{"giveItem":1},"to":"x"})"});  // wrong types
    // A link each; when the last request of "6,1" cannot be read, request 6 is not deleted either.
    for (const char* ids : {"1", "2", "3", "4", "5", "6,1"})
        Gantry::QueueOpenedUrl(AppRequestLink(ids).c_str());
    Settle();
    ASSERT_EQ(Seen::Links().size(), 1u);  // only the object, with what it had of the right type
    EXPECT_EQ(Seen::Links()[0].at("sentFromFacebookId"), "");
    EXPECT_EQ(Seen::Links()[0].count("giveItem"), 0u);
    std::vector<std::string> requests = graph.Requests();
    // A "to" without an id still names the recipient's part: empty.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "DELETE /5_"), 1);
    // With the count above, this shows that the one deletion is the one for request 5.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& r) { return r.rfind("DELETE", 0) == 0; }),
              1);
}

TEST_F(FacebookTest, DialogInTheBrowserEndsWithItsReturnUrl) {
    Social::Sdk::GetInstance().SetDialogResponder(nullptr);
    Gantry::SocialPost post;
    post.message = "m";
    social->Post(post, Gantry::SocialCallback(&Seen::Code));
    EXPECT_EQ(Seen::Codes(), std::vector<int32_t>{4});  // no session: the dialog cannot open
    auto session = std::make_shared<Social::Session>("123", "");
    // Opens the session from a token, without a sign-in page, so the dialog's page is the only URL
    // recorded.
    session->OpenWithToken("T", 0.0);
    Social::Sdk::GetInstance().SetActiveSession(session);
    social->Post(post, Gantry::SocialCallback(&Seen::Code));
    ASSERT_EQ(ServicesTesting::Recorded::Urls().size(), 1u);
    const std::string& page = ServicesTesting::Recorded::Urls()[0];
    EXPECT_EQ(page.rfind("https://www.facebook.com/dialog/feed?", 0), 0u) << page;
    // The number at the end of the return address is what ties an opened URL to the dialog waiting
    // for it.
    EXPECT_NE(page.find("redirect_uri=fb123%3A%2F%2Fdialog%2F1"), std::string::npos) << page;
    Gantry::QueueOpenedUrl("fb123://dialog/7?post_id=5");  // no such dialog
    Gantry::QueueOpenedUrl("fb123://dialog/1?post_id=5");
    Gantry::QueueOpenedUrl("fb123://dialog/1?post_id=6");  // answered once only
    // Three URLs add a single code, the 2 for the post id that dialog 1 brought back.
    EXPECT_EQ(Seen::Codes(), (std::vector<int32_t>{4, 2}));
}

TEST_F(FacebookTest, UnsupportedOperationsAnswerNotDone) {
    EXPECT_FALSE(social->CanPostImage());
    social->PostImage(Gantry::SocialPost(), "image.png", Gantry::SocialCallback(&Seen::Code));
    const Gantry::SocialTexts texts{"a", "b", "c", "d", "e"};
    social->ExtraOperation1(texts, Gantry::SocialCallback(&Seen::Code));
    social->ExtraOperation2(texts, Gantry::SocialCallback(&Seen::Code));
    social->ExtraOperation3(texts, Gantry::SocialCallback(&Seen::Code));
    // Each unsupported call still runs its callback, with 0, so the caller is not left waiting.
    EXPECT_EQ(Seen::Codes(), (std::vector<int32_t>{0, 0, 0, 0}));
}

// A provider destroyed outside the manager takes both services out of their
// lists before freeing them.
TEST_F(FacebookTest, ADestroyedProviderLeavesNoServiceListed) {
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    // The fixture's own provider is taken out first, so the counts below change only through the
    // second one. The provider and social members are not used after this.
    manager.RemoveProvider("Provider_Facebook");
    auto* socials = manager.GetServiceList<Gantry::ISocialService>();
    auto* links = manager.GetServiceList<Gantry::IDeepLinkService>();
    const int32_t socialsBefore = socials->GetChildCount();
    const int32_t linksBefore = links->GetChildCount();
    auto* second = new Tunemoor::Provider_Facebook(manager);
    ASSERT_TRUE(second->Init());
    EXPECT_EQ(socials->GetChildCount(), socialsBefore + 1);
    EXPECT_EQ(links->GetChildCount(), linksBefore + 1);
    delete second;
    EXPECT_EQ(socials->GetChildCount(), socialsBefore);
    EXPECT_EQ(links->GetChildCount(), linksBefore);
}

}  // namespace
