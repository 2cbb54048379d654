// The assign screen over the real hub and back end: its slots, drops, Next,
// what the hub sends when it closes, and the drag demonstration.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/EnergyBarNode.h"
#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/Screens/Store/DrinkAction.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kSlots = ".AssignMusicians.CenterAnchor.FloatingContainer@MusicianSlots.";
constexpr int32_t kSoundAssigned = 35;

class AssignMusiciansTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        model->RequestContentLists(BandModel::ListsCompletion());
        ASSERT_FALSE(model->GetGenres().empty());
        for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
    }

    AssignMusicians* Screen() {
        return dynamic_cast<AssignMusicians*>(hub->GetChild(HubChild::AssignMusicians));
    }

    // Frames as the game runs them: the scene's actions (the badges, the
    // demonstrating hand) step before the screens.
    void Step(float dt = kFrame) {
        for (float left = dt; left > 1e-4f; left -= kFrame) {
            const float step = std::min(left, kFrame);
            ActionManager::GetInstance().Update(step);
            ScreenHarness::Step(step);
        }
    }
    void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }

    // The song settings close with the default choice: the hub adds the song
    // and opens the assign screen on its writing phase.
    void StartSong() {
        hub->OpenChild(hub->GetChild(HubChild::SongSettings));
        hub->GetChild(HubChild::SongSettings)->Close();
        ASSERT_NE(Screen(), nullptr);
        ASSERT_TRUE(Screen()->IsOpen());
        Step();  // the slots laid out
        scripts.clear();
        audio.sounds.clear();
    }

    // Closes each assign screen until the phase comes (with its screen open for
    // an assignment phase).
    bool RunSongUntil(uint32_t phase) {
        for (int i = 0; i < kStepCap; ++i) {
            const bool assigning = phase == kPhaseAssignWriters || phase == kPhaseAssignRecording ||
                                   phase == kPhaseAssignPolisher;
            if (model->GetPhase() == phase && (Screen()->IsOpen() || !assigning)) return true;
            if (Screen()->IsOpen()) Screen()->Close();
            Step(model->GetPhase() == kPhasePolishingDone ? kFrame : 0.5f);
        }
        ADD_FAILURE() << "phase " << phase << " never came; at " << model->GetPhase();
        return false;
    }

    Gantry::Vector2 ZoneCentre(int slot) {
        const Gantry::UIRect r =
            Find(kSlots + std::to_string(slot) + ".InstrumentDragDropZone")->GetWorldBounds();
        return Gantry::Vector2{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
    }

    void Drag(int from, const Gantry::Vector2& to) {
        Screen()->OnTouchDown(ZoneCentre(from));
        Screen()->OnTouchMoved(to);
        Screen()->OnTouchUp(to);
    }
    void Drag(int from, int to) { Drag(from, Screen()->GetSlotCentre(to)); }

    ComponentEnergyBar* Bar(int slot) {
        return dynamic_cast<ComponentEnergyBar*>(Find(kSlots + std::to_string(slot) + "@EnergyBar"));
    }

    size_t BandSize() const { return model->GetBand().size(); }
};

TEST_F(AssignMusiciansTest, TheWritingPhaseOffersOneWriterAndSilhouettesTheEmptySlots) {
    StartSong();
    ASSERT_GE(BandSize(), 2u);
    ASSERT_LT(BandSize(), 6u);
    EXPECT_EQ(Text(".AssignMusicians.CenterAnchor.FloatingContainer@AssignMusiciansTitle"), "PICK A WRITER");
    EXPECT_EQ(Text(".AssignMusicians.CenterAnchor.FloatingContainer@NextButton.Text"), "WRITE!");
    std::vector<uint32_t> expected(BandSize(), 0);
    expected[0] = AssignMusicians::kJobWrite;
    EXPECT_EQ(Screen()->GetSlotJobs(), expected);
    const std::string drinks = ".AssignMusicians.CenterAnchor.FloatingContainer@EnergyDrinkButton";
    EXPECT_EQ(Text(drinks + ".EnergyDrinkText"), std::to_string(model->GetStat("energy_drinks")));
    EXPECT_EQ(IsEnabled(drinks + ".Plus"), model->GetStat("energy_drinks") < 1);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string slot = kSlots + std::to_string(i);
        const bool occupied = i < BandSize();
        EXPECT_EQ(IsEnabled(slot + "@EnergyBar"), occupied);
        EXPECT_EQ(IsEnabled(slot + ".InstrumentPlaceholder"), occupied);
        if (occupied) {
            const int32_t lyrics = model->GetBand()[i]->GetRecord()->lyrics;
            EXPECT_EQ(Text(slot + ".Attributes.Lyrics.Text"), std::to_string((lyrics - 1) / 10 + 1));
        } else {
            EXPECT_EQ(Text(slot + ".Attributes.Lyrics.Text"), "");
        }
    }
}

TEST_F(AssignMusiciansTest, NoEnergyMembersAreSkippedBeforeTheTutorialEnds) {
    server->SetStat("tutorial", 12);
    model->GetBand()[0]->GetRecord()->energy = 0.0f;
    StartSong();
    EXPECT_EQ(Screen()->GetSlotJobs()[0], 0u);
    EXPECT_EQ(Screen()->GetSlotJobs()[1], AssignMusicians::kJobWrite);
}

TEST_F(AssignMusiciansTest, AfterTheTutorialATiredMemberStillTakesTheJobAndGetsItsHint) {
    model->GetBand()[0]->GetRecord()->energy = 0.0f;
    Listen("recordZeroEnergy");
    StartSong();
    EXPECT_EQ(Screen()->GetSlotJobs()[0], AssignMusicians::kJobWrite);
    EXPECT_EQ(CountPosted("recordZeroEnergy"), 1);
}

// A finger on the badge, moved onto another member and lifted: the UI's
// touch routing carries the whole drag to the screen.
TEST_F(AssignMusiciansTest, AFingerDragsTheWriteBadgeToAnotherMember) {
    StartSong();
    StepFrames(30);
    const std::string zone = kSlots + std::string("0.InstrumentDragDropZone");
    const Gantry::Vector2 from = ZoneCentre(0), to = Screen()->GetSlotCentre(2);
    ASSERT_TRUE(PressAndRelease(zone, Gantry::Vector2{to.x - from.x, to.y - from.y})) << ExplainTouch(zone);
    EXPECT_EQ(Screen()->GetSlotJobs()[0], 0u);
    EXPECT_EQ(Screen()->GetSlotJobs()[2], AssignMusicians::kJobWrite);
    EXPECT_EQ(audio.CountSound(kSoundAssigned), 1);
    EXPECT_FALSE(Screen()->IsTouchActive());
}

TEST_F(AssignMusiciansTest, DropsSwapMoveStayOrGoBack) {
    StartSong();
    ASSERT_TRUE(RunSongUntil(kPhaseAssignRecording));
    for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
    std::vector<uint32_t> jobs = Screen()->GetSlotJobs();
    ASSERT_GE(jobs.size(), 3u);
    ASSERT_NE(jobs[0], 0u);
    EXPECT_EQ(Text(".AssignMusicians.CenterAnchor.FloatingContainer@AssignMusiciansTitle"), "PICK MUSICIANS");

    // Own slot: nothing changes, the drop still sounds.
    audio.sounds.clear();
    Drag(0, 0);
    EXPECT_EQ(Screen()->GetSlotJobs(), jobs);
    EXPECT_EQ(audio.CountSound(kSoundAssigned), 1);

    // Outside every slot: back home, silent.
    audio.sounds.clear();
    Drag(0, Gantry::Vector2{-500.0f, -500.0f});
    EXPECT_EQ(Screen()->GetSlotJobs(), jobs);
    EXPECT_EQ(audio.CountSound(kSoundAssigned), 0);

    // Onto another holder: the two swap; onto an empty slot: the job moves.
    const int other = jobs[1] != 0 ? 1 : 2;
    Drag(0, other);
    std::swap(jobs[0], jobs[other]);
    EXPECT_EQ(Screen()->GetSlotJobs(), jobs);
    size_t empty = 0;
    while (empty < jobs.size() && jobs[empty] != 0) ++empty;
    if (empty < jobs.size()) {
        Drag(0, static_cast<int>(empty));
        std::swap(jobs[0], jobs[empty]);
        EXPECT_EQ(Screen()->GetSlotJobs(), jobs);
    }

    // A member without energy refuses the badge while the tutorial runs.
    server->SetStat("tutorial", 12);
    const int holder = static_cast<int>(
        std::find_if(jobs.begin(), jobs.end(), [](uint32_t j) { return j != 0; }) - jobs.begin());
    const int tired = holder == 0 ? 1 : 0;
    model->GetBand()[tired]->GetRecord()->energy = 0.0f;
    Drag(holder, tired);
    EXPECT_EQ(Screen()->GetSlotJobs(), jobs);
    EXPECT_FALSE(Screen()->IsTouchActive());
}

TEST_F(AssignMusiciansTest, NextFlashesTheCostOnJobHoldersAndClosingSendsTheJobs) {
    StartSong();
    Drag(0, 1);
    ASSERT_EQ(Screen()->GetSlotJobs()[1], AssignMusicians::kJobWrite);
    Screen()->OnNextPressed();
    for (size_t i = 0; i < BandSize(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(Bar(static_cast<int>(i)), nullptr);
        EXPECT_EQ(Bar(static_cast<int>(i))->GetBar()->GetCostCount(), i == 1 ? Screen()->GetPhaseCost() : 0);
    }
    // A second press while it leaves starts the leave again: the slider's
    // 0.9 s and the fade run anew, and the jobs are still sent once.
    Step(0.5f);
    Screen()->OnNextPressed();
    float t = 0.0f;
    for (; t < 3.0f && Screen()->IsOpen(); t += 0.01f) Step(0.01f);
    EXPECT_GT(t, 0.9f) << "the second press did not restart the leave";
    ASSERT_FALSE(Screen()->IsOpen());
    ASSERT_EQ(CountScript("song_record_phases"), 1);
    const std::string& json = scripts.back().json;
    EXPECT_NE(json.find(std::to_string(model->GetBand()[1]->id)), std::string::npos) << json;
    EXPECT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseWriting));
}

// Next: the hub's slider goes after 0.9 s, then the screen fades out and
// closes when "fadeOutContinue" has played to its end, not after a set time.
TEST_F(AssignMusiciansTest, NextClosesWhenTheFadeOutHasEnded) {
    StartSong();
    hub->GetWidgets().ShowMenuSlider(false);
    Screen()->OnNextPressed();
    float t = 0.0f, fadeEnded = -1.0f, closedAt = -1.0f;
    bool fading = false;
    for (; t < 3.0f && closedAt < 0.0f; t += 0.01f) {
        Step(0.01f);
        if (IsPlaying(".AssignMusicians", "fadeOutContinue"))
            fading = true;
        else if (fading && fadeEnded < 0.0f)
            fadeEnded = t;
        if (!Screen()->IsOpen()) closedAt = t;
    }
    ASSERT_TRUE(fading) << "the screen never faded out";
    ASSERT_GT(fadeEnded, 0.0f);
    ASSERT_GT(closedAt, 0.0f);
    // 0.9 s, then the 0.3 s fade of the screen file, to within the queue's
    // step per action.
    EXPECT_NEAR(fadeEnded, 1.2f, 0.05f);
    EXPECT_NEAR(closedAt, fadeEnded, 0.03f);
}

TEST_F(AssignMusiciansTest, TheHubsReturnAfterAReplyLeavesOnlyAnOpenScreen) {
    StartSong();
    hub->ReturnToHubAfterReply();
    ASSERT_TRUE(StepUntilClosed(Screen()));
    EXPECT_EQ(CountScript("song_record_phases"), 1);

    // Closed: a later failed reply sends no empty assignment.
    scripts.clear();
    hub->ReturnToHubAfterReply();
    StepFrames(120);
    EXPECT_EQ(CountScript("song_record_phases"), 0);
    EXPECT_FALSE(Screen()->IsOpen());
}

TEST_F(AssignMusiciansTest, TheHandDemonstratesEveryTenSecondsAndPutsTheBadgeBack) {
    StartSong();
    const std::vector<uint32_t> jobs = Screen()->GetSlotJobs();
    // A hint popup freezes the timer.
    model->Pause(kPauseHint);
    for (int i = 0; i < 20; ++i) Step(1.0f);
    EXPECT_FALSE(Screen()->IsHandRunning());
    model->Unpause(kPauseHint);
    Step(9.9f);
    EXPECT_FALSE(Screen()->IsHandRunning());
    Step(0.2f);
    EXPECT_TRUE(Screen()->IsHandRunning());
    EXPECT_EQ(Screen()->GetHandSource(), 0);
    EXPECT_EQ(Screen()->GetHandTarget(), 2);
    Step(0.7f);
    EXPECT_TRUE(Screen()->IsHandCarrying());
    Step(1.0f);
    EXPECT_FALSE(Screen()->IsHandRunning());
    EXPECT_EQ(Screen()->GetSlotJobs(), jobs);
}

// The hand starts beside the source zone (its place plus (156, -47)), dips
// onto the badge, its tip (the lower left corner of its picture) pressing
// the badge of slot 0, carries it two slots to the right while fading, lets
// go over slot 2's badge place, and the badge then goes home.
TEST_F(AssignMusiciansTest, TheHandCarriesTheBadgeAcrossAndFadesOut) {
    StartSong();
    const std::string hand = ".AssignMusicians.CenterAnchor.FloatingContainer@PointingHand";
    auto* zone =
        dynamic_cast<ComponentMusicianDragDropArea*>(Find(kSlots + std::string("0.InstrumentDragDropZone")));
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(zone->GetNode(), nullptr);
    auto handAt = [&] { return Find(hand)->FindProperty<Gantry::Vector3>("position")->GetValue(); };
    Screen()->ShowHandHintNow();
    Step(0.3f);  // dipped, not yet pressed
    ASSERT_TRUE(Screen()->IsHandRunning());
    // A hand the player sees: a picture, not an empty box.
    auto* picture = dynamic_cast<Gantry::ComponentTexture*>(Find(hand));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsActive());
    EXPECT_NE(picture->GetTexture(), nullptr) << "the pointing hand has no picture";
    const Gantry::Vector3 pressed = handAt();
    // Slot 0 at (5, 60) in the container, its zone at (40, 105) in the slot:
    // the start, then the dip.
    EXPECT_FLOAT_EQ(pressed.x, 5.0f + 40.0f + 156.0f - 10.0f);
    EXPECT_FLOAT_EQ(pressed.y, 60.0f + 105.0f - 47.0f + 8.0f);
    // Where the hand's tip is on screen: its picture's lower left corner.
    auto tipIn = [&](int slot) {
        Gantry::Component* h = Find(hand);
        const Gantry::UIRect b = h->GetLocalBounds();
        const Gantry::Vector2 tip = h->LocalToWorld(Gantry::Vector2{b.x0, b.y1});
        const Gantry::UIRect s =
            Find(kSlots + std::to_string(slot) + ".InstrumentDragDropZone")->GetWorldBounds();
        return tip.x >= std::min(s.x0, s.x1) && tip.x <= std::max(s.x0, s.x1) &&
               tip.y >= std::min(s.y0, s.y1) && tip.y <= std::max(s.y0, s.y1);
    };
    EXPECT_TRUE(tipIn(0)) << "the hand presses on the badge";
    Step(0.5f - kFrame);
    const float before = handAt().x;
    Step();
    ASSERT_TRUE(Screen()->IsHandCarrying());
    EXPECT_GT(handAt().x, pressed.x);
    // The badge follows the hand, at most a frame behind.
    EXPECT_GE(zone->GetNode()->GetPosition().x, before - pressed.x - 0.01f);
    EXPECT_LE(zone->GetNode()->GetPosition().x, handAt().x - pressed.x + 0.01f);
    Step(0.39f);  // the last frame of the carry (drawn where it stands)
    EXPECT_TRUE(tipIn(2)) << "the hand lets go over the target's badge place";
    Step(0.11f);
    EXPECT_FALSE(Screen()->IsHandRunning());
    EXPECT_FLOAT_EQ(handAt().x, pressed.x + 300.0f);
    EXPECT_EQ(Find(hand)->FindProperty<Gantry::Colour>("colour")->GetValue().a, 0);
    StepFrames(40);
    EXPECT_FLOAT_EQ(zone->GetNode()->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(zone->GetNode()->GetPosition().y, 0.0f);
    // Gone home only: the zone keeps the layer the demonstration gave it.
    EXPECT_EQ(zone->FindProperty<int32_t>("layer")->GetValue(), 1);
}

// The player taking the carried badge: the badge stays in the player's
// hand, the demonstrating hand goes on to its end and fades away rather than
// stay frozen over the slots, and the player's first drag ends the
// demonstrations.
TEST_F(AssignMusiciansTest, ThePlayersDragTakesTheBadgeFromTheDemonstratingHand) {
    const std::string hand = ".AssignMusicians.CenterAnchor.FloatingContainer@PointingHand";
    StartSong();
    Screen()->ShowHandHintNow();
    Step(0.6f);
    ASSERT_TRUE(Screen()->IsHandCarrying());
    const int from = Screen()->GetHandSource();
    Screen()->OnTouchDown(ZoneCentre(from));
    EXPECT_FALSE(Screen()->IsHandCarrying());
    const Gantry::Vector2 to = Screen()->GetSlotCentre(from + 1);
    Screen()->OnTouchMoved(to);
    SceneNode* badge = dynamic_cast<ComponentMusicianDragDropArea*>(
                           Find(kSlots + std::to_string(from) + ".InstrumentDragDropZone"))
                           ->GetNode();
    ASSERT_NE(badge, nullptr);
    const Gantry::Vector2 held = badge->GetPosition();
    Step(0.3f);
    EXPECT_FLOAT_EQ(badge->GetPosition().x, held.x) << "the badge left the player's finger for the hand";
    Step(0.4f);
    EXPECT_FALSE(Screen()->IsHandRunning());
    EXPECT_EQ(Find(hand)->FindProperty<Gantry::Colour>("colour")->GetValue().a, 0)
        << "the hand stays where the drag found it";
    Screen()->OnTouchMoved(Screen()->GetSlotCentre(from));
    Screen()->OnTouchUp(Screen()->GetSlotCentre(from));
    Step(12.0f);
    EXPECT_FALSE(Screen()->IsHandRunning()) << "the demonstration came back after the player's drag";
}

// A tap (no move) on the badge the hand carries: the badge goes home, as
// the hand would have taken it back. Left where the hand dropped it, it was
// drawn over the next member's slot, over that member's own badge, and the
// screen showed another line-up than the one Next sends.
TEST_F(AssignMusiciansTest, ATapOnTheCarriedBadgeSendsItHome) {
    StartSong();
    ASSERT_TRUE(RunSongUntil(kPhaseAssignRecording));
    Step();
    const std::vector<uint32_t> jobs = Screen()->GetSlotJobs();
    const int from = Screen()->GetHandSource();
    ASSERT_NE(jobs[from], 0u);
    SceneNode* badge = dynamic_cast<ComponentMusicianDragDropArea*>(
                           Find(kSlots + std::to_string(from) + ".InstrumentDragDropZone"))
                           ->GetNode();
    ASSERT_NE(badge, nullptr);
    Screen()->ShowHandHintNow();
    Step(0.9f);
    ASSERT_TRUE(Screen()->IsHandCarrying());
    ASSERT_GT(badge->GetPosition().x, 50.0f) << "the hand has not carried the badge far";
    Screen()->OnTouchDown(ZoneCentre(from));
    Screen()->OnTouchUp(ZoneCentre(from));
    StepFrames(60);
    EXPECT_FALSE(Screen()->IsHandRunning());
    EXPECT_EQ(Screen()->GetSlotJobs(), jobs);
    EXPECT_FLOAT_EQ(badge->GetPosition().x, 0.0f) << "the badge stays where the hand left it";
    EXPECT_FLOAT_EQ(badge->GetPosition().y, 0.0f);
    const Gantry::Colour lit{254, 115, 97, 255};
    for (int slot = 0; slot < AssignMusicians::kSlotCount; ++slot) {
        auto* background =
            dynamic_cast<Gantry::ComponentVisual*>(Find(kSlots + std::to_string(slot) + ".Background"));
        ASSERT_NE(background, nullptr);
        const Gantry::Colour c = background->GetColour();
        EXPECT_FALSE(c.r == lit.r && c.g == lit.g && c.b == lit.b) << "slot " << slot << " stays lit";
    }
}

TEST_F(AssignMusiciansTest, TheNextSongKeepsTheWriterOfTheLastOne) {
    StartSong();
    Drag(0, 2);
    ASSERT_EQ(Screen()->GetSlotJobs()[2], AssignMusicians::kJobWrite);
    Screen()->Close();
    ASSERT_TRUE(RunSongUntil(kPhaseSongFinished));
    Step(1.6f);
    hub->GetChild(HubChild::SongComplete)->Close();
    hub->GetChild(HubChild::SongCharts)->Close();
    for (int i = 0; i < kStepCap && model->GetPhase() != kPhaseIdle; ++i) Step(0.5f);
    ASSERT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseIdle));
    for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
    StartSong();
    ASSERT_GE(model->GetSongs().size(), 2u);
    std::vector<uint32_t> expected(BandSize(), 0);
    expected[2] = AssignMusicians::kJobWrite;
    EXPECT_EQ(Screen()->GetSlotJobs(), expected);
}

std::string FrameName(Gantry::Component* c) {
    auto* frame = c != nullptr ? c->FindProperty<Gantry::AsciiString>("SpriteFrameName") : nullptr;
    return frame != nullptr ? std::string(frame->GetValue().CStr()) : "";
}

Gantry::Colour ColourOf(Gantry::Component* c) {
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c);
    return visual != nullptr ? visual->GetColour() : Gantry::Colour{};
}

TEST_F(AssignMusiciansTest, PlatesOfCountingAttributesTurnWhiteTheOthersKeepTheirOwnColour) {
    StartSong();
    ASSERT_EQ(Screen()->GetSlotJobs()[0], AssignMusicians::kJobWrite);
    const std::string labels = ".AssignMusicians.CenterAnchor.FloatingContainer@AttributeLabels.";
    const Gantry::Colour white{255, 255, 255, 255};
    struct Case {
        int slot;
        const char* attribute;
        bool counts;  // the writer's job counts lyrics and creativity
        const char* frame;
    };
    const Case cases[] = {
        {0, "Lyrics", true, "rec_numberslot_lyrics.png"},
        {0, "Creativity", true, "rec_numberslot_creativity.png"},
        {0, "Melody", false, "rec_numberslot_neutral.png"},
        {0, "Rhythm", false, "rec_numberslot_neutral.png"},
        {1, "Creativity", false, "rec_numberslot_neutral.png"},
        {1, "Polish", false, "rec_numberslot_neutral.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " " + c.attribute);
        Gantry::Component* plate =
            Find(kSlots + std::to_string(c.slot) + ".Attributes." + c.attribute + ".Background");
        const Gantry::Colour own = ColourOf(Find(labels + c.attribute + ".Background"));
        EXPECT_TRUE(ColourOf(plate) == (c.counts ? white : own));
        EXPECT_EQ(FrameName(plate), c.frame);
    }
    // While a badge is held every member's plates count; the drop puts back the jobs' own.
    Screen()->OnTouchDown(ZoneCentre(0));
    Screen()->OnTouchMoved(Gantry::Vector2{-500.0f, -500.0f});
    Screen()->OnTouchUp(Gantry::Vector2{-500.0f, -500.0f});
    EXPECT_TRUE(ColourOf(Find(kSlots + std::string("1.Attributes.Rhythm.Background"))) ==
                ColourOf(Find(labels + "Rhythm.Background")));
}

// Each member's five levels stand inside the slot, each on its skill's
// plate beside the skill's name: the fifth row used to fall below the slot,
// whose clip cut it away, the plates drew nothing (no sheet named) and no
// number said which skill it was.
TEST_F(AssignMusiciansTest, EveryLevelStandsInItsSlotOnAPlateBesideItsSkillsName) {
    UseTranslations();
    StartSong();
    StepFrames(30);
    const char* const skills[] = {"Lyrics", "Creativity", "Melody", "Rhythm", "Polish"};
    for (size_t i = 0; i < BandSize(); ++i) {
        const std::string slot = kSlots + std::to_string(i);
        const Gantry::UIRect box = Find(slot)->GetWorldBounds();
        for (const char* skill : skills) {
            SCOPED_TRACE(slot + " " + skill);
            const std::string row = slot + ".Attributes." + skill;
            Gantry::Component* level = Find(row + ".Text");
            auto* name = dynamic_cast<Gantry::ComponentText*>(Find(row + ".Name"));
            auto* plate = dynamic_cast<Gantry::ComponentTexture*>(Find(row + ".Background"));
            ASSERT_TRUE(level != nullptr && name != nullptr && plate != nullptr);
            for (Gantry::Component* part :
                 {level, static_cast<Gantry::Component*>(name), static_cast<Gantry::Component*>(plate)}) {
                EXPECT_TRUE(part->IsActive()) << part->GetPath().CStr();
                const Gantry::UIRect r = part->GetWorldBounds();
                EXPECT_TRUE(r.x0 >= box.x0 && r.x1 <= box.x1 && r.y0 >= box.y0 && r.y1 <= box.y1)
                    << part->GetPath().CStr() << " lies outside its slot, which cuts it";
            }
            EXPECT_EQ(std::string(name->GetDisplayText().CStr()), skill);
            const Gantry::UIRect n = name->GetWorldBounds(), l = level->GetWorldBounds();
            EXPECT_GE(n.x0, l.x1) << "the name runs over the level";
            EXPECT_TRUE(n.y0 < l.y1 && l.y0 < n.y1) << "the name is not on the level's row";
            EXPECT_NE(plate->GetTexture(), nullptr) << "the plate draws nothing";
        }
    }
    // An empty slot keeps its skill names, with no levels beside them.
    for (size_t i = BandSize(); i < 6; ++i) {
        const std::string row = kSlots + std::to_string(i) + ".Attributes.";
        EXPECT_TRUE(IsEnabled(kSlots + std::to_string(i) + ".Attributes")) << i;
        for (const char* skill : skills) EXPECT_EQ(Text(row + skill + ".Text"), "") << i << " " << skill;
    }
}

TEST_F(AssignMusiciansTest, MembersShowTheirPortraitAndEmptySlotsTheSilhouette) {
    StartSong();
    ASSERT_LT(BandSize(), 5u) << "an empty slot at an odd and at an even place";
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string slot = kSlots + std::to_string(i);
        const std::string muso = FrameName(Find(slot + "@Image.Muso"));
        const bool empty = i >= BandSize();
        EXPECT_EQ(muso == "silhouette.png", empty);
        auto* picture = dynamic_cast<Gantry::ComponentTexture*>(Find(slot + "@Image.Muso"));
        ASSERT_NE(picture, nullptr);
        if (empty) EXPECT_NE(picture->GetTexture(), nullptr) << "the silhouette draws nothing";
        // Every other column is shaded, whoever stands there.
        EXPECT_EQ(IsEnabled(slot + ".Background"), i % 2 == 0);
    }
}

// Only the barks matter here.
class BarkRecorder : public IDrinkActionStudio {
public:
    SceneNode* FindFigure(MusicianHandle*, Gantry::Vector2&) override { return nullptr; }
    SceneNode* GetHighlightNode(int32_t) override { return nullptr; }
    void ShowHighlight(MusicianHandle*, int32_t) override {}
    void HideHighlight(int32_t) override {}
    SceneNode* FindProp(const std::string&) override { return nullptr; }
    void ShowBark(const std::string& text, MusicianHandle*) override { barks.push_back(text); }
    Gantry::Vector2 GetViewOrigin() override { return {0.0f, 0.0f}; }
    std::vector<std::string> barks;
};

class AssignDrinksTest : public AssignMusiciansTest {
protected:
    static constexpr const char* kDrinkButton =
        ".AssignMusicians.CenterAnchor.FloatingContainer@EnergyDrinkButton";
    static constexpr const char* kTargets = ".AssignMusicians.CenterAnchor.DrinksHighlight";

    void SetUp() override {
        AssignMusiciansTest::SetUp();
        if (HasFatalFailure()) return;
        StartSong();
        Screen()->SetStudio(&barks);
    }
    void TearDown() override {
        if (Screen() != nullptr) Screen()->SetStudio(nullptr);
        AssignMusiciansTest::TearDown();
    }
    void SetDrinks(int32_t drinks) {
        // Through the model, so that the hub's counter and the screen hear it.
        model->IncrementStat("energy_drinks", drinks - server->GetStat("energy_drinks"), false, false);
        StepFrames(30);
    }
    ComponentButtonPush* Target(int slot) {
        return dynamic_cast<ComponentButtonPush*>(Find(std::string(kTargets) + "." + std::to_string(slot)));
    }
    bool TargetsGone() {
        for (int i = 0; i < kStepCap && IsEnabled(kTargets); ++i) Step();
        return !IsEnabled(kTargets);
    }

    BarkRecorder barks;
};

TEST_F(AssignDrinksTest, ATargetGivesTheDrinkOrBarksAndTheTargetsGo) {
    struct Case {
        const char* what;
        int32_t tutorial;
        float energy;
        int32_t drinks;
        bool given;
        const char* bark;
    };
    const Case cases[] = {
        {"tired member", 13, 3.0f, 2, true, nullptr},
        {"full member", 13, 7.0f, 2, false, DrinkActionScreen::kFullEnergyBark},
        {"full member in the drink lesson", 11, 7.0f, 2, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->SetStat("tutorial", c.tutorial);
        SetDrinks(c.drinks);
        barks.barks.clear();
        MusicianHandle* member = model->GetBand()[1];
        member->GetRecord()->energy = c.energy;
        ASSERT_TRUE(Press(kDrinkButton)) << ExplainTouch(kDrinkButton);
        ASSERT_TRUE(Screen()->AreDrinkTargetsShown());
        const std::string target = std::string(kTargets) + ".1";
        ASSERT_TRUE(Press(target)) << ExplainTouch(target);
        EXPECT_EQ(server->GetStat("energy_drinks"), c.given ? c.drinks - 1 : c.drinks);
        if (c.given && c.energy < GetMaxMusicianEnergy()) {
            EXPECT_GT(member->GetRecord()->energy, c.energy);
        }
        EXPECT_EQ(barks.barks,
                  c.bark != nullptr ? std::vector<std::string>{c.bark} : std::vector<std::string>{});
        EXPECT_EQ(Text(std::string(kDrinkButton) + ".EnergyDrinkText"),
                  std::to_string(server->GetStat("energy_drinks")));
        EXPECT_FALSE(Screen()->AreDrinkTargetsShown());
        EXPECT_TRUE(TargetsGone());
    }
}

TEST_F(AssignDrinksTest, TheButtonAgainHidesTheTargetsAndNoDrinksOpenTheStore) {
    SetDrinks(1);
    Screen()->OnDrinkButtonPressed();
    ASSERT_TRUE(Screen()->AreDrinkTargetsShown());
    Screen()->OnDrinkButtonPressed();
    EXPECT_TRUE(TargetsGone());
    EXPECT_EQ(server->GetStat("energy_drinks"), 1);
    // Shown again before the fade ends: the targets stay.
    Screen()->OnDrinkButtonPressed();
    Screen()->OnDrinkButtonPressed();
    Screen()->OnDrinkButtonPressed();
    StepFrames(60);
    EXPECT_TRUE(Screen()->AreDrinkTargetsShown());
    EXPECT_TRUE(IsEnabled(kTargets));
    Screen()->OnDrinkButtonPressed();
    ASSERT_TRUE(TargetsGone());

    // No drinks: the store opens over the screen, whose input waits for it.
    SetDrinks(0);
    Screen()->OnDrinkButtonPressed();
    UIController* shop = hub->GetChild(HubChild::Shop);
    ASSERT_TRUE(shop->IsOpen());
    EXPECT_FALSE(Screen()->AreDrinkTargetsShown());
    EXPECT_FALSE(Find(kDrinkButton)->FindProperty<bool>("inputEnabled")->GetValue());
    shop->Close();
    ASSERT_TRUE(StepUntilClosed(shop));
    StepFrames(2);
    EXPECT_TRUE(Find(kDrinkButton)->FindProperty<bool>("inputEnabled")->GetValue());
}

class AssignTutorialTest : public AssignMusiciansTest {
protected:
    void OpenInTutorial() {
        server->SetStat("tutorial", 3);
        StartSong();
        const auto& band = model->GetBand();
        auto writing = [](MusicianHandle* m) {
            return m->GetRecord()->creativity + 3 * m->GetRecord()->lyrics;
        };
        worst = best = 0;
        for (int i = 1; i < static_cast<int>(band.size()); ++i) {
            if (writing(band[i]) < writing(band[worst])) worst = i;
            if (writing(band[i]) > writing(band[best])) best = i;
        }
    }
    int worst = 0, best = 0;
};

TEST_F(AssignTutorialTest, TheHandMovesTheWriteJobToTheBestWriterAfter22AndAHalfSeconds) {
    OpenInTutorial();
    ASSERT_NE(worst, best);
    EXPECT_EQ(Screen()->GetSlotJobs()[worst], AssignMusicians::kJobWrite);
    for (int i = 0; i < 22; ++i) Step(1.0f);
    EXPECT_FALSE(Screen()->IsHandRunning());
    Step(0.6f);
    ASSERT_TRUE(Screen()->IsHandRunning());
    audio.sounds.clear();
    Step(2.0f);
    EXPECT_EQ(Screen()->GetSlotJobs()[best], AssignMusicians::kJobWrite);
    EXPECT_EQ(Screen()->GetSlotJobs()[worst], 0u);
    EXPECT_EQ(audio.CountSound(kSoundAssigned), 1);
}

// The tutorial's writer goes into the best writer's slot as a player's drop
// would: a new badge settling into the zone over 0.2 s with a back-out ease.
TEST_F(AssignTutorialTest, TheAssignedWriteBadgeSettlesIntoItsNewSlot) {
    OpenInTutorial();
    ASSERT_NE(worst, best);
    Screen()->ShowHandHintNow();
    for (int i = 0; i < 200 && Screen()->GetSlotJobs()[best] != AssignMusicians::kJobWrite; ++i) Step();
    ASSERT_EQ(Screen()->GetSlotJobs()[best], AssignMusicians::kJobWrite);
    auto* zone = dynamic_cast<ComponentMusicianDragDropArea*>(
        Find(kSlots + std::to_string(best) + ".InstrumentDragDropZone"));
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(zone->GetNode(), nullptr);
    Action* settle = zone->GetNode()->GetActionByTag(11112);
    ASSERT_NE(settle, nullptr) << "the badge appeared in place instead of moving there";
    auto* ease = dynamic_cast<EaseBackOut*>(settle);
    ASSERT_NE(ease, nullptr);
    EXPECT_FLOAT_EQ(ease->GetDuration(), 0.2f);
    auto* source = Find(kSlots + std::to_string(worst) + ".InstrumentDragDropZone");
    EXPECT_EQ(source->FindProperty<int32_t>("layer")->GetValue(), -1);
}

// Picked before the hand pressed, the badge stays the player's: the hand
// stops and fades out over 0.4 s.
TEST_F(AssignTutorialTest, APickBeforeThePressFadesTheHandOut) {
    const std::string hand = ".AssignMusicians.CenterAnchor.FloatingContainer@PointingHand";
    OpenInTutorial();
    Screen()->ShowHandHintNow();
    Step(0.1f);
    ASSERT_TRUE(Screen()->IsHandRunning());
    Screen()->OnTouchDown(ZoneCentre(worst));
    Step(0.3f);  // the press comes
    EXPECT_FALSE(Screen()->IsHandCarrying());
    ASSERT_TRUE(IsEnabled(hand));
    const Gantry::Vector3 stopped = Find(hand)->FindProperty<Gantry::Vector3>("position")->GetValue();
    Step(0.2f);
    // About half way through the fade (the fade starts on the frame after
    // the press).
    EXPECT_NEAR(Find(hand)->FindProperty<Gantry::Colour>("colour")->GetValue().a, 127, 40);
    EXPECT_EQ(Find(hand)->FindProperty<Gantry::Vector3>("position")->GetValue().x, stopped.x)
        << "the hand went on";
    Step(0.3f);
    EXPECT_EQ(Find(hand)->FindProperty<Gantry::Colour>("colour")->GetValue().a, 0);
}

TEST_F(AssignTutorialTest, APickCancelsTheDemonstration) {
    OpenInTutorial();
    ASSERT_NE(worst, best);
    Screen()->ShowHandHintNow();
    Step(0.1f);
    ASSERT_TRUE(Screen()->IsHandRunning());
    Screen()->OnTouchDown(ZoneCentre(worst));
    Step(2.0f);
    EXPECT_FALSE(Screen()->IsHandRunning());
    EXPECT_EQ(Screen()->GetSlotJobs()[worst], AssignMusicians::kJobWrite);
    EXPECT_EQ(Screen()->GetSlotJobs()[best], 0u);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
