// The information screen over the real hub and back end: page switching,
// the delayed unload and the back button.
#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/Screens/InfoScreen.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kPanel = "InfoScreen.InfoPanel";

class InfoScreenTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        StartHub();
        hub->GetChild(HubChild::Start)->Close();
        ASSERT_TRUE(FormBandAndWaitForHud());
    }

    InfoScreen* Screen() { return dynamic_cast<InfoScreen*>(hub->GetChild(HubChild::Info)); }
    void Open(int32_t page) {
        Screen()->SetPage(page);
        hub->OpenChild(Screen());
        ASSERT_TRUE(Screen()->IsOpen());
    }
    bool PanelEnabled(const char* panel) { return IsEnabled(std::string(kPanel) + "." + panel); }
    static bool Loaded() { return Gantry::UIManager::GetInstance().FindLoadedScreen(InfoScreen::kScreen) != nullptr; }
    // Steps whole seconds of game time, a frame at a time.
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds / kFrame + 0.5f)); }
};

TEST_F(InfoScreenTest, EachPageEnablesOnlyItsPanelUnderItsTitle) {
    ASSERT_NE(Screen(), nullptr);
    struct Case {
        int32_t page;
        const char* panel;
        const char* title;
    };
    const Case cases[] = {{1, "Achievements", "ACHIEVEMENTS"},
                          {2, "BandHistory", "BAND INFO"},
                          {3, "MySongs", "SONGS"},
                          {4, "FanRank", "CHALLENGE RANK"}};
    // Page 1 first, so that page 2 has a panel to switch off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Open(c.page);
        for (const char* panel : {"Achievements", "BandHistory", "MySongs", "FanRank"})
            EXPECT_EQ(PanelEnabled(panel), std::string(panel) == c.panel) << panel;
        EXPECT_EQ(Text(std::string(kPanel) + "@Title"), c.title);
        Screen()->Close();
        Step();
    }
}

TEST_F(InfoScreenTest, PageOutsideTheFourChangesNoPanel) {
    Open(2);
    Screen()->Close();
    Step();
    Open(7);
    EXPECT_TRUE(PanelEnabled("BandHistory"));
    EXPECT_EQ(Text(std::string(kPanel) + "@Title"), "BAND INFO");
}

TEST_F(InfoScreenTest, ReopenedWithinASecondStaysLoadedAfterASecondIsBuiltAgain) {
    Open(2);
    Gantry::Component* first = Find(kPanel);
    ASSERT_NE(first, nullptr);
    Screen()->Close();
    EXPECT_TRUE(Screen()->IsUnloadPending());
    StepSeconds(0.5f);
    Open(2);
    EXPECT_FALSE(Screen()->IsUnloadPending());
    // The unload scheduled by the first close falls due while open: nothing goes.
    StepSeconds(1.5f);
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(Find(kPanel), first);
    EXPECT_TRUE(Screen()->IsBuilt());

    Screen()->Close();
    StepSeconds(0.9f);
    EXPECT_TRUE(Loaded());
    StepSeconds(0.2f);
    EXPECT_FALSE(Loaded());
    EXPECT_FALSE(Screen()->IsBuilt());
    Open(2);
    EXPECT_TRUE(Loaded());
    EXPECT_NE(Find(kPanel), nullptr);
    EXPECT_TRUE(PanelEnabled("BandHistory"));
}

TEST_F(InfoScreenTest, BackLeavesOnceAndResetsThePage) {
    Open(3);
    ASSERT_TRUE(StepUntilAnimationEnded("InfoScreen", "slideIn"));
    StepFrames(2);
    Screen()->OnBackPressed();
    EXPECT_FALSE(Screen()->IsOpen());
    EXPECT_EQ(Screen()->GetPage(), 0);
    EXPECT_TRUE(Screen()->IsUnloadPending());
    // A second tap while sliding out changes nothing.
    Screen()->SetPage(3);
    Screen()->OnBackPressed();
    EXPECT_EQ(Screen()->GetPage(), 3);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
