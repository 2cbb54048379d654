// Screen-file records to definition nodes, from a whole record tree or one
// component at a time as a screen loads: values and animation variants of
// SKUs the UI does not know are dropped; indexes from the file are checked,
// since a damaged file must not reach outside its lists.
#include "engine/ui/ComponentDefinition.h"

#include <optional>
#include <tuple>
#include <utility>

#include "engine/ui/UIManager.h"
#include "engine/ui/definitions/UIScreenFile.h"

namespace Gantry {

namespace {

constexpr std::string_view kScreenNodeTypeName = "ComponentScreen";

bool SameDefinitionName(const AsciiString& a, const AsciiString& b) {
    return a.View() == b.View();
}
bool SameDefinitionName(const AsciiString& a, std::string_view b) {
    return a.View() == b;
}

// What a file's SKU and type indexes resolve to, looked up once per file
// rather than once per value: the UI's tables do not change while a screen
// is read.
class ScreenLookup {
public:
    explicit ScreenLookup(const UIScreenFile& file) : m_file(file) {
        UIManager& ui = UIManager::GetInstance();
        m_skus.reserve(file.skuNames.size());
        // An unknown name, and an empty one, give no entry.
        for (const AsciiString& name : file.skuNames)
            m_skus.push_back(name.IsEmpty() ? nullptr : ui.FindSku(name.CStr()));
        m_types.assign(file.typeNames.size(), nullptr);
        m_typesResolved.assign(file.typeNames.size(), false);
        m_screenTypes.reserve(file.typeNames.size());
        for (const AsciiString& name : file.typeNames) m_screenTypes.push_back(name == kScreenNodeTypeName);
    }

    // Null for an index outside the SKU list.
    const SkuEntry* GetSku(uint32_t index) const { return index < m_skus.size() ? m_skus[index] : nullptr; }
    const AsciiString& GetSkuName(uint32_t index) const {
        return index < m_file.skuNames.size() ? m_file.skuNames[index] : AsciiString::EmptyString;
    }
    // The definition of a type, loaded on first use.
    ComponentTypeDefinition* GetType(size_t index) {
        if (!m_typesResolved[index]) {
            const AsciiString& name = m_file.typeNames[index];
            m_types[index] =
                name.IsEmpty() ? nullptr : UIManager::GetInstance().GetComponentTypeDefinition(name.CStr());
            m_typesResolved[index] = true;
        }
        return m_types[index];
    }
    // Whether the type names the screen node's type (the index is in range).
    bool IsScreenType(size_t index) const { return m_screenTypes[index] != 0; }

private:
    const UIScreenFile& m_file;
    std::vector<const SkuEntry*> m_skus;
    std::vector<ComponentTypeDefinition*> m_types;
    std::vector<bool> m_typesResolved;
    std::vector<uint8_t> m_screenTypes;
};

// The entry of that name and type, reset to a fresh empty holder (an earlier
// entry of the same name loses its values).
template <typename T>
SkuValueHolder<T>& ResetEntry(ComponentDefinition& node, std::string_view name) {
    for (PropertyEntry& entry : node.properties) {
        if (entry.holder->GetTypeNumber() == PropertyTraits<T>::kType && SameDefinitionName(entry.name, name))
            return entry.holder.Reset<T>();
    }
    // Made in place: no entry to move and destroy.
    PropertyEntry& entry = node.properties.emplace_back(name, std::in_place_type<T>);
    return static_cast<SkuValueHolder<T>&>(*entry.holder);
}

template <typename T, typename R>
void CopyProperty(ComponentDefinition& node, const ScreenLookup& lookup, const UIPropertyRecord<R>& record) {
    if (record.skuValues.empty()) return;
    SkuValueHolder<T>& holder = ResetEntry<T>(node, record.name.View());
    for (const UISkuValueRecord<R>& v : record.skuValues) {
        const SkuEntry* entry = lookup.GetSku(v.skuIndex);
        if (entry) ConvertScreenValue(v.value, holder.ValueFor(entry));
    }
}

template <typename T, typename R>
void CopyProperties(ComponentDefinition& node, const ScreenLookup& lookup,
                    const UIPropertyListRecord<R>& list) {
    for (const UIPropertyRecord<R>& record : list.properties) CopyProperty<T>(node, lookup, record);
}

template <typename R>
size_t CountProperties(const UIPropertyListRecord<R>& list) {
    return list.properties.size();
}

void ReadProperties(ComponentDefinition& node, const ScreenLookup& lookup, const UIComponentRecord& record) {
    node.properties.reserve(
        node.properties.size() + CountProperties(record.boolProperties) +
        CountProperties(record.stringProperties) + CountProperties(record.vector3Properties) +
        CountProperties(record.vector2Properties) + CountProperties(record.floatProperties) +
        CountProperties(record.rotationProperties) + CountProperties(record.intProperties) +
        CountProperties(record.colourProperties));
    CopyProperties<bool>(node, lookup, record.boolProperties);
    CopyProperties<AsciiString>(node, lookup, record.stringProperties);
    CopyProperties<Vector3>(node, lookup, record.vector3Properties);
    CopyProperties<Vector2>(node, lookup, record.vector2Properties);
    CopyProperties<float>(node, lookup, record.floatProperties);
    CopyProperties<Rotation>(node, lookup, record.rotationProperties);
    CopyProperties<int32_t>(node, lookup, record.intProperties);
    CopyProperties<Colour>(node, lookup, record.colourProperties);
}

// The set of that name, emptied (a later set of a name replaces the earlier).
std::pair<AsciiString, UIAnimationVariants>& ResetAnimationSet(ComponentDefinition& node, std::string_view name) {
    std::pair<AsciiString, UIAnimationVariants>* set = nullptr;
    for (auto& entry : node.animations) {
        if (SameDefinitionName(entry.first, name)) set = &entry;
    }
    if (!set) {
        // The name made in place: no string to move and destroy.
        set = &node.animations.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                                            std::forward_as_tuple());
    }
    set->second.clear();
    return *set;
}

// A fresh variant of the set for that SKU, or null for a SKU the UI does not
// know. A later variant of the same SKU starts over in the earlier one's
// place; a new one is made where it will stay.
UIAnimationDefinition* FreshVariant(ComponentDefinition& node, const ScreenLookup& lookup,
                                    std::pair<AsciiString, UIAnimationVariants>& set, uint32_t skuIndex) {
    if (!lookup.GetSku(skuIndex)) return nullptr;
    const AsciiString& sku = lookup.GetSkuName(skuIndex);
    UIAnimationDefinition* target = nullptr;
    for (UIAnimationDefinition& d : set.second) {
        if (SameDefinitionName(d.skuName, sku)) {
            d = UIAnimationDefinition(node.typeDefinition);
            target = &d;
            break;
        }
    }
    if (!target) target = &set.second.emplace_back(node.typeDefinition);
    target->name = set.first;
    target->skuName = sku;
    return target;
}

// The command list of the event of that name, emptied.
EventCommandList& ResetEvent(ComponentDefinition& node, std::string_view name) {
    EventCommandList* commands = nullptr;
    for (auto& [existing, list] : node.events) {
        if (SameDefinitionName(existing, name)) commands = &list;
    }
    if (!commands) {
        commands = &node.events.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                                             std::forward_as_tuple())
                        .second;
    }
    commands->clear();
    return *commands;
}

void ReadAnimations(ComponentDefinition& node, const ScreenLookup& lookup, const UIComponentRecord& record) {
    for (const UIAnimationSetRecord& set : record.animations) {
        auto& entry = ResetAnimationSet(node, set.name.View());
        for (const UIAnimationRecord& a : set.variants) {
            if (UIAnimationDefinition* target = FreshVariant(node, lookup, entry, a.skuIndex))
                target->ReadScreenRecord(a);
        }
    }
}

void ReadEvents(ComponentDefinition& node, const UIComponentRecord& record) {
    for (const UIEventRecord& e : record.events) AppendScreenCommands(e.commands, ResetEvent(node, e.name.View()));
}

// The component's own fields: flags, type, id.
void ReadFields(ComponentDefinition& node, ScreenLookup& lookup, const UIScreenFile& file,
                const UIComponentRecord& record) {
    node.instanceFlag = record.flags;
    // A type index outside the list gives the empty type.
    const int32_t t = record.typeIndex;
    const bool known = t >= 0 && static_cast<size_t>(t) < file.typeNames.size();
    if (known) [[likely]] {
        const size_t type = static_cast<size_t>(t);
        node.typeName = file.typeNames[type];
        node.isScreen = lookup.IsScreenType(type);
        node.typeDefinition = lookup.GetType(type);
    } else {
        node.typeName = AsciiString();
        node.isScreen = false;
        node.typeDefinition = nullptr;
    }
    if (node.isScreen) node.version = file.versionText.View();
    if (record.id.GetLength() != 0) node.id = record.id.View();
}

void ReadRecord(ComponentDefinition& node, ScreenLookup& lookup, const UIScreenFile& file, uint32_t index) {
    if (index >= file.components.size()) return;
    const UIComponentRecord& record = *file.components[index];
    ReadFields(node, lookup, file, record);
    ReadProperties(node, lookup, record);
    ReadAnimations(node, lookup, record);
    ReadEvents(node, record);
}

// Whether node i appears among its own ancestors. A chain that never comes
// back to i (it ends, or cycles elsewhere) is not i's cycle.
bool ClosesCycle(const std::vector<int32_t>& parents, size_t i) {
    const size_t n = parents.size();
    int64_t j = parents[i];
    for (size_t steps = 0; steps <= n && j >= 0 && static_cast<size_t>(j) < n; ++steps) {
        if (static_cast<size_t>(j) == i) return true;
        j = parents[static_cast<size_t>(j)];
    }
    return false;
}

// Whether the chain of parents from node i leaves the list (an index out of
// range) before n steps, that is without repeating a node.
bool ChainEnds(const std::vector<int32_t>& parents, size_t i) {
    const size_t n = parents.size();
    int64_t j = static_cast<int64_t>(i);
    for (size_t steps = 0; steps <= n; ++steps) {
        if (j < 0 || static_cast<size_t>(j) >= n) return true;
        j = parents[static_cast<size_t>(j)];
    }
    return false;
}

// Hangs the nodes read below their parents. Node 0 is the root, which
// stays the root whatever its record says (its parent index still counts
// in finding cycles). A node whose parent index is out of
// range, its own, or closes a cycle is freed here with whatever hangs below
// it.
void LinkNodes(std::vector<std::unique_ptr<ComponentDefinition>>& owned, const std::vector<ComponentDefinition*>& nodes,
               const std::vector<int32_t>& parents) {
    const size_t n = nodes.size();
    std::vector<uint32_t> childCounts(n, 0);
    // Whether a node's chain of parents is known to end (leave the list)
    // without coming back to any node: then no node whose parent it is closes
    // a cycle. Files list parents before their children, so for nearly every
    // node this is known from its parent's entry, without walking the chain.
    std::vector<uint8_t> chainEnds(n, 0);
    chainEnds[0] = ChainEnds(parents, 0);
    for (size_t i = 1; i < n; ++i) {
        const int32_t p = parents[i];
        if (p < 0 || static_cast<size_t>(p) >= n) {
            owned[i]->parent = nullptr;
            chainEnds[i] = 1;
            continue;
        }
        if (static_cast<size_t>(p) == i) {
            owned[i]->parent = nullptr;
            continue;
        }
        const size_t pi = static_cast<size_t>(p);
        if (pi < i && chainEnds[pi]) {
            chainEnds[i] = 1;
        } else if (ClosesCycle(parents, i)) {
            owned[i]->parent = nullptr;
            continue;
        }
        ++childCounts[pi];
        owned[i]->parent = nodes[pi];
    }
    for (size_t i = 0; i < n; ++i)
        if (childCounts[i] != 0) nodes[i]->children.reserve(nodes[i]->children.size() + childCounts[i]);
    for (size_t i = 1; i < n; ++i) {
        ComponentDefinition* parentNode = owned[i]->parent;
        if (parentNode) parentNode->AddChild(std::move(owned[i]));
    }
}

// Definitions straight from the file's bytes, one component at a time.
class DefinitionSink final : public ScreenComponentSink {
public:
    explicit DefinitionSink(ComponentDefinition& root) : m_root(root) {}

    void BeginComponents(const UIScreenFile& file, uint32_t count) override {
        if (count == 0) return;
        m_file = &file;
        m_lookup.emplace(file);
        m_root.version = file.versionText.View();
        m_owned.resize(count);
        m_nodes.assign(count, nullptr);
        m_parents.assign(count, -1);
    }
    void BeginComponent(uint32_t index, const UIComponentRecord& record) override {
        if (index == 0) {
            m_node = &m_root;
        } else {
            m_owned[index] = std::make_unique<ComponentDefinition>();
            m_node = m_owned[index].get();
        }
        m_nodes[index] = m_node;
        ReadFields(*m_node, *m_lookup, *m_file, record);
    }
    void Property(const UIPropertyRecord<uint32_t>& p) override { CopyProperty<bool>(*m_node, *m_lookup, p); }
    void Property(const UIPropertyRecord<BinaryString>& p) override {
        CopyProperty<AsciiString>(*m_node, *m_lookup, p);
    }
    void Property(const UIPropertyRecord<UIVector3Record>& p, bool rotation) override {
        if (rotation) {
            CopyProperty<Rotation>(*m_node, *m_lookup, p);
        } else {
            CopyProperty<Vector3>(*m_node, *m_lookup, p);
        }
    }
    void Property(const UIPropertyRecord<UIVector2Record>& p) override {
        CopyProperty<Vector2>(*m_node, *m_lookup, p);
    }
    void Property(const UIPropertyRecord<float>& p) override { CopyProperty<float>(*m_node, *m_lookup, p); }
    void Property(const UIPropertyRecord<int32_t>& p) override { CopyProperty<int32_t>(*m_node, *m_lookup, p); }
    void Property(const UIPropertyRecord<UIColourRecord>& p) override {
        CopyProperty<Colour>(*m_node, *m_lookup, p);
    }
    void BeginAnimationSet(std::string_view name) override { m_set = &ResetAnimationSet(*m_node, name); }
    UIAnimationDefinition* AnimationVariant(uint32_t skuIndex) override {
        return FreshVariant(*m_node, *m_lookup, *m_set, skuIndex);
    }
    EventCommandList& Event(std::string_view name) override { return ResetEvent(*m_node, name); }
    void EndComponent(uint32_t index, const UIComponentRecord& record) override {
        m_parents[index] = record.parentIndex;
    }

    void Link() {
        if (!m_nodes.empty()) LinkNodes(m_owned, m_nodes, m_parents);
    }

private:
    ComponentDefinition& m_root;
    const UIScreenFile* m_file = nullptr;
    std::optional<ScreenLookup> m_lookup;
    ComponentDefinition* m_node = nullptr;
    // The animation set being read, in m_node.
    std::pair<AsciiString, UIAnimationVariants>* m_set = nullptr;
    std::vector<std::unique_ptr<ComponentDefinition>> m_owned;
    std::vector<ComponentDefinition*> m_nodes;
    std::vector<int32_t> m_parents;
};

}  // namespace

void AppendScreenCommands(const RecordList<UICommandRecord>& records, EventCommandList& out) {
    out.reserve(out.size() + records.size());
    for (const UICommandRecord& record : records) {
        EventCommand& command = out.emplace_back();
        command.name = record.name.View();
        command.parameters.reserve(record.parameters.size());
        for (const BinaryString& p : record.parameters) command.parameters.emplace_back(p.View());
    }
}

void ComponentDefinition::ReadScreenProperties(const UIScreenFile& file, const UIComponentRecord& record) {
    ReadProperties(*this, ScreenLookup(file), record);
}

void ComponentDefinition::ReadScreenAnimations(const UIScreenFile& file, const UIComponentRecord& record) {
    ReadAnimations(*this, ScreenLookup(file), record);
}

void ComponentDefinition::ReadScreenEvents(const UIComponentRecord& record) {
    ReadEvents(*this, record);
}

void ComponentDefinition::ReadScreenRecord(const UIScreenFile& file, uint32_t index) {
    ScreenLookup lookup(file);
    ReadRecord(*this, lookup, file, index);
}

void ComponentDefinition::BuildFromScreenFile(const UIScreenFile& file) {
    const size_t n = file.components.size();
    if (n == 0) return;
    version = file.versionText.View();
    ScreenLookup lookup(file);
    std::vector<std::unique_ptr<ComponentDefinition>> owned(n);
    std::vector<ComponentDefinition*> nodes(n, nullptr);
    std::vector<int32_t> parents(n, -1);
    nodes[0] = this;
    ReadRecord(*this, lookup, file, 0);
    parents[0] = file.components[0]->parentIndex;
    for (size_t i = 1; i < n; ++i) {
        owned[i] = std::make_unique<ComponentDefinition>();
        nodes[i] = owned[i].get();
        ReadRecord(*nodes[i], lookup, file, static_cast<uint32_t>(i));
        parents[i] = file.components[i]->parentIndex;
    }
    LinkNodes(owned, nodes, parents);
}

void ComponentDefinition::ReadScreenFile(BinaryReader& reader) {
    UIScreenFile names;
    DefinitionSink sink(*this);
    names.ReadEach(reader, sink);
    sink.Link();
}

}  // namespace Gantry
