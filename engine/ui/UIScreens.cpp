// Screens of the UI manager: loading screen files by name, their order below
// the root, removal (deferred while the tree is walked) and the debugger
// console screen.
#include <algorithm>
#include <cstdio>

#include "engine/core/LoadCosts.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/ui/Component.h"
#include "engine/ui/ScreenRegistry.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/definitions/ScreenLink.h"

namespace Gantry {

namespace {

constexpr const char* kDebuggerScreenName = "uidebugger";
constexpr const char* kDebuggerComponentPath = "uidebuggerComponent";

// A screen without the property ranks as 0, so negative priorities sort before it.
int32_t ScreenPriority(Component* screen) {
    BindableProperty<int32_t>* p = screen->FindProperty<int32_t>("screenPriority");
    return p ? p->GetValue() : 0;
}

}  // namespace

UIDebugOptions& GetUIDebugOptions() {
    static UIDebugOptions options;
    return options;
}

// The path is relative to the project folder: "menu" gives "screens/menu.uiscreen", and
// GetScreenFilePath puts the folder in front, as in "UI/screens/menu.uiscreen".
AsciiString UIManager::GetScreenPath(const char* name) const {
    AsciiString path("screens/");
    path.Append(name ? name : "").Append(".uiscreen");
    return path;
}

AsciiString UIManager::GetScreenFilePath(const char* name) const {
    AsciiString path = settings_.projectFolder;
    path.Append("/").Append(GetScreenPath(name));
    return path;
}

bool UIManager::ScreenFileExists(const char* name) const {
    return FileSystem::GetInstance().Exists(GetScreenFilePath(name).CStr());
}

Component* UIManager::FindLoadedScreen(const char* name) const {
    return screens_->FindLoaded(name);
}

Component* UIManager::BuildScreen(Component* parent, ComponentDefinition& definition) {
    Component* built = BuildComponent(parent, definition);
    // A definition may build some other kind of component. That one is destroyed here, so callers
    // get either a real screen or null.
    if (built && !built->IsA(kComponentScreenTypeId)) {
        Component* doomed = built;
        DestroyComponent(doomed);
        return nullptr;
    }
    return built;
}

void UIManager::InsertScreen(Component* screen, ComponentDefinition& definition) {
    Version version;
    ParseVersion(definition.version.CStr(), version);
    screens_->SetVersion(screen, version);
    // Children of the root are kept in ascending priority, and a new screen goes after those equal
    // to it. With priorities 0, 5 and 10 in place, a screen of 5 stops at the 10 and is inserted
    // at index 2.
    const int32_t priority = ScreenPriority(screen);
    for (Component* c = root_->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c == screen) continue;
        if (ScreenPriority(c) > priority) {
            int32_t index = 0;
            for (Component* d = root_->GetFirstChild(); d != c; d = d->GetNextSibling()) ++index;
            root_->AddChild(screen, index);
            return;
        }
    }
    // Texts look their tables up by name, so the table is loaded wherever
    // the screen lands.
    if (auto* table = screen->FindProperty<AsciiString>("stringtable"))
        if (!table->GetValue().IsEmpty()) LoadStringTable(table->GetValue().CStr(), nullptr);
    root_->AddChild(screen, -1);
}

// Returns a screen that is already loaded as it stands, enabled or not; a newly loaded one comes
// back disabled, and DisplayScreen switches it on. Null means no name, no root, an unreadable
// file, a definition that is not a screen, or a screen removed while it finished loading.
Component* UIManager::LoadScreen(const char* name) {
    if (!name || !root_) return nullptr;
    if (Component* loaded = FindLoadedScreen(name)) return loaded;
    ScopedLoadCost cost(LoadCost::kScreens);
    // The entry is made before the file is looked for, so a failed load leaves an entry with a
    // path but no screen.
    ScreenEntry& entry = screens_->GetOrAddEntry(AsciiString(name));
    entry.path = GetScreenPath(name);
    entry.screen = nullptr;
    entry.definition.reset();
    if (!ScreenFileExists(name)) return nullptr;
    {
        File file(GetScreenFilePath(name).CStr());
        if (!file.ReadAll()) return nullptr;
        BinaryReader reader(file.GetData(), file.GetSize(), kEndianSwapped);
        entry.definition = std::make_unique<ComponentDefinition>(1u);
        entry.definition->ReadScreenFile(reader);
    }
    // Building may load other screens and grow the map: work on the tree
    // and look the entry up again afterwards.
    std::unique_ptr<ComponentDefinition> definition = std::move(entry.definition);
    Component* screen = BuildScreen(root_, *definition);
    ScreenEntry& built = screens_->GetOrAddEntry(AsciiString(name));
    if (!screen) return nullptr;
    built.screen = screen;
    ParseVersion(definition->version.CStr(), built.version);
    screen->SetEnabled(false);
    // RemoveScreen finds the component by the requested name and erases the entry by the
    // component's id, so the two must agree whatever id the file gave. The flag is raised just for
    // this rename and lowered again below.
    if (!(screen->GetId() == name)) {
        screen->renamable_ = true;
        screen->SetId(name);
    }
    screen->renamable_ = false;
    // Walks up the parent chain as well, so inherited definitions also continue one past their
    // saved index: 4 saved gives 5.
    for (ComponentDefinition* d = definition.get(); d; d = d->parent)
        d->currentChangeIndex = d->savedChangeIndex + 1;
    // The entry holds the definition while FinishLoading runs; it is dropped straight afterwards.
    // Do not use `built` after that call, since a handler may have erased the entry.
    built.definition = std::move(definition);
    FinishScreenLoading(built);
    // The entry may have gone if a handler removed the screen meanwhile.
    if (ScreenEntry* entry = screens_->FindEntry(name)) entry->definition.reset();
    return FindLoadedScreen(name);
}

void UIManager::FinishScreenLoading(ScreenEntry& entry) {
    if (entry.screen) entry.screen->FinishLoading();
}

Component* UIManager::DisplayScreen(const char* name) {
    Component* screen = LoadScreen(name);
    if (screen) screen->SetEnabled(true);
    return screen;
}

void UIManager::RemoveScreen(const char* name) {
    if (!name || !*name || !root_) return;
    if (busy_) {
        // Deleting now would cut the list the update walk stands on.
        QueueScreenRemoval(name);
        return;
    }
    Component* screen = root_->FindComponent(name);
    if (!screen || !screen->IsA(kComponentScreenTypeId)) return;
    // Listeners and the screen's own event run first, while the screen is still registered and in
    // the tree. Only then is it unregistered, detached and destroyed.
    screenRemoved.Raise(screen);
    if (UICommandList* event = screen->FindEvent("OnScreenRemoved")) {
        // An event that takes a component is fired with the screen as its argument; one of another
        // kind can only run its commands.
        if (auto* typed = dynamic_cast<UIEvent<Component*>*>(event))
            typed->Fire(screen);
        else
            event->RunCommands();
    }
    screens_->Erase(screen->GetId());
    screen->RemoveFromParent();
    // Without this, UpdateDebugger would go on using a destroyed screen and ShowDebugger would
    // refuse to make a new one.
    if (screen == debuggerScreen_) debuggerScreen_ = nullptr;
    DestroyComponent(screen);
}

void UIManager::QueueScreenRemoval(const char* name) {
    screens_->QueueRemoval(name);
}

// Call this when busy_ is clear: during a walk RemoveScreen would only put each name back in the
// queue.
void UIManager::ProcessScreenRemovals() {
    for (const AsciiString& name : screens_->TakeRemovals()) RemoveScreen(name.CStr());
}

float UIManager::PlayAnimationOnScreens(const char* name) {
    float longest = 0.0f;
    for (Component* c = root_ ? root_->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
        longest = std::max(longest, c->PlayAnimation(name, true));
    return longest;
}

void UIManager::ShowDebugger() {
    if (debuggerScreen_ || !root_) return;
    if (ScreenFileExists(kDebuggerScreenName)) {
        debuggerScreen_ = LoadScreen(kDebuggerScreenName);
    } else {
        // With no screen file on disk, an empty screen is built from a definition made in memory.
        // This path bypasses LoadScreen, so the version is recorded by hand.
        ComponentDefinition definition(1u);
        definition.SetType("ComponentScreen");
        definition.id = kDebuggerScreenName;
        debuggerScreen_ = BuildScreen(root_, definition);
        if (debuggerScreen_) screens_->SetVersion(debuggerScreen_, version);
    }
    if (!debuggerScreen_) return;
    SetupDebuggerScreen(debuggerScreen_);
    debuggerScreen_->FinishLoading();
    debuggerScreen_->SetEnabled(true);
}

// The removal is queued even when nothing is being walked, so debuggerScreen_ stays set until
// ProcessScreenRemovals reaches the name.
void UIManager::HideDebugger() {
    if (debuggerScreen_) QueueScreenRemoval(kDebuggerScreenName);
}

void UIManager::SetupDebuggerScreen(Component* screen) {
    if (!screen) return;
    Component* existing = screen->FindComponent(kDebuggerComponentPath);
    // A debugger component that the screen file already supplies is kept with its own size and
    // stretch settings.
    if (existing && existing->IsA(kComponentDebuggerTypeId)) return;
    Component* debugger = InstantiateTemplate(screen, "ComponentDebugger", kDebuggerComponentPath);
    if (!debugger) return;
    debugger->SetProperty<float>("width", 300.0f);
    debugger->SetProperty<float>("height", 300.0f);
    debugger->SetProperty<bool>("allowStretchX", false);
    debugger->SetProperty<bool>("allowStretchY", false);
    // The same four values also go into the definition record under the base SKU, so the record
    // agrees with the live component.
    if (ComponentDefinition* record = debugger->GetDefinitionRecord()) {
        const SkuEntry* base = GetBaseSku();
        record->SetValue<float>("width", base, 300.0f);
        record->SetValue<float>("height", base, 300.0f);
        record->SetValue<bool>("allowStretchX", base, false);
        record->SetValue<bool>("allowStretchY", base, false);
    }
}

void UIManager::UpdateDebugger() {
    UIDebugOptions& options = GetUIDebugOptions();
    // Acts only when the option changes. The new state is stored before the attempt, so a debugger
    // that fails to open is not retried until the option is switched off and on again.
    if (options.showDebugger != options.previousShowDebugger) {
        options.previousShowDebugger = options.showDebugger;
        if (options.showDebugger) {
            ShowDebugger();
        } else {
            HideDebugger();
            return;
        }
    }
    if (!options.showDebugger || !debuggerScreen_) return;
    // An explicit layer wins, and 0 counts as one; next comes a layer name; otherwise the debugger
    // follows the highest layer drawn. The choice is applied on each call, so changed options take
    // effect while it is open.
    if (options.debuggerLayer >= 0)
        debuggerScreen_->SetLayer(options.debuggerLayer);
    else if (!options.layerName.IsEmpty())
        debuggerScreen_->SetProperty<AsciiString>("layerName", options.layerName);
    else
        debuggerScreen_->SetLayer(frameCounters_.highestLayerDrawn);
}

void UIManager::SetScreenLink(Component* screen, ScreenLink* link) {
    screens_->SetLink(screen, link);
}

ScreenLink* UIManager::GetScreenLink(const Component* screen) const {
    return screens_->GetLink(screen);
}

}  // namespace Gantry
