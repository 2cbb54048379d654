/*
 * Keeps named on/off flags in a map and mirrors the whole map to an XML file. Set is the one path
 * for changes: Toggle goes through it, and Load feeds it each entry read from the file, so
 * listeners hear loaded values too. The loading flag is what stops Set from writing during that
 * pass.
 */
#include "Source/Game/State/BoolSettingsStore.h"

#include "Source/Game/Content/ContentTables.h"
#include "engine/core/io/XmlDocument.h"

namespace Tunemoor {

BoolSettingsStore* BoolSettingsStore::GetInstance() {
    // Allocated once and not deleted, so code running during program exit can still use it.
    static BoolSettingsStore* instance = new BoolSettingsStore();
    return instance;
}

bool BoolSettingsStore::Get(const std::string& name) {
    return settings_[name];
}

void BoolSettingsStore::Set(const std::string& name, bool value) {
    settings_[name] = value;
    changed_.Raise(name.c_str());
    if (!loading_) Save();
}

bool BoolSettingsStore::Toggle(const std::string& name) {
    bool value = !Get(name);
    Set(name, value);
    return value;
}

// The map is not cleared first: a name missing from the file keeps its present value.
void BoolSettingsStore::Load() {
    // Without this, each Set below would rewrite the file while later entries were still missing
    // from the map.
    loading_ = true;
    Gantry::XmlDocument document;
    if (document.LoadFile(kFileName)) {
        pugi::xml_node root = document.child("settings");
        for (pugi::xml_node node = root.child("bool"); node; node = node.next_sibling("bool")) {
            pugi::xml_attribute name = node.attribute("name");
            pugi::xml_attribute val = node.attribute("val");
            // Without a name or a value there is nothing to set.
            if (!name || !val) continue;
            Set(name.value(), EqualsNoCaseSameLength(val.value(), "true"));
        }
    }
    loading_ = false;
}

void BoolSettingsStore::Save() {
    Gantry::XmlDocument document;
    pugi::xml_node root = document.append_child("settings");
    for (const auto& entry : settings_) {
        pugi::xml_node node = root.append_child("bool");
        node.append_attribute("name").set_value(entry.first.c_str());
        node.append_attribute("val").set_value(entry.second ? "true" : "false");
    }
    // A failed write keeps the old file; the values still work in memory.
    document.SaveFile(kFileName);
}

void BoolSettingsStore::ResetForTests() {
    settings_.clear();
    changed_ = ChangeEvent();
    loading_ = false;
}

}  // namespace Tunemoor
