/*
 * Drives the Twitter provider against a recorded service environment, so no browser is opened.
 * Each test starts a manager, registers and initialises the provider, then posts through the
 * social service interface. Opened pages land in Recorded::Urls() and outcome numbers in Codes(),
 * and the tests compare both lists in order. The last test instead builds a provider by hand to
 * watch the manager's service list.
 */
#include <gtest/gtest.h>

#include "engine/services/ServicesTestSupport.h"
#include "providers/Provider_Twitter/Provider_Twitter.h"

namespace {

using ServicesTesting::Recorded;

// A static list, because SocialCallback is given the plain function Code, which has no object to
// write into. It outlives each test, hence the clear in SetUp.
std::vector<int32_t>& Codes() {
    static std::vector<int32_t> codes;
    return codes;
}
void Code(int32_t code) {
    Codes().push_back(code);
}
bool RefuseUrl(const char*) {
    return false;
}

class TwitterTest : public ServicesTesting::ServicesTest {
protected:
    // The order matters: the provider is registered on a started manager, initialised, and only
    // then asked for its service. A null service fails the assertion, and gtest then skips the
    // test body.
    void SetUp() override {
        ServicesTest::SetUp();
        Codes().clear();
        Gantry::ServiceManager& manager = Start("<serviceManager/>");
        Tunemoor::Provider_Twitter::Register();
        manager.InitialiseProviders();
        social = manager.GetService<Gantry::ISocialService>("Provider_Twitter");
        ASSERT_NE(social, nullptr);
    }
    Gantry::ISocialService* social = nullptr;
};

TEST_F(TwitterTest, IntentUrlEncodesTextAndLink) {
    // The link's own & must become %26, or it would end the url parameter early. The two UTF-8
    // bytes C3 A9 are escaped one by one, as %C3%A9.
    EXPECT_EQ(Tunemoor::SocialService_Twitter::IntentUrl("Rock & roll 100% #1 \xC3\xA9",
                                                         "https://t.example/s?a=1&b=2"),
              "https://twitter.com/intent/tweet?text=Rock%20%26%20roll%20100%25%20%231%20%C3%A9"
              "&url=https%3A%2F%2Ft.example%2Fs%3Fa%3D1%26b%3D2");
}

TEST_F(TwitterTest, EachPostOpensThePageAndAnswersOncePerOutcome) {
    Gantry::SocialPost post;
    post.message = "New song";
    post.link = "https://t.example/";
    post.picture = "<Not Used>";
    social->Post(post, Gantry::SocialCallback(&Code));
    social->PostImage(post, "missing.png", Gantry::SocialCallback(&Code));
    // An assertion, since the next check indexes the list.
    ASSERT_EQ(Recorded::Urls().size(), 2u);
    EXPECT_EQ(Recorded::Urls()[0],
              "https://twitter.com/intent/tweet?text=New%20song&url=https%3A%2F%2Ft.example%2F");
    // The page cannot say whether it was posted; the missing picture answers first.
    EXPECT_EQ(Codes(), (std::vector<int32_t>{0, 0, 0}));
    // From here opening fails, and the same post that answered 0 answers 4.
    Gantry::SetExternalUrlOpener(&RefuseUrl);
    social->Post(post, Gantry::SocialCallback(&Code));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{0, 0, 0, 4}));
    social->SendRequest(Gantry::SocialRequest(), Gantry::SocialCallback(&Code));
    social->SendSuggestions(Gantry::SocialRequest(), Gantry::SocialCallback(&Code));
    const Gantry::SocialTexts texts{"a", "b", "c", "d", "e"};
    social->ExtraOperation1(texts, Gantry::SocialCallback(&Code));
    social->ExtraOperation2(texts, Gantry::SocialCallback(&Code));
    social->ExtraOperation3(texts, Gantry::SocialCallback(&Code));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{0, 0, 0, 4, 4, 4, 4, 4, 4}));
    EXPECT_TRUE(social->CanPostImage());
}

// The page cannot take a picture: it is saved for the player to attach,
// and the page opens with the message and link as always.
TEST_F(TwitterTest, APostedImageIsSavedForThePageAndAMissingOneAnswersAtOnce) {
    Gantry::SocialPost post;
    post.message = "Look";
    post.link = "https://t.example/";
    const std::string picture = root + "/cover.jpg";
    // Two marker bytes and the seven letters of "picture" make the length 9.
    ServicesTesting::WriteHostFile(picture, std::string("\xFF\xD8picture", 9));
    social->PostImage(post, picture.c_str(), Gantry::SocialCallback(&Code));
    EXPECT_EQ(ServicesTesting::ReadHostFile(SavePath("tweet_image.jpg")), std::string("\xFF\xD8picture", 9));
    EXPECT_EQ(Codes(), std::vector<int32_t>{0});
    EXPECT_EQ(Recorded::Urls().size(), 1u);

    social->PostImage(post, (root + "/gone.png").c_str(), Gantry::SocialCallback(&Code));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{0, 0, 0})) << "not found, then the page";
    EXPECT_EQ(Recorded::Urls().size(), 2u);
    // The dot in "dir.v2" belongs to a folder, so the name counts as having no extension and gets
    // .png.
    EXPECT_EQ(Tunemoor::SocialService_Twitter::SharedImageFile("dir.v2/cover"), "tweet_image.png");
}

// A provider destroyed outside the manager takes its service out of the list
// before freeing it.
TEST_F(TwitterTest, ADestroyedProviderLeavesNoServiceListed) {
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    manager.RemoveProvider("Provider_Twitter");
    auto* list = manager.GetServiceList<Gantry::ISocialService>();
    // Counted after the removal, so the baseline excludes the provider made in SetUp.
    const int32_t before = list->GetChildCount();
    auto* second = new Tunemoor::Provider_Twitter(manager);
    ASSERT_TRUE(second->Init());
    EXPECT_EQ(list->GetChildCount(), before + 1);
    // Deleted directly rather than through RemoveProvider, so the destructor alone must unlist the
    // service.
    delete second;
    EXPECT_EQ(list->GetChildCount(), before);
}

}  // namespace
