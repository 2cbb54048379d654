#include "engine/ui/UIManager.h"
#include "engine/ui/ParticleViewHook.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "engine/core/text/StringTable.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/render/Font.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRegistry.h"
#include "engine/ui/Component.h"
#include "engine/ui/ScreenRegistry.h"
#include "engine/ui/SkuRegistry.h"
#include "engine/ui/UICommandQueue.h"
#include "engine/ui/UIStringTables.h"
#include "engine/ui/commands/UICommand.h"

namespace Gantry {

namespace {

// Deleting through the manager; components read it to skip work that only
// matters while the tree lives on.
bool g_destroying = false;

void (*g_widgetRegistration)() = nullptr;

}  // namespace

bool UIManager::IsDestroyingComponents() {
    return g_destroying;
}

UIManager::UIManager()
    : skus_(std::make_unique<SkuRegistry>(settings_)),
      stringTables_(std::make_unique<UIStringTables>(settings_)),
      commandQueue_(std::make_unique<UICommandQueue>()),
      screens_(std::make_unique<ScreenRegistry>()) {}

UIManager::~UIManager() {
    Clear();
}

void UIManager::Initialise(const char* projectFolder, const char*, const char* activeSku, const char* baseSku,
                           const NameMap<SkuEntry>& skus, bool useSpriteBatch, float designWidth,
                           float designHeight) {
    UISettings settings;
    settings.projectFolder = projectFolder;
    settings.baseSku = baseSku;
    settings.skus = skus;
    settings.useSpriteBatch = useSpriteBatch ? 1 : 0;
    settings.designWidth = static_cast<uint32_t>(designWidth);
    settings.designHeight = static_cast<uint32_t>(designHeight);
    Init(settings, activeSku);
}

void UIManager::RegisterBuiltInComponentFactories() {
    if (builtInsRegistered_) return;
    builtInsRegistered_ = true;
    // The widget library registers its classes through the hook, in this order:
    // ComponentVisual, ComponentTexture, ComponentSprite, ComponentWindow,
    // ComponentText, ComponentButton, ComponentButtonToggle, ComponentButtonRadio,
    // ComponentGenericScrollingPane, ComponentScrollableSpace, ComponentSwipie,
    // ComponentSwipiePage, ComponentCredits, ComponentModel, ComponentQuad,
    // ComponentTextInput, ComponentScreen, ComponentExpandingItem,
    // ComponentDebugger, ComponentTimer, ComponentTrigger.
    static ComponentFactoryFor<Component> component("Component");
    // A no-op after the first start; registers again after ResetForTests.
    RegisterComponentFactory("Component", &component);
    if (g_widgetRegistration) g_widgetRegistration();
}

namespace {
UIManager::WidgetOperations g_widgetOperations;
}

void UIManager::SetWidgetOperations(const WidgetOperations& operations) {
    g_widgetOperations = operations;
}

const UIManager::WidgetOperations& UIManager::GetWidgetOperations() {
    return g_widgetOperations;
}

void UIManager::BeginScreenTransition(Component* outgoing, const AsciiString& target) {
    if (!outgoing || !g_widgetOperations.transitionOut) return;
    // A screen already leaving takes the newer target, as its callback would.
    screens_->AddTransition(outgoing, target);
    g_widgetOperations.transitionOut(outgoing);
}

void UIManager::CompleteScreenTransition(Component* outgoing) {
    AsciiString target;
    if (!screens_->TakeTransition(outgoing, &target)) return;
    Component* screen = FindComponent(target.CStr());
    if (screen && screen->IsA(kComponentScreenTypeId))
        screen->SetEnabled(true);
    else
        DisplayScreen(target.CStr());
}

void UIManager::SetWidgetRegistration(void (*registration)()) {
    g_widgetRegistration = registration;
}

void UIManager::Init(const UISettings& settings, const char* activeSkuName) {
    RegisterBuiltInComponentFactories();
    InstallParticleViewHook();
    if (gameRegistration_) gameRegistration_();
    settings_ = settings;
    skus_->Activate(activeSkuName);
    stringTables_->SelectLanguage();
    stringTables_->LoadStartupTables();
    if (settings_.useSpriteBatch) {
        spriteBatchCreated_ = true;
        const int capacities[kSpriteBatchLayers] = {kSpriteBatchCapacity, kSpriteBatchCapacity};
        SpriteBatch::GetInstance().Init(kSpriteBatchLayers, capacities);
    }
    ViewportRect viewport;
    RenderDevice::GetInstance().GetViewport(&viewport);
    viewportSize_ = {static_cast<float>(viewport.right - viewport.left),
                     static_cast<float>(viewport.bottom - viewport.top)};
    root_ = CreateComponent("Component");
    if (root_) root_->SetId("$ROOT$");
    if (settings_.loadDefaultTextures) LoadDefaultTextures();
    screenSize_ = viewportSize_;
    UpdateFontScale();
    RegisterBuiltInUICommands();
    Keyboard& keyboard = Keyboard::GetInstance();
    if (!keyboard.initialised) keyboard.Initialise();
    initialised_ = true;
}

void UIManager::Clear() {
    g_destroying = true;
    deletionQueue_.clear();
    reparentQueue_.clear();
    // A transition ending later must not reach commands or screens freed here.
    screens_->ClearTransitions();
    // The lists point into the tree deleted below.
    drawLists_.clear();
    layersPresent_.clear();
    walkLayer_ = {};
    listsKept_ = false;
    hitList_.clear();
    commandQueue_->Clear();
    delete root_;
    root_ = nullptr;
    for (auto& [name, prototype] : prototypes_) delete prototype;
    prototypes_.clear();
    g_destroying = false;
    if (spriteBatchCreated_) SpriteBatch::GetInstance().Shutdown();
    spriteBatchCreated_ = false;
    for (auto& texture : defaultTextures_) texture = nullptr;
    typeDefinitions_.clear();
    NoteTypeChainChanged();
    stringTables_->Clear();
    commands_.clear();
    // Every screen went with the root: a name still queued would remove the
    // screen of that name the next start loads.
    screens_->ClearRemovals();
    debuggerScreen_ = nullptr;
    prototypesBuilding_.clear();
    focus_ = nullptr;
    focusLock_ = 0;
}

void UIManager::ResetForTests() {
    Clear();
    factories_.clear();
    NoteTypeChainChanged();
    radioGroups_.clear();
    screens_->ClearEntries();
    builtInsRegistered_ = false;
    initialised_ = false;
    settings_ = UISettings();
    skus_->Reset();
    stringTables_->Reset();
    namedColours_.clear();
    sizeLadder_.clear();
    defaultColour_ = Colour(255, 255, 255, 255);
    layerNames_.clear();
    inputMask_ = updateMask_ = 0xFFFFFFFFu;
    // The hold numbers go on counting: a hold kept from before is never the new one's.
    modalLayer_ = -1;
    modalHold_ = 0;
    coveredHolds_.clear();
    pointerPosition_ = previousPointerPosition_ = lastTestedPointer_ = Vector2();
    eventConsumed_ = passConsumed_ = inInputPass_ = pointerTested_ = pointerDown_ = false;
    frameCounters_ = FrameCounters();
    gameRegistration_ = Delegate<void()>();
    busy_ = false;
    FontManager::GetInstance().SetScale(1.0f);
    screenSize_ = {1.0f, 1.0f};
}

uint32_t UIManager::CoverModalLayer(int32_t layer) {
    const CoveredHold kept{0, modalLayer_, modalHold_};
    SetModalLayer(layer);
    coveredHolds_.push_back(kept);
    coveredHolds_.back().cover = modalHold_;
    return modalHold_;
}

void UIManager::UncoverModalLayer(uint32_t cover) {
    auto it = std::find_if(coveredHolds_.begin(), coveredHolds_.end(),
                           [cover](const CoveredHold& covered) { return covered.cover == cover; });
    if (it == coveredHolds_.end()) return;
    const CoveredHold kept = *it;
    coveredHolds_.erase(it);
    if (modalHold_ != cover) return;
    modalLayer_ = kept.layer;
    modalHold_ = kept.hold;
}

void UIManager::ReleaseModalHold(uint32_t hold) {
    if (hold == 0) return;
    if (modalHold_ == hold) SetModalLayer(-1);
    for (CoveredHold& covered : coveredHolds_) {
        if (covered.hold != hold) continue;
        covered.layer = -1;
        covered.hold = 0;
    }
}

Component* UIManager::CreateComponent(const char* typeName) {
    if (!typeName || !*typeName) return nullptr;
    return CreateComponent(AsciiString(typeName));
}

Component* UIManager::CreateComponent(const AsciiString& name) {
    // The text up to a NUL names the type, as it does for the text form.
    if (std::strlen(name.CStr()) != name.Length()) return CreateComponent(name.CStr());
    if (name.IsEmpty()) return nullptr;
    const char* typeName = name.CStr();
    auto prototype = prototypes_.find(name);
    if (prototype != prototypes_.end()) return prototype->second->Clone();
    // A type whose sub-components come back to a type still being built
    // (itself or an outer one) would build without end: that part is left out.
    for (const AsciiString& building : prototypesBuilding_)
        if (building == name) return nullptr;
    ComponentTypeDefinition* definition = GetComponentTypeDefinition(typeName);
    ComponentFactory* factory = FindFactory(typeName);
    if (!factory) return nullptr;
    Component* made = factory->Create();
    if (!made) return nullptr;
    prototypesBuilding_.push_back(name);
    made->ApplyDefinitionAndBind(definition);
    prototypesBuilding_.pop_back();
    prototypes_[name] = made;
    return made->Clone();
}

namespace {

// Shared by every manager made in the program, so that no value comes back.
uint32_t g_factoryGeneration = 1;

}  // namespace

uint32_t UIManager::GetFactoryGeneration() const {
    return g_factoryGeneration;
}

void UIManager::NoteTypeChainChanged() {
    ++g_factoryGeneration;
}

ComponentFactory* UIManager::FindFactory(const char* typeName) {
    return FindFactory(AsciiString(typeName));
}

ComponentFactory* UIManager::FindFactory(const AsciiString& typeName) {
    const AsciiString* name = &typeName;
    // Stops at a type with neither factory nor definition; loading refuses a
    // base already in the chain, so the chain has an end.
    while (!name->IsEmpty()) {
        auto it = factories_.find(*name);
        if (it != factories_.end() && it->second) return it->second;
        auto definition = typeDefinitions_.find(*name);
        if (definition == typeDefinitions_.end() || !definition->second->baseDefinition) return nullptr;
        name = &definition->second->baseDefinition->name;
    }
    return nullptr;
}

ComponentTypeDefinition* UIManager::RegisterComponentFactory(const char* typeName,
                                                             ComponentFactory* factory) {
    AsciiString name(typeName);
    // The first registration wins, even the empty one a type asked for
    // before any registration leaves.
    factories_.emplace(name, factory);
    NoteTypeChainChanged();
    auto it = typeDefinitions_.find(name);
    if (it == typeDefinitions_.end())
        it = typeDefinitions_.emplace(name, std::make_unique<ComponentTypeDefinition>(name)).first;
    return it->second.get();
}

ComponentTypeDefinition* UIManager::GetComponentTypeDefinition(const char* typeName) {
    ComponentTypeDefinition* definition = FindTypeDefinition(typeName);
    if (!definition) definition = RegisterComponentFactory(typeName, nullptr);
    if (!definition->loaded && !definition->loading) definition->Load();
    return definition;
}

ComponentTypeDefinition* UIManager::LoadBaseDefinition(ComponentTypeDefinition& derived,
                                                       const char* baseName) {
    ComponentTypeDefinition* base = FindTypeDefinition(baseName);
    // Still loading means it is this type or one below it in the chain.
    if (base && (base == &derived || base->loading)) return nullptr;
    base = GetComponentTypeDefinition(baseName);
    // A base chain that comes back to the type would make every walk of it endless.
    for (const ComponentTypeDefinition* d = base; d; d = d->baseDefinition)
        if (d == &derived) return nullptr;
    return base;
}

ComponentTypeDefinition* UIManager::FindTypeDefinition(const char* typeName) const {
    auto it = typeDefinitions_.find(AsciiString(typeName));
    return it == typeDefinitions_.end() ? nullptr : it->second.get();
}

Component* UIManager::FindPrototype(const char* typeName) const {
    auto it = prototypes_.find(AsciiString(typeName));
    return it == prototypes_.end() ? nullptr : it->second;
}

Component* UIManager::BuildFromDefinition(Component* parent, ComponentDefinition& definition) {
    definition.instanceFlag = 1;
    return BuildComponent(parent, definition);
}

Component* UIManager::BuildComponent(Component* parent, ComponentDefinition& definition) {
    Component* component = CreateComponent(definition.typeName);
    if (!component) return nullptr;
    if (parent && parent == root_ && !component->IsA(kComponentScreenTypeId)) {
        // Only screens hang below the root; anything else would be read as one.
        delete component;
        return nullptr;
    }
    component->SetInstance(definition.instanceFlag != 0);
    BeginRename();
    component->SetId(definition.id.CStr());
    EndRename();
    for (auto& child : definition.children) BuildComponent(component, *child);
    component->AttachDefinitionRecord(&definition);
    component->ApplyDefinitionRecord(false, true);
    component->InvalidateLayout();
    component->AttachDefinitionRecord(nullptr);
    if (parent) {
        if (parent == root_)
            InsertScreen(component, definition);
        else
            parent->AddChild(component, -1);
    }
    return component;
}

Component* UIManager::InstantiateTemplate(Component* parent, const char* typeName, const char* id) {
    ComponentDefinition definition;
    definition.typeName = typeName;
    definition.id = id;
    Component* component = BuildComponent(parent, definition);
    if (component && parent && parent->IsLoaded()) component->FinishLoading();
    return component;
}

Component* UIManager::FindComponent(const char* path) const {
    if (!path || !*path || !root_) return nullptr;
    return root_->FindComponent(path);
}

Component* UIManager::DestroyComponent(Component*& component) {
    if (!component) return nullptr;
    if (busy_) {
        // Unlinking now would cut the list the walk stands on. A component
        // without the deferred-deletion permission is not renamed, but waits
        // all the same.
        QueueForDeletion(component);
        if (!component->IsPendingDeletion()) {
            component->pendingDeletion_ = true;
            NoteTreeChanged();
            deletionQueue_.push_back(component);
        }
        component = nullptr;
        return nullptr;
    }
    component->RemoveFromParent();
    bool was = g_destroying;
    g_destroying = true;
    delete component;
    g_destroying = was;
    component = nullptr;
    return nullptr;
}

void UIManager::QueueForDeletion(Component* component) {
    if (!component || !component->deletable_ || component->pendingDeletion_) return;
    AsciiString id = component->GetId();
    id.Append("_(to be deleted no:").AppendUInt(static_cast<uint32_t>(deletionQueue_.size())).Append(")");
    component->renamable_ = true;
    component->SetId(id.CStr());
    component->renamable_ = false;
    component->pendingDeletion_ = true;
    NoteTreeChanged();
    deletionQueue_.push_back(component);
}

void UIManager::ProcessDeletionQueue() {
    // A deletion may take later entries with it (a parent its children); the
    // destructor nulls those in the queue, so walk it by index.
    for (size_t i = 0; i < deletionQueue_.size(); ++i) {
        Component* c = deletionQueue_[i];
        if (!c) continue;
        deletionQueue_[i] = nullptr;
        c->RemoveFromParent();
        delete c;
    }
    deletionQueue_.clear();
}

void UIManager::OnComponentDestroyed(Component* component) {
    NoteTreeChanged();
    if (componentDestroyedHook_) componentDestroyedHook_(component);
    if (focus_ == component) {
        focus_ = nullptr;
        focusLock_ = 0;
    }
    // A search of every list per component would make a big subtree's
    // removal quadratic: the lists are swept for all of them together.
    destroyedComponents_.push_back(component);
    screens_->DropTransitionsOf(component);
    if (debuggerScreen_ == component) debuggerScreen_ = nullptr;
    screens_->OnScreenDestroyed(component);
    if (destructionDepth_ == 0) SweepDestroyedComponents();
}

namespace {

// The components of one sweep, found by address: open addressing in a table
// at least twice their count.
class ComponentAddressSet {
public:
    explicit ComponentAddressSet(const std::vector<Component*>& components) {
        while ((size_t{1} << bits_) < 2 * components.size()) ++bits_;
        slots_.assign(size_t{1} << bits_, nullptr);
        for (Component* c : components) {
            size_t i = SlotOf(c);
            while (slots_[i] && slots_[i] != c) i = (i + 1) & Mask();
            slots_[i] = c;
        }
    }
    bool Contains(const Component* c) const {
        if (!c) return false;
        for (size_t i = SlotOf(c);; i = (i + 1) & Mask()) {
            if (slots_[i] == c) return true;
            if (!slots_[i]) return false;
        }
    }
    static bool Holds(const Component* c, const void* set) {
        return static_cast<const ComponentAddressSet*>(set)->Contains(c);
    }

private:
    size_t Mask() const { return (size_t{1} << bits_) - 1; }
    size_t SlotOf(const Component* c) const {
        const uint64_t h =
            (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(c)) >> 4) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> (64 - bits_));
    }

    unsigned bits_ = 4;
    std::vector<Component*> slots_;
};

}  // namespace

void UIManager::SweepDestroyedComponents() {
    // Taken out first: dropping an owned command list may destroy more.
    std::vector<Component*> gone;
    gone.swap(destroyedComponents_);
    SweepDestroyedComponents(gone);
    // The next sweep reuses the room.
    gone.clear();
    if (destroyedComponents_.empty()) destroyedComponents_.swap(gone);
}

void UIManager::SweepDestroyedComponents(const std::vector<Component*>& gone) {
    const bool drawn = std::any_of(drawLists_.begin(), drawLists_.end(),
                                   [](const auto& entry) { return !entry.second.empty(); });
    if (deletionQueue_.empty() && reparentQueue_.empty() && !drawn && commandQueue_->GetCount() == 0 &&
        !commandQueue_->IsRunning()) {
        return;
    }
    const ComponentAddressSet set(gone);
    for (Component*& queued : deletionQueue_)
        if (set.Contains(queued)) queued = nullptr;
    reparentQueue_.erase(std::remove_if(reparentQueue_.begin(), reparentQueue_.end(),
                                        [&set](const Component* c) { return set.Contains(c); }),
                         reparentQueue_.end());
    // The frame's draw lists are made before the deletions and screen
    // removals that end an update; the draw that follows must not reach them.
    for (auto& [layer, list] : drawLists_)
        list.erase(
            std::remove_if(list.begin(), list.end(), [&set](const Component* c) { return set.Contains(c); }),
            list.end());
    // A list left behind would run its commands on freed memory.
    commandQueue_->DropListsOwnedBy(&ComponentAddressSet::Holds, &set);
}

void UIManager::QueueCommandList(UICommandList* list, const void* source) {
    commandQueue_->Queue(list, false, source);
}

void UIManager::QueueOwnedCommandList(UICommandList* list, const void* source) {
    commandQueue_->Queue(list, true, source);
}

void UIManager::RunQueuedCommandLists() {
    if (commandQueue_->IsRunning()) return;
    // Deletions asked for by the commands wait, as they do during the walk.
    bool wasBusy = busy_;
    busy_ = true;
    commandQueue_->Run();
    busy_ = wasBusy;
}

void UIManager::CancelQueuedCommandLists(const void* source) {
    commandQueue_->Cancel(source);
}

void UIManager::QueueBringToFront(Component* component) {
    if (component) reparentQueue_.push_back(component);
}

void UIManager::ProcessReparentQueue() {
    std::vector<Component*> queue;
    queue.swap(reparentQueue_);
    for (Component* c : queue) {
        Component* parent = c->GetParent();
        if (parent) parent->AddChild(c, -1);
    }
}

Vector2 UIManager::GetDesignSize() const {
    return {static_cast<float>(settings_.designWidth), static_cast<float>(settings_.designHeight)};
}

Vector2 UIManager::GetScale() const {
    Vector2 design = GetDesignSize();
    return {viewportSize_.x / design.x, viewportSize_.y / design.y};
}

float UIManager::GetUniformScale() const {
    Vector2 s = GetScale();
    return std::min(s.x, s.y);
}

void UIManager::UpdateFontScale() {
    // Glyphs are drawn at the viewport's density, up to four times the design's.
    const float s = GetUniformScale();
    FontManager::GetInstance().SetScale(s > 1.0f ? std::min(4.0f, s) : 1.0f);
}

SkuEntry* UIManager::FindSku(const char* name) {
    return skus_->Find(name);
}

SkuEntry* UIManager::GetBaseSku() {
    return skus_->GetBase();
}

SkuEntry* UIManager::GetActiveSku() const {
    return skus_->GetActive();
}

SkuEntry* UIManager::GetPlaceholderSku() {
    return skus_->GetPlaceholder();
}

int32_t UIManager::GetNamedValue(const char* name) const {
    auto it = settings_.namedValues.find(AsciiString(name));
    return it == settings_.namedValues.end() ? -1 : it->second;
}

AsciiString UIManager::GetComponentsFolder() const {
    AsciiString folder = settings_.projectFolder;
    folder.Append("/components/");
    return folder;
}

bool UIManager::GetNamedColour(const char* name, Colour& out) const {
    auto it = namedColours_.find(AsciiString(name));
    if (it == namedColours_.end()) return false;
    out = it->second;
    return true;
}

int32_t UIManager::GetLayerNumber(const char* layerName) const {
    auto it = layerNames_.find(AsciiString(layerName));
    return it == layerNames_.end() ? -1 : it->second;
}

void UIManager::SetFocusInternal(Component* component, int32_t lock) {
    if (focus_ == component) return;
    if (focus_ && !focus_->pendingDeletion_) {
        if (focusLock_) return;
        ReleaseFocus(focus_);
    }
    focus_ = component;
    focusLock_ = lock;
    if (component) component->FireFocusGained();
}

void UIManager::ReleaseFocus(Component* component) {
    if (!component || component != focus_) return;
    if (component->pendingDeletion_) return;
    focus_ = nullptr;
    focusLock_ = 0;
    component->FireFocusLost();
}

void UIManager::RegisterCommand(IUICommand* command) {
    if (!command) return;
    AsciiString name = command->GetName();
    if (commands_.count(name)) return;
    commands_.emplace(name, std::unique_ptr<IUICommand>(command));
}

void UIManager::UnregisterCommand(IUICommand* command) {
    if (!command) return;
    auto it = commands_.find(command->GetName());
    if (it == commands_.end()) return;
    // The entry goes, whichever command of the name it held; that command
    // is not deleted: its creator keeps it.
    (void)it->second.release();
    commands_.erase(it);
}

IUICommand* UIManager::FindCommand(const char* name) const {
    auto it = commands_.find(AsciiString(name));
    return it == commands_.end() ? nullptr : it->second.get();
}

int32_t UIManager::ExecuteCommand(const char* name, Component* context, const CommandParameters& parameters) {
    IUICommand* command = FindCommand(name);
    return command ? command->Execute(context, parameters) : 0;
}

const AsciiString& UIManager::GetLanguage() const {
    return stringTables_->GetLanguage();
}

int32_t UIManager::LoadStringTable(const char* name, StringTable** out) {
    return stringTables_->Load(name, out);
}

void UIManager::AddStringTable(const char* name, StringTable* table, bool owned) {
    stringTables_->Add(name, table, owned);
}

StringTable* UIManager::FindStringTable(const char* name) const {
    return stringTables_->Find(name);
}

void UIManager::SetDefaultStringTable(StringTable* table) {
    stringTables_->SetDefault(table);
}

StringTable* UIManager::GetDefaultStringTable() const {
    return stringTables_->GetDefault();
}

const SmartPtr<Texture>& UIManager::GetDefaultTexture(int32_t kind) const {
    static const SmartPtr<Texture> none;
    if (kind < 0 || kind > 2) return none;
    return defaultTextures_[kind];
}

void UIManager::LoadDefaultTextures() {
    TextureRegistry& registry = TextureRegistry::GetInstance();
    defaultTextures_[kDefaultTexture] = registry.LoadTexture(settings_.defaultTexturePath.CStr());
    defaultTextures_[kDefaultBoxTexture] = registry.LoadTexture(settings_.defaultBoxTexturePath.CStr());
    defaultTextures_[kBlankTexture] = MakeSolidTexture(1, 1, Colour(255, 255, 255, 255));
}

SmartPtr<Texture> UIManager::MakeSolidTexture(uint32_t width, uint32_t height, const Colour& colour) {
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return SmartPtr<Texture>();
    AsciiString name("UIManager.blank(");
    name.AppendUInt(width).Append(", ").AppendUInt(height).Append(")");
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = colour.r;
        pixels[i + 1] = colour.g;
        pixels[i + 2] = colour.b;
        pixels[i + 3] = colour.a;
    }
    TextureFormat format;
    format.pixelFormat = PixelFormats::kRGBA8888;
    format.width = static_cast<uint16_t>(width);
    format.height = static_cast<uint16_t>(height);
    format.contentWidth = width;
    format.contentHeight = height;
    // The texture uploads on its first bind, long after this buffer is gone:
    // the source keeps its own copy.
    SmartPtr<MemoryBlockTextureSource> source(
        new MemoryBlockTextureSource(format, pixels.data(), pixels.size(), true));
    source->SetDebugName(name);
    return Texture2D::Create(source.Get(), 0, 0);
}

}  // namespace Gantry
