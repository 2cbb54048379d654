/*
 * Exercises the UI manager through a shared fixture: start-up and scaling, SKU lookup, creation of
 * components by type name, the deferred queues, focus, registries, string tables and default
 * textures. A test first puts in place whatever start-up depends on, such as settings, view size,
 * mounted files or the game accessor, and then brings the manager up. Components hang below
 * GetRoot(), and they leave either at once through DestroyComponent or later through the deletion
 * queue. The render device, sprite batch, font manager and file system are shared singletons, so
 * several tests reset or detach what they touch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UIFileSupport.h"
#include "UITestSupport.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/StringTable.h"
#include "engine/platform/app/GantryGame.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/ui/PropertyTypes.h"
#include "engine/ui/SkuRegistry.h"
#include "engine/ui/UICommandQueue.h"
#include "engine/ui/UIStringTables.h"
#include "engine/ui/commands/UICommand.h"

using namespace Gantry;
using UITest::UIFixture;

namespace {

class Widget : public Component {};

// Counts its runs and answers a fixed result, so that a test can tell which of two commands of the
// same name was reached.
class CountingCommand : public UICommand {
public:
    CountingCommand(const char* name, int32_t result)
        : UICommand(name, UICommandParameters()), result_(result) {}
    int32_t Execute(Component*, const CommandParameters&) override {
        ++calls;
        return result_;
    }
    int calls = 0;

private:
    int32_t result_;
};

// The game object whose language code the UI chooses its texts by.
class SpeakingGame : public GantryGame {
public:
    void Initialise(int32_t, int32_t) override {}
    void Start(int32_t, int32_t) override {}
    // A static function, so that its address can be handed to GantryGame::SetAccessor; it answers
    // whatever instance holds at the time of the call.
    static GantryGame* Accessor() { return instance; }
    // Not owned: the test points it at a game on its own stack and detaches the accessor before
    // that game goes.
    static inline SpeakingGame* instance = nullptr;
};

}  // namespace

TEST_F(UIFixture, ScaleAndFontScaleFollowTheViewport) {
    // The scale agrees with the view measured against 480x320: 960 / 480 = 2, 2400 / 480 = 5, 240
    // / 480 = 0.5. The font scale follows it only in between: it is 4 where the scale is 5, and 1
    // where the scale is 0.5.
    struct Case {
        int w, h;
        float scale, font;
    } cases[] = {{960, 640, 2, 2}, {2400, 1600, 5, 4}, {240, 160, 0.5f, 1}};
    for (const Case& c : cases) {
        // The view size is set between the reset and the start, so that each row starts up with
        // its own view and nothing of the row before.
        ui().ResetForTests();
        RenderDevice::GetInstance().SetViewSize(c.w, c.h);
        Start();
        EXPECT_FLOAT_EQ(ui().GetScale().x, c.scale);
        EXPECT_FLOAT_EQ(ui().GetUniformScale(), c.scale);
        EXPECT_FLOAT_EQ(FontManager::GetInstance().GetScale(), c.font) << c.w;
    }
}

TEST_F(UIFixture, TheSpriteBatchIsSetUpOnlyWhenAskedAndReleasedByClear) {
    SpriteBatch& batch = SpriteBatch::GetInstance();
    // Emptied first, so that layers left from earlier use cannot pass for ones this start has
    // made.
    batch.Shutdown();
    UISettings settings;
    settings.useSpriteBatch = 0;
    Start(settings, "~base");
    EXPECT_EQ(batch.GetLayerCount(), 0);
    ui().ResetForTests();

    Start();                                                              // the settings' default asks for it
    ASSERT_EQ(batch.GetLayerCount(), UIManager::kSpriteBatchLayers + 1);  // and the batch's own last layer
    EXPECT_EQ(batch.GetLayer(0)->capacity, 2000u);
    EXPECT_EQ(batch.GetLayer(1)->capacity, 2000u);
    // Shutting down the manager, without a call to the batch itself, has to bring the layer count
    // back to 0.
    ui().Shutdown();
    EXPECT_EQ(batch.GetLayerCount(), 0);
}

TEST_F(UIFixture, SkusByNameAndThePlaceholder) {
    UISettings settings;
    // An entry gives its own name, its parent's name and a size. The parents chain ~iPad to ~base
    // and ~base to ~default, which is the placeholder.
    settings.skus["~base"] = SkuEntry{"~base", "~default", 480, 320};
    settings.skus["~iPad"] = SkuEntry{"~iPad", "~base", 1024, 768};
    Start(settings, "~iPad");
    // The placeholder is found whatever the case of its name, a listed SKU is not: "~BASE" misses
    // "~base".
    EXPECT_EQ(ui().FindSku("~DEFAULT"), ui().GetPlaceholderSku());
    EXPECT_EQ(ui().FindSku("~BASE"), nullptr);
    ASSERT_NE(ui().GetBaseSku(), nullptr);
    EXPECT_EQ(ui().GetActiveSku()->parent, ui().GetBaseSku());
    EXPECT_EQ(ui().GetBaseSku()->parent, ui().GetPlaceholderSku());
    EXPECT_EQ(ui().GetSkus().GetActiveName(), "~iPad");
    // An empty path finds nothing; it does not stand for the root.
    EXPECT_EQ(ui().FindComponent(""), nullptr);
    // "." steps to the child of the empty id: no screen has it.
    EXPECT_EQ(ui().FindComponent("."), nullptr);
    // Shutting down frees the tree, not the choice of SKU.
    ui().Shutdown();
    EXPECT_EQ(ui().GetSkus().GetActiveName(), "~iPad");
}

TEST_F(UIFixture, TypesWithoutFactoryUseTheirNearestBaseAndLaterRequestsClone) {
    // Of the types named in the files below only Widget is given a factory, so the others reach a
    // C++ class only by following baseDefinition.
    ComponentFactoryFor<Widget> widgets("Widget");
    UITest::MemoryFiles& files = UITest::MemoryFiles::Mount();
    files.Put("ui/components/fancywidget.xml", "<componentDefinition baseDefinition='Widget'/>");
    // Loop names itself as its base, and Ping and Pong name each other, so a walk along the bases
    // without a stop would never end.
    files.Put("ui/components/loop.xml", "<componentDefinition baseDefinition='Loop'/>");
    files.Put("ui/components/ping.xml", "<componentDefinition baseDefinition='Pong'/>");
    files.Put("ui/components/pong.xml", "<componentDefinition baseDefinition='Ping'/>");
    // A long chain of types, each declaring one property, down to Widget.
    constexpr int kChain = 100;
    for (int i = 0; i < kChain; ++i) {
        // Chain0 has the base Chain1 and so on up to Chain99, which names Widget. Property p99
        // therefore reaches a Chain0 component over 99 steps.
        const std::string base = i + 1 < kChain ? "Chain" + std::to_string(i + 1) : "Widget";
        files.Put("ui/components/chain" + std::to_string(i) + ".xml",
                  "<componentDefinition baseDefinition='" + base + "'><propertyDefinition name='p" +
                      std::to_string(i) + "' type='int' default='" + std::to_string(i) +
                      "'/></componentDefinition>");
    }
    Start();
    Component* chained = ui().CreateComponent("Chain0");
    ASSERT_NE(chained, nullptr);
    EXPECT_NE(dynamic_cast<Widget*>(chained), nullptr);
    // Each default equals its index, so the value shows which file a property came from. The picks
    // are both ends of the chain and two neighbours in between.
    for (int i : {0, 31, 32, kChain - 1}) {
        auto* p = chained->FindProperty<int32_t>(("p" + std::to_string(i)).c_str());
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->GetValue(), i);
    }
    // It was never added to the tree, so the test has to delete it itself.
    delete chained;
    Component* first = ui().CreateComponent("FancyWidget");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<Widget*>(first), nullptr);
    // The object is a Widget in C++, yet its definition keeps the name of the type that was asked
    // for.
    EXPECT_EQ(first->GetTypeDefinition()->name, "FancyWidget");
    Component* prototype = ui().FindPrototype("FancyWidget");
    ASSERT_NE(prototype, nullptr);
    Component* second = ui().CreateComponent("FancyWidget");
    // The caller deletes what CreateComponent returns, while the prototype stays with the manager,
    // so a later request must not hand out the prototype itself. The two share one type
    // definition.
    EXPECT_NE(second, prototype);
    EXPECT_EQ(second->GetTypeDefinition(), prototype->GetTypeDefinition());
    delete first;
    delete second;

    // No factory anywhere on the chain, or a chain that loops: null, not a hang.
    EXPECT_EQ(ui().CreateComponent("NoSuchType"), nullptr);
    EXPECT_EQ(ui().CreateComponent("Loop"), nullptr);
    EXPECT_EQ(ui().CreateComponent("Ping"), nullptr);
    ComponentDefinition definition;
    definition.typeName = "NoSuchType";
    // Building from a definition meets the same dead end and answers null as well.
    EXPECT_EQ(ui().BuildComponent(ui().GetRoot(), definition), nullptr);
    UITest::MemoryFiles::Unmount(files);
}

TEST_F(UIFixture, DeletionIsQueuedOnceAndWaitsWhileBusy) {
    Start();
    Component* root = ui().GetRoot();
    Component* a = ui().CreateComponent("Component");
    Component* b = ui().CreateComponent("Component");
    a->SetId("a");
    b->SetId("b");
    root->AddChild(a);
    root->AddChild(b);
    ui().QueueForDeletion(b);
    ui().QueueForDeletion(a);
    ui().QueueForDeletion(a);
    // The number in the new id is the place in the queue counted from 0: b went in first, so a has
    // 1. The second request for a changes neither its id nor the size of 2.
    EXPECT_EQ(a->GetId(), "a_(to be deleted no:1)");
    EXPECT_EQ(ui().GetDeletionQueueSize(), 2u);
    // Once a component is queued, SetId has no effect on it, so the marker stays until the
    // component goes.
    a->SetId("renamed");
    EXPECT_EQ(a->GetId(), "a_(to be deleted no:1)");
    ui().ProcessDeletionQueue();
    EXPECT_EQ(root->GetFirstChild(), nullptr);

    // A handler destroying a component during the walk: deferred, never dangling.
    Component* c = ui().CreateComponent("Component");
    root->AddChild(c);
    ui().SetBusy(true);
    Component* handle = c;
    // DestroyComponent sets the variable it is given to null even when it only defers the work.
    // The separate handle leaves c usable for the check that the component still hangs on the
    // root.
    ui().DestroyComponent(handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(root->GetFirstChild(), c);
    ui().SetBusy(false);
    EXPECT_FALSE(UIManager::IsDestroyingComponents());
    // Leaving the busy state does not delete anything by itself here; the waiting component goes
    // when the queue is processed.
    ui().ProcessDeletionQueue();
    EXPECT_EQ(root->GetFirstChild(), nullptr);
}

namespace {

// Filed in its layer's draw list by the update walk.
class DrawnWidget : public Component {
public:
    // A function-local static makes one record for the type, built on first use and with a lasting
    // address. It names Component's record as its base and carries the visual type id.
    static const ComponentTypeInfo& StaticTypeInfo() {
        static const ComponentTypeInfo info{"DrawnWidget", kComponentVisualTypeId,
                                            &Component::StaticTypeInfo()};
        return info;
    }
    DrawnWidget() : Component(StaticTypeInfo()) {}
};

}  // namespace

// Removing a subtree sweeps the lists once for all of it; nothing in them may
// be left pointing at a component of it (the sanitised build catches any use).
TEST_F(UIFixture, ASubtreeDestroyedLeavesNoDrawListOrQueueHoldingAnyOfIt) {
    Start();
    // The screen on layer 3 gets three children, kept, panel and after. Only panel and what hangs
    // below it will be destroyed.
    auto* screen = new UITest::ComponentScreen();
    screen->SetLayer(3);
    ui().GetRoot()->AddChild(screen);
    auto* kept = new DrawnWidget();
    auto* panel = new DrawnWidget();
    screen->AddChild(kept);
    screen->AddChild(panel);
    std::vector<Component*> inside;
    for (int i = 0; i < 40; ++i) inside.push_back(new DrawnWidget());
    // An even i hangs directly below panel, an odd one below i - 1: inside[8] is a child of panel
    // and inside[9] a child of inside[8]. The subtree is thus two levels deep, and a sweep of
    // panel's direct children alone would miss half of it.
    for (int i = 0; i < 40; ++i)
        (i % 2 ? inside[i - 1] : static_cast<Component*>(panel))->AddChild(inside[i]);
    auto* after = new DrawnWidget();
    screen->AddChild(after);
    // The update walk fills the draw lists, so it has to run before there is anything to sweep.
    ui().Update(0.0f);
    ASSERT_NE(ui().GetDrawList(3), nullptr);
    // The 40 widgets below panel plus kept, panel and after make 43; the screen itself is not in
    // the list.
    ASSERT_EQ(ui().GetDrawList(3)->size(), 43u);

    ui().SetBusy(true);
    // One queued component lies inside the doomed subtree and one outside, so the deletion queue
    // has to lose the first and keep the second.
    ui().QueueForDeletion(inside[5]);
    ui().QueueForDeletion(kept);
    ui().SetBusy(false);
    // Queued twice: both entries must go.
    ui().QueueBringToFront(inside[8]);
    ui().QueueBringToFront(after);
    ui().QueueBringToFront(inside[8]);
    // One command list is owned by a widget of the subtree and one by a component that stays, so a
    // count of 1 must be left after the destruction.
    auto* owned = new UICommandList();
    owned->SetOwner(inside[9]);
    ui().QueueOwnedCommandList(owned);
    auto* survivor = new UICommandList();
    survivor->SetOwner(after);
    ui().QueueOwnedCommandList(survivor);

    Component* doomed = panel;
    ui().DestroyComponent(doomed);
    EXPECT_EQ(*ui().GetDrawList(3), (std::vector<Component*>{kept, after}));
    EXPECT_EQ(ui().GetCommandQueue().GetCount(), 1u);
    // With the entries for inside[8] gone, this has only after to move, which must end as the last
    // child.
    ui().ProcessReparentQueue();
    EXPECT_EQ(screen->GetLastChild(), after);
    // The entry for kept outlived the sweep and is carried out now, which leaves after as the only
    // child.
    ui().ProcessDeletionQueue();
    EXPECT_EQ(screen->GetFirstChild(), after);
    EXPECT_EQ(screen->GetChildCount(), 1);
}

TEST_F(UIFixture, FocusAndAPendingDeletionHolder) {
    Start();
    Component* a = ui().CreateComponent("Component");
    Component* b = ui().CreateComponent("Component");
    ui().GetRoot()->AddChild(a);
    ui().GetRoot()->AddChild(b);
    ui().SetFocus(a);
    EXPECT_TRUE(a->HasFocus());
    // The root holds no focus itself; it answers for the whole tree below it.
    EXPECT_TRUE(ui().GetRoot()->ContainsFocus());
    ui().SetFocus(b);
    EXPECT_FALSE(a->HasFocus());
    EXPECT_TRUE(b->HasFocus());

    ui().QueueForDeletion(b);
    ui().ReleaseFocus(b);
    EXPECT_EQ(ui().GetFocus(), b);  // a holder on its way out keeps it
    ui().SetFocus(a);
    EXPECT_EQ(ui().GetFocus(), a);
    EXPECT_TRUE(b->HasFocus());  // replaced without being told
    Component* gone = a;
    // Destroying the holder clears the focus, so that GetFocus() cannot name a freed component.
    ui().DestroyComponent(gone);
    EXPECT_EQ(ui().GetFocus(), nullptr);
}

TEST_F(UIFixture, ClearForgetsScreensAndCommands) {
    Start();
    ComponentDefinition screen;
    screen.typeName = "ComponentScreen";
    screen.id = "Main";
    auto child = std::make_unique<ComponentDefinition>();
    child->typeName = "Component";
    child->id = "Inner";
    child->instanceFlag = 5;
    screen.AddChild(std::move(child));
    Component* built = ui().BuildFromDefinition(ui().GetRoot(), screen);
    ASSERT_NE(built, nullptr);
    // The test sets no flag on the screen's definition and 5 on the child's. Both values, 1 and 5,
    // make IsInstance() true below.
    EXPECT_EQ(screen.instanceFlag, 1);
    // The components keep their definitions' flags; a template instance has none.
    EXPECT_TRUE(built->IsInstance());
    // Paths are matched without regard to case: the ids are "Main" and "Inner".
    ASSERT_NE(ui().FindComponent(".main.inner"), nullptr);
    EXPECT_TRUE(ui().FindComponent(".main.inner")->IsInstance());
    Component* item = ui().InstantiateTemplate(built, "Component", "Item");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsInstance());
    // Built in code, not loaded: found by its path, not filed as a screen.
    EXPECT_EQ(ui().FindLoadedScreen("MAIN"), nullptr);
    EXPECT_EQ(ui().FindComponent(".main"), built);
    // This frees the tree, so built must not be used from here on.
    ui().Shutdown();
    EXPECT_EQ(ui().GetRoot(), nullptr);
}

TEST_F(UIFixture, RegistriesFirstRegistrationWins) {
    // Both factories claim one name; the cast below shows whose class was built.
    ComponentFactoryFor<Widget> first("Widget");
    ComponentFactoryFor<Component> second("Widget");
    Start();
    Component* w = ui().CreateComponent("Widget");
    EXPECT_NE(dynamic_cast<Widget*>(w), nullptr);
    delete w;
    // A type asked for before any registration keeps its empty entry: a
    // factory registered later has no effect.
    ui().GetComponentTypeDefinition("LateWidget");
    EXPECT_EQ(ui().CreateComponent("LateWidget"), nullptr);
    ComponentFactoryFor<Widget> late("LateWidget");
    EXPECT_EQ(ui().CreateComponent("LateWidget"), nullptr);

    // The test keeps ownership of both commands and deletes them at the end, after their name has
    // been unregistered.
    auto* go = new CountingCommand("Go", 0);
    auto* other = new CountingCommand("Go", 2);
    ui().RegisterCommand(go);
    ui().RegisterCommand(other);  // ignored: stays with its creator
    // A result of 0 is also what an unknown name gives, so the counters show that the command ran.
    // The ignored one would have answered 2.
    EXPECT_EQ(ExecuteUICommand(nullptr, "Go", {}), 0);
    EXPECT_EQ(go->calls, 1);
    EXPECT_EQ(other->calls, 0);
    EXPECT_EQ(ExecuteUICommand(nullptr, "Nobody", {}), 0);
    EXPECT_EQ(ExecuteUICommand(nullptr, "go", {}), 0);  // names are case-sensitive
    EXPECT_EQ(go->calls, 1);
    // Unregistering goes by the name: another command of the name takes the
    // registered one's entry away, and neither is deleted.
    ui().UnregisterCommand(other);
    EXPECT_EQ(ui().FindCommand("Go"), nullptr);
    EXPECT_EQ(ExecuteUICommand(nullptr, "Go", {}), 0);
    EXPECT_EQ(go->calls, 1);
    ui().UnregisterCommand(go);  // no entry: nothing
    delete other;
    delete go;
}

TEST_F(UIFixture, StringTablesFallBackToTheFallbackLanguage) {
    // Drops the sources added earlier, so that tables can come only from the directory added
    // below.
    FileSystem::GetInstance().Clear();
    auto* source = new StdioFileSource;
    source->SetBasePath(TUNEMOOR_TEST_BINARY_DIR, false);
    FileSystem::GetInstance().AddSource(source, 0, 5);

    UISettings settings;
    // The game's code "kl" is mapped to the name "klingon", which becomes the UI's language. The
    // greeting is still found, through the fallback language.
    settings.languageNames["kl"] = "klingon";
    settings.languageNames["fr"] = "french";
    settings.fallbackLanguage = "english_us";
    settings.startupStringTables = {"test"};
    // Written in another case than the start-up table's name, and it must still select that table.
    settings.defaultStringTableName = "TEST";
    SpeakingGame game;
    game.SetLanguage("kl");
    SpeakingGame::instance = &game;
    GantryGame::SetAccessor(&SpeakingGame::Accessor);
    Start(settings);
    // The language was taken over during Start, so it stays. Detaching here keeps later code from
    // reaching a game that lives on this stack.
    GantryGame::SetAccessor(nullptr);
    EXPECT_EQ(ui().GetLanguage(), "klingon");
    StringTable* table = nullptr;
    EXPECT_EQ(ui().LoadStringTable("test", &table), 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Lookup("greeting"), "Hello");
    EXPECT_EQ(ui().GetDefaultStringTable(), table);
    // The first request for a table without a file answers 1, yet it still sets the pointer and
    // files an empty table under the name.
    EXPECT_EQ(ui().LoadStringTable("missing", &table), 1);
    EXPECT_EQ(ui().FindStringTable("missing"), table);
    EXPECT_EQ(ui().LoadStringTable("missing", &table), 0);  // registered, empty
    FileSystem::GetInstance().Clear();
}

// The game makes a table it loaded through the UI (owned, so freed at
// Shutdown) its default: after Shutdown the default must not name the freed
// table. A table the game keeps itself stays the default.
TEST_F(UIFixture, ShutdownForgetsAFreedDefaultTableAndKeepsTheGamesOwn) {
    Start();
    StringTable* loaded = nullptr;
    ui().LoadStringTable("translations", &loaded);
    ASSERT_NE(loaded, nullptr);
    ui().SetDefaultStringTable(loaded);
    ui().Shutdown();
    StringTable* after = ui().GetDefaultStringTable();
    EXPECT_EQ(after, nullptr);
    if (after != nullptr) EXPECT_EQ(after->Lookup("greeting"), "greeting");

    StringTable own;
    Start();
    // The false leaves ownership with the test, so Shutdown must neither free the table nor forget
    // it.
    ui().AddStringTable("own", &own, false);
    ui().SetDefaultStringTable(&own);
    ui().Shutdown();
    EXPECT_EQ(ui().GetDefaultStringTable(), &own);
    // The table is about to go out of scope, so the default has to let go of it first.
    ui().SetDefaultStringTable(nullptr);
}

TEST_F(UIFixture, DefaultTextures) {
    UISettings settings;
    Start(settings, "~base", true);  // with default textures; the files are missing
    // With its file missing the default texture is null, while the blank one is there without any
    // file.
    EXPECT_EQ(ui().GetDefaultTexture(kDefaultTexture).Get(), nullptr);
    EXPECT_NE(ui().GetDefaultTexture(kBlankTexture).Get(), nullptr);
    EXPECT_EQ(ui().GetDefaultTexture(3).Get(), nullptr);
    // A width of 0 gives no texture at all rather than an empty one.
    EXPECT_EQ(ui().MakeSolidTexture(0, 4, Colour(1, 2, 3, 4)).Get(), nullptr);
    Colour colour;
    EXPECT_FALSE(ui().GetNamedColour("Gold", colour));
    EXPECT_EQ(ui().GetUIDefaultColour(), Colour(255, 255, 255, 255));
}

TEST_F(UIFixture, TheGamesStartUp) {
    NameMap<SkuEntry> skus;
    skus["~iPhone"] = SkuEntry{"~iPhone", "~iPhone", 960, 640};
    // Static, because the lambda has to turn into a plain function pointer and so cannot capture a
    // local.
    static int registered = 0;
    // Has to be set before Initialise, which calls it once.
    ui().SetGameComponentRegistration(Delegate<void()>(+[] { ++registered; }));
    ui().Initialise("xml/ui", "Tunemoor", "~iPhone", "~iPhone", skus, false, 960, 640);
    EXPECT_EQ(registered, 1);
    EXPECT_TRUE(ui().IsInitialised());
    EXPECT_EQ(ui().GetDesignSize().x, 960);
    EXPECT_FLOAT_EQ(ui().GetUniformScale(), 1);
    EXPECT_EQ(ui().GetComponentsFolder(), "xml/ui/components/");
    // One name serves as active and as base SKU, and the entry names itself as its parent, so all
    // three lookups meet in the same object.
    EXPECT_EQ(ui().GetActiveSku(), ui().GetBaseSku());
    EXPECT_EQ(ui().GetActiveSku()->parent, ui().GetActiveSku());
    EXPECT_EQ(ui().GetRoot()->GetId(), "$ROOT$");

    // A SKU that is its own parent still falls back to "~default".
    SkuValueHolder<int32_t> holder;
    holder.Set(ui().GetPlaceholderSku(), 7);
    ASSERT_NE(GetEntryValue(holder), nullptr);
    EXPECT_EQ(*GetEntryValue(holder), 7);
}
