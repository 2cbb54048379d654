// The band manager over the real hub and back end: leaving, the one-time
// prompts, opening into a panel, the band slots and the details window, and
// what suspension and closing leave behind.
#include "BandManagerFixture.h"

#include <functional>

#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Common/BandManagerSeams.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/TextFormat.h"
#include "engine/ui/components/ComponentText.h"

namespace Tunemoor::ScreenTesting {

namespace {

using BandManagerTest = BandManagerFixture;

// Pressed through the UI's touch routing, as a player's tap.
TEST_F(BandManagerTest, BackNeedsFourMembersToLeave) {
    const std::string back = Path(".CenterAnchor@HeaderArea@Back");
    SendToLounge(3);
    ASSERT_EQ(model->GetBand().size(), 3u);
    Open();
    ASSERT_TRUE(Press(back)) << ExplainTouch(back);
    EXPECT_EQ(CountPosted("lessThanFourError"), 1);
    StepFrames(60);
    EXPECT_TRUE(Screen()->IsOpen());

    RetrieveFromLounge();
    ASSERT_EQ(model->GetBand().size(), 4u);
    ASSERT_TRUE(Press(back)) << ExplainTouch(back);
    EXPECT_TRUE(StepUntilClosed(Screen()));
    EXPECT_EQ(CountPosted("lessThanFourError"), 1);
}

// The hub tells the band model's tick to hold the contacts' hire countdowns
// exactly while the band manager is open.
TEST_F(BandManagerTest, TheHireCountdownsStandStillWhileTheScreenIsOpen) {
    EXPECT_TRUE(hub->IsHireTimerRunning());
    Open();
    EXPECT_FALSE(hub->IsHireTimerRunning());
    Screen()->Close();
    EXPECT_TRUE(StepUntilClosed(Screen()));
    EXPECT_TRUE(hub->IsHireTimerRunning());
}

TEST_F(BandManagerTest, OneTimePromptsArePostedOncePerPlayer) {
    // Six members and a candidate waiting, so each panel has its prompt.
    AddBandMember();
    AddBandMember();
    AddContact(5000, 3600.0f);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        Open();
        Screen()->ShowHirePanel();
        Screen()->ShowContactsPanel();
        Screen()->ShowVipPanel();
        Close();
    }
    for (const char* hint : {"MyBandPost", "auditionStart", "hire_timer_tutorial", "vipLoungeInstructions"})
        EXPECT_EQ(CountPosted(hint), 1) << hint;
}

TEST_F(BandManagerTest, TheLoungeStaysShutOutsideTheIdlePhase) {
    Open();
    model->SetPhase(kPhaseAssignWriters);
    Screen()->ShowVipPanel();
    EXPECT_EQ(CountPosted("basementRecordingError"), 1);
    EXPECT_FALSE(IsEnabled(Path("@VipPanel")));
}

// The quests screen's request: the intro runs with input off and the menu
// hidden, then the first panel with something to do opens.
TEST_F(BandManagerTest, ARequestedPanelOpensAfterTheIntro) {
    struct Case {
        bool contact;
        bool candidates;
        const char* panel;
    } const cases[] = {
        {true, true, "@ContactsPanel"},
        {false, true, "@HirePanel"},
        {false, false, "@VipPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        if (c.contact) AddContact(5000, 3600.0f);
        if (!c.candidates) TakeEveryCandidate();
        Screen()->RequestPanelOnOpen();
        Open(false);
        EXPECT_FALSE(IsEnabled(Path("@ButtonGroup")));
        EXPECT_FALSE(Find(Path(""))->FindProperty<bool>("inputEnabled")->GetValue());
        StepFrames(120);
        EXPECT_TRUE(IsEnabled(Path(c.panel)));
        EXPECT_TRUE(Find(Path(""))->FindProperty<bool>("inputEnabled")->GetValue());
        Close();
        RemoveContacts();
    }
}

// The screen stands on its own backdrop, and on every page each button it
// shows says what it does: the room showed through behind the panels, and
// Back carried no word, only its frame.
TEST_F(BandManagerTest, EveryPageStandsOnTheBackdropAndEachButtonSaysWhatItDoes) {
    AddBandMember();
    AddBandMember();
    AddContact(5000, 3600.0f);
    SetCounters(50000, 40);
    Open();
    Gantry::Component* backdrop = Find(Path(".Backdrop"));
    ASSERT_NE(backdrop, nullptr) << "the studio shows through the band manager";
    EXPECT_TRUE(backdrop->IsActive());
    EXPECT_GE(backdrop->GetWorldColour().a, 240);
    const Gantry::UIRect covered = backdrop->GetWorldBounds();
    EXPECT_TRUE(covered.x0 <= 0 && covered.y0 <= 0 && covered.x1 >= 960 && covered.y1 >= 640);
    // Drawn first, under every panel.
    EXPECT_EQ(Find(Path(""))->GetFirstChild(), backdrop);

    const struct {
        const char* page;
        std::function<void()> show;
    } pages[] = {
        {"band", [] {}},
        {"details", [&] { Screen()->OnBandMemberPressed(0); }},
        {"fire",
         [&] {
             Screen()->CloseDetailsWindow();
             Screen()->ShowFireConfirmation(model->GetBand()[5]);
         }},
        {"auditions",
         [&] {
             Screen()->OnHireFireCancel();
             Screen()->ShowHirePanel();
         }},
        {"audition running", [&] { Screen()->OnAuditionTypePressed(0); }},
        {"contacts",
         [&] {
             Screen()->ReturnToMyBand();
             StepFrames(30);
             Screen()->ShowContactsPanel();
         }},
        {"lounge",
         [&] {
             Screen()->ReturnToMyBand();
             StepFrames(30);
             Screen()->ShowVipPanel();
         }},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        p.show();
        StepFrames(40);
        EXPECT_GT(ExpectShownButtonsLabelled(Path("")), 0);
    }
    // The header's Back says so in words.
    Screen()->ReturnToMyBand();
    StepFrames(40);
    auto* back = dynamic_cast<Gantry::ComponentText*>(Find(Path(".CenterAnchor@HeaderArea@Back.Label")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back->GetDisplayText().CStr()), "BACK");
}

TEST_F(BandManagerTest, PendingResultsWithoutContactsAreCleared) {
    server->SetStat("audition_results_pending", 1);
    Open();
    EXPECT_EQ(server->GetStat("audition_results_pending"), 0);
    EXPECT_TRUE(IsEnabled(Path("@ButtonGroup")));
}

TEST_F(BandManagerTest, TheSlotsShowTheBandAndSilhouettesTheRest) {
    model->GetBand()[0]->GetRecord()->challengesDone = 0;
    model->GetBand()[1]->GetRecord()->challengesDone = 3;
    Open();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string slot = Path("@BandMemberGroup.") + std::to_string(i);
        EXPECT_EQ(IsEnabled(slot + ".AttributeGroup"), i < 4);
        EXPECT_EQ(IsEnabled(slot + ".StarGroup"), i < 4);
    }
    const std::string stars = Path("@BandMemberGroup.");
    for (int j = 0; j < 3; ++j) {
        EXPECT_FALSE(IsEnabled(stars + "0.StarGroup." + std::to_string(j) + ".Star"));
        EXPECT_TRUE(IsEnabled(stars + "1.StarGroup." + std::to_string(j) + ".Star"));
    }
    const int32_t lyrics = model->GetBand()[2]->GetRecord()->lyrics;
    EXPECT_EQ(Find(stars + "2.AttributeGroup@Writing")->FindProperty<int32_t>("rating")->GetValue(), lyrics);
}

TEST_F(BandManagerTest, TheDetailsWindowPrintsLevelsFromOne) {
    MusicianRecord* r = model->GetBand()[1]->GetRecord();
    r->lyrics = 0;
    r->creativity = 10;
    r->melody = 11;
    r->rhythm = 100;
    r->polish = 20;
    Open();
    audio.sounds.clear();
    Screen()->OnBandMemberPressed(1);
    EXPECT_EQ(Screen()->GetDetailsMusician(), model->GetBand()[1]);
    const std::string window = Path("@DetailsWindow");
    EXPECT_EQ(Text(window + "@Name"), r->name);
    const std::pair<const char*, const char*> levels[] = {
        {"@Writing@Value", "1"}, {"@Creativity@Value", "1"}, {"@Melody@Value", "2"},
        {"@Rhythm@Value", "10"}, {"@Polish@Value", "2"},
    };
    for (const auto& [path, level] : levels) EXPECT_EQ(Text(window + path), level) << path;
    EXPECT_EQ(audio.CountSound(kSoundWhooshIn), 1);

    // A slot past the band opens nothing.
    Screen()->CloseDetailsWindow();
    Screen()->OnBandMemberPressed(4);
    EXPECT_EQ(Screen()->GetDetailsMusician(), nullptr);
}

// The Fire button of a band member needs a lounge musician to send to; a
// lounge musician's window always offers the retrieve, whatever the last
// band member's window left the button at.
TEST_F(BandManagerTest, TheFireButtonFollowsTheLoungeInBothModes) {
    const std::string fire = Path("@DetailsWindow@FireButton");
    Open();
    Screen()->FillDetailsWindow(model->GetBand()[0], BandManager::kDetailsBandMember);
    EXPECT_FALSE(IsEnabled(fire));

    server->SetStat("basement", 1);
    Screen()->FillDetailsWindow(model->GetBand()[0], BandManager::kDetailsBandMember);
    EXPECT_FALSE(IsEnabled(fire)) << "a floor without a musician";

    AddBandMember();
    SendToLounge(4);
    ASSERT_EQ(BandManager::LoungeMusicians().size(), 1u);
    Screen()->FillDetailsWindow(model->GetBand()[0], BandManager::kDetailsBandMember);
    EXPECT_TRUE(IsEnabled(fire));
    EXPECT_EQ(Text(fire + ".Label"), "send_to_vip");
    EXPECT_TRUE(IsEnabled(Path("@DetailsWindow@TrainButton")));

    server->SetStat("basement", 0);
    Screen()->FillDetailsWindow(model->GetBand()[0], BandManager::kDetailsBandMember);
    ASSERT_FALSE(IsEnabled(fire));
    Screen()->FillDetailsWindow(BandManager::LoungeMusicians()[0], BandManager::kDetailsLounge);
    EXPECT_TRUE(IsEnabled(fire));
    EXPECT_EQ(Text(fire + ".Label"), "RETRIEVE");
    EXPECT_FALSE(IsEnabled(Path("@DetailsWindow@TrainButton")));
}

// Only this screen's listener of the hire-timer expiry comes and goes.
TEST_F(BandManagerTest, BuildingAndClosingKeepOtherExpiryListeners) {
    struct Recorder {
        int calls = 0;
        void On(BandModel*, intptr_t) { ++calls; }
    } recorder;
    model->OnHireTimerExpired.AddListener(&recorder, &Recorder::On);
    Open();
    Close();
    Open();
    model->OnHireTimerExpired.Raise(model, 0);
    EXPECT_EQ(recorder.calls, 1);
    Close();
    model->OnHireTimerExpired.Raise(model, 0);
    EXPECT_EQ(recorder.calls, 2);
    model->OnHireTimerExpired.RemoveListener(&recorder, &Recorder::On);
}

// The training screen unloads the band manager: nothing may keep pointing
// into the unloaded file, and the portraits it loaded are let go.
TEST_F(BandManagerTest, SuspensionForgetsTheEntriesAndReleasesThePortraits) {
    MusicianRecord* contact = AddContact(5000, 3600.0f);
    AddBandMember();
    AddBandMember();
    server->SetStat("basement", 1);
    SendToLounge(5);
    Open();
    ASSERT_EQ(BandManager::ContactEntryMap().size(), 1u);
    ASSERT_EQ(BandManager::LoungeSlotMap().size(), 1u);
    const auto& portraits = MusicianTextures::Instance().BigTextures();
    ASSERT_EQ(portraits.count(contact->sprite), 1u);

    UIController* training = hub->GetChild(HubChild::Training);
    Screen()->PushChild(training);
    Screen()->SetSuspended(true);
    EXPECT_TRUE(Screen()->IsSuspended());
    EXPECT_TRUE(BandManager::ContactEntryMap().empty());
    EXPECT_TRUE(BandManager::LoungeSlotMap().empty());
    EXPECT_EQ(portraits.count(contact->sprite), 0u);
    StepFrames(3);
    model->OnHireTimerExpired.Raise(model, 0);  // ignored while suspended

    training->Close();
    EXPECT_FALSE(Screen()->IsOpen());
    StepFrames(3);
    Open();
    EXPECT_FALSE(Screen()->IsSuspended());
    EXPECT_EQ(BandManager::ContactEntryMap().size(), 1u);
}

// When the store closes over the screen both counters show the back end's
// values at once.
TEST_F(BandManagerTest, TheCountersJumpToTheBackEndWhenTheStoreCloses) {
    Open();
    server->SetStat("cash", 123456);
    server->SetStat("energy_drinks", 42);
    UIController* store = hub->GetChild(HubChild::Shop);
    Screen()->PushChild(store);
    store->Close();
    ASSERT_TRUE(StepUntilClosed(store));
    Step();
    EXPECT_EQ(Text(Path("@AvailableCashArea.Value")), FormatNumberLocalized(123456).CStr());
    EXPECT_EQ(Text(Path("@AvailableDrinksArea.Value")), "42");
}

// The store hides the screen unless it keeps its parent shown; the training
// screen always hides it.
TEST_F(BandManagerTest, ChildrenHideTheScreenUnlessTheyKeepIt) {
    class KeepingStore : public PendingScreen, public IKeepParentScreen {
    public:
        KeepingStore() : PendingScreen(kScreenShop, "StoreScreen") {}
        bool KeepsParentShown() const override { return keep; }
        bool keep = true;
    } store;
    Open();
    Screen()->PushChild(&store);
    EXPECT_FALSE(IsPlaying(Path(""), "hide"));
    store.Close();
    store.keep = false;
    Screen()->PushChild(&store);
    EXPECT_TRUE(IsPlaying(Path(""), "hide"));
    store.Close();
    EXPECT_TRUE(IsPlaying(Path(""), "unhide"));
}

// A training opened from the screen goes back to it, unless the store opened
// over the training: that suspends the screen, and the training then slides
// out to the hub, taking the spotlights with it, and the screen closes too.
TEST_F(BandManagerTest, TheStoreOverATrainingSendsItBackToTheHub) {
    const std::string spotlights = HubPaths::SpotlightsLocator.GetPath();
    for (const bool viaStore : {false, true}) {
        SCOPED_TRACE(viaStore ? "the store opened over the training" : "straight back");
        for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
        Open();
        auto* training = dynamic_cast<TrainingScreen*>(hub->GetChild(HubChild::Training));
        ASSERT_NE(training, nullptr);
        ASSERT_TRUE(training->SetMusician(model->GetBand().front()));
        training->SetOpenedFromHub(false);
        Screen()->PushChild(training);
        StepFrames(60);
        if (viaStore) {
            UIController* store = hub->GetChild(HubChild::Shop);
            training->PushChild(store);
            EXPECT_TRUE(Screen()->IsSuspended());
            StepFrames(30);
            store->Close();
            ASSERT_TRUE(StepUntilClosed(store));
            StepFrames(30);
        }
        EXPECT_FALSE(IsPlaying(spotlights, "slideOutLights"));
        training->OnBackPressed();
        EXPECT_EQ(IsPlaying(".TrainingScreen", "slideOut"), viaStore);
        EXPECT_EQ(IsPlaying(".TrainingScreen", "slideOut2"), !viaStore);
        EXPECT_EQ(IsPlaying(spotlights, "slideOutLights"), viaStore);
        ASSERT_TRUE(StepUntilClosed(training));
        EXPECT_EQ(Screen()->IsOpen(), !viaStore);
        Close();
        StepFrames(30);
    }
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
