// The sign-in offers as a guest meets them: the title's network buttons and
// the box PLAY opens for a player who is not signed in.
#include "PlayThrough.h"
#include "engine/platform/os/PlatformHelpers.h"

namespace Tunemoor::PlayThrough {

class PlayThroughSignIn : public GamePlayThrough {
protected:
    // The commonest colour a shot shows inside a UI box, with its share of
    // the box: a stray confetti speck does not move it.
    std::pair<uint32_t, float> MainColourIn(const GLTest::Image& shot, const Gantry::UIRect& box) {
        const Gantry::Vector2 from = WindowPointOf({box.x0, box.y0}), to = WindowPointOf({box.x1, box.y1});
        std::map<uint32_t, int> counts;
        int all = 0;
        for (int y = std::max(0, static_cast<int>(from.y)); y < std::min(shot.height, static_cast<int>(to.y));
             ++y)
            for (int x = std::max(0, static_cast<int>(from.x));
                 x < std::min(shot.width, static_cast<int>(to.x)); ++x) {
                const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
                ++counts[p[0] << 16 | p[1] << 8 | p[2]];
                ++all;
            }
        if (all == 0) return {0, 0.0f};
        const auto main = std::max_element(counts.begin(), counts.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        return {main->first, static_cast<float>(main->second) / static_cast<float>(all)};
    }
};

// FACEBOOK on the title, in a build that cannot sign in with Facebook: the
// failure is told beside the button, and once the message has gone the
// button still stands where it stood, drawn as before, and takes a press
// again. (Its hide slid it off the window's edge.)
TEST_F(PlayThroughSignIn, TheTitlesFacebookButtonStaysWhereItStandsAfterItsSignIn) {
    FirstStart();
    if (HasFatalFailure()) return;
    const std::string login = std::string(kStartPanel) + "@FBLogin";
    Gantry::Component* button = Find(login);
    ASSERT_NE(button, nullptr);
    const Gantry::UIRect place = button->GetWorldBounds();
    const auto [face, faceShare] = MainColourIn(Screenshot(), place);
    ASSERT_GT(faceShare, 0.3f) << "the button draws no picture of its own before the press";

    ASSERT_TRUE(TapComponent(login));
    EXPECT_TRUE(FramesUntil([&] { return ShownText(login + "@Message") == "Error logging in!"; },
                            2 * kFramesPerSecond, "the sign-in's outcome beside the button"));
    ASSERT_TRUE(FramesUntil(
        [&] {
            Gantry::Component* message = Find(login + "@Message");
            return message != nullptr && message->GetWorldColour().a == 255;
        },
        kFramesPerSecond, "the outcome in full"));
    KeepShot("sign_in_title_told");
    EXPECT_GT(ShareOffItsMainColour(Screenshot(), login + "@Message"), 0.05f) << "the outcome is not drawn";
    // The outcome stays three seconds, then its message hides.
    Frames(4.0f);
    EXPECT_FALSE(IsSeen(login + "@MessageWindow")) << "the outcome stays up";
    EXPECT_FALSE(IsShown(login + "@blackout"));
    KeepShot("sign_in_title_after");

    const Gantry::UIRect now = button->GetWorldBounds();
    EXPECT_TRUE(now.x0 == place.x0 && now.y0 == place.y0 && now.x1 == place.x1 && now.y1 == place.y1)
        << "the button moved from " << place.x0 << "," << place.y0 << " to " << now.x0 << "," << now.y0;
    EXPECT_TRUE(IsReady(login));
    const auto [after, afterShare] = MainColourIn(Screenshot(), place);
    EXPECT_EQ(after, face) << "the button's place shows another colour";
    EXPECT_GT(afterShare, 0.3f);
    EXPECT_TRUE(IsLive(kPlayButton)) << "play stays grey after the sign-in";
}

// The sign-in box PLAY opens holds the touches: a tap on the title's
// privacy policy, outside the box, opens nothing, while the box's SKIP
// still takes its press. (Clearing the queued hints as the box came up
// let every layer take touches again.)
TEST_F(PlayThroughSignIn, TheSignInBoxHoldsTheTouchesWhileItIsUp) {
    FirstStart();
    if (HasFatalFailure()) return;
    static std::vector<std::string> opened;
    opened.clear();
    struct Opener {
        Gantry::ExternalUrlOpener previous = Gantry::SetExternalUrlOpener([](const char* url) {
            opened.emplace_back(url);
            return true;
        });
        ~Opener() { Gantry::SetExternalUrlOpener(previous); }
    } opener;
    ASSERT_TRUE(TapComponent(kPlayButton));
    UIController* accounts = Hub().GetChild(HubChild::Accounts);
    ASSERT_TRUE(FramesUntil([&] { return accounts->IsOpen() && IsLive(kAccountsSkip); }, 2 * kFramesPerSecond,
                            "the sign-in box"));
    ASSERT_TRUE(FramesUntil([&] { return !Find(".Accounts.Popup.LoginPanel")->IsAnimationPlaying("", true); },
                            2 * kFramesPerSecond, "the sign-in box at rest"));
    const std::string privacy = std::string(kStartPanel) + "@PrivacyPolicyButton";
    ASSERT_TRUE(IsReady(privacy)) << "the title's button is not there to be tapped";
    ASSERT_TRUE(TapComponent(privacy));
    Frames(0.5f);
    EXPECT_TRUE(opened.empty()) << "the title's privacy policy opened under the box: " << opened.front();
    EXPECT_TRUE(accounts->IsOpen());

    ASSERT_TRUE(TapComponent(kAccountsSkip));
    EXPECT_TRUE(
        FramesUntil([&] { return !accounts->IsOpen(); }, 2 * kFramesPerSecond, "the box gone on SKIP"));
}

// In the sign-in box PLAY opens, a network's picture, or its name, signs
// in with it: the outcome is told under the name for three seconds, and
// after the failed sign-in both networks are offered again where they
// stood, each once, with its name, and the picture signs in again. (A failed Google sign-in left Facebook
// hidden and Google in the middle: the outcome came while Facebook was
// still fading out.)
struct SignInName {
    const char* name;     // the button pressed: the network's picture or the clear one over its name
    const char* network;  // the network's own button, which tells the outcome
};

class PlayThroughSignInBox : public PlayThroughSignIn, public ::testing::WithParamInterface<SignInName> {};

TEST_P(PlayThroughSignInBox, ANetworksPictureOrNameSignsInAndAFailureOffersBothAgain) {
    const SignInName& c = GetParam();
    FirstStart();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TapComponent(kPlayButton));
    UIController* accounts = Hub().GetChild(HubChild::Accounts);
    ASSERT_TRUE(FramesUntil([&] { return accounts->IsOpen() && IsLive(kAccountsSkip); }, 2 * kFramesPerSecond,
                            "the sign-in box"));
    const std::string panel = ".Accounts.Popup.LoginPanel";
    ASSERT_TRUE(FramesUntil([&] { return !Find(panel)->IsAnimationPlaying("", true); }, 2 * kFramesPerSecond,
                            "the sign-in box at rest"));
    std::vector<Gantry::UIRect> places;
    for (const char* group : {"@FacebookGroup", "@GooglePlusGroup"})
        places.push_back(Find(panel + group)->GetWorldBounds());

    ASSERT_TRUE(TapComponent(panel + c.name));
    const std::string message = panel + c.network + "@Message";
    ASSERT_TRUE(FramesUntil([&] { return ShownText(message) == "Error logging in!"; }, 2 * kFramesPerSecond,
                            "the sign-in's outcome under the name"));
    ASSERT_TRUE(FramesUntil([&] { return !Find(panel)->IsAnimationPlaying("", true); }, 2 * kFramesPerSecond,
                            "the networks back in their places"));
    EXPECT_EQ(Find(message)->GetWorldColour().a, 255);
    KeepShot(std::string("sign_in_box_told_") + (c.name + 1));
    EXPECT_GT(ShareOffItsMainColour(Screenshot(), message), 0.05f) << "the outcome is not drawn";
    ExpectTheSignInBoxOffersEachNetworkOnce();
    int i = 0;
    for (const char* group : {"@FacebookGroup", "@GooglePlusGroup"}) {
        const Gantry::UIRect now = Find(panel + group)->GetWorldBounds();
        EXPECT_TRUE(now.x0 == places[i].x0 && now.y0 == places[i].y0)
            << group << " stands at " << now.x0 << "," << now.y0 << ", not " << places[i].x0 << ","
            << places[i].y0;
        ++i;
    }
    EXPECT_TRUE(IsLive(kAccountsSkip));
    // The outcome stays up three seconds from the result, then hides.
    Frames(2.0f);
    EXPECT_EQ(Find(message)->GetWorldColour().a, 255) << "the outcome went before its three seconds";
    Frames(1.5f);
    EXPECT_FALSE(IsSeen(panel + c.network + "@MessageWindow")) << "the outcome stays up";

    // The network's picture signs in again: its button is on the default
    // layer after the outcome, but the network's clear tap area over picture
    // and name stays on the popup's layer, where its touches reach.
    ASSERT_TRUE(TapComponent(panel + c.network));
    EXPECT_TRUE(FramesUntil([&] { return IsSeen(panel + c.network + "@MessageWindow"); }, kFramesPerSecond,
                            "a second sign-in from the picture"));
    EXPECT_TRUE(FramesUntil([&] { return ShownText(message) == "Error logging in!"; }, 2 * kFramesPerSecond,
                            "the second sign-in's outcome"));
}

INSTANTIATE_TEST_SUITE_P(EachNetwork, PlayThroughSignInBox,
                         ::testing::Values(SignInName{"@FacebookButton2", "@FacebookButton"},
                                           SignInName{"@GooglePlusButton2", "@GooglePlusButton"},
                                           SignInName{"@FacebookButton", "@FacebookButton"},
                                           SignInName{"@GooglePlusButton", "@GooglePlusButton"}),
                         [](const auto& info) { return std::string(info.param.name + 1); });

}  // namespace Tunemoor::PlayThrough
