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
    // What a type index gives a node.
    struct Type {
        ComponentTypeDefinition* definition = nullptr;
        bool resolved = false;
        // Whether it names the screen node's type.
        bool screen = false;
    };

    explicit ScreenLookup(const UIScreenFile& file) : m_file(file) {
        UIManager& ui = UIManager::GetInstance();
        m_skus.reserve(file.skuNames.size());
        // An unknown name, and an empty one, give no entry.
        for (const AsciiString& name : file.skuNames)
            m_skus.push_back(name.IsEmpty() ? nullptr : ui.FindSku(name.CStr()));
        m_types.resize(file.typeNames.size());
        for (size_t i = 0; i < m_types.size(); ++i)
            m_types[i].screen = file.typeNames[i] == kScreenNodeTypeName;
    }

    // Null for an index outside the SKU list.
    const SkuEntry* GetSku(uint32_t index) const { return index < m_skus.size() ? m_skus[index] : nullptr; }
    const AsciiString& GetSkuName(uint32_t index) const {
        return index < m_file.skuNames.size() ? m_file.skuNames[index] : AsciiString::EmptyString;
    }
    // The type of an index in range, its definition loaded on first use.
    const Type& GetType(size_t index) {
        Type& type = m_types[index];
        if (!type.resolved) [[unlikely]] {
            const AsciiString& name = m_file.typeNames[index];
            type.definition =
                name.IsEmpty() ? nullptr : UIManager::GetInstance().GetComponentTypeDefinition(name.CStr());
            type.resolved = true;
        }
        return type;
    }

private:
    const UIScreenFile& m_file;
    std::vector<const SkuEntry*> m_skus;
    std::vector<Type> m_types;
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
std::pair<AsciiString, UIAnimationVariants>& ResetAnimationSet(ComponentDefinition& node,
                                                               std::string_view name) {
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
        commands =
            &node.events
                 .emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple())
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
    for (const UIEventRecord& e : record.events)
        AppendScreenCommands(e.commands, ResetEvent(node, e.name.View()));
}

// The component's own fields: flags, type, id.
void ReadFields(ComponentDefinition& node, ScreenLookup& lookup, const UIScreenFile& file,
                const UIComponentRecord& record) {
    node.instanceFlag = record.flags;
    // A type index outside the list gives the empty type.
    const int32_t t = record.typeIndex;
    const bool known = t >= 0 && static_cast<size_t>(t) < file.typeNames.size();
    if (known) [[likely]] {
        const size_t index = static_cast<size_t>(t);
        const ScreenLookup::Type& type = lookup.GetType(index);
        node.typeName = file.typeNames[index];
        node.isScreen = type.screen;
        node.typeDefinition = type.definition;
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

// Where a read node hangs, worked out once all nodes are read.
struct NodeLink {
    int32_t parent = -1;      // the record's parent index
    uint32_t childCount = 0;  // children kept below the node
    // Whether the node's chain of parents is known to end (leave the list)
    // without coming back to any node: then no node whose parent it is
    // closes a cycle.
    bool chainEnds = false;
};

// Whether node i appears among its own ancestors. A chain that never comes
// back to i (it ends, or cycles elsewhere) is not i's cycle.
bool ClosesCycle(const std::vector<NodeLink>& links, size_t i) {
    const size_t n = links.size();
    int64_t j = links[i].parent;
    for (size_t steps = 0; steps <= n && j >= 0 && static_cast<size_t>(j) < n; ++steps) {
        if (static_cast<size_t>(j) == i) return true;
        j = links[static_cast<size_t>(j)].parent;
    }
    return false;
}

// Whether the chain of parents from node i leaves the list (an index out of
// range) before n steps, that is without repeating a node.
bool ChainEnds(const std::vector<NodeLink>& links, size_t i) {
    const size_t n = links.size();
    int64_t j = static_cast<int64_t>(i);
    for (size_t steps = 0; steps <= n; ++steps) {
        if (j < 0 || static_cast<size_t>(j) >= n) return true;
        j = links[static_cast<size_t>(j)].parent;
    }
    return false;
}

// Hangs the nodes read below their parents: node 0 is the root, node i > 0
// the block's node i - 1. The root stays the root whatever its record says
// (its parent index still counts in finding cycles). A node whose parent
// index is out of range, its own, or closes a cycle is freed here with
// whatever hangs below it.
void LinkNodes(ComponentDefinition& root, ComponentDefinitionBlock& block, std::vector<NodeLink>& links) {
    const size_t n = links.size();
    NodeLink* const link = links.data();
    // Node i > 0 is made[i - 1].
    ComponentDefinition* const made = block.GetNode(0);
    // Files list parents before their children, so for nearly every node
    // whether its chain ends is known from its parent's entry, without
    // walking the chain.
    link[0].chainEnds = ChainEnds(links, 0);
    for (size_t i = 1; i < n; ++i) {
        ComponentDefinition& node = made[i - 1];
        node.parent = nullptr;
        const size_t p = static_cast<size_t>(static_cast<uint32_t>(link[i].parent));
        // A negative index is out of range too.
        if (p >= n) {
            link[i].chainEnds = true;
            continue;
        }
        if (p == i) continue;
        if (p < i && link[p].chainEnds) {
            link[i].chainEnds = true;
        } else if (ClosesCycle(links, i)) {
            continue;
        }
        ++link[p].childCount;
        node.parent = p == 0 ? &root : &made[p - 1];
    }
    if (link[0].childCount != 0) root.children.reserve(root.children.size() + link[0].childCount);
    for (size_t i = 1; i < n; ++i)
        if (link[i].childCount != 0) made[i - 1].children.reserve(link[i].childCount);
    // Nodes left out hold on to what hangs below them until all are hung.
    std::vector<std::unique_ptr<ComponentDefinition>> leftOut;
    for (size_t i = 1; i < n; ++i) {
        ComponentDefinition* node = &made[i - 1];
        if (ComponentDefinition* parentNode = node->parent) [[likely]] {
            parentNode->children.emplace_back(node);
        } else {
            leftOut.emplace_back(node);
        }
    }
}

// Definitions straight from the file's bytes, one component at a time.
class DefinitionSink final : public ScreenComponentSink {
public:
    explicit DefinitionSink(ComponentDefinition& root) : m_root(root) {}

    ~DefinitionSink() override {
        if (m_block) m_block->ReleaseMaker();
    }

    void BeginComponents(const UIScreenFile& file, uint32_t count) override {
        if (count == 0) return;
        m_file = &file;
        m_lookup.emplace(file);
        m_root.version = file.versionText.View();
        m_block = ComponentDefinitionBlock::Make(count - 1);
        m_links.resize(count);
    }
    void BeginComponent(uint32_t index, const UIComponentRecord& record) override {
        m_node = index == 0 ? &m_root : m_block->MakeNode(index - 1);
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
    void Property(const UIPropertyRecord<int32_t>& p) override {
        CopyProperty<int32_t>(*m_node, *m_lookup, p);
    }
    void Property(const UIPropertyRecord<UIColourRecord>& p) override {
        CopyProperty<Colour>(*m_node, *m_lookup, p);
    }
    void BeginAnimationSet(std::string_view name) override { m_set = &ResetAnimationSet(*m_node, name); }
    UIAnimationDefinition* AnimationVariant(uint32_t skuIndex) override {
        return FreshVariant(*m_node, *m_lookup, *m_set, skuIndex);
    }
    EventCommandList& Event(std::string_view name) override { return ResetEvent(*m_node, name); }
    void EndComponent(uint32_t index, const UIComponentRecord& record) override {
        m_links[index].parent = record.parentIndex;
    }

    // Every node announced has been read.
    void Link() {
        if (m_block) LinkNodes(m_root, *m_block, m_links);
    }

private:
    ComponentDefinition& m_root;
    const UIScreenFile* m_file = nullptr;
    std::optional<ScreenLookup> m_lookup;
    ComponentDefinition* m_node = nullptr;
    // The animation set being read, in m_node.
    std::pair<AsciiString, UIAnimationVariants>* m_set = nullptr;
    ComponentDefinitionBlock* m_block = nullptr;
    std::vector<NodeLink> m_links;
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
    ComponentDefinitionBlock* block = ComponentDefinitionBlock::Make(static_cast<uint32_t>(n - 1));
    std::vector<NodeLink> links(n);
    ReadRecord(*this, lookup, file, 0);
    links[0].parent = file.components[0]->parentIndex;
    for (size_t i = 1; i < n; ++i) {
        ComponentDefinition* node = block->MakeNode(static_cast<uint32_t>(i - 1));
        ReadRecord(*node, lookup, file, static_cast<uint32_t>(i));
        links[i].parent = file.components[i]->parentIndex;
    }
    LinkNodes(*this, *block, links);
    block->ReleaseMaker();
}

void ComponentDefinition::ReadScreenFile(BinaryReader& reader) {
    UIScreenFile names;
    DefinitionSink sink(*this);
    names.ReadEach(reader, sink);
    sink.Link();
}

}  // namespace Gantry
