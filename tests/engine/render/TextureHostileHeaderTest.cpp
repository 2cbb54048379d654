// Tiny texture files whose headers claim huge images: every reader refuses
// them or, where the header is plausible, the path a texture load takes
// (loader, power-of-two copy, software conversion) never allocates more than
// the bytes present can justify.
#include "engine/render/PixelFormat.h"
#include "engine/render/ProcessedTextureSource.h"
#include "engine/render/TextureReaders.h"
#include "engine/render/TextureRegistry.h"

#include "TextureFixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));

namespace {

using namespace Gantry;
using namespace TextureFixtures;

// Well above anything these few-byte files justify, far below what their
// headers claim.
constexpr size_t kAllowedBytes = 16u << 20;

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void OnMalloc(const volatile void*, size_t size) {
    if (!g_watching) return;
    size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}
void OnFree(const volatile void*) {}

// Runs the work and says whether no single allocation passed the limit:
// through the sanitizer's allocation hooks, or in a child process under an
// address-space limit where there is no sanitizer.
::testing::AssertionResult StaysWithinAllocationLimit(const std::function<void()>& work) {
    if (__sanitizer_install_malloc_and_free_hooks != nullptr) {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        if (!installed) return ::testing::AssertionFailure() << "allocation hooks not installed";
        g_largest = 0;
        g_watching = true;
        work();
        g_watching = false;
        if (g_largest > kAllowedBytes)
            return ::testing::AssertionFailure() << "largest allocation " << g_largest << " bytes";
        return ::testing::AssertionSuccess();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit now{};
        ::getrlimit(RLIMIT_AS, &now);
        // Room for the allowed allocations above what is mapped already.
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t cap = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + kAllowedBytes * 4;
        rlimit limit{cap, now.rlim_max};
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            work();
        } catch (const std::bad_alloc&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "an allocation failed under the address-space limit";
}

Bytes Tex(uint16_t width, uint16_t height, uint16_t faces, uint16_t levels, size_t blockBytes,
          const PixelFormat& format = PixelFormats::kRGBA8888) {
    TexLayout layout;
    layout.format = format;
    layout.width = width, layout.height = height, layout.faces = faces, layout.levels = levels;
    layout.blocks.assign(size_t(faces) * levels, std::vector<uint8_t>(blockBytes, 0x5A));
    return WriteTex(layout);
}

// The 39-byte file of the report: no levels, 65,535 faces of 246 x 246,
// cut inside the outline value.
Bytes ZeroLevelsManyFaces() {
    Bytes file = Tex(246, 246, 65535, 0, 0);
    file.resize(39);
    return file;
}

struct Hostile {
    const char* name;
    Bytes file;
    bool readable;  // a reader takes the header; then the load path must stay small
};

std::vector<Hostile> HostileFiles() {
    Bytes ddsHuge = WriteDdsMasks(kMaxTextureSide + 1, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, {});
    return {
        // No levels: an image without blocks.
        {"zero levels, 65535 faces, 39 bytes", ZeroLevelsManyFaces(), true},
        {"zero levels, one face", Tex(64, 64, 1, 0, 0), true},
        {"65535 x 65535, one face, no pixels", Tex(65535, 65535, 1, 1, 0), true},
        {"side above the maximum", Tex(kMaxTextureSide + 1, 1, 1, 1, 4), true},
        {"zero width", Tex(0, 16, 1, 1, 4), true},
        // Headered images take their sides from the header's log2 values.
        {"12-byte PVRTC of 32768 x 32768, five bytes", WriteHeader12(15, 15, 12, std::vector<uint8_t>(5, 0)),
         true},
        {"12-byte PVRTC of side 2^20, five bytes", WriteHeader12(20, 20, 12, std::vector<uint8_t>(5, 0)),
         true},
        {"more levels than any side has", Tex(64, 64, 1, kMaxTextureLevels + 1, 0), true},
        {"DDS wider than the maximum", ddsHuge, true},
        {"maximum sides, four bytes of pixels", Tex(kMaxTextureSide, kMaxTextureSide, 1, 1, 4), true},
        {"odd sides near the maximum, short level", Tex(8000, 6000, 1, 1, 12, PixelFormats::kRGB888), true},
        {"cube map of short faces", Tex(4096, 4096, 6, 1, 16), true},
        {"DXT5 at the maximum, one block",
         Tex(kMaxTextureSide, kMaxTextureSide, 1, 1, 16, PixelFormats::kDXT5), true},
        {"many short levels", Tex(6000, 6000, 1, 13, 8), true},
    };
}

// What a texture load does with the bytes, short of GL: the memory loader
// reads them, the scaler brings the sides to powers of two, and the image is
// converted to a plain format the device takes.
void LoadLikeATexture(const Bytes& file) {
    auto* block = new uint8_t[file.size()];
    std::memcpy(block, file.data(), file.size());
    SmartPtr<TextureSource> loader = CreateMemoryTextureSource(block, uint32_t(file.size()));
    SmartPtr<TextureLayerScaler> scaled(new TextureLayerScaler(loader.Get(), 0));
    SmartPtr<PaddedTextureSource> padded(new PaddedTextureSource(loader.Get(), 0));
    for (TextureSource* source :
         {static_cast<TextureSource*>(scaled.Get()), static_cast<TextureSource*>(padded.Get())}) {
        TextureImage* image = source->AcquireImage();
        if (image == nullptr) continue;
        for (const PixelFormat* target : {&PixelFormats::kRGB565, &PixelFormats::kRGBA8888}) {
            std::unique_ptr<TextureImage> converted(ConvertImage(*image, *target));
        }
        source->ReleaseImage(image);
    }
}

TEST(TextureHostileHeaders, RefusedOrLoadedWithinTheBytesPresent) {
    for (const Hostile& h : HostileFiles()) {
        SCOPED_TRACE(h.name);
        std::unique_ptr<TextureImage> image(ReadTextureImage(h.file.data(), h.file.size()));
        EXPECT_EQ(image != nullptr, h.readable);
        if (image == nullptr || !h.readable) continue;
        EXPECT_TRUE(StaysWithinAllocationLimit([&] { LoadLikeATexture(h.file); }));
    }
}

TEST(TextureHostileHeaders, ConversionChecksTheLevelBeforeAllocating) {
    // An image whose description outruns its pixels, as any source may hand out.
    struct Claiming : TextureImage {
        std::vector<uint8_t> bytes = std::vector<uint8_t>(64, 1);
        const uint8_t* GetLevelData(int face, int level, size_t* n) const override {
            if (level != 0 || face >= Format.faceCount) return nullptr;
            *n = bytes.size();
            return bytes.data();
        }
    };
    struct Case {
        const char* name;
        PixelFormat from;
        uint16_t side, faces;
    } cases[] = {
        {"plain", PixelFormats::kRGBA8888, uint16_t(kMaxTextureSide), 1},
        {"two units, six faces", PixelFormats::kRGBA4444, 2048, 6},
        {"DXT1", PixelFormats::kDXT1, uint16_t(kMaxTextureSide), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Claiming image;
        image.Format.pixelFormat = c.from;
        image.Format.width = image.Format.height = c.side;
        image.Format.faceCount = c.faces;
        std::unique_ptr<TextureImage> converted;
        EXPECT_TRUE(
            StaysWithinAllocationLimit([&] { converted.reset(ConvertImage(image, PixelFormats::kRGB565)); }));
        EXPECT_EQ(converted, nullptr);
    }
    // A level count of 0 leaves nothing to convert.
    Claiming none;
    none.Format.pixelFormat = PixelFormats::kRGBA8888;
    none.Format.width = none.Format.height = 4;
    none.Format.levelCount = 0;
    EXPECT_EQ(std::unique_ptr<TextureImage>(ConvertImage(none, PixelFormats::kRGB565)), nullptr);
}

}  // namespace
