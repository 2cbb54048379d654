// What a player reads on the screens, laid out as the game lays them out:
// every shown text keeps its lines inside its own box, and a button's label
// keeps clear of the button's edges.
#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/FrontEnd/StartScreen.h"
#include "Source/Game/Screens/Hub/ContextualMenu.h"
#include "Source/Game/UI/GameUIStartup.h"
#include "engine/render/Font.h"
#include "engine/ui/UIManager.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

class ScreenLabels : public ScreenHarness {
protected:
    // The game's fonts, so the texts lay out their lines as they draw them.
    void SetUp() override {
        ASSERT_TRUE(Gantry::FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
        ScreenHarness::SetUp();
        Gantry::UIManager::GetInstance().SetDefaultFontPath(GameUIStartup::kDefaultFont);
    }
    void TearDown() override {
        ScreenHarness::TearDown();
        Gantry::FontManager::GetInstance().Shutdown();
    }
    // Frames enough for every text to be laid out at its resting place.
    void Settle() { StepFrames(180); }
};

TEST_F(ScreenLabels, TheStartScreensLabelsSitInsideTheirButtons) {
    StartHub();
    Settle();
    EXPECT_GT(ExpectTextsInsideTheirBoxes(".StartScreen"), 0);
}

TEST_F(ScreenLabels, TheStarterBandChoicesLabelsSitInsideTheirButtons) {
    StartHub();
    hub->GetChild(HubChild::Start)->Close();
    model->BeginPlay();
    ASSERT_TRUE(hub->GetChild(HubChild::Login)->IsOpen());
    Settle();
    EXPECT_GT(ExpectTextsInsideTheirBoxes(".Login"), 0);
}

TEST_F(ScreenLabels, TheHubsMenuLabelsSitInsideTheirButtons) {
    ASSERT_TRUE(StartHubWithBand());
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    Settle();
    EXPECT_GT(ExpectTextsInsideTheirBoxes(".mainscreen@SliderMenu"), 0);
}

TEST_F(ScreenLabels, TheBandManagersLabelsSitInsideTheirButtons) {
    ASSERT_TRUE(StartHubWithBand());
    UIController* manager = hub->GetChild(HubChild::BandManager);
    hub->OpenChild(manager);
    ASSERT_TRUE(manager->IsOpen());
    Settle();
    EXPECT_GT(ExpectTextsInsideTheirBoxes(".BandManager"), 0);
}

// A running audition: HURRY, its label clear of its price, stands centred
// under the countdown; GET DRINKS, when it shows, keeps apart from it.
TEST_F(ScreenLabels, TheAuditionsHurryStandsCentredUnderItsCountdown) {
    ASSERT_TRUE(StartHubWithBand());
    server->SetStat("tutorial", 13);
    server->SetStat("energy_drinks", 0);
    server->SetStat("audition_type", 1);
    server->SetStat("audition_timer", 3661700);
    hub->GetCounters().OnCountersChanged(kCounterMaskAll, false);
    auto* manager = dynamic_cast<BandManager*>(hub->GetChild(HubChild::BandManager));
    ASSERT_NE(manager, nullptr);
    hub->OpenChild(manager);
    manager->ShowHirePanel();
    Settle();
    const std::string timer = ".BandManager@HirePanel.AuditionTimer";
    ASSERT_TRUE(manager->IsAuditionRunning());
    EXPECT_GT(ExpectTextsInsideTheirBoxes(timer), 0);
    Gantry::Component* hurry = Find(timer + "@HurryButton");
    Gantry::Component* time = Find(timer + "@Time");
    Gantry::Component* drinks = Find(timer + "@GetDrinksButton");
    ASSERT_TRUE(hurry != nullptr && time != nullptr && drinks != nullptr);
    const Gantry::UIRect h = hurry->GetWorldBounds(), t = time->GetWorldBounds();
    EXPECT_NEAR((h.x0 + h.x1) * 0.5f, (t.x0 + t.x1) * 0.5f, 1.0f);
    ASSERT_TRUE(drinks->IsActive()) << "no drinks for the hurry: GET DRINKS shows";
    const Gantry::UIRect d = drinks->GetWorldBounds();
    EXPECT_TRUE(h.x1 <= d.x0 || d.x1 <= h.x0 || h.y1 <= d.y0 || d.y1 <= h.y0);
}

// The store's rows for an item the player cannot pay for offer GET COINS.
TEST_F(ScreenLabels, TheStoresLabelsSitInsideTheirButtons) {
    ASSERT_TRUE(StartHubWithBand());
    server->SetStat("tutorial", 13);
    server->SetStat("cash", 0);
    model->ApplyPendingRewards();
    hub->OpenShop("upgrade", "", nullptr);
    Settle();
    ASSERT_TRUE(hub->GetChild(HubChild::Shop)->IsOpen());
    EXPECT_GT(ExpectTextsInsideTheirBoxes(".Shop"), 0);
}

// A tapped musician's name under the menu: the tail of the j is drawn whole
// (the box was a line too short and cut it).
TEST_F(ScreenLabels, TheMenusMusicianNameKeepsItsDescenders) {
    ASSERT_TRUE(StartHubWithBand());
    NullMenuStudio studio;
    ContextualMenu& menu = PlugContextualMenu(&studio);
    MusicianHandle* member = model->GetBand().front();
    member->name = "Goliath Hairjaw";
    // Idle in an idle band at a step that offers DRINK and TRAIN.
    server->SetStat("tutorial", 12);
    model->SetPhase(kPhaseIdle);
    member->stateCode = kRoleIdle;
    const float rect[4] = {400.0f, 200.0f, 560.0f, 400.0f};
    menu.OpenFor(member, rect);
    Settle();
    const std::string name = ".ContextualMenu.ContextualScreen.Menu@MusicianName";
    ASSERT_NE(Text(name).find("Goliath Hairjaw"), std::string::npos) << Text(name);
    EXPECT_EQ(ExpectTextsInsideTheirBoxes(name), 1);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
