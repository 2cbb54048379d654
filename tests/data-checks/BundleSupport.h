// Where the built bundle lies and what start-up asks of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/io/FileSystem.h"
#include "engine/core/text/StringTable.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UIManager.h"

namespace DataChecks {

std::string StageDir();     // <build>/bundle/DataIOS
std::string ArchivePath();  // <build>/bundle/DataIOS.zip

// Mounts the archive as the game does: prefix "DataIOS/", the deployment's
// password, mount "data", priority 6. False when it holds nothing.
bool MountBundle();

// Every file the game's start-up and loading stages name, as paths below the
// archive's folder.
std::vector<std::string> StartUpFiles();

// Starts the UI as the game configures it (project "xml/ui", SKU "~iPhone",
// 960 x 640), without drawing.
void StartHeadlessUI();
// A compiled screen read into its definition tree; null when it is missing.
std::unique_ptr<Gantry::ComponentDefinition> LoadScreenDefinition(const std::string& name);
// The string-table keys of every localised text of the shipped screens.
std::vector<std::string> LocalisedScreenTexts();

// The bundle mounted and the UI started headless for one test, and both
// taken down after it.
class HeadlessUITest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MountBundle());
        StartHeadlessUI();
    }
    void TearDown() override {
        Gantry::UIManager::GetInstance().ResetForTests();
        Gantry::FileSystem::GetInstance().Clear();
    }
};

// The first value a screen definition gives a property, or the fallback when
// it gives none.
template <typename T>
T FirstValue(const Gantry::ComponentDefinition& node, const char* name, T fallback) {
    const auto* values = node.FindValues<T>(name);
    if (values == nullptr || values->GetValueCount() == 0) return fallback;
    bool taken = false;
    values->ForEachValue([&](const Gantry::SkuEntry*, const T& v) {
        if (!taken) fallback = v;
        taken = true;
    });
    return fallback;
}

// A key's text in the string table, or "" when it has none.
inline std::string TableText(const Gantry::StringTable& table, const std::string& key) {
    const Gantry::StringTable::KeyEntry* entry = table.Find(key.c_str());
    const Gantry::StringTable::TextEntry* text = entry != nullptr ? table.GetText(entry) : nullptr;
    return text != nullptr && text->text != nullptr ? text->text : std::string();
}

}  // namespace DataChecks
