#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "tests/Source/Game/UI/GameUITestSupport.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"

namespace Tunemoor {
namespace {

class ComponentEnergyBarTest : public GameWidgetFixture {
protected:
    void SetUp() override {
        GameWidgetFixture::SetUp();
        for (const char* name : {"energy_sml_bar.png", "energy_lge_bar.png"}) PutFrame(name, 80, 12, nullptr);
        for (const char* name : {"energy_sml_green.png", "energy_lge_green.png", "energy_sml_yellow.png",
                                 "energy_lge_yellow.png"})
            PutFrame(name, 10, 8, nullptr);
        bar = Add<ComponentEnergyBar>("ComponentEnergyBar", "bar", 0, 0, 80, 12);
        Load();
    }
    void TearDown() override {
        // The action manager and the frame cache are shared by the process, so both are emptied
        // before the base fixture's teardown runs.
        ActionManager::GetInstance().Reset();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        GameWidgetFixture::TearDown();
    }
    ComponentEnergyBar* bar = nullptr;
};

TEST_F(ComponentEnergyBarTest, ARiseFillsOneSegmentPerFrame) {
    EXPECT_EQ(bar->GetBar()->GetLevel(), 7);
    // With true the level jumps to the value at once. With false, below, the bar rises by steps: 4
    // right away, then 5 and 6 on the next two updates, and a further update must not go past 6.
    bar->SetValue(3, true);
    EXPECT_EQ(bar->GetBar()->GetLevel(), 3);
    bar->SetValue(6, false);
    EXPECT_EQ(bar->GetBar()->GetLevel(), 4);
    ui().Update(1.0f / 60);
    EXPECT_EQ(bar->GetBar()->GetLevel(), 5);
    ui().Update(1.0f / 60);
    EXPECT_EQ(bar->GetBar()->GetLevel(), 6);
    ui().Update(1.0f / 60);
    EXPECT_EQ(bar->GetBar()->GetLevel(), 6);
}

// A cost shown as the value changes is marked on the last segments of the
// new value, whichever way the bar moves: rising one segment per frame, the
// marks went to the segments filled when the cost was shown, at the bottom
// of the full bar.
TEST_F(ComponentEnergyBarTest, ACostIsMarkedOnTheLastSegmentsOfTheNewValue) {
    // A rise, a fall and no change are covered. For 2 to 7 with cost 3, segments 4, 5 and 6 turn
    // yellow; for 7 to 2 with cost 3 the first marked index would be -1, so both remaining
    // segments are yellow.
    const struct { int32_t from, to, cost; } cases[] = {{2, 7, 3}, {1, 5, 2}, {7, 2, 3}, {4, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + ", cost " +
                     std::to_string(c.cost));
        // The bar is reused from case to case, so the previous marks must go first.
        bar->ClearCost();
        bar->SetValue(c.from, true);
        bar->SetValue(c.to, false);
        bar->ShowCost(c.cost);
        // Ten frames are more than the longest rise here, five segments, so the bar has settled
        // before the colours are read.
        for (int frame = 0; frame < 10; ++frame) ui().Update(1.0f / 60);
        ASSERT_EQ(bar->GetBar()->GetLevel(), c.to);
        for (int32_t i = 0; i < c.to; ++i)
            EXPECT_STREQ(bar->GetBar()->GetSegment(i)->GetSpriteFrame()->name.CStr(),
                         i >= c.to - c.cost ? "energy_sml_yellow.png" : "energy_sml_green.png")
                << "segment " << i;
    }
}

TEST_F(ComponentEnergyBarTest, TypeFollowsItsPropertyWithinRange) {
    Gantry::Testing::SetPropertyText(bar, "energyBarType", "2");
    EXPECT_EQ(bar->GetBar()->GetType(), 2);
    EXPECT_STREQ(bar->GetBar()->GetSpriteFrame()->name.CStr(), "energy_lge_bar.png");
    // 5 is out of range and is ignored: the bar keeps type 2 and is not set to a nearest valid
    // type.
    Gantry::Testing::SetPropertyText(bar, "energyBarType", "5");
    EXPECT_EQ(bar->GetBar()->GetType(), 2);
}

}  // namespace
}  // namespace Tunemoor
