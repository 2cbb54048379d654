// The hub as the studio scene reaches it: the scene's HUD calls land on the
// hub's counters, HUD fade, sliding panels and inspirado button, and its hint
// markers on the hint screen's game-layer sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HubStudioLink.h"
#include "Source/Game/Screens/Hub/PendingScreen.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Puts a running hub behind one HubStudioLink, calls it through its two interfaces, IStudioHud and
// IHintMarkers, and reads the outcome back from the hub, its components and the marker sprites.
// The fixture closes the start screen and forms a band before it builds the link, so the HUD is up
// when a test begins. The marker tests hang their own "Hints" component under the UI root, with
// children whose ids end in the marker's index, and destroy it before they end.
constexpr const char* kHubStudioLinkBuckets = ".PlayerAttributes.BucketsContainer";
constexpr const char* kInspiradoButton = ".PlayerAttributes.BucketsContainer.InspiradoButton";

class HubStudioLinkTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        StartHub();
        hub->GetChild(HubChild::Start)->Close();
        // The hub gets a pointer to a member of the fixture, which lives on until after
        // TearDown().
        hub->SetUnownedControllers(&contextMenu, nullptr);
        // A failure here leaves the link null and the test body is not run; TearDown() still is,
        // and resetting a null link does nothing.
        ASSERT_TRUE(FormBandAndWaitForHud());
        link = std::make_unique<HubStudioLink>(*hub);
    }
    void TearDown() override {
        // The link was built on *hub, so it goes before the harness takes the hub down.
        link.reset();
        ScreenHarness::TearDown();
    }
    // A path that finds nothing, or no visual, reads as 0. The tests here expect 127 or 255, so a
    // missing button fails them.
    uint8_t Alpha(const std::string& path) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
        return visual ? visual->GetColour().a : 0;
    }

    PendingScreen contextMenu{kScreenContextualMenu, "ContextualMenu"};
    std::unique_ptr<HubStudioLink> link;
};

TEST_F(HubStudioLinkTest, TheStudiosHudCallsReachTheCountersAndTheHud) {
    IStudioHud& hud = *link;
    const int32_t before = hub->GetCounters().GetSongAttribute(2);
    hud.AddHudCounter(2, 3);
    EXPECT_EQ(hub->GetCounters().GetSongAttribute(2), before + 3);

    hud.SetHudFade(0.5f);
    // Half of 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(Alpha(std::string(kHubStudioLinkBuckets) + ".CashButton"), 127);
    EXPECT_EQ(Alpha(kInspiradoButton), 127);
    hud.SetHudFade(1.0f);
    EXPECT_EQ(Alpha(kInspiradoButton), 255);

    // Compared with the count beforehand, as updates may be waiting already. The gain of 0.5
    // queues one more; the gain of 0 queues none, so the count stays at queued + 1.
    const size_t queued = hub->GetCounters().CountDelayedUpdates();
    hud.ShowInspiradoGain(0.5f);
    EXPECT_EQ(hub->GetCounters().CountDelayedUpdates(), queued + 1);
    hud.ShowInspiradoGain(0.0f);
    EXPECT_EQ(hub->GetCounters().CountDelayedUpdates(), queued + 1);
}

TEST_F(HubStudioLinkTest, SlidingPanelsOpenScreensAndTheMenuAsTheStudioAsksThem) {
    IStudioHud& hud = *link;
    EXPECT_FALSE(hud.IsHudSliding());
    hub->HideMenuButtons();
    // Sliding is reported only while the animation runs: true right after the hide, false once the
    // slide-out has ended, although the counters are then away.
    EXPECT_TRUE(hud.IsHudSliding());
    ASSERT_TRUE(StepUntilAnimationEnded(kHubStudioLinkBuckets, "slideOut"));
    EXPECT_FALSE(hud.IsHudSliding());
    // Brings the counters back to rest, since the icon's position below is read from the button
    // where it stands.
    hub->ShowEnergyDrinkCounter();
    ASSERT_TRUE(StepUntilAnimationEnded(kHubStudioLinkBuckets, "slideIn"));

    // The pickups fly to the inspirado button's centre while the hub shows it.
    Gantry::Vector2 icon{-1.0f, -1.0f};
    ASSERT_TRUE(hud.FindInspiradoIcon(icon));
    const Gantry::UIRect bounds = Find(kInspiradoButton)->GetWorldBounds();
    EXPECT_FLOAT_EQ(icon.x, (bounds.x0 + bounds.x1) * 0.5f);
    EXPECT_FLOAT_EQ(icon.y, (bounds.y0 + bounds.y1) * 0.5f);

    EXPECT_FALSE(hud.HasOpenChild());
    UIController* training = hub->GetChild(HubChild::Training);
    hub->OpenChild(training);
    EXPECT_TRUE(hud.HasOpenChild());
    EXPECT_FALSE(hud.FindInspiradoIcon(icon)) << "not on screen under a sub-screen";
    training->Close();
    // Frames for the screen to finish closing before the hub is asked again.
    StepFrames(20);
    EXPECT_FALSE(hud.HasOpenChild());

    hud.CloseContextualMenuIfOpen();  // shut: nothing to do
    hub->OpenChild(&contextMenu);
    ASSERT_TRUE(contextMenu.IsOpen());
    hud.CloseContextualMenuIfOpen();
    EXPECT_FALSE(contextMenu.IsOpen());
}

TEST_F(HubStudioLinkTest, MarkersAreTheHintScreensSpritesWhileItIsUp) {
    IHintMarkers& markers = *link;
    Gantry::SmartPtr<SceneNode> node(new SceneNode());
    markers.SetMarkerNode(0, node.Get());  // no hint screen: nothing happens
    EXPECT_EQ(markers.GetMarkerNode(0), nullptr);

    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    Gantry::Component* hints = new Gantry::Component();
    hints->SetId("Hints");
    ui.GetRoot()->AddChild(hints);
    ComponentGameLayerSprite* sprites[IHintMarkers::kMarkerCount] = {};
    // The sprites are found by id, "GameLayerSprite_" and the index, so marker 3 is the child
    // "GameLayerSprite_3".
    for (int32_t i = 0; i < IHintMarkers::kMarkerCount; ++i) {
        sprites[i] = new ComponentGameLayerSprite();
        sprites[i]->SetId(("GameLayerSprite_" + std::to_string(i)).c_str());
        hints->AddChild(sprites[i]);
    }
    markers.SetMarkerNode(3, node.Get());
    EXPECT_EQ(sprites[3]->GetNode(), node.Get());
    EXPECT_EQ(markers.GetMarkerNode(3), node.Get());
    // Its neighbour stays empty: one index reaches one sprite.
    EXPECT_EQ(markers.GetMarkerNode(2), nullptr);
    // The first index on either side of the valid range, 0 to kMarkerCount - 1. Setting is ignored
    // and reading gives null.
    for (int32_t bad : {-1, IHintMarkers::kMarkerCount}) {
        markers.SetMarkerNode(bad, node.Get());
        EXPECT_EQ(markers.GetMarkerNode(bad), nullptr) << bad;
    }
    markers.SetMarkerNode(3, nullptr);
    EXPECT_EQ(sprites[3]->GetNode(), nullptr);

    // Slot 1 is filled first, so that the null read after the destruction comes from the screen
    // being gone and not from a slot never set.
    markers.SetMarkerNode(1, node.Get());
    ui.DestroyComponent(hints);
    EXPECT_EQ(markers.GetMarkerNode(1), nullptr) << "a hint screen gone leaves no marker behind";
}

// A marker's box is the room the HUD leaves, from the counters' bottom to the
// buttons' top across the viewport, taken as the HUD stands when the node is
// marked: the screen file's box fits one window size only.
TEST_F(HubStudioLinkTest, AMarkersBoxIsTheRoomTheHudLeaves) {
    IHintMarkers& markers = *link;
    Gantry::SmartPtr<SceneNode> node(new SceneNode());
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    Gantry::Component* hints = new Gantry::Component();
    hints->SetId("Hints");
    ui.GetRoot()->AddChild(hints);
    auto* marker = new ComponentGameLayerSprite();
    marker->SetId("GameLayerSprite_0");
    // A fixed box, 464 high, for SetMarkerNode() to replace. With the buttons at 450 the room is
    // 450 - 56 = 394 high, or 450 once the counters are away, so a box left as it was fails.
    marker->SetPosition({0.0f, 56.0f, 0.0f});
    marker->SetSize(960.0f, 464.0f);
    hints->AddChild(marker);

    auto* controls = dynamic_cast<Gantry::ComponentVisual*>(Find(".mainscreen@GameControls"));
    auto* counters = dynamic_cast<Gantry::ComponentVisual*>(Find(kHubStudioLinkBuckets));
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(counters, nullptr);
    const Gantry::Vector2 viewport = ui.GetViewportSize();
    // The lowest edge among the active counters, y growing downwards. It starts at 0, so counters
    // wholly above the screen count as no height: a bottom at 56 moved by -100 is at -44 and
    // yields 0.
    auto counterBottom = [&] {
        float bottom = 0.0f;
        for (const char* counter : {".FameButton", ".CashButton", ".InspiradoButton", ".EnergyDrinkCounter"})
            if (Gantry::Component* c = Find(std::string(kHubStudioLinkBuckets) + counter); c && c->IsActive())
                bottom = std::max(bottom, c->GetWorldBounds().y1);
        return bottom;
    };
    // The counters slide in from above the screen to rest at its top.
    constexpr float kCountersIn = 0.0f, kCountersOut = -100.0f;
    struct Case {
        const char* what;
        float controlsY;
        float countersY;
        float top;
    };
    // The list is built before the loop runs, so the first case holds the controls' own y, not one
    // set by a later case.
    for (const Case& c : {Case{"the HUD as laid out", controls->GetPosition().y, kCountersIn, 56.0f},
                          Case{"the buttons higher", 450.0f, kCountersIn, 56.0f},
                          Case{"the counters slid away", 450.0f, kCountersOut, 0.0f}}) {
        SCOPED_TRACE(c.what);
        Gantry::Vector3 at = controls->GetPosition();
        at.y = c.controlsY;
        controls->SetPosition(at);
        // A slide still running would go on moving the counters away from the position set below.
        counters->StopAllAnimations(true);
        at = counters->GetPosition();
        at.y = c.countersY;
        counters->SetPosition(at);
        Step();
        // Checks the arrangement itself first, so that a wrong box below is not put down to
        // counters standing elsewhere.
        ASSERT_FLOAT_EQ(std::max(0.0f, counterBottom()), c.top);
        // Cleared and set again, so that each case marks the node afresh with the HUD as it now
        // stands.
        markers.SetMarkerNode(0, nullptr);
        markers.SetMarkerNode(0, node.Get());
        Step();
        const Gantry::UIRect box = marker->GetWorldBounds();
        EXPECT_FLOAT_EQ(box.x0, 0.0f);
        EXPECT_FLOAT_EQ(box.x1, viewport.x);
        EXPECT_FLOAT_EQ(box.y0, c.top);
        EXPECT_FLOAT_EQ(box.y1, controls->GetWorldBounds().y0);
        EXPECT_FLOAT_EQ(box.y1, c.controlsY);
    }
    markers.SetMarkerNode(0, nullptr);
    ui.DestroyComponent(hints);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
