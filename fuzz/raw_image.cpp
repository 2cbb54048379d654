// libFuzzer target: ".raw" images.
//   make fuzz FUZZ_TARGETS=raw_image FUZZ_SECONDS=120
#include <cstdint>

#include "engine/core/Debug.h"
#include "engine/core/io/RawImage.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::SetDebugSink(&Quiet);
    Gantry::RawImage image;
    if (!image.LoadFromMemory(data, size)) return 0;
    // Touch the corners: every pixel the header promises must be there.
    const int32_t w = image.GetWidth(), h = image.GetHeight(), bpp = image.GetBytesPerPixel();
    const uint8_t first = *image.PixelAt(0, 0);
    const uint8_t last = image.PixelAt(w - 1, h - 1)[bpp - 1];
    return first == last ? 0 : 0;
}
