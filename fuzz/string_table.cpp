// libFuzzer target: string-table header and language files.
//   CXX=clang++ cmake -S . -B build/fuzz -DTUNEMOOR_FUZZ=ON && cmake --build build/fuzz --target
//   fuzz_string_table build/fuzz/fuzz_string_table -max_total_time=120 <corpus folder>
// The first byte picks which file the rest is; a compiled table under
// build/test/tests/stringtables makes a good seed corpus.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/StringTable.h"

namespace {

void Quiet(const char*) {}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::SetDebugSink(&Quiet);
    if (size == 0) return 0;
    static const std::string header = SmallHeader();
    Gantry::StringTable table;
    if (data[0] & 1) {
        table.LoadHeaderData(header.data(), header.size());
        table.LoadLanguageData(data + 1, size - 1);
    } else {
        table.LoadHeaderData(data + 1, size - 1);
    }
    // Walk everything that loaded.
    for (uint32_t i = 0; i < table.GetKeyCount(); ++i) {
        const Gantry::StringTable::KeyEntry* key = table.GetKeyAt(i);
        const Gantry::StringTable::TextEntry* text = table.GetText(table.Find(key->key));
        if (text != nullptr && std::strlen(text->text) + 1 > text->byteLength) __builtin_trap();
        (void)std::strlen(key->secondText);
        (void)std::strlen(key->thirdText);
    }
    for (uint32_t i = 0; i < table.GetTextCount(); ++i) (void)std::strlen(table.GetTextAt(i)->text);
    for (const char* k : {"a", "b", "c", "", "zz"}) (void)table.Lookup(k);
    return 0;
}
