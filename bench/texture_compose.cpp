// Composing a musician texture: a 512 x 512 template with a 256 x 256 skin,
// beside a bare loop that reads the template pixel and one skin pixel per
// template pixel; and the composed-texture cache's hit beside its miss
// (compose, write the cache file, make the texture). Goals: composing within
// 6x the bare loop; a cache hit under a fifth of a miss.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchEgl.h"
#include "Source/Game/Scene/ComposedTextureCache.h"
#include "Source/Game/Scene/TextureCompositor.h"
#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/RawImage.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/TextureRegistry.h"

namespace {

constexpr int kTemplateLog2 = 9;  // 512
constexpr int kSkinLog2 = 8;      // 256
constexpr const char* kTemplate = "texture_templates/generic.raw";
constexpr const char* kSkin = "skins/001_skin.raw";

void Quiet(const char*) {}

// A template that covers most of the image and walks smoothly over the skin,
// as the real ones do; a skin with blendable and plain pixels.
std::vector<uint8_t> TemplateBytes() {
    const int side = 1 << kTemplateLog2;
    std::vector<uint8_t> b = {kTemplateLog2, kTemplateLog2, 4};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool inside = (x - 256) * (x - 256) + (y - 256) * (y - 256) < 240 * 240;
            b.insert(b.end(), {uint8_t(y / 2), uint8_t(x / 2), uint8_t(128 + (x + y) % 128),
                               uint8_t(inside ? 255 : 0)});
        }
    return b;
}

std::vector<uint8_t> SkinBytes() {
    const int side = 1 << kSkinLog2;
    std::vector<uint8_t> b = {kSkinLog2, kSkinLog2, 3};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            b.insert(b.end(), {uint8_t(x), uint8_t(y), uint8_t((x * 3 + y) | (x & 1))});
    return b;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Fresh folders mounted as "data" and "cache" for one benchmark.
struct Mounts {
    std::string root;
    Mounts() {
        Gantry::SetDebugSink(&Quiet);
        root =
            (std::filesystem::temp_directory_path() / ("tunemoor_bench_compose_" + std::to_string(getpid())))
                .string();
        std::filesystem::remove_all(root);
        Write(root + "/data/" + kTemplate, TemplateBytes());
        Write(root + "/data/" + kSkin, SkinBytes());
        std::filesystem::create_directories(root + "/cache");
        Gantry::FileSystem& fs = Gantry::FileSystem::GetInstance();
        fs.Clear();
        for (const char* mount : {"data", "cache"}) {
            auto* source = new Gantry::StdioFileSource;
            source->SetBasePath((root + "/" + mount).c_str(), false);
            fs.AddSource(source, Gantry::HashName(mount), mount[0] == 'd' ? 6 : 1);
        }
        Gantry::TextureRegistry::GetInstance().Clear();
        Tunemoor::ComposedTextureCache::ResetForTests();
    }
    ~Mounts() {
        Gantry::TextureRegistry::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().Clear();
        std::filesystem::remove_all(root);
    }
    std::string CacheFile() const {
        return root + "/cache/" + Tunemoor::TextureCompositor::MakeCacheKey(kTemplate, kSkin);
    }
};

void BM_ComposePixels(benchmark::State& state) {
    Mounts mounts;
    Gantry::RawImage templ(kTemplate), skin(kSkin);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        Tunemoor::TextureCompositor::ComposePixels(templ, skin, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ComposePixels)->Unit(benchmark::kMillisecond);

// The floor: each template pixel and the skin pixel it names, read once.
void BM_BareLoop(benchmark::State& state) {
    Mounts mounts;
    Gantry::RawImage templ(kTemplate), skin(kSkin);
    std::vector<uint8_t> out(size_t(templ.GetHeight()) * templ.GetStride());
    const uint8_t* t = templ.GetPixels();
    const uint8_t* s = skin.GetPixels();
    const int w = templ.GetWidth(), h = templ.GetHeight(), ss = skin.GetStride();
    for (auto _ : state) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = t + (size_t(y) * w + x) * 4;
                const uint8_t* q = s + size_t(uint8_t(256 - p[0])) * ss + size_t(p[1]) * 3;
                uint8_t* o = out.data() + (size_t(y) * w + x) * 4;
                o[0] = q[2], o[1] = q[1], o[2] = q[0], o[3] = p[3];
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

// A miss: the file is gone and nothing is registered, so GetTexture reads
// the two images, composes, writes the cache file and makes the texture.
void BM_CacheMiss(benchmark::State& state) {
    BenchEglContext gl(64, 64);
    if (!gl.MakeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    Mounts mounts;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(mounts.CacheFile());
        Gantry::TextureRegistry::GetInstance().Clear();
        state.ResumeTiming();
        Gantry::SmartPtr<Gantry::Texture> texture =
            Tunemoor::ComposedTextureCache::Instance().GetTexture(kTemplate, kSkin);
        if (!texture) state.SkipWithError("no texture");
        benchmark::DoNotOptimize(texture.Get());
    }
}
BENCHMARK(BM_CacheMiss)->Unit(benchmark::kMillisecond);

// A hit: the file is there and nothing is registered, so GetTexture reads
// the file, checks it, decodes it and makes the texture.
void BM_CacheHit(benchmark::State& state) {
    BenchEglContext gl(64, 64);
    if (!gl.MakeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    Mounts mounts;
    Tunemoor::ComposedTextureCache::Instance().GetTexture(kTemplate, kSkin);
    for (auto _ : state) {
        state.PauseTiming();
        Gantry::TextureRegistry::GetInstance().Clear();
        state.ResumeTiming();
        Gantry::SmartPtr<Gantry::Texture> texture =
            Tunemoor::ComposedTextureCache::Instance().GetTexture(kTemplate, kSkin);
        if (!texture) state.SkipWithError("no texture");
        benchmark::DoNotOptimize(texture.Get());
    }
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
