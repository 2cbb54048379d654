// The start screen over the hub: the build label, the online gate, the local
// save slots with their delete confirmation, the settings panel and the
// credits roll. Push buttons act without marking the touch handled, so a
// press is checked by what it did.
#include <gtest/gtest.h>

#include <filesystem>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Screens/FrontEnd/Accounts.h"
#include "Source/Game/Screens/FrontEnd/CreditsTable.h"
#include "Source/Game/Screens/FrontEnd/StartScreen.h"
#include "Source/Game/State/SaveBackends.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentCredits.h"
#include "engine/ui/components/ComponentSprite.h"
#include "tests/Source/Game/FakeLoginProvider.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kPlay = ".StartScreen.StartScreenPanel@PlayButton";
constexpr const char* kStartScreenSlots = ".StartScreen.StartScreenPanel.SlotsPanel";
constexpr const char* kSettings = ".StartScreen.StartScreenPanel@SettingsMenuButton";
constexpr const char* kCreditsButton = ".StartScreen.StartScreenPanel@SettingsPanel@ButtonCredits";
constexpr const char* kCredits = ".StartScreen.ComponentCredits";
constexpr const char* kDeleteScreen = ".StartScreen.StartScreenPanel.DeleteProfileScreen";

std::string StartScreenSlot(int n, const char* child = nullptr) {
    std::string path = std::string(kStartScreenSlots) + ".SlotButton_" + std::to_string(n);
    return child != nullptr ? path + "." + child : path;
}

class StartScreenPendingSaveHost : public GameTesting::FakeSaveHost {
public:
    void SetPendingSaveName(const std::string& name) override { pending = name; }
    std::string pending;
};

class StartScreenTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        GameServices::SetSaveHost(&host);
        Gantry::EventDispatcher::GetInstance().Subscribe("syncpoint", this, &StartScreenTest::OnSyncPoint);
    }
    void TearDown() override {
        Gantry::EventDispatcher::GetInstance().Unsubscribe("syncpoint", this, &StartScreenTest::OnSyncPoint);
        GameServices::SetSaveHost(&cloud.host);
        GameServices::SetCloudService(&cloud.cloud);
        ScreenHarness::TearDown();
    }
    StartScreen& Start() { return *static_cast<StartScreen*>(hub->GetChild(HubChild::Start)); }
    bool PlayIsLive() {
        Gantry::Component* play = Find(kPlay);
        auto* input = play ? play->FindProperty<bool>("inputEnabled") : nullptr;
        auto* colour = play ? play->FindProperty<Gantry::Colour>("colour") : nullptr;
        return input && input->GetValue() && colour && colour->GetValue().r == 255;
    }
    // A save of a band in slot n, as the game writes it.
    void WriteSlot(int n, const char* band) {
        server->GetPlayer().bandName = band;
        server->SaveAs(LocalScriptServer::SaveSlotFileName(n).c_str());
    }
    void OnSyncPoint(const Gantry::NamedEvent&) { ++syncs; }
    // Settings, then Credits once the panel is in: the credits the button opened.
    Gantry::ComponentCredits* OpenCredits() {
        StartHub();
        Press(kSettings);
        if (!StepUntilAnimationEnded(".StartScreen.StartScreenPanel@SettingsPanel", "slideInPanel"))
            return nullptr;
        Step();
        Press(kCreditsButton);
        return dynamic_cast<Gantry::ComponentCredits*>(Find(kCredits));
    }

    StartScreenPendingSaveHost host;
    int syncs = 0;
};

// Each frame the confetti are moved to (0, -200) of their locator, which
// slides with the title.
TEST_F(StartScreenTest, TheConfettiFollowTheirLocatorEveryFrame) {
    StartHub();
    Gantry::Component* locator = Find(".StartScreen@ConfettiLocator");
    ASSERT_NE(locator, nullptr);
    locator->SetProperty<Gantry::Vector3>("position", Gantry::Vector3{37.0f, 55.0f, 0.0f});
    // A frame to lay the move out, and one to follow it.
    Step();
    Step();
    const Gantry::Vector2 at = locator->LocalToWorld(Gantry::Vector2{0.0f, -200.0f});
    ASSERT_EQ(effects.movedTo.count("confettiSplashSlow"), 1u);
    EXPECT_EQ(effects.movedTo["confettiSplashSlow"].x, at.x);
    EXPECT_EQ(effects.movedTo["confettiSplashSlow"].y, at.y);
}

TEST_F(StartScreenTest, LocalNewGameShowsThreeEmptySlotsAndNamesTheChosenFile) {
    StartHub();
    ASSERT_TRUE(Start().IsOpen());
    EXPECT_EQ(Text(".StartScreen.StartScreenPanel@SettingsPanel@BuildString"), "Build 1.0.0 (209848)");
    EXPECT_TRUE(PlayIsLive());
    ASSERT_FALSE(audio.music.empty());
    EXPECT_EQ(audio.music.back(), "frontend");
    // An opaque backdrop covers the screen behind the title.
    auto* backdrop = dynamic_cast<Gantry::ComponentQuad*>(Find(".StartScreen.StartScreenPanel.Background"));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->IsEnabled());
    EXPECT_EQ(backdrop->GetColour().a, 255);
    EXPECT_GE(backdrop->GetWidth(), 960.0f);

    Press(kPlay);
    EXPECT_EQ(audio.CountSound(108), 1);
    EXPECT_TRUE(Start().GetProfiles().IsShown());
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(IsEnabled(StartScreenSlot(n)));
        EXPECT_EQ(Text(StartScreenSlot(n, "ComponentText")), "NEW GAME");
        EXPECT_FALSE(IsEnabled(StartScreenSlot(n, "DeleteButton")));
    }
    // The whooshes follow the press at 0.15, 0.35 and 0.55 s.
    const float marks[] = {0.14f, 0.16f, 0.34f, 0.36f, 0.54f, 0.56f};
    const int heard[] = {0, 1, 1, 2, 2, 3};
    float t = 0.0f;
    for (size_t i = 0; i < 6; ++i) {
        while (t + 0.01f <= marks[i] + 1e-4f) {
            Step(0.01f);
            t += 0.01f;
        }
        EXPECT_EQ(audio.CountSound(kSoundWhooshIn), heard[i]) << "at " << marks[i];
    }

    Press(StartScreenSlot(1));
    EXPECT_EQ(host.pending, "tunemoor1.xml");
    EXPECT_EQ(audio.CountSound(91), 1);
}

struct GateCase {
    const char* name;
    bool providerRegistered;
    bool onlineId;
    bool liveAtOnce;
};

TEST_F(StartScreenTest, OnlineGateByProviderAndOnlineId) {
    const GateCase cases[] = {
        {"no online provider: the online backends still wait", false, false, false},
        {"online provider, no online id yet", true, false, false},
        {"online provider and an online id", true, true, false},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetBackends("orbwire", "orbwire");
        GameServices::SetCloudService(c.providerRegistered ? &cloud.cloud : nullptr);
        if (c.onlineId)
            cloud.user.values["owid"] = "u-41";
        else
            cloud.user.values.erase("owid");
        hub.reset();
        syncs = 0;
        StartHub();
        EXPECT_EQ(PlayIsLive(), c.liveAtOnce);
        const int syncsBefore = syncs;
        Step();
        if (c.onlineId) {
            EXPECT_TRUE(PlayIsLive());
            EXPECT_GT(syncs, syncsBefore);
            // Once per opening.
            const int syncsAfter = syncs;
            Step();
            EXPECT_EQ(syncs, syncsAfter);
        } else {
            EXPECT_EQ(PlayIsLive(), c.liveAtOnce);
        }
    }
}

// Opening the title starts the cloud sync whenever the rules hold no band
// name, whichever backends the settings name; a stored band name suppresses it.
TEST_F(StartScreenTest, OpeningSyncsWithTheCloudOnlyWithoutAStoredBandName) {
    struct Case {
        const char* backend;
        const char* band;
        bool syncs;
    };
    const Case cases[] = {
        {"xml", "", true},
        {"orbwire", "", true},
        {"xml", "Stored Band", false},
        {"orbwire", "Stored Band", false},
    };
    cloud.user.values.erase("owid");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.backend) + " / '" + c.band + "'");
        SetBackends(c.backend, c.backend);
        server->GetPlayer().bandName = c.band;
        hub.reset();
        syncs = 0;
        StartHub();
        EXPECT_EQ(syncs > 0, c.syncs);
    }
}

// With an online provider and no online id the play button stays grey and
// without input however long the wait, an account's band kept on this device
// or not; the save stays the online one and nothing is shown.
class StartScreenWithoutOnlineId : public StartScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StartScreenWithoutOnlineId, PlayStaysGreyAndNothingIsSaid) {
    const bool bandKept = GetParam();
    SetBackends("orbwire", "orbwire");
    cloud.user.values.erase("owid");
    cloud.user.guest = !bandKept;
    if (bandKept) {
        cloud.Doc("save").SetInt("version", 1);
        cloud.Doc("save2").SetString("bandname", "Kept Band");
    }
    StartHub();
    ASSERT_FALSE(PlayIsLive());
    for (int i = 0; i < 120 * 10; ++i) Step(0.1f);
    EXPECT_FALSE(PlayIsLive());
    EXPECT_FALSE(Start().IsOnlineReady());
    EXPECT_EQ(SaveBackends::LoadBackend(), "orbwire");
    Press(kPlay);
    EXPECT_FALSE(Start().GetProfiles().IsShown());
    EXPECT_EQ(host.pending, "");
}

INSTANTIATE_TEST_SUITE_P(BandKeptOrNot, StartScreenWithoutOnlineId, ::testing::Bool());

TEST_F(StartScreenTest, DeletingASlotThroughBothConfirmationsRemovesItsFile) {
    WriteSlot(2, "Second Band");
    server->LoadGame("");  // nothing loaded from slot 2
    server->GetPlayer().saveFileName.clear();
    StartHub();
    Press(kPlay);
    EXPECT_EQ(Text(StartScreenSlot(2, "ComponentText")), "Second Band");
    ASSERT_TRUE(IsEnabled(StartScreenSlot(2, "DeleteButton")));

    Press(StartScreenSlot(2, "DeleteButton"));
    EXPECT_TRUE(IsEnabled(StartScreenSlot(2, "ConfirmDelete")));
    EXPECT_EQ(audio.CountSound(90), 1);
    ASSERT_TRUE(StepUntilAnimationEnded(StartScreenSlot(2, "ConfirmDelete"), "RevealDeleteConfirm"));
    Step();
    Press(StartScreenSlot(2, "ConfirmDelete"));
    ASSERT_TRUE(IsEnabled(kDeleteScreen));
    Press(std::string(kDeleteScreen) + ".DeleteProfilePane.DeleteButton");

    EXPECT_FALSE(server->SaveSlotExists(2));
    EXPECT_EQ(Text(StartScreenSlot(2, "ComponentText")), "NEW GAME");
    EXPECT_FALSE(IsEnabled(kDeleteScreen));
    EXPECT_EQ(audio.CountSound(92), 1);
}

// Continuing with the local saves takes the first slot that holds a band, as
// PLAY and a press on that slot would; with none the screen stays and says why.
TEST_F(StartScreenTest, ContinuingTakesTheFirstSlotWithABandOrSaysThereIsNone) {
    StartHub();
    std::string why;
    EXPECT_FALSE(Start().ContinueSavedBand(&why));
    EXPECT_EQ(why, "no local save slot holds a band");
    EXPECT_TRUE(host.pending.empty());
    EXPECT_FALSE(Start().GetProfiles().IsShown());

    WriteSlot(3, "Third Band");
    WriteSlot(2, "Second Band");
    server->LoadGame("");
    server->GetPlayer().saveFileName.clear();
    why.clear();
    EXPECT_TRUE(Start().ContinueSavedBand(&why));
    EXPECT_EQ(why, "");
    EXPECT_EQ(host.pending, "tunemoor2.xml");
    EXPECT_TRUE(Start().GetProfiles().IsShown());
    EXPECT_EQ(audio.CountSound(91), 1);
}

// The loaded slot's state goes with its file: no later save writes it back.
TEST_F(StartScreenTest, DeletingTheLoadedSlotDropsItsStateAndNothingWritesItBack) {
    WriteSlot(2, "Loaded Band");
    ASSERT_TRUE(server->IsSaveSlotLoaded(2));
    server->DeleteSaveSlot(2);
    EXPECT_FALSE(server->SaveSlotExists(2));
    EXPECT_TRUE(server->GetPlayer().bandName.empty());
    server->SaveNow();
    server->Save(false);
    EXPECT_FALSE(server->SaveSlotExists(1));
    EXPECT_FALSE(server->SaveSlotExists(2));
    // Choosing a slot again saves as before.
    server->SaveAs(LocalScriptServer::SaveSlotFileName(3).c_str());
    EXPECT_TRUE(server->SaveSlotExists(3));
}

TEST_F(StartScreenTest, SettingsPressesWhileThePanelSlidesDoNothing) {
    StartHub();
    Press(kSettings);
    EXPECT_EQ(Start().GetPanelState(), StartScreen::kPanelSlidingIn);
    Press(kSettings);
    EXPECT_EQ(Start().GetPanelState(), StartScreen::kPanelSlidingIn);
    EXPECT_EQ(audio.CountSound(kSoundWhooshIn), 1);
    ASSERT_TRUE(StepUntilAnimationEnded(".StartScreen.StartScreenPanel@SettingsPanel", "slideInPanel"));
    Step();
    EXPECT_EQ(Start().GetPanelState(), StartScreen::kPanelOpen);

    // The credits slide the panel out and leave the screen open.
    Press(kCreditsButton);
    EXPECT_EQ(Start().GetPanelState(), StartScreen::kPanelSlidingOut);
    ASSERT_TRUE(StepUntilAnimationEnded(".StartScreen.StartScreenPanel@SettingsPanel", "slideOutPanel"));
    Step();
    EXPECT_EQ(Start().GetPanelState(), StartScreen::kPanelClosed);
    EXPECT_TRUE(Start().IsOpen());
    EXPECT_TRUE(IsEnabled(kCredits));
}

// Credits touched while the settings panel slides, in or out: only the panel
// moves, the title stays (closing it left a first start in the hub with no
// band and no way back).
class StartScreenCreditsMidSlide : public StartScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StartScreenCreditsMidSlide, KeepsTheTitle) {
    const bool slidingIn = GetParam();
    StartHub();
    Press(kSettings);
    if (!slidingIn) {
        ASSERT_TRUE(StepUntilAnimationEnded(".StartScreen.StartScreenPanel@SettingsPanel", "slideInPanel"));
        Step();
        ASSERT_EQ(Start().GetPanelState(), StartScreen::kPanelOpen);
        Press(kSettings);
    }
    const auto sliding = slidingIn ? StartScreen::kPanelSlidingIn : StartScreen::kPanelSlidingOut;
    bool reached = false;
    for (int frames = 0; Start().GetPanelState() == sliding && frames < 600 && !reached; ++frames) {
        Step();
        if (Start().GetPanelState() == sliding) reached = Press(kCreditsButton);
    }
    ASSERT_TRUE(reached) << "Credits never took the touch mid-slide";
    StepFrames(120);
    EXPECT_TRUE(Start().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(SlidingInOrOut, StartScreenCreditsMidSlide, ::testing::Bool());

// A close asked for while the panel slides in waits for it: the panel reads
// open while it slides back out, then the screen closes.
TEST_F(StartScreenTest, CloseAskedDuringTheSlideInSlidesThePanelOutThenCloses) {
    StartHub();
    Press(kSettings);
    Start().CloseSettingsPanel();
    ASSERT_TRUE(Start().IsOpen());
    ASSERT_TRUE(StepUntilAnimationEnded(".StartScreen.StartScreenPanel@SettingsPanel", "slideInPanel"));
    Step();
    EXPECT_EQ(Start().GetPanelState(), StartScreen::kPanelOpen);
    EXPECT_TRUE(Start().IsOpen());
    ASSERT_TRUE(StepUntilAnimationEnded(".StartScreen.StartScreenPanel@SettingsPanel", "slideOutPanel"));
    Step();
    EXPECT_EQ(Start().GetPanelState(), StartScreen::kPanelClosed);
    EXPECT_FALSE(Start().IsOpen());
}

// Closing picks the music by phase; from recording up it is the current
// song's genre, with no song the genre music of an empty genre.
TEST_F(StartScreenTest, CloseWithoutASongPlaysTheMusicOfItsPhase) {
    struct Case {
        uint32_t phase;
        const char* music;
    };
    StartHub();
    for (const Case& c : {Case{kPhaseAssignRecording, "genre "}, Case{kPhaseAssignWriters, "writing"}}) {
        SCOPED_TRACE(c.phase);
        if (!Start().IsOpen()) hub->PushChild(&Start());
        ASSERT_EQ(model->GetCurrentSong(), nullptr);
        model->SetPhase(c.phase);
        Start().Close();
        ASSERT_FALSE(audio.music.empty());
        EXPECT_EQ(audio.music.back(), c.music);
    }
}

std::vector<std::string> g_startScreenUrls;

bool RecordStartScreenUrl(const char* url) {
    g_startScreenUrls.emplace_back(url);
    return true;
}

// The title panel's privacy-policy button shows the maker's page.
TEST_F(StartScreenTest, PrivacyPolicyButtonShowsThePolicyPage) {
    g_startScreenUrls.clear();
    const Gantry::ExternalUrlOpener previous = Gantry::SetExternalUrlOpener(&RecordStartScreenUrl);
    StartHub();
    const bool pressed = Press(".StartScreen.StartScreenPanel@PrivacyPolicyButton");
    Gantry::SetExternalUrlOpener(previous);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(g_startScreenUrls, std::vector<std::string>{"https://www.tunemoor.example/privacy"});
}

TEST_F(StartScreenTest, CreditsTapOf3Point9ClosesAndADragOf4StaysOpen) {
    auto* credits = OpenCredits();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->FindProperty<int32_t>("numPages")->GetValue(), 109);
    Gantry::Component* first = credits->GetPage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(std::string(kCredits) + "@SwipiePage_0@Text"), "TUNEMOOR");

    PressAndRelease(kCredits, Gantry::Vector2{0.0f, 4.0f});
    EXPECT_TRUE(IsEnabled(kCredits));
    PressAndRelease(kCredits, Gantry::Vector2{0.0f, 3.9f});
    EXPECT_FALSE(IsEnabled(kCredits));
    EXPECT_EQ(credits->FindProperty<int32_t>("numPages")->GetValue(), 0);
}

// The roll starts just below the pane and carries every row up through it:
// the second heading, below the first screenful, comes into view.
TEST_F(StartScreenTest, TheCreditsRollUpFromBelowThePaneThroughEveryRow) {
    auto* credits = OpenCredits();
    ASSERT_NE(credits, nullptr);
    const float paneHeight = credits->GetHeight();
    EXPECT_FLOAT_EQ(credits->GetContentPosition().y, paneHeight);
    float lowest = credits->GetContentPosition().y;
    for (int i = 0; i < 60 * 30; ++i) {
        Step(1.0f / 60.0f);
        ASSERT_LE(credits->GetContentPosition().y, lowest + 1e-3f) << "the roll turned back after " << i;
        lowest = credits->GetContentPosition().y;
    }
    // 30 s at 40 units a second: well past the first screenful.
    EXPECT_LT(lowest, paneHeight - 900.0f);
}

// A heading stands apart from the group above it and near its own names:
// more room above it than below, and no name over it.
TEST_F(StartScreenTest, EachCreditsHeadingHasMoreRoomAboveItThanBelow) {
    auto* credits = OpenCredits();
    ASSERT_NE(credits, nullptr);
    Step();
    auto middle = [&](int32_t i) {
        Gantry::Component* text = Find(std::string(kCredits) + "@SwipiePage_" + std::to_string(i) + "@Text");
        if (text == nullptr) {
            ADD_FAILURE() << "no text on row " << i;
            return 0.0f;
        }
        const Gantry::UIRect box = text->GetWorldBounds();
        return (box.y0 + box.y1) * 0.5f;
    };
    const CreditsEntry* rows = GetCreditsTable();
    int checked = 0;
    for (int32_t i = 1; i + 1 < GetCreditsCount(); ++i) {
        if (rows[i].isHeading == 0 || rows[i - 1].isHeading != 0 || rows[i + 1].isHeading != 0) continue;
        const float above = middle(i) - middle(i - 1), below = middle(i + 1) - middle(i);
        EXPECT_GT(above, below + 20.0f) << rows[i].text << ": " << above << " above, " << below << " below";
        // Half a heading and half a name, with a line's gap between.
        EXPECT_GT(below, 60.0f) << rows[i].text;
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kSupportButton = ".StartScreen.StartScreenPanel@SettingsPanel@ButtonSupport";
constexpr const char* kLogoutButton = ".StartScreen.StartScreenPanel@SettingsPanel.ButtonLogout";

class StartScreenAccountTest : public StartScreenTest {};

// Support and logout go to the sign-in provider; a logout that went through
// forgets the online save's file and shows the social logins again.
TEST_F(StartScreenAccountTest, SupportAndLogoutGoThroughTheSignInProvider) {
    FakeLoginProvider provider;
    provider.user.linked = {"facebook"};
    StartHub();
    Press(kSettings);
    ASSERT_TRUE(StepUntilAnimationEnded(".StartScreen.StartScreenPanel@SettingsPanel", "slideInPanel"));
    Step();
    Press(kSupportButton);
    EXPECT_EQ(provider.supportMails, 1);

    server->GetPlayer().saveFileName = "tunemoor0.xml";
    for (int32_t code : {kLoginFailed, kLoginSucceeded}) {
        SCOPED_TRACE(code);
        ASSERT_NE(Find(kLogoutButton), nullptr);
        Find(kLogoutButton)->SetEnabled(true);
        Press(kLogoutButton);
        ASSERT_EQ(provider.logouts.size(), 1u);
        provider.DeliverLogout(code);
        const bool out = code == kLoginSucceeded;
        EXPECT_EQ(IsEnabled(kLogoutButton), !out);
        EXPECT_EQ(server->GetPlayer().saveFileName.empty(), out);
    }
}

// The settings' reset asks the hub for the accounts popup's reset
// confirmation.
TEST_F(StartScreenAccountTest, TheResetButtonOpensTheResetConfirmation) {
    constexpr const char* kReset = ".StartScreen.StartScreenPanel@SettingsPanel@ButtonReset";
    StartHub();
    Press(kSettings);
    ASSERT_TRUE(StepUntilAnimationEnded(".StartScreen.StartScreenPanel@SettingsPanel", "slideInPanel"));
    Step();
    ASSERT_NE(Find(kReset), nullptr);
    Find(kReset)->SetProperty<bool>("inputEnabled", true);  // a cloud band to reset
    ASSERT_TRUE(Press(kReset)) << ExplainTouch(kReset);
    auto* accounts = dynamic_cast<AccountsScreen*>(hub->GetChild(HubChild::Accounts));
    ASSERT_NE(accounts, nullptr);
    EXPECT_TRUE(accounts->IsOpen());
    EXPECT_TRUE(accounts->IsConfirmMode());
    EXPECT_FALSE(accounts->IsLoginMode());
    accounts->Close();
}

// A guest is offered both networks, with the prompt, when the screen opens
// and again after a logout, whichever of them this build can sign in with: a
// network it cannot reach answers the press as a failed login.
TEST_F(StartScreenAccountTest, AGuestIsOfferedBothNetworksWhateverTheProviderCanSignInWith) {
    const std::string panel = ".StartScreen.StartScreenPanel";
    StartHub();
    for (const NetworkOffer& c : kEveryNetworkOffer) {
        SCOPED_TRACE(c.Name());
        FakeLoginProvider provider;
        provider.Offer(c);
        if (Start().IsOpen()) Start().Close();
        hub->PushChild(&Start());
        ASSERT_TRUE(Start().IsOpen());
        auto expectOffered = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_TRUE(IsEnabled(panel + "@FBLogin"));
            EXPECT_TRUE(IsEnabled(panel + "@GPlusLogin"));
        };
        expectOffered("opened");
        provider.user.linked = {"google"};
        Start().Logout();
        ASSERT_EQ(provider.logouts.size(), 1u);
        provider.DeliverLogout(kLoginSucceeded);
        expectOffered("after a logout");
        EXPECT_TRUE(IsEnabled(panel + "@LoginText"));
        EXPECT_TRUE(IsEnabled(panel + "@Arrow"));
    }
}

// A sign-in that never answers keeps play grey for the rest of that opening;
// the title opened again from the hub plays: a local save at once, the
// online one once the online id is seen.
class StartScreenAfterAnUnansweredSignIn : public StartScreenTest,
                                           public ::testing::WithParamInterface<bool> {};

TEST_P(StartScreenAfterAnUnansweredSignIn, TheNextOpeningPlays) {
    const bool online = GetParam();
    const std::string login = ".StartScreen.StartScreenPanel@FBLogin";
    FakeLoginProvider provider;
    if (online) SetBackends("orbwire", "orbwire");
    cloud.user.values["owid"] = "u-41";
    StartHub();
    Step();
    ASSERT_TRUE(PlayIsLive());
    ASSERT_TRUE(Press(login)) << ExplainTouch(login);
    ASSERT_EQ(provider.logins.size(), 1u);
    EXPECT_FALSE(PlayIsLive());
    // The player got on elsewhere (a slot chosen); the hub's home opens the title again.
    hub->CloseFrontEnd();
    hub->PushChild(&Start());
    ASSERT_TRUE(Start().IsOpen());
    Step();
    EXPECT_TRUE(PlayIsLive());
    Press(kPlay);
    if (online)
        EXPECT_TRUE(hub->GetChild(HubChild::Accounts)->IsOpen());
    else
        EXPECT_TRUE(Start().GetProfiles().IsShown());
}

INSTANTIATE_TEST_SUITE_P(LocalOrOnline, StartScreenAfterAnUnansweredSignIn, ::testing::Bool());

}  // namespace

}  // namespace Tunemoor::ScreenTesting
