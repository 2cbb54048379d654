// libFuzzer target: texture atlas files (header, page records, node trees,
// keys, embedded page images), then placing images into the loaded pages.
//   make fuzz FUZZ_TARGETS=atlas_file FUZZ_SECONDS=120
#include <cstdint>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/GLApi.h"
#include "engine/render/TextureAtlas.h"
#include "fuzz/support/NoopGL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGL::StartWithoutGL();
    if (size > (1u << 20)) return 0;
    // An exact-size copy, so that any read past the bytes is caught.
    std::vector<uint8_t> bytes(data, data + size);
    Gantry::SmartPtr<Gantry::TextureAtlas> atlas(new Gantry::TextureAtlas(0, 0, 0, 0, false));
    if (!atlas->LoadFromMemory(bytes.data(), uint32_t(bytes.size()), Gantry::AsciiString("fuzz/in.atlas")))
        return 0;
    // Loaded trees must take new images without writing outside their pages.
    static const uint8_t pixels[16 * 16 * 4] = {1};
    for (uint32_t k = 1; k <= 4; ++k)
        atlas->AddImage(pixels, int32_t(k * 3), int32_t(k * 2), Gantry::AtlasKey::FromWords(0xF0000000u + k));
    atlas->FindImage(Gantry::AtlasKey::FromWords(size));
    atlas->Upload();
    return 0;
}
