/*
 * Checks root screens in the fixture's UI: how they scale to the viewport, run transitions, report
 * their life cycle, claim touches, choose a layer and drive a bound link. A typical test adds a
 * screen from property texts, loads the tree and then steps time by hand, so it can stop at an
 * exact point inside a transition. Loading has to come before stepping, because the load starts
 * the transition in and binds the link. Where order matters, listeners append names to one list of
 * strings and the whole list is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/definitions/ScreenLink.h"
#include "tests/engine/ui/UIInputSupport.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

class ScreenTest : public WidgetTest::WidgetFixture {
protected:
    // Design size 480 x 320 on a 960 x 480 viewport gives the factors 960 / 480 = 2 across and 480
    // / 320 = 1.5 down. They differ on purpose: with equal factors the scale modes could not be
    // told apart.
    void SetUp() override {
        Start(480, 320);
        ui().SetViewportSize(960, 480);
    }
    // Adds a root, hence the null parent, and always under the name "screen", which the link test
    // relies on. The screen is not loaded here; a test that needs transitions or layout calls
    // tree.Load() afterwards.
    ComponentScreen* Screen(Testing::PropertyTexts properties = {}) {
        return tree.Add<ComponentScreen>("ComponentScreen", "screen", nullptr, properties);
    }
};

// Turns events into strings in order of arrival. The UI-wide events get short names and the
// screen's own events get their member names, so a list shows which of the two was told first.
struct Recorder {
    std::vector<std::string> events;
    void Loaded(Component*) { events.push_back("loaded"); }
    void Displayed(Component*) { events.push_back("displayed"); }
    void Enabled(Component*) { events.push_back("enabled"); }
    void Disabled(Component*) { events.push_back("disabled"); }
    void OnLoaded(Component*) { events.push_back("OnScreenLoaded"); }
    void OnDisplayed(Component*) { events.push_back("OnScreenDisplayed"); }
    void OnEnabled(Component*) { events.push_back("OnScreenEnabled"); }
    void OnDisabled(Component*) { events.push_back("OnScreenDisabled"); }
    void OnInComplete(Component*) { events.push_back("OnScreenTransitionInComplete"); }
    // The callback comes before the transition ends.
    void Done(ComponentScreen* screen) {
        // The text depends on the transition's state at the moment of the call, so a callback that
        // came too late shows up as a different string.
        events.push_back(screen->IsTransitionOutActive() ? "callback" : "callback after the end");
    }
    void OtherDone(ComponentScreen*) { events.push_back("other callback"); }
};

}  // namespace

TEST_F(ScreenTest, ScaleModesOnTheViewport) {
    struct Case {
        const char* mode;
        float sx, sy;
    } cases[] = {{"None", 1, 1},         {"KeepAspect", 1.5f, 1.5f}, {"scalex", 2, 2},
                 {"ScaleY", 1.5f, 1.5f}, {"Scale", 2, 1.5f},         {"Stretchy", 2, 1.5f}};
    // KeepAspect takes the smaller factor, 1.5, for both axes; scalex uses the horizontal 2 for
    // both and ScaleY the vertical 1.5. The lower-case "scalex" shows that the mode's letter case
    // does not matter.
    for (const Case& c : cases) {
        ComponentScreen* s = Screen({{"scaleToViewportMode", c.mode}});
        Vector2 scale = s->GetScreenScale();
        EXPECT_FLOAT_EQ(scale.x, c.sx) << c.mode;
        EXPECT_FLOAT_EQ(scale.y, c.sy) << c.mode;
        // Each round removes its screen before the next one adds another under the same name.
        Component* doomed = s;
        ui().DestroyComponent(doomed);
    }
    ComponentScreen* keep = Screen({{"scaleToViewportMode", "KeepAspect"}});
    // The layout rectangle is in design units: 960 / 1.5 = 640 wide and 480 / 1.5 = 320 high. The
    // width thus grows past the design's 480 instead of leaving bars at the sides.
    UIRect r = keep->GetLayoutRect();
    EXPECT_FLOAT_EQ(r.x1, 640);
    EXPECT_FLOAT_EQ(r.y1, 320);
}

TEST_F(ScreenTest, ViewportChangeLaysTheScreenOutAndDocksAgain) {
    ComponentScreen* s = Screen({{"scaleToViewportMode", "KeepAspect"}});
    auto* fill = tree.Add<ComponentVisual>("ComponentVisual", "fill", s, {{"dock", "Fill"}});
    tree.Load();
    tree.Update(0);
    EXPECT_FLOAT_EQ(fill->GetWidth(), 640);
    EXPECT_FLOAT_EQ(fill->GetHeight(), 320);
    // World bounds are in viewport pixels, so the 640 x 320 child times 1.5 covers the full 960 x
    // 480.
    UIRect world = fill->GetWorldBounds();
    EXPECT_FLOAT_EQ(world.x1, 960);
    EXPECT_FLOAT_EQ(world.y1, 480);
    // The factors are now 480 / 480 = 1 and 480 / 320 = 1.5, and KeepAspect takes the 1. The
    // docked child has to follow on the next update without being told.
    ui().SetViewportSize(480, 480);  // scale 1: 480 x 480 design units
    tree.Update(0);
    EXPECT_FLOAT_EQ(fill->GetWidth(), 480);
    EXPECT_FLOAT_EQ(fill->GetHeight(), 480);
    EXPECT_EQ(s->GetClipPolygon()[2].x, 480);
}

TEST_F(ScreenTest, LifeCycleEventsInOrder) {
    Recorder r;
    // Each UI-wide event is paired below with the screen's own event, and the expected list has
    // the UI-wide one first in every pair.
    ui().screenLoaded.AddListener(&r, &Recorder::Loaded);
    ui().screenDisplayed.AddListener(&r, &Recorder::Displayed);
    ui().screenEnabled.AddListener(&r, &Recorder::Enabled);
    ui().screenDisabled.AddListener(&r, &Recorder::Disabled);
    ComponentScreen* s = Screen({{"transitionIn", "Zoom"}, {"transitionInTime", "0.5"}});
    s->OnScreenLoaded.AddListener(&r, &Recorder::OnLoaded);
    s->OnScreenDisplayed.AddListener(&r, &Recorder::OnDisplayed);
    s->OnScreenEnabled.AddListener(&r, &Recorder::OnEnabled);
    s->OnScreenDisabled.AddListener(&r, &Recorder::OnDisabled);
    s->OnScreenTransitionInComplete.AddListener(&r, &Recorder::OnInComplete);
    tree.Load();
    // Three steps make 0.75 s, past the 0.5 s transition. Two would reach exactly 0.5 s, which
    // does not complete it yet.
    for (int i = 0; i < 3; ++i) tree.Update(0.25f);
    // Toggling after the transition reports disabled and enabled again, but neither loaded,
    // displayed nor a second completion.
    s->SetEnabled(false);
    s->SetEnabled(true);
    std::vector<std::string> expected = {"loaded",
                                         "OnScreenLoaded",
                                         "displayed",
                                         "OnScreenDisplayed",
                                         "enabled",
                                         "OnScreenEnabled",
                                         "OnScreenTransitionInComplete",
                                         "disabled",
                                         "OnScreenDisabled",
                                         "enabled",
                                         "OnScreenEnabled"};
    EXPECT_EQ(r.events, expected);
    // These events belong to the UI, which lives on after the test body, while the recorder is a
    // local of it.
    ui().screenLoaded.RemoveListener(&r, &Recorder::Loaded);
    ui().screenDisplayed.RemoveListener(&r, &Recorder::Displayed);
    ui().screenEnabled.RemoveListener(&r, &Recorder::Enabled);
    ui().screenDisabled.RemoveListener(&r, &Recorder::Disabled);
}

TEST_F(ScreenTest, ZoomTransitionSteppedByHand) {
    // Viewport and design size now agree, so the viewport scale is 1 and the matrix shows the zoom
    // alone.
    ui().SetViewportSize(480, 320);
    ComponentScreen* s =
        Screen({{"transitionIn", "Zoom"}, {"transitionInTime", "0.5"}, {"transitionInLerp", "Linear"}});
    Recorder r;
    s->OnScreenTransitionInComplete.AddListener(&r, &Recorder::OnInComplete);
    tree.Load();
    ASSERT_TRUE(s->IsTransitionInActive());
    tree.Update(0.25f);
    // Linear, 0.25 s of 0.5 s: the zoom from 0 to 1 stands at one half.
    EXPECT_NEAR(s->GetTransitionScale().x, 0.5f, 1e-5);
    // About the viewport's centre: the centre stays, a corner moves halfway in.
    float out[4];
    Matrix4::TransformPoint(240, 160, 0, s->GetScreenMatrix().m, out);
    EXPECT_NEAR(out[0], 240, 1e-3);
    EXPECT_NEAR(out[1], 160, 1e-3);
    // The corner lies (-240, -160) from the centre; halved that is (-120, -80), which puts it at
    // (120, 80).
    Matrix4::TransformPoint(0, 0, 0, s->GetScreenMatrix().m, out);
    EXPECT_NEAR(out[0], 120, 1e-3);
    EXPECT_NEAR(out[1], 80, 1e-3);
    tree.Update(0.25f);
    EXPECT_NEAR(s->GetTransitionScale().x, 1.0f, 1e-5);
    EXPECT_TRUE(r.events.empty());  // done once past its length
    tree.Update(0.01f);
    EXPECT_EQ(r.events.size(), 1u);
    EXPECT_FALSE(s->IsTransitionInActive());
    // 0.25 + 0.25 + 0.01 s is 510 ms: the clock keeps the overshoot and is not cut back to the 500
    // ms length.
    EXPECT_EQ(s->GetTransitionTimeMs(), 510);
}

TEST_F(ScreenTest, TransitionOutStartsAtTheMirroredPointAndEndsDisabled) {
    ComponentScreen* s = Screen({{"transitionIn", "Zoom"},
                                 {"transitionInTime", "1"},
                                 {"transitionOut", "Zoom"},
                                 {"transitionOutTime", "1"},
                                 {"transitionInLerp", "Linear"},
                                 {"transitionOutLerp", "Linear"}});
    Recorder r;
    tree.Load();
    tree.Update(0.5f);
    // A second begin while the transition runs must not restart it, so the time stays at 0.5 s.
    // The callback given here is then displaced by the one passed to BeginTransitionOut, which is
    // why "other callback" is missing from the events at the end.
    s->BeginTransitionIn(ComponentScreen::Callback(&r, &Recorder::OtherDone));  // running: callback only
    EXPECT_FLOAT_EQ(s->GetTransitionTime(), 0.5f);
    s->BeginTransitionOut(ComponentScreen::Callback(&r, &Recorder::Done));
    EXPECT_FALSE(s->IsTransitionInActive());
    EXPECT_TRUE(s->IsTransitionOutActive());
    // The way out starts at the mirror of the way in: with half of the way in done, half of the
    // way out counts as done already.
    EXPECT_FLOAT_EQ(s->GetTransitionTime(), 0.5f);
    tree.Update(0.25f);
    // The time is 0.5 + 0.25 = 0.75 of 1 s, and the zoom runs down from the scale it had at the
    // turn: 0.5 * (1 - 0.75) = 0.125.
    EXPECT_NEAR(s->GetTransitionScale().x, 0.125f, 1e-5);  // from 0.5 towards 0, three quarters done
    // The time comes to 1.05 s, past the length, so the transition ends and takes the screen's
    // enabled state with it.
    tree.Update(0.3f);
    EXPECT_FALSE(s->IsTransitionOutActive());
    EXPECT_FALSE(s->IsEnabled());
    EXPECT_EQ(r.events, std::vector<std::string>{"callback"});
}

TEST_F(ScreenTest, ZeroLengthTransitionsNeverGoNaN) {
    ComponentScreen* s = Screen({{"transitionIn", "Zoom"},
                                 {"transitionInTime", "0"},
                                 {"transitionOut", "Zoom"},
                                 {"transitionOutTime", "0"}});
    tree.Load();
    s->BeginTransitionOut();
    // Mirroring takes a share of the old length, and a share of zero must not turn into 0 / 0.
    s->BeginTransitionIn();  // mirrored from a transition of no length
    EXPECT_FALSE(std::isnan(s->GetTransitionTime()));
    // A step of zero does not get past a length of zero, so the 0.1 s step after it is the one
    // that ends the transition.
    tree.Update(0.0f);
    tree.Update(0.1f);
    EXPECT_FALSE(s->IsTransitionInActive());
    // A NaN in the transition time would spread to the scale and from there through the matrix, so
    // each element is checked.
    for (float v : s->GetScreenMatrix().m) EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(s->IsEnabled());
}

TEST_F(ScreenTest, ComponentAnimationsLengthenTheTransition) {
    ComponentScreen* s = Screen({{"transitionIn", "Zoom"}, {"transitionInTime", "0.5"}});
    auto* child = tree.Add<ComponentVisual>("ComponentVisual", "c", s);
    // The key at 0.8 s lies beyond the screen's own 0.5 s, so completion waits for the child: at
    // 0.6 s nothing is reported, and at 0.9 s the event has come once.
    child->AddAnimationEventKeyframe("TransitionIn", 0.8f, {});
    Recorder r;
    s->OnScreenTransitionInComplete.AddListener(&r, &Recorder::OnInComplete);
    tree.Load();
    tree.Update(0.6f);
    EXPECT_TRUE(r.events.empty());
    EXPECT_NEAR(s->GetTransitionScale().x, 1.0f, 1e-5);  // the zoom itself is done
    tree.Update(0.3f);
    EXPECT_EQ(r.events.size(), 1u);
}

TEST_F(ScreenTest, TouchesThroughTheRouting) {
    struct Case {
        const char* name;
        bool blocks, enabled;
        uint32_t inputMask;
        Vector2 point;
        bool consumed;
    } cases[] = {
        {"blocking screen claims anywhere", true, true, 1, {900, 450}, true},
        {"disabled screen claims nothing", true, false, 1, {900, 450}, false},
        {"input mask shares no bit", true, true, 4, {900, 450}, false},
        {"open screen: over the blocking child", false, true, 1, {250, 210}, true},
        {"open screen: elsewhere", false, true, 1, {900, 450}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComponentScreen* s = Screen({{"blocksinputfromgame", c.blocks ? "true" : "false"},
                                     {"inputEnabled", "true"},
                                     {"updateMask", "3"}});
        // (100, 100)-(150, 150) in design units, about (200, 200)-(300, 300) on the viewport.
        tree.Add("ComponentVisual", "panel", s,
                 {{"position", "100,100,0"},
                  {"width", "50"},
                  {"height", "50"},
                  {"inputEnabled", "true"},
                  {"blocksinputfromgame", "true"}});
        tree.Load();
        ui().Update(0);
        // Disabled after the load and a first update, so the case covers a running screen that is
        // switched off.
        s->SetEnabled(c.enabled);
        // The screen's mask 3 holds bits 0 and 1. Input mask 1 shares bit 0 with it, whereas 4 is
        // bit 2 and shares none.
        ui().SetInputMask(c.inputMask);
        ui().SetPointerPosition(c.point);
        ui().BeginInput();
        ui().HandleInputEvent(UITest::ButtonEvent(kInputMouseButton1, kInputPressed));
        // EndInput answers for the events since BeginInput, here the single press.
        EXPECT_EQ(ui().EndInput(), c.consumed);
        // Lets the button go again, so that the next case starts with a fresh press.
        ui().HandleInputEvent(UITest::ButtonEvent(kInputMouseButton1, kInputReleased));
        Component* doomed = s;
        ui().DestroyComponent(doomed);
    }
}

TEST_F(ScreenTest, ScreensWithoutALayerTakeTheDefaultLayer) {
    ComponentScreen* plain = Screen();
    ComponentScreen* layered = Screen({{"layer", "2"}});
    Component* child = tree.Add("ComponentVisual", "child", plain);
    tree.Load();
    ui().Update(0);
    EXPECT_EQ(plain->GetLayer(), ui().GetDefaultLayer());
    // The child names no layer of its own and takes its screen's, so the default has to reach it
    // through the parent.
    EXPECT_EQ(child->GetEffectiveLayer(), ui().GetDefaultLayer());
    EXPECT_EQ(layered->GetLayer(), 2);
}

namespace {

// Bears the name that Screen() gives its component, which is how the two find each other during
// the load, and keeps the step lengths it is handed.
struct SteppedLink : ScreenLink {
    SteppedLink() : ScreenLink("screen") {}
    void Update(float dt) override { steps.push_back(dt); }
    std::vector<float> steps;
};

}  // namespace

TEST_F(ScreenTest, TheLinkReceivesEveryUpdateStepWhileBound) {
    SteppedLink link;
    ComponentScreen* s = Screen();
    tree.Load();  // the link binds to the screen of its name as it loads
    ASSERT_EQ(s->GetScreenLink(), &link);
    tree.Update(0.25f);
    tree.Update(0.5f);
    // From here the screen still updates, but the 1.0 s step must not show up in the list.
    link.SetScreen(nullptr);
    tree.Update(1.0f);
    EXPECT_EQ(link.steps, (std::vector<float>{0.25f, 0.5f}));
}

TEST_F(ScreenTest, AStillScreenLeavesItsChildrensGeometryAlone) {
    ComponentScreen* s = Screen();
    auto* child = tree.Add<ComponentVisual>("ComponentVisual", "child", s);
    tree.Load();
    tree.Update(0.1f);  // the screen's transition in ends
    tree.Update(0.1f);
    // Read once the transition has ended and a further update has passed, since a moving screen
    // changes its children's geometry.
    int32_t version = child->GetTransformGeneration();
    tree.Update(0.1f);
    EXPECT_EQ(child->GetTransformGeneration(), version);
    ui().SetViewportSize(480, 320);
    tree.Update(0.1f);
    // The viewport change alters the screen's scale, so the child's corners must be worked out
    // again although the child itself was not touched.
    EXPECT_NE(child->GetTransformGeneration(), version);
    EXPECT_FLOAT_EQ(child->GetClipPolygon()[1].x, 100);  // scale 1 now
}

// A screen root has no placement of its own: a "position" given to it moves
// nothing, and screens slide by moving their children.
TEST_F(ScreenTest, TheRootHasNoPositionToMoveItsChildrenBy) {
    ComponentScreen* s = Screen({{"position", "0,100,0"}});
    auto* child = tree.Add<ComponentVisual>("ComponentVisual", "child", s);
    tree.Load();
    tree.Update(0.1f);
    EXPECT_EQ(s->FindProperty<Vector3>("position"), nullptr);
    // Element 13 is the matrix's vertical translation; a position of 100 that took effect would
    // appear here and in the child's corner below.
    EXPECT_FLOAT_EQ(s->GetScreenMatrix().m[13], 0.0f);
    EXPECT_FLOAT_EQ(child->GetClipPolygon()[0].y, 0.0f);
}
