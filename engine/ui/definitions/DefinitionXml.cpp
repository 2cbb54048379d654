// Component type files and the XML form of component trees. Element names
// ignore case; attribute names, "command" and "parameter" match exactly.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

#include "engine/core/io/XmlDocument.h"
#include "engine/core/text/PropertyValueText.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/PropertyTypes.h"
#include "engine/ui/SkuRegistry.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

namespace {

// Two characters match when equal or 32 apart (letter case, loosely).
bool NameIs(const char* name, const char* expected) {
    for (; *name && *expected; ++name, ++expected) {
        const int a = static_cast<unsigned char>(*name), b = static_cast<unsigned char>(*expected);
        // Example: 'C' is 67 and 'c' is 99, so they match.
        if (a != b && a - b != 32 && b - a != 32) return false;
    }
    // True only if both names ended together: "item" against "items" stops with an 's' left over
    // and fails.
    return *name == *expected;
}

// Null means the attribute is missing, while an empty one gives "". Some callers treat the two
// differently, so keep them apart.
const char* DefinitionAttribute(const pugi::xml_node& element, const char* name) {
    const pugi::xml_attribute a = element.attribute(name);
    return a ? a.value() : nullptr;
}

bool DefinitionHasText(const char* text) {
    return text && *text;
}

// Allowed-value matching: strings ignore case, everything else compares as
// stored.
bool ItemEquals(const AsciiString& a, const AsciiString& b) {
    return AsciiString::CompareNoCase(a, b) == 0;
}
bool ItemEquals(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool ItemEquals(const Rotation& a, const Rotation& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool ItemEquals(const Vector2& a, const Vector2& b) {
    return a.x == b.x && a.y == b.y;
}
// Takes the types that have no overload above. For those that do, the plain function is preferred
// over the template.
template <typename T>
bool ItemEquals(const T& a, const T& b) {
    return a == b;
}

// Reads one declared property with its allowed values and aliases. The default comes from the
// "default" attribute, may be replaced by the default font, and gives way to the first allowed
// value when it is not one of them.
template <typename T>
void ReadTypedPropertyDefinition(ComponentTypeDefinition& type, const char* name,
                                 const pugi::xml_node& element) {
    UIManager& ui = UIManager::GetInstance();
    auto definition = std::make_unique<TypedPropertyDefinition<T>>();
    definition->name = name;
    if (const char* category = DefinitionAttribute(element, "category")) definition->category = category;
    if (const char* source = DefinitionAttribute(element, "dropDownSource"))
        definition->dropDownSource = source;
    const char* defaultText = DefinitionAttribute(element, "default");
    if (DefinitionHasText(defaultText)) {
        definition->hasDefault = true;
        ParsePropertyValue(defaultText, definition->defaultValue);
    }
    // Needs dropDownSource, so that attribute is read before this point.
    const bool fontNames = strcasecmp(definition->dropDownSource.CStr(), "fontnames") == 0;
    // Only a string property can hold the font names; for other types this block must not be
    // compiled, as the assignments would not fit.
    if constexpr (std::is_same_v<T, AsciiString>) {
        if (fontNames) {
            definition->items = ui.GetFontNames();
            if (!ui.GetDefaultFontPath().IsEmpty()) {
                definition->hasDefault = true;
                definition->defaultValue = ui.GetDefaultFontPath();
            }
        }
    }
    // The default font counts as matched from the start, since it is a path and need not appear
    // among the font names. Otherwise the first name would replace it below.
    bool defaultMatched = fontNames && definition->hasDefault;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !*child.name()) continue;
        if (NameIs(child.name(), "item")) {
            const char* text = child.child_value();
            if (!DefinitionHasText(text)) continue;
            T value;
            ParsePropertyValue(text, value);
            definition->items.push_back(value);
            // Compares the raw texts, ignoring case, before any parsing: default "Red" is matched
            // by an item "red".
            if (definition->hasDefault && defaultText && strcasecmp(text, defaultText) == 0)
                defaultMatched = true;
        } else if (NameIs(child.name(), "alias")) {
            const char* target = DefinitionAttribute(child, "target");
            if (!DefinitionHasText(target)) continue;
            PropertyAlias alias;
            // Splits at the last dot: "Panel.Title.text" gives the component path "Panel.Title"
            // and the property "text". Without a dot the path stays empty and the whole target is
            // the property name.
            if (const char* dot = std::strrchr(target, '.')) {
                alias.componentPath = AsciiString(target, static_cast<uint32_t>(dot - target));
                alias.propertyName = dot + 1;
            } else {
                alias.propertyName = target;
            }
            definition->aliases.push_back(std::move(alias));
        }
    }
    // With items "red" and "green", a default of "blue" or no default at all becomes "red".
    // Without items the default stays as read.
    if (!defaultMatched && !definition->items.empty()) {
        definition->hasDefault = true;
        definition->defaultValue = definition->items.front();
    }
    type.propertyDefinitions.push_back(std::move(definition));
}

void ReadPropertyDefinition(ComponentTypeDefinition& type, const pugi::xml_node& element) {
    const char* name = DefinitionAttribute(element, "name");
    // The id is a field of the node and not a typed property; ComponentDefinition::ReadXml handles
    // it on its own, so it is not declared here.
    if (!DefinitionHasText(name) || strcasecmp(name, "id") == 0) return;
    const char* typeText = DefinitionAttribute(element, "type");
    if (!DefinitionHasText(typeText)) return;
    // Turns the type known only at run time into the template argument T of the reader.
    ForPropertyType(ParsePropertyTypeName(typeText),
                    [&]<typename T>() { ReadTypedPropertyDefinition<T>(type, name, element); });
}

// A signed decimal after blanks and tabs, kept in 32 bits.
int32_t ParseChangeIndex(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    // Parsed wide and then wrapped to 32 bits, so "4294967295" becomes -1 instead of being
    // clamped. Text without a number gives 0.
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(text, nullptr, 10)));
}

// Reads one animation element into a fresh variant of the set.
void ReadAnimationVariant(ComponentDefinition& node, UIAnimationVariants& set, const AsciiString& name,
                          const char* skuName, const pugi::xml_node& element) {
    // Keeps one variant per SKU: a later element replaces the earlier one and goes to the back.
    // The loop must stop after the erase, which invalidates the iterator.
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (AsciiString::Compare(it->skuName, AsciiString(skuName)) == 0) {
            set.erase(it);
            break;
        }
    }
    set.emplace_back(node.typeDefinition);
    UIAnimationDefinition& definition = set.back();
    definition.name = name;
    definition.skuName = skuName;
    UiAnimationLoader(definition, element);
}

}  // namespace

ComponentTypeDefinition::ComponentTypeDefinition(const AsciiString& typeName) : name(typeName) {}

ComponentTypeDefinition::~ComponentTypeDefinition() = default;

// Lists the properties with at least one alias into a child component. The list is rebuilt only
// when the number of property definitions differs from the last build, so swapping a definition
// without changing the count would leave old pointers in it.
const std::vector<const PropertyDefinition*>& ComponentTypeDefinition::GetSubComponentAliasDefinitions()
    const {
    if (subComponentAliasesFor_ == propertyDefinitions.size()) return subComponentAliases_;
    subComponentAliases_.clear();
    // Goes backwards, so properties declared later come first in the list.
    for (auto it = propertyDefinitions.rbegin(); it != propertyDefinitions.rend(); ++it)
        for (const PropertyAlias& alias : (*it)->aliases)
            if (!alias.componentPath.IsEmpty()) {
                subComponentAliases_.push_back(it->get());
                // One such alias is enough; going on would list the property twice.
                break;
            }
    subComponentAliasesFor_ = propertyDefinitions.size();
    return subComponentAliases_;
}

// Reads the type's file from the components folder. The whole path is put in lower case, folder
// included, so "ComponentText" is read from "componenttext.xml".
void ComponentTypeDefinition::Load() {
    AsciiString path = UIManager::GetInstance().GetComponentsFolder();
    path.Append(name).Append(".xml");
    std::string lowered(path.CStr(), path.Length());
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Stays set while the file is read, which includes loading the base type from within ReadXml.
    loading = true;
    XmlDocument document;
    if (document.LoadFile(lowered.c_str())) ReadXml(document.document_element());
    loading = false;
    // Set even when the file could not be read, so it means that loading was tried and not that
    // definitions were found.
    loaded = true;
}

void ComponentTypeDefinition::ReadXml(const pugi::xml_node& root) {
    if (!root || !NameIs(root.name(), "componentDefinition")) return;
    const char* base = DefinitionAttribute(root, "baseDefinition");
    if (DefinitionHasText(base)) {
        // The base is set before any child element is read, so the component nodes below are read
        // with it in place.
        baseDefinition = UIManager::GetInstance().LoadBaseDefinition(*this, base);
        UIManager::GetInstance().NoteTypeChainChanged();
    }
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !*child.name()) continue;
        if (NameIs(child.name(), "propertyDefinition")) {
            ReadPropertyDefinition(*this, child);
        } else if (NameIs(child.name(), "component")) {
            defaultComponents.push_back(std::make_unique<ComponentDefinition>());
            // The flag is stored in the node and passed on to every component nested in it: 1 for
            // default components, 0 for the editor prefabs below.
            defaultComponents.back()->ReadXml(child, 1);
        } else if (NameIs(child.name(), "editorPrefabs")) {
            for (pugi::xml_node prefab = child.first_child(); prefab; prefab = prefab.next_sibling()) {
                if (prefab.type() != pugi::node_element || !NameIs(prefab.name(), "component")) continue;
                editorPrefabs.push_back(std::make_unique<ComponentDefinition>());
                editorPrefabs.back()->ReadXml(prefab, 0);
            }
        }
    }
}

// Collects the values of one property in a fresh holder: the "value" attribute for the base SKU,
// then one value per child element for the SKU it names. The holder replaces the node's earlier
// values as a whole, so values from a previous read are not merged in.
template <typename T>
void ComponentDefinition::ReadTypedPropertyXml(const char* propertyName, const pugi::xml_node& element) {
    UIManager& ui = UIManager::GetInstance();
    auto holder = std::make_unique<SkuValueHolder<T>>();
    const char* value = DefinitionAttribute(element, "value");
    // An empty value counts as none here, so no base SKU value is stored.
    if (DefinitionHasText(value)) {
        T parsed;
        ParsePropertyValue(value, parsed);
        holder->Set(ui.GetBaseSku(), parsed);
    }
    const TypedPropertyDefinition<T>* declared = nullptr;
    if (const PropertyDefinition* d = FindPropertyDefinition(typeDefinition, propertyName))
        if (d->type == PropertyTraits<T>::kType) declared = static_cast<const TypedPropertyDefinition<T>*>(d);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const char* sku = DefinitionAttribute(child, "sku");
        const char* v = DefinitionAttribute(child, "value");
        // A child with no value or no SKU name ends the reading of this property. A leading '~' or
        // an unknown SKU, checked next, skips just that child. An empty value is still parsed.
        if (!v || !DefinitionHasText(sku)) break;
        if (v[0] == '~' || !ui.GetSkus().Exists(sku)) continue;
        T x;
        ParsePropertyValue(v, x);
        if (declared && !declared->items.empty()) {
            // A value that is not allowed becomes the first item, not the nearest: with 10, 20 and
            // 30, 20 stays and 25 becomes 10. For strings, a match also takes over the item's
            // letter case. The base SKU value above does not pass through this.
            size_t snapped = 0;
            for (size_t i = 0; i < declared->items.size(); ++i) {
                if (ItemEquals(static_cast<T>(declared->items[i]), x)) {
                    snapped = i;
                    break;
                }
            }
            x = declared->items[snapped];
        }
        holder->Set(ui.FindSku(sku), x);
    }
    // With nothing read, the values the node already has are kept.
    if (holder->HasNoSkuValues()) return;
    ReplaceValues(AsciiString(propertyName), std::move(holder));
}

// Fills the node and, by recursion, its children. The type is settled first because properties are
// looked up in it and animations are built with it. False means the type is missing, and then only
// the flag has been set.
bool ComponentDefinition::ReadXml(const pugi::xml_node& element, uint32_t flag) {
    instanceFlag = flag;
    if (!isScreen && !NameIs(element.name(), "screen")) {
        const char* type = DefinitionAttribute(element, "type");
        if (!DefinitionHasText(type)) return false;
        SetType(type);
    } else {
        SetType("ComponentScreen");
    }
    // SetType has just worked out isScreen afresh, so a "component" element of type
    // "ComponentScreen" gets a version too.
    if (isScreen) {
        const char* text = DefinitionAttribute(element, "version");
        version = text ? text : "";
    }
    savedChangeIndex = currentChangeIndex = 0;
    const char* change = DefinitionAttribute(element, "FileChangeIdx");
    // Both indices start equal, with 0 for a missing attribute.
    if (DefinitionHasText(change)) savedChangeIndex = currentChangeIndex = ParseChangeIndex(change);
    const char* idText = DefinitionAttribute(element, "Id");
    if (DefinitionHasText(idText)) id = idText;

    UIManager& ui = UIManager::GetInstance();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !*child.name()) continue;
        const char* name = child.name();
        if (NameIs(name, "component") || NameIs(name, "screen")) {
            // The child joins the tree before it is read and its result is ignored, so a child
            // without a type stays in the tree.
            AppendChild(std::make_unique<ComponentDefinition>())->ReadXml(child, flag);
        } else if (NameIs(name, "property")) {
            const char* propertyName = DefinitionAttribute(child, "name");
            // A property without a name ends the reading of this node: elements after it are not
            // read, yet the result is still true.
            if (!DefinitionHasText(propertyName)) return true;
            // An id given as a property overrides the "Id" attribute, and without a value it
            // clears the id.
            if (strcasecmp(propertyName, "id") == 0) {
                const char* v = DefinitionAttribute(child, "value");
                id = v ? v : "";
                continue;
            }
            const PropertyDefinition* declared =
                typeDefinition ? FindPropertyDefinition(typeDefinition, propertyName) : nullptr;
            // Values are kept only for declared properties, since the declaration decides which
            // type the text is parsed as. A node without a type definition therefore keeps none.
            if (!declared) continue;
            ForPropertyType(declared->type,
                            [&]<typename T>() { ReadTypedPropertyXml<T>(propertyName, child); });
        } else if (NameIs(name, "animation")) {
            const char* text = DefinitionAttribute(child, "name");
            const AsciiString animationName(text ? text : "");
            // Empties the whole set, SKU variants included, so of several elements with the same
            // animation name the last one counts.
            UIAnimationVariants& set = ResetAnimationSet(animationName);
            ReadAnimationVariant(*this, set, animationName, ui.GetSettings().baseSku.CStr(), child);
        } else if (NameIs(name, "skuAnims")) {
            const char* text = DefinitionAttribute(child, "name");
            const AsciiString animationName(text ? text : "");
            // Reset once before the loop, so that the variants of all its SKUs gather in the same
            // set.
            UIAnimationVariants& set = ResetAnimationSet(animationName);
            for (pugi::xml_node sku = child.first_child(); sku; sku = sku.next_sibling()) {
                if (sku.type() != pugi::node_element || !NameIs(sku.name(), "sku")) continue;
                const char* skuName = DefinitionAttribute(sku, "name");
                // Entries for unknown SKUs are skipped, as are those with a "reference" attribute,
                // whatever its value.
                if (!skuName || !ui.GetSkus().Exists(skuName) || sku.attribute("reference")) continue;
                ReadAnimationVariant(*this, set, animationName, skuName, sku);
            }
        } else if (NameIs(name, "event")) {
            const char* text = DefinitionAttribute(child, "name");
            // A second event of the same name replaces the commands of the first.
            EventCommandList& commands = ResetEvent(AsciiString(text ? text : ""));
            for (pugi::xml_node c = child.child("command"); c; c = c.next_sibling("command")) {
                EventCommand command;
                const char* commandName = DefinitionAttribute(c, "name");
                command.name = commandName ? commandName : "";
                for (pugi::xml_node p = c.child("parameter"); p; p = p.next_sibling("parameter")) {
                    const char* v = DefinitionAttribute(p, "value");
                    // A parameter without a value is stored as an empty string, so the ones after
                    // it keep their positions.
                    command.parameters.emplace_back(v ? v : "");
                }
                commands.push_back(std::move(command));
            }
        }
    }
    return true;
}

}  // namespace Gantry
