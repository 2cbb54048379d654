#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/components/ComponentSwipie.h"
#include "tests/engine/ui/components/ScrollingWidgetsSupport.h"

using namespace Gantry;

namespace {

struct Events {
    int highlighted = 0, tapped = 0, tappedIndex = -1, target = 0, targetFrom = 0, targetTo = 0;
    void Highlighted(Component*, bool&) { ++highlighted; }
    void Tapped(Component*, int32_t index, bool&) { ++tapped, tappedIndex = index; }
    void Target(Component*, int32_t from, int32_t to, bool&) { ++target, targetFrom = from, targetTo = to; }
};

class Swipie : public WidgetTest::ScrollingFixture {
protected:
    // A horizontal swipie at the screen's corner with pages `pageWidth` wide.
    ComponentSwipie* AddSwipie(float width, float pageWidth, int pages,
                               Testing::PropertyTexts properties = {}, bool withScrollbar = false) {
        swipie =
            tree.Add<ComponentSwipie>("ComponentSwipie", "swipie", screen,
                                      {{"inputEnabled", "True"}, {"width", Text(width)}, {"height", "100"}});
        for (auto& [name, text] : properties) Testing::SetPropertyText(swipie, name, text);
        tree.Add("ComponentSwipiePage", "SwipiePageTemplate", swipie,
                 {{"width", Text(pageWidth)}, {"height", "100"}});
        if (withScrollbar)
            bar = tree.Add<ComponentVisual>("ComponentVisual", "scrollbar", swipie, {{"height", "10"}});
        Testing::SetPropertyText(swipie, "numPages", Text(static_cast<float>(pages)));
        swipie->InvalidateLayout();
        Load();
        Step();
        swipie->OnHighlightedPageTappedEvent.AddListener(&events, &Events::Highlighted);
        swipie->OnPageTappedEvent.AddListener(&events, &Events::Tapped);
        swipie->OnTargetPageChangedEvent.AddListener(&events, &Events::Target);
        return swipie;
    }
    float Pos() { return swipie->ContentAlong(); }
    int32_t CurrentPage() { return swipie->FindProperty<int32_t>("currentPage")->GetValue(); }
    // Lets go of the content at `pos` with a per-update velocity, as a touch-up would.
    void Release(float pos, float velocity) {
        swipie->SetContentPosition({pos, 0});
        swipie->Drag().velocity = {velocity, 0};
        swipie->Drag().state = kSwipieDrifting;
        swipie->ReleaseVelocity();
    }

    ComponentSwipie* swipie = nullptr;
    ComponentVisual* bar = nullptr;
    Events events;
};

}  // namespace

TEST_F(Swipie, TwoPagesGiveBoundsOfOnePageAndSettleOnTheCurrentPage) {
    AddSwipie(300, 300, 2);
    float min = 0, max = 0;
    swipie->GetBounds(min, max);
    EXPECT_EQ(min, -300.0f);
    EXPECT_EQ(max, 0.0f);
    EXPECT_EQ(Pos(), 0.0f);
    Testing::SetPropertyText(swipie, "currentPage", "1");
    Step(120);
    EXPECT_EQ(swipie->GetState(), kSwipieIdle);
    EXPECT_NEAR(Pos(), -300.0f, 0.001f);
    EXPECT_EQ(CurrentPage(), 1);
}

// Before any page was current the layout starts at the first page, whatever
// page the screen's file names.
TEST_F(Swipie, TheFirstLayoutShowsTheFirstPage) {
    for (const char* page : {"2", "0", "7"}) {
        AddSwipie(300, 100, 5, {{"currentPage", page}});
        EXPECT_EQ(Pos(), 100.0f) << page;
        EXPECT_EQ(CurrentPage(), 0) << page;
        EXPECT_EQ(swipie->GetState(), kSwipieIdle) << page;
        swipie->RemoveFromParent();
        delete swipie;
    }
}

TEST_F(Swipie, TheDirectionOfTheReleaseDecidesThePage) {
    struct Case {
        const char* driftDelta;
        float velocity;
        float settled;
        const char* snapToPages = "True";
    } cases[] = {
        {"0.65", -2.0f, -300.0f},
        {"0.65", 2.0f, 0.0f},
        {"0.65", 0.0f, 0.0f},
        // Outside [0, 1) the factor is clamped: unclamped, a drift by 1 never
        // ends (held past the edge) and one by 2 grows to a NaN position.
        // Without drift the nearest page wins.
        {"1", -2.0f, -300.0f},
        {"2", -2.0f, -300.0f},
        {"0", -2.0f, 0.0f},
        {"-1", -2.0f, 0.0f},
        // A factor that is not a number is no drift: taken as it is, the
        // release's projection never ends, and without snapping the drift
        // step turns the position into NaN.
        {"nan", -2.0f, 0.0f},
        {"-nan", 2.0f, 0.0f},
        {"nan", -2.0f, -100.0f, "False"},
        {"0", -2.0f, -100.0f, "False"},
    };
    for (const Case& c : cases) {
        AddSwipie(300, 300, 2, {{"driftDelta", c.driftDelta}, {"snapToPages", c.snapToPages}});
        Release(-100.0f, c.velocity);
        EXPECT_TRUE(std::isfinite(swipie->GetDrag().velocity.x)) << c.driftDelta;
        Step(1500);  // a clamped factor of 0.99 drifts for long
        EXPECT_EQ(swipie->GetState(), kSwipieIdle)
            << c.driftDelta << " " << c.velocity << " " << c.snapToPages;
        EXPECT_NEAR(Pos(), c.settled, 0.01f) << c.driftDelta << " " << c.velocity << " " << c.snapToPages;
        swipie->RemoveFromParent();
        delete swipie;
    }
}

// Released at -100 with -1.5 per update: a factor of 0.99 projects about
// 148 on, inside the bounds, and the velocity is scaled to end on page 1
// (by 200 / 148); one of 0.995 projects about 298 on, past the last page,
// and leaves the velocity as it is.
TEST_F(Swipie, TheReleaseProjectsWithAFactorJustBelowOneAsItIs) {
    struct Case {
        const char* driftDelta;
        float velocity;
    } cases[] = {
        {"0.99", -2.0203f}, {"0.995", -1.5f}, {"1", -2.0203f},  // held at 0.99
    };
    for (const Case& c : cases) {
        AddSwipie(300, 300, 2, {{"driftDelta", c.driftDelta}});
        Release(-100.0f, -1.5f);
        EXPECT_NEAR(swipie->GetDrag().velocity.x, c.velocity, 0.001f) << c.driftDelta;
        swipie->RemoveFromParent();
        delete swipie;
    }
}

TEST_F(Swipie, ATapOnTheCurrentPageRaisesOnlyTheHighlightedTap) {
    AddSwipie(300, 100, 3);
    ASSERT_EQ(CurrentPage(), 0);
    EXPECT_NEAR(Pos(), 100.0f, 0.001f);  // page 0 on the pane's notch
    Down(150, 50);
    Up(150, 50);
    EXPECT_EQ(events.highlighted, 1);
    EXPECT_EQ(events.tapped, 0);
    Step();
    Down(250, 50);
    Up(250, 50);
    EXPECT_EQ(events.highlighted, 1);
    EXPECT_EQ(events.tapped, 1);
    EXPECT_EQ(events.tappedIndex, 1);
}

TEST_F(Swipie, PagesAreClonedKeptConvertedAndQueuedForDeletion) {
    swipie =
        tree.Add<ComponentSwipie>("ComponentSwipie", "swipie", screen, {{"width", "300"}, {"height", "100"}});
    Component* space = tree.Add("ComponentScrollableSpace", "scrollableSpace", swipie);
    Component* root = tree.Add("Component", "SwipiePagesRoot", space);
    Component* kept = tree.Add("ComponentSwipiePage", "SwipiePage_1", root, {{"width", "300"}});
    Component* plain = tree.Add("ComponentVisual", "SwipiePage_2", root, {{"width", "120"}});
    Component* label = tree.Add("ComponentVisual", "label", plain);
    tree.Add("ComponentVisual", "SwipiePageTemplate", swipie, {{"width", "300"}});
    Testing::SetPropertyText(swipie, "numPages", "3");
    swipie->InvalidateLayout();

    Component* pageTemplate = swipie->GetTemplate();
    ASSERT_TRUE(pageTemplate->IsA(ComponentSwipiePage::StaticTypeInfo().typeId));
    EXPECT_TRUE(pageTemplate->HasAnimation("pageHighlight_In"));
    EXPECT_TRUE(pageTemplate->HasAnimation("pageHighlight_Out"));
    EXPECT_FALSE(pageTemplate->IsEnabled());
    const auto& pages = swipie->GetPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]->GetId(), "SwipiePage_0");
    EXPECT_TRUE(pages[0]->IsEnabled());
    EXPECT_TRUE(pages[0]->HasAnimation("pageHighlight_In"));
    EXPECT_EQ(pages[1], kept);
    EXPECT_NE(pages[2], plain);
    EXPECT_EQ(pages[2]->GetId(), "SwipiePage_2");
    EXPECT_EQ(pages[2]->GetWidth(), 120.0f);
    EXPECT_EQ(pages[2]->GetFirstChild(), label);
    EXPECT_TRUE(plain->IsPendingDeletion());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[static_cast<size_t>(i)]->GetPageIndex(), i);

    Load();
    Testing::SetPropertyText(swipie, "numPages", "1");
    EXPECT_EQ(swipie->GetPages().size(), 1u);
    EXPECT_TRUE(kept->IsPendingDeletion());
    ui().ProcessDeletionQueue();
    EXPECT_EQ(root->GetChildCount(), 1);
}

// A page made from a component of another type takes over what the screen
// and the code gave that component: its properties (those a page lacks too),
// its animations and the listeners of its events.
TEST_F(Swipie, AConvertedPageTakesThePropertiesAnimationsAndListenersOfItsComponent) {
    struct Taps {
        std::vector<Component*> senders;
        void Up(Component* sender, const Vector2&, bool&) { senders.push_back(sender); }
    } taps;
    swipie =
        tree.Add<ComponentSwipie>("ComponentSwipie", "swipie", screen, {{"width", "300"}, {"height", "100"}});
    Component* space = tree.Add("ComponentScrollableSpace", "scrollableSpace", swipie);
    Component* root = tree.Add("Component", "SwipiePagesRoot", space);
    Component* old =
        tree.Add("ComponentTexture", "SwipiePage_0", root, {{"texture", "cover.png"}, {"width", "120"}});
    old->AddAnimation(AsciiString("wobble"), 0, AsciiString());
    old->OnTouchUpEvent.AddListener(&taps, &Taps::Up);
    tree.Add("ComponentSwipiePage", "SwipiePageTemplate", swipie, {{"width", "300"}});
    Testing::SetPropertyText(swipie, "numPages", "1");
    swipie->InvalidateLayout();

    ASSERT_EQ(swipie->GetPages().size(), 1u);
    ComponentSwipiePage* page = swipie->GetPages()[0];
    ASSERT_NE(page, old);
    BindableProperty<AsciiString>* texture = page->FindProperty<AsciiString>("texture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetValue(), "cover.png");
    EXPECT_EQ(page->GetWidth(), 120.0f);
    ASSERT_TRUE(page->HasAnimation("wobble"));
    EXPECT_FALSE(old->HasAnimation("wobble"));
    EXPECT_EQ(page->OnTouchUpEvent.GetListenerCount(), 1u);
    bool handled = false;
    page->OnTouchUpEvent.Fire(page, Vector2{}, handled);
    old->OnTouchUpEvent.Fire(old, Vector2{}, handled);
    EXPECT_EQ(taps.senders, std::vector<Component*>{page});
}

TEST_F(Swipie, PagesAreDimmedByTheirDistanceFromTheCurrentPage) {
    AddSwipie(300, 300, 9, {{"pageDimmingEnabled", "True"}});
    Testing::SetPropertyText(swipie, "currentPage", "2");
    for (ComponentSwipiePage* page : swipie->GetPages()) page->SetColour(Colour(0, 0, 0, 0));
    swipie->UpdatePageDimming();
    // Current: 55 % of the way to white; next to it 15 % towards a sixth of
    // the way from the maximum to the minimum dimmed colour (169), further
    // out by steps of a sixth; beyond the range 15 % towards the minimum (63).
    const uint8_t expected[] = {22, 25, 140, 25, 22, 18, 15, 12, 9};
    for (size_t i = 0; i < 9; ++i) {
        Colour c = swipie->GetPages()[i]->GetColour();
        EXPECT_EQ(c.r, expected[i]) << i;
        EXPECT_EQ(c.b, expected[i]) << i;
        EXPECT_EQ(c.a, 255) << i;
    }
    Testing::SetPropertyText(swipie, "currentPage", "12");
    swipie->UpdatePageDimming();
    EXPECT_EQ(swipie->GetPages()[2]->GetColour(), Colour(63, 63, 63, 255));
}

TEST_F(Swipie, TheScrollbarSpansItsShareOfTheTrack) {
    AddSwipie(200, 200, 2, {{"scrollbarFadeOutRate", "0"}}, true);
    EXPECT_EQ(bar->GetPosition().x, 0.0f);
    EXPECT_EQ(bar->GetWidth(), 100.0f);
    EXPECT_EQ(bar->GetColour().a, 255);
    Testing::SetPropertyText(swipie, "currentPage", "1");
    Step(120);
    EXPECT_NEAR(bar->GetPosition().x, 100.0f, 0.01f);
    EXPECT_NEAR(bar->GetWidth(), 100.0f, 0.01f);
}

TEST_F(Swipie, TheScrollbarFadesInWhileMovingAndOutHalfASecondAfterStopping) {
    AddSwipie(200, 200, 2, {}, true);
    EXPECT_EQ(swipie->GetScrollbarAlpha(), 0.0f);
    Testing::SetPropertyText(swipie, "currentPage", "1");
    int idleAt = 0;
    std::vector<float> alpha;
    for (int frame = 1; frame <= 200; ++frame) {
        Step();
        alpha.push_back(swipie->GetScrollbarAlpha());
        if (!idleAt && swipie->GetState() == kSwipieIdle) idleAt = frame;
    }
    ASSERT_GT(idleAt, 5);
    EXPECT_GT(alpha[static_cast<size_t>(idleAt - 2)], alpha[0]);
    const float held = alpha[static_cast<size_t>(idleAt - 1)];
    for (int f = idleAt; f < idleAt + 29; ++f) EXPECT_EQ(alpha[static_cast<size_t>(f)], held) << f;
    EXPECT_LT(alpha[static_cast<size_t>(idleAt + 40)], held);
    EXPECT_EQ(alpha.back(), 0.0f);
}

// Content of no extent: the bar fills its track.
TEST_F(Swipie, WithoutContentTheBarIsWhole) {
    AddSwipie(200, 200, 0, {{"scrollbarFadeOutRate", "0"}}, true);
    Step();
    EXPECT_EQ(bar->GetColour().a, 255);
    EXPECT_EQ(bar->GetPosition().x, 0.0f);
    EXPECT_EQ(bar->GetWidth(), 200.0f);
}

TEST_F(Swipie, ATargetPageIsReportedOnlyWithoutPages) {
    AddSwipie(300, 300, 2);
    Testing::SetPropertyText(swipie, "targetPage", "1");
    EXPECT_EQ(events.target, 0);
    EXPECT_EQ(swipie->FindProperty<int32_t>("targetPage")->GetValue(), -1);
    swipie->RemoveFromParent();
    delete swipie;
    events = Events();
    AddSwipie(300, 300, 0);
    Testing::SetPropertyText(swipie, "targetPage", "1");
    EXPECT_EQ(events.target, 1);
    EXPECT_EQ(events.targetFrom, -1);
    EXPECT_EQ(events.targetTo, 1);
}
