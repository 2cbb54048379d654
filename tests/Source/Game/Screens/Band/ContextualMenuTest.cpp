// The contextual menu over the hub, the real model and the bundle's
// "ContextualMenu" screen, with its three options.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Screens/Band/ContextualMenuOptions.h"
#include "Source/Game/Screens/Hub/HubStudioLink.h"
#include "Source/Game/Screens/Hub/PendingScreen.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "tests/Source/Game/ModelSaveHost.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kPanel = "ContextualMenu.ContextualScreen.Menu";

std::string OptionPath(const char* name) {
    return std::string(kPanel) + "." + name;
}

// ---- layout ----

TEST(ContextualMenuLayout, SideFollowsTheEdgeThePanelWouldCross) {
    struct Case {
        float x;
        ContextMenuLayout layout;
    };
    // Panel 240 wide on a 960 screen.
    const Case cases[] = {
        {900.0f, ContextMenuLayout::CrossesRight}, {840.0f, ContextMenuLayout::Fits},
        {480.0f, ContextMenuLayout::Fits},         {120.0f, ContextMenuLayout::Fits},
        {119.0f, ContextMenuLayout::CrossesLeft},  {0.0f, ContextMenuLayout::CrossesLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ContextualMenu::ChooseLayout(c.x, 240.0f, 960.0f), c.layout);
    }
}

TEST(ContextualMenuLayout, CentreFromTheViewOriginHalvedOnSmallScreens) {
    const float rect[4] = {100.0f, 200.0f, 300.0f, 600.0f};
    const Gantry::Vector2 origin{20.0f, 40.0f};
    Gantry::Vector2 p = ContextualMenu::AnchorFor(rect, origin, 0.6f);
    EXPECT_FLOAT_EQ(p.x, 180.0f);
    EXPECT_FLOAT_EQ(p.y, 360.0f);
    p = ContextualMenu::AnchorFor(rect, origin, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 90.0f);
    EXPECT_FLOAT_EQ(p.y, 180.0f);
}

TEST(ContextualMenuLayout, PositionAnimationsForOneTwoAndThreeOptions) {
    using L = ContextMenuLayout;
    struct Case {
        L layout;
        size_t count;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {L::CrossesRight, 1, "Left", nullptr},
        {L::CrossesLeft, 1, "Right", nullptr},
        {L::Fits, 1, "Left", nullptr},
        {L::CrossesRight, 2, "FarLeft2", "Left"},
        {L::CrossesLeft, 2, "Right", "FarRight2"},
        {L::Fits, 3, "Left", "Right2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.layout)) + " x" + std::to_string(c.count));
        const char* first = ContextualMenu::PositionAnimation(c.layout, c.count, 0);
        const char* second = ContextualMenu::PositionAnimation(c.layout, c.count, 1);
        EXPECT_STREQ(first, c.first);
        EXPECT_STREQ(second, c.second);
        EXPECT_EQ(ContextualMenu::PositionAnimation(c.layout, c.count, 2), nullptr);
    }
}

// ---- over the hub ----

class RecordingMenuStudio : public NullMenuStudio {
public:
    void HideSlotHighlight() override { ++highlightHides; }
    void ShowBark(const std::string& text, MusicianHandle*) override { barks.push_back(text); }
    MusicianHandle* FindMusicianAt(int32_t, int32_t, float rect[4]) override {
        for (int i = 0; i < 4; ++i) rect[i] = kRect[i];
        return hit;
    }
    static constexpr float kRect[4] = {400.0f, 200.0f, 560.0f, 400.0f};
    int highlightHides = 0;
    std::vector<std::string> barks;
    MusicianHandle* hit = nullptr;
};

class ContextMenu : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        StartHub();
        FormBand();
        menu = &PlugContextualMenu(&room);
        member = model->GetBand().front();
        ASSERT_NE(member->GetRecord(), nullptr);
        server->SetStat("inspirado", BalanceSettings::GetInstance()->soloInspiradoCost);
    }

    // Tutorial step, band phase and the member's activity.
    void Set(int32_t step, uint32_t phase, uint32_t state, float energy = 3.0f) {
        server->SetStat("tutorial", step);
        model->SetPhase(phase);
        member->stateCode = state;
        member->GetRecord()->energy = energy;
    }

    std::string Offered() {
        std::string offered;
        for (const char* name : {"Drink", "Solo", "Train"}) {
            if (IsEnabled(OptionPath(name))) offered += name;
        }
        return offered;
    }

    void Open() { menu->OpenFor(member, RecordingMenuStudio::kRect); }

    ComponentButtonPush* Button(const char* name) {
        Gantry::Component* c = Find(OptionPath(name) + ".button");
        return c != nullptr && c->IsA(ComponentButtonPush::StaticTypeInfo().typeId)
                   ? static_cast<ComponentButtonPush*>(c)
                   : nullptr;
    }

    // The options the menu shows now, each with where it stands.
    std::vector<std::pair<const char*, Gantry::UIRect>> ShownOptions() {
        std::vector<std::pair<const char*, Gantry::UIRect>> shown;
        for (const char* name : {"Drink", "Solo", "Train"}) {
            ComponentButtonPush* button = Button(name);
            if (button != nullptr && button->IsActive()) shown.emplace_back(name, button->GetWorldBounds());
        }
        return shown;
    }

    RecordingMenuStudio room;
    ContextualMenu* menu = nullptr;
    MusicianHandle* member = nullptr;
};

TEST_F(ContextMenu, OptionsFollowTutorialPhaseAndActivity) {
    struct Case {
        int32_t step;
        uint32_t phase;
        uint32_t state;
        float energy;
        const char* offered;
    };
    const Case cases[] = {
        {4, kPhaseRecording, kRoleSinger, 3.0f, ""},
        {5, kPhaseRecording, kRoleSinger, 3.0f, "Solo"},
        {5, kPhaseRecording, kRoleSinger, 0.0f, ""},  // the first solo needs energy
        {10, kPhaseRecording, kRoleGuitar, 3.0f, "Solo"},
        {11, kPhaseRecording, kRoleGuitar, 3.0f, "DrinkSolo"},
        {12, kPhaseRecording, kRoleGuitar, 3.0f, "DrinkSolo"},  // playing a part: no training
        {12, kPhaseRecording, kRoleRecSpa, 3.0f, "DrinkTrain"},
        {12, kPhaseIdle, kRoleIdle, 3.0f, "DrinkTrain"},
        {12, kPhaseWriting, kRolePractice, 3.0f, "DrinkTrain"},
        {12, kPhaseWriting, kRoleWrite, 3.0f, "Drink"},
        {12, kPhaseSongSettings, kRoleIdle, 3.0f, "Drink"},
        {11, kPhaseIdle, kRoleIdle, 3.0f, "Drink"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " phase " + std::to_string(c.phase) + " state " +
                     std::to_string(c.state));
        Set(c.step, c.phase, c.state, c.energy);
        menu->FadeOut();
        Open();
        EXPECT_EQ(menu->IsOpen(), std::string(c.offered) != "");
        if (menu->IsOpen()) {
            EXPECT_EQ(Offered(), c.offered);
        }
    }
}

TEST_F(ContextMenu, SoloNeedsTheInspiradoItCosts) {
    const int32_t cost = BalanceSettings::GetInstance()->soloInspiradoCost;
    Set(12, kPhaseRecording, kRoleSinger);
    SoloContextOption solo(*menu);
    server->SetStat("inspirado", cost);
    EXPECT_EQ(solo.IsAvailable(member), 1);
    server->SetStat("inspirado", cost - 1);
    EXPECT_EQ(solo.IsAvailable(member), 0);
}

// A musician who already soloed in this song is not offered another solo;
// the others still are.
TEST_F(ContextMenu, SoloSkipsAMusicianWhoSoloedInTheSong) {
    model->AddSong(BandModel::SongCompletion());
    ASSERT_NE(model->GetCurrentSong(), nullptr);
    Set(12, kPhaseRecording, kRoleSinger);
    MusicianHandle* other = model->GetBand().back();
    ASSERT_NE(other, member);
    other->stateCode = kRoleGuitar;
    SoloContextOption solo(*menu);
    EXPECT_EQ(solo.IsAvailable(member), 1);
    SongSolo played;
    played.musician = member->name;
    played.flagA = 1;
    model->RecordSolo(played);
    EXPECT_EQ(solo.IsAvailable(member), 0);
    EXPECT_EQ(solo.IsAvailable(other), 1);
}

// A tap on a musician in the studio opens the menu through the hub with that
// musician's options; a tap on one with nothing to offer opens nothing.
TEST_F(ContextMenu, ATapInTheStudioOpensTheMenuForThatMusician) {
    Gantry::SmartPtr<StudioScene> scene = new StudioScene();
    HubStudioLink link(*hub);
    link.SetScene(scene.Get());
    MusicianHandle* other = model->GetBand().back();
    ASSERT_NE(other, member);

    Set(12, kPhaseWriting, kRoleWrite);
    scene->musicianTapped.Raise(nullptr, member);
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(Offered(), "Drink");
    EXPECT_EQ(hub->GetContextMusician(), member);

    other->stateCode = kRolePractice;
    scene->musicianTapped.Raise(nullptr, other);
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->GetMusician(), other);
    EXPECT_EQ(Offered(), "DrinkTrain");

    hub->CloseContextualMenuIfOpen();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(menu->IsShowing());
    server->SetStat("tutorial", 4);
    scene->musicianTapped.Raise(nullptr, member);
    EXPECT_FALSE(menu->IsOpen());

    link.SetScene(nullptr);
    server->SetStat("tutorial", 12);
    scene->musicianTapped.Raise(nullptr, member);
    EXPECT_FALSE(menu->IsOpen()) << "a link let go of the room still opened the menu";
}

TEST_F(ContextMenu, OpeningShowsNameAndPlaysTheSideAnimations) {
    Set(12, kPhaseIdle, kRoleIdle);
    Open();
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_TRUE(menu->IsShowing());
    EXPECT_EQ(menu->GetLayout(), ContextMenuLayout::Fits);
    EXPECT_TRUE(IsPlaying(OptionPath("Drink"), "Left"));
    EXPECT_TRUE(IsPlaying(OptionPath("Train"), "Right2"));
    EXPECT_TRUE(IsPlaying("ContextualMenu", "FadeIn"));
    EXPECT_FALSE(Text(std::string(kPanel) + ".MusicianName").empty());
    EXPECT_EQ(Text(OptionPath("Train") + ".button.text"), "TRAIN");
    ASSERT_FALSE(audio.sounds.empty());
    EXPECT_STREQ(AudioManager::SoundEventName(audio.sounds.back().id), "character_tap");
    EXPECT_EQ(audio.sounds.back().limit, -1);
}

TEST_F(ContextMenu, PanelIsClampedBelowTheHud) {
    Set(12, kPhaseIdle, kRoleIdle);
    const float low[4] = {400.0f, 900.0f, 560.0f, 1100.0f};
    menu->OpenFor(member, low);
    Gantry::Component* panel = Find(kPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->FindProperty<Gantry::Vector3>("position")->GetValue().y, ContextualMenu::kMaxPanelY);
}

// A musician low in the room: the options open above the hub's bottom row,
// never over its record button.
TEST_F(ContextMenu, OptionsOfALowMusicianLeaveTheRecordButtonClear) {
    Set(12, kPhaseIdle, kRoleIdle);
    const float lowLeft[4] = {150.0f, 900.0f, 250.0f, 1100.0f};
    menu->OpenFor(member, lowLeft);
    ASSERT_TRUE(menu->IsOpen());
    StepFrames(60);
    Gantry::Component* record = Find(".mainscreen@GameControls.RecordSongButtonSlot@RecordButton");
    ASSERT_NE(record, nullptr);
    const Gantry::UIRect r = record->GetWorldBounds();
    const auto shown = ShownOptions();
    for (const auto& [name, o] : shown) {
        EXPECT_TRUE(o.x1 <= r.x0 || r.x1 <= o.x0 || o.y1 <= r.y0 || r.y1 <= o.y0)
            << name << " (" << o.x0 << "," << o.y0 << ")-(" << o.x1 << "," << o.y1
            << ") covers the record button (" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
    }
    EXPECT_FALSE(shown.empty());
}

// Wherever across the room the musician stands, every option the menu
// offers comes to rest inside the window: the side the options open on
// follows the panel's width, which spans them. (Tapped in the spa, right of
// the room's middle, the menu opened on both sides and TRAIN stood past the
// window's right edge.)
TEST_F(ContextMenu, EveryOptionOpensInsideTheWindowWhereverTheMusicianStands) {
    Set(12, kPhaseIdle, kRoleIdle);
    const float screenWidth = Gantry::UIManager::GetInstance().GetScreenSize().x;
    ASSERT_GT(screenWidth, 0.0f);
    for (float x = 0.0f; x <= screenWidth; x += 10.0f) {
        SCOPED_TRACE("musician's middle at " + std::to_string(x));
        const float rect[4] = {x - 20.0f, 430.0f, x + 20.0f, 490.0f};
        menu->OpenFor(member, rect);
        ASSERT_TRUE(menu->IsOpen());
        StepFrames(30);
        const auto shown = ShownOptions();
        for (const auto& [name, o] : shown) {
            EXPECT_GE(o.x0, 0.0f) << name << " runs past the left edge";
            EXPECT_LE(o.x1, screenWidth) << name << " runs past the right edge";
        }
        EXPECT_EQ(shown.size(), 2u) << "DRINK and TRAIN for a resting musician";
        menu->FadeOut();
        StepFrames(30);
    }
}

// The hub's reset closes the menu from outside: nothing of it stays drawn.
TEST_F(ContextMenu, AResetLeavesNoMenuDrawn) {
    hub->GetChild(HubChild::Start)->Close();
    Set(12, kPhaseIdle, kRoleIdle, GetMaxMusicianEnergy());
    Open();
    StepFrames(30);
    ASSERT_TRUE(IsEnabled("ContextualMenu"));
    hub->ResetHub();
    StepFrames(30);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(IsEnabled("ContextualMenu")) << "the menu is still drawn after the reset";
}

// A load closes the menu from outside, through the hub's reset: the
// highlight goes, and a tap where its options stood acts for no musician of
// the game that was left.
TEST_F(ContextMenu, ATapWhereTheMenuStoodBeforeALoadActsForNoOne) {
    GameTesting::ModelSaveHost host;
    GameServices::SetSaveHost(&host);
    hub->GetChild(HubChild::Start)->Close();
    server->SetStat("energy_drinks", 3);
    server->SaveAs(LocalScriptServer::SaveSlotFileName(2).c_str());
    server->GetPlayer().saveFileName.clear();
    Set(12, kPhaseIdle, kRoleIdle, 1.0f);
    Open();
    StepFrames(30);
    ASSERT_TRUE(IsEnabled(OptionPath("Drink")));
    const int hides = room.highlightHides;
    model->LoadGame(2, 0);
    GameServices::SetSaveHost(nullptr);
    StepFrames(30);
    EXPECT_GT(room.highlightHides, hides);
    const int32_t drinks = server->GetStat("energy_drinks");
    Press(OptionPath("Drink") + ".button");
    StepFrames(5);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(server->GetStat("energy_drinks"), drinks) << "a drink was given from the closed menu";
    EXPECT_FALSE(hub->GetChild(HubChild::Shop)->IsOpen()) << "the closed menu opened the store";
}

// A second opening within five seconds: the first timeout finds a newer id.
TEST_F(ContextMenu, OnlyTheLatestOpeningsTimeoutCloses) {
    Set(12, kPhaseIdle, kRoleIdle);
    Open();
    for (int i = 0; i < 180; ++i) Step();  // 3 s
    Open();
    ASSERT_TRUE(menu->IsOpen());
    for (int i = 0; i < 150; ++i) Step();  // the first's 5 s have passed
    EXPECT_TRUE(menu->IsOpen());
    for (int i = 0; i < 160; ++i) Step();  // the second's 5 s have passed
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->GetPendingTimeoutCount(), 0u);
    EXPECT_GE(room.highlightHides, 1);
}

TEST_F(ContextMenu, TimeoutIdsWrapAtTenThousand) {
    Set(12, kPhaseIdle, kRoleIdle);
    for (int i = 0; i < ContextualMenu::kTimeoutIdWrap - 1; ++i) menu->OnOpened();
    EXPECT_EQ(menu->GetTimeoutId(), 9999);
    menu->OnOpened();
    EXPECT_EQ(menu->GetTimeoutId(), 0);
}

// Full energy: the bubble, once, however quickly the player pushes twice.
TEST_F(ContextMenu, TwoQuickPushesRunOneAction) {
    Set(12, kPhaseIdle, kRoleIdle, GetMaxMusicianEnergy());
    Open();
    ComponentButtonPush* drink = Button("Drink");
    ASSERT_NE(drink, nullptr);
    menu->OnOptionPushed(drink);
    menu->OnOptionPushed(drink);
    ASSERT_EQ(room.barks.size(), 1u);
    EXPECT_EQ(room.barks[0], "*" + std::string(DrinkContextOption::kFullEnergyBark));
    EXPECT_EQ(CountScript("energy_drink"), 0);
    EXPECT_FALSE(menu->IsOpen());
}

// The push counts as done once the action has run and the menu has faded:
// an action that pushes again runs again.
TEST_F(ContextMenu, APushIsDoneOnlyAfterItsActionAndTheFade) {
    class Reentrant : public ContextOption {
    public:
        int32_t IsAvailable(MusicianHandle*) override { return 1; }
        int32_t IsEnabled(MusicianHandle*) override { return 1; }
        std::string GetLabel(MusicianHandle*) override { return "AGAIN"; }
        std::string GetIcon(MusicianHandle*) override { return ""; }
        void OnSelected(MusicianHandle*) override {
            if (++selections == 1) menu->OnOptionPushed(button);
        }
        std::string GetPlusIcon() override { return ""; }
        int32_t ShowsPlus() override { return 0; }
        ContextPlusStore GetPlusStoreKind() override { return ContextPlusStore{}; }
        int32_t IsInputEnabled(MusicianHandle*) override { return 1; }
        ContextualMenu* menu = nullptr;
        ComponentButtonPush* button = nullptr;
        int selections = 0;
    } again;
    Set(12, kPhaseIdle, kRoleIdle);
    again.menu = menu;
    menu->AddOption("Again", &again);
    again.button = Button("Again");
    ASSERT_NE(again.button, nullptr);
    Open();
    menu->OnOptionPushed(again.button);
    EXPECT_EQ(again.selections, 2);
    EXPECT_FALSE(menu->IsOpen());
    menu->OnOptionPushed(again.button);
    EXPECT_EQ(again.selections, 2) << "pushed once the menu has closed";
}

// A player's tap on an option reaches it once the options have slid out.
TEST_F(ContextMenu, ATapOnAnOptionRunsIt) {
    hub->GetChild(HubChild::Start)->Close();
    Set(12, kPhaseIdle, kRoleIdle, GetMaxMusicianEnergy());
    Open();
    StepFrames(30);
    const std::string drink = OptionPath("Drink") + ".button";
    ASSERT_TRUE(Press(drink)) << ExplainTouch(drink);
    ASSERT_EQ(room.barks.size(), 1u) << ExplainTouch(drink);
    EXPECT_EQ(room.barks[0], "*" + std::string(DrinkContextOption::kFullEnergyBark));
}

// However the menu closes through its fade, the controller is closed at once
// and the screen fades to nothing: it stays loaded, switched on, under the
// screens that come after (the challenge a SOLO opens among them).
TEST_F(ContextMenu, AClosedMenuFadesAway) {
    hub->GetChild(HubChild::Start)->Close();
    const std::string drink = OptionPath("Drink") + ".button";
    enum class Closing { ByOption, ByTimeout, ByTheScreenItOpens };
    for (const Closing closing : {Closing::ByOption, Closing::ByTimeout, Closing::ByTheScreenItOpens}) {
        SCOPED_TRACE(static_cast<int>(closing));
        room.barks.clear();
        Set(12, kPhaseIdle, kRoleIdle, GetMaxMusicianEnergy());
        Open();
        StepFrames(30);
        switch (closing) {
            case Closing::ByOption:
                ASSERT_TRUE(Press(drink)) << ExplainTouch(drink);
                ASSERT_EQ(room.barks.size(), 1u);
                room.barks.clear();
                break;
            case Closing::ByTimeout:
                // Just past the five seconds: the fade has begun.
                StepFrames(static_cast<int>(ContextualMenu::kTimeoutSeconds * 60.0f) - 30 + 3);
                break;
            case Closing::ByTheScreenItOpens:
                menu->OnOptionPushed(Button("Train"));
                ASSERT_TRUE(hub->GetChild(HubChild::Training)->IsOpen());
                break;
        }
        EXPECT_FALSE(menu->IsOpen());
        EXPECT_FALSE(menu->IsShowing());
        EXPECT_TRUE(IsPlaying("ContextualMenu.ContextualScreen", "FadeOut"));
        StepFrames(30);
        EXPECT_TRUE(IsEnabled("ContextualMenu")) << "the fade switched the screen off";
        EXPECT_EQ(Find("ContextualMenu.ContextualScreen")->GetWorldColour().a, 0)
            << "the menu is still seen after its fade";
        if (closing == Closing::ByTheScreenItOpens) hub->GetChild(HubChild::Training)->RequestClose();
    }
    // Opened again, it shows again.
    Open();
    StepFrames(30);
    EXPECT_TRUE(IsEnabled("ContextualMenu"));
    EXPECT_TRUE(menu->IsShowing());
}

// Faded, by its timeout or by an option, the menu is closed: a tap where its
// options stood runs none of them, and the faded options do not take it
// from the room under them. Opened again, they take taps again.
TEST_F(ContextMenu, ATapWhereAFadedMenuStoodRunsNoOption) {
    hub->GetChild(HubChild::Start)->Close();
    server->SetStat("energy_drinks", 3);  // no store page over the room
    const std::string drink = OptionPath("Drink") + ".button";
    for (const bool byTimeout : {true, false}) {
        SCOPED_TRACE(byTimeout ? "timed out" : "after an option");
        Set(12, kPhaseIdle, kRoleIdle, GetMaxMusicianEnergy());
        Open();
        if (byTimeout) {
            StepFrames(static_cast<int>(ContextualMenu::kTimeoutSeconds * 60.0f) + 30);
        } else {
            StepFrames(30);
            ASSERT_TRUE(Press(drink)) << ExplainTouch(drink);
            StepFrames(30);
        }
        ASSERT_FALSE(menu->IsOpen());
        room.barks.clear();
        EXPECT_FALSE(Find(drink)->IsInputEligible()) << "the faded DRINK takes touches";
        Press(drink);
        StepFrames(5);
        EXPECT_TRUE(room.barks.empty()) << "the closed menu's DRINK ran";
        EXPECT_FALSE(menu->IsOpen());
    }
    Open();
    StepFrames(30);
    EXPECT_TRUE(Find(drink)->IsInputEligible());
    EXPECT_TRUE(Press(drink)) << ExplainTouch(drink);
    EXPECT_EQ(room.barks.size(), 1u);
}

// While the first solo waits for the player, its prompt comes back every 20 s
// the band is held by that prompt alone. The open menu holds the band too, so
// the prompt never comes over it; and once the menu has timed out, nothing of
// it is seen under the prompt (a timed-out menu once stayed drawn, and the
// prompt came back over what looked like an open menu, hiding its SOLO).
class ContextMenuSoloPromptWatch : public GameEventListener {
public:
    void OnGameEvent(const GameEvent*) override {
        ++posts;
        Gantry::Component* screen =
            Gantry::UIManager::GetInstance().FindComponent(".ContextualMenu.ContextualScreen");
        if (ContextualMenu::Instance().IsOpen()) ++overOpenMenu;
        if (screen != nullptr && screen->IsActive() && screen->GetWorldColour().a > 0) ++overDrawnMenu;
    }
    int posts = 0;
    int overOpenMenu = 0;
    int overDrawnMenu = 0;
};

TEST_F(ContextMenu, TheSoloPromptNeverComesBackOverTheMenu) {
    hub->GetChild(HubChild::Start)->Close();
    // The second song's recording, held for the first solo.
    Set(5, kPhaseRecording, kRoleSinger);
    model->Pause(kPauseSoloPrompt);
    ContextMenuSoloPromptWatch watch;
    EventBus::GetInstance()->AddListener(&watch, "FirstSoloPrompt");
    Open();
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(model->GetPauseReasons(), kPauseSoloPrompt | kPauseContextMenu);
    // The menu's five seconds, then the prompt's twenty, and a little more.
    StepFrames(27 * 60);
    EventBus::GetInstance()->RemoveListener(&watch);
    EXPECT_EQ(watch.posts, 1);
    EXPECT_EQ(watch.overOpenMenu, 0);
    EXPECT_EQ(watch.overDrawnMenu, 0) << "the prompt came back over a menu still drawn";
}

// A musician at full energy needs no drink, except in the tutorial step
// that teaches drinking.
TEST_F(ContextMenu, AtFullEnergyDrinkBarksExceptAtTheDrinkTutorialStep) {
    server->SetStat("energy_drinks", 2);
    hub->GetCounters().OnCountersChanged(0, false);
    DrinkContextOption drink(*menu);
    for (int32_t step : {12, 11}) {
        SCOPED_TRACE(step);
        room.barks.clear();
        scripts.clear();
        Set(step, kPhaseIdle, kRoleIdle, GetMaxMusicianEnergy());
        drink.OnSelected(member);
        EXPECT_EQ(room.barks.size(), step == 11 ? 0u : 1u);
        EXPECT_EQ(CountScript("energy_drink"), step == 11 ? 1 : 0);
    }
}

TEST_F(ContextMenu, WithoutDrinksTheStoreOpensOnce) {
    server->SetStat("energy_drinks", 0);
    Set(12, kPhaseIdle, kRoleIdle, 1.0f);
    Open();
    ASSERT_NE(Button("Drink"), nullptr);
    EXPECT_TRUE(IsEnabled(OptionPath("Drink") + ".button.plus"));
    menu->OnOptionPushed(Button("Drink"));
    auto* shop = dynamic_cast<PendingScreen*>(hub->GetChild(HubChild::Shop));
    if (shop != nullptr) {
        EXPECT_EQ(shop->GetOpenCount(), 1);
    } else {
        EXPECT_TRUE(hub->GetChild(HubChild::Shop)->IsOpen());
    }
    EXPECT_EQ(CountScript("energy_drink"), 0);
    EXPECT_TRUE(room.barks.empty());
}

TEST_F(ContextMenu, TrainPushesTheTrainingScreenUnlessItIsOpen) {
    Set(12, kPhaseIdle, kRoleIdle);
    Open();
    menu->OnOptionPushed(Button("Train"));
    UIController* training = hub->GetChild(HubChild::Training);
    ASSERT_NE(training, nullptr);
    EXPECT_TRUE(training->IsOpen());
    EXPECT_FALSE(menu->IsOpen());
}

// A touch that began on an option and ends on another musician reopens the
// menu for that one; ending on nobody closes it.
TEST_F(ContextMenu, ReleaseOnAnotherMusicianReopensForIt) {
    Set(12, kPhaseIdle, kRoleIdle);
    MusicianHandle* other = model->GetBand().back();
    ASSERT_NE(other, member);
    other->stateCode = kRoleIdle;
    Open();
    bool handled = false;
    room.hit = other;
    menu->OnOptionReleasedOutside(Button("Drink"), {0.0f, 0.0f}, handled);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->GetMusician(), other);
    room.hit = nullptr;
    menu->OnOptionReleasedOutside(Button("Drink"), {0.0f, 0.0f}, handled);
    EXPECT_FALSE(menu->IsOpen());
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
