/*
 * Picks the UI language, loads string tables from files and keeps them by name. SelectLanguage has
 * to run before the loads, because the language becomes part of the file name and tables already
 * held are not reloaded. Each entry records whether the table is owned, which decides whether
 * Clear deletes it.
 */
#include "engine/ui/UIStringTables.h"

#include <strings.h>

#include "engine/core/text/StringTable.h"
#include "engine/platform/app/GantryGame.h"

namespace Gantry {

void UIStringTables::SelectLanguage() {
    const GantryGame* game = GantryGame::GetCurrent();
    if (game && !game->GetLanguage().empty()) {
        auto it = settings_.languageNames.find(AsciiString(game->GetLanguage().c_str()));
        if (it != settings_.languageNames.end()) {
            language_ = it->second;
            return;
        }
    }
    // If the settings do not name this code either, the language keeps its earlier value.
    if (!settings_.defaultLanguageCode.IsEmpty()) {
        auto it = settings_.languageNames.find(settings_.defaultLanguageCode);
        if (it != settings_.languageNames.end()) language_ = it->second;
    }
}

int32_t UIStringTables::Load(const char* name, StringTable** out) {
    // A table kept after a failed load is found here too, so asking again returns 0 without
    // touching the files.
    auto existing = tables_.find(AsciiString(name));
    if (existing != tables_.end()) {
        if (out) *out = existing->second.table;
        return 0;
    }
    // For "menu" in French these become "stringtables/menu_header.str",
    // "stringtables/menu_French.str" and "stringtables/menu_English.str" with the default
    // settings.
    const AsciiString& folder = settings_.stringTableFolder;
    AsciiString header = folder, text = folder, fallback = folder;
    header.Append("/").Append(name).Append("_header.str");
    text.Append("/").Append(name).Append("_").Append(language_).Append(".str");
    fallback.Append("/").Append(name).Append("_").Append(settings_.fallbackLanguage).Append(".str");
    auto* table = new StringTable();
    int32_t result = 0;
    if (!table->LoadHeader(header.CStr()))
        result = 1;
    else if (!table->LoadLanguage(text.CStr()) && !table->LoadLanguage(fallback.CStr()))
        result = 1;
    Add(name, table, true);
    if (out) *out = table;
    return result;
}

void UIStringTables::Add(const char* name, StringTable* table, bool owned) {
    AsciiString key(name);
    // When the name is taken the new table is not stored, so it remains the caller's to free, even
    // with `owned` set.
    if (tables_.count(key)) return;
    tables_.emplace(key, Entry{table, owned});
}

StringTable* UIStringTables::Find(const char* name) const {
    auto it = tables_.find(AsciiString(name));
    return it == tables_.end() ? nullptr : it->second.table;
}

void UIStringTables::LoadStartupTables() {
    StringTable* chosen = nullptr;
    for (const AsciiString& name : settings_.startupStringTables) {
        StringTable* table = nullptr;
        Load(name.CStr(), &table);
        // Case is ignored here, although the map's keys compare exactly. If several names match,
        // the last one wins.
        if (strcasecmp(name.CStr(), settings_.defaultStringTableName.CStr()) == 0) chosen = table;
    }
    if (chosen) defaultTable_ = chosen;
}

void UIStringTables::Clear() {
    for (auto& [name, entry] : tables_) {
        if (!entry.owned) continue;
        // A default the game chose among the loaded tables goes with them.
        if (entry.table == defaultTable_) defaultTable_ = nullptr;
        delete entry.table;
    }
    tables_.clear();
}

// Unlike Clear, this also forgets a default table the game owns. The language becomes empty, so
// select it again before loading.
void UIStringTables::Reset() {
    Clear();
    defaultTable_ = nullptr;
    language_ = AsciiString();
}

}  // namespace Gantry
