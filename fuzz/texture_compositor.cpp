// libFuzzer target: composing musician textures from hostile ".raw" inputs.
// Byte 0 picks the mode, bytes 1-2 the split. The template is always parsed
// from the input; the skins are parsed too (mode bit 0 set), or tiled from
// the input's bytes into 256 x 256 x 3 images so that the sampling itself
// gets explored within libFuzzer's usual input sizes.
//   make fuzz FUZZ_TARGETS=texture_compositor FUZZ_SECONDS=600
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Source/Game/Scene/TextureCompositor.h"
#include "engine/core/Debug.h"
#include "engine/core/io/RawImage.h"

namespace {

void Quiet(const char*) {}

void TiledSkin(const uint8_t* bytes, size_t size, uint8_t salt, Gantry::RawImage& out) {
    static std::vector<uint8_t> raw;
    raw.assign(3 + 256 * 256 * 3, salt);
    raw[0] = 8, raw[1] = 8, raw[2] = 3;
    if (size > 0) {
        for (size_t at = 3; at < raw.size(); at += size)
            std::memcpy(&raw[at], bytes, std::min(size, raw.size() - at));
    }
    out.LoadFromMemory(raw.data(), raw.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::SetDebugSink(&Quiet);
    if (size < 3) return 0;
    const uint8_t mode = data[0];
    const uint8_t* body = data + 3;
    const size_t rest = size - 3;
    const size_t split = (size_t(data[1]) | size_t(data[2]) << 8) % (rest + 1);
    Gantry::RawImage templ, skin, head;
    templ.LoadFromMemory(body, split);
    if (mode & 1) {
        skin.LoadFromMemory(body + split, rest - split);
        head.LoadFromMemory(body + split, rest - split);
    } else {
        TiledSkin(body + split, rest - split, mode, skin);
        TiledSkin(body, split, uint8_t(mode + 1), head);
    }
    std::vector<uint8_t> out;
    if (Tunemoor::TextureCompositor::ComposePixels(templ, skin, out)) {
        // Exactly one RGBA pixel per template pixel.
        if (out.size() != size_t(templ.GetWidth()) * size_t(templ.GetHeight()) * 4) __builtin_trap();
    }
    Tunemoor::TextureCompositor::ComposePixelsWithHead(templ, skin, head, out);
    return 0;
}
