/*
 * Runs whole UI frames over small component trees and checks what Update and Draw make of them.
 * Recorder components append to one shared log from their update, post-update and draw hooks, so
 * the order of a walk can be compared as a list of strings. The fixture starts the UI, hangs
 * screens below the root and registers listeners that count messages and choose the answer to
 * them. Tests call Update first, since that fills the per-layer draw lists, and then read the
 * lists or draw a layer. The last test checks the camera matrices instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/ui/UICommandQueue.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/commands/UICommand.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace Gantry;
using Log = std::vector<std::string>;

namespace {

// A visual stand-in that notes each call the frame makes of it.
class FrameRecorder : public Component {
public:
    // The info is a function-local static, so each visual recorder passes its base the same
    // object, which stays valid for the whole run.
    static const ComponentTypeInfo& StaticTypeInfo() {
        static const ComponentTypeInfo info{"RecorderVisual", kComponentVisualTypeId,
                                            &Component::StaticTypeInfo()};
        return info;
    }
    // With visual false the recorder carries the plain Component type: it is still updated, but
    // does not enter a draw list. The log is borrowed and must outlive the recorder.
    FrameRecorder(Log* log, const char* id, bool visual = true)
        : Component(visual ? StaticTypeInfo() : Component::StaticTypeInfo()), log_(log) {
        SetId(id);
    }
    void UpdateLayout(float dt) override {
        Component::UpdateLayout(dt);
        log_->push_back("update " + std::string(GetId().CStr()));
        fontOverrideSeen = FontManager::GetInstance().GetOverrideScale();
        // The callback comes last because tests use it to change the tree or to ask for this very
        // component's destruction.
        if (onUpdate) onUpdate();
    }
    void PostUpdate() override { log_->push_back("post " + std::string(GetId().CStr())); }
    void OnFirstUpdateHook() override {
        // Off by default, so that expected logs need not list first updates except in the test
        // about them.
        if (logFirstUpdate) log_->push_back("first " + std::string(GetId().CStr()));
    }
    void Draw() override {
        log_->push_back("draw " + std::string(GetId().CStr()));
        fontOverrideSeenAtDraw = FontManager::GetInstance().GetOverrideScale();
    }
    bool CullsInvisible() override { return culls; }

    bool culls = false;
    bool logFirstUpdate = false;
    // Zero is neither of the scales the tests expect (2 and -1), so a draw that never happened
    // fails the check. The same holds for fontOverrideSeen.
    float fontOverrideSeenAtDraw = 0.0f;
    std::function<void()> onUpdate;
    float fontOverrideSeen = 0.0f;

private:
    Log* log_;
};

// Counts the messages it hears and writes answer into the status. The tests use 2 to cancel an
// update or draw and 0 to let it go ahead.
struct FrameCounter {
    int calls = 0;
    int32_t answer = 0;
    void On(const UIMessage&, int32_t& status, bool&) {
        ++calls;
        status = answer;
    }
};

// Deletes its context outright, as removing a screen does.
class DeleteContext : public IUICommand {
public:
    explicit DeleteContext(int* runs) : runs_(runs) {}
    AsciiString GetName() const override { return "DeleteContext"; }
    uint32_t GetParameterCountRange() const override { return 0; }
    const AsciiString* GetParameterDefinitions(int32_t& count) const override {
        count = 0;
        return nullptr;
    }
    // Counts first, then unlinks the component so its parent no longer lists it when it is freed.
    // The context pointer is dead once this returns, so the caller must not use it again.
    int32_t Execute(Component* context, const CommandParameters&) override {
        ++*runs_;
        context->RemoveFromParent();
        delete context;
        return kUICommandContinue;
    }

private:
    int* runs_;
};

class UIFrame : public UITest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Start();
    }
    void TearDown() override {
        // The UI was given raw pointers to groups this fixture owns. They are withdrawn here
        // because the members holding the groups are destroyed only after TearDown.
        for (UIMessageListenerGroup* g : groups_) RemoveUIMessageListenerGroup(g);
        UIFixture::TearDown();
    }
    // The layer set here passes down to components below the screen until one of them sets its
    // own.
    Component* AddScreen(const char* id, int32_t layer) {
        auto* s = new UITest::ComponentScreen();
        s->SetId(id);
        s->SetLayer(layer);
        ui().GetRoot()->AddChild(s);
        return s;
    }
    FrameRecorder* Add(Component* parent, const char* id, bool visual = true) {
        auto* r = new FrameRecorder(&log, id, visual);
        parent->AddChild(r);
        return r;
    }
    // The group is filled in before it is registered. Group and counter each live on the heap, so
    // their addresses hold when the vectors grow, and the returned counter stays valid until the
    // fixture is destroyed.
    FrameCounter* Listen(uint32_t type) {
        auto group = std::make_unique<UIMessageListenerGroup>();
        auto counter = std::make_unique<FrameCounter>();
        group->exactType = type;
        group->listeners.AddListener(counter.get(), &FrameCounter::On);
        AddUIMessageListenerGroup(group.get());
        groups_.push_back(group.get());
        ownedGroups_.push_back(std::move(group));
        counters_.push_back(std::move(counter));
        return counters_.back().get();
    }
    // Returns a copy, so the result does not change with later frames, and turns a missing list
    // into an empty one so that both compare alike.
    std::vector<Component*> List(int32_t layer) {
        const std::vector<Component*>* list = ui().GetDrawList(layer);
        return list ? *list : std::vector<Component*>();
    }

    Log log;

private:
    std::vector<UIMessageListenerGroup*> groups_;
    std::vector<std::unique_ptr<UIMessageListenerGroup>> ownedGroups_;
    std::vector<std::unique_ptr<FrameCounter>> counters_;
};

TEST_F(UIFrame, UpdateWalksScreensInOrderThenPostUpdatesThenDrawsByLayer) {
    Component* first = AddScreen("first", 0);
    Component* second = AddScreen("second", 1);
    FrameRecorder* a = Add(first, "a");
    FrameRecorder* a1 = Add(a, "a1");
    FrameRecorder* plain = Add(first, "plain", false);
    FrameRecorder* b = Add(second, "b");
    // A scale other than -1 is set beforehand to show that Update puts -1 in force during its walk
    // and restores the caller's 2 afterwards.
    FontManager::GetInstance().SetOverrideScale(2.0f);
    ui().Update(0.016f);
    EXPECT_EQ(log, (Log{"update a", "update a1", "update plain", "update b", "post a", "post a1",
                        "post plain", "post b"}));
    EXPECT_FLOAT_EQ(a->fontOverrideSeen, -1.0f);
    EXPECT_FLOAT_EQ(FontManager::GetInstance().GetOverrideScale(), 2.0f);
    // The recorder called plain is missing here although it was updated, because its type is not a
    // visual one.
    EXPECT_EQ(List(0), (std::vector<Component*>{a, a1}));
    EXPECT_EQ(List(1), (std::vector<Component*>{b}));
    // Six are counted: two screens and four recorders. The root is not among them.
    EXPECT_EQ(ui().GetFrameCounters().componentsUpdated, 6u);
    (void)plain;

    log.clear();
    // Layer 1 is drawn before layer 0 to show that the caller picks the order. The highest layer
    // drawn stays 1 after the lower one follows.
    ui().Draw(1, 0, 0, 1);
    ui().Draw(0, 0, 0, 1);
    EXPECT_EQ(log, (Log{"draw b", "draw a", "draw a1"}));
    EXPECT_EQ(ui().GetFrameCounters().highestLayerDrawn, 1);
    // A draw that keeps the caller's camera keeps its font scale too.
    EXPECT_FLOAT_EQ(b->fontOverrideSeenAtDraw, 2.0f);
    EXPECT_FLOAT_EQ(FontManager::GetInstance().GetOverrideScale(), 2.0f);
    // With 0 as the last argument the draw does not keep the caller's font scale, so the recorder
    // sees -1 again.
    ui().Draw(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(a->fontOverrideSeenAtDraw, -1.0f);
    // The font manager is a singleton, so the 2 set above would otherwise carry over into later
    // tests.
    FontManager::GetInstance().SetOverrideScale(-1.0f);
}

TEST_F(UIFrame, AScreenRemovedAtTheEndOfAnUpdateIsNotDrawn) {
    Component* gone = AddScreen("gone", 0);
    Add(gone, "inGone");
    Component* kept = AddScreen("kept", 0);
    FrameRecorder* stays = Add(kept, "stays");
    // The removal is only queued here and takes effect within the Update below, which must also
    // leave inGone out of the list, or Draw would reach a component that has gone.
    ui().QueueScreenRemoval("gone");
    ui().Update(0.016f);
    EXPECT_EQ(ui().GetRoot()->FindComponent("gone"), nullptr);
    EXPECT_EQ(List(0), (std::vector<Component*>{stays}));
    log.clear();
    ui().Draw(0, 0, 0, 1);
    EXPECT_EQ(log, (Log{"draw stays"}));
}

TEST_F(UIFrame, FirstUpdateFiresOnceBeforeTheFirstLayoutAndOnlyWhenUpdated) {
    Component* screen = AddScreen("screen", 0);
    FrameRecorder* a = Add(screen, "a");
    FrameRecorder* off = Add(screen, "off");
    a->logFirstUpdate = off->logFirstUpdate = true;
    off->SetEnabled(false);
    ui().Update(0.0f);
    ui().Update(0.0f);
    // Two frames give one first line, ahead of the first layout. The disabled recorder gets none,
    // although it asks for it to be logged.
    EXPECT_EQ(log, (Log{"first a", "update a", "post a", "update a", "post a"}));
    EXPECT_TRUE(a->IsLoaded());
}

TEST_F(UIFrame, LayersAreInheritedAndMinusOneStaysMinusOne) {
    Component* layered = AddScreen("layered", 2);
    Component* unlayered = AddScreen("unlayered", -1);
    FrameRecorder* x = Add(layered, "x");
    FrameRecorder* y = Add(x, "y");
    // Here y overrides the 2 it would inherit through x, and z below it takes 4 from y, not 2 from
    // the screen.
    y->SetLayer(4);
    FrameRecorder* z = Add(y, "z");
    FrameRecorder* w = Add(unlayered, "w");
    ui().Update(0.0f);
    EXPECT_EQ(x->GetEffectiveLayer(), 2);
    EXPECT_EQ(z->GetEffectiveLayer(), 4);
    EXPECT_EQ(List(2), (std::vector<Component*>{x}));
    EXPECT_EQ(List(4), (std::vector<Component*>{y, z}));
    EXPECT_EQ(List(-1), (std::vector<Component*>{w}));
}

TEST_F(UIFrame, DisabledSubtreeIsNeitherUpdatedNorDrawnAndUndrawnIsCulledOnlyOnRequest) {
    Component* s = AddScreen("s", 0);
    FrameRecorder* off = Add(s, "off");
    // The child is enabled itself, so its absence from the log comes from its parent alone.
    Add(off, "child");
    off->SetEnabled(false);
    FrameRecorder* hidden = Add(s, "hidden");
    hidden->SetDrawn(false);
    FrameRecorder* culled = Add(hidden, "culled");
    culled->culls = true;
    ui().Update(0.0f);
    EXPECT_EQ(log, (Log{"update hidden", "update culled", "post hidden", "post culled"}));
    // Both hidden and culled were updated. Only culled drops out of the list, since it answers
    // true to CullsInvisible below an undrawn parent, while hidden answers false and stays listed.
    EXPECT_EQ(List(0), (std::vector<Component*>{hidden}));
}

// Frames after the first keep the draw lists while the tree keeps its shape;
// a component that changes the tree during such a frame leaves the lists,
// the layers and the count as a walk that makes them from the start does.
TEST_F(UIFrame, ATreeChangedDuringAFrameThatKeptTheListsIsListedAsAFullWalkListsIt) {
    Component* s = AddScreen("s", 0);
    FrameRecorder* a = Add(s, "a");
    FrameRecorder* b = Add(s, "b");
    FrameRecorder* c = Add(s, "c");
    b->SetEnabled(false);
    ui().Update(0.0f);
    // The first frame makes the lists and this second one, with the tree unchanged, keeps them.
    // That is the state the callback below has to disturb.
    ui().Update(0.0f);
    EXPECT_EQ(List(0), (std::vector<Component*>{a, c}));
    EXPECT_EQ(ui().GetFrameCounters().componentsUpdated, 3u);

    // The walk reaches a before its siblings, so both changes concern components still ahead in
    // the same frame: b must now be visited and c skipped.
    a->onUpdate = [b, c] {
        b->SetEnabled(true);
        c->SetEnabled(false);
    };
    log.clear();
    ui().Update(0.0f);
    a->onUpdate = nullptr;
    EXPECT_EQ(log, (Log{"update a", "update b", "post a", "post b"}));
    EXPECT_EQ(List(0), (std::vector<Component*>{a, b}));
    // Still three, but now the screen, a and b instead of the screen, a and c.
    EXPECT_EQ(ui().GetFrameCounters().componentsUpdated, 3u);
    // The next frame makes the lists again, and the one after keeps them.
    for (int frame = 0; frame < 2; ++frame) {
        log.clear();
        ui().Update(0.0f);
        EXPECT_EQ(log, (Log{"update a", "update b", "post a", "post b"}));
        EXPECT_EQ(List(0), (std::vector<Component*>{a, b}));
        EXPECT_EQ(ui().GetFrameCounters().componentsUpdated, 3u);
    }
}

// Code may destroy a component it made itself (no deferred-deletion
// permission) from that component's own update: the walk goes on past it and
// it goes once the walk is over (its post-update still runs: it is active).
TEST_F(UIFrame, AComponentWithoutDeletionPermissionDestroyedMidWalkGoesAfterTheWalk) {
    Component* s = AddScreen("s", 0);
    FrameRecorder* doomed = Add(s, "doomed");
    Add(doomed, "inner");
    FrameRecorder* after = Add(s, "after");
    doomed->SetDeletable(false);
    doomed->onUpdate = [this, doomed] {
        // DestroyComponent clears the pointer it is given, so a copy is passed. The handle is null
        // at once while the component itself lives on until the walk ends, as the update of inner
        // shows.
        Component* handle = doomed;
        ui().DestroyComponent(handle);
        EXPECT_EQ(handle, nullptr);
    };
    ui().Update(0.0f);
    EXPECT_EQ(log, (Log{"update doomed", "update inner", "update after", "post doomed", "post inner",
                        "post after"}));
    EXPECT_EQ(s->GetFirstChild(), after);
    EXPECT_EQ(s->GetChildCount(), 1);
    EXPECT_EQ(List(0), (std::vector<Component*>{after}));
}

TEST_F(UIFrame, CancelledUpdateSuppressesTheDeferredWork) {
    Component* s = AddScreen("s", 0);
    FrameRecorder* doomed = Add(s, "doomed");
    ui().QueueForDeletion(doomed);
    FrameCounter* updates = Listen(kUIMessageUpdate);
    // With this answer the update stops after the broadcast: nothing is walked and the queued
    // deletion waits. Once the answer is 0 again, the next update carries it out.
    updates->answer = 2;
    ui().Update(0.0f);
    EXPECT_EQ(updates->calls, 1);
    EXPECT_EQ(ui().GetDeletionQueueSize(), 1u);
    EXPECT_TRUE(log.empty());
    updates->answer = 0;
    ui().Update(0.0f);
    EXPECT_EQ(ui().GetDeletionQueueSize(), 0u);
    EXPECT_EQ(s->GetFirstChild(), nullptr);
}

TEST_F(UIFrame, DrawOfAnUnusedLayerReturnsBeforeBroadcastingButTheOverlayAlwaysBroadcasts) {
    Component* s = AddScreen("s", 0);
    Add(s, "a");
    FrameCounter* draws = Listen(kUIMessageDraw);
    ui().Update(0.0f);
    // No component sits on layer 7, so Draw leaves before any listener hears of it. Layer 1337 is
    // just as empty, yet it broadcasts and still counts no frame draw.
    ui().Draw(7, 0, 0, 1);
    EXPECT_EQ(draws->calls, 0);
    ui().Draw(1337, 0, 0, 1);
    EXPECT_EQ(draws->calls, 1);
    EXPECT_EQ(ui().GetFrameCounters().frameDraws, 0u);
    // A cancelled draw draws nothing.
    draws->answer = 2;
    log.clear();
    // Layer 0 does list a, so the empty log is owed to the listener's answer and not to an empty
    // layer.
    ui().Draw(0, 0, 0, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(UIFrame, ACommandListDeletingItsOwnerFinishesAndLaterListsOfItAreDropped) {
    int runs = 0;
    ui().RegisterCommand(new DeleteContext(&runs));
    Component* s = AddScreen("s", 0);
    FrameRecorder* owner = Add(s, "owner");
    // Both lists name the same owner. The first deletes it, so the second must be dropped unrun:
    // running it would raise runs to 2 and use a freed component.
    for (int i = 0; i < 2; ++i) {
        auto* list = new UICommandList();
        list->AppendCommand({AsciiString("DeleteContext"), {}});
        list->SetOwner(owner);
        ui().QueueOwnedCommandList(list);
    }
    ui().Update(0.0f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(s->GetFirstChild(), nullptr);
    EXPECT_EQ(ui().GetCommandQueue().GetCount(), 0u);
}

TEST_F(UIFrame, CameraMapsPixelsFromTheTopLeft) {
    RenderDevice::GetInstance().SetViewSize(960, 640);
    ui().Update(0.0f);
    Matrix4 view, projection;
    ui().GetCameraMatrices(view, projection);
    // Pixel x runs from -1 at 0 to 1 at 960 (2 / 960 * 960 - 1), and y from 1 at 0 down to -1 at
    // 640, which is why its scale is negative. The offsets -1 and 1 are elements 12 and 13.
    const float expected[16] = {2.0f / 960,   0, 0, 0, 0, -2.0f / 640, 0, 0, 0, 0, 0.000999001f, 0, -1, 1,
                                0.000999001f, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection.m[i], expected[i]) << i;
    // The look-at from (0, 0, 1) to the origin moves z by -1 and nothing else.
    EXPECT_FLOAT_EQ(view.m[0], 1.0f);
    EXPECT_FLOAT_EQ(view.m[5], 1.0f);
    EXPECT_FLOAT_EQ(view.m[15], 1.0f);
    EXPECT_FLOAT_EQ(view.m[12], 0.0f);
    EXPECT_FLOAT_EQ(view.m[13], 0.0f);
}

}  // namespace
