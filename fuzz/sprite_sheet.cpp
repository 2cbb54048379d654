// libFuzzer target: binary sprite-sheet descriptions, then the derived-frame
// names of whatever frames a sheet registered.
//   make fuzz FUZZ_TARGETS=sprite_sheet FUZZ_SECONDS=120
#include <cstdint>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/SpriteFrameCache.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::SetDebugSink(&Quiet);
    Gantry::SpriteFrameCache& cache = Gantry::SpriteFrameCache::GetInstance();
    cache.Clear();
    // An exact-size copy, so that any read past the bytes is caught. A null
    // texture keeps the reader away from the texture files.
    std::vector<uint8_t> bytes(data, data + size);
    Gantry::SmartPtr<Gantry::Texture> none;
    uint32_t key = cache.ReadSpriteFramesFromData(
        "binaries/fuzz.bin", bytes.data(), static_cast<uint32_t>(bytes.size()), 3, none.Get(), nullptr);
    if (key == 0) {
        if (cache.GetFrameCount() != 0 || !cache.sheets.empty()) __builtin_trap();
        return 0;
    }
    std::vector<Gantry::AsciiString> names;
    for (auto& [hash, frame] : cache.frames) names.push_back(frame->name);
    for (const Gantry::AsciiString& name : names) {
        Gantry::AsciiString derived(name);
        derived.Append("@flipx,FLIPY,2x,,x");
        cache.GetSpriteFrame(derived.CStr());
    }
    cache.RemoveSpriteFramesFromSheet(key);
    return 0;
}
