/*
 * Moves a vertical scrolling list by hand and checks where its offset and items end up. The
 * fixture builds a list of 100-high items, and the tests then move it by touch calls, ScrollBy or
 * ScrollToItem, stepping frames where the result needs updates. Offsets turn negative as the
 * content moves up, so without wrapping item i stands at 100 * i plus the offset. The helpers read
 * a single list pointer, so tests that build several lists in a loop take the old one off the
 * screen first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/components/ComponentScrollingList.h"
#include "tests/engine/ui/components/ScrollingWidgetsSupport.h"

using namespace Gantry;

namespace {

// Holds one list at a time. Touches go straight to the list's own methods here, not through the UI
// manager's input routing, so a test controls each coordinate exactly.
class ScrollingList : public WidgetTest::ScrollingFixture {
protected:
    // A vertical list `height` high at the screen's corner with items 100 high.
    ComponentScrollingList* AddList(float height, int items, Testing::PropertyTexts properties = {}) {
        list = new ComponentScrollingList();
        list->SetId("list");
        screen->AddChild(list);
        Testing::SetPropertyText(list, "scrollVertically", "True");
        Testing::SetPropertyText(list, "width", "100");
        Testing::SetPropertyText(list, "height", Text(height));
        // The caller's texts come after the defaults above, so a test may override width or height
        // as well as add settings.
        for (auto& [name, text] : properties) Testing::SetPropertyText(list, name, text);
        for (int i = 0; i < items; ++i)
            list->Items().push_back(
                tree.Add("ComponentVisual", "item", list, {{"width", "100"}, {"height", "100"}}));
        // The items must be in the list before this call, which places them one below the other;
        // loading follows once the whole tree stands.
        list->LayoutItems();
        Load();
        return list;
    }
    float ItemY(int i) {
        return list->Items()[static_cast<size_t>(i)]->FindProperty<Vector3>("position")->GetValue().y;
    }
    bool ItemOn(int i) { return list->Items()[static_cast<size_t>(i)]->IsEnabled(); }
    // Leaves the finger down: there is no TouchUp, so the offset read afterwards is the one during
    // the drag, before a release could start a settle.
    void Drag(float from, float to) {
        bool handled = false;
        list->TouchDown({0.0f, from});
        list->DragMove({0.0f, to}, handled);
        EXPECT_TRUE(handled);
    }

    // The list AddList made last. ItemY, ItemOn and Drag use it unchecked, so AddList has to run
    // first.
    ComponentScrollingList* list = nullptr;
};

}  // namespace

// With a drag factor of 1 and a list 200 high, a pull past the start loses the share of the height
// it covers: a finger at 50% of the height moves the content by half, 100 * (1 - 100 / 200) = 50,
// and 150 * (1 - 150 / 200) = 37.5. From 200 on nothing is left, and it must not turn negative at
// 300. Moving to -50 goes into the content, so it is not resisted.
TEST_F(ScrollingList, SoftClampingResistsDragsPastTheStartByTheirDepth) {
    AddList(200, 3, {{"softClamping", "True"}, {"softClampingDrag", "1"}});
    struct Case {
        float finger;
        float moved;
    } cases[] = {{10, 9.5f}, {100, 50}, {150, 37.5f}, {200, 0}, {300, 0}, {-50, -50}};
    for (const Case& c : cases) {
        // The expected values count from offset zero, so the layout has to start the list over;
        // otherwise the previous case's pull would add to this one.
        list->LayoutItems();
        Drag(0, c.finger);
        EXPECT_FLOAT_EQ(list->GetScrollOffset(), c.moved) << c.finger;
        EXPECT_FLOAT_EQ(ItemY(0), c.moved) << c.finger;
        EXPECT_FLOAT_EQ(ItemY(2), 200 + c.moved) << c.finger;
    }
}

// The resistance is a share of the list's height, so a height of zero must be handled apart from
// the division: a pull of 40 has to give exactly 0, not a value that is not a number.
TEST_F(ScrollingList, AListWithoutHeightResistsOvershootsFully) {
    AddList(0, 3, {{"softClamping", "True"}, {"softClampingDrag", "1"}, {"extentsEnd", "300"}});
    Drag(0, 40);
    EXPECT_EQ(list->GetScrollOffset(), 0.0f);
}

// Three items make 300 of content in a list of 200, so the offset may run from -100 to 0.
TEST_F(ScrollingList, HardClampingKeepsTheOffsetWithinTheExtents) {
    AddList(200, 3, {{"clamping", "True"}, {"extentsEnd", "-1"}});
    list->TouchDown({0.0f, 0.0f});
    struct Case {
        float finger;
        float offset;
    } cases[] = {{50, 0}, {-20, -70}, {-150, -100}, {-400, -100}, {30, 0}};
    // One touch runs through all cases, each move adding its distance from the previous finger
    // position to the clamped offset. From 50 to -20 is -70; on to -150 is another -130, which
    // stops at -100; from -400 to 30 is +430, which stops at 0.
    for (const Case& c : cases) {
        bool handled = false;
        list->DragMove({0.0f, c.finger}, handled);
        EXPECT_FLOAT_EQ(list->GetScrollOffset(), c.offset) << c.finger;
        EXPECT_FLOAT_EQ(ItemY(0), c.offset) << c.finger;
    }
}

TEST_F(ScrollingList, TheSettleAcceleratesAndStopsExactlyAtTheBegin) {
    AddList(200, 3,
            {{"softClamping", "True"}, {"softClampingSpeedInc", "2"}, {"softClampingSpeedMax", "20"}});
    list->ScrollBy(50);
    std::vector<float> steps;
    float last = list->GetScrollOffset();
    // The limit of 20 keeps a settle that never arrives from hanging the test; the list of steps
    // then shows what went wrong.
    for (int i = 0; i < 20 && list->GetScrollOffset() != 0.0f; ++i) {
        Step();
        steps.push_back(last - list->GetScrollOffset());
        last = list->GetScrollOffset();
    }
    // The first update moves nothing, then the speed grows by 2 each time. After 12 the list has
    // covered 42 of the 50, so the next step is cut from 14 to the remaining 8 and does not
    // overshoot. The maximum of 20 is not reached.
    EXPECT_EQ(steps, (std::vector<float>{0, 2, 4, 6, 8, 10, 12, 8}));
    EXPECT_EQ(list->GetScrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(ItemY(0), 0.0f);
    Step();
    EXPECT_FALSE(list->IsScrollLocked());
}

// A snapping list settles on a whole item: the offset less half an item, cut
// to whole pixels and down to a multiple of the item height. An item as high
// as a screen file allows (past the int range) snaps by the largest int.
// Negative heights snap too (an end below the content lets the offset stay
// where they lead), and the least int over a height of -1 still has a
// multiple.
TEST_F(ScrollingList, ASnappingListSettlesOnAWholeItem) {
    // For items 100 high, -60 less 50 is -110, which cuts down to -100, while -40 less 50 is -90
    // and gives 0. With a height of -100 half an item is -50, so -60 becomes -10 and again 0. In
    // the last row -3e9 lies below the int range and is held at the least int, whose division by
    // -1 would overflow in plain int arithmetic.
    const struct {
        const char* itemHeight;
        const char* extentsEnd;
        float scrollBy, settled;
    } cases[] = {{"100", "-1", -60, -100},
                 {"100", "-1", -40, 0},
                 {"3e9", "-1", -150, 0},
                 {"-100", "-400", -60, 0},
                 {"-1", "-4e9", -3e9f, -2147483648.0f}};
    for (const auto& c : cases) {
        AddList(200, 3,
                {{"softClamping", "True"},
                 {"snapToItem", "True"},
                 {"extentsEnd", c.extentsEnd},
                 {"softClampingSpeedInc", "1e9"},
                 {"softClampingSpeedMax", "1e9"}});
        // AddList makes its items 100 high, so the case's height is set afterwards and needs a
        // second layout to count.
        for (Component* item : list->Items()) Testing::SetPropertyText(item, "height", c.itemHeight);
        list->LayoutItems();
        list->ScrollBy(c.scrollBy);
        // The huge speeds let even the distance of about 850 million in the last case be covered
        // in a few updates.
        Step(200);
        EXPECT_FLOAT_EQ(list->GetScrollOffset(), c.settled) << c.itemHeight << " by " << c.scrollBy;
        EXPECT_FALSE(list->IsScrollLocked()) << c.itemHeight << " by " << c.scrollBy;
        // The next case adds a list with the same id to the same screen, so this one goes first.
        Component* doomed = list;
        ui().DestroyComponent(doomed);
    }
}

// Speeds below one unit per update are the settings' own.
TEST_F(ScrollingList, ASlowSettleKeepsItsSpeedsBelowOne) {
    AddList(200, 3,
            {{"softClamping", "True"}, {"softClampingSpeedInc", "0.25"}, {"softClampingSpeedMax", "0.5"}});
    list->ScrollBy(2);
    std::vector<float> steps;
    float last = list->GetScrollOffset();
    for (int i = 0; i < 20 && list->GetScrollOffset() != 0.0f; ++i) {
        Step();
        steps.push_back(last - list->GetScrollOffset());
        last = list->GetScrollOffset();
    }
    // The speed climbs by 0.25 to its maximum of 0.5, and the last step is cut to the 0.25 left of
    // the 2. Rounding speeds to whole units would stall this at zero. These fractions are exact in
    // binary, so comparing the floats for equality holds.
    EXPECT_EQ(steps, (std::vector<float>{0, 0.25f, 0.5f, 0.5f, 0.5f, 0.25f}));
}

// With no speed configured a scroll could wait forever and keep the list locked against touches.
// Both settings of soft clamping must reach item 2, at -2 * 100, and release the lock.
TEST_F(ScrollingList, SettlesAndAnimatedScrollsEndWithTheSpeedSettingsLeftAtZero) {
    struct Case {
        const char* softClamping;
    } cases[] = {{"True"}, {"False"}};
    for (const Case& c : cases) {
        AddList(200, 5, {{"softClamping", c.softClamping}});
        list->ScrollToItem(2, true, false);
        EXPECT_TRUE(list->IsScrollLocked());
        // 400 frames are over six seconds, a generous bound for the scroll to end.
        Step(400);
        EXPECT_FALSE(list->IsScrollLocked()) << c.softClamping;
        EXPECT_EQ(list->GetScrollOffset(), -200.0f) << c.softClamping;
        list->TouchDown({0, 0});
        EXPECT_TRUE(list->IsTouched()) << "touches are taken again";
        list->TouchUp({0, 0});
        // Unlinked from the screen before it is deleted, so the screen keeps no pointer to it when
        // the next case builds its list.
        list->RemoveFromParent();
        delete list;
    }
}

// The single item is 100 high, so an end of 300 shows that -1 takes the list's height and not the
// length of its content.
TEST_F(ScrollingList, ExtentsMinusOneStandForZeroAndTheListsOwnLength) {
    AddList(300, 1, {{"extentsBegin", "-1"}, {"extentsEnd", "-1"}});
    EXPECT_EQ(list->GetExtentsBegin(), 0.0f);
    EXPECT_EQ(list->GetExtentsEnd(), 300.0f);
}

// Five items are 500 long. At -400 item 4 stands at 0, and item 0, which would be at -400, comes
// round by 500 to 100. Item 2 would come round to 300, the list's bottom edge and so out of sight,
// and stays at -200.
TEST_F(ScrollingList, AWrappingListShowsTheFirstItemsAgainBelowTheLast) {
    AddList(300, 5, {{"itemsWrap", "True"}});
    list->ScrollBy(-400);
    EXPECT_FLOAT_EQ(ItemY(4), 0.0f);
    EXPECT_FLOAT_EQ(ItemY(0), 100.0f);
    EXPECT_FLOAT_EQ(ItemY(1), 200.0f);
    EXPECT_FLOAT_EQ(ItemY(2), -200.0f);
    // Back at rest the items return to their order.
    list->ScrollBy(400);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(ItemY(i), 100.0f * i) << i;
    // Past the content's length the offset comes round by one length.
    list->ScrollBy(-520);
    // The offset is expected in its range after an update: -520 plus one length of 500 is -20.
    Step();
    EXPECT_FLOAT_EQ(list->GetScrollOffset(), -20.0f);
}

// An item stays on while part of it shows. In a height of 250 item 2 covers 200 to 300 and is on,
// item 3 starts at 300 and is off. At offset -250 item 2 covers -50 to 50 and stays on, while item
// 1 ends at -50 and goes off.
TEST_F(ScrollingList, ItemsOutsideTheListAreSwitchedOffAndBroughtBack) {
    AddList(250, 5);
    Step(2);
    EXPECT_EQ((std::vector<bool>{ItemOn(0), ItemOn(1), ItemOn(2), ItemOn(3), ItemOn(4)}),
              (std::vector<bool>{true, true, true, false, false}));
    list->ScrollBy(-250);
    Step(2);
    EXPECT_EQ((std::vector<bool>{ItemOn(0), ItemOn(1), ItemOn(2), ItemOn(3), ItemOn(4)}),
              (std::vector<bool>{false, false, true, true, true}));
    list->ScrollBy(250);
    Step(2);
    EXPECT_TRUE(ItemOn(0));
    EXPECT_FALSE(ItemOn(4));
}
