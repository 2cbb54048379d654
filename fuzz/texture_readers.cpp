// libFuzzer target: texture files (TEX, DDS and the two headered formats),
// then the software conversion to a plain format.
//   make fuzz FUZZ_TARGETS=texture_readers FUZZ_SECONDS=120
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/TextureReaders.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::SetDebugSink(&Quiet);
    // An exact-size copy, so that any read past the bytes is caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::unique_ptr<Gantry::TextureImage> image(Gantry::ReadTextureImage(bytes.data(), bytes.size()));
    if (!image) return 0;
    unsigned sum = 0;
    for (int face = 0; face < image->Format.faceCount && face < 8; ++face) {
        for (int level = 0; level < image->Format.levelCount; ++level) {
            size_t n = 0;
            const uint8_t* d = image->GetLevelData(face, level, &n);
            if (d != nullptr && n > 0) sum += d[0] + d[n - 1];
        }
    }
    // Keep the conversion small: the decoders trust the level size they are given.
    if (size_t(image->Format.width) * image->Format.height <= 512 * 512) {
        std::unique_ptr<Gantry::TextureImage> converted(
            Gantry::ConvertImage(*image, Gantry::PixelFormats::kRGBA8888));
        if (converted) {
            size_t n = 0;
            const uint8_t* d = converted->GetLevelData(0, 0, &n);
            if (d != nullptr && n > 0) sum += d[n - 1];
        }
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
