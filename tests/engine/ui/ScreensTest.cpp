// Screens by name, their order and removal, the screen link, building from
// type definitions (aliases, clones, reset) and the screen commands.
#include <gtest/gtest.h>

#include <string>

#include "ScreenFileSupport.h"
#include "UIFileSupport.h"
#include "UITestSupport.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/ScreenRegistry.h"
#include "engine/ui/commands/UICommand.h"
#include "engine/ui/definitions/ScreenLink.h"
#include "engine/ui/definitions/UIScreenFile.h"

using namespace Gantry;

namespace {

// Every test gets a running UI over an in-memory file tree that holds three component types.
// Screens are put there as compiled bytes under xml/ui/screens/, so LoadScreen reads them through
// the file system by name.
class Screens : public UITest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The files are mounted and filled before Start, so whatever the UI reads at start or
        // later finds these definitions.
        files = &UITest::MemoryFiles::Mount();
        files->Put("xml/ui/components/componentscreen.xml",
                   "<componentDefinition><propertyDefinition name='screenPriority' type='int'/>"
                   "<propertyDefinition name='enabled' type='bool'/></componentDefinition>");
        // The default 'OK' is what a Label falls back to on a reset when its screen gives it no
        // text; the reset test relies on it.
        files->Put("xml/ui/components/label.xml",
                   "<componentDefinition baseDefinition='Component'>"
                   "<propertyDefinition name='text' type='string' default='OK'/></componentDefinition>");
        // The alias ties the dialog's text to the one of the Label two levels down. Both types
        // have a default for it, and the dialog's 'Hello' is the one that shows in the caption,
        // not the Label's 'OK'.
        files->Put("xml/ui/components/dialog.xml",
                   "<componentDefinition baseDefinition='Component'>"
                   "<propertyDefinition name='text' type='string' default='Hello'>"
                   "<alias target='body.caption.text'/></propertyDefinition>"
                   "<propertyDefinition name='count' type='int' default='4'/>"
                   "<component type='Component' Id='body'><component type='Label' Id='caption'/></component>"
                   "</componentDefinition>");
        UISettings settings;
        settings.projectFolder = "xml/ui";
        settings.baseSku = "~iPhone";
        // Same name and size as the SKU that CompilerUISettings sets up by default.
        settings.skus["~iPhone"] = SkuEntry{"~iPhone", "~iPhone", 960, 640};
        Start(settings, "~iPhone");
    }
    void TearDown() override {
        // The base class takes the UI down first, while the files are still mounted: the reverse
        // of SetUp.
        UIFixture::TearDown();
        UITest::MemoryFiles::Unmount(*files);
    }
    // Compiles a screen element into the screen file of that name.
    void PutScreen(const char* name, const std::string& xml) {
        std::string bytes = UITest::CompileScreenXml(xml);
        // CompileScreenXml gives an empty string for XML that does not parse. The assertion then
        // leaves this helper alone, before anything is put; the calling test runs on with the
        // failure recorded.
        ASSERT_FALSE(bytes.empty()) << xml;
        files->Put(std::string("xml/ui/screens/") + name + ".uiscreen", bytes);
    }
    // The screen's id equals its file name, so tests can look it up by the one name;
    // screenPriority decides its place among the root's children.
    void PutPriorityScreen(const char* name, int priority) {
        PutScreen(name, "<screen Id='" + std::string(name) + "'><property name='screenPriority' value='" +
                            std::to_string(priority) + "'/></screen>");
    }
    // Follows the sibling links from the first child, so the result has the order in which the
    // root keeps its screens.
    std::vector<Component*> RootChildren() {
        std::vector<Component*> out;
        for (Component* c = ui().GetRoot()->GetFirstChild(); c; c = c->GetNextSibling()) out.push_back(c);
        return out;
    }
    UITest::MemoryFiles* files = nullptr;
};

TEST_F(Screens, LoadingByNameOrderAndDisplay) {
    PutPriorityScreen("First", 5);
    PutPriorityScreen("Low", 1);
    PutPriorityScreen("Second", 5);
    Component* first = ui().LoadScreen("First");
    ASSERT_NE(first, nullptr);
    // Counted after the first load, so a second file read for the same screen would show as a
    // difference.
    const int reads = files->reads;
    EXPECT_EQ(ui().LoadScreen("FIRST"), first);  // names ignore case, nothing reloads
    EXPECT_EQ(files->reads, reads);
    EXPECT_FALSE(first->IsEnabled());  // loaded screens wait for DisplayScreen
    EXPECT_TRUE(first->IsLoaded());
    Component* low = ui().LoadScreen("Low");
    Component* second = ui().DisplayScreen("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsEnabled());
    // Screens stand by rising priority, and equal ones keep their load order: they were loaded as
    // First (5), Low (1), Second (5), and end up as Low, First, Second.
    EXPECT_EQ(RootChildren(), (std::vector<Component*>{low, first, second}));
    EXPECT_EQ(ui().FindComponent(".Second"), second);

    EXPECT_EQ(ui().LoadScreen("Missing"), nullptr);
    EXPECT_EQ(ui().DisplayScreen("Missing"), nullptr);
    // A failed load still leaves an entry under the name, with a null screen. Finding an entry is
    // therefore no proof that a screen is loaded; its screen pointer has to be checked too.
    ASSERT_NE(ui().GetScreens().FindEntry("missing"), nullptr);
    EXPECT_EQ(ui().GetScreens().FindEntry("missing")->screen, nullptr);

    // The file's id differs from the name asked for: the screen takes the name.
    PutScreen("Renamed", "<screen Id='SomethingElse' version='2.0.7'/>");
    Component* renamed = ui().LoadScreen("Renamed");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->GetId(), "Renamed");
    // Once loaded, a screen keeps the name it is filed under: SetId has no effect on it.
    renamed->SetId("again");
    EXPECT_EQ(renamed->GetId(), "Renamed");
    EXPECT_EQ(ui().GetScreens().GetVersion(renamed).minor, 0u);
    EXPECT_EQ(ui().GetScreens().GetVersion(renamed).patch, 7u);
}

TEST_F(Screens, ANonScreenUnderTheRootIsRefused) {
    // This file compiles and reads well; it is the Label type of its top element that gets it
    // refused.
    PutScreen("Fake", "<component type='Label' Id='Fake'/>");
    EXPECT_EQ(ui().LoadScreen("Fake"), nullptr);
    EXPECT_EQ(ui().GetRoot()->GetFirstChild(), nullptr);
    ComponentDefinition label;
    label.SetType("Label");
    // The same rule holds without a file: building a Label straight under the root gives null as
    // well.
    EXPECT_EQ(ui().BuildComponent(ui().GetRoot(), label), nullptr);
    // Damaged files read as far as they go and never build a non-screen.
    files->Put("xml/ui/screens/Junk.uiscreen", std::string("UISF\x01\x01\x03\x01", 8));
    EXPECT_EQ(ui().LoadScreen("Junk"), nullptr);
}

// Only loading files a screen under its name; removal takes any screen the
// path finds, below the root or deeper.
TEST_F(Screens, OnlyLoadedScreensAreFiledAndRemovalTakesAnyScreen) {
    ComponentDefinition outer(1u);
    outer.SetType("ComponentScreen");
    outer.id = "Built";
    // BuildScreen hangs the screen under the root but files no entry, so both lookups by name
    // below come back null.
    Component* built = ui().BuildScreen(ui().GetRoot(), outer);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(ui().GetRoot()->GetFirstChild(), built);
    EXPECT_EQ(ui().FindLoadedScreen("Built"), nullptr);
    EXPECT_EQ(ui().GetScreens().FindEntry("Built"), nullptr);

    ComponentDefinition inner(1u);
    inner.SetType("ComponentScreen");
    inner.id = "Inner";
    Component* nested = ui().BuildComponent(built, inner);
    ASSERT_NE(nested, nullptr);
    // The dotted path leads from the root's child to the nested screen, which goes at once, as the
    // manager is not busy. Its parent stays and is removed by the next call.
    ui().RemoveScreen("Built.Inner");
    EXPECT_EQ(built->GetFirstChild(), nullptr);
    ui().RemoveScreen("Built");
    EXPECT_EQ(ui().GetRoot()->GetFirstChild(), nullptr);
}

// The screens go with the root at a shutdown, so their entries go too: a
// name loaded again after the next start reads its file again instead of
// answering with the freed screen.
TEST_F(Screens, AScreenLoadedBeforeAShutdownIsLoadedAfreshAfterIt) {
    PutPriorityScreen("Main", 0);
    ASSERT_NE(ui().LoadScreen("Main"), nullptr);
    // Held as a copy, so Init gets the same settings whatever Shutdown does to the manager's own.
    const UISettings settings = ui().GetSettings();
    ui().Shutdown();
    ui().Init(settings, "~iPhone");
    Component* again = ui().LoadScreen("Main");
    ASSERT_NE(again, nullptr);
    // The parent is checked rather than the address, since a new screen may be allocated where the
    // freed one was.
    EXPECT_EQ(again->GetParent(), ui().GetRoot());
    EXPECT_EQ(again->GetId(), "Main");
}

// The RemoveScreen command queues a removal that ProcessScreenRemovals carries out later. The
// direct RemoveScreen call acts at once, unless the manager is busy.
TEST_F(Screens, RemovalIsQueuedOnceAndWaitsForTheWalk) {
    PutPriorityScreen("Main", 0);
    Component* main = ui().DisplayScreen("Main");
    ASSERT_NE(main, nullptr);
    int removedEvents = 0;
    struct Counter {
        int* n;
        void On(Component*) { ++*n; }
    } counter{&removedEvents};
    ui().screenRemoved.AddListener(&counter, &Counter::On);
    main->FindEvent("OnScreenRemoved")->AppendCommand({"Log", {}});

    ui().ExecuteCommand("RemoveScreen", nullptr, {"Main"});
    // Queues the same screen a second time, now as "this" seen from the screen itself. The single
    // screenRemoved call further down shows that the two requests became one removal.
    ui().ExecuteCommand("RemoveScreen", main, {"this"});
    EXPECT_TRUE(ui().GetScreens().IsRemovalQueued("Main"));
    EXPECT_EQ(ui().FindLoadedScreen("Main"), main);
    ui().ProcessScreenRemovals();
    EXPECT_EQ(removedEvents, 1);
    EXPECT_EQ(ui().FindLoadedScreen("Main"), nullptr);
    EXPECT_EQ(ui().GetRoot()->GetFirstChild(), nullptr);

    // A handler removing a screen while the manager walks the tree: deferred.
    main = ui().DisplayScreen("Main");
    ASSERT_NE(main, nullptr);
    ui().SetBusy(true);
    ui().RemoveScreen("main");
    EXPECT_EQ(ui().GetRoot()->GetFirstChild(), main);
    ui().SetBusy(false);
    ui().ProcessScreenRemovals();
    EXPECT_EQ(ui().GetRoot()->GetFirstChild(), nullptr);
    EXPECT_EQ(removedEvents, 2);
    ui().RemoveScreen("");
    ui().RemoveScreen("nothing");
    // The counter lives on this test's stack while the UI lives on until TearDown, so the listener
    // must go before the test returns.
    ui().screenRemoved.RemoveListener(&counter, &Counter::On);
}

// Counts the calls of the two hooks, so the tests can tell one binding from a repeated one.
class CountingLink : public ScreenLink {
public:
    using ScreenLink::ScreenLink;
    void OnLinked() override { ++linked; }
    void OnUnlinked() override { ++unlinked; }
    int linked = 0, unlinked = 0;
};

TEST_F(Screens, LinkFollowsItsScreenAcrossLoadsAndRemovals) {
    PutPriorityScreen("Shop", 0);
    {
        // Made before its screen is loaded and with other letter case: an unbound link waits for
        // loads, and a bound one waits for its screen's removal instead.
        CountingLink link("SHOP");
        EXPECT_TRUE(link.ListensForLoads());
        Component* shop = ui().LoadScreen("Shop");
        EXPECT_EQ(link.GetScreen(), shop);
        EXPECT_EQ(link.linked, 1);
        EXPECT_TRUE(link.ListensForRemoval());
        EXPECT_FALSE(link.ListensForLoads());
        link.SetScreen(shop);  // already bound: nothing
        EXPECT_EQ(link.linked, 1);
        ui().RemoveScreen("Shop");
        EXPECT_EQ(link.GetScreen(), nullptr);
        EXPECT_EQ(link.unlinked, 1);
        EXPECT_TRUE(link.ListensForLoads());
        shop = ui().LoadScreen("Shop");
        EXPECT_EQ(link.GetScreen(), shop);
        EXPECT_EQ(link.linked, 2);
        // Destroyed without a removal: the link lets go before the screen is gone.
        ui().DestroyComponent(shop);
        EXPECT_EQ(link.GetScreen(), nullptr);
        EXPECT_EQ(link.unlinked, 2);
        // Bound once more, so that the link is destroyed at the end of the scope while it still
        // holds a screen.
        ui().LoadScreen("Shop");
        EXPECT_EQ(link.linked, 3);
    }
    // The link is gone: removing its screen must not reach it.
    ui().RemoveScreen("Shop");
    EXPECT_EQ(ui().GetRoot()->GetFirstChild(), nullptr);
}

TEST_F(Screens, AliasesShareTextBothWaysAndClonesKeepIt) {
    // A component made this way has no parent here, so the test owns it and deletes it, and its
    // clone, at the end.
    Component* dialog = ui().CreateComponent("Dialog");
    ASSERT_NE(dialog, nullptr);
    Component* caption = dialog->FindComponent("body.caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(dialog->FindProperty<AsciiString>("text")->GetValue(), "Hello");
    EXPECT_EQ(caption->FindProperty<AsciiString>("text")->GetValue(), "Hello");
    caption->FindProperty<AsciiString>("text")->SetValue("Sub");
    EXPECT_EQ(dialog->FindProperty<AsciiString>("text")->GetValue(), "Sub");
    dialog->FindProperty<AsciiString>("text")->SetValue("Top");
    EXPECT_EQ(caption->FindProperty<AsciiString>("text")->GetValue(), "Top");

    Component* copy = dialog->Clone();
    ASSERT_NE(copy, nullptr);
    // The one child is body. A second would show that the clone got it both from the type and from
    // the copied tree.
    EXPECT_EQ(copy->GetChildCount(), 1);
    Component* copyCaption = copy->FindComponent("body.caption");
    ASSERT_NE(copyCaption, nullptr);
    EXPECT_EQ(copyCaption->FindProperty<AsciiString>("text")->GetValue(), "Top");
    // The clone's alias must lead to its own caption: "Copy" shows up there, while the original's
    // caption keeps "Top".
    copy->FindProperty<AsciiString>("text")->SetValue("Copy");
    EXPECT_EQ(copyCaption->FindProperty<AsciiString>("text")->GetValue(), "Copy");
    EXPECT_EQ(caption->FindProperty<AsciiString>("text")->GetValue(), "Top");
    delete copy;
    delete dialog;
}

TEST_F(Screens, ResetRestoresLoadedValuesBetweenItsEvents) {
    // The screen gives count the value 7 over the type's default 4 and adds a Label beside the
    // type's own body, so the reset can be seen to reach both.
    PutScreen("Form",
              "<screen Id='Form'><component type='Dialog' Id='dlg'>"
              "<property name='count' value='7'/><component type='Label' Id='extra'/>"
              "</component></screen>");
    Component* form = ui().LoadScreen("Form");
    ASSERT_NE(form, nullptr);
    Component* dialog = form->FindComponent("dlg");
    ASSERT_NE(dialog, nullptr);
    Component* extra = dialog->FindComponent("extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(dialog->FindProperty<int32_t>("count")->GetValue(), 7);

    // The leading dot starts the path at the root, so the target is found although form is the
    // component the command runs on. The value is passed as text.
    ui().ExecuteCommand("SetProperty_int", form, {".Form.dlg", "count", "9"});
    extra->FindProperty<AsciiString>("text")->SetValue("changed");
    EXPECT_EQ(dialog->FindProperty<int32_t>("count")->GetValue(), 9);
    std::vector<std::string> seen;
    struct Watch {
        std::vector<std::string>* seen;
        Component* dialog;
        Component* extra;
        void Before(Component*, bool&) {
            seen->push_back("before " + std::to_string(dialog->FindProperty<int32_t>("count")->GetValue()));
        }
        void After(Component*, bool&) {
            seen->push_back("after " + std::to_string(dialog->FindProperty<int32_t>("count")->GetValue()) +
                            " " + extra->FindProperty<AsciiString>("text")->GetValue().CStr());
        }
    } watch{&seen, dialog, extra};
    dialog->OnBeforeResetEvent.AddListener(&watch, &Watch::Before);
    dialog->OnResetEvent.AddListener(&watch, &Watch::After);
    ui().ExecuteCommand("ResetComponent", form, {".Form.dlg"});
    // The first event still sees the changed 9. The second comes after the values are back: 7 from
    // the file, not the type's 4, and the child's text is "OK" again.
    EXPECT_EQ(seen, (std::vector<std::string>{"before 9", "after 7 OK"}));
    ui().ExecuteCommand("ResetComponent", form, {".Form.nothing"});  // a missing target does nothing
}

TEST_F(Screens, CommandsLoadAndDisplayScreens) {
    PutPriorityScreen("Menu", 0);
    ui().ExecuteCommand("LoadScreen", nullptr, {"Menu"});
    Component* menu = ui().FindLoadedScreen("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsEnabled());
    ui().ExecuteCommand("DisplayScreen", nullptr, {"MENU"});
    EXPECT_TRUE(menu->IsEnabled());
    ui().ExecuteCommand("DisplayScreen", nullptr, {"Nowhere"});
    // The one child is Menu: displaying it did not load it twice, and the name without a file
    // added nothing.
    EXPECT_EQ(ui().GetRoot()->GetChildCount(), 1);
}

TEST_F(Screens, FinishLoadingRunsParentsFirstAndOnce) {
    PutScreen("Tree", "<screen Id='Tree'><component type='Label' Id='a'/></screen>");
    std::vector<std::string> order;
    struct Watch {
        std::vector<std::string>* order;
        void On(Component* c) { order->push_back(c->GetId().CStr()); }
    } watch{&order};
    // Added before LoadScreen, because the signal is raised during that call.
    ui().screenLoaded.AddListener(&watch, &Watch::On);
    Component* tree = ui().LoadScreen("Tree");
    ASSERT_NE(tree, nullptr);
    // The signal comes for the screen and not for its child, whose loaded state is checked at the
    // end instead.
    EXPECT_EQ(order, (std::vector<std::string>{"Tree"}));
    // A second call on a loaded tree raises no further signal.
    tree->FinishLoading();
    EXPECT_EQ(order.size(), 1u);
    ui().screenLoaded.RemoveListener(&watch, &Watch::On);
    EXPECT_TRUE(tree->FindComponent("a")->IsLoaded());
}

}  // namespace
