// What a player reads on the screens, laid out as the game lays them out:
// every shown text keeps its lines inside its own box, and a button's label
// keeps clear of the button's edges.
#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Screens/FrontEnd/StartScreen.h"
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

}  // namespace

}  // namespace Tunemoor::ScreenTesting
