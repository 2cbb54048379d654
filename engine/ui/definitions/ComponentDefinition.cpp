// Definition nodes: tree links, path search, copies and the animation lookup
// for the active SKU.
#include "engine/ui/ComponentDefinition.h"

#include <string_view>

#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

constexpr const char* kScreenTypeName = "ComponentScreen";

// For SKU, animation, event and property names. Node ids are matched by DefinitionIdMatches
// instead, which ignores case.
bool SameName(const AsciiString& a, const AsciiString& b) {
    return AsciiString::Compare(a, b) == 0;
}

// The segment is a slice of a longer path with no terminator of its own, so its length and hash
// are passed along instead of a copied string.
bool DefinitionIdMatches(const AsciiString& id, std::string_view segment) {
    return id.EqualsNoCase(segment.data(), segment.size(), HashNameN(segment.data(), segment.size()));
}

// Ids need not be unique among siblings, and the last one wins: with "Play" followed by "play",
// either spelling finds the second node.
ComponentDefinition* LastMatch(const ComponentDefinitionList& nodes, std::string_view segment) {
    ComponentDefinition* match = nullptr;
    for (const auto& node : nodes)
        if (DefinitionIdMatches(node->id, segment)) match = node.get();
    return match;
}

}  // namespace

// Nodes nearly always carry a few properties, and readers add them one at a
// time: room for four from the start spares the list two regrowths.
constexpr size_t kPropertiesAtFirst = 4;

ComponentDefinition::ComponentDefinition() {
    properties.reserve(kPropertiesAtFirst);
}

// Sets only the flag, not the type. ReadXml takes the flag as a sign to read the element as a
// screen, whatever the element is called.
ComponentDefinition::ComponentDefinition(uint32_t screen) : isScreen(screen != 0) {
    properties.reserve(kPropertiesAtFirst);
}

ComponentDefinition::~ComponentDefinition() = default;

// A destroying delete runs in place of the destructor call, so both branches must destroy the node
// themselves. Slot 0 marks a node allocated on its own.
void ComponentDefinition::operator delete(ComponentDefinition* node, std::destroying_delete_t) noexcept {
    if (node->m_blockSlot == 0) {
        node->~ComponentDefinition();
        FreeCachedBlock(node, sizeof(ComponentDefinition));
        return;
    }
    // The block is found before the node is destroyed, because the search reads m_blockSlot. This
    // node's reference is dropped last, so the block outlives any children in it that the
    // destructor deletes.
    ComponentDefinitionBlock* block = ComponentDefinitionBlock::Of(node);
    node->~ComponentDefinition();
    block->Release();
}

// One allocation holds the header and room for the nodes: a count of 3 takes the header plus three
// node sizes. The slots stay raw memory until MakeNode builds in them.
ComponentDefinitionBlock* ComponentDefinitionBlock::Make(uint32_t count) {
    void* memory =
        ::operator new(sizeof(ComponentDefinitionBlock) + size_t(count) * sizeof(ComponentDefinition));
    return ::new (memory) ComponentDefinitionBlock(count);
}

// The slot is stored plus one, since 0 means "not in a block": slot 2 is kept as 3. Each slot may
// be built only once at a time, and the reference added here is given back by operator delete.
ComponentDefinition* ComponentDefinitionBlock::MakeNode(uint32_t slot) {
    GANTRY_ASSERT(slot < m_count);
    ComponentDefinition* node = ::new (Slots() + slot) ComponentDefinition();
    node->m_blockSlot = slot + 1;
    ++m_references;
    return node;
}

// Steps back to the first slot and then over the header in front of it: a stored 3 goes back two
// nodes. Valid only for nodes whose m_blockSlot is not 0.
ComponentDefinitionBlock* ComponentDefinitionBlock::Of(ComponentDefinition* node) {
    ComponentDefinition* first = node - (node->m_blockSlot - 1);
    return reinterpret_cast<ComponentDefinitionBlock*>(first) - 1;
}

// May free the block, so the caller must not touch it or its nodes afterwards.
void ComponentDefinitionBlock::Release() noexcept {
    if (--m_references != 0) return;
    this->~ComponentDefinitionBlock();
    ::operator delete(static_cast<void*>(this));
}

// Call before reading properties or animations, which use typeDefinition. Null and empty text both
// clear the type and the screen flag.
void ComponentDefinition::SetType(const char* type) {
    typeName = type ? type : "";
    if (typeName.IsEmpty()) {
        typeDefinition = nullptr;
        isScreen = false;
        return;
    }
    typeDefinition = UIManager::GetInstance().GetComponentTypeDefinition(typeName.CStr());
    isScreen = typeName == kScreenTypeName;
}

// Hands the caller ownership, so dropping the result destroys this node. Without a parent the
// result is empty and nothing changes.
std::unique_ptr<ComponentDefinition> ComponentDefinition::Unlink() {
    std::unique_ptr<ComponentDefinition> self;
    if (!parent) return self;
    auto& siblings = parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            // Ownership is taken out first; erasing the entry while it still owned the node would
            // delete it.
            self = std::move(*it);
            siblings.erase(it);
            break;
        }
    }
    parent = nullptr;
    return self;
}

// Walks the path one segment per level, skipping one leading dot: "Menu.Play" finds the last
// "Menu", then the last "Play" among its children. It never goes back to try an earlier "Menu"
// when the last one has no "Play".
ComponentDefinition* ComponentDefinition::FindByPath(const char* path, const ComponentDefinitionList& nodes) {
    if (!path) return nullptr;
    const char* p = path;
    if (*p == '.') ++p;
    const ComponentDefinitionList* list = &nodes;
    for (;;) {
        const char* end = p;
        while (*end && *end != '.') ++end;
        ComponentDefinition* match = LastMatch(*list, std::string_view(p, static_cast<size_t>(end - p)));
        if (!match || *end == '\0') return match;
        p = end + 1;
        list = &match->children;
    }
}

// Copies everything listed below but not the source's children. This node's old children are
// returned, not destroyed, which also keeps a source that was one of them alive during the copy.
// Copying a node onto itself only detaches its children.
ComponentDefinitionList ComponentDefinition::CopyFrom(const ComponentDefinition& source) {
    ComponentDefinitionList detached;
    detached.swap(children);
    for (auto& child : detached) child->parent = nullptr;
    if (&source == this) return detached;
    typeName = source.typeName;
    id = source.id;
    properties = source.properties;
    animations = source.animations;
    events = source.events;
    instanceFlag = source.instanceFlag;
    isScreen = source.isScreen;
    version = source.version;
    definitionFlag = source.definitionFlag;
    typeDefinition = source.typeDefinition;
    return detached;
}

std::unique_ptr<ComponentDefinition> ComponentDefinition::CloneNode() const {
    auto node = std::make_unique<ComponentDefinition>();
    node->CopyFrom(*this);
    return node;
}

// Children are appended in source order, so of two with the same id the same one is still last and
// is found by path.
std::unique_ptr<ComponentDefinition> ComponentDefinition::CloneTree() const {
    std::unique_ptr<ComponentDefinition> node = CloneNode();
    for (const auto& child : children) node->AppendChild(child->CloneTree());
    return node;
}

UIAnimationVariants* ComponentDefinition::FindAnimationSet(const AsciiString& name) {
    for (auto& [key, set] : animations)
        if (SameName(key, name)) return &set;
    return nullptr;
}

// Looks for the active SKU's variant first and then climbs its parents: if only the parent has a
// variant, that one is returned. Null when there is no set, no active SKU or no variant on the way
// up.
const UIAnimationDefinition* ComponentDefinition::FindAnimation(const AsciiString& name) const {
    const UIAnimationVariants* set = nullptr;
    for (const auto& [key, variants] : animations)
        if (SameName(key, name)) set = &variants;
    if (!set || set->empty()) return nullptr;
    UIManager& ui = UIManager::GetInstance();
    const SkuEntry* sku = ui.GetActiveSku();
    if (!sku) return nullptr;
    auto find = [set](const AsciiString& skuName) -> const UIAnimationDefinition* {
        for (const UIAnimationDefinition& d : *set)
            if (SameName(d.skuName, skuName)) return &d;
        return nullptr;
    };
    const UIAnimationDefinition* found = find(sku->name);
    // Bounds the climb by the number of SKUs, so parents that form a loop still end it: with two
    // SKUs pointing at each other, it stops after two steps.
    const size_t steps = ui.GetSettings().skus.size();
    for (size_t i = 0; !found && i < steps; ++i) {
        const SkuEntry* p = sku->parent;
        // A missing parent, a SKU that is its own parent and the placeholder SKU each end the
        // climb; the placeholder's variants are not used as a fallback.
        if (!p || p == sku || p == ui.GetPlaceholderSku()) return nullptr;
        found = find(p->name);
        sku = p;
    }
    return found;
}

// Matches this SKU alone, without the climb through parents that FindAnimation does.
UIAnimationDefinition* ComponentDefinition::FindAnimationForSku(const AsciiString& name,
                                                                const AsciiString& skuName) {
    UIAnimationVariants* set = FindAnimationSet(name);
    if (!set) return nullptr;
    for (UIAnimationDefinition& d : *set)
        if (SameName(d.skuName, skuName)) return &d;
    return nullptr;
}

UIAnimationDefinition& ComponentDefinition::EnsureAnimation(const AsciiString& name,
                                                            const AsciiString& skuName) {
    if (UIAnimationDefinition* found = FindAnimationForSku(name, skuName)) return *found;
    UIAnimationVariants* set = FindAnimationSet(name);
    if (!set) {
        animations.emplace_back(name, UIAnimationVariants());
        set = &animations.back().second;
    }
    // A new variant takes the node's current type, so the type has to be set before this is
    // called.
    set->emplace_back(typeDefinition);
    set->back().name = name;
    set->back().skuName = skuName;
    return set->back();
}

// An existing set is emptied in place, so a name never gets a second entry here.
UIAnimationVariants& ComponentDefinition::ResetAnimationSet(const AsciiString& name) {
    UIAnimationVariants* set = FindAnimationSet(name);
    if (!set) {
        animations.emplace_back(name, UIAnimationVariants());
        set = &animations.back().second;
    }
    set->clear();
    return *set;
}

EventCommandList& ComponentDefinition::ResetEvent(const AsciiString& name) {
    for (auto& [key, commands] : events) {
        if (SameName(key, name)) {
            commands.clear();
            return commands;
        }
    }
    events.emplace_back(name, EventCommandList());
    return events.back().second;
}

// Name and type number must both match, as one name can be held once per value type. The hash is
// computed once for the whole search.
SkuValueHolderBase* ComponentDefinition::FindValues(const char* propertyName, uint32_t typeNumber) const {
    if (!propertyName) return nullptr;
    const size_t length = std::strlen(propertyName);
    const uint32_t hash = HashNameN(propertyName, length);
    for (const PropertyEntry& entry : properties)
        if (entry.holder->GetTypeNumber() == typeNumber && entry.name.Equals(propertyName, length, hash))
            return const_cast<SkuValueHolderBase*>(entry.holder.get());
    return nullptr;
}

// The holder must not be null. Its contents are moved into the entry and the emptied object dies
// on return, so pointers to it must not be kept. An entry of the same name but another type stays
// beside the new one.
void ComponentDefinition::ReplaceValues(const AsciiString& propertyName,
                                        std::unique_ptr<SkuValueHolderBase> holder) {
    const uint32_t type = holder->GetTypeNumber();
    for (PropertyEntry& entry : properties) {
        if (entry.holder->GetTypeNumber() == type && SameName(entry.name, propertyName)) {
            entry.holder = std::move(*holder);
            return;
        }
    }
    properties.emplace_back(propertyName, std::move(*holder));
}

}  // namespace Gantry
