// The node of the UI tree and base of every UI element: tree links and ids,
// paths, typed properties, events, enabled state and change generations.
// The base has no geometry; visual classes override the bounds and transforms.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/BindableProperty.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/BlockCache.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/Matrix4.h"
#include "engine/ui/UIEnums.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UISettings.h"
#include "engine/ui/UIVertexList.h"

namespace Gantry {

class Component;
class ComponentDefinition;
class ComponentTypeDefinition;
class UIAnimation;
class UIAnimationDefinition;
struct EventCommand;
class PropertyDefinition;

struct ComponentTypeInfo {
    AsciiString name;
    uint32_t typeId = 0;
    const ComponentTypeInfo* base = nullptr;
};

// Type ids the UI itself tests for.
constexpr uint32_t kComponentTypeId = 1;
constexpr uint32_t kComponentVisualTypeId = 2;
constexpr uint32_t kComponentScreenTypeId = 15;
constexpr uint32_t kComponentDebuggerTypeId = 25;
constexpr uint32_t kFirstCountedComponentTypeId = 49;

// The next value of the start-up counter of component type ids (49, 50, ...).
uint32_t NextComponentTypeId();

// Creates components of one type; constructing one registers it with the UI
// manager under the type name (the first registration of a name wins).
class ComponentFactory {
public:
    explicit ComponentFactory(const char* typeName);
    virtual ~ComponentFactory() = default;
    virtual Component* Create() = 0;
    const AsciiString& GetTypeName() const { return typeName_; }

private:
    AsciiString typeName_;
};

template <typename T>
class ComponentFactoryFor : public ComponentFactory {
public:
    explicit ComponentFactoryFor(const char* typeName) : ComponentFactory(typeName) {}
    Component* Create() override { return new T(); }
};

// The events a class adds to those every component has, found by name
// ignoring case. Adding a name that is already there (one of the common
// events included) keeps the event it has.
class ComponentEventTable {
public:
    using Entry = std::pair<AsciiString, UICommandList*>;

    bool emplace(const AsciiString& name, UICommandList* event);
    // `hash` is the name's hash, as AsciiString::GetHash gives it.
    UICommandList* Find(const char* name, size_t length, uint32_t hash) const;
    const Entry* begin() const { return entries_.data(); }
    const Entry* end() const { return entries_.data() + entries_.size(); }
    size_t size() const { return entries_.size(); }

private:
    CachedVector<Entry> entries_;
};

class Component : public BindablePropertyOwner {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    Component();
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Screens make and drop components by the hundred: freed blocks are kept
    // by size for the thread's next ones (a virtual destructor hands delete
    // the size of the class made). Under the address checker they come from
    // the heap, whose quarantine still catches a stale pointer to a component
    // once its block has been handed out again.
#if defined(GANTRY_BLOCK_CACHE_ASAN)
    static void* operator new(size_t size) {
        return ::operator new(size);
    }
    static void operator delete(void* block) noexcept {
        ::operator delete(block);
    }
#else
    static void* operator new(size_t size) {
        return AllocateCachedBlock(size);
    }
    static void operator delete(void* block, size_t size) noexcept {
        FreeCachedBlock(block, size);
    }
#endif
    // A class aligned beyond what the cached blocks give goes to the heap.
    static void* operator new(size_t size, std::align_val_t alignment) {
        return ::operator new(size, alignment);
    }
    static void operator delete(void* block, std::align_val_t alignment) noexcept {
        ::operator delete(block, alignment);
    }

    // Virtual operations, in the order the class has always had them.
    virtual void SetContentString(const char* text);
    virtual int32_t GetLayer();
    virtual bool ContainsPoint(int32_t x, int32_t y);
    virtual bool MatchesKey(uint16_t inputCode);
    virtual UIRect GetWorldBounds();
    virtual UIRect GetLocalBounds();
    virtual UIRect GetLayoutRect();
    virtual UIRect GetLayoutMargins();
    virtual const UIVertexList& GetClipPolygon();
    virtual void UpdateLayout(float dt);
    virtual void Draw() {}
    virtual Component* Clone();
    // Seconds until the longest of the started animations ends, delay included.
    virtual float PlayAnimation(const char* name, bool recursive);
    virtual float PlayAnimationDelayed(const char* name, uint32_t delayMs, bool recursive);
    virtual Matrix4 GetLocalTransform();
    virtual Matrix4 GetWorldTransform();
    virtual Matrix4 ComputeWorldMatrix();
    virtual Colour GetWorldColour();
    virtual bool AcceptsTouch();
    virtual void InvalidateLayout() {}
    virtual AsciiString DumpTree();
    virtual AsciiString DumpState();
    virtual Vector2 LocalToWorld(const Vector2& point);
    virtual Vector2 WorldToLocal(const Vector2& point);
    // Passed up the tree; the root answers 0 (no class answers it itself).
    virtual int32_t QueryAncestors(int32_t a, int32_t b, int32_t c);
    virtual void ListSpecialAnimationNames(std::vector<AsciiString>& list) {
        (void)list;
    }
    virtual void OnDataNameChanged(Component* component);
    // A child came or went: the children are laid out again.
    virtual void OnChildrenChanged();
    // Asks for a new layout of the children at the next update.
    virtual void InvalidateDocking() {}
    virtual void PostUpdate() {}
    virtual void BindData();
    void OnPropertyChanged(BindablePropertyBase& property) override;
    virtual void OnReset();
    virtual void OnBeforeReset();
    virtual void OnFirstUpdateHook() {}
    virtual void OnEnabledFirstUpdateHook() {}
    // Visual classes that skip undrawn components when the draw lists are filled.
    // The lists are kept while the tree keeps its shape: a class whose answer
    // changes tells the manager with NoteTreeChanged.
    virtual bool CullsInvisible() {
        return false;
    }
    virtual bool FindTouchTarget(const Vector2& point, Component** out);

    // Tree and identity.
    Component* GetParent() const {
        return parent_;
    }
    Component* GetFirstChild() const {
        return firstChild_;
    }
    Component* GetLastChild() const {
        return lastChild_;
    }
    Component* GetNextSibling() const {
        return nextSibling_;
    }
    Component* GetPrevSibling() const {
        return prevSibling_;
    }
    int32_t GetChildCount() const;
    const ComponentTypeInfo& GetTypeInfo() const {
        return *typeInfo_;
    }
    bool IsA(uint32_t typeId) const;
    Component* FindOwningScreen();
    const AsciiString& GetId() const {
        return id_;
    }
    void SetId(const char* id);
    void SetId(const AsciiString& id);
    const AsciiString& GetPath();
    Component* FindChild(const char* id) const;
    Component* FindComponent(const char* path);
    int32_t AddChild(Component* child, int32_t index = -1);
    void RemoveFromParent();
    void BringToFront();
    void SetDefinitionFlag(int32_t value);

    // Building from definitions, loading, reset.
    void SetTypeDefinition(ComponentTypeDefinition* definition) {
        definition_ = definition;
    }
    ComponentTypeDefinition* GetTypeDefinition() const {
        return definition_;
    }
    // An attached node follows the component: it is linked under the parent
    // component's node while both have one, and one still attached when the
    // component is destroyed goes with it.
    void AttachDefinitionRecord(ComponentDefinition* record) {
        definitionRecord_ = record;
    }
    ComponentDefinition* GetDefinitionRecord() const {
        return definitionRecord_;
    }
    // The type's properties (bases first) and default sub-components.
    void ApplyDefinition(ComponentTypeDefinition* definition);
    void ApplyDefinitionAndBind(ComponentTypeDefinition* definition);
    void ApplyPropertyRecord(const PropertyDefinition& definition);
    // The values, and with `withEvents` the commands, of the attached node.
    void ApplyDefinitionRecord(bool useDefaults, bool withEvents);
    // Applies a node without keeping it attached.
    void ApplyDefinitionRecord(ComponentDefinition& record) {
        ComponentDefinition* previous = definitionRecord_;
        definitionRecord_ = &record;
        ApplyDefinitionRecord(false, true);
        definitionRecord_ = previous;
    }
    // Binds the sub-component properties that the type's aliases name.
    void BindProperties(bool applyValues);
    // The target property follows the source from now on; the source first
    // takes the target's value. False when either is missing.
    static bool BindProperty(uint32_t type, Component* target, const char* targetName, Component* source,
                             const char* sourceName);
    void FinishLoading();
    bool IsLoaded() const {
        return loaded_;
    }
    void SaveOriginalValues();
    void RunPendingUpdateEvents();
    // Back to the values saved when loading finished, for the whole subtree.
    void Reset();

    // Properties.
    template <typename T>
    BindablePropertyTable<T>& GetTable();
    template <typename T>
    BindableProperty<T>* FindProperty(const char* name) {
        int32_t index = -1;
        auto& table = GetTable<T>();
        return table.FindByName(name, index) ? table.Get(index) : nullptr;
    }
    // The same search for a name that knows its hash.
    template <typename T>
    BindableProperty<T>* FindProperty(const AsciiString& name) {
        int32_t index = -1;
        auto& table = GetTable<T>();
        return table.FindByName(name, index) ? table.Get(index) : nullptr;
    }
    template <typename T>
    BindableProperty<T>* GetOrCreateProperty(const char* name, const T& initial) {
        return GetTable<T>().GetOrCreate(name, initial);
    }
    // Sets the property if the component has it, else creates it with the value.
    template <typename T>
    BindableProperty<T>* SetProperty(const char* name, const T& value) {
        BindableProperty<T>* property = FindProperty<T>(name);
        if (!property) return GetOrCreateProperty<T>(name, value);
        property->SetValue(value);
        return property;
    }
    // Binds this component's property to one of another component, which then
    // holds the shared value. A binding that would close a loop is refused.
    template <typename T>
    bool BindProperty(const char* name, Component* source, const char* sourceName) {
        BindableProperty<T>* target = FindProperty<T>(name);
        BindableProperty<T>* from = source ? source->FindProperty<T>(sourceName) : nullptr;
        return target && from && target->Bind(from);
    }
    BindableProperty<int32_t>* GetOrCreateIntProperty(const char* name, int32_t value) {
        return GetOrCreateProperty<int32_t>(name, value);
    }
    uint8_t GetPropertyType(const char* name) const;
    // A component's properties sit in one table per value type.
    static constexpr int32_t kTableCount = 8;
    int32_t GetPropertyCount() const;
    BindablePropertyBase* GetPropertyAt(int32_t index) const;
    void SetLayer(int32_t value) {
        SetBaseValue(intProperties_, kLayerSlot, value);
    }
    bool IsEnabled() const {
        return boolProperties_.GetValueAt(kEnabledSlot);
    }
    void SetEnabled(bool value) {
        SetBaseValue(boolProperties_, kEnabledSlot, value);
    }
    bool IsActive() const {
        return ancestorsEnabled_ && IsEnabled();
    }
    // The same from the values kept for the per-frame walks.
    bool IsActiveInWalk() const {
        return ancestorsEnabled_ && enabledValue_;
    }
    // The layer the update walk files the component under before inheriting
    // (-1 inherits): "layer", or the UI's default layer for a class that asks
    // for it. Matches GetLayer for every class in the engine.
    int32_t GetWalkLayer() const {
        return layerValue_ == -1 && layerFromDefault_ ? DefaultWalkLayer() : layerValue_;
    }
    // Whether the update walk has events to run before the component's update.
    bool HasPendingUpdateEvents() const {
        return !loaded_ || firstUpdatePending_ || enabledFirstUpdatePending_;
    }
    bool HasAnimations() const {
        return !animations_.empty();
    }
    bool IsAnyAnimationPlaying() const;
    bool IsVisual() const {
        return visual_;
    }
    // Asks for this component's update at the next frame. Property changes,
    // animations starting and the tree's own changes ask by themselves; state
    // an update reads that changes in another way asks here.
    void MarkUpdateNeeded() {
        if (updateDirty_) return;
        updateDirty_ = true;
        MarkSubtreeUpdateNeeded(parent_);
    }
    // Whether the frame updates (and post-updates) the component every frame,
    // clean or not: true for every class that did not name itself quiet.
    bool UpdatesEveryFrame() {
        if (walkKind_ == kWalkKindUnknown)
            walkKind_ = typeid(*this) == *quietType_ ? kWalkKindQuiet : kWalkKindEveryFrame;
        return walkKind_ == kWalkKindEveryFrame;
    }
    // Asks for the lines the per-frame walks read: the virtual table
    // pointer, the tree links and the walk's own state.
    void PrefetchForWalk() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&parent_);
        __builtin_prefetch(&layoutGeneration_);
    }
    // Asks for the lines that finishing a load and destruction read: the
    // tree links, the tables and the start of the property block.
    void PrefetchForTreePass() const {
        PrefetchForWalk();
        for (const char* line = reinterpret_cast<const char*>(&boolProperties_);
             line < reinterpret_cast<const char*>(&propertyRoom_ + 1); line += 64)
            __builtin_prefetch(line);
        __builtin_prefetch(propertyRoom_);
    }
    BindableProperty<bool>* GetEnabledProperty() const {
        return boolProperties_.Get(kEnabledSlot);
    }

    // Gives a component made to take this one's place (of another type) the
    // definition-tracking flags, properties, animations and event
    // subscriptions the screen file and the code gave this one.
    void HandOverTo(Component& other);

    // Animations, kept in the order they were added; names match ignoring case.
    void SetAnimationTime(const char* name, float seconds, bool recursive);
    void SetAnimationToEnd(const char* name, bool recursive);
    void StopAnimation(const char* name, bool recursive);
    void StopAllAnimations(bool recursive);
    // An empty name asks for any animation.
    bool IsAnimationPlaying(const char* name, bool recursive) const;
    float GetAnimationTimeRemaining(const char* name, bool recursive) const;
    UIAnimation* GetAnimation(const char* name) const;
    bool HasAnimation(const char* name) const {
        return GetAnimation(name) != nullptr;
    }
    // Replaces an animation of the same name, dropping what it had queued.
    UIAnimation* AddAnimation(const AsciiString& name, int32_t loopCount, const AsciiString& nextAnimation);
    void AddAnimationEventKeyframe(const AsciiString& name, float seconds, const EventCommandList& commands);
    AsciiString DescribeAnimations(const char* name);
    void UpdateAnimations(float dt, int32_t force);
    static UIAnimation* AddAnimationFromDefinition(const UIAnimationDefinition& definition,
                                                   Component* component);
    int32_t GetAnimationCount() const {
        return static_cast<int32_t>(animations_.size());
    }
    UIAnimation* GetAnimationAt(int32_t index) const {
        return animations_[static_cast<size_t>(index)].get();
    }
    float GetAnimationSpeed() const {
        return animationSpeed_;
    }
    void SetAnimationSpeed(float speed) {
        animationSpeed_ = speed;
    }

    // Events.
    UICommandList* FindEvent(const char* name) const;
    UICommandList* FindEvent(const AsciiString& name) const;
    void RefreshAncestorsEnabled(Component* child);
    void UpdateEffectiveMasks() {
        effectiveUpdateMask_ =
            (updateMaskValue_ == -1 && parent_) ? parent_->effectiveUpdateMask_ : updateMaskValue_;
        effectiveAnimationUpdateMask_ = (animationUpdateMaskValue_ == -1 && parent_)
                                            ? parent_->effectiveAnimationUpdateMask_
                                            : animationUpdateMaskValue_;
    }
    void ApplyLayerName();

    // Input: points are world positions; the handlers answer whether they
    // handled the event.
    // Active, and "inputEnabled" on it and every ancestor below the root.
    bool IsTouchable() const;
    bool IsInputEligible() const;
    bool BarredByModalLayer() const;
    bool HitTest(const Vector2& point);
    bool CollectTouchTargets(const Vector2& point, std::vector<Component*>& list);
    bool CollectKeyTargets(uint16_t& inputCode, std::vector<Component*>& list);
    bool FindChildAtPoint(const Vector2& point, Component** out);
    bool HandleTouchDown(const Vector2& point, bool obscured);
    bool HandleTouchDownOutside(const Vector2& point);
    bool HandleTouchMoved(const Vector2& point);
    bool HandleTouchUp(const Vector2& point);
    bool HandleInput(uint16_t& inputCode);
    bool IsPressed() const {
        return touchPressed_;
    }
    void SetTracksMovesUnfocused(bool value) {
        tracksMovesUnfocused_ = value;
    }
    void SetTakesObscuredTouches(bool value) {
        takesObscuredTouches_ = value;
    }
    void SetTakesHandledInput(bool value) {
        takesHandledInput_ = value;
    }
    int32_t GetEffectiveLayer() const {
        return effectiveLayer_;
    }
    bool IsEffectiveDrawn() const {
        return effectiveDrawn_;
    }
    void SetDrawn(bool value);

    // Focus.
    void RequestFocus();
    void ReleaseFocus();
    bool HasFocus() const {
        return hasFocus_;
    }
    bool ContainsFocus() const;
    void FireFocusLost();
    void FireFocusGained();

    AsciiString Describe();

    static int32_t NextGeneration(int32_t g) {
        if (g == 0 || g == -1 || g == -2) return 1;
        // Wraps from the largest value into the negative range on purpose.
        return static_cast<int32_t>(static_cast<uint32_t>(g) + 1u);
    }

    // Eighteen events, in member order; two are not reachable by name.
    LazyUIEvent<Component*, BindablePropertyBase*, bool&> OnPropertyChangedEvent{this};
    LazyUIEvent<Component*, const AsciiString&, bool&> OnAnimationFinishedEvent{this};
    LazyUIEvent<Component*, bool&> OnFinishedLoadingEvent{this};
    LazyUIEvent<Component*, bool&> OnBeforeResetEvent{this};
    LazyUIEvent<Component*, bool&> OnResetEvent{this};
    LazyUIEvent<Component*> OnFirstUpdate{this};
    LazyUIEvent<Component*> OnEnabledFirstUpdate{this};
    LazyUIEvent<Component*, const Vector2&, bool&> OnTouchDownEvent{this};
    LazyUIEvent<Component*, const Vector2&, bool&> OnTouchDownObscuredEvent{this};
    LazyUIEvent<Component*, const Vector2&, bool&> OnTouchDownOutsideEvent{this};
    LazyUIEvent<Component*, const Vector2&, bool&> OnTouchUpEvent{this};
    LazyUIEvent<Component*, const Vector2&, bool&> OnTouchUpHeldOutsideEvent{this};
    LazyUIEvent<Component*, const Vector2&, bool&> OnTouchDraggedEvent{this};
    LazyUIEvent<Component*, const Vector2&, bool&> OnTouchMovedEvent{this};
    LazyUIEvent<Component*, const Vector2&, bool&> OnTouchMovedOutsideEvent{this};
    LazyUIEvent<Component*, uint16_t&, bool&> OnInputEvent{this};
    LazyUIEvent<Component*, bool&> OnFocusLostEvent{this};
    LazyUIEvent<Component*, bool&> OnFocusGainedEvent{this};

protected:
    explicit Component(const ComponentTypeInfo& typeInfo);

    // Copies id, properties and event commands into a fresh instance of the type.
    void CopyInto(Component& clone);
    // Copies the property values into another component: set or created.
    void CopyPropertiesInto(Component& other);
    void CopyDefinitionRecordInto(Component& other);
    // Where every table places new properties while there is room.
    void SetPropertyRoom(PropertyStorage* room);
    // Every table with its place in table order (kTableCount of them): bool,
    // text, vector3, vector2, float, rotation, int, colour.
    template <typename Self, typename F>
    static void ForEachTable(Self& self, F&& visit) {
        visit(self.boolProperties_, 0);
        visit(self.stringProperties_, 1);
        visit(self.vector3Properties_, 2);
        visit(self.vector2Properties_, 3);
        visit(self.floatProperties_, 4);
        visit(self.rotationProperties_, 5);
        visit(self.intProperties_, 6);
        visit(self.colourProperties_, 7);
    }
    // A table's bit in the owner's list of tables to save.
    static constexpr uint32_t TableBit(int32_t place) {
        return 1u << place;
    }
    // A figure per table, in table order.
    template <typename F>
    void CountPerTable(int32_t counts[kTableCount], F&& count) const {
        ForEachTable(*this, [&](const auto& table, int32_t place) { counts[place] = count(table); });
    }
    // The child's node goes under this component's node, at the child's place.
    void LinkDefinitionRecord(Component* child, int32_t index);
    // Takes the node out of its parent node (not a screen's).
    void UnlinkDefinitionRecord();
    // Children into a clone: merged into a same-id child the clone already
    // has, else cloned and appended.
    void CloneChildrenInto(Component& clone);

    // Every property, in the order GetPropertyAt counts them.
    template <typename F>
    void ForEachProperty(F&& visit) const {
        ForEachTable(*this, [&visit](const auto& table, int32_t) { table.ForEach(visit); });
    }

    float EffectiveAnimationSpeed() const;
    static int32_t DefaultWalkLayer();
    struct AnimationCallScope;

    // A class names itself quiet when its UpdateLayout does nothing unless
    // one of its properties, its parent's generations or world colour, or the
    // viewport changed (or it asked with MarkUpdateNeeded), and it has no
    // PostUpdate of its own. The frame skips a quiet component while it is
    // clean. Only the exact class is quiet: a subclass is not until it names
    // itself.
    void SetQuietType(const std::type_info& type) {
        quietType_ = &type;
    }
    static void MarkSubtreeUpdateNeeded(Component* ancestor) {
        for (Component* p = ancestor; p && !p->subtreeDirty_; p = p->parent_) p->subtreeDirty_ = true;
    }

    friend class UIManager;

    // The tree links and what the per-frame walks read, together, so that a
    // walk over a clean tree touches few cache lines per component.
    Component* parent_ = nullptr;
    Component* prevSibling_ = nullptr;
    Component* nextSibling_ = nullptr;
    Component* firstChild_ = nullptr;
    Component* lastChild_ = nullptr;
    bool pendingDeletion_ = false;
    bool ancestorsEnabled_ = true;
    bool drawn_ = true;
    bool effectiveDrawn_ = false;
    bool loaded_ = false;
    bool firstUpdatePending_ = true;
    bool enabledFirstUpdatePending_ = true;
    bool layoutChanged_ = true;
    bool transformChanged_ = true;
    // The frame's update of this component is wanted next frame; and of one
    // of its descendants (the frame walks down to them only).
    bool updateDirty_ = true;
    bool subtreeDirty_ = true;
    // Fixed by the type.
    bool visual_ = false;
    static constexpr uint8_t kWalkKindUnknown = 0;
    static constexpr uint8_t kWalkKindQuiet = 1;
    static constexpr uint8_t kWalkKindEveryFrame = 2;
    uint8_t walkKind_ = kWalkKindUnknown;
    // A layer of -1 means the UI's default layer rather than the parent's.
    bool layerFromDefault_ = false;
    // The values of "enabled", "layer", "updateMask" and "animationUpdateMask",
    // kept by OnPropertyChanged for the walks.
    bool enabledValue_ = true;
    int32_t layerValue_ = -1;
    int32_t updateMaskValue_ = -1;
    int32_t animationUpdateMaskValue_ = -1;
    int32_t effectiveUpdateMask_ = -1;
    int32_t effectiveAnimationUpdateMask_ = -1;
    int32_t effectiveLayer_ = -1;
    int32_t layoutGeneration_ = 1;
    int32_t parentLayoutGenerationSeen_ = 1;
    int32_t transformGeneration_ = 1;
    int32_t parentTransformGenerationSeen_ = 1;
    // The generations and world colour the children last updated with: a
    // change of one sends the frame down to every child.
    int32_t childrenSeenLayoutGeneration_ = 0;
    int32_t childrenSeenTransformGeneration_ = 0;
    uint32_t childrenSeenColour_ = 0;
    // Place in the last full walk: its pre-order index, and how many
    // components it had counted as updated up to and including this one.
    uint32_t walkIndex_ = 0;
    uint32_t walkCount_ = 0;
    const std::type_info* quietType_ = &typeid(Component);
    std::vector<std::unique_ptr<UIAnimation>> animations_;
    AsciiString id_;
    const ComponentTypeInfo* typeInfo_;
    ComponentTypeDefinition* definition_ = nullptr;
    ComponentDefinition* definitionRecord_ = nullptr;
    BindablePropertyTable<bool> boolProperties_{this};
    BindablePropertyTable<AsciiString> stringProperties_{this};
    BindablePropertyTable<Vector3> vector3Properties_{this};
    BindablePropertyTable<Vector2> vector2Properties_{this};
    BindablePropertyTable<float> floatProperties_{this};
    BindablePropertyTable<Rotation> rotationProperties_{this};
    BindablePropertyTable<int32_t> intProperties_{this};
    BindablePropertyTable<Colour> colourProperties_{this};
    // The block the tables place new properties in while it has room: made
    // with the component, sized for what a clone copies from its prototype.
    PropertyStorage* propertyRoom_ = nullptr;
    // Every component's own properties come first in their tables, in this
    // order. A clone leaves them unmade until something asks for one.
    static constexpr int32_t kEnabledSlot = 0;  // bool
    static constexpr int32_t kInputEnabledSlot = 1;
    static constexpr int32_t kLayerSlot = 0;  // int
    static constexpr int32_t kLayerOffsetSlot = 1;
    static constexpr int32_t kUpdateMaskSlot = 2;
    static constexpr int32_t kAnimationUpdateMaskSlot = 3;
    static constexpr int32_t kLayerNameSlot = 0;  // text
    static constexpr int32_t kCommentSlot = 1;
    static constexpr bool kDefaultEnabled = true;
    static constexpr bool kDefaultInputEnabled = false;
    static constexpr int32_t kDefaultLayer = -1;
    static constexpr int32_t kDefaultLayerOffset = 0;
    static constexpr int32_t kDefaultUpdateMask = -1;
    static constexpr int32_t kDefaultAnimationUpdateMask = -1;
    bool IsEnabledProperty(const BindablePropertyBase& property) const {
        return IsBaseProperty(property, boolProperties_, kEnabledSlot);
    }
    template <typename T>
    static bool IsBaseProperty(const BindablePropertyBase& property, const BindablePropertyTable<T>& table,
                               int32_t slot) {
        return property.GetOwnerTable() == &table && property.GetIndex() == slot;
    }
    // Sets a base property, making it only when the value changes or it is
    // made already (and may be bound).
    template <typename T>
    static void SetBaseValue(BindablePropertyTable<T>& table, int32_t slot, const T& value) {
        BindableProperty<T>* property = table.GetIfMade(slot);
        if (!property) {
            if (PropertyTraits<T>::Equal(value, table.GetValueAt(slot))) return;
            property = table.Get(slot);
        }
        property->SetValue(value);
    }
    // A clone's base properties, from its prototype; false when the
    // prototype's tables do not start with them.
    bool TakeOverBaseProperties(const Component& source);
    BindableProperty<AsciiString>* dataNameProperty_ = nullptr;
    // Only the events a class adds: the common ones are found through a
    // table shared by every component.
    ComponentEventTable events_;
    // Animations replaced while one of this component's animations runs code
    // that may reach back here; freed once that call returns.
    std::vector<std::unique_ptr<UIAnimation>> retiredAnimations_;
    int32_t animationCallDepth_ = 0;
    bool touchPressed_ = false;
    float animationSpeed_ = 1.0f;
    uint32_t idHash_ = 0;
    bool hasFocus_ = false;
    bool tracksMovesUnfocused_ = false;
    bool takesObscuredTouches_ = false;
    bool takesHandledInput_ = false;
    bool deletable_ = true;
    bool renamable_ = true;
    // SetId changed the id since path_ was last built from it and the
    // parent's path seen then.
    bool pathStale_ = false;
    // Built from a screen's or a type's own definition (not a run-time template).
    bool instance_ = false;
    // The factory Clone found last, for this definition and generation of
    // the manager's registries (UIManager::GetFactoryGeneration).
    ComponentFactory* cloneFactory_ = nullptr;
    const ComponentTypeDefinition* cloneFactoryDefinition_ = nullptr;
    uint32_t cloneFactoryGeneration_ = 0;
    // How many properties per table the last clone's constructors made.
    int16_t cloneMade_[kTableCount] = {};
    // The array room per table the last clone's constructors used.
    int16_t cloneArray_[kTableCount] = {};
    bool cloneMadeKnown_ = false;
    // Kept apart, made at their first use: most components never have one.
    struct Extras {
        AsciiString path;
        AsciiString parentPathSeen;
        AsciiString finishedAnimationName;
    };
    Extras& GetExtras() {
        if (!extras_) extras_ = std::make_unique<Extras>();
        return *extras_;
    }
    std::unique_ptr<Extras> extras_;

public:
    // Read by the UI manager and by tests of the tree's bookkeeping.
    int32_t GetLayoutGeneration() const {
        return layoutGeneration_;
    }
    int32_t GetTransformGeneration() const {
        return transformGeneration_;
    }
    bool LayoutChanged() const {
        return layoutChanged_;
    }
    bool TransformChanged() const {
        return transformChanged_;
    }
    void ClearChangeFlags() {
        layoutChanged_ = transformChanged_ = false;
        MarkUpdateNeeded();
    }
    void SetGenerations(int32_t layout, int32_t transform) {
        layoutGeneration_ = layout;
        transformGeneration_ = transform;
        MarkUpdateNeeded();
    }
    bool IsPendingDeletion() const {
        return pendingDeletion_;
    }
    bool IsEnabledFirstUpdatePending() const {
        return enabledFirstUpdatePending_;
    }
    void SetDeletable(bool value) {
        deletable_ = value;
    }
    bool IsInstance() const {
        return instance_;
    }
    void SetInstance(bool value) {
        instance_ = value;
    }
    uint32_t GetIdHash() const {
        return idHash_;
    }
    // The animation whose end the component is announcing, while it does.
    const AsciiString& GetFinishedAnimationName() const {
        return extras_ ? extras_->finishedAnimationName : AsciiString::EmptyString;
    }
    void SetFinishedAnimationName(const AsciiString& name) {
        GetExtras().finishedAnimationName = name;
    }
};

// Inline: every component runs it every frame, mostly finding nothing new.
inline void Component::UpdateLayout(float) {
    if (!parent_) return;
    bool layoutChanged = parentLayoutGenerationSeen_ == 1 || parent_->layoutGeneration_ == 1 ||
                         parentLayoutGenerationSeen_ != parent_->layoutGeneration_;
    if (layoutChanged) {
        layoutChanged_ = true;
        parentLayoutGenerationSeen_ = parent_->layoutGeneration_;
        layoutGeneration_ = NextGeneration(layoutGeneration_);
    }
    if (!layoutChanged && parentTransformGenerationSeen_ != 1 && parent_->transformGeneration_ != 1 &&
        parentTransformGenerationSeen_ == parent_->transformGeneration_)
        return;
    transformChanged_ = true;
    parentTransformGenerationSeen_ = parent_->transformGeneration_;
    transformGeneration_ = NextGeneration(transformGeneration_);
}

template <typename T>
BindablePropertyTable<T>& Component::GetTable() {
    if constexpr (std::is_same_v<T, bool>)
        return boolProperties_;
    else if constexpr (std::is_same_v<T, AsciiString>)
        return stringProperties_;
    else if constexpr (std::is_same_v<T, Vector3>)
        return vector3Properties_;
    else if constexpr (std::is_same_v<T, Vector2>)
        return vector2Properties_;
    else if constexpr (std::is_same_v<T, float>)
        return floatProperties_;
    else if constexpr (std::is_same_v<T, Rotation>)
        return rotationProperties_;
    else if constexpr (std::is_same_v<T, int32_t>)
        return intProperties_;
    else
        return colourProperties_;
}

}  // namespace Gantry
