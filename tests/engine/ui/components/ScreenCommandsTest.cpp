/*
 * Runs UI commands by name, as a component would, and checks what they do to screens and triggers.
 * A command gets a context component, from which "this" and a left-out screen are resolved.
 * Leaving a screen takes time, so the tests start a command and then step frames, looking at both
 * screens before and after the transition ends. A pending transition is counted by the screen
 * registry, and that count must fall to zero when it finishes, is cleared or loses its screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/ScreenRegistry.h"
#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentSprite.h"
#include "engine/ui/definitions/UIScreenFile.h"
#include "tests/engine/ui/ScreenFileSupport.h"
#include "tests/engine/ui/UIFileSupport.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

// Screens made here take 1 second to leave and a frame lasts 0.25 seconds. Three frames (0.75 s)
// are therefore still inside the transition, and six (1.5 s) are past it.
class ScreenCommands : public WidgetTest::WidgetFixture {
protected:
    ComponentScreen* AddScreen(const char* id, bool enabled) {
        auto* s = tree.Add<ComponentScreen>("ComponentScreen", id, nullptr,
                                            {{"transitionOut", "Zoom"}, {"transitionOutTime", "1"}});
        s->SetEnabled(enabled);
        return s;
    }
    // The result is 0 even for commands that find nothing to act on, so the tests must also check
    // the effect.
    int32_t Run(const char* name, Component* context, const CommandParameters& parameters) {
        return ui().ExecuteCommand(name, context, parameters);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) ui().Update(0.25f);
    }
};

// The context is a button, not a screen: the command has to find the screen the button sits in.
TEST_F(ScreenCommands, HideScreenWithoutAParameterHidesTheContextsScreen) {
    ComponentScreen* s = AddScreen("menu", true);
    Component* button = tree.Add("ComponentVisual", "button", s);
    tree.Load();
    EXPECT_EQ(Run("HideScreen", button, {}), 0);
    EXPECT_TRUE(s->IsTransitionOutActive());
    Step(5);
    EXPECT_FALSE(s->IsEnabled());
    // A path that names no screen hides nothing.
    ComponentScreen* other = AddScreen("other", true);
    tree.Load();
    // The path leads to a real component, but it is a button and not a screen.
    EXPECT_EQ(Run("HideScreen", button, {"menu.button"}), 0);
    EXPECT_FALSE(other->IsTransitionOutActive());
}

TEST_F(ScreenCommands, TransitionToScreenShowsTheTargetOnlyAfterTheTransitionOut) {
    ComponentScreen* from = AddScreen("from", true);
    ComponentScreen* to = AddScreen("to", false);
    Component* button = tree.Add("ComponentVisual", "button", from);
    tree.Load();
    // "this" stands for the screen around the button, and the second parameter names the target.
    EXPECT_EQ(Run("TransitionToScreen", button, {"this", "to"}), 0);
    EXPECT_TRUE(from->IsTransitionOutActive());
    Step(3);
    EXPECT_FALSE(to->IsEnabled());
    Step(3);
    EXPECT_FALSE(from->IsEnabled());
    EXPECT_TRUE(to->IsEnabled());
    EXPECT_EQ(ui().GetScreens().GetTransitionCount(), 0u);
    // One parameter, or a first one that names no screen: nothing starts.
    EXPECT_EQ(Run("TransitionToScreen", button, {"to"}), 0);
    EXPECT_EQ(Run("TransitionToScreen", button, {"nowhere", "from"}), 0);
    EXPECT_EQ(ui().GetScreens().GetTransitionCount(), 0u);
}

// The screen files live in memory while a test runs.
struct ScreenFiles {
    ScreenFiles() : files(UITest::MemoryFiles::Mount()) {}
    ~ScreenFiles() { UITest::MemoryFiles::Unmount(files); }
    // Compiles a screen element into the screen file of that name.
    void Put(const char* name, const char* xml) {
        std::string bytes = UITest::CompileScreenXml(xml);
        // A failed ASSERT returns from this method only; the calling test goes on.
        ASSERT_FALSE(bytes.empty()) << xml;
        files.Put(UIManager::GetInstance().GetScreenFilePath(name).CStr(), bytes);
    }
    UITest::MemoryFiles& files;
};

TEST_F(ScreenCommands, TransitionToScreenLoadsATargetNotYetLoadedOnlyAfterTheTransitionOut) {
    ScreenFiles files;
    files.Put("next", "<screen Id='next'/>");
    ComponentScreen* from = AddScreen("from", true);
    tree.Load();
    EXPECT_EQ(Run("TransitionToScreen", from, {"this", "next"}), 0);
    Step(3);
    EXPECT_EQ(ui().FindLoadedScreen("next"), nullptr);
    // The read count shows that the file is not even opened early; it must be 1 once the
    // transition is over.
    EXPECT_EQ(files.files.reads, 0);
    Step(3);
    Component* next = ui().FindLoadedScreen("next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetParent(), ui().GetRoot());
    EXPECT_TRUE(next->IsEnabled());
    EXPECT_FALSE(from->IsEnabled());
    EXPECT_EQ(files.files.reads, 1);

    // A target with no screen file leaves nothing loaded and nothing pending.
    from->SetEnabled(true);
    Run("TransitionToScreen", from, {"this", "missing"});
    Step(6);
    EXPECT_EQ(ui().FindLoadedScreen("missing"), nullptr);
    EXPECT_EQ(ui().GetScreens().GetTransitionCount(), 0u);
}

TEST_F(ScreenCommands, ClearCancelsATransitionStillRunning) {
    ComponentScreen* from = AddScreen("from", true);
    AddScreen("to", false);
    tree.Load();
    Run("TransitionToScreen", from, {"this", "to"});
    ASSERT_EQ(ui().GetScreens().GetTransitionCount(), 1u);
    // The leaving screen outlives the manager's state it was started from.
    from->RemoveFromParent();
    ui().Clear();
    EXPECT_EQ(ui().GetScreens().GetTransitionCount(), 0u);
    // Out of the tree, the screen no longer gets the manager's updates, so its layout is stepped
    // by hand for 1.5 seconds, longer than the transition out.
    for (int i = 0; i < 6; ++i) from->UpdateLayout(0.25f);
    EXPECT_FALSE(from->IsTransitionOutActive());
    delete from;
}

// Destroyed before any frame has run, the screen must take its pending transition with it.
TEST_F(ScreenCommands, DestroyingTheLeavingScreenDropsItsTransition) {
    ComponentScreen* from = AddScreen("from", true);
    tree.Load();
    Run("TransitionToScreen", from, {"this", "to"});
    Component* doomed = from;
    ui().DestroyComponent(doomed);
    EXPECT_EQ(ui().GetScreens().GetTransitionCount(), 0u);
}

// Keeps the components the event reports, in order, so a wrong or repeated firing shows up in the
// comparison.
struct Fired {
    std::vector<Component*> triggers;
    void On(Component* c) { triggers.push_back(c); }
};

TEST_F(ScreenCommands, InvokeTriggerFiresOnlyTriggers) {
    ComponentScreen* s = AddScreen("s", true);
    Component* trigger = tree.Add("ComponentTrigger", "t", s);
    tree.Add("ComponentVisual", "v", s);
    tree.Load();
    Fired fired;
    ui().triggerFired.AddListener(&fired, &Fired::On);
    EXPECT_EQ(Run("InvokeTrigger", s, {"this.t"}), 0);
    EXPECT_EQ(Run("InvokeTrigger", s, {"this.v"}), 0);
    EXPECT_EQ(Run("InvokeTrigger", s, {"this.none"}), 0);
    EXPECT_EQ(fired.triggers, std::vector<Component*>{trigger});
    // The listener is a local object, so it has to be removed before it goes out of scope, or the
    // event would keep a dangling pointer.
    ui().triggerFired.RemoveListener(&fired, &Fired::On);
}

}  // namespace
