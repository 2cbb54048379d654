// The string tables the UI has loaded, by name, in the language chosen from
// the device's language code and the settings, with the default table texts
// fall back on.
#pragma once

#include <cstdint>

#include "engine/core/text/AsciiString.h"
#include "engine/ui/UISettings.h"

namespace Gantry {

class StringTable;

class UIStringTables {
public:
    // The settings stay the caller's; they are read at each load.
    explicit UIStringTables(const UISettings& settings) : settings_(settings) {}
    UIStringTables(const UIStringTables&) = delete;
    UIStringTables& operator=(const UIStringTables&) = delete;
    ~UIStringTables() { Clear(); }

    // The game's language code when the settings name it, else the settings' default.
    void SelectLanguage();
    const AsciiString& GetLanguage() const { return language_; }

    // Loads the startup tables; the one the settings name becomes the default.
    void LoadStartupTables();
    // The header and the language's texts (the fallback language's when the
    // language has none); 0 when loaded, 1 when a file failed. The table is
    // kept either way.
    int32_t Load(const char* name, StringTable** out);
    // A table already under the name stays.
    void Add(const char* name, StringTable* table, bool owned);
    StringTable* Find(const char* name) const;
    void SetDefault(StringTable* table) { defaultTable_ = table; }
    StringTable* GetDefault() const { return defaultTable_; }

    // Frees the owned tables; the language and a default table the game
    // keeps itself stay.
    void Clear();
    // Back to the state of first use.
    void Reset();

private:
    struct Entry {
        StringTable* table = nullptr;
        bool owned = false;
    };

    const UISettings& settings_;
    NameMap<Entry> tables_;
    StringTable* defaultTable_ = nullptr;
    AsciiString language_;
};

}  // namespace Gantry
