/*
 * Checks that a path handle finds its component on demand, remembers it, and forgets it once the
 * component or its screen goes away. The cases display screens, resolve handles, then tear parts
 * down and look at what is still cached. Handles are also counted in a shared registry, so the
 * last case measures from a baseline and not from zero.
 */
#include <gtest/gtest.h>

#include "GameUIFixture.h"
#include "Source/Game/UI/ComponentPath.h"
#include "engine/ui/components/ComponentText.h"

namespace Tunemoor {

using Gantry::Component;

namespace {

class ComponentPathTest : public GameUIFixture {};

TEST_F(ComponentPathTest, ResolvesOnceLoadedAndFlushesOnlyTheRemovedScreen) {
    ComponentPath buy("Shop.Panel.Buy");
    ComponentPath shop("Shop");
    ComponentPath list("AssignMusicians@List");
    EXPECT_EQ(buy.Resolve(), nullptr);
    EXPECT_FALSE(buy.IsCached());

    ASSERT_NE(ui().DisplayScreen("Shop"), nullptr);
    ASSERT_NE(ui().DisplayScreen("AssignMusicians"), nullptr);
    Component* buyComponent = buy.Resolve();
    ASSERT_NE(buyComponent, nullptr);
    EXPECT_STREQ(buyComponent->GetId().CStr(), "Buy");
    ASSERT_NE(shop.Resolve(), nullptr);
    ASSERT_NE(list.Resolve(), nullptr);

    ComponentPath::FlushScreen("Shop");
    EXPECT_FALSE(buy.IsCached());
    EXPECT_FALSE(shop.IsCached());
    EXPECT_TRUE(list.IsCached());

    // The flush above emptied this handle, so it is resolved again; otherwise the check after
    // RemoveScreen would pass without proving anything.
    buy.Resolve();
    ui().RemoveScreen("Shop");
    EXPECT_FALSE(buy.IsCached());
    EXPECT_FALSE(buy.ScreenExists());
    EXPECT_TRUE(list.IsCached());
}

TEST_F(ComponentPathTest, ACacheClearsWhenItsComponentIsDestroyedElsewhere) {
    ui().DisplayScreen("Shop");
    ComponentPath panel("Shop.Panel");
    Component* component = panel.Resolve();
    ASSERT_NE(component, nullptr);
    // Deletes the component directly, without going through the UI manager, so the cache has to
    // clear on the component's own destruction.
    delete component;
    EXPECT_FALSE(panel.IsCached());
    EXPECT_EQ(panel.Resolve(), nullptr);
}

TEST_F(ComponentPathTest, TypedViewsCheckTheType) {
    ui().DisplayScreen("Shop");
    ComponentPath panel("Shop.Panel");
    EXPECT_NE(panel.Resolve(), nullptr);
    EXPECT_EQ(panel.ResolveText(), nullptr);
    EXPECT_EQ(panel.ResolveButton(), nullptr);
    EXPECT_EQ(panel.ResolveTextInput(), nullptr);
    EXPECT_EQ(panel.ResolveButtonHover(), nullptr);
}

TEST_F(ComponentPathTest, DerivedHandlesAndTheRegistry) {
    ComponentPath base(".Coins.Coin_");
    EXPECT_EQ(ComponentPath::ComponentPathWithIndex(base, 0).GetPath(), ".Coins.Coin_0");
    EXPECT_EQ(ComponentPath::ComponentPathWithIndex(base, -3).GetPath(), ".Coins.Coin_-3");
    EXPECT_EQ(ComponentPath::ComponentPathWithSuffix(base, "X").GetPath(), ".Coins.Coin_X");

    const size_t before = ComponentPath::GetRegisteredCount();
    auto* first = new ComponentPath("a");
    ComponentPath second("b");
    ComponentPath third("c");
    // The oldest of the three goes first, so the two later handles must each move down one place
    // and keep their order.
    delete first;
    ASSERT_EQ(ComponentPath::GetRegisteredCount(), before + 2);
    EXPECT_EQ(ComponentPath::GetRegistered(before)->GetPath(), "b");
    EXPECT_EQ(ComponentPath::GetRegistered(before + 1)->GetPath(), "c");
}

}  // namespace

}  // namespace Tunemoor
