/*
 * Turns a property entry of a definition into a value on a live component, and answers what a type
 * definition declares. Applying goes by the entry's type number to typed code, which looks for a
 * value along the active SKU's parent chain and, if the caller allows it, falls back on the
 * declared default. That default comes from the nearest matching definition or from the
 * sub-component types its aliases name. Both searches are bounded, since parents and aliases may
 * form loops.
 */
#include "engine/ui/PropertyTypes.h"

#include <strings.h>

#include <cstring>

#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

// The index is the type number less one: "bool" at 0 is type 1, "colour" at 7 is type 8. Both
// tables must keep this order, as naming and parsing go by position alone.
const char* const kTypeNames[] = {"bool",  "string",   "vector3", "vector2",
                                  "float", "rotation", "int",     "colour"};
const char* const kAltTypeNames[] = {"UIPT_bool",  "UIPT_string",   "UIPT_vector3", "UIPT_vector2",
                                     "UIPT_float", "UIPT_rotation", "UIPT_int",     "UIPT_colour"};

// Aliases may point at types whose aliases point back; a bad definition file
// must not recurse without end.
constexpr int kMaxAliasDepth = 16;

// Only the nearest definition of the name counts: if it has neither a default nor an alias that
// yields one, an inherited definition of the same name is not tried. A definition of another type
// gives T's own default with found false.
template <typename T>
T DeclaredDefault(const ComponentTypeDefinition* definition, const char* name, bool& found, int depth) {
    found = false;
    const PropertyDefinition* match = FindPropertyDefinition(definition, name);
    if (!match || match->type != PropertyTraits<T>::kType) return PropertyTraits<T>::Default();
    if (match->hasDefault) {
        found = true;
        return static_cast<const TypedPropertyDefinition<T>*>(match)->defaultValue;
    }
    // The depth starts at 0, so aliases are followed from depths 0 to 15; at 16 a definition can
    // still give its own default but leads no further.
    if (depth >= kMaxAliasDepth) return PropertyTraits<T>::Default();
    for (const PropertyAlias& alias : match->aliases) {
        if (alias.componentPath.IsEmpty()) continue;
        const ComponentTypeDefinition* sub = definition->FindSubComponentType(alias.componentPath.CStr());
        if (!sub) continue;
        bool subFound = false;
        T value = DeclaredDefault<T>(sub, alias.propertyName.CStr(), subFound, depth + 1);
        if (subFound) {
            found = true;
            return value;
        }
    }
    return PropertyTraits<T>::Default();
}

template <typename T>
void ApplyTyped(Component& component, const AsciiString& name, const SkuValueHolder<T>& entry,
                bool useDefaults) {
    const T* value = GetEntryValue(entry);
    // Declared outside the branch because value may point to it until the property is set.
    T fallback;
    if (!value) {
        if (!useDefaults) return;
        bool found = false;
        fallback = GetDeclaredDefault<T>(component.GetTypeDefinition(), name.CStr(), found);
        value = &fallback;
    }
    // A property the component has is set at once; anything else only when
    // the component knows the name at all (declared, or of another type).
    if (BindableProperty<T>* property = component.FindProperty<T>(name)) {
        property->SetValue(*value);
        return;
    }
    if (component.GetPropertyType(name.CStr()) == kPropertyTypeNone) return;
    component.SetProperty<T>(name.CStr(), *value);
}

}  // namespace

const char* GetPropertyTypeName(uint32_t type) {
    return (type >= 1 && type <= 8) ? kTypeNames[type - 1] : "Invalid";
}

uint32_t ParsePropertyTypeName(const char* text) {
    if (!text) return kPropertyTypeNone;
    for (uint32_t i = 0; i < 8; ++i)
        if (std::strcmp(text, kTypeNames[i]) == 0 || std::strcmp(text, kAltTypeNames[i]) == 0) return i + 1;
    return kPropertyTypeNone;
}

uint32_t NextPropertyType(uint32_t type) {
    return (type >= 1 && type <= 7) ? type + 1 : kPropertyTypeNone;
}

// Walking backwards lets a later definition of a name hide an earlier one, and a type hide its
// bases. The holder is written only on a match.
const PropertyDefinition* FindPropertyDefinition(const ComponentTypeDefinition* definition, const char* name,
                                                 const ComponentTypeDefinition** holder) {
    if (!name) return nullptr;
    const size_t length = std::strlen(name);
    const uint32_t hash = HashNameN(name, length);
    for (const ComponentTypeDefinition* d = definition; d; d = d->baseDefinition) {
        for (auto it = d->propertyDefinitions.rbegin(); it != d->propertyDefinitions.rend(); ++it) {
            if ((*it)->name.EqualsNoCase(name, length, hash)) {
                if (holder) *holder = d;
                return it->get();
            }
        }
    }
    return nullptr;
}

ComponentTypeDefinition* ComponentTypeDefinition::FindSubComponentType(const char* path) const {
    if (!path) return nullptr;
    for (const ComponentTypeDefinition* d = this; d; d = d->baseDefinition)
        if (const ComponentDefinition* node = ComponentDefinition::FindByPath(path, d->defaultComponents))
            return node->typeDefinition;
    return nullptr;
}

template <typename T>
T GetDeclaredDefault(const ComponentTypeDefinition* definition, const char* name, bool& found) {
    return DeclaredDefault<T>(definition, name, found, 0);
}

template <typename T>
const T* GetEntryValue(const SkuValueHolder<T>& entry) {
    UIManager& ui = UIManager::GetInstance();
    const SkuEntry* placeholder = ui.GetPlaceholderSku();
    const SkuEntry* sku = ui.GetActiveSku();
    int guard = 0;
    // For a chain A, B, "~default" the entry is asked for each in turn and the first value wins. A
    // chain that ends in a null parent gives null without asking the placeholder, and the count of
    // 64 ends a loop such as A to B to A.
    while (sku && guard++ < 64) {
        if (const T* value = entry.Find(sku)) return value;
        if (sku == placeholder) return nullptr;
        // A SKU that is its own parent (the game's one SKU) would be asked
        // again without end: it falls back on the placeholder instead.
        sku = sku->parent != sku ? sku->parent : placeholder;
    }
    return nullptr;
}

#define GANTRY_PROPERTY_TYPES(X) \
    X(bool) X(AsciiString) X(Vector3) X(Vector2) X(float) X(Rotation) X(int32_t) X(Colour)
#define GANTRY_INSTANTIATE(T)                                                             \
    template T GetDeclaredDefault<T>(const ComponentTypeDefinition*, const char*, bool&); \
    template const T* GetEntryValue<T>(const SkuValueHolder<T>&);
// The templates are defined in this source file, so callers elsewhere can link only against the
// eight types instantiated here.
GANTRY_PROPERTY_TYPES(GANTRY_INSTANTIATE)
#undef GANTRY_INSTANTIATE

void ApplyPropertyDefinition(Component& component, const char* name, const SkuValueHolderBase& entry,
                             bool useDefaults) {
    ApplyPropertyDefinition(component, AsciiString(name), entry, useDefaults);
}

void ApplyPropertyDefinition(Component& component, const AsciiString& name, const SkuValueHolderBase& entry,
                             bool useDefaults) {
    // Holders have no virtual table, so the type number picks the cast; an unknown number changes
    // nothing.
    switch (entry.GetTypeNumber()) {
#define GANTRY_APPLY(T)                                                                            \
    case PropertyTraits<T>::kType:                                                                 \
        ApplyTyped<T>(component, name, static_cast<const SkuValueHolder<T>&>(entry), useDefaults); \
        break;
        GANTRY_PROPERTY_TYPES(GANTRY_APPLY)
#undef GANTRY_APPLY
        default:
            break;
    }
}

}  // namespace Gantry
