/*
 * Docks children inside a container and checks the boxes they end up with. Each test builds a
 * small tree, loads it and runs an update, since the layout is done there; only then are the
 * children's bounds read, in the container's own coordinates. The container is given no size and
 * measures 100 by 100, which the expected numbers rest on. The later tests change the container or
 * its children after a first layout and expect the next update to dock them again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/components/ComponentVisual.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

// The size a child has before docking and the box it must have after. An edge dock keeps only the
// size across its edge: a 10 by 20 child docked to the top becomes 100 wide and stays 20 high.
struct Child {
    const char* dock;
    float w, h;
    UIRect expected;
};

// The margin goes on all four sides of the container. The children are added in list order, which
// decides how those on the same edge stack.
struct Case {
    const char* name;
    float margin;
    std::vector<Child> children;
};

class DockingTest : public WidgetTest::WidgetFixture {};

}  // namespace

// Tops stack downwards: heights 20 and 30 take y 0 to 20 and 20 to 50, so the fill gets 50 to 100.
// A corner shortens its band even when added after it. Two children in one corner overlap, and the
// wider one counts: widths 20 and 10 leave the bottom band 0 to 80.
TEST_F(DockingTest, PlacesChildrenByMode) {
    const Case cases[] = {
        {"two tops then fill",
         0,
         {{"Top", 10, 20, {0, 0, 100, 20}},
          {"Top", 10, 30, {0, 20, 100, 50}},
          {"Fill", 5, 5, {0, 50, 100, 100}}}},
        {"corner narrows the top band wherever it stands",
         0,
         {{"Top", 10, 20, {10, 0, 100, 20}}, {"TopLeft", 10, 10, {0, 0, 10, 10}}}},
        {"bottom-right corners",
         0,
         {{"BottomRight", 20, 10, {80, 90, 100, 100}},
          {"BottomRight", 10, 10, {90, 90, 100, 100}},
          {"Bottom", 5, 5, {0, 95, 80, 100}}}},
        {"margins",
         5,
         {{"Left", 10, 3, {5, 5, 15, 95}},
          {"Right", 10, 3, {85, 5, 95, 95}},
          {"Fill", 1, 1, {15, 5, 85, 95}}}},
        {"two fills", 0, {{"Fill", 1, 1, {0, 0, 100, 100}}, {"Fill", 2, 2, {0, 0, 100, 100}}}},
        {"edges do not shorten each other",
         0,
         {{"Left", 10, 1, {0, 0, 10, 100}},
          {"Top", 1, 10, {0, 0, 100, 10}},
          {"Fill", 1, 1, {10, 10, 100, 100}}}},
        {"none keeps its box", 0, {{"None", 30, 40, {0, 0, 30, 40}}, {"Fill", 1, 1, {0, 0, 100, 100}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        char margin[16];
        // Properties are handed to the tree as text, so the number is printed first: 5 becomes
        // "5".
        snprintf(margin, sizeof margin, "%g", c.margin);
        auto* box = tree.Add<ComponentVisual>("ComponentVisual", "box", nullptr,
                                              {{"layoutMarginsTop", margin},
                                               {"layoutMarginsLeft", margin},
                                               {"layoutMarginsRight", margin},
                                               {"layoutMarginsBottom", margin}});
        std::vector<ComponentVisual*> kids;
        for (const Child& k : c.children) {
            auto* v = tree.Add<ComponentVisual>("ComponentVisual", "kid", box, {{"dock", k.dock}});
            v->SetSize(k.w, k.h);
            kids.push_back(v);
        }
        tree.Load();
        // A step of zero time is enough to run the layout.
        tree.Update(0);
        for (size_t i = 0; i < kids.size(); ++i) {
            UIRect r = kids[i]->GetBoundsInParent();
            const UIRect& e = c.children[i].expected;
            EXPECT_NEAR(r.x0, e.x0, 1e-3) << i;
            EXPECT_NEAR(r.y0, e.y0, 1e-3) << i;
            EXPECT_NEAR(r.x1, e.x1, 1e-3) << i;
            EXPECT_NEAR(r.y1, e.y1, 1e-3) << i;
        }
    }
}

TEST_F(DockingTest, ResizingTheContainerDocksAgainAndTurnedChildrenStay) {
    auto* box = tree.Add<ComponentVisual>("ComponentVisual", "box");
    auto* bar =
        tree.Add<ComponentVisual>("ComponentVisual", "bar", box, {{"dock", "Bottom"}, {"height", "10"}});
    auto* turned = tree.Add<ComponentVisual>("ComponentVisual", "turned", box,
                                             {{"dock", "Fill"}, {"rotation", "0,0,30"}});
    tree.Load();
    tree.Update(0);
    // From 100 by 100 to 200 by 50: the bar, 10 high, must now reach x 200 and lie between y 40
    // and 50.
    box->SetSize(200, 50);
    tree.Update(0);
    UIRect r = bar->GetBoundsInParent();
    EXPECT_NEAR(r.x1, 200, 1e-3);
    EXPECT_NEAR(r.y0, 40, 1e-3);
    EXPECT_NEAR(r.y1, 50, 1e-3);
    EXPECT_FLOAT_EQ(turned->GetWidth(), 100);  // a turned box cannot fill an axis-aligned one
}

// The container docks again when a child comes or goes, whether the child is
// taken out or destroyed in place.
TEST_F(DockingTest, AddingOrRemovingAChildDocksAgain) {
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "taken out");
        SetUp();
        auto* box = tree.Add<ComponentVisual>("ComponentVisual", "box");
        auto* a = tree.Add<ComponentVisual>("ComponentVisual", "a", box, {{"dock", "Top"}, {"height", "20"}});
        // Made without the container as parent, so it joins only after a first layout and must
        // then land below the first child, at 20 to 50.
        auto* b =
            tree.Add<ComponentVisual>("ComponentVisual", "b", nullptr, {{"dock", "Top"}, {"height", "30"}});
        tree.Load();
        tree.Update(0);
        box->AddChild(b);
        tree.Update(0);
        UIRect r = b->GetBoundsInParent();
        EXPECT_NEAR(r.y0, 20, 1e-3);
        EXPECT_NEAR(r.y1, 50, 1e-3);
        // In the other pass the child is deleted while still in the container. Taking it out does
        // not free it, so the delete is needed both times.
        if (!destroyed) a->RemoveFromParent();
        delete a;
        tree.Update(0);
        r = b->GetBoundsInParent();
        EXPECT_NEAR(r.y0, 0, 1e-3);
        EXPECT_NEAR(r.y1, 30, 1e-3);
    }
}
