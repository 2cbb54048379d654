// The hub's parts working together over the real back end: the returning
// player's popups opened by the hub's own update, a released song's ticker,
// the tap beside the tickers, and what a reset leaves of them.
#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/Hub/RetentionRewards.h"
#include "Source/Game/Screens/Hub/RoyaltiesPopup.h"
#include "Source/Game/Screens/Hub/SalesTickers.h"
#include "Source/Game/Screens/Hub/ViralEvents.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/ui/Component.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kArea = ".mainscreen@SongSalesTickersArea";
constexpr const char* kHack = ".mainscreen@HideTickersHack";
constexpr const char* kHubWiringRecordButton =
    ".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton";
constexpr const char* kHubWiringRoyaltiesPanel = "Royalties.RoyaltiesPopup.RoyaltiesPopupPanel";

class HubWiring : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ActionManager::GetInstance().Reset();
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        model->RequestContentLists(BandModel::ListsCompletion());
        scripts.clear();
    }
    void TearDown() override {
        ActionManager::GetInstance().Reset();
        ScreenHarness::TearDown();
    }
    void Frame(float dt = kFrame) {
        Step(dt);
        ActionManager::GetInstance().Update(dt);
    }
    void Seconds(float s) {
        for (float t = 0.0f; t < s; t += kFrame) Frame();
    }
    UIController* Child(HubChild child) { return hub->GetChild(child); }
    bool FramesUntilOpen(UIController* screen) {
        for (int i = 0; i < kStepCap && !screen->IsOpen(); ++i) Frame();
        return screen->IsOpen();
    }
    bool FramesUntilClosed(UIController* screen) {
        for (int i = 0; i < kStepCap && screen->IsOpen(); ++i) Frame();
        return !screen->IsOpen();
    }
    // Records a song from the record button and releases it through the
    // results and the charts.
    SongRecord* ReleaseASong() {
        Press(kHubWiringRecordButton);
        if (!Child(HubChild::SongSettings)->IsOpen()) return nullptr;
        Child(HubChild::SongSettings)->Close();
        bool resultsClosing = false;  // the results slide out once asked
        for (int i = 0; i < kStepCap; ++i) {
            if (Child(HubChild::SongCharts)->IsOpen()) break;
            if (Child(HubChild::AssignMusicians)->IsOpen()) Child(HubChild::AssignMusicians)->Close();
            if (Child(HubChild::SongComplete)->IsOpen() && !resultsClosing) {
                Child(HubChild::SongComplete)->Close();
                resultsClosing = true;
            }
            Step(model->GetPhase() == kPhasePolishingDone || resultsClosing ? kFrame : 0.5f);
        }
        if (!Child(HubChild::SongCharts)->IsOpen()) return nullptr;
        SongRecord* song = model->GetCurrentSong();
        Child(HubChild::SongCharts)->Close();
        if (!StepUntilClosed(Child(HubChild::SongCharts))) return nullptr;
        return song;
    }
};

// The hub's own update finds the back end's pending royalties, prepares a
// collection (not the introduction asked for earlier) and opens it; COLLECT
// pays once and nothing reopens it.
TEST_F(HubWiring, PendingRoyaltiesOpenFromTheHubsUpdateAndCollectOnce) {
    auto* popup = dynamic_cast<RoyaltiesPopup*>(Child(HubChild::RoyaltiesPopup));
    ASSERT_NE(popup, nullptr);
    popup->SetIntroMode(true);
    server->SetPendingRoyalties(4321);
    const int32_t cash = server->GetStat("cash");
    const int32_t earned = server->GetStat("cash_earned");

    ASSERT_TRUE(FramesUntilOpen(popup));
    EXPECT_FALSE(popup->IsIntroMode());
    Seconds(1.5f);
    EXPECT_TRUE(popup->IsShowing());
    EXPECT_EQ(Text(std::string(kHubWiringRoyaltiesPanel) + ".OkButton.ComponentText"), "COLLECT");
    EXPECT_EQ(Text(std::string(kHubWiringRoyaltiesPanel) + "@CashRoyalties"), "4321");

    Press(std::string(kHubWiringRoyaltiesPanel) + ".OkButton");
    Press(std::string(kHubWiringRoyaltiesPanel) + ".OkButton");
    ASSERT_TRUE(FramesUntilClosed(popup));
    Seconds(1.0f);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(hub->IsChildOpenOrQueued(popup));
    EXPECT_EQ(server->GetPendingRoyalties(), 0);
    EXPECT_EQ(server->GetStat("cash"), cash + 4321);
    EXPECT_EQ(server->GetStat("cash_earned"), earned + 4321);
}

TEST_F(HubWiring, EitherRetentionStatisticOpensTheRewardsFromTheHubsUpdate) {
    for (const char* stat : {RetentionRewards::kDrinksStat, RetentionRewards::kCoinsStat}) {
        SCOPED_TRACE(stat);
        UIController* rewards = Child(HubChild::RetentionRewards);
        server->SetStat(stat, 1);
        ASSERT_TRUE(FramesUntilOpen(rewards));
        Seconds(1.5f);
        rewards->Close();
        ASSERT_TRUE(FramesUntilClosed(rewards));
        Seconds(0.5f);
        EXPECT_EQ(server->GetStat(stat), 0) << "OK granted it";
        EXPECT_FALSE(hub->IsChildOpenOrQueued(rewards));
    }
}

// A released song gets its ticker through the game flow; a reset parks it
// off screen and frees its record. Each song record is announced once: a
// loaded game's charting (new records) brings tickers, the same record again
// does not.
TEST_F(HubWiring, AReleasedSongsTickerComesThroughTheFlowAndAResetParksIt) {
    SongRecord* song = ReleaseASong();
    ASSERT_NE(song, nullptr);
    SalesTickers& tickers = hub->GetSalesTickers();
    const TickerRecord* ticker = tickers.FindTicker(song);
    ASSERT_NE(ticker, nullptr);
    Seconds(0.5f);
    Gantry::Component* panel = Find(std::string(kArea) + ".SalesTicker_1");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsEnabled());

    hub->ResetHub();
    EXPECT_EQ(tickers.FindTicker(song), nullptr);
    EXPECT_EQ(panel->FindProperty<Gantry::Vector3>("position")->GetValue().x, SalesTickers::kParkedX);
    EXPECT_EQ(panel->FindComponent("SliderArea")->FindProperty<Gantry::Vector3>("position")->GetValue().x,
              SalesTickers::kParkedX);

    SongRecord loaded = *song;
    hub->GetSongFlow().OnSongsCharted({song, &loaded});
    EXPECT_EQ(tickers.FindTicker(song), nullptr);
    EXPECT_NE(tickers.FindTicker(&loaded), nullptr);
    hub->GetSalesTickers().ResetTickers();
}

// The tap beside the tickers is bound by the hub: it starts disabled,
// opens while a ticker is expanded and a press on it collapses the ticker.
TEST_F(HubWiring, TheTapBesideTheTickersCollapsesAnExpandedOne) {
    EXPECT_FALSE(IsEnabled(kHack));
    SongRecord song;
    song.name = "Tapped";
    song.chartDebutPosition = 40;
    song.currentPosition = 40;
    song.chartType = 'L';
    SalesTickers& tickers = hub->GetSalesTickers();
    tickers.AddSalesTicker(&song);
    Frame();
    Press(std::string(kArea) + ".SalesTicker_1.SliderArea.Contents.ClickableArea");
    Seconds(0.5f);
    ASSERT_EQ(tickers.FindTicker(&song)->slideState, kTickerExpanded);
    ASSERT_TRUE(IsEnabled(kHack));

    Press(std::string(kHack) + ".ComponentButtonPush");
    Seconds(0.5f);
    EXPECT_EQ(tickers.FindTicker(&song)->slideState, kTickerCollapsed);
    EXPECT_FALSE(IsEnabled(kHack));
    tickers.RemoveSalesTicker(&song);
    Seconds(1.1f);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
