// The texture layer scaler enlarging a 1000 x 600 RGBA8888 image to
// 1024 x 1024, beside pixman's bilinear scale of the same image in the same
// run. Goal: the scaler within 3x pixman's time.
#include "engine/render/ProcessedTextureSource.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

namespace {

using namespace Gantry;

// Times the engine's scaler and pixman on the same generated image. HeldSource lends that image to
// the scaler from memory, so no loading is timed, while the pixman run wraps the same bytes
// directly. Both count output pixels, 1024 x 1024 = 1048576 a round, so their item rates can be
// compared.
constexpr int kSrcW = 1000, kSrcH = 600, kDst = 1024;

std::vector<uint8_t> SourcePixels() {
    std::vector<uint8_t> px(size_t(kSrcW) * kSrcH * 4);
    // Keeps bits 24 to 31 of a fixed multiplication, so both benchmarks get the same varied bytes:
    // i = 1 gives 158 and i = 2 gives 60.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 2654435761u) >> 24);
    return px;
}

// Lends out its own Image and does nothing on release, so it has to outlive whoever acquired it.
class HeldSource : public TextureSource {
public:
    HeldSource() {
        Image.Format.pixelFormat = PixelFormats::kRGBA8888;
        Image.Format.width = kSrcW;
        Image.Format.height = kSrcH;
        Image.Format.contentWidth = kSrcW;
        Image.Format.contentHeight = kSrcH;
        Image.AllocateStorage();
        size_t n = 0;
        uint8_t* p = Image.GetMutableLevel(0, 0, &n);
        const std::vector<uint8_t> px = SourcePixels();
        std::copy(px.begin(), px.end(), p);
    }
    TextureImage* AcquireImage() override { return &Image; }
    void ReleaseImage(TextureImage*) override {}
    uint32_t GetNameHash() override { return 1; }
    OwnedTextureImage Image;
};

void BM_TextureLayerScaler(benchmark::State& state) {
    SmartPtr<HeldSource> source(new HeldSource());
    SmartPtr<TextureLayerScaler> scaler(new TextureLayerScaler(source.Get(), 0));
    for (auto _ : state) {
        TextureImage* image = scaler->AcquireImage();
        size_t n = 0;
        benchmark::DoNotOptimize(image->GetLevelData(0, 0, &n));
        scaler->ReleaseImage(image);
    }
    state.SetItemsProcessed(state.iterations() * kDst * kDst);
}
BENCHMARK(BM_TextureLayerScaler)->Unit(benchmark::kMillisecond);

void BM_PixmanBilinear(benchmark::State& state) {
    std::vector<uint8_t> px = SourcePixels();
    std::vector<uint32_t> out(size_t(kDst) * kDst);
    // Bytes R, G, B, A in memory are a8b8g8r8 words on a little-endian machine.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, kSrcW, kSrcH,
                                                   reinterpret_cast<uint32_t*>(px.data()), kSrcW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, kDst, kDst, out.data(), kDst * 4);
    pixman_transform_t t;
    // Pixman's transform maps destination to source, so the enlargement is written as factors
    // below one: 1000 / 1024 and 600 / 1024, exactly 64000 and 38400 in 16.16 fixed point.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kSrcW) / kDst),
                                pixman_double_to_fixed(double(kSrcH) / kDst));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Samples past the border repeat the edge pixel instead of blending with transparent black.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kDst, kDst);
        benchmark::DoNotOptimize(out.data());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kDst * kDst);
}
BENCHMARK(BM_PixmanBilinear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
