/*
 * Checks the scrolling pane's movable space and the rules by which nested scrollers share one
 * finger. The pane tests look at how the space is made during layout, how content positions relate
 * to it and which changes count as movement. The drag tests use credits rolls that neither loop
 * nor scroll by themselves, so what moves comes from the touches. Their touches, like the pane's
 * press test, pass through the UI manager's routing, which needs the tree loaded first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/components/ComponentCredits.h"
#include "engine/ui/components/ComponentScrollingPane.h"
#include "tests/engine/ui/components/ScrollingWidgetsSupport.h"

using namespace Gantry;

namespace {

// Looks at direct children alone, not deeper levels; each match adds one, so a duplicate id shows
// as 2.
int CountChildren(Component* parent, const char* id) {
    int n = 0;
    for (Component* c = parent->GetFirstChild(); c; c = c->GetNextSibling()) n += c->GetId() == id;
    return n;
}

class ScrollingPane : public WidgetTest::ScrollingFixture {
protected:
    ComponentGenericScrollingPane* AddPane(Testing::PropertyTexts properties = {}) {
        auto* pane = tree.Add<ComponentGenericScrollingPane>("ComponentGenericScrollingPane", "pane", screen,
                                                             properties);
        // The layout pass is what gives the pane its scrollable space, so tests can use
        // GetScrollableSpace right after this helper, even before loading.
        pane->InvalidateLayout();
        return pane;
    }
};

}  // namespace

TEST_F(ScrollingPane, AMissingSpaceIsCreatedOnceAndAForeignOneIsLeftBesideIt) {
    auto* pane = AddPane();
    // AddPane has already run one layout; this second one must find the space made then and not
    // add another.
    pane->InvalidateLayout();
    ASSERT_NE(pane->GetScrollableSpace(), nullptr);
    EXPECT_EQ(CountChildren(pane, "scrollableSpace"), 1);
    EXPECT_FALSE(pane->GetScrollableSpace()->IsA(kComponentVisualTypeId));

    // Made without AddPane, because the plain child has to be in place before the first layout. It
    // carries the id the pane looks for but is of another type, so the pane must neither adopt nor
    // remove it, and two children share the id afterwards.
    auto* other = tree.Add<ComponentGenericScrollingPane>("ComponentGenericScrollingPane", "other", screen);
    Component* plain = tree.Add("ComponentVisual", "scrollableSpace", other);
    other->InvalidateLayout();
    ASSERT_NE(other->GetScrollableSpace(), nullptr);
    EXPECT_NE(other->GetScrollableSpace(), plain);
    EXPECT_EQ(CountChildren(other, "scrollableSpace"), 2);
}

// The pane's origin shifts where its space is placed, but the content position must read back as
// it was set, with the origin given in units or taken from the centre.
TEST_F(ScrollingPane, ContentPositionRoundTripsWhateverTheOrigin) {
    struct Case {
        const char* origin;
        const char* fromCenter;
    } cases[] = {{"0,0,0", "False"}, {"10,-20,0", "False"}, {"5,5,0", "True"}};
    for (const Case& c : cases) {
        auto* pane = AddPane(
            {{"width", "200"}, {"height", "100"}, {"origin", c.origin}, {"originFromCenter", c.fromCenter}});
        // Starts from an odd place with a depth of 7, so the checks below show that setting the
        // content position replaces all three coordinates and puts z back to 0.
        pane->GetScrollableSpace()->SetPosition({1, 2, 7});
        pane->SetContentPosition({-42.5f, 13.0f});
        Vector2 back = pane->GetContentPosition();
        EXPECT_FLOAT_EQ(back.x, -42.5f) << c.origin << c.fromCenter;
        EXPECT_FLOAT_EQ(back.y, 13.0f) << c.origin << c.fromCenter;
        EXPECT_EQ(pane->GetScrollableSpace()->GetPosition().z, 0.0f);
        // The visible part is the pane's rectangle seen from the content: moving the content to x
        // -42.5 puts 42.5 at the left edge, and moving it down by 13 leaves 100 - 13 = 87 at the
        // bottom.
        EXPECT_FLOAT_EQ(pane->GetVisibleMin().x, 42.5f);
        EXPECT_FLOAT_EQ(pane->GetVisibleMax().y, 100.0f - 13.0f);
        pane->RemoveFromParent();
        delete pane;
    }
}

// Layout and loading place the space too, but the count must still be 0 afterwards. From then on a
// new position counts whether it comes through the property or through SetContentPosition; a new
// size of the space or a move of the pane itself does not.
TEST_F(ScrollingPane, OnlyMovesOfTheSpaceCountOnceLoaded) {
    auto* pane = AddPane();
    Load();
    ComponentScrollableSpace* space = pane->GetScrollableSpace();
    EXPECT_EQ(pane->GetContentMovedCount(), 0);
    Testing::SetPropertyText(space, "position", "4,0,0");
    EXPECT_EQ(pane->GetContentMovedCount(), 1);
    pane->SetContentPosition({9, 0});
    EXPECT_EQ(pane->GetContentMovedCount(), 2);
    pane->SetContentPosition({9, 0});  // unchanged: no notification
    space->SetSize(50, 60);
    pane->SetProperty<Vector3>("position", {3, 3, 0});
    EXPECT_EQ(pane->GetContentMovedCount(), 2);
}

// A row in the space the pane made takes a press like any component on the
// screen; the pane's own input flag still closes all of it.
TEST_F(ScrollingPane, ThePressOfAComponentInTheMadeSpaceReachesItWhileThePaneTakesInput) {
    // The pane covers 100 to 300 both ways and the row its top 50, so a press at (150, 120) falls
    // inside the row.
    auto* pane =
        AddPane({{"inputEnabled", "True"}, {"position", "100,100,0"}, {"width", "200"}, {"height", "200"}});
    Component* row = tree.Add("ComponentVisual", "row", pane->GetScrollableSpace(),
                              {{"inputEnabled", "True"}, {"width", "200"}, {"height", "50"}});
    Load();
    int presses = 0;
    struct Counter {
        int* presses;
        void On(Component*, const Vector2&, bool& handled) {
            ++*presses;
            handled = true;
        }
    } counter{&presses};
    row->OnTouchDownEvent.AddListener(&counter, &Counter::On);
    for (const bool paneTakesInput : {true, false}) {
        SCOPED_TRACE(paneTakesInput ? "pane takes input" : "pane closed");
        pane->SetProperty<bool>("inputEnabled", paneTakesInput);
        // An update between changing the flag and pressing, so that the press meets the pane's new
        // state.
        Step();
        presses = 0;
        Down(150, 120);
        Up(150, 120);
        EXPECT_EQ(presses, paneTakesInput ? 1 : 0);
    }
    // The counter lives on this function's stack, while the row stays in the tree until the
    // fixture is torn down.
    row->OnTouchDownEvent.RemoveListener(&counter, &Counter::On);
}

// The drag model, through a roll that is not looped and does not scroll by itself.
class DragModel : public WidgetTest::ScrollingFixture {
protected:
    // The parent may be another roll, which is how the tests below nest one scroller in another.
    ComponentCredits* AddRoll(Component* parent, const char* id, const char* orientation, float x, float y,
                              float w, float h) {
        auto* roll = tree.Add<ComponentCredits>("ComponentCredits", id, parent,
                                                {{"inputEnabled", "True"},
                                                 {"contentIsLooped", "False"},
                                                 {"orientation", orientation},
                                                 {"position", Position(x, y)},
                                                 {"width", Text(w)},
                                                 {"height", Text(h)}});
        roll->InvalidateLayout();
        return roll;
    }
    // Two buffers take turns, so a result stays valid through one more call and is overwritten by
    // the second.
    static const char* Position(float x, float y) {
        static char buffer[2][48];
        static int next = 0;
        char* out = buffer[next++ % 2];
        snprintf(out, 48, "%g,%g,0", x, y);
        return out;
    }
};

// A press takes the focus and sets the dragged state at once, but the drag itself waits for
// movement along the roll's axis. Moves of 40 up or down do not count for a horizontal roll, and 3
// along it is still too little.
TEST_F(DragModel, AMoveOfExactlyTheThresholdAlongTheAxisStartsADragAcrossItNever) {
    auto* roll = AddRoll(screen, "roll", "horizontal", 0, 0, 300, 100);
    Load();
    Down(100, 50);
    EXPECT_EQ(ui().GetFocus(), roll);
    EXPECT_EQ(roll->GetState(), kCreditsDragged);
    Move(100, 90);
    Move(103, 10);
    EXPECT_FALSE(roll->GetDrag().dragging);
    // Just 0.5 from the last move but 3.5 from the press: the distance counts from where the
    // finger went down.
    Move(103.5f, 50);
    EXPECT_TRUE(roll->GetDrag().dragging);
    Up(103.5f, 50);
    EXPECT_FALSE(roll->GetDrag().dragging);
    EXPECT_EQ(ui().GetFocus(), nullptr);
}

// The press lies in both rolls and the inner one gets the focus. A move of 30 downwards is along
// the outer roll's axis, so the outer starts dragging and takes the focus over.
TEST_F(DragModel, AnInnerScrollerNeitherTakesTheFocusNorFollowsWhileTheOuterDrags) {
    auto* outer = AddRoll(screen, "outer", "vertical", 0, 0, 300, 300);
    auto* inner = AddRoll(outer, "inner", "horizontal", 0, 100, 300, 100);
    Load();
    Down(150, 150);
    EXPECT_EQ(ui().GetFocus(), inner);
    Move(150, 180);  // across the inner's axis, along the outer's
    EXPECT_EQ(ui().GetFocus(), outer);
    EXPECT_TRUE(outer->GetDrag().dragging);
    // 40 along the inner roll's axis, more than enough to start a drag on its own. Since the outer
    // one is dragging already, the inner must ignore it and keep its last touch at the press, x
    // 150.
    Move(190, 200);
    EXPECT_EQ(ui().GetFocus(), outer);
    EXPECT_FALSE(inner->GetDrag().dragging);
    EXPECT_EQ(inner->GetDrag().lastTouch.x, 150.0f);
    EXPECT_EQ(outer->GetDrag().lastTouch.y, 200.0f - 0.0f);
}

// Both rolls scroll the same way, so a move of 10 would do for either. The inner one gets it, and
// the outer's last touch stays at 150 as proof that it was not told.
TEST_F(DragModel, ADraggedScrollerKeepsTheFingerFromTheOuterOne) {
    auto* outer = AddRoll(screen, "outer", "horizontal", 0, 0, 300, 300);
    auto* inner = AddRoll(outer, "inner", "horizontal", 0, 100, 300, 100);
    Load();
    Down(150, 150);
    Move(160, 150);
    EXPECT_TRUE(inner->GetDrag().dragging);
    EXPECT_EQ(ui().GetFocus(), inner);
    EXPECT_EQ(outer->GetDrag().lastTouch.x, 150.0f);
    EXPECT_EQ(inner->GetDrag().lastTouch.x, 160.0f);
}
