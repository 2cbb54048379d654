// The main hub over its two screen files, the real model and rules back end.
#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "Source/Game/Screens/PendingScreen.h"
#include "Source/Game/Screens/RequiredComponent.h"
#include "Source/Game/Screens/ScreenIds.h"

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
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
