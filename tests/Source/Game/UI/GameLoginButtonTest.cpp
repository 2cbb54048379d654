/*
 * Pushes a social login button against a fake provider and checks message, overlay, layer and
 * events from the push to the result. A push starts a login with the provider, Deliver hands back
 * the result code, and the button then queues a hide on its own sequence. The cases move that
 * sequence on with Step, which updates the shared registry one sixtieth of a second at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/UI/ComponentPostToFaceBookButton.h"
#include "tests/Source/Game/FakeCloud.h"
#include "tests/Source/Game/FakeLoginProvider.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"

namespace Tunemoor {

using Gantry::AsciiString;
using Gantry::Component;
using Gantry::Vector3;

namespace {

struct LoginLog {
    std::vector<int32_t> finished;
    int alreadyLinked = 0;
    void Finished(int32_t code) { finished.push_back(code); }
    void Linked() { ++alreadyLinked; }
};

class GameLoginButton : public GameWidgetFixture {
protected:
    void SetUp() override {
        GameWidgetFixture::SetUp();
        button = MakeButton();
        Load();
    }
    // Builds the child parts that the cases look up by Id. The blackout and the spinner start
    // disabled, so finding them enabled later shows that the push did it.
    ComponentPostToFaceBookButton* MakeButton() {
        auto* b =
            Add<ComponentPostToFaceBookButton>("ComponentPostToFaceBookButton", "login", 100, 100, 100, 40);
        Component* window = tree.Add("ComponentVisual", "MessageWindow", b);
        tree.Add("ComponentText", "Message", window);
        tree.Add("ComponentVisual", "blackout", b, {{"enabled", "False"}});
        tree.Add("ComponentVisual", "LoadingSpinner", b, {{"enabled", "False"}});
        tree.Add("ComponentTexture", "FacebookButtonDummy", b);
        b->loginFinishedEvent.AddListener({&log, &LoginLog::Finished});
        b->alreadyLinkedEvent.AddListener({&log, &LoginLog::Linked});
        return b;
    }
    std::string Message() {
        return PropertyOf<AsciiString>(button->FindComponent("@Message"), "text").CStr();
    }
    bool Shown(const char* path) { return button->FindComponent(path)->IsEnabled(); }
    void Step(float seconds) {
        // Adding 0.5 rounds to the nearest frame where a plain cast would cut down: 2.9 seconds
        // gives 174 steps and 0.2 gives 12.
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i)
            UISequenceRegistry::GetInstance().UpdateAll(1.0f / 60.0f);
    }
    bool HidePerformed() {
        UISequence* s = button->GetLoginSequence();
        return s->GetActionCount() > 0 && s->GetAction(0).performed;
    }

    FakeLoginProvider provider;
    ComponentPostToFaceBookButton* button = nullptr;
    LoginLog log;
};

TEST_F(GameLoginButton, AnyLinkedAccountCountsAsLinked) {
    // The linked account is on another network than the facebook one this button logs in with by
    // default, and still no login may start.
    provider.user.linked = {"google"};
    button->OnPush(button);
    EXPECT_EQ(log.alreadyLinked, 1);
    EXPECT_TRUE(provider.logins.empty());
    EXPECT_FALSE(Shown("@blackout"));
}

TEST_F(GameLoginButton, PushConnectsThenShowsTheResult) {
    struct Case {
        int32_t code;
        const char* message;
    } cases[] = {{1, "Thanks for logging in!"}, {2, "Error logging in!"}, {0, "Error logging in!"}};
    // All rounds use the same button, so each push must begin a fresh connection after the last
    // result. Only code 1 counts as success; 0 and 2 both show the error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        log.finished.clear();
        button->OnPush(button);
        EXPECT_EQ(Message(), "Connecting");
        EXPECT_EQ(PropertyOf<int32_t>(button, "layer"), 1);
        EXPECT_TRUE(Shown("@blackout"));
        EXPECT_TRUE(Shown("@LoadingSpinner"));
        EXPECT_TRUE(Shown("@MessageWindow"));
        EXPECT_EQ(PropertyOf<Vector3>(button->FindComponent("@Message"), "position").x, 75.0f);
        ASSERT_EQ(provider.logins.size(), 1u);
        EXPECT_EQ(provider.logins[0].network, "facebook");
        provider.Deliver(c.code);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(PropertyOf<int32_t>(button, "layer"), -1);
        EXPECT_FALSE(Shown("@blackout"));
        EXPECT_FALSE(Shown("@LoadingSpinner"));
        EXPECT_TRUE(Shown("@MessageWindow"));
        EXPECT_EQ(log.finished, std::vector<int32_t>{c.code});
        EXPECT_EQ(button->GetLoginSequence()->GetAction(0).name, "hideRight");
    }
}

// Wherever the button stood, the outcome puts it on the default layer.
TEST_F(GameLoginButton, TheOutcomePutsTheButtonOnTheDefaultLayer) {
    for (const int32_t own : {-1, 1, 3}) {
        SCOPED_TRACE(own);
        button->SetLayer(own);
        button->OnPush(button);
        // The second push comes while the button is already on layer 1. The result must still give
        // -1, so neither the starting layer nor the one at the second push is put back.
        button->OnPush(button);
        EXPECT_EQ(PropertyOf<int32_t>(button, "layer"), 1);
        provider.Deliver(0);
        EXPECT_EQ(PropertyOf<int32_t>(button, "layer"), -1);
        provider.Deliver(0);
        EXPECT_EQ(PropertyOf<int32_t>(button, "layer"), -1);
    }
}

TEST_F(GameLoginButton, LowerCaseSettingsPickGoogleAndTheLeftSide) {
    // Neither lower-case text is taken as the value it spells: the button shows the Google
    // picture, logs in with google and places its message on the left.
    Gantry::Testing::SetPropertyText(button, "socialNetworkType", "facebook");
    Gantry::Testing::SetPropertyText(button, "revealDirection", "right");
    EXPECT_STREQ(
        PropertyOf<AsciiString>(button->FindComponent("@FacebookButtonDummy"), "SpriteFrameName").CStr(),
        "hs_btn_googleplus.png");
    button->OnPush(button);
    ASSERT_EQ(provider.logins.size(), 1u);
    EXPECT_EQ(provider.logins[0].network, "google");
    Component* message = button->FindComponent("@Message");
    EXPECT_EQ(PropertyOf<Vector3>(message, "position").x, -345.0f);
    EXPECT_STREQ(PropertyOf<AsciiString>(message, "alignment").CStr(), "center left");
    provider.Deliver(1);
    EXPECT_EQ(button->GetLoginSequence()->GetAction(0).name, "hide");
}

TEST_F(GameLoginButton, HideStartsThreeSecondsAfterTheLastResult) {
    button->OnPush(button);
    button->OnPush(button);
    provider.Deliver(1);
    Step(2.0f);
    EXPECT_FALSE(HidePerformed());
    provider.Deliver(1);
    // This is 4.9 seconds after the first result, so the second one must have restarted the wait.
    // The next step brings it to 3.1 seconds after the last result.
    Step(2.9f);
    EXPECT_FALSE(HidePerformed());
    Step(0.2f);
    EXPECT_TRUE(HidePerformed());
}

TEST_F(GameLoginButton, HideAfterLoginDisablesOnlyWithALinkedFacebookAccount) {
    Gantry::Testing::SetPropertyText(button, "hideAfterLogin", "True");
    struct Case {
        const char* linkedAfter;
        size_t actions;
    } cases[] = {{"google", 1}, {"facebook", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linkedAfter);
        provider.user.linked.clear();
        button->OnPush(button);
        // The account is linked only after the push, since a push with a linked account reports
        // that and starts no login. With google just the hide is queued; facebook adds a second
        // action, the disable.
        provider.user.linked = {c.linkedAfter};
        provider.Deliver(1);
        EXPECT_EQ(button->GetLoginSequence()->GetActionCount(), c.actions);
    }
}

// With no provider no login starts and no result comes: the button stays
// connecting and queues no hide.
TEST_F(GameLoginButton, WithoutAProviderTheButtonStaysConnecting) {
    provider.hasUser = false;
    EXPECT_FALSE(button->IsLinked());
    SetOwuiProvider(nullptr);
    button->OnPush(button);
    // Longer than the three seconds before a hide, so a queued one would have started by now.
    Step(3.1f);
    EXPECT_EQ(Message(), "Connecting");
    EXPECT_EQ(PropertyOf<int32_t>(button, "layer"), 1);
    EXPECT_TRUE(Shown("@blackout"));
    EXPECT_TRUE(Shown("@LoadingSpinner"));
    EXPECT_TRUE(log.finished.empty());
    EXPECT_EQ(button->GetLoginSequence()->GetActionCount(), 0u);
    SetOwuiProvider(&provider);
}

TEST_F(GameLoginButton, AResultForAButtonThatIsGoneIsDropped) {
    button->OnPush(button);
    Step(1.0f / 60.0f);  // frees what earlier buttons left
    // Counted after that step, or sequences already due for removal would make the drop larger
    // than one.
    size_t sequences = UISequenceRegistry::GetInstance().GetCount();
    Component* doomed = button;
    ui().DestroyComponent(doomed);
    // The login is still open when the button is destroyed, so this late result must reach no
    // listener.
    provider.Deliver(1);
    EXPECT_TRUE(log.finished.empty());
    // The button's sequence went with it.
    Step(1.0f / 60.0f);
    EXPECT_EQ(UISequenceRegistry::GetInstance().GetCount(), sequences - 1);
}

TEST_F(GameLoginButton, MergedFacebookLoginTakesTheCloudBalancesWhateverTheCode) {
    GameTesting::ScopedCloud cloud;
    struct Case {
        const char* merge;
        int transactions;
    } cases[] = {{kMergeSuccessful, 1}, {kMergeFailed, 0}, {kMergeNotAttempted, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merge);
        cloud.user.transactions = 0;
        button->OnPush(button);
        // Code 0 is an error to the button, yet the merge result alone decides whether a cloud
        // transaction is made.
        provider.Deliver(0, c.merge);
        EXPECT_EQ(cloud.user.transactions, c.transactions);
    }
    LocalScriptServer::ResetForTests();
}

}  // namespace
}  // namespace Tunemoor
