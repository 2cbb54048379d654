// The one object through which the game and every UI part reach the UI: the
// component tree below "$ROOT$", creation by type name, settings and SKUs,
// registries, focus and the work deferred to the end of a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/core/text/Format.h"
#include "engine/platform/input/InputManager.h"
#include "engine/render/Matrix4.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UISettings.h"

namespace Gantry {

class Component;
class ComponentFactory;
class ScreenLink;
class ScreenRegistry;
class SkuRegistry;
class IUICommand;
class StringTable;
class Texture;
class UICommandList;
class UICommandQueue;
class UIStringTables;
struct UIMessage;
struct UIDebugChannel;

using ComponentEvent = Event<Delegate<void(Component*)>>;

enum DefaultTextureKind : int32_t { kDefaultTexture = 0, kDefaultBoxTexture = 1, kBlankTexture = 2 };

// Debugger switches. Nothing in the game sets them: the console stays hidden
// unless a developer does.
struct UIDebugOptions {
    int32_t showDebugger = 0;
    int32_t previousShowDebugger = 0;
    int32_t debuggerLayer = -1;
    AsciiString layerName;
};
UIDebugOptions& GetUIDebugOptions();

// A loaded (or tried) screen: its file, its component once built, and its
// definition tree while it loads.
struct ScreenEntry {
    AsciiString path;
    Component* screen = nullptr;
    std::unique_ptr<ComponentDefinition> definition;
    Version version;
};

class UIManager : public InputUIHook {
public:
    // Inline: components ask for it on every frame's update and draw.
    static UIManager& GetInstance() {
        static UIManager manager;
        return manager;
    }

    ~UIManager() override;

    // Start-up and shut-down.
    void Initialise(const char* projectFolder, const char* projectName, const char* activeSku,
                    const char* baseSku, const NameMap<SkuEntry>& skus, bool useSpriteBatch,
                    float designWidth, float designHeight);
    virtual void Init(const UISettings& settings, const char* activeSkuName);
    virtual void Shutdown() { Clear(); }
    void Clear();
    // Back to the state of first use, factories included; for tests.
    void ResetForTests();
    bool IsInitialised() const { return initialised_; }

    // Components.
    Component* CreateComponent(const char* typeName);
    Component* CreateComponent(const AsciiString& typeName);
    virtual Component* BuildFromDefinition(Component* parent, ComponentDefinition& definition);
    // Null when the type cannot be made, and for a component under the root
    // that is not a screen.
    Component* BuildComponent(Component* parent, ComponentDefinition& definition);
    Component* InstantiateTemplate(Component* parent, const char* typeName, const char* id);
    Component* FindComponent(const char* path) const;
    Component* GetRoot() const { return root_; }
    // While the manager walks the tree the deletion waits for the end of the walk.
    virtual Component* DestroyComponent(Component*& component);
    virtual void QueueForDeletion(Component* component);
    void ProcessDeletionQueue();
    size_t GetDeletionQueueSize() const { return deletionQueue_.size(); }
    // Each component as it goes, before its children. The draw lists and
    // queues that may still hold it are swept once the outermost destruction
    // under way ends (at once when none is): one pass for a whole subtree.
    void OnComponentDestroyed(Component* component);
    // Bracket a component's destruction, its children's included.
    void BeginComponentDestruction() { ++destructionDepth_; }
    void EndComponentDestruction() {
        if (--destructionDepth_ == 0 && !destroyedComponents_.empty()) SweepDestroyedComponents();
    }
    // Told of every component as it is destroyed, by whatever path; game code
    // that keeps component pointers drops them here.
    using ComponentDestroyedHook = void (*)(Component* component);
    void SetComponentDestroyedHook(ComponentDestroyedHook hook) { componentDestroyedHook_ = hook; }
    void QueueBringToFront(Component* component);
    void ProcessReparentQueue();
    // Command lists deferred to the end of the update (see UICommandQueue).
    UICommandQueue& GetCommandQueue() const { return *commandQueue_; }
    void QueueCommandList(UICommandList* list, const void* source = nullptr);
    // The manager deletes the list after running or dropping it.
    void QueueOwnedCommandList(UICommandList* list, const void* source = nullptr);
    // Runs the lists queued so far; deletions the commands ask for wait until they end.
    void RunQueuedCommandLists();
    void CancelQueuedCommandLists(const void* source);
    bool IsBusy() const { return busy_; }
    // Set while the manager deletes components (Clear, DestroyComponent).
    static bool IsDestroyingComponents();
    void SetBusy(bool busy) { busy_ = busy; }
    virtual void BeginRename() {}
    virtual void EndRename() {}

    // Sizes.
    Vector2 GetDesignSize() const;
    Vector2 GetViewportSize() const { return viewportSize_; }
    // A resized window or view; screens lay themselves out again.
    void SetViewportSize(float width, float height) { viewportSize_ = {width, height}; }
    void SetScreenSize(float width, float height) { screenSize_ = {width, height}; }
    Vector2 GetScreenSize() const { return screenSize_; }
    Vector2 GetScale() const;
    float GetUniformScale() const;
    // Hands the font manager the uniform scale, kept within 1 to 4.
    void UpdateFontScale();

    // SKUs (see SkuRegistry).
    SkuRegistry& GetSkus() const { return *skus_; }
    SkuEntry* FindSku(const char* name);
    SkuEntry* GetBaseSku();
    SkuEntry* GetActiveSku() const;
    SkuEntry* GetPlaceholderSku();

    // Settings.
    const UISettings& GetSettings() const { return settings_; }
    int32_t GetNamedValue(const char* name) const;
    void SetStartupOption(int32_t value) { settings_.startupOption = value; }
    int32_t GetStartupOption() const { return settings_.startupOption; }
    const AsciiString& GetDefaultFontPath() const { return settings_.defaultFontPath; }
    void SetDefaultFontPath(const char* path) { settings_.defaultFontPath = path; }
    const std::vector<AsciiString>& GetFontNames() const { return settings_.fontNames; }
    AsciiString GetComponentsFolder() const;
    // Named colours and the ladder of text sizes the game's components read.
    bool GetNamedColour(const char* name, Colour& out) const;
    void SetNamedColour(const char* name, const Colour& colour) { namedColours_[name] = colour; }
    const NameMap<Colour>& GetNamedColours() const { return namedColours_; }
    const std::vector<float>& GetSizeLadder() const { return sizeLadder_; }
    void SetSizeLadder(const std::vector<float>& sizes) { sizeLadder_ = sizes; }
    const Colour& GetUIDefaultColour() const { return defaultColour_; }
    void SetUIDefaultColour(const Colour& colour) { defaultColour_ = colour; }
    int32_t GetLayerNumber(const char* layerName) const;
    void SetLayerNumber(const char* layerName, int32_t layer) { layerNames_[layerName] = layer; }

    // Focus.
    Component* GetFocus() const { return focus_; }
    void SetFocus(Component* component) { SetFocusInternal(component, 0); }
    void ReleaseFocus(Component* component);

    // Factories and type definitions.
    ComponentTypeDefinition* RegisterComponentFactory(const char* typeName, ComponentFactory* factory);
    ComponentTypeDefinition* GetComponentTypeDefinition(const char* typeName);
    ComponentTypeDefinition* FindTypeDefinition(const char* typeName) const;
    Component* FindPrototype(const char* typeName) const;
    // The factory of the type, or of its nearest base type that has one.
    ComponentFactory* FindFactory(const char* typeName);
    ComponentFactory* FindFactory(const AsciiString& typeName);
    // Moves on whenever an answer of FindFactory may change (a factory or
    // type registered, a base type read, the registries emptied): a factory
    // found earlier may be kept while it stays the same. Never repeats.
    uint32_t GetFactoryGeneration() const;
    void NoteTypeChainChanged();
    // The base named by a type file being read: null when it is already
    // loading (the type itself or one it derives from) or the chain is too deep.
    ComponentTypeDefinition* LoadBaseDefinition(ComponentTypeDefinition& derived, const char* baseName);
    // The game's own component types, registered right after the built-in ones.
    // The widget library's own types, registered after "Component" at every
    // start; the library sits above the UI, so it hands its registration in.
    static void SetWidgetRegistration(void (*registration)());
    void SetGameComponentRegistration(const Delegate<void()>& registration) {
        gameRegistration_ = registration;
    }

    // Commands (owned once registered).
    virtual void RegisterCommand(IUICommand* command);
    virtual void UnregisterCommand(IUICommand* command);
    int32_t ExecuteCommand(const char* name, Component* context, const CommandParameters& parameters);
    IUICommand* FindCommand(const char* name) const;

    // String tables (see UIStringTables).
    UIStringTables& GetStringTables() const { return *stringTables_; }
    const AsciiString& GetLanguage() const;
    int32_t LoadStringTable(const char* name, StringTable** out);
    void AddStringTable(const char* name, StringTable* table, bool owned);
    StringTable* FindStringTable(const char* name) const;
    void SetDefaultStringTable(StringTable* table);
    StringTable* GetDefaultStringTable() const;

    // Default textures.
    const SmartPtr<Texture>& GetDefaultTexture(int32_t kind) const;
    SmartPtr<Texture> MakeSolidTexture(uint32_t width, uint32_t height, const Colour& colour);

    std::vector<Component*>& GetRadioGroup(int32_t group) { return radioGroups_[group]; }

    // Sends the message to the listener groups; false when one cancelled it.
    bool BroadcastMessage(const UIMessage& message);

    // Screens by name, names ignoring case (the record: see ScreenRegistry).
    ScreenRegistry& GetScreens() const { return *screens_; }
    Component* FindLoadedScreen(const char* name) const;
    Component* LoadScreen(const char* name);
    Component* DisplayScreen(const char* name);
    bool ScreenFileExists(const char* name) const;
    AsciiString GetScreenPath(const char* name) const;
    AsciiString GetScreenFilePath(const char* name) const;
    virtual void FinishScreenLoading(ScreenEntry& entry);
    // BuildComponent, keeping the result only when it is a screen.
    Component* BuildScreen(Component* parent, ComponentDefinition& definition);
    // Removes at once, or at the end of the frame while the tree is walked.
    virtual void RemoveScreen(const char* name);
    virtual void QueueScreenRemoval(const char* name);
    virtual void ProcessScreenRemovals();
    // Plays the animation on every screen and all below it; the longest
    // duration in seconds, 0 when no screen has it.
    float PlayAnimationOnScreens(const char* name);
    virtual void ShowDebugger();
    virtual void HideDebugger();
    void SetupDebuggerScreen(Component* screen);
    void UpdateDebugger();
    Component* GetDebuggerScreen() const { return debuggerScreen_; }
    // The link following a screen, told when the screen is destroyed.
    void SetScreenLink(Component* screen, ScreenLink* link);
    ScreenLink* GetScreenLink(const Component* screen) const;
    // The highest layer drawn so far; -1 before the first layer draw.
    int32_t GetHighestLayerDrawn() const { return frameCounters_.highestLayerDrawn; }

    // Notifications; components fire most of them through the manager.
    ComponentEvent screenDisplayed;
    ComponentEvent screenLoaded;
    ComponentEvent screenRemoved;
    ComponentEvent screenEnabled;
    ComponentEvent screenDisabled;
    ComponentEvent buttonPressed;
    ComponentEvent textInputEdited;
    ComponentEvent textInputFinished;
    ComponentEvent triggerFired;

    Version version{1, 0, 1};

    // What the commands need of widget classes, which sit above the UI; the
    // widget library hands these in with its registration.
    struct WidgetOperations {
        void (*hideScreen)(Component* screen) = nullptr;
        // Starts the transition out; the screen reports its end through
        // CompleteScreenTransition.
        void (*transitionOut)(Component* screen) = nullptr;
        // Fires the component when it is a trigger.
        void (*fireTrigger)(Component* component) = nullptr;
    };
    static void SetWidgetOperations(const WidgetOperations& operations);
    static const WidgetOperations& GetWidgetOperations();
    // A screen leaving for another: once the outgoing screen's transition
    // ends the target is shown, loaded from its file when it is not under the
    // root yet. Clear and the screen's destruction cancel it.
    void BeginScreenTransition(Component* outgoing, const AsciiString& target);
    void CompleteScreenTransition(Component* outgoing);

    // Debugger hooks: the manager itself attaches no debugger, so nothing is
    // reported unless a subclass answers yes.
    virtual bool IsDebuggerActive() const { return false; }
    virtual bool ReportsPropertyChanges() const { return false; }
    virtual bool IsWatched(const Component* component) const {
        (void)component;
        return false;
    }
    virtual const UIDebugChannel* GetDebugChannel() const { return nullptr; }

    // The sprite batch the manager sets up when the settings ask it to.
    static constexpr int kSpriteBatchLayers = 2;
    static constexpr int kSpriteBatchCapacity = 2000;

    // Frame update and layer drawing.
    void Update(float dt);
    // The overlay layer has no list: the overlay hook draws it.
    static constexpr int32_t kOverlayLayer = 1337;
    void Draw(int32_t layer, int32_t batchParameter, int32_t batchSwitch, int32_t skipCamera);
    void GetCameraMatrices(Matrix4& view, Matrix4& projection) const;
    const std::vector<Component*>* GetDrawList(int32_t layer) const;
    bool IsLayerPresent(int32_t layer) const { return layersPresent_.count(layer) != 0; }
    struct FrameCounters {
        int32_t highestLayerDrawn = -1;
        uint32_t lastFrameDraws = 0;
        uint32_t frameDraws = 0;
        uint32_t componentsUpdated = 0;
    };
    const FrameCounters& GetFrameCounters() const { return frameCounters_; }
    uint32_t GetUpdateMask() const { return updateMask_; }
    void SetUpdateMask(uint32_t mask) {
        updateMask_ = mask;
        NoteTreeChanged();
    }
    // A change of what the update's walk files components under (tree links,
    // enabled, layers, masks, drawn, deletion): the next update makes the
    // draw lists again instead of keeping them.
    void NoteTreeChanged() { ++treeGeneration_; }

    // Input routing: each pass over the devices offers every event here first.
    void BeginInput() override;
    bool HandleInputEvent(const InputEvent& event) override;
    bool EndInput() override;
    uint32_t GetInputMask() const { return inputMask_; }
    void SetInputMask(uint32_t mask) { inputMask_ = mask; }
    int32_t GetModalLayer() const { return modalLayer_; }
    // Where a screen that names no layer goes: the first UI layer the game draws.
    int32_t GetDefaultLayer() const { return 0; }
    void SetModalLayer(int32_t layer) {
        modalLayer_ = layer;
        modalHold_ = ++lastModalHold_;
    }
    // Each setting of the modal layer is a hold with a number of its own (never
    // 0), so a popup that raised the layer can tell whether it still holds it.
    uint32_t GetModalHold() const { return modalHold_; }
    // Raises the modal layer over the present hold, which is kept aside until
    // UncoverModalLayer is given the hold returned here: the kept hold comes
    // back then, if the layer is still the cover's (a hold set since stands).
    uint32_t CoverModalLayer(int32_t layer);
    void UncoverModalLayer(uint32_t cover);
    // The holder lets go: the layer goes back to -1 when the hold is the
    // present one; a hold of its kept aside under a cover comes back as -1.
    void ReleaseModalHold(uint32_t hold);
    Vector2 GetPointerPosition() const { return pointerPosition_; }
    void SetPointerPosition(const Vector2& position) { pointerPosition_ = position; }
    Vector2 GetPreviousPointerPosition() const { return previousPointerPosition_; }
    bool IsPointerDown() const { return pointerDown_; }

protected:
    UIManager();

    // Hooks for a game's own manager.
    virtual void OnUpdate(float dt) { (void)dt; }
    virtual void OnDrawOverlay() {}
    virtual bool FilterInput(const InputEvent& event) {
        (void)event;
        return false;
    }
    virtual bool FilterPointerInput(const InputEvent& event) {
        (void)event;
        return false;
    }
    bool DispatchInput(const InputEvent& event);
    void UpdateComponent(float dt, Component* component, int32_t inheritedLayer);
    void PostUpdateComponent(Component* component);
    // The same walks over a tree whose shape is unchanged since the last full
    // walk: only what asked for an update, and its way down, is visited.
    void UpdateDirtyComponent(float dt, Component* component, bool forced);
    void PostUpdateDirtyComponent(Component* component);
    void ReparentPending(Component* component);
    void DrawComponent(Component* component);

private:
    void RegisterBuiltInComponentFactories();
    void InsertScreen(Component* screen, ComponentDefinition& definition);
    void SetFocusInternal(Component* component, int32_t lock);
    void LoadDefaultTextures();
    void SweepDestroyedComponents();
    void SweepDestroyedComponents(const std::vector<Component*>& gone);

    bool spriteBatchCreated_ = false;
    bool busy_ = false;
    uint32_t updateMask_ = 0xFFFFFFFFu;
    Component* focus_ = nullptr;
    int32_t focusLock_ = 0;
    NameMap<Component*> prototypes_;
    NameMap<std::unique_ptr<ComponentTypeDefinition>> typeDefinitions_;
    NameMap<ComponentFactory*> factories_;
    NameMap<std::unique_ptr<IUICommand>> commands_;
    std::unordered_map<int32_t, std::vector<Component*>> radioGroups_;
    Component* root_ = nullptr;
    Vector2 viewportSize_;
    Vector2 screenSize_{1.0f, 1.0f};
    SmartPtr<Texture> defaultTextures_[3];
    std::vector<Component*> deletionQueue_;
    ComponentDestroyedHook componentDestroyedHook_ = nullptr;
    std::vector<Component*> reparentQueue_;
    // Destroyed since the outermost destruction under way began.
    std::vector<Component*> destroyedComponents_;
    int32_t destructionDepth_ = 0;
    bool initialised_ = false;
    UISettings settings_;
    // After settings_, which the SKUs and string tables read.
    std::unique_ptr<SkuRegistry> skus_;
    std::unique_ptr<UIStringTables> stringTables_;
    std::unique_ptr<UICommandQueue> commandQueue_;
    std::unique_ptr<ScreenRegistry> screens_;
    Component* debuggerScreen_ = nullptr;
    // Types whose prototypes are being built: a type that comes back to one
    // of them would build without end.
    std::vector<AsciiString> prototypesBuilding_;
    NameMap<Colour> namedColours_;
    std::vector<float> sizeLadder_;
    Colour defaultColour_{255, 255, 255, 255};
    NameMap<int32_t> layerNames_;
    Delegate<void()> gameRegistration_;
    bool builtInsRegistered_ = false;

    std::unordered_map<int32_t, std::vector<Component*>> drawLists_;
    std::unordered_map<int32_t, uint8_t> layersPresent_;
    // The layer the update's walk last added to, and its draw list (the
    // map's entries stay put until it is cleared).
    struct WalkLayer {
        int32_t layer = 0;
        std::vector<Component*>* list = nullptr;
    } walkLayer_;
    // The layers the walk has marked present this frame, with their lists:
    // a walk that goes back and forth between a few layers looks each up once.
    std::vector<std::pair<int32_t, std::vector<Component*>*>> walkLayers_;
    std::vector<Component*>* MarkWalkLayer(int32_t layer, uint32_t index);
    // Whether the component's generations or world colour moved since its
    // children last updated; they have now.
    static bool TakeChildrenChange(Component* component);
    // The tree changed under a walk that was keeping the draw lists: they
    // are cut back to what a full walk has made by this component, which
    // the rest of the walk then continues.
    void SwitchWalkToFull(Component* component);
    // Counts changes of the tree; the kept draw lists were made at
    // listsGeneration_, while nothing else changed the viewport or the mask.
    uint64_t treeGeneration_ = 1;
    uint64_t listsGeneration_ = 0;
    bool listsKept_ = false;
    Vector2 listsViewport_;
    uint32_t listsComponentsUpdated_ = 0;
    // The walk in progress: at which generation it began, whether it makes
    // the lists (a full walk) and the next pre-order index it gives.
    uint64_t walkGeneration_ = 0;
    bool walkFull_ = true;
    uint32_t walkIndex_ = 0;
    // Each present layer with the index of the component that first marked it.
    std::vector<std::pair<int32_t, uint32_t>> layerFirstIndex_;
    FrameCounters frameCounters_;
    Vector2 pointerPosition_;
    Vector2 previousPointerPosition_;
    Vector2 lastTestedPointer_;
    uint32_t inputMask_ = 0xFFFFFFFFu;
    int32_t modalLayer_ = -1;
    uint32_t modalHold_ = 0;
    uint32_t lastModalHold_ = 0;
    struct CoveredHold {
        uint32_t cover;
        int32_t layer;
        uint32_t hold;
    };
    std::vector<CoveredHold> coveredHolds_;
    bool eventConsumed_ = false;
    bool passConsumed_ = false;
    bool inInputPass_ = false;
    bool pointerTested_ = false;
    bool pointerDown_ = false;
    std::vector<Component*> hitList_;
};

}  // namespace Gantry
