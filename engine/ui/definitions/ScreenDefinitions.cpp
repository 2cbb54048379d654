// Screen-file records to definition nodes: values and animation variants of
// SKUs the UI does not know are dropped; indexes from the file are checked,
// since a damaged file must not reach outside its lists.
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/definitions/UIScreenFile.h"

namespace Gantry {

namespace {

constexpr const char* kScreenTypeName = "ComponentScreen";

bool SameName(const AsciiString& a, const AsciiString& b) {
    return AsciiString::Compare(a, b) == 0;
}

// The entry of that name and type, reset to a fresh empty holder (an earlier
// entry of the same name loses its values).
template <typename T>
SkuValueHolder<T>& ResetEntry(ComponentDefinition& node, const AsciiString& name) {
    for (PropertyEntry& entry : node.properties) {
        if (entry.holder->GetTypeNumber() == PropertyTraits<T>::kType && SameName(entry.name, name)) {
            entry.holder = std::make_unique<SkuValueHolder<T>>();
            return static_cast<SkuValueHolder<T>&>(*entry.holder);
        }
    }
    auto* holder = new SkuValueHolder<T>();
    node.properties.push_back({name, std::unique_ptr<SkuValueHolderBase>(holder)});
    return *holder;
}

template <typename T, typename R>
void CopyProperties(ComponentDefinition& node, const UIScreenFile& file,
                    const UIPropertyListRecord<R>& list) {
    UIManager& ui = UIManager::Instance();
    for (const UIPropertyRecord<R>& record : list.properties) {
        if (record.skuValues.empty()) continue;
        SkuValueHolder<T>& holder = ResetEntry<T>(node, record.name.ToAsciiString());
        for (const UISkuValueRecord<R>& v : record.skuValues) {
            // An index outside the SKU list gives an empty name, which no SKU has.
            const AsciiString sku = file.GetSkuName(v.skuIndex);
            const SkuEntry* entry = sku.IsEmpty() ? nullptr : ui.FindSku(sku.CStr());
            if (!entry) continue;
            T value{};
            ConvertScreenValue(v.value, value);
            holder.Set(entry, value);
        }
    }
}

void CopyCommands(const std::vector<UICommandRecord>& records, std::vector<EventCommand>& out) {
    for (const UICommandRecord& record : records) {
        EventCommand command;
        command.name = record.name.ToAsciiString();
        for (const BinaryString& p : record.parameters) command.parameters.push_back(p.ToAsciiString());
        out.push_back(std::move(command));
    }
}

// Whether record i appears among its own ancestors. A chain that never comes
// back to i (it ends, or cycles elsewhere) is not i's cycle.
bool ClosesCycle(const UIScreenFile& file, size_t i) {
    const size_t n = file.components.size();
    int64_t j = file.components[i]->parentIndex;
    for (size_t steps = 0; steps <= n && j >= 0 && static_cast<size_t>(j) < n; ++steps) {
        if (static_cast<size_t>(j) == i) return true;
        j = file.components[static_cast<size_t>(j)]->parentIndex;
    }
    return false;
}

}  // namespace

void ComponentDefinition::ReadScreenProperties(const UIScreenFile& file, const UIComponentRecord& record) {
    CopyProperties<bool>(*this, file, record.boolProperties);
    CopyProperties<AsciiString>(*this, file, record.stringProperties);
    CopyProperties<Vector3>(*this, file, record.vector3Properties);
    CopyProperties<Vector2>(*this, file, record.vector2Properties);
    CopyProperties<float>(*this, file, record.floatProperties);
    CopyProperties<Rotation>(*this, file, record.rotationProperties);
    CopyProperties<int32_t>(*this, file, record.intProperties);
    CopyProperties<Colour>(*this, file, record.colourProperties);
}

void ComponentDefinition::ReadScreenAnimations(const UIScreenFile& file, const UIComponentRecord& record) {
    UIManager& ui = UIManager::Instance();
    for (const UIAnimationSetRecord& set : record.animations) {
        const AsciiString name = set.name.ToAsciiString();
        std::vector<UIAnimationDefinition>* variants = nullptr;
        for (auto& [existing, list] : animations) {
            if (SameName(existing, name)) variants = &list;
        }
        if (!variants) {
            animations.emplace_back(name, std::vector<UIAnimationDefinition>());
            variants = &animations.back().second;
        }
        variants->clear();
        for (const UIAnimationRecord& a : set.variants) {
            const AsciiString sku = file.GetSkuName(a.skuIndex);
            if (sku.IsEmpty() || !ui.SkuExists(sku.CStr())) continue;
            UIAnimationDefinition fresh(typeDefinition);
            fresh.name = name;
            fresh.skuName = sku;
            fresh.ReadScreenRecord(a);
            bool replaced = false;
            for (UIAnimationDefinition& d : *variants) {
                if (SameName(d.skuName, sku)) {
                    d = std::move(fresh);
                    replaced = true;
                    break;
                }
            }
            if (!replaced) variants->push_back(std::move(fresh));
        }
    }
}

void ComponentDefinition::ReadScreenEvents(const UIComponentRecord& record) {
    for (const UIEventRecord& e : record.events) {
        const AsciiString name = e.name.ToAsciiString();
        std::vector<EventCommand>* commands = nullptr;
        for (auto& [existing, list] : events) {
            if (SameName(existing, name)) commands = &list;
        }
        if (!commands) {
            events.emplace_back(name, std::vector<EventCommand>());
            commands = &events.back().second;
        }
        commands->clear();
        CopyCommands(e.commands, *commands);
    }
}

void ComponentDefinition::ReadScreenRecord(const UIScreenFile& file, uint32_t index) {
    if (index >= file.components.size()) return;
    const UIComponentRecord& record = *file.components[index];
    instanceFlag = record.flags;
    // A type index outside the list gives the empty type.
    const int32_t t = record.typeIndex;
    typeName = (t >= 0 && static_cast<size_t>(t) < file.typeNames.size())
                   ? file.typeNames[static_cast<size_t>(t)]
                   : AsciiString();
    isScreen = typeName == kScreenTypeName;
    typeDefinition =
        typeName.IsEmpty() ? nullptr : UIManager::Instance().GetComponentTypeDefinition(typeName.CStr());
    if (isScreen) version = file.versionText.ToAsciiString();
    if (record.id.GetLength() != 0) id = record.id.ToAsciiString();
    ReadScreenProperties(file, record);
    ReadScreenAnimations(file, record);
    ReadScreenEvents(record);
}

void ComponentDefinition::BuildFromScreenFile(const UIScreenFile& file) {
    const size_t n = file.components.size();
    if (n == 0) return;
    version = file.versionText.ToAsciiString();
    std::vector<std::unique_ptr<ComponentDefinition>> owned(n);
    std::vector<ComponentDefinition*> nodes(n, nullptr);
    nodes[0] = this;
    ReadScreenRecord(file, 0);
    for (size_t i = 1; i < n; ++i) {
        owned[i] = std::make_unique<ComponentDefinition>();
        nodes[i] = owned[i].get();
        nodes[i]->ReadScreenRecord(file, static_cast<uint32_t>(i));
    }
    // The root stays the root whatever its record says.
    for (size_t i = 1; i < n; ++i) {
        const int32_t p = file.components[i]->parentIndex;
        if (p < 0) continue;
        if (static_cast<size_t>(p) >= n || static_cast<size_t>(p) == i || ClosesCycle(file, i)) continue;
        nodes[static_cast<size_t>(p)]->AddChild(std::move(owned[i]));
    }
    // Records left unattached are freed here with whatever hangs below them.
}

}  // namespace Gantry
