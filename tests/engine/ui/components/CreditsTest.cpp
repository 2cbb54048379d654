/*
 * Checks the motion of a scrolling roll of pages: automatic scrolling, wrapping of looped content,
 * the pull-back past an end, the drift after a release and the page count. The fixture builds a
 * roll from a page template and runs one step, so positions are settled when a test starts. Tests
 * then act by pointer calls or by placing the content directly, and advance frame by frame, since
 * a release starts a drift that later steps carry on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/components/ComponentCredits.h"
#include "tests/engine/ui/components/ScrollingWidgetsSupport.h"

using namespace Gantry;

namespace {

class Credits : public WidgetTest::ScrollingFixture {
protected:
    // A roll at the screen's corner whose template pages are `page` long.
    ComponentCredits* AddRoll(const char* orientation, bool looped, float w, float h, float pageW,
                              float pageH, int pages, bool autoScroll = false) {
        roll = tree.Add<ComponentCredits>("ComponentCredits", "roll", screen,
                                          {{"inputEnabled", "True"},
                                           {"orientation", orientation},
                                           {"contentIsLooped", looped ? "True" : "False"},
                                           {"autoScrollEnabled", autoScroll ? "True" : "False"},
                                           {"width", Text(w)},
                                           {"height", Text(h)}});
        // The template is a child of the roll and is added before the pages are asked for, as its
        // size is what the pages are made to.
        tree.Add("ComponentVisual", "SwipiePageTemplate", roll,
                 {{"width", Text(pageW)}, {"height", Text(pageH)}});
        roll->SetNumPages(pages);
        // The page count has just changed, so the layout is marked stale, and the step below lays
        // the pages out before the caller reads a position.
        roll->InvalidateLayout();
        Load();
        Step();
        return roll;
    }
    // Projects the content position on the roll's own axis, so horizontal and vertical tests read
    // one number.
    float Along() { return roll->GetDrag().Along(roll->GetContentPosition()); }
    // The page must exist: GetPage returns null past the last one, and the result is used without
    // a check.
    float PageY(int i) { return static_cast<ComponentVisual*>(roll->GetPage(i))->GetPosition().y; }

    ComponentCredits* roll = nullptr;
};

}  // namespace

// A step closes 5 % of the gap between the current move and the goal. After 40 steps 0.95^40,
// about 0.13, of the gap is left, so a roll starting from rest reaches some 87 % of the goal,
// above the 85 % asked for.
TEST_F(Credits, AutoScrollEasesTheMoveTowardsSpeedTimesTheStep) {
    AddRoll("horizontal", true, 300, 100, 300, 100, 2, true);
    EXPECT_EQ(roll->GetState(), kCreditsAutoScrolling);
    const float goal = 10.0f * WidgetTest::kFrame;
    // The gap is measured rather than assumed, because AddRoll has already run a step.
    float gap = goal - roll->GetDrag().velocity.x;
    for (int i = 0; i < 40; ++i) {
        Step();
        float next = goal - roll->GetDrag().velocity.x;
        ASSERT_NEAR(next, 0.95f * gap, 1e-6f) << i;
        gap = next;
    }
    EXPECT_GT(roll->GetDrag().velocity.x, 0.85f * goal);
}

// Four pages of 250 make 1000, and the content starts at 300, the roll's own height, just past the
// bottom edge. One period is 1330: the 1000 of pages, the 300 of the roll and 30 more. At -1029
// nothing has wrapped; at -1031 the pages move on by 1330, and at 1331 they move back by as much.
TEST_F(Credits, ALoopedRollStartsOutsideAndWrapsOnePeriodLater) {
    AddRoll("vertical", true, 300, 300, 300, 250, 4);
    EXPECT_FLOAT_EQ(Along(), 300.0f);
    EXPECT_FLOAT_EQ(roll->GetScrollableSpace()->GetHeight(), 1000.0f);
    EXPECT_FLOAT_EQ(roll->GetScrollMin(), -1000.0f);
    struct Case {
        float content;
        float firstPage;
    } cases[] = {{-1029.0f, 0.0f}, {-1031.0f, 1330.0f}, {200.0f, 0.0f}, {302.0f, 0.0f}, {1331.0f, -1330.0f}};
    for (const Case& c : cases) {
        roll->SetContentPosition({0.0f, c.content});
        // Setting the content position by hand does not by itself ask for the pages to be placed
        // again, so the docking is marked stale before the step.
        roll->InvalidateDocking();
        Step();
        EXPECT_FLOAT_EQ(PageY(0), c.firstPage) << c.content;
        EXPECT_FLOAT_EQ(PageY(1), c.firstPage + 250.0f) << c.content;
    }
    // Wrapped, the first page sits just at the bottom edge.
    roll->SetContentPosition({0.0f, -1031.0f});
    roll->InvalidateDocking();
    Step();
    EXPECT_FLOAT_EQ(-1031.0f + PageY(0), 299.0f);
}

TEST_F(Credits, AnOvershootIsHeldByEightyPercentDraggedAndFortyDrifting) {
    AddRoll("horizontal", false, 300, 100, 300, 100, 2);
    // Two pages of 300 in a roll of 300 leave 300 - 600 = -300, so the content may lie between
    // -300 and 0.
    EXPECT_FLOAT_EQ(roll->GetScrollMin(), -300.0f);
    EXPECT_EQ(Along(), 0.0f);
    Down(100, 50);
    Move(200, 50);
    Step();
    // follow 0.95 x 100, then 80 % of the 95 overshoot taken back
    EXPECT_NEAR(Along(), 95.0f - 0.8f * 95.0f, 1e-4f);
    float pos = Along(), velocity = roll->GetDrag().velocity.x;
    Up(200, 50);
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_EQ(roll->GetState(), kCreditsDrifting);
        // A drift moves by 0.65 of the move before it, then loses 40 % of what lies past the end
        // at 0. From 19 with a last move of 95, the move is 61.75 and the position 0.6 x 80.75 =
        // 48.45.
        float move = 0.65f * velocity;
        float expected = pos + move - 0.4f * (pos + move);
        EXPECT_NEAR(Along(), expected, 1e-3f) << i;
        pos = Along();
        // The next step starts from the move before the pull-back, not from the distance actually
        // covered.
        velocity = move;
    }
}

TEST_F(Credits, ADriftThatDiesOutStopsAndFiresOnce) {
    AddRoll("horizontal", false, 300, 100, 300, 100, 3);
    int stopped = 0;
    struct Counter {
        int* n;
        void Stop(Component*, bool&) { ++*n; }
    } counter{&stopped};
    roll->OnScrollStoppedEvent.AddListener(&counter, &Counter::Stop);
    Down(200, 50);
    Move(150, 50);
    Step();
    Up(150, 50);
    // The steps run on well after the drift has died, so a roll that reported its stop again while
    // idle would be counted twice.
    Step(200);
    EXPECT_EQ(roll->GetState(), kCreditsIdle);
    EXPECT_EQ(stopped, 1);
    EXPECT_LE(Along(), 0.0f);
    EXPECT_GE(Along(), -300.0f);
}

// No step runs between the change and the checks, so the surplus pages must go within SetNumPages
// itself. The first pages survive as the same objects, and a negative count is taken as zero.
TEST_F(Credits, LoweringThePageCountDestroysTheSurplusAtOnce) {
    AddRoll("horizontal", true, 300, 100, 100, 100, 5);
    ASSERT_EQ(roll->GetPageCount(), 5u);
    Component* first = roll->GetPage(0);
    Component* second = roll->GetPage(1);
    EXPECT_TRUE(first->IsEnabled());
    roll->SetNumPages(2);
    EXPECT_EQ(roll->GetPageCount(), 2u);
    EXPECT_EQ(roll->GetPagesRoot()->GetChildCount(), 2);
    EXPECT_EQ(roll->GetPage(0), first);
    EXPECT_EQ(roll->GetPage(1), second);
    EXPECT_EQ(roll->GetPage(2), nullptr);
    roll->SetNumPages(-3);
    EXPECT_EQ(roll->GetPageCount(), 0u);
}

// A fling drifts by the factor times the last move and dies out. A factor of
// 1 or more in size never lets it: the pull-back holds a drift by 1 past the
// end, looped content rolls on by it for ever, -1 swings for ever, and 1.5 or
// -2 grow to a NaN position; one that is not a number loses the position at
// once. Those are held at 0.99 in size, and no number at all is no drift.
TEST_F(Credits, AFlingDiesOutWhateverItsDriftFactor) {
    struct Case {
        const char* driftDelta;
        float factor;
        bool looped = false;
    } cases[] = {
        {"0.65", 0.65f},    {"0", 0.0f},         {"-0.5", -0.5f}, {"1", 0.99f},
        {"1", 0.99f, true}, {"1.5", 0.99f},      {"-1", -0.99f},  {"-2", -0.99f},
        {"nan", 0.0f},      {"nan", 0.0f, true}, {"-nan", 0.0f},  {"inf", 0.99f},
    };
    for (const Case& c : cases) {
        AddRoll("horizontal", c.looped, 300, 100, 300, 100, 3);
        Testing::SetPropertyText(roll, "driftDelta", c.driftDelta);
        Down(200, 50);
        Move(150, 50);
        Step();
        const float fling = roll->GetDrag().velocity.x;
        // The fling has to be a real one, or the factor check below would compare zero with zero.
        ASSERT_LT(fling, -1.0f);
        Up(150, 50);
        Step();
        // The first step after the release shows the factor in use. With "-2" held at -0.99, a
        // last move of -40 turns into 39.6.
        EXPECT_FLOAT_EQ(roll->GetDrag().velocity.x, c.factor * fling) << c.driftDelta;
        // At 0.99 a step the move is down to about 2e-9 of the fling after 2000 steps.
        Step(2000);  // a factor held at 0.99 drifts for long
        EXPECT_EQ(roll->GetState(), kCreditsIdle) << c.driftDelta << " looped " << c.looped;
        EXPECT_TRUE(std::isfinite(Along())) << c.driftDelta << " looped " << c.looped;
        // Looped content has no ends to stay between. For the others the pull-back removes a share
        // of the overshoot at a time, so a small remainder is allowed.
        if (!c.looped) {
            EXPECT_GE(Along(), roll->GetScrollMin() - 0.01f) << c.driftDelta;
            EXPECT_LE(Along(), 0.01f) << c.driftDelta;
        }
        // The roll is taken off the screen before it is deleted, and the next case builds a new
        // one under the same id.
        roll->RemoveFromParent();
        delete roll;
    }
}
