// Property type names, and what type definitions and definition nodes say
// about a component's properties.
#pragma once

#include <cstdint>

#include "engine/core/text/PropertyValueText.h"
#include "engine/ui/ComponentDefinition.h"

namespace Gantry {

class Component;

const char* GetPropertyTypeName(uint32_t type);    // "Invalid" outside 1..8
uint32_t ParsePropertyTypeName(const char* text);  // 255 for anything else
uint32_t NextPropertyType(uint32_t type);          // 255 after 8

// Searches the definition and then its bases, each from its last property
// definition to its first; names ignore case.
const PropertyDefinition* FindPropertyDefinition(const ComponentTypeDefinition* definition, const char* name,
                                                 const ComponentTypeDefinition** holder = nullptr);

// The declared default, following aliases into sub-component types.
template <typename T>
T GetDeclaredDefault(const ComponentTypeDefinition* definition, const char* name, bool& found);

// The value of an entry for the active SKU, falling back along the SKU parents
// to "~default". Null when no SKU on the way has one.
template <typename T>
const T* GetEntryValue(const SkuValueHolder<T>& entry);

void ApplyPropertyDefinition(Component& component, const char* name, const SkuValueHolderBase& entry,
                             bool useDefaults);
void ApplyPropertyDefinition(Component& component, const AsciiString& name, const SkuValueHolderBase& entry,
                             bool useDefaults);

}  // namespace Gantry
