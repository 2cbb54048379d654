// The main hub over its two screen files, the real model and rules back end.
#include <gtest/gtest.h>

#include <algorithm>

#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/PendingScreen.h"
#include "Source/Game/Screens/Hub/RoyaltiesPopup.h"
#include "engine/ui/Component.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

using Hub = ScreenHarness;

TEST_F(Hub, NewGameBuildsOnItsScreensWithTheStartScreenFirst) {
    MainGameScreen& h = StartHub();
    ASSERT_NE(Find(".PlayerAttributes"), nullptr);
    ASSERT_NE(Find(".mainscreen"), nullptr);
    ASSERT_EQ(h.GetChildren().size(), 1u);
    EXPECT_EQ(h.GetChildren()[0], h.GetChild(HubChild::Start));
    EXPECT_TRUE(h.IsStartScreenOpen());
    EXPECT_EQ(model->GetPauseReasons(), static_cast<uint32_t>(kPauseScreen));
    EXPECT_EQ(namedEvents, std::vector<std::string>{"OnMainMenu"});
    // The HUD stays hidden until a band and the studio are there.
    EXPECT_FALSE(IsEnabled(".mainscreen"));
    EXPECT_FALSE(IsEnabled(".PlayerAttributes.BucketsContainer"));
    EXPECT_EQ(CountMissingComponentPaths(), 0u) << (log.empty() ? "" : log.front());
    // Roots without their leading dot resolve like the dotted forms.
    ASSERT_NE(Find(".mainscreen.Blackout"), nullptr);
    EXPECT_EQ(Find("mainscreen.Blackout"), Find(".mainscreen.Blackout"));
    EXPECT_EQ(Find("PlayerAttributes"), Find(".PlayerAttributes"));
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting

namespace Tunemoor::ScreenTesting {

namespace {

class HubOpen : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        StartHub();
        hub->GetChild(HubChild::Start)->Close();
        // A stand-in screen under the hint controller's id; the hub's own hint
        // queue stays unplugged.
        hub->SetUnownedControllers(&contextMenu, nullptr);
        ASSERT_TRUE(FormBandAndWaitForHud());
        audio.music.clear();
        scripts.clear();
        ASSERT_EQ(model->GetPauseReasons(), 0u);
    }
    std::string ControlsState() const {
        Gantry::Component* controls = Find(".mainscreen@GameControls");
        return controls ? controls->FindProperty<Gantry::AsciiString>("comment")->GetValue().CStr() : "?";
    }
    PendingScreen contextMenu{kScreenContextualMenu, "ContextualMenu"};
    PendingScreen hintController{kScreenHintController, "HintController"};
};

TEST_F(Hub, HudEntranceWaitsForABandAndTheStudioThenPlaysOnce) {
    StartHub();
    StepFrames(3);
    EXPECT_TRUE(hub->IsHudEntrancePending());
    FormBand();
    Step();
    EXPECT_FALSE(hub->IsHudEntrancePending());
    EXPECT_TRUE(IsEnabled(".mainscreen"));
    EXPECT_TRUE(IsPlaying(".mainscreen@GameControls", "slideIn"));
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen@GameControls", "slideIn"));
    Step();
    EXPECT_FALSE(IsPlaying(".mainscreen@GameControls", "slideIn"));
}

// The start screen closing over a hub not shown yet (a returning band's,
// before its entrance) brings the HUD back: the room under the blackout
// the start screen brought must be uncovered once the hub shows.
TEST_F(Hub, TheStartScreenClosingBeforeTheEntranceLeavesTheRoomUncovered) {
    StartHub();
    StepFrames(3);
    ASSERT_FALSE(Find(".mainscreen")->IsActive());
    ASSERT_TRUE(IsEnabled(".mainscreen.Blackout"));
    UIController* start = hub->GetChild(HubChild::Start);
    start->Close();
    ASSERT_TRUE(StepUntilClosed(start));
    FormBand();
    StepFrames(60);
    ASSERT_TRUE(Find(".mainscreen")->IsActive());
    Gantry::Component* blackout = Find(".mainscreen.Blackout");
    EXPECT_FALSE(blackout->IsActive() && blackout->FindProperty<Gantry::Colour>("colour")->GetValue().a > 0)
        << "the room stays dimmed with nothing over it";
}

// Every child the hub opens, by screen id: the pause reason it holds, the
// HUD and music while it is open, and all of it undone when it closes.
TEST_F(HubOpen, EveryScreenIdPausesSwitchesAndHidesByItsBits) {
    struct Case {
        UIController* child;
        uint32_t reason;
    };
    std::vector<Case> cases;
    for (size_t i = 0; i < kHubChildCount; ++i) {
        UIController* child = hub->GetChild(static_cast<HubChild>(i));
        cases.push_back({child, PauseReasonForScreen(child->GetScreenIdCode())});
    }
    cases.push_back({&contextMenu, kPauseContextMenu});
    cases.push_back({&hintController, kPauseHint});
    // A royalties collection of nothing closes as it opens; its introduction stays.
    if (auto* royalties = dynamic_cast<RoyaltiesPopup*>(hub->GetChild(HubChild::RoyaltiesPopup)))
        royalties->SetIntroMode(true);
    const std::map<uint32_t, uint32_t> expectedReasons = {{kScreenContextualMenu, 4}, {kScreenBandManager, 2},
                                                          {kScreenAccounts, 2},       {kScreenChallenge, 64},
                                                          {kScreenHintController, 8}, {kScreenShop, 32},
                                                          {kScreenSongCharts, 1024},  {kScreenTraining, 1}};
    for (const Case& c : cases) {
        const uint32_t id = c.child->GetScreenIdCode();
        SCOPED_TRACE(testing::Message() << "screen id 0x" << std::hex << id);
        auto known = expectedReasons.find(id);
        EXPECT_EQ(c.reason, known != expectedReasons.end() ? known->second : 1u);
        audio.music.clear();
        hub->OpenChild(c.child);
        ASSERT_TRUE(c.child->IsOpen());
        EXPECT_EQ(model->GetPauseReasons(), c.reason);
        EXPECT_EQ(model->GetOpenScreens(), c.reason);
        // The song results cut to the studio music themselves; the title
        // screen starts its own music.
        const std::vector<std::string> own = id == kScreenSongComplete
                                                 ? std::vector<std::string>{"studio now"}
                                             : id == kScreenStart ? std::vector<std::string>{"frontend"}
                                                                  : std::vector<std::string>{};
        EXPECT_EQ(audio.music, (id & kScreenMenuMusic) ? std::vector<std::string>{"menu"} : own);
        EXPECT_EQ(IsEnabled(".mainscreen@GameControls"), (id & kScreenDisablesHud) == 0);
        EXPECT_EQ(IsEnabled(".PlayerAttributes.BucketsContainer"), (id & kScreenDisablesHud) == 0);
        // The award popup and the quests screen bring up the blackout
        // themselves, and the HUD back on closing.
        const bool hides = (id & kScreenHidesHud) != 0 || id == kScreenAwardPopup || id == kScreenQuests;
        EXPECT_EQ(IsPlaying(".mainscreen.Blackout", "fadeInBlackout"), hides && id != kScreenSongCharts);
        EXPECT_EQ(IsPlaying(".mainscreen.Blackout", "fadeOutBlackout"), id == kScreenSongCharts);
        EXPECT_EQ(ControlsState(), hides ? "hiding" : "");

        audio.music.clear();
        c.child->Close();
        // Popups slide out before they leave the hub.
        ASSERT_TRUE(StepUntilClosed(c.child));
        // The song flow moves on from these two (the song-flow tests follow
        // it); here only what their closing undoes counts.
        const bool followsUp = id == kScreenSongSettings || id == kScreenSongComplete;
        if (followsUp) {
            hub->CloseAllChildren();
            // The charts after the results hide before they leave.
            ASSERT_TRUE(StepUntilClosed(hub->GetChild(HubChild::SongCharts)));
        }
        EXPECT_EQ(model->GetPauseReasons(), 0u);
        EXPECT_EQ(model->GetOpenScreens(), 0u);
        EXPECT_TRUE(IsEnabled(".mainscreen@GameControls"));
        if (id & kScreenMenuMusic) {
            ASSERT_FALSE(audio.music.empty());
            EXPECT_EQ(audio.music.front(), "studio");
        }
        // Everything but the song settings (which keeps its blackout for the song) brings the HUD back.
        if (!followsUp) {
            EXPECT_EQ(IsPlaying(".mainscreen@GameControls", "slideIn"), hides);
        }
        StepFrames(20);
    }
}

// A closing child lifts its own reason, even while another open child holds
// the same one; the second close then finds the reason already lifted.
TEST_F(HubOpen, AClosingScreenLiftsItsReasonEvenWhileAnotherHoldsIt) {
    UIController* training = hub->GetChild(HubChild::Training);
    UIController* info = hub->GetChild(HubChild::Info);
    hub->OpenChild(training);
    hub->OpenChild(info);
    EXPECT_EQ(CountScript("pause_game"), 1);
    training->Close();
    EXPECT_EQ(model->GetPauseReasons(), 0u);
    EXPECT_EQ(model->GetOpenScreens(), 0u);
    EXPECT_EQ(CountScript("unpause_game"), 1);
    info->Close();
    EXPECT_EQ(model->GetPauseReasons(), 0u);
    EXPECT_EQ(CountScript("unpause_game"), 1);
}

// Every opening closes the musician menu first, the menu's own included: a
// second push of the open menu opens it afresh. Its mark in the room stays
// when it closes; the song's completion takes it down.
TEST_F(HubOpen, OpeningClosesTheMenuFirstAndItsMarkOutlivesIt) {
    hub->OpenChild(&contextMenu);
    ASSERT_TRUE(contextMenu.IsOpen());
    EXPECT_TRUE(studio.menuMark);
    hub->OpenChild(&contextMenu);
    EXPECT_TRUE(contextMenu.IsOpen());
    EXPECT_EQ(contextMenu.GetOpenCount(), 2);
    EXPECT_EQ(std::count(hub->GetChildren().begin(), hub->GetChildren().end(), &contextMenu), 1);

    UIController* training = hub->GetChild(HubChild::Training);
    hub->OpenChild(training);
    EXPECT_FALSE(contextMenu.IsOpen());
    EXPECT_TRUE(studio.menuMark);
    training->Close();
    ASSERT_TRUE(StepUntilClosed(training));
    EXPECT_EQ(model->GetPauseReasons(), 0u);
}

TEST_F(HubOpen, PendingPopupsOpenOneAtATimeRetentionFirstInIdlePhases) {
    UIController* royalties = hub->GetChild(HubChild::RoyaltiesPopup);
    UIController* retention = hub->GetChild(HubChild::RetentionRewards);
    ASSERT_EQ(royalties->GetScreenIdCode(), retention->GetScreenIdCode());
    struct Case {
        uint32_t phase;
        bool opens;
    };
    const Case cases[] = {{kPhaseIdle, true},           {kPhaseWriting, true},   {kPhaseWritingDone, true},
                          {kPhaseRecording, true},      {kPhasePolishing, true}, {kPhaseAssignWriters, false},
                          {kPhaseRecordingDone, false}, {kPhaseSolo, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        // The introduction: a collection of nothing would close as it opens.
        if (auto* popup = dynamic_cast<RoyaltiesPopup*>(royalties)) popup->SetIntroMode(true);
        hub->PushChild(royalties);
        hub->PushChild(retention);
        hub->PushChild(royalties);
        EXPECT_EQ(hub->GetPendingPopups(), (std::vector<UIController*>{royalties, retention}));
        EXPECT_FALSE(royalties->IsOpen());
        model->SetPhase(c.phase);
        Step();
        if (!c.opens) {
            EXPECT_FALSE(hub->HasOpenChild());
            EXPECT_TRUE(hub->IsChildOpenOrQueued(retention));
            EXPECT_TRUE(server->IsTimersHeld()) << "the back end's timers ran on under a waiting popup";
            model->SetPhase(kPhaseIdle);
            Step();
        }
        EXPECT_TRUE(retention->IsOpen());
        EXPECT_FALSE(royalties->IsOpen());
        Step();
        EXPECT_FALSE(royalties->IsOpen()) << "a second popup opened over the first";
        retention->Close();
        ASSERT_TRUE(StepUntilClosed(retention));
        Step();
        EXPECT_TRUE(royalties->IsOpen());
        royalties->Close();
        ASSERT_TRUE(StepUntilClosed(royalties));
        Step();
        EXPECT_TRUE(hub->GetPendingPopups().empty());
        EXPECT_EQ(model->GetPauseReasons(), 0u);
    }
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
