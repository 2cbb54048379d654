// Replies, cache files and static data reach the value parser: any text must
// parse or fail without crashing, and whatever parsed must write and read back
// to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Orbwire::Value* v = Orbwire::Value::Create();
    if (v->Parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
        const std::string text = v->ToJson();
        Orbwire::Value* back = Orbwire::Value::Create();
        if (!back->Parse(text) || back->ToJson() != text) __builtin_trap();
        back->Release();
    }
    v->Release();
    return 0;
}
