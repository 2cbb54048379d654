// One song through the whole song flow over the real hub, screens and back
// end (seeded, manual clock): its settings, the assignment and recording,
// its results, the charts climb, the chart run and the sales results, each
// screen driven by its own buttons. At the end no screen of the flow is
// left loaded and the hub is idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "RelayingCustomCommand.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/Screens/Song/SongCharts.h"
#include "Source/Game/Screens/Song/SongSalesComplete.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kSongFlowEndToEndRecordButton =
    ".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton";
constexpr const char* kSettingsNext = ".SongSettings@FloatingContainer@NextButton";
constexpr const char* kResults = ".SongComplete.CenterAnchor@FloatingContainer";
constexpr const char* kChartsBlackout = ".SongCharts.ScreenAnchor.blackout";
constexpr const char* kSalesOk = ".SongSalesComplete@NewSalesCompletePanel@OkButton";
const char* const kFlowScreens[] = {"SongSettings", "AssignMusicians", "SongComplete", "SongCharts",
                                    "SongSalesComplete"};

int NoBonusPlace() {
    return 50;
}

class SongFlowEndToEnd : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        RelayingCustomCommand::Register();
        SongCharts::ResetBonusPlaceForTests();
        SongCharts::SetRollForTests(&NoBonusPlace);
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        model->RequestContentLists(BandModel::ListsCompletion());
        ASSERT_FALSE(model->GetGenres().empty());
        for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
        scripts.clear();
    }
    void TearDown() override {
        SongCharts::SetRollForTests(nullptr);
        ScreenHarness::TearDown();
    }

    UIController* Child(HubChild child) { return hub->GetChild(child); }

    // One frame as the game runs it, with the scene actions that pop
    // buttons in and shake them.
    void Frame(float dt) {
        Step(dt);
        ActionManager::GetInstance().Update(dt);
    }
    // A second of frames: a button popped in has grown to its size.
    void Settle() {
        for (int i = 0; i < 60; ++i) Frame(kFrame);
    }

    // Frames of `dt` until `done`; false (and a failure) at the cap.
    bool StepUntil(const std::function<bool()>& done, float dt, const char* what) {
        for (int i = 0; i < kStepCap * 4; ++i) {
            if (done()) return true;
            Frame(dt);
        }
        ADD_FAILURE() << what << " never came";
        return false;
    }

    // A button that takes input and shows, ready for a press.
    bool Ready(const std::string& path) const {
        Gantry::Component* c = Find(path);
        if (c == nullptr || !c->IsActive()) return false;
        auto* input = c->FindProperty<bool>("inputEnabled");
        return input == nullptr || input->GetValue();
    }

    bool Charting(const SongRecord* song) {
        const std::vector<SongRecord*>& charted = model->GetChartedSongs();
        return std::find(charted.begin(), charted.end(), song) != charted.end();
    }

    const ScriptCall* Script(const std::string& name) const {
        for (const ScriptCall& s : scripts)
            if (s.script == name) return &s;
        return nullptr;
    }
};

TEST_F(SongFlowEndToEnd, ASongFromItsSettingsToItsSalesLeavesNothingOpen) {
    // ---- settings ----
    Press(kSongFlowEndToEndRecordButton);
    UIController* settings = Child(HubChild::SongSettings);
    ASSERT_TRUE(settings->IsOpen());
    ASSERT_TRUE(StepUntil([&] { return Ready(kSettingsNext) && !IsPlaying(".SongSettings", "fadeIn"); },
                          kFrame, "the settings' Next"));
    Settle();
    Press(kSettingsNext);
    ASSERT_TRUE(StepUntil([&] { return !settings->IsOpen(); }, kFrame, "the settings' close"));
    ASSERT_EQ(CountScript("add_song"), 1);
    ASSERT_EQ(CountScript("set_song_settings"), 1);
    const std::string& sent = Script("set_song_settings")->json;
    EXPECT_NE(sent.find("\"board\":\"4-track\""), std::string::npos) << sent;

    // ---- assignment and recording, up to the results ----
    UIController* assign = Child(HubChild::AssignMusicians);
    UIController* complete = Child(HubChild::SongComplete);
    ASSERT_TRUE(StepUntil(
        [&] {
            if (assign->IsOpen()) assign->Close();
            return complete->IsOpen();
        },
        0.25f, "the results"));
    SongRecord* song = model->GetCurrentSong();
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(CountScript("song_complete_post"), 1);

    // ---- results: named, then Next ----
    const std::string next = std::string(kResults) + "@NextButton";
    ASSERT_TRUE(StepUntil([&] { return Ready(next); }, 0.05f, "the results' Next"));
    Settle();
    auto* entry =
        dynamic_cast<Gantry::ComponentTextInput*>(Find(std::string(kResults) + "@NameSongTextInput"));
    ASSERT_NE(entry, nullptr);
    entry->SetTypedText("Long Road");
    Press(next);
    ASSERT_EQ(CountScript("set_song_name"), 1);
    ASSERT_TRUE(StepUntil([&] { return !complete->IsOpen(); }, kFrame, "the results' close"));

    // ---- charts: the climb lands, a tap moves on, the song is released ----
    auto* charts = dynamic_cast<SongCharts*>(Child(HubChild::SongCharts));
    ASSERT_TRUE(charts->IsOpen());
    ASSERT_TRUE(StepUntil([&] { return charts->GetClimbState() == SongCharts::kRevealed; }, kFrame,
                          "the charts' landing"));
    // They land on the debut the back end placed the song at.
    const int32_t debut = server->GetSongWork().chartDebut;
    ASSERT_GE(debut, 1);
    EXPECT_EQ(Text(".SongCharts.ScreenAnchor.my_song.Icon.ChartPosLabel"), std::to_string(debut));
    Press(kChartsBlackout);
    ASSERT_TRUE(StepUntil([&] { return !charts->IsOpen(); }, kFrame, "the charts' close"));
    ASSERT_EQ(CountScript("song_released"), 1);
    ASSERT_TRUE(Charting(song));

    // ---- the chart run, then the sales results ----
    auto* sales = dynamic_cast<SongSalesComplete*>(Child(HubChild::SongSalesComplete));
    ASSERT_TRUE(StepUntil([&] { return sales->IsOpen(); }, 0.25f, "the sales results"));
    EXPECT_FALSE(Charting(song));
    EXPECT_EQ(sales->GetState(), 1);
    ASSERT_TRUE(StepUntil(
        [&] {
            return sales->IsSequenceDone() && Ready(kSalesOk) && !IsPlaying(kSalesOk, "slideOKIn") &&
                   !IsPlaying(kSalesOk, "slideOKInCritical");
        },
        kFrame, "the sales' OK"));
    const int32_t cash = server->GetStat("cash");
    Press(kSalesOk);
    EXPECT_EQ(CountScript("song_sales_finished"), 1);
    EXPECT_GE(server->GetStat("cash"), cash);
    ASSERT_TRUE(StepUntil([&] { return !sales->IsOpen(); }, kFrame, "the sales' close"));
    for (int i = 0; i < 120; ++i) Frame(kFrame);

    // ---- nothing of the flow is left ----
    for (const char* screen : kFlowScreens)
        EXPECT_EQ(Gantry::UIManager::GetInstance().FindLoadedScreen(screen), nullptr) << screen;
    EXPECT_EQ(sales->GetState(), 0);
    EXPECT_FALSE(model->GetPostSalesFlagA() || model->GetPostSalesFlagB());
    EXPECT_TRUE(hub->IsHubIdle());
    EXPECT_TRUE(hub->GetSongFlow().GetNotices().GetNotices().empty());
    EXPECT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseIdle));
    EXPECT_EQ(CountScript("song_sales_finished"), 1);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
