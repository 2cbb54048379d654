/*
 * Passes touches straight to components and checks who may receive them, how focus changes and in
 * which order overlapping targets are found. Each test starts with a 100 by 100 box on a screen
 * that has input enabled. A Box writes what it receives to the shared log under its own name, and
 * its handles flag decides whether it reports a touch as handled.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/UIInputSupport.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace Gantry;
using UITest::Box;
using Log = std::vector<std::string>;

namespace {

class ComponentInput : public UITest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Start();
        screen = new UITest::ComponentScreen();
        screen->SetId("s");
        screen->SetProperty<bool>("inputEnabled", true);
        ui().GetRoot()->AddChild(screen);
        box = new Box(&log, "b", 0, 0, 100, 100);
        screen->AddChild(box);
    }

    Component* screen = nullptr;
    Box* box = nullptr;
    Log log;
    const Vector2 inside{50, 50};
    const Vector2 outside{500, 500};
};

TEST_F(ComponentInput, TouchUpAndMovesDependOnWhereAndWhetherPressed) {
    box->handles = false;
    ui().SetFocus(box);
    EXPECT_FALSE(box->HandleTouchMoved(inside));
    // The box is pressed even though it leaves the touch unhandled.
    EXPECT_TRUE(box->HandleTouchDown(inside, false) == false && box->IsPressed());
    // The same call that logged "moved" before the press logs "dragged" now, and "movedOutside"
    // once the point leaves the box.
    box->HandleTouchMoved(inside);
    box->HandleTouchMoved(outside);
    // Released outside and left unhandled: the focus goes.
    EXPECT_FALSE(box->HandleTouchUp(outside));
    EXPECT_FALSE(box->IsPressed());
    EXPECT_EQ(ui().GetFocus(), nullptr);
    EXPECT_EQ(log, (Log{"b:moved", "b:down", "b:dragged", "b:movedOutside", "b:upOutside"}));

    // A handled touch-up keeps the focus.
    box->handles = true;
    ui().SetFocus(box);
    EXPECT_TRUE(box->HandleTouchUp(inside));
    EXPECT_EQ(ui().GetFocus(), box);
}

TEST_F(ComponentInput, EligibilityNeedsEveryAncestorsInputAndTheInputMask) {
    box->handles = true;
    struct Case {
        const char* name;
        // Plain function pointers cannot capture the fixture, so the masked case reaches the
        // manager through GetInstance().
        void (*apply)(Component* screen, Component* box);
    } cases[] = {
        {"screen input off", [](Component* s, Component*) { s->SetProperty<bool>("inputEnabled", false); }},
        {"own input off", [](Component*, Component* b) { b->SetProperty<bool>("inputEnabled", false); }},
        {"disabled", [](Component*, Component* b) { b->SetEnabled(false); }},
        {"masked",
         [](Component*, Component* b) {
             // Mask 2 shares no bit with the input mask 1. The effective masks must be refreshed
             // for the new value to count.
             b->SetProperty<int32_t>("updateMask", 2);
             b->UpdateEffectiveMasks();
             UIManager::GetInstance().SetInputMask(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply(screen, box);
        EXPECT_FALSE(box->HandleTouchDown(inside, false));
        EXPECT_FALSE(box->IsPressed());
        std::vector<Component*> hits;
        EXPECT_FALSE(screen->CollectTouchTargets(inside, hits));
        // Undoes whatever the case changed, so that each case tests its own condition alone. The
        // box keeps update mask 2, which the full input mask lets through.
        screen->SetProperty<bool>("inputEnabled", true);
        box->SetProperty<bool>("inputEnabled", true);
        box->SetEnabled(true);
        ui().SetInputMask(0xFFFFFFFFu);
    }
    EXPECT_TRUE(log.empty());
    // With everything restored the touch is taken, so the refusals came from the cases themselves.
    EXPECT_TRUE(box->HandleTouchDown(inside, false));
}

TEST_F(ComponentInput, ExitInTheCommandListSilencesListenersAndReleasesFocus) {
    box->handles = true;
    box->OnTouchUpEvent.AppendCommand({AsciiString("exit"), {}});
    ui().SetFocus(box);
    // The exit stops the event before the listener that would have handled it, so the touch counts
    // as unhandled and the focus is dropped.
    EXPECT_FALSE(box->HandleTouchUp(inside));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ui().GetFocus(), nullptr);
}

TEST_F(ComponentInput, ModalLayerReadsTheOwnLayerValue) {
    box->handles = true;
    screen->SetLayer(5);
    ui().Update(0.0f);  // effective layer 5 through the screen
    ASSERT_EQ(box->GetEffectiveLayer(), 5);
    ui().SetModalLayer(5);
    // The effective layer matches the modal one, yet the touch is refused until the box's own
    // layer is 5.
    EXPECT_FALSE(box->HandleTouchDown(inside, false));
    box->SetLayer(5);
    EXPECT_TRUE(box->HandleTouchDown(inside, false));
}

TEST_F(ComponentInput, HitTestNeedsBoundsAndAClipPolygonOfThreeVertices) {
    box->accepts = true;
    EXPECT_TRUE(box->HitTest({100, 100}));  // edges count
    EXPECT_FALSE(box->HitTest({101, 50}));
    Component* found = nullptr;
    EXPECT_TRUE(ui().GetRoot()->FindTouchTarget(inside, &found));
    EXPECT_EQ(found, box);
    // Two vertices enclose no area, so the point is refused although it lies within the bounds.
    box->polygon_.resize(2);
    EXPECT_FALSE(box->HitTest(inside));
    // The result pointer may be null when only the answer matters.
    EXPECT_FALSE(ui().GetRoot()->FindTouchTarget(inside, nullptr));
}

TEST_F(ComponentInput, TargetsAreOrderedByEffectiveLayerKeepingVisitOrder) {
    Box* high = new Box(&log, "high", 0, 0, 100, 100);
    Box* low = new Box(&log, "low", 0, 0, 100, 100);
    Box* same = new Box(&log, "same", 0, 0, 100, 100);
    box->AddChild(high);
    screen->AddChild(low);
    screen->AddChild(same);
    high->SetLayer(3);
    low->SetLayer(1);
    same->SetLayer(3);
    box->SetLayer(2);
    // Effective layers are brought up to date here, before the targets are sorted by them.
    ui().Update(0.0f);
    std::vector<Component*> hits;
    EXPECT_TRUE(screen->CollectTouchTargets(inside, hits));
    // The layers are 1, 2, 3 and 3. The child's layer is not added to its parent's: 2 + 3 would
    // put "high" after "same".
    EXPECT_EQ(hits, (std::vector<Component*>{low, box, high, same}));
    Component* last = nullptr;
    // The last target in the order wins, so of two on the same layer the one visited later is
    // found.
    EXPECT_TRUE(screen->FindChildAtPoint(inside, &last));
    EXPECT_EQ(last, same);
}

}  // namespace
