// The first song of the tutorial over the real hub, screens, hints and back
// end: Billy's pointer at the record button, the song settings' hints, the
// writer hints on the assign screen and the charts hint of the results. Each
// hint is dismissed by its own button through the UI's touch routing; after
// each dismissal the popup must let go of the touches and of the model.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/Screens/Song/SongCharts.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kTutorialHintsRecordButton =
    ".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton";
constexpr const char* kTutorialHintsSettingsNext = ".SongSettings@FloatingContainer@NextButton";
constexpr const char* kHintRoot = "Hints";
constexpr const char* kHintPanel = "Hints.ScreenAnchor.AssBoxPanel";
constexpr const char* kTutorialHintsHintText = "Hints.ScreenAnchor.AssBoxPanel.HintText";
constexpr const char* kHintMain = "Hints.ScreenAnchor.AssBoxPanel.MainButton";
constexpr const char* kTutorialHintsResults = ".SongComplete.CenterAnchor@FloatingContainer";
constexpr const char* kPointingHand = ".AssignMusicians.CenterAnchor.FloatingContainer@PointingHand";
constexpr int kHandFrames = 30;
constexpr int32_t kTouchesEverywhere = -1;
constexpr float kScreenWidth = 960.0f;
constexpr float kScreenHeight = 640.0f;
constexpr int32_t kTutorialStart = 1;
constexpr int32_t kTutorialFirstSong = 3;

int TutorialHintsNoBonusPlace() {
    return 50;
}

class TutorialHints : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        SongCharts::ResetBonusPlaceForTests();
        SongCharts::SetRollForTests(&TutorialHintsNoBonusPlace);
        StartHub();
        UseTranslations();
        controller = &PlugHintController();
        hub->GetChild(HubChild::Start)->Close();
        ASSERT_TRUE(FormBandAndWaitForHud());
        model->RequestContentLists(BandModel::ListsCompletion());
        ASSERT_FALSE(model->GetGenres().empty());
        for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
        Listen(HintController::kDismissedEvent);
    }
    void TearDown() override {
        SongCharts::SetRollForTests(nullptr);
        ScreenHarness::TearDown();
    }

    UIController* Child(HubChild child) { return hub->GetChild(child); }
    AssignMusicians* Assign() { return dynamic_cast<AssignMusicians*>(Child(HubChild::AssignMusicians)); }

    // One frame as the game runs it, with the scene actions.
    void Frame(float dt = kFrame) {
        Step(dt);
        ActionManager::GetInstance().Update(dt);
    }
    bool StepUntil(const std::function<bool()>& done, const std::string& what, float dt = kFrame) {
        for (int i = 0; i < kStepCap * 4; ++i) {
            if (done()) return true;
            Frame(dt);
        }
        ADD_FAILURE() << what << " never came; " << Diagnose();
        return false;
    }
    // A second of frames: whatever slides in has arrived.
    void Settle() {
        for (int i = 0; i < 60; ++i) Frame();
    }

    std::string QueueNames() const {
        std::string names;
        for (const auto& hint : controller->GetQueue()) names += " " + hint->name;
        return names;
    }
    std::string Diagnose() const {
        return "queue [" + QueueNames() + " ], touch layer " +
               std::to_string(Gantry::UIManager::GetInstance().GetModalLayer()) + ", pause reasons " +
               std::to_string(model->GetPauseReasons()) + ", hint open " +
               std::to_string(controller->IsOpen()) + ", root " + std::to_string(IsEnabled(kHintRoot)) +
               ", panel " + std::to_string(IsEnabled(kHintPanel)) + ", text '" +
               Text(kTutorialHintsHintText) + "'";
    }

    // The main button has arrived on the screen (960 x 640) and stays there.
    bool MainButtonOnScreen() const {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(kHintMain));
        if (visual == nullptr || IsPlaying(kHintRoot, "slideIn") || IsPlaying(kHintPanel, "popText"))
            return false;
        const Gantry::UIRect bounds = visual->GetLocalBounds();
        const Gantry::Vector2 centre = visual->LocalToWorld(
            Gantry::Vector2{(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f});
        return centre.x >= 0.0f && centre.x <= kScreenWidth && centre.y >= 0.0f && centre.y <= kScreenHeight;
    }
    // The panel on show, slid in, with this text, its main button taking touches.
    bool HintShows(const std::string& key) {
        const std::string text = controller->ExpandTokens(TranslateHintText(key));
        return controller->IsOpen() && IsEnabled(kHintRoot) && IsEnabled(kHintPanel) &&
               Text(kTutorialHintsHintText) == text && MainButtonOnScreen() &&
               Gantry::UIManager::GetInstance().GetModalLayer() == HintController::kHintLayer;
    }
    // Waits for the hint, then presses its main button like a player.
    void Dismiss(const std::string& key) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(StepUntil([&] { return HintShows(key); }, "the hint " + key));
        Settle();
        ASSERT_TRUE(Press(kHintMain)) << ExplainTouch(kHintMain);
    }
    // Nothing of the hints holds the game: every screen takes touches again,
    // the model runs and no hint waits.
    void ExpectReleased() {
        EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), kTouchesEverywhere) << Diagnose();
        EXPECT_EQ(model->GetPauseReasons() & kPauseHint, 0u) << Diagnose();
        // The hint's mark among the hub's open screens goes with it: the
        // sales tickers wait for no screen to be open.
        EXPECT_EQ(model->GetOpenScreens() & kPauseHint, 0u) << Diagnose();
        EXPECT_EQ(controller->GetQueueLength(), 0) << Diagnose();
        EXPECT_FALSE(controller->IsOpen()) << Diagnose();
    }

    // The settings close with their default choice; the assign screen opens.
    void ChooseSongSettings() {
        UIController* settings = Child(HubChild::SongSettings);
        ASSERT_TRUE(StepUntil(
            [&] {
                Gantry::Component* next = Find(kTutorialHintsSettingsNext);
                return next != nullptr && next->IsActive() && !IsPlaying(".SongSettings", "fadeIn") &&
                       Gantry::UIManager::GetInstance().GetModalLayer() == kTouchesEverywhere;
            },
            "the settings' Next"));
        Settle();
        ASSERT_TRUE(Press(kTutorialHintsSettingsNext)) << ExplainTouch(kTutorialHintsSettingsNext);
        ASSERT_TRUE(StepUntil([&] { return !settings->IsOpen(); }, "the settings' close"));
        ASSERT_TRUE(StepUntil([&] { return Assign()->IsOpen(); }, "the assign screen"));
    }

    // Presses the main button of whatever hint has slid in; true when one had.
    bool DismissAnyHint() {
        if (!controller->IsOpen() || !IsEnabled(kHintRoot) || !IsEnabled(kHintPanel) ||
            !MainButtonOnScreen() ||
            Gantry::UIManager::GetInstance().GetModalLayer() != HintController::kHintLayer)
            return false;
        Gantry::Component* main = Find(kHintMain);
        auto* input = main != nullptr ? main->FindProperty<bool>("inputEnabled") : nullptr;
        if (input == nullptr || !input->GetValue()) return false;
        seen.push_back(Text(kTutorialHintsHintText));
        return Press(kHintMain);
    }

    HintController* controller = nullptr;
    std::vector<std::string> seen;
};

TEST_F(TutorialHints, TheFirstSongsHintsShowInTurnAndLetGoOfTheAssignScreen) {
    server->SetStat("tutorial", kTutorialStart);
    EventBus::GetInstance()->Post("BillyIntro", 0);
    Dismiss("BillyIntro");
    ASSERT_EQ(model->GetStat("tutorial"), kTutorialFirstSong);
    Dismiss("BillyIntroC");
    // Billy points at the record button: only it takes touches.
    ASSERT_TRUE(StepUntil([&] { return controller->IsPointing() && !IsEnabled(kHintPanel); }, "the pointer"));
    Settle();
    ASSERT_TRUE(Press(kTutorialHintsRecordButton)) << ExplainTouch(kTutorialHintsRecordButton);
    ASSERT_TRUE(Child(HubChild::SongSettings)->IsOpen());

    // The press ends the pointer and only refills the panel: the settings'
    // hints wait, out of sight, for the next hint, and the settings take
    // touches meanwhile.
    Settle();
    EXPECT_FALSE(controller->IsOpen());
    EXPECT_FALSE(IsEnabled(kHintRoot));
    EXPECT_EQ(QueueNames(), " FirstSongSettings FirstSongSettingsC");
    EXPECT_EQ(Text(kTutorialHintsHintText), controller->ExpandTokens(TranslateHintText("FirstSongSettings")));
    EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), kTouchesEverywhere) << Diagnose();
    EXPECT_EQ(model->GetPauseReasons() & kPauseHint, 0u) << Diagnose();
    ChooseSongSettings();

    // The writer hint over the assign screen ("PICK A WRITER") brings them
    // on, in their order, ahead of its own; the popup opens under the
    // settings that asked for them, closed as they are.
    ASSERT_TRUE(StepUntil([&] { return HintShows("FirstSongSettings"); }, "the settings' hint"));
    EXPECT_EQ(controller->GetParent(), Child(HubChild::SongSettings));
    EXPECT_TRUE(Assign()->IsOpen());
    Dismiss("FirstSongSettings");
    Dismiss("FirstSongSettingsC");
    Dismiss("FirstMuso");
    Dismiss("FirstMusoC");
    Dismiss("FirstMusoCC");
    // The last writer hint hands over to the drag demonstration at once (on
    // its own pace the first would come some twenty seconds later).
    bool handShown = false;
    for (int i = 0; i < kHandFrames && !handShown; ++i) {
        Frame();
        handShown = IsEnabled(kPointingHand);
    }
    EXPECT_TRUE(handShown);
    ASSERT_TRUE(
        StepUntil([&] { return !controller->IsOpen() && !IsEnabled(kHintRoot); }, "the hints' close"));
    ExpectReleased();
    // The settings' hints and the writers' ran as one queue: one dismissal.
    EXPECT_EQ(CountPosted(HintController::kDismissedEvent), 1);
    // The assign screen takes touches again.
    const std::string next = ".AssignMusicians.CenterAnchor.FloatingContainer@NextButton";
    Gantry::Component* nextButton = Find(next);
    ASSERT_NE(nextButton, nullptr);
    EXPECT_FALSE(static_cast<Gantry::ComponentVisual*>(nextButton)->BarredByModalLayer())
        << ExplainTouch(next);
}

// The results' Next asks for the charts hint; dismissing it closes the
// results, and the charts and the release follow.
TEST_F(TutorialHints, TheResultsNextReachesTheChartsThroughItsHint) {
    server->SetStat("tutorial", kTutorialFirstSong);
    // Billy greets the band and points at the record button.
    ASSERT_TRUE(StepUntil(
        [&] {
            DismissAnyHint();
            return controller->IsPointing() && !IsEnabled(kHintPanel);
        },
        "the pointer"));
    Settle();
    ASSERT_TRUE(Press(kTutorialHintsRecordButton)) << ExplainTouch(kTutorialHintsRecordButton);
    // The settings' hints wait for the next hint (the writers' below).
    ChooseSongSettings();

    // Writing, recording and mixing, each assignment left as it opens and
    // each hint on the way dismissed.
    UIController* complete = Child(HubChild::SongComplete);
    ASSERT_TRUE(StepUntil(
        [&] {
            if (DismissAnyHint()) return false;
            if (Assign()->IsOpen() && !controller->IsOpen()) Assign()->Close();
            return complete->IsOpen() && !controller->IsOpen();
        },
        "the results", 0.25f));
    ASSERT_GE(seen.size(), 3u);

    const std::string next = std::string(kTutorialHintsResults) + "@NextButton";
    ASSERT_TRUE(StepUntil(
        [&] {
            DismissAnyHint();
            Gantry::Component* button = Find(next);
            auto* input = button != nullptr ? button->FindProperty<bool>("inputEnabled") : nullptr;
            return button != nullptr && button->IsActive() && input != nullptr && input->GetValue() &&
                   !controller->IsOpen();
        },
        "the results' Next"));
    Settle();
    ASSERT_TRUE(Press(next)) << ExplainTouch(next);
    Dismiss("LookCharts");
    auto* charts = dynamic_cast<SongCharts*>(Child(HubChild::SongCharts));
    ASSERT_TRUE(StepUntil([&] { return !complete->IsOpen() && charts->IsOpen(); }, "the charts"));
    ASSERT_TRUE(StepUntil([&] { return !controller->IsOpen(); }, "the charts hint's close"));
    ExpectReleased();
    // Its panel slides away too: nothing of it stays drawn over the charts.
    EXPECT_TRUE(StepUntil([&] { return !IsEnabled(kHintRoot); }, "the charts hint's slide-out"))
        << Diagnose();
    ASSERT_TRUE(
        StepUntil([&] { return charts->GetClimbState() == SongCharts::kRevealed; }, "the charts' landing"));
    Press(".SongCharts.ScreenAnchor.blackout");
    ASSERT_TRUE(StepUntil(
        [&] {
            DismissAnyHint();
            return CountScript("song_released") == 1;
        },
        "the release"));
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
