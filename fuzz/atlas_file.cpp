// libFuzzer target: texture atlas files (header, page records, node trees,
// keys, embedded page images), then placing images into the loaded pages.
//   make fuzz FUZZ_TARGETS=atlas_file FUZZ_SECONDS=120
#include <cstdint>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/GLApi.h"
#include "engine/render/TextureAtlas.h"

namespace {

void Quiet(const char*) {}

// Uploads go to a driver that does nothing: no GL context is needed.
template <typename T>
T Zero() {
    return T();
}
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-parameter"
#define GANTRY_FUZZ_NOOP(ret, name, params, args) \
    ret Noop##name params {                       \
        return Zero<ret>();                       \
    }
GANTRY_GL_FUNCTIONS(GANTRY_FUZZ_NOOP)
#undef GANTRY_FUZZ_NOOP
#pragma clang diagnostic pop

const Gantry::GLApi& NoopGL() {
    static Gantry::GLApi api = [] {
        Gantry::GLApi a;
#define GANTRY_FUZZ_SET(ret, name, params, args) a.name = &Noop##name;
        GANTRY_GL_FUNCTIONS(GANTRY_FUZZ_SET)
#undef GANTRY_FUZZ_SET
        return a;
    }();
    return api;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::SetDebugSink(&Quiet);
    Gantry::SetGLApi(&NoopGL());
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
