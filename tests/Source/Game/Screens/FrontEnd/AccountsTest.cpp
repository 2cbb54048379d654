// The account popup in its three modes: the band conflict with its
// confirmation, the reset confirmation and the login without an online
// provider; reopened in each mode, each press runs the current mode's one
// handler, and every way out lets go of the touch layer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Source/Game/LoginProvider.h"
#include "Source/Game/Screens/FrontEnd/Accounts.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPostToFaceBookButton.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/services/users/AccountMerge.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/FakeCloud.h"
#include "tests/Source/Game/FakeLoginProvider.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kConflict = "Accounts.Popup.ConflictPanel";
constexpr const char* kConfirm = "Accounts.Popup.ConfirmPanel";
constexpr const char* kLogin = "Accounts.Popup.LoginPanel";

class AccountsHost : public GameTesting::FakeSaveHost {
public:
    void SetPendingSaveName(const std::string& name) override { pending = name; }
    std::string Translate(const char* key) override {
        static const std::map<std::string, std::string> texts = {
            {"CONFLICT_CONFIRM_HEADER", "KEEP [BANDNAME]?"},
            {"CONFLICT_CONFIRM", "[BANDNAME] goes. [BANDNAME] for good."},
        };
        auto it = texts.find(key);
        return it != texts.end() ? it->second : key;
    }
    std::string pending;
};

// The popup as each hub route opens it.
enum class AccountsMode { Conflict, ResetConfirm, Login };

class AccountsTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        GameServices::SetSaveHost(&host);
        StartHub();
        hub->GetChild(HubChild::Start)->Close();
        accounts = dynamic_cast<AccountsScreen*>(hub->GetChild(HubChild::Accounts));
        ASSERT_NE(accounts, nullptr);
    }
    void TearDown() override {
        if (accounts != nullptr && accounts->IsOpen()) accounts->Close();
        GameServices::SetSaveHost(&cloud.host);
        ScreenHarness::TearDown();
    }
    // The player state holds the offered merge the conflict screen answers.
    void OfferMerge() {
        cloud.cloud.Doc(&source, "save2").SetString("bandname", "Local Heroes");
        cloud.cloud.Doc(&target, "save2").SetString("bandname", "Cloud Nine");
        host.source = &source;
        host.target = &target;
        server->GetCloudSync().OnAccountConflict(&merge);
    }
    void OpenIn(AccountsMode mode) {
        if (mode == AccountsMode::Conflict) {
            OfferMerge();
            hub->ShowAccountConflict("Local Heroes", "Cloud Nine");
        } else if (mode == AccountsMode::ResetConfirm) {
            hub->ShowAccountsResetConfirm();
        } else {
            hub->ShowAccountsLogin();
        }
        ASSERT_TRUE(accounts->IsOpen());
        EXPECT_EQ(Modal(), AccountsScreen::kModalLayer);
        StepFrames(30);
    }
    void ExpectClosed() {
        EXPECT_FALSE(accounts->IsOpen());
        EXPECT_EQ(Modal(), -1);
        StepFrames(2);
    }
    // Every button of the login choice takes touches and both networks are named.
    void ExpectTheWholeChoiceOffered() {
        for (const char* button : {"@FacebookButton", "@GooglePlusButton", "@FacebookButton2",
                                   "@GooglePlusButton2", "@SkipButton"})
            EXPECT_TRUE(Live(std::string(kLogin) + button)) << button;
        EXPECT_TRUE(IsEnabled(std::string(kLogin) + "@FacebookText"));
        EXPECT_TRUE(IsEnabled(std::string(kLogin) + "@GooglePlusText"));
    }
    static int32_t Modal() { return Gantry::UIManager::GetInstance().GetModalLayer(); }
    bool Live(const std::string& path) {
        Gantry::Component* c = Find(path);
        auto* input = c != nullptr ? c->FindProperty<bool>("inputEnabled") : nullptr;
        return input != nullptr && input->GetValue() && c->IsActive();
    }

    AccountsHost host;
    AccountsScreen* accounts = nullptr;
    GameTesting::FakeCloudUser source;
    GameTesting::FakeCloudUser target;
    AccountMerge merge{nullptr, nullptr, AccountMerge::Completion()};
};

TEST_F(AccountsTest, KeepingTheFirstBandAsksFirstAndMergesOnOk) {
    OpenIn(AccountsMode::Conflict);
    EXPECT_EQ(Text(std::string(kConflict) + ".Band1Button.Text1"), "Local Heroes");
    EXPECT_EQ(Text(std::string(kConflict) + ".Band2Button.Text2"), "Cloud Nine");
    EXPECT_FALSE(IsEnabled(kLogin));

    ASSERT_TRUE(Press(std::string(kConflict) + ".Band1Button"));
    EXPECT_TRUE(accounts->KeepsFirst());
    EXPECT_TRUE(IsEnabled(kConfirm));
    EXPECT_EQ(Text(std::string(kConfirm) + ".TextOldBand"), "KEEP LOCAL HEROES?");
    EXPECT_EQ(Text(std::string(kConfirm) + ".TextNewBand"), "CLOUD NINE goes. CLOUD NINE for good.");
    EXPECT_EQ(host.mergesStarted + host.mergesDeclined, 0);
    StepFrames(30);

    // Back returns to the choice with its buttons usable again.
    ASSERT_TRUE(Press(std::string(kConfirm) + ".BackButton"));
    EXPECT_TRUE(accounts->IsOpen());
    EXPECT_TRUE(Live(kConflict));
    StepFrames(30);

    ASSERT_TRUE(Press(std::string(kConflict) + ".Band1Button"));
    StepFrames(30);
    ASSERT_TRUE(Press(std::string(kConfirm) + ".OKButton"));
    EXPECT_EQ(host.mergesStarted, 1);
    EXPECT_EQ(host.mergesDeclined, 0);
    ExpectClosed();
}

TEST_F(AccountsTest, TheSecondBandAndTheCloseButtonDeclineAtOnce) {
    for (const char* button : {"Band2Button", "CloseButton"}) {
        SCOPED_TRACE(button);
        host.mergesDeclined = 0;
        host.reload = false;
        OpenIn(AccountsMode::Conflict);
        ASSERT_TRUE(Press(std::string(kConflict) + "." + button));
        EXPECT_EQ(host.mergesDeclined, 1);
        EXPECT_EQ(host.mergesStarted, 0);
        EXPECT_TRUE(host.reload);
        ExpectClosed();
    }
}

// Each opening in another mode binds that mode's handlers only: the OK of
// the reset after a conflict resets and starts no merge, and the other way.
TEST_F(AccountsTest, ReopenedInEachModeEachPressRunsOneHandler) {
    OpenIn(AccountsMode::Conflict);
    ASSERT_TRUE(Press(std::string(kConflict) + ".Band2Button"));
    ExpectClosed();

    server->SetStat("cash", 12345);
    OpenIn(AccountsMode::ResetConfirm);
    EXPECT_TRUE(accounts->IsConfirmMode());
    EXPECT_FALSE(IsEnabled(kConflict));
    EXPECT_FALSE(IsEnabled(std::string(kConfirm) + ".TextOldBand"));
    ASSERT_TRUE(Press(std::string(kConfirm) + ".OKButton"));
    EXPECT_EQ(host.mergesStarted, 0);
    EXPECT_EQ(host.mergesDeclined, 1);  // the conflict's only
    EXPECT_NE(server->GetStat("cash"), 12345);
    ExpectClosed();

    OpenIn(AccountsMode::ResetConfirm);
    ASSERT_TRUE(Press(std::string(kConfirm) + ".BackButton"));
    ExpectClosed();

    OpenIn(AccountsMode::Conflict);
    ASSERT_TRUE(Press(std::string(kConflict) + ".Band1Button"));
    StepFrames(30);
    ASSERT_TRUE(Press(std::string(kConfirm) + ".OKButton"));
    EXPECT_EQ(host.mergesStarted, 1);
    EXPECT_EQ(host.mergesDeclined, 1);
    ExpectClosed();
}

// The box's sign-in buttons are made afresh at every opening: their login
// sequences go with them, so a session of openings leaves none behind.
TEST_F(AccountsTest, EachOpeningLeavesNoLoginSequenceBehind) {
    const UISequenceRegistry& sequences = UISequenceRegistry::GetInstance();
    OpenIn(AccountsMode::ResetConfirm);
    ASSERT_NE(Find(std::string(kLogin) + "@FacebookButton"), nullptr);
    ASSERT_TRUE(Press(std::string(kConfirm) + ".BackButton"));
    ExpectClosed();
    const size_t settled = sequences.GetCount();
    for (int opening = 0; opening < 5; ++opening) {
        OpenIn(AccountsMode::ResetConfirm);
        ASSERT_TRUE(Press(std::string(kConfirm) + ".BackButton"));
        ExpectClosed();
    }
    EXPECT_EQ(sequences.GetCount(), settled);
}

// Offline (a provider that is not active) both networks are still offered:
// a press fails at once and gives the choice back; Skip still goes on.
TEST_F(AccountsTest, OfflineLoginOffersBothNetworksAndAPressFailsBack) {
    FakeLoginProvider provider;
    provider.failAtOnce = true;
    OpenIn(AccountsMode::Login);
    EXPECT_TRUE(IsEnabled(kLogin));
    EXPECT_FALSE(IsEnabled(kConflict));
    for (const char* button :
         {"@FacebookButton", "@GooglePlusButton", "@FacebookButton2", "@GooglePlusButton2"})
        EXPECT_TRUE(Live(std::string(kLogin) + button)) << button;
    EXPECT_TRUE(Find(std::string(kLogin) + "@FacebookText")->IsActive());
    EXPECT_TRUE(Find(std::string(kLogin) + "@GooglePlusText")->IsActive());
    EXPECT_EQ(Find(std::string(kLogin) + "@NoSignInText"), nullptr);

    ASSERT_TRUE(Press(std::string(kLogin) + "@GooglePlusButton2"));
    EXPECT_EQ(provider.started, std::vector<std::string>{"google"});
    StepFrames(30);
    EXPECT_TRUE(accounts->IsOpen());
    EXPECT_TRUE(Live(std::string(kLogin) + "@SkipButton"));
    EXPECT_TRUE(Live(std::string(kLogin) + "@GooglePlusButton2"));
    EXPECT_TRUE(IsEnabled(std::string(kLogin) + "@GooglePlusText"));

    ASSERT_TRUE(Press(std::string(kLogin) + "@SkipButton"));
    EXPECT_EQ(host.pending, AccountsScreen::kOnlineSaveName);
    ExpectClosed();
}

// Both networks show (button group, text and stand-in button) whichever the
// provider can sign in with; each starts its own login through the provider,
// and a failed login gives the choice back.
TEST_F(AccountsTest, BothNetworksAreOfferedWhateverTheProviderCanSignInWith) {
    for (const NetworkOffer& c : kEveryNetworkOffer) {
        SCOPED_TRACE(c.Name());
        FakeLoginProvider provider;
        provider.Offer(c);
        OpenIn(AccountsMode::Login);
        EXPECT_TRUE(Live(std::string(kLogin) + "@FacebookButton"));
        EXPECT_TRUE(Live(std::string(kLogin) + "@FacebookButton2"));
        EXPECT_TRUE(Find(std::string(kLogin) + "@FacebookText")->IsActive());
        EXPECT_TRUE(Live(std::string(kLogin) + "@GooglePlusButton"));
        EXPECT_TRUE(Live(std::string(kLogin) + "@GooglePlusButton2"));
        EXPECT_TRUE(Find(std::string(kLogin) + "@GooglePlusText")->IsActive());
        EXPECT_TRUE(Live(std::string(kLogin) + "@SkipButton"));

        const bool facebook = !c.google;
        const char* pressed = facebook ? "@FacebookButton2" : "@GooglePlusButton2";
        ASSERT_TRUE(Press(std::string(kLogin) + pressed));
        ASSERT_EQ(provider.logins.size(), 1u);
        EXPECT_EQ(provider.logins[0].network, facebook ? "facebook" : "google");
        EXPECT_FALSE(Live(std::string(kLogin) + "@SkipButton")) << "the choice is locked while signing in";
        provider.Deliver(kLoginFailed);
        StepFrames(30);
        EXPECT_TRUE(accounts->IsOpen());
        EXPECT_TRUE(Live(std::string(kLogin) + "@SkipButton"));
        EXPECT_TRUE(Live(std::string(kLogin) + pressed));
        EXPECT_TRUE(IsEnabled(std::string(kLogin) + (facebook ? "@FacebookText" : "@GooglePlusText")));
        ASSERT_TRUE(Press(std::string(kLogin) + "@SkipButton"));
        EXPECT_EQ(host.pending, AccountsScreen::kOnlineSaveName);
        ExpectClosed();
        host.pending.clear();
    }
}

// A failed login gives the whole choice back whether it answers later or
// within the press (a provider that is not active answers at once): both
// networks stand in their places, seen, named and live, and a touch on the
// network's picture signs in again. (The picture's own button goes to the
// default layer with its outcome, where the popup's touches do not reach
// it; a login answering within its press was followed by the lock and the
// move, which left the box locked with the chosen network taken for the
// other.)
TEST_F(AccountsTest, AFailedLoginGivesTheChoiceBackAndThePictureSignsInAgain) {
    const std::string fbGroup = std::string(kLogin) + "@FacebookGroup";
    const std::string gGroup = std::string(kLogin) + "@GooglePlusGroup";
    for (const bool atOnce : {false, true}) {
        for (const char* pressed :
             {"@FacebookButton", "@GooglePlusButton", "@FacebookButton2", "@GooglePlusButton2"}) {
            SCOPED_TRACE(std::string(pressed) + (atOnce ? ", answered at once" : ", answered later"));
            FakeLoginProvider provider;
            provider.failAtOnce = atOnce;
            const bool facebook = std::string(pressed).find("Facebook") != std::string::npos;
            const std::string net = facebook ? "facebook" : "google";
            const std::string picture =
                std::string(kLogin) + (facebook ? "@FacebookButton" : "@GooglePlusButton");
            OpenIn(AccountsMode::Login);
            const Gantry::Vector3 fbHome =
                Find(fbGroup)->FindProperty<Gantry::Vector3>("position")->GetValue();
            const Gantry::Vector3 gHome = Find(gGroup)->FindProperty<Gantry::Vector3>("position")->GetValue();

            ASSERT_TRUE(Press(std::string(kLogin) + pressed));
            ASSERT_EQ(provider.started, std::vector<std::string>{net});
            if (!atOnce) {
                EXPECT_FALSE(Live(std::string(kLogin) + "@SkipButton"))
                    << "the choice is locked while signing in";
                StepFrames(5);
                provider.Deliver(kLoginFailed);
            }
            StepFrames(30);
            ExpectTheWholeChoiceOffered();
            for (const auto& [group, home] : {std::pair{fbGroup, fbHome}, std::pair{gGroup, gHome}}) {
                auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(group));
                ASSERT_NE(visual, nullptr);
                EXPECT_EQ(visual->GetColour().a, 255) << group;
                const Gantry::Vector3 at = visual->FindProperty<Gantry::Vector3>("position")->GetValue();
                EXPECT_TRUE(at.x == home.x && at.y == home.y)
                    << group << " stands at " << at.x << "," << at.y;
            }

            // A touch at the picture's centre, through the popup's routing.
            ASSERT_TRUE(Press(picture)) << ExplainTouch(picture);
            ASSERT_EQ(provider.started.size(), 2u) << "the picture starts no second login";
            EXPECT_EQ(provider.started[1], net);
            if (!atOnce) {
                EXPECT_FALSE(Live(std::string(kLogin) + "@SkipButton"));
                provider.Deliver(kLoginFailed);
            }
            StepFrames(30);
            ASSERT_TRUE(Press(std::string(kLogin) + "@SkipButton"));
            ExpectClosed();
        }
    }
}

// A player already linked to a network (signed in on the title a moment
// before the box opened) starts no login with either network: no result
// will come, so the press leaves the box as it was, every button live and
// the networks' texts shown, and SKIP still leaves.
TEST_F(AccountsTest, APressByALinkedPlayerLeavesTheBoxUsable) {
    for (const char* linked : {"facebook", "google"}) {
        for (const char* pressed :
             {"@FacebookButton", "@GooglePlusButton", "@FacebookButton2", "@GooglePlusButton2"}) {
            SCOPED_TRACE(std::string(pressed) + ", linked to " + linked);
            FakeLoginProvider provider;
            provider.user.linked = {linked};
            OpenIn(AccountsMode::Login);
            ASSERT_TRUE(Press(std::string(kLogin) + pressed));
            EXPECT_TRUE(provider.started.empty());
            StepFrames(30);
            ExpectTheWholeChoiceOffered();
            ASSERT_TRUE(Press(std::string(kLogin) + "@SkipButton"));
            EXPECT_EQ(host.pending, AccountsScreen::kOnlineSaveName);
            ExpectClosed();
            host.pending.clear();
        }
    }
}

// A failure that comes outside any press (a second login, started from code
// while the first was out, failing after it) leaves no mark: the next press
// on a network's own button locks the choice while its login is out.
TEST_F(AccountsTest, AFailureOutsideAPressDoesNotKeepTheNextPressFromLocking) {
    FakeLoginProvider provider;
    OpenIn(AccountsMode::Login);
    ASSERT_TRUE(Press(std::string(kLogin) + "@FacebookButton2"));
    auto* facebook =
        dynamic_cast<ComponentPostToFaceBookButton*>(Find(std::string(kLogin) + "@FacebookButton"));
    ASSERT_NE(facebook, nullptr);
    facebook->OnPush(facebook);
    ASSERT_EQ(provider.logins.size(), 2u);
    provider.Deliver(kLoginFailed);
    provider.Deliver(kLoginFailed);
    StepFrames(30);
    ASSERT_TRUE(Live(std::string(kLogin) + "@SkipButton"));

    auto* own = dynamic_cast<ComponentButtonPush*>(Find(std::string(kLogin) + "@GooglePlusButton"));
    ASSERT_NE(own, nullptr);
    own->pushEvent.Raise(own);
    ASSERT_EQ(provider.started, (std::vector<std::string>{"facebook", "facebook", "google"}));
    EXPECT_FALSE(Live(std::string(kLogin) + "@SkipButton")) << "the choice is locked while signing in";
    EXPECT_FALSE(Live(std::string(kLogin) + "@FacebookButton2"));
    provider.Deliver(kLoginFailed);
    StepFrames(30);
    ASSERT_TRUE(Press(std::string(kLogin) + "@SkipButton"));
    ExpectClosed();
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
