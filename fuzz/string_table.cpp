// libFuzzer target: string-table header and language files.
//   make fuzz FUZZ_TARGETS=string_table FUZZ_SECONDS=120
// Seeds: the string-table compiler's header and language files
// (build/fuzz/fuzz-seeds/string_table).
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/text/StringTable.h"

namespace {

// A valid header with three keys, so language files have something to index.
std::string SmallHeader() {
    auto le = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    };
    const char* keys[] = {"a", "b", "c"};
    std::string entries, area(1, '\0');
    for (uint32_t i = 0; i < 3; ++i) {
        le(entries, static_cast<uint32_t>(area.size()));
        for (int k = 0; k < 8; ++k) le(entries, k == 1 ? 1 : 0);
        le(entries, i);
        area += keys[i];
        area.push_back('\0');
    }
    std::string file;
    le(file, 1);
    file.append(64, '\0');
    le(file, static_cast<uint32_t>(4 + entries.size() + area.size()));
    le(file, 3);
    return file + entries + area;
}

void Walk(const Gantry::StringTable& table) {
    for (uint32_t i = 0; i < table.GetKeyCount(); ++i) {
        const Gantry::StringTable::KeyEntry* key = table.GetKeyAt(i);
        const Gantry::StringTable::TextEntry* text = table.GetText(table.Find(key->key));
        if (text != nullptr && std::strlen(text->text) + 1 > text->byteLength) __builtin_trap();
        (void)std::strlen(key->secondText);
        (void)std::strlen(key->thirdText);
    }
    for (uint32_t i = 0; i < table.GetTextCount(); ++i) (void)std::strlen(table.GetTextAt(i)->text);
    for (const char* k : {"a", "b", "c", "", "zz"}) (void)table.Lookup(k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string header = SmallHeader();
    // Every input is read as a header file, and as a language file for a
    // small valid header: the compiler's header and language files both seed.
    {
        Gantry::StringTable table;
        table.LoadHeaderData(data, size);
        Walk(table);
    }
    Gantry::StringTable table;
    table.LoadHeaderData(header.data(), header.size());
    table.LoadLanguageData(data, size);
    Walk(table);
    return 0;
}
