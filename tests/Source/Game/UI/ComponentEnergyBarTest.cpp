#include <gtest/gtest.h>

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
        for (const char* name : {"energy_sml_green.png", "energy_lge_green.png"})
            PutFrame(name, 10, 8, nullptr);
        bar = Add<ComponentEnergyBar>("ComponentEnergyBar", "bar", 0, 0, 80, 12);
        Load();
    }
    void TearDown() override {
        ActionManager::GetInstance().Reset();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        GameWidgetFixture::TearDown();
    }
    ComponentEnergyBar* bar = nullptr;
};

TEST_F(ComponentEnergyBarTest, ARiseFillsOneSegmentPerFrame) {
    EXPECT_EQ(bar->GetBar()->GetLevel(), 7);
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

TEST_F(ComponentEnergyBarTest, TypeFollowsItsPropertyWithinRange) {
    Gantry::Testing::SetPropertyText(bar, "energyBarType", "2");
    EXPECT_EQ(bar->GetBar()->GetType(), 2);
    EXPECT_STREQ(bar->GetBar()->GetSpriteFrame()->name.CStr(), "energy_lge_bar.png");
    Gantry::Testing::SetPropertyText(bar, "energyBarType", "5");
    EXPECT_EQ(bar->GetBar()->GetType(), 2);
}

}  // namespace
}  // namespace Tunemoor
