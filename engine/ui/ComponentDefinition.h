// The definition side components are built from: type definitions with their
// declared properties, default sub-components and base type, and definition
// nodes with per-SKU property values, animations and the commands attached to
// events. Screen files, type files and templates fill these records.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/memory/BlockCache.h"
#include "engine/core/text/AsciiString.h"
#include "engine/core/text/HashName.h"
#include "engine/ui/EventCommand.h"
#include "engine/ui/SkuValueHolder.h"
#include "engine/ui/animation/UIAnimationDefinition.h"

namespace pugi {
class xml_node;
}

namespace Gantry {

class ComponentDefinition;
// Nodes owned by a parent or a type, in order.
using ComponentDefinitionList = CachedVector<std::unique_ptr<ComponentDefinition>>;

struct PropertyAlias {
    AsciiString componentPath;  // dotted id path of a default sub-component
    AsciiString propertyName;
};

class PropertyDefinition {
public:
    explicit PropertyDefinition(uint32_t typeNumber) : type(typeNumber) {}
    virtual ~PropertyDefinition() = default;

    AsciiString name;
    AsciiString category;
    AsciiString dropDownSource;
    std::vector<PropertyAlias> aliases;
    bool hasDefault = false;
    uint32_t type;
};

template <typename T>
class TypedPropertyDefinition : public PropertyDefinition {
public:
    TypedPropertyDefinition() : PropertyDefinition(PropertyTraits<T>::kType) {}

    T defaultValue = PropertyTraits<T>::Default();
    std::vector<T> items;  // allowed values; empty allows any
};

class BinaryReader;
class UIScreenFile;
struct UIComponentRecord;

class ComponentTypeDefinition {
public:
    explicit ComponentTypeDefinition(const AsciiString& typeName);
    ~ComponentTypeDefinition();
    ComponentTypeDefinition(const ComponentTypeDefinition&) = delete;
    ComponentTypeDefinition& operator=(const ComponentTypeDefinition&) = delete;

    // Reads the type's file below the UI project's components folder; marks
    // the definition loaded whatever the outcome.
    void Load();
    // Reads a "componentDefinition" element; anything else reads nothing.
    void ReadXml(const pugi::xml_node& root);

    // The type of a named default sub-component of this type or of its bases.
    ComponentTypeDefinition* FindSubComponentType(const char* path) const;

    const AsciiString& GetName() const { return name; }
    bool IsLoaded() const { return loaded; }
    uint32_t GetPropertyDefinitionCount() const { return static_cast<uint32_t>(propertyDefinitions.size()); }
    const PropertyDefinition* GetPropertyDefinition(uint32_t index) const {
        return index < propertyDefinitions.size() ? propertyDefinitions[index].get() : nullptr;
    }
    // For definitions made in code.
    template <typename T>
    TypedPropertyDefinition<T>& AddPropertyDefinition(const char* propertyName) {
        auto* definition = new TypedPropertyDefinition<T>();
        definition->name = propertyName;
        propertyDefinitions.emplace_back(definition);
        return *definition;
    }
    template <typename T>
    TypedPropertyDefinition<T>& AddPropertyDefinition(const char* propertyName, const T& value) {
        TypedPropertyDefinition<T>& definition = AddPropertyDefinition<T>(propertyName);
        definition.hasDefault = true;
        definition.defaultValue = value;
        return definition;
    }

    // The property definitions with an alias into a sub-component, last
    // first, as every clone binds them. Kept while no definition is added;
    // a definition's aliases are set before its type is next cloned.
    const std::vector<const PropertyDefinition*>& GetSubComponentAliasDefinitions() const;

    AsciiString name;
    std::vector<std::unique_ptr<PropertyDefinition>> propertyDefinitions;
    ComponentTypeDefinition* baseDefinition = nullptr;
    bool loaded = false;
    // Set while the file is being read: a base naming a type still loading
    // would close a chain.
    bool loading = false;
    ComponentDefinitionList defaultComponents;
    ComponentDefinitionList editorPrefabs;

private:
    mutable std::vector<const PropertyDefinition*> subComponentAliases_;
    mutable size_t subComponentAliasesFor_ = SIZE_MAX;
};

class ComponentDefinitionBlock;

// A property's name and its values, held in the entry itself.
struct PropertyEntry {
    // The name (text, a view or another name) and what the slot is made from:
    // std::in_place_type<T> for an empty holder of values of type T, or a
    // holder to copy or move.
    template <typename Name, typename Holder>
    PropertyEntry(Name&& propertyName, Holder&& from)
        : name(std::forward<Name>(propertyName)), holder(std::forward<Holder>(from)) {}

    AsciiString name;
    PropertyHolderSlot holder;
};

class ComponentDefinition {
public:
    ComponentDefinition();
    explicit ComponentDefinition(uint32_t screen);
    ~ComponentDefinition();
    ComponentDefinition(const ComponentDefinition&) = delete;
    ComponentDefinition& operator=(const ComponentDefinition&) = delete;

    // Nodes come and go by the hundred with every screen: freed nodes are
    // kept for the thread's next ones. The nodes of a screen file are made
    // together in one block (ComponentDefinitionBlock); deleting one of them
    // gives its place back to the block, which goes with its last node.
    static void* operator new(size_t size) { return AllocateCachedBlock(size); }
    static void operator delete(ComponentDefinition* node, std::destroying_delete_t) noexcept;
    // Only for a constructor that throws inside `new`.
    static void operator delete(void* block, size_t size) noexcept { FreeCachedBlock(block, size); }

    // Stores the type and resolves its definition (loading it on first use).
    void SetType(const char* type);

    // Fills the tree of a read screen file below this root (filled from the
    // first record). A record whose parent index is out of range, its own, or
    // closes a cycle is left out with everything below it.
    void BuildFromScreenFile(const UIScreenFile& file);
    // The same tree straight from a screen file's bytes, without keeping the
    // file's records: how screens load.
    void ReadScreenFile(BinaryReader& reader);
    void ReadScreenRecord(const UIScreenFile& file, uint32_t index);
    void ReadScreenProperties(const UIScreenFile& file, const UIComponentRecord& record);
    void ReadScreenAnimations(const UIScreenFile& file, const UIComponentRecord& record);
    void ReadScreenEvents(const UIComponentRecord& record);

    // The XML form: a "component" or "screen" element and its children.
    // False only when a non-screen element has no type.
    bool ReadXml(const pugi::xml_node& element, uint32_t flag);
    // One "property" element for a property declared with type T.
    template <typename T>
    void ReadTypedPropertyXml(const char* propertyName, const pugi::xml_node& element);

    // Tree links. The parent owns its children.
    ComponentDefinition* AddChild(std::unique_ptr<ComponentDefinition> child) {
        child->parent = this;
        children.push_back(std::move(child));
        return children.back().get();
    }
    ComponentDefinition* AppendChild(std::unique_ptr<ComponentDefinition> child) {
        return AddChild(std::move(child));
    }
    // Takes the node out of its parent and hands it to the caller.
    std::unique_ptr<ComponentDefinition> Unlink();
    ComponentDefinition* GetParent() const { return parent; }

    // Dotted id path, searched among `nodes` and then among children; the
    // last match of each step wins. One leading dot is skipped.
    static ComponentDefinition* FindByPath(const char* path, const ComponentDefinitionList& nodes);
    std::unique_ptr<ComponentDefinition> CloneNode() const;
    std::unique_ptr<ComponentDefinition> CloneTree() const;
    // Copies everything but the links and change indexes; the children the
    // node had are detached and handed back.
    ComponentDefinitionList CopyFrom(const ComponentDefinition& source);

    // Animations: the per-SKU set of a name, the variant for the active SKU
    // (falling back along SKU parents), the variant stored under a SKU name.
    UIAnimationVariants* FindAnimationSet(const AsciiString& name);
    const UIAnimationDefinition* FindAnimation(const AsciiString& name) const;
    UIAnimationDefinition* FindAnimationForSku(const AsciiString& name, const AsciiString& skuName);
    UIAnimationDefinition& EnsureAnimation(const AsciiString& name, const AsciiString& skuName);
    // The set of that name, emptied (made when absent).
    UIAnimationVariants& ResetAnimationSet(const AsciiString& name);
    EventCommandList& ResetEvent(const AsciiString& name);

    // The property entry of that exact name and type, or null.
    SkuValueHolderBase* FindValues(const char* propertyName, uint32_t typeNumber) const;
    template <typename T>
    const SkuValueHolder<T>* FindValues(const char* propertyName) const {
        return static_cast<const SkuValueHolder<T>*>(FindValues(propertyName, PropertyTraits<T>::kType));
    }
    // Replaces the entry of that name and type with the holder.
    void ReplaceValues(const AsciiString& propertyName, std::unique_ptr<SkuValueHolderBase> holder);
    template <typename T>
    SkuValueHolder<T>& SetValue(const char* propertyName, const SkuEntry* sku, const T& value) {
        auto* holder = static_cast<SkuValueHolder<T>*>(FindValues(propertyName, PropertyTraits<T>::kType));
        if (!holder) {
            PropertyEntry& entry = properties.emplace_back(propertyName, std::in_place_type<T>);
            holder = static_cast<SkuValueHolder<T>*>(entry.holder.get());
        }
        holder->Set(sku, value);
        return *holder;
    }

    // The fields filled for every node first; the version, kept by screen
    // nodes only, last.
    AsciiString typeName;
    AsciiString id;
    uint32_t instanceFlag = 0;
    uint32_t definitionFlag = 1;
    int32_t savedChangeIndex = 0;
    int32_t currentChangeIndex = 0;
    bool isScreen = false;
    ComponentDefinition* parent = nullptr;
    ComponentDefinitionList children;
    // Entries of all eight types; a name and a type make the key (exact).
    CachedVector<PropertyEntry> properties;
    CachedVector<std::pair<AsciiString, EventCommandList>> events;
    // Per animation name, one definition per SKU name.
    CachedVector<std::pair<AsciiString, UIAnimationVariants>> animations;
    ComponentTypeDefinition* typeDefinition = nullptr;
    AsciiString version;

private:
    friend class ComponentDefinitionBlock;
    // 1 + the node's place in its block; 0 for a node of its own.
    uint32_t m_blockSlot = 0;
};

// The nodes of one screen file, made in one allocation: the count is known
// before the first is read. The block lives while any node made in it does,
// wherever the node has gone since (another parent, a caller that unlinked
// it); the maker holds one reference of its own until it lets go. Nodes of a
// block are freed on one thread at a time, as definition trees are.
class ComponentDefinitionBlock {
public:
    // Room for `count` nodes, none made yet; the maker's reference is held.
    static ComponentDefinitionBlock* Make(uint32_t count);
    ComponentDefinitionBlock(const ComponentDefinitionBlock&) = delete;
    ComponentDefinitionBlock& operator=(const ComponentDefinitionBlock&) = delete;

    // Makes the node of that place (below the count, made once).
    ComponentDefinition* MakeNode(uint32_t slot);
    // The node made at that place.
    ComponentDefinition* GetNode(uint32_t slot) { return Slots() + slot; }
    // The maker's reference goes: the block is freed here when no node made
    // in it is left.
    void ReleaseMaker() noexcept { Release(); }

private:
    friend class ComponentDefinition;
    explicit ComponentDefinitionBlock(uint32_t count) : m_count(count) {}
    ComponentDefinition* Slots() { return reinterpret_cast<ComponentDefinition*>(this + 1); }
    static ComponentDefinitionBlock* Of(ComponentDefinition* node);
    void Release() noexcept;

    uint32_t m_count;
    uint32_t m_references = 1;
};
// The nodes follow the block's fields directly.
static_assert(sizeof(ComponentDefinitionBlock) % alignof(ComponentDefinition) == 0);

}  // namespace Gantry
