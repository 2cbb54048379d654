/*
 * Drives a scrolling list with touches and a hand-set clock, and checks layout, taps, flings,
 * damping and the scrollbar. Offsets turn negative as the content scrolls towards its end: in a
 * view of 200 the far limit is 200 minus the content length. MakeList loads the tree before it
 * lays out the items, and Drag moves the clock itself because a fling depends on the time between
 * samples.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "tests/Source/Game/UI/GameUITestSupport.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"
#include "tests/testing/ManualClock.h"

namespace Tunemoor {

using Gantry::Vector2;

namespace {

struct ItemLog {
    int taps = 0, toggles = 0, expands = 0;
    void Tapped(ComponentVEKListItem*, const Vector2&, bool&) { ++taps; }
    void Toggle(ComponentVEKListItem*, bool&) { ++toggles; }
    void Expanded(ComponentVEKListItem*, bool&) { ++expands; }
};

class GameList : public GameWidgetFixture {
protected:
    void TearDown() override {
        // The frame cache is a single shared instance, so the frames put in by the scrollbar case
        // would otherwise stay for later tests.
        Gantry::SpriteFrameCache::GetInstance().Clear();
        GameWidgetFixture::TearDown();
    }
    // A vertical list 200 high at the screen's corner with `count` items of 100.
    ComponentVEKList* MakeList(int count, bool softClamping = false) {
        list = Add<ComponentVEKList>("ComponentVEKList", "list", 0, 0, 200, 200);
        list->SetProperty<bool>("softClamping", softClamping);
        for (int i = 0; i < count; ++i) {
            auto* item = tree.Add<ComponentVEKListItem>("ComponentVEKListItem", "item", list,
                                                        {{"width", "200"}, {"height", "100"}});
            item->Tapped.AddListener({&log, &ItemLog::Tapped});
            list->AddItem(item);
            items.push_back(item);
        }
        Load();
        list->LayoutItems();
        return list;
    }
    // Down at y 50, moves by `steps` (each `stepSeconds` apart), then up after `wait`.
    void Drag(const std::vector<float>& steps, double stepSeconds, double wait) {
        float y = 150.0f;
        Down(50, y);
        for (float step : steps) {
            clock.AdvanceSeconds(stepSeconds);
            y += step;
            Move(50, y);
        }
        clock.AdvanceSeconds(wait);
        Up(50, y);
    }

    Gantry::Testing::ScopedManualClock clock;
    ComponentVEKList* list = nullptr;
    std::vector<ComponentVEKListItem*> items;
    ItemLog log;
};

TEST_F(GameList, ItemsStackAlongTheAxis) {
    MakeList(3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(items[i]->GetPosition().y, 100.0f * i);
    EXPECT_FLOAT_EQ(list->GetContentLength(), 300.0f);
    EXPECT_EQ(list->GetIndexOf(screen), -1);
    // The third item lies below the list's 200 units.
    EXPECT_TRUE(items[1]->IsEnabled());
    EXPECT_FALSE(items[2]->IsEnabled());
}

TEST_F(GameList, HorizontalItemsAdvanceByScaledWidthWhenAddedButWidthWhenLaidOut) {
    list = Add<ComponentVEKList>("ComponentVEKList", "list", 0, 0, 200, 200);
    list->SetProperty<bool>("scrollVertically", false);
    auto* a = tree.Add<ComponentVEKListItem>("ComponentVEKListItem", "a", list,
                                             {{"width", "50"}, {"scale", "2,1,1"}});
    auto* b = tree.Add<ComponentVEKListItem>("ComponentVEKListItem", "b", list, {{"width", "50"}});
    list->AddItem(a);
    list->AddItem(b);
    // Adding places b after a's scaled width, 50 * 2 = 100; LayoutItems then counts the plain
    // width, so b moves back to 50.
    EXPECT_FLOAT_EQ(b->GetPosition().x, 100.0f);
    list->LayoutItems();
    EXPECT_FLOAT_EQ(b->GetPosition().x, 50.0f);
}

TEST_F(GameList, FourUnitsIsATapFiveADrag) {
    MakeList(3);
    struct Case {
        float moved;
        int taps;
    } cases[] = {{4.0f, 1}, {5.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        log.taps = 0;
        Down(50, 50);
        Move(50, 50 + c.moved);
        Up(50, 50 + c.moved);
        EXPECT_EQ(log.taps, c.taps);
        list->ScrollBy(-list->GetScrollOffset());
    }
}

TEST_F(GameList, FlingsOnlyOnAFreshSampleOfSomeAge) {
    // In the last row the clock does not move between samples, so there is no elapsed time to work
    // out a speed from and no fling may start.
    struct Case {
        const char* name;
        double stepSeconds, wait;
        bool flings;
    } cases[] = {
        {"quick drag", 0.02, 0.0, true},
        {"held still past the sample", 0.02, 0.6, false},
        {"no time at all", 0.0, 0.0, false},
    };
    MakeList(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drag({-100.0f, -100.0f}, c.stepSeconds, c.wait);
        EXPECT_EQ(list->IsFlinging(), c.flings);
        // At most 600 steps, ten seconds of list time, so a fling that does not end fails the
        // check below and cannot hang the test.
        for (int i = 0; i < 600 && list->IsFlinging(); ++i) list->UpdateLayout(1.0f / 60.0f);
        EXPECT_FALSE(list->IsFlinging());
        list->ScrollBy(-list->GetScrollOffset());
    }
}

// A drag beyond the ends is damped by each bound it has passed: a list
// shorter than its view lies past both at once, so both damp it.
TEST_F(GameList, ADragPastTheStartIsDamped) {
    // 200 high, 300 of content: U 0, L -100, E 200; 40 past U.
    MakeList(3, true);
    // Comes to 40 * 0.8 * 0.25 = 8. The offset is read before any UpdateLayout, so it is what the
    // drag alone left.
    Drag({40.0f}, 0.02, 0.0);
    EXPECT_NEAR(list->GetScrollOffset(), 40.0f * (1.0f - 40.0f / 200.0f) * 0.25f, 1e-4f);
}

TEST_F(GameList, ADragOfAListShorterThanItsViewIsDampedByBothBounds) {
    // 100 of content: U 0, L 100; 40 past U and still 60 short of L.
    MakeList(1, true);
    // The first bound gives 8 as in the case before; the second multiplies that by 0.7 and 0.25,
    // so a drag of 40 moves the list only 1.4.
    Drag({40.0f}, 0.02, 0.0);
    EXPECT_NEAR(list->GetScrollOffset(),
                40.0f * (1.0f - 40.0f / 200.0f) * 0.25f * (1.0f - 60.0f / 200.0f) * 0.25f, 1e-4f);
}

TEST_F(GameList, ToggleExpandTwiceExpandsOnce) {
    MakeList(1);
    ComponentVEKListItem* item = items[0];
    item->ToggleRequested.AddListener({&log, &ItemLog::Toggle});
    item->Expanded.AddListener({&log, &ItemLog::Expanded});
    item->ToggleExpand();
    EXPECT_EQ(log.toggles, 1);
    EXPECT_FALSE(item->IsExpanded());
    // Until here the item only announced the request. Now the first call expands it and the
    // second, made while it is still animating, does nothing: one more toggle and one expand in
    // total.
    item->SetExpandable(true);
    item->ToggleExpand();
    item->ToggleExpand();
    EXPECT_EQ(log.toggles, 2);
    EXPECT_EQ(log.expands, 1);
    EXPECT_TRUE(item->IsExpanded());
    EXPECT_TRUE(item->IsAnimating());
}

TEST_F(GameList, EmptyListsScrollNowhereAndReportWholeFractions) {
    MakeList(0);
    // There is no item 3, so the call must leave the offset alone; with a content length of 0 the
    // fractions must still be plain 0 and 1.
    list->ScrollToItem(3, false, true);
    list->ScrollBy(-50.0f);
    EXPECT_FLOAT_EQ(list->GetScrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(list->GetScrollFraction(), 0.0f);
    EXPECT_FLOAT_EQ(list->GetVisibleFraction(), 1.0f);
    EXPECT_EQ(list->GetCurrentItem(), nullptr);
}

TEST_F(GameList, TapToScrollWithoutRubberBandScrollsAtOnceAndKeepsTakingTouches) {
    MakeList(5);
    list->SetProperty<bool>("tapToScroll", true);
    Down(50, 150);
    Up(50, 150);
    EXPECT_FALSE(list->IsScrollToActive());
    // The touch at 150 falls on item 1, which spans 100 to 200, so the list moves by -100 to bring
    // it to the top. The scroll uses up the touch, and the item gets no tap from it.
    EXPECT_FLOAT_EQ(list->GetScrollOffset(), -100.0f);
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    EXPECT_EQ(log.taps, 0);
    // The current item now takes the tap.
    Down(50, 50);
    Up(50, 50);
    EXPECT_EQ(log.taps, 1);
}

TEST_F(GameList, AnimatedScrollToSettlesWithRubberBand) {
    MakeList(5, true);
    list->SetProperty<float>("softClampingSpeedInc", 10.0f);
    list->SetProperty<float>("softClampingSpeedMax", 40.0f);
    list->ScrollToItem(2, true, false);
    EXPECT_TRUE(list->IsScrollToActive());
    for (int i = 0; i < 60 && list->IsScrollToActive(); ++i) list->UpdateLayout(1.0f / 60.0f);
    EXPECT_FALSE(list->IsScrollToActive());
    // Item 2 starts at 200 and the scroll limit is 200 - 500 = -300, so the target of -200 can be
    // reached exactly.
    EXPECT_FLOAT_EQ(list->GetScrollOffset(), -200.0f);
}

TEST_F(GameList, ScrollbarDrawsOnlyWhenTheContentOverflows) {
    PutFrame("scroll_top.png", 10, 4);
    PutFrame("scroll_mid.png", 10, 1);
    PutFrame("scroll_btm.png", 10, 4);
    // Two items fill the 200 units exactly, which counts as no overflow; eight make 800, so the
    // view shows a quarter and the thumb gets 200 / 4 + 2 = 52.
    struct Case {
        int items;
        size_t quads;
    } cases[] = {{0, 0}, {2, 0}, {8, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // The last round's items went with their list, so the stale pointers are dropped before
        // MakeList adds new ones.
        items.clear();
        MakeList(c.items);
        auto* bar = Add<ComponentVEKListScrollbar>("ComponentVEKListScrollbar", "bar", 190, 0, 10, 200);
        list->SetScrollbar(bar);
        ui().Update(0.0f);
        Gantry::Testing::RecordingSpriteBatch batch;
        bar->Draw();
        ASSERT_EQ(batch.calls.size(), c.quads);
        // The caps are 4 high, so their outer edges lie 2 from their centres.
        if (c.quads) {
            // The thumb spans a quarter of the bar, 2 units longer for the caps' overlap.
            float top = batch.calls[0].centreY - 2.0f, bottom = batch.calls[2].centreY + 2.0f;
            EXPECT_FLOAT_EQ(top, 0.0f);
            EXPECT_FLOAT_EQ(bottom, 52.0f);
        }
        Gantry::Component* doomed = list;
        ui().DestroyComponent(doomed);
        doomed = bar;
        ui().DestroyComponent(doomed);
    }
}

}  // namespace
}  // namespace Tunemoor
