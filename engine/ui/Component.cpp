#include "engine/ui/Component.h"
#include "engine/core/text/PropertyValueText.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/core/text/HashName.h"
#include "engine/ui/ComponentPathText.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/PropertyTypes.h"
#include "engine/ui/SkuRegistry.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/animation/UIAnimation.h"
#include "engine/ui/commands/UIDebugMessages.h"

namespace Gantry {

namespace {

uint32_t g_nextComponentTypeId = kFirstCountedComponentTypeId;

const Colour kWhite(255, 255, 255, 255);

bool IdMatches(const AsciiString& id, std::string_view name) {
    return id.EqualsNoCase(name.data(), name.size(), HashNameN(name.data(), name.size()));
}

// The identifier at p: everything up to the end or a path separator.
std::string_view ReadIdentifier(const char*& p) {
    const char* start = p;
    while (*p && !IsComponentPathSeparator(*p)) ++p;
    return std::string_view(start, static_cast<size_t>(p - start));
}

Component* FindDescendant(Component* from, std::string_view id) {
    for (Component* c = from->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (IdMatches(c->GetId(), id)) return c;
        if (Component* found = FindDescendant(c, id)) return found;
    }
    return nullptr;
}

}  // namespace

uint32_t NextComponentTypeId() {
    return g_nextComponentTypeId++;
}

ComponentFactory::ComponentFactory(const char* typeName) : typeName_(typeName) {
    UIManager::GetInstance().RegisterComponentFactory(typeName_.CStr(), this);
}

const ComponentTypeInfo& Component::StaticTypeInfo() {
    static const ComponentTypeInfo info{"Component", kComponentTypeId, nullptr};
    return info;
}

namespace {

// The events every component can be found by, by name, and where each lives
// in a component. Two events are not reachable by name.
struct CommonEvent {
    const char* name;
    UICommandList* (*get)(Component&);
};

#define GANTRY_COMMON_EVENT(member)                                        \
    CommonEvent {                                                          \
#member, [](Component & c) -> UICommandList* { return &c.member; } \
    }
constexpr CommonEvent kCommonEvents[] = {
    GANTRY_COMMON_EVENT(OnPropertyChangedEvent),
    GANTRY_COMMON_EVENT(OnAnimationFinishedEvent),
    GANTRY_COMMON_EVENT(OnFinishedLoadingEvent),
    GANTRY_COMMON_EVENT(OnBeforeResetEvent),
    GANTRY_COMMON_EVENT(OnResetEvent),
    GANTRY_COMMON_EVENT(OnTouchDownEvent),
    GANTRY_COMMON_EVENT(OnTouchDownObscuredEvent),
    GANTRY_COMMON_EVENT(OnTouchDownOutsideEvent),
    GANTRY_COMMON_EVENT(OnTouchUpEvent),
    GANTRY_COMMON_EVENT(OnTouchUpHeldOutsideEvent),
    GANTRY_COMMON_EVENT(OnTouchMovedEvent),
    GANTRY_COMMON_EVENT(OnTouchMovedOutsideEvent),
    GANTRY_COMMON_EVENT(OnFocusLostEvent),
    GANTRY_COMMON_EVENT(OnFocusGainedEvent),
    GANTRY_COMMON_EVENT(OnFirstUpdate),
    GANTRY_COMMON_EVENT(OnEnabledFirstUpdate),
};
#undef GANTRY_COMMON_EVENT
constexpr size_t kCommonEventCount = std::size(kCommonEvents);

// The names with their hashes, made once: every lookup compares hashes first.
const AsciiString* CommonEventNames() {
    static const std::vector<AsciiString> names = [] {
        std::vector<AsciiString> list;
        list.reserve(kCommonEventCount);
        for (const CommonEvent& event : kCommonEvents) {
            list.emplace_back(event.name);
            list.back().GetHash();
        }
        return list;
    }();
    return names.data();
}

// The index of the common event of that name, or -1.
int32_t FindCommonEvent(const char* name, size_t length, uint32_t hash) {
    const AsciiString* names = CommonEventNames();
    for (size_t i = 0; i < kCommonEventCount; ++i)
        if (names[i].GetHash() == hash && names[i].EqualsNoCase(name, length, hash))
            return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

bool ComponentEventTable::emplace(const AsciiString& name, UICommandList* event) {
    const uint32_t hash = name.GetHash();
    if (FindCommonEvent(name.CStr(), name.Length(), hash) >= 0 || Find(name.CStr(), name.Length(), hash))
        return false;
    entries_.emplace_back(name, event);
    return true;
}

UICommandList* ComponentEventTable::Find(const char* name, size_t length, uint32_t hash) const {
    for (const Entry& entry : entries_)
        if (entry.first.GetHash() == hash && entry.first.EqualsNoCase(name, length, hash))
            return entry.second;
    return nullptr;
}

namespace {

// The names every component asks for, hashed once for all of them.
struct CommonNames {
    AsciiString enabled{"enabled"};
    AsciiString inputEnabled{"inputEnabled"};
    AsciiString layer{"layer"};
    AsciiString layerOffset{"layerOffset"};
    AsciiString updateMask{"updateMask"};
    AsciiString animationUpdateMask{"animationUpdateMask"};
    AsciiString layerName{"layerName"};
    AsciiString comment{"comment"};
    AsciiString dataName{"dataname"};

    CommonNames() {
        for (const AsciiString* name : {&enabled, &inputEnabled, &layer, &layerOffset, &updateMask,
                                        &animationUpdateMask, &layerName, &comment, &dataName})
            name->GetHash();
    }
};

const CommonNames& Names() {
    static const CommonNames names;
    return names;
}

}  // namespace

Component::Component() : Component(StaticTypeInfo()) {}

Component::Component(const ComponentTypeInfo& typeInfo) : m_pTypeInfo(&typeInfo) {
    const CommonNames& names = Names();
    m_pEnabled = m_boolProperties.GetOrCreate(names.enabled, true);
    m_pInputEnabled = m_boolProperties.GetOrCreate(names.inputEnabled, false);
    m_pLayer = m_intProperties.GetOrCreate(names.layer, -1);
    m_pLayerOffset = m_intProperties.GetOrCreate(names.layerOffset, 0);
    m_pUpdateMask = m_intProperties.GetOrCreate(names.updateMask, -1);
    m_pAnimationUpdateMask = m_intProperties.GetOrCreate(names.animationUpdateMask, -1);
    m_pLayerName = m_stringProperties.GetOrCreate(names.layerName, AsciiString());
    m_pComment = m_stringProperties.GetOrCreate(names.comment, AsciiString());

    UICommandList* all[] = {&OnPropertyChangedEvent,
                            &OnAnimationFinishedEvent,
                            &OnFinishedLoadingEvent,
                            &OnBeforeResetEvent,
                            &OnResetEvent,
                            &OnFirstUpdate,
                            &OnEnabledFirstUpdate,
                            &OnTouchDownEvent,
                            &OnTouchDownObscuredEvent,
                            &OnTouchDownOutsideEvent,
                            &OnTouchUpEvent,
                            &OnTouchUpHeldOutsideEvent,
                            &OnTouchDraggedEvent,
                            &OnTouchMovedEvent,
                            &OnTouchMovedOutsideEvent,
                            &OnInputEvent,
                            &OnFocusLostEvent,
                            &OnFocusGainedEvent};
    for (UICommandList* event : all) event->SetOwner(this);
}

Component::~Component() {
    m_bPendingDeletion = 1;
    ReleaseFocus();
    UIManager::GetInstance().OnComponentDestroyed(this);
    // Each child leaves the list as it goes.
    while (m_pFirstChild) delete m_pFirstChild;
    // Leave the parent whatever the manager is doing: a component that is
    // gone must never stay linked.
    if (m_pParent) {
        m_pParent->OnChildrenChanged();
        Component* parent = m_pParent;
        if (m_pPrevSibling)
            m_pPrevSibling->m_pNextSibling = m_pNextSibling;
        else
            parent->m_pFirstChild = m_pNextSibling;
        if (m_pNextSibling)
            m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
        else
            parent->m_pLastChild = m_pPrevSibling;
        m_pParent = m_pPrevSibling = m_pNextSibling = nullptr;
    }
}

void Component::SetContentString(const char* text) {
    if (auto* p = FindProperty<AsciiString>("text"))
        p->SetValue(text);
    else if (auto* t = FindProperty<AsciiString>("texture"))
        t->SetValue(text);
}

int32_t Component::GetLayer() {
    return m_pLayer->GetValue();
}

bool Component::ContainsPoint(int32_t x, int32_t y) {
    UIRect r = GetWorldBounds();
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return r.x0 <= fx && fx <= r.x1 && r.y0 <= fy && fy <= r.y1;
}

bool Component::MatchesKey(uint16_t) {
    return false;
}
UIRect Component::GetWorldBounds() {
    return {};
}
UIRect Component::GetLocalBounds() {
    return {};
}
UIRect Component::GetLayoutRect() {
    return m_pParent ? m_pParent->GetLayoutRect() : UIRect{};
}
UIRect Component::GetLayoutMargins() {
    return m_pParent ? m_pParent->GetLayoutMargins() : UIRect{};
}
const UIVertexList& Component::GetClipPolygon() {
    return m_pParent ? m_pParent->GetClipPolygon() : kEmptyUIVertexList;
}

int32_t Component::NextGeneration(int32_t g) {
    if (g == 0 || g == -1 || g == -2) return 1;
    // Wraps from the largest value into the negative range on purpose.
    return static_cast<int32_t>(static_cast<uint32_t>(g) + 1u);
}

void Component::UpdateLayout(float) {
    if (!m_pParent) return;
    bool layoutChanged = m_parentLayoutGenerationSeen == 1 || m_pParent->m_layoutGeneration == 1 ||
                         m_parentLayoutGenerationSeen != m_pParent->m_layoutGeneration;
    if (layoutChanged) {
        m_bLayoutChanged = 1;
        m_parentLayoutGenerationSeen = m_pParent->m_layoutGeneration;
        m_layoutGeneration = NextGeneration(m_layoutGeneration);
    }
    if (!layoutChanged && m_parentTransformGenerationSeen != 1 && m_pParent->m_transformGeneration != 1 &&
        m_parentTransformGenerationSeen == m_pParent->m_transformGeneration)
        return;
    m_bTransformChanged = 1;
    m_parentTransformGenerationSeen = m_pParent->m_transformGeneration;
    m_transformGeneration = NextGeneration(m_transformGeneration);
}

Component* Component::Clone() {
    UIManager& ui = UIManager::GetInstance();
    // The definition names the type the component was made as; classes
    // without a descriptor of their own share their base's.
    ComponentFactory* factory = m_pDefinition ? ui.FindFactory(m_pDefinition->name) : nullptr;
    if (!factory) factory = ui.FindFactory(m_pTypeInfo->name);
    Component* clone = factory ? factory->Create() : nullptr;
    if (!clone) return nullptr;
    CopyInto(*clone);
    CloneChildrenInto(*clone);
    clone->BindProperties(false);
    return clone;
}

void Component::CopyInto(Component& clone) {
    clone.m_pDefinition = m_pDefinition;
    clone.m_id = m_id;
    clone.m_idHash = m_idHash;
    clone.m_bDrawn = m_bDrawn;
    clone.m_animationSpeed = m_animationSpeed;
    clone.m_bDeletable = m_bDeletable;
    CopyPropertiesInto(clone);
    clone.m_animations.clear();
    for (const auto& animation : m_animations) {
        clone.m_animations.push_back(std::make_unique<UIAnimation>(*animation));
        clone.m_animations.back()->SetComponent(&clone);
    }
    // Commands are copied, listeners never.
    for (const CommonEvent& common : kCommonEvents) {
        const UICommandList* event = common.get(*this);
        if (event->GetCommands().empty()) continue;
        UICommandList* target = common.get(clone);
        for (const EventCommand& command : event->GetCommands()) target->AppendCommand(command);
    }
    for (const auto& [name, event] : m_events) {
        if (event->GetCommands().empty()) continue;
        UICommandList* target = clone.m_events.Find(name.CStr(), name.Length(), name.GetHash());
        if (!target) continue;
        for (const EventCommand& command : event->GetCommands()) target->AppendCommand(command);
    }
}

namespace {

// Room for the properties a table lacks of another's.
template <typename T>
size_t MissingPropertyBytes(const BindablePropertyTable<T>& from, const BindablePropertyTable<T>& to) {
    if (from.GetCount() <= to.GetCount()) return 0;
    return static_cast<size_t>(from.GetCount() - to.GetCount()) *
           PropertyStorage::SlotSize(sizeof(BindableProperty<T>));
}

}  // namespace

void Component::CopyPropertiesInto(Component& other) {
    // A fresh clone lacks most of them: they share one allocation.
    const size_t bytes = MissingPropertyBytes(m_boolProperties, other.m_boolProperties) +
                         MissingPropertyBytes(m_stringProperties, other.m_stringProperties) +
                         MissingPropertyBytes(m_vector3Properties, other.m_vector3Properties) +
                         MissingPropertyBytes(m_vector2Properties, other.m_vector2Properties) +
                         MissingPropertyBytes(m_floatProperties, other.m_floatProperties) +
                         MissingPropertyBytes(m_rotationProperties, other.m_rotationProperties) +
                         MissingPropertyBytes(m_intProperties, other.m_intProperties) +
                         MissingPropertyBytes(m_colourProperties, other.m_colourProperties);
    PropertyStorage* storage = bytes ? PropertyStorage::Create(bytes) : nullptr;
    other.m_boolProperties.CopyValuesFrom(m_boolProperties, storage);
    other.m_stringProperties.CopyValuesFrom(m_stringProperties, storage);
    other.m_vector3Properties.CopyValuesFrom(m_vector3Properties, storage);
    other.m_vector2Properties.CopyValuesFrom(m_vector2Properties, storage);
    other.m_floatProperties.CopyValuesFrom(m_floatProperties, storage);
    other.m_rotationProperties.CopyValuesFrom(m_rotationProperties, storage);
    other.m_intProperties.CopyValuesFrom(m_intProperties, storage);
    other.m_colourProperties.CopyValuesFrom(m_colourProperties, storage);
    if (storage) storage->Drop();
}

void Component::CloneChildrenInto(Component& clone) {
    for (Component* child = m_pFirstChild; child; child = child->m_pNextSibling) {
        Component* existing = nullptr;
        for (Component* c = clone.m_pFirstChild; c && !existing; c = c->m_pNextSibling)
            if (c->m_id == child->m_id) existing = c;
        if (existing) {
            child->CopyPropertiesInto(*existing);
            child->CloneChildrenInto(*existing);
        } else if (Component* copy = child->Clone()) {
            clone.AddChild(copy, -1);
        }
    }
}

Matrix4 Component::GetLocalTransform() {
    return Matrix4();
}
Matrix4 Component::GetWorldTransform() {
    return m_pParent ? m_pParent->GetWorldTransform() : Matrix4();
}
Matrix4 Component::ComputeWorldMatrix() {
    Matrix4 local = GetLocalTransform();
    return m_pParent ? Matrix4::Multiply(local, m_pParent->ComputeWorldMatrix()) : local;
}
Colour Component::GetWorldColour() {
    return m_pParent ? m_pParent->GetWorldColour() : kWhite;
}
bool Component::AcceptsTouch() {
    return false;
}

Vector2 Component::LocalToWorld(const Vector2& p) {
    Matrix4 m = GetWorldTransform();
    return {m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 3),
            m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 3)};
}

Vector2 Component::WorldToLocal(const Vector2& p) {
    Matrix4 inverse;
    if (!GetWorldTransform().Invert(inverse)) return {4294967296.0f, 4294967296.0f};
    return {inverse.At(0, 0) * p.x + inverse.At(0, 1) * p.y + inverse.At(0, 3),
            inverse.At(1, 0) * p.x + inverse.At(1, 1) * p.y + inverse.At(1, 3)};
}

void Component::OnDataNameChanged(Component* component) {
    if (m_pParent) m_pParent->OnDataNameChanged(component);
}

void Component::BindData() {
    m_pDataName = FindProperty<AsciiString>(Names().dataName);
    ApplyLayerName();
    bool handled = false;
    OnFinishedLoadingEvent.Fire(this, handled);
}

void Component::OnPropertyChanged(BindablePropertyBase& property) {
    if (m_bLoaded) {
        if (&property == m_pLayerName) ApplyLayerName();
        if (m_pDataName && &property == m_pDataName) {
            OnDataNameChanged(this);
            if (m_pParent) m_pParent->OnDataNameChanged(this);
        }
    }
    if (&property == m_pEnabled) {
        m_layoutGeneration = m_parentLayoutGenerationSeen = 1;
        m_transformGeneration = m_parentTransformGenerationSeen = 1;
        m_bEnabledFirstUpdatePending = 1;
        for (Component* c = m_pFirstChild; c; c = c->m_pNextSibling) RefreshAncestorsEnabled(c);
    }
    UIManager& ui = UIManager::GetInstance();
    // The checks come first: nothing is built for a debugger that is not there.
    if (ui.IsDebuggerActive() && ui.ReportsPropertyChanges() && !GetPath().IsEmpty()) {
        AsciiString value;
        property.GetValueText(value);
        ReportPropertyChanged(ui.GetDebugChannel(), GetPath().CStr(), property.GetName().CStr(),
                              ui.GetSkus().GetActiveName().CStr(), value.CStr());
    }
    bool handled = false;
    OnPropertyChangedEvent.Fire(this, &property, handled);
}

void Component::OnReset() {
    bool handled = false;
    OnResetEvent.Fire(this, handled);
}

void Component::OnBeforeReset() {
    bool handled = false;
    OnBeforeResetEvent.Fire(this, handled);
}

int32_t Component::GetChildCount() const {
    int32_t n = 0;
    for (Component* c = m_pFirstChild; c; c = c->m_pNextSibling) ++n;
    return n;
}

bool Component::IsA(uint32_t typeId) const {
    for (const ComponentTypeInfo* t = m_pTypeInfo; t; t = t->base)
        if (t->typeId == typeId) return true;
    return false;
}

Component* Component::FindOwningScreen() {
    for (Component* c = this; c; c = c->m_pParent)
        if (c->IsA(kComponentScreenTypeId)) return c;
    return nullptr;
}

void Component::SetId(const char* text) {
    SetId(AsciiString(text));
}

void Component::SetId(const AsciiString& id) {
    if (std::strcmp(m_id.CStr(), "$ROOT$") == 0) {
        m_parentPathSeen = AsciiString();
        m_path = ".";
    }
    if (id == m_id || !m_bRenamable || m_bPendingDeletion) return;
    m_id = id;
    m_idHash = HashName(m_id.CStr());
    if (m_pDefinitionRecord) m_pDefinitionRecord->id = m_id;
    m_path = m_parentPathSeen;
    m_path.Append(".").Append(m_id);
}

const AsciiString& Component::GetPath() {
    if (!m_pParent) {
        if (!m_path.Equals(m_id.CStr(), m_id.Length(), m_id.GetHash())) m_path = m_id;
        return m_path;
    }
    if (!m_pParent->m_pParent) return m_path;  // a screen keeps the path SetId built
    const AsciiString& parentPath = m_pParent->GetPath();
    if (!parentPath.Equals(m_parentPathSeen.CStr(), m_parentPathSeen.Length(), m_parentPathSeen.GetHash())) {
        m_parentPathSeen = parentPath;
        m_path = parentPath;
        m_path.Append(".").Append(m_id);
    }
    return m_path;
}

Component* Component::FindChild(const char* id) const {
    if (!id) return nullptr;
    std::string_view name(id);
    for (Component* c = m_pFirstChild; c; c = c->m_pNextSibling)
        if (IdMatches(c->m_id, name)) return c;
    return nullptr;
}

Component* Component::FindComponent(const char* path) {
    if (!path || !*path) return nullptr;
    Component* current = this;
    const char* p = path;
    while (current) {
        char c = *p;
        if (c == '\0') return current;
        if (c == ':') {
            ++p;
            while (current->m_pParent && current->m_pParent->m_pParent) current = current->m_pParent;
        } else if (c == '@') {
            ++p;
            std::string_view id = ReadIdentifier(p);
            current = id.empty() ? nullptr : FindDescendant(current, id);
        } else if (c == '^') {
            ++p;
            if (*p == '\0' || IsComponentPathSeparator(*p)) {
                current = current->m_pParent;
            } else {
                std::string_view id = ReadIdentifier(p);
                Component* a = current->m_pParent;
                while (a && !IdMatches(a->m_id, id)) a = a->m_pParent;
                current = a;
            }
        } else {
            if (c == '.') ++p;
            std::string_view id = ReadIdentifier(p);
            // A lone "." names where the walk stands: the root's own path is ".".
            if (id.empty() && c == '.') continue;
            Component* child = current->m_pFirstChild;
            while (child && !IdMatches(child->m_id, id)) child = child->m_pNextSibling;
            current = child;
        }
    }
    return nullptr;
}

int32_t Component::AddChild(Component* child, int32_t index) {
    if (!child || child == this) return -1;
    child->RemoveFromParent();
    if (child->m_pParent) return -1;  // the manager is walking the tree
    child->m_parentLayoutGenerationSeen = 1;
    child->m_parentTransformGenerationSeen = 1;

    Component* before = nullptr;
    int32_t result = index;
    if (index != -1) {
        int32_t i = 0;
        before = m_pFirstChild;
        while (before && i < index) {
            before = before->m_pNextSibling;
            ++i;
        }
        result = i;
    }
    child->m_pParent = this;
    if (before) {
        child->m_pNextSibling = before;
        child->m_pPrevSibling = before->m_pPrevSibling;
        if (before->m_pPrevSibling)
            before->m_pPrevSibling->m_pNextSibling = child;
        else
            m_pFirstChild = child;
        before->m_pPrevSibling = child;
    } else {
        child->m_pPrevSibling = m_pLastChild;
        child->m_pNextSibling = nullptr;
        if (m_pLastChild)
            m_pLastChild->m_pNextSibling = child;
        else
            m_pFirstChild = child;
        m_pLastChild = child;
    }
    RefreshAncestorsEnabled(child);
    OnChildrenChanged();
    return result;
}

void Component::RemoveFromParent() {
    if (!m_pParent) return;
    if (UIManager::GetInstance().IsBusy()) return;
    Component* parent = m_pParent;
    parent->OnChildrenChanged();
    if (m_pPrevSibling)
        m_pPrevSibling->m_pNextSibling = m_pNextSibling;
    else
        parent->m_pFirstChild = m_pNextSibling;
    if (m_pNextSibling)
        m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
    else
        parent->m_pLastChild = m_pPrevSibling;
    m_pParent = m_pPrevSibling = m_pNextSibling = nullptr;
}

void Component::BringToFront() {
    UIManager::GetInstance().QueueBringToFront(this);
}

void Component::SetDefinitionFlag(int32_t value) {
    if (m_pDefinitionRecord) m_pDefinitionRecord->definitionFlag = value;
}

namespace {

// Type definitions whose bases go deeper than this are taken as a loop.
constexpr int32_t kMaxDefinitionDepth = 32;

}  // namespace

void Component::ApplyDefinition(ComponentTypeDefinition* definition) {
    ApplyDefinition(definition, 0);
}

void Component::ApplyDefinition(ComponentTypeDefinition* definition, int32_t depth) {
    if (!definition || depth >= kMaxDefinitionDepth) return;
    if (definition->baseDefinition) ApplyDefinition(definition->baseDefinition, depth + 1);
    m_pDefinition = definition;
    int32_t guard = 0;
    for (const ComponentTypeDefinition* d = definition; d && guard < kMaxDefinitionDepth;
         d = d->baseDefinition, ++guard)
        for (auto it = d->propertyDefinitions.rbegin(); it != d->propertyDefinitions.rend(); ++it)
            ApplyPropertyRecord(**it);
    UIManager& ui = UIManager::GetInstance();
    for (const auto& node : definition->defaultComponents) {
        std::unique_ptr<ComponentDefinition> copy = node->CloneTree();
        ui.BuildComponent(this, *copy);
    }
}

void Component::ApplyDefinitionAndBind(ComponentTypeDefinition* definition) {
    ApplyDefinition(definition);
    BindProperties(true);
}

void Component::ApplyPropertyRecord(const PropertyDefinition& definition) {
    ForPropertyType(definition.type, [&]<typename T>() {
        SetProperty<T>(definition.name.CStr(),
                       static_cast<const TypedPropertyDefinition<T>&>(definition).defaultValue);
    });
}

bool Component::BindProperty(uint32_t type, Component* target, const char* targetName, Component* source,
                             const char* sourceName) {
    if (!target || !source) return false;
    bool bound = false;
    ForPropertyType(type, [&]<typename T>() {
        BindableProperty<T>* to = target->FindProperty<T>(targetName);
        BindableProperty<T>* from = source->FindProperty<T>(sourceName);
        if (!to || !from) return;
        from->SetValue(to->GetValue());
        bound = to->Bind(from);
    });
    return bound;
}

void Component::BindProperties(bool applyValues) {
    int32_t guard = 0;
    for (const ComponentTypeDefinition* d = m_pDefinition; d && guard < kMaxDefinitionDepth;
         d = d->baseDefinition, ++guard) {
        for (auto it = d->propertyDefinitions.rbegin(); it != d->propertyDefinitions.rend(); ++it) {
            const PropertyDefinition& definition = **it;
            for (const PropertyAlias& alias : definition.aliases) {
                if (alias.componentPath.IsEmpty()) continue;
                Component* target = FindComponent(alias.componentPath.CStr());
                // An alias whose target or property is missing is skipped.
                if (!target || !BindProperty(definition.type, target, alias.propertyName.CStr(), this,
                                             definition.name.CStr()))
                    continue;
                if (applyValues && definition.hasDefault) ApplyPropertyRecord(definition);
            }
        }
    }
}

void Component::ApplyDefinitionRecord(bool useDefaults, bool withEvents) {
    ComponentDefinition* record = m_pDefinitionRecord;
    if (!record) return;
    for (uint32_t type = kPropertyTypeBool; type <= kPropertyTypeColour; ++type)
        for (const PropertyEntry& entry : record->properties)
            if (entry.holder->GetTypeNumber() == type)
                ApplyPropertyDefinition(*this, entry.name, *entry.holder, useDefaults);
    for (const auto& [name, variants] : record->animations)
        if (const UIAnimationDefinition* definition = record->FindAnimation(name))
            AddAnimationFromDefinition(*definition, this);
    if (!withEvents) return;
    for (const auto& [name, commands] : record->events) {
        UICommandList* event = FindEvent(name);
        if (!event) continue;
        for (const EventCommand& command : commands) event->AppendCommand(command);
    }
}

void Component::SaveOriginalValues() {
    ForEachProperty([](BindablePropertyBase& p) { p.SaveOriginalValue(); });
}

void Component::FinishLoading() {
    if (m_bLoaded) return;
    m_bLoaded = 1;
    BindData();
    SaveOriginalValues();
    for (Component* c = m_pFirstChild; c; c = c->m_pNextSibling) c->FinishLoading();
}

void Component::RunPendingUpdateEvents() {
    if (!m_bLoaded) FinishLoading();
    if (m_bFirstUpdatePending) {
        m_bFirstUpdatePending = 0;
        OnFirstUpdateHook();
        OnFirstUpdate.Fire(this);
    }
    if (m_bEnabledFirstUpdatePending) {
        m_bEnabledFirstUpdatePending = 0;
        OnEnabledFirstUpdateHook();
        OnEnabledFirstUpdate.Fire(this);
    }
}

void Component::Reset() {
    StopAllAnimations(false);
    OnBeforeReset();
    for (int32_t i = 0, n = GetPropertyCount(); i < n; ++i) GetPropertyAt(i)->ResetToOriginalValue();
    for (Component* c = m_pFirstChild; c; c = c->m_pNextSibling) c->Reset();
    OnReset();
}

uint8_t Component::GetPropertyType(const char* name) const {
    if (const PropertyDefinition* d = FindPropertyDefinition(m_pDefinition, name))
        return static_cast<uint8_t>(d->type);
    int32_t index = -1;
    if (m_boolProperties.FindByName(name, index)) return kPropertyTypeBool;
    if (m_stringProperties.FindByName(name, index)) return kPropertyTypeString;
    if (m_vector3Properties.FindByName(name, index)) return kPropertyTypeVector3;
    if (m_vector2Properties.FindByName(name, index)) return kPropertyTypeVector2;
    if (m_floatProperties.FindByName(name, index)) return kPropertyTypeFloat;
    if (m_rotationProperties.FindByName(name, index)) return kPropertyTypeRotation;
    if (m_intProperties.FindByName(name, index)) return kPropertyTypeInt;
    if (m_colourProperties.FindByName(name, index)) return kPropertyTypeColour;
    return kPropertyTypeNone;
}

int32_t Component::GetPropertyCount() const {
    return m_boolProperties.GetCount() + m_stringProperties.GetCount() + m_vector3Properties.GetCount() +
           m_vector2Properties.GetCount() + m_floatProperties.GetCount() + m_rotationProperties.GetCount() +
           m_intProperties.GetCount() + m_colourProperties.GetCount();
}

BindablePropertyBase* Component::GetPropertyAt(int32_t index) const {
    if (index < 0) return nullptr;
    auto step = [&index](const auto& table) -> BindablePropertyBase* {
        if (index < table.GetCount()) return table.Get(index);
        index -= table.GetCount();
        return nullptr;
    };
    if (auto* p = step(m_boolProperties)) return p;
    if (auto* p = step(m_stringProperties)) return p;
    if (auto* p = step(m_vector3Properties)) return p;
    if (auto* p = step(m_vector2Properties)) return p;
    if (auto* p = step(m_floatProperties)) return p;
    if (auto* p = step(m_rotationProperties)) return p;
    if (auto* p = step(m_intProperties)) return p;
    return step(m_colourProperties);
}

UICommandList* Component::FindEvent(const char* name) const {
    return FindEvent(AsciiString(name));
}

UICommandList* Component::FindEvent(const AsciiString& name) const {
    const uint32_t hash = name.GetHash();
    const int32_t common = FindCommonEvent(name.CStr(), name.Length(), hash);
    if (common >= 0) return kCommonEvents[common].get(const_cast<Component&>(*this));
    return m_events.Find(name.CStr(), name.Length(), hash);
}

void Component::RefreshAncestorsEnabled(Component* child) {
    if (!child || !child->m_pParent) return;
    bool wasActive = child->IsActive();
    child->m_bAncestorsEnabled = (m_bAncestorsEnabled && IsEnabled()) ? 1 : 0;
    if (wasActive != child->IsActive()) child->OnPropertyChanged(*child->m_pEnabled);
}

void Component::UpdateEffectiveMasks() {
    int32_t mask = m_pUpdateMask->GetValue();
    m_effectiveUpdateMask = (mask == -1 && m_pParent) ? m_pParent->m_effectiveUpdateMask : mask;
    int32_t animationMask = m_pAnimationUpdateMask->GetValue();
    m_effectiveAnimationUpdateMask =
        (animationMask == -1 && m_pParent) ? m_pParent->m_effectiveAnimationUpdateMask : animationMask;
}

void Component::ApplyLayerName() {
    const AsciiString& name = m_pLayerName->GetValue();
    if (name.IsEmpty()) return;
    m_pLayer->SetValue(UIManager::GetInstance().GetLayerNumber(name.CStr()));
}

void Component::RequestFocus() {
    UIManager::GetInstance().SetFocus(this);
}

void Component::ReleaseFocus() {
    UIManager& ui = UIManager::GetInstance();
    if (ui.GetFocus() == this) ui.ReleaseFocus(this);
}

bool Component::ContainsFocus() const {
    for (const Component* c = UIManager::GetInstance().GetFocus(); c; c = c->m_pParent)
        if (c == this) return true;
    return false;
}

void Component::FireFocusLost() {
    m_bHasFocus = 0;
    bool handled = false;
    OnFocusLostEvent.Fire(this, handled);
}

void Component::FireFocusGained() {
    m_bHasFocus = 1;
    bool handled = false;
    OnFocusGainedEvent.Fire(this, handled);
}

AsciiString Component::DumpTree() {
    AsciiString out(m_pTypeInfo->name);
    out.Append("\n{\n  id: \"").Append(m_id).Append("\",\n  Properties:\n  {\n");
    for (int32_t i = 0, n = GetPropertyCount(); i < n; ++i) {
        BindablePropertyBase* p = GetPropertyAt(i);
        AsciiString value;
        p->GetValueText(value);
        out.Append("    \"").Append(p->GetName()).Append("\"<").Append(GetPropertyTypeName(p->GetTypeCode()));
        out.Append("> = ").Append(value).Append(",\n");
    }
    out.Append("  },\n  Children:\n  {\n");
    int32_t i = 0;
    for (Component* c = m_pFirstChild; c; c = c->m_pNextSibling, ++i) {
        AsciiString child = c->DumpTree();
        AsciiString indented;
        for (uint32_t k = 0; k < child.Length(); ++k) {
            indented.AppendChar(child[k]);
            if (child[k] == '\n') indented.Append("    ");
        }
        out.Append("    ").Append(m_id).Append("[").AppendInt(i).Append("] = ").Append(indented);
        out.Append(", // ").Append(m_id).Append("[").AppendInt(i).Append("]\n");
    }
    out.Append("  },\n}");
    return out;
}

AsciiString Component::DumpState() {
    AsciiString out("\nm_id = ");
    out.Append(m_id).Append("\nm_bHasFocus = ").Append(m_bHasFocus ? "true" : "false");
    return out;
}

AsciiString Component::Describe() {
    AsciiString out(m_pTypeInfo->name);
    out.Append("\n{");
    AsciiString state = DumpState();
    AsciiString indented("  ");
    for (uint32_t k = 0; k < state.Length(); ++k) {
        indented.AppendChar(state[k]);
        if (state[k] == '\n') indented.Append("  ");
    }
    out.Append(indented).Append("\n}");
    return out;
}

}  // namespace Gantry
