// The definition side components are built from: type definitions with their
// declared properties, and definition nodes with per-SKU property values and
// the commands attached to events. The loaders fill these records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/AsciiString.h"
#include "engine/ui/EventCommand.h"
#include "engine/ui/SkuValueHolder.h"
#include "engine/ui/animation/UIAnimationDefinition.h"

namespace Gantry {

struct PropertyAlias {
    AsciiString componentPath;
    AsciiString propertyName;
};

struct PropertyDefinition {
    AsciiString name;
    uint32_t type = kPropertyTypeNone;
    bool hasDefault = false;
    AsciiString defaultText;  // the default in its text form
    std::vector<PropertyAlias> aliases;
};

class ComponentTypeDefinition;
class UIScreenFile;
struct UIComponentRecord;

struct SubComponentType {
    AsciiString path;
    ComponentTypeDefinition* type = nullptr;
};

class ComponentTypeDefinition {
public:
    explicit ComponentTypeDefinition(const AsciiString& typeName) : name(typeName) {}

    // The type of a named sub-component of this type or of its bases.
    ComponentTypeDefinition* FindSubComponentType(const char* path) const;

    AsciiString name;
    AsciiString baseTypeName;
    ComponentTypeDefinition* base = nullptr;
    bool loaded = false;
    std::vector<PropertyDefinition> properties;
    std::vector<SubComponentType> subComponents;
};

struct PropertyEntry {
    AsciiString name;
    std::unique_ptr<SkuValueHolderBase> holder;
};

class ComponentDefinition {
public:
    ComponentDefinition() = default;
    ComponentDefinition(const ComponentDefinition&) = delete;
    ComponentDefinition& operator=(const ComponentDefinition&) = delete;

    // Fills the tree of a read screen file below this root (filled from the
    // first record). A record whose parent index is out of range, its own, or
    // closes a cycle is left out with everything below it.
    void BuildFromScreenFile(const UIScreenFile& file);
    void ReadScreenRecord(const UIScreenFile& file, uint32_t index);
    void ReadScreenProperties(const UIScreenFile& file, const UIComponentRecord& record);
    void ReadScreenAnimations(const UIScreenFile& file, const UIComponentRecord& record);
    void ReadScreenEvents(const UIComponentRecord& record);

    ComponentDefinition* AddChild(std::unique_ptr<ComponentDefinition> child) {
        child->parent = this;
        children.push_back(std::move(child));
        return children.back().get();
    }
    template <typename T>
    SkuValueHolder<T>& SetValue(const char* propertyName, const SkuEntry* sku, const T& value) {
        for (PropertyEntry& entry : properties) {
            if (entry.holder->GetTypeNumber() == PropertyTraits<T>::kType &&
                entry.name.EqualsNoCase(propertyName, std::strlen(propertyName),
                                        HashNameN(propertyName, std::strlen(propertyName)))) {
                auto& holder = static_cast<SkuValueHolder<T>&>(*entry.holder);
                holder.Set(sku, value);
                return holder;
            }
        }
        auto* holder = new SkuValueHolder<T>();
        holder->Set(sku, value);
        properties.push_back({propertyName, std::unique_ptr<SkuValueHolderBase>(holder)});
        return *holder;
    }

    AsciiString typeName;
    AsciiString id;
    int32_t instanceFlag = 0;
    int32_t definitionFlag = 0;
    bool isScreen = false;
    ComponentDefinition* parent = nullptr;
    std::vector<std::unique_ptr<ComponentDefinition>> children;
    std::vector<PropertyEntry> properties;
    std::vector<std::pair<AsciiString, std::vector<EventCommand>>> events;
    // Per animation name, one definition per SKU name.
    std::vector<std::pair<AsciiString, std::vector<UIAnimationDefinition>>> animations;
    AsciiString version;
    ComponentTypeDefinition* typeDefinition = nullptr;
};

}  // namespace Gantry
