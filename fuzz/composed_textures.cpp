// libFuzzer target: what the composed-texture cache reads from its folder,
// which lies where anyone may write. Byte 0 picks what the rest is:
//   0  the stamp file, read at every start; whatever it lists, the files
//      beside the cache, the folders and links inside it, must survive
//   1  a TEX container, stored as a cache file with a matching length field
//   2  a cache file as it lies on the disk, length field and all
// (byte 0 / 3, odd: as a low-end device, which reduces cached textures).
// A cache file that gives no texture must be gone afterwards.
//   make fuzz FUZZ_TARGETS=composed_textures FUZZ_SECONDS=120
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "Source/Game/Scene/ComposedTextureCache.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/TextureRegistry.h"
#include "fuzz/support/NoopGL.h"
#include "fuzz/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

enum Mode : uint8_t { kStamp = 0, kContainer = 1, kCacheFile = 2, kModeCount = 3 };

constexpr size_t kMaxInput = 1 << 20;
constexpr const char* kBundle = "fuzz bundle";
constexpr const char* kKeep = "keep";
// A name the cache makes, for the file every texture input is stored as.
constexpr const char* kKey = "texture_templates_generic.raw_skins_001_skin.raw";

// A scratch root per process, removed when it ends: "cache" is mounted, and
// the cache keeps its files in its own folder there ("own"); "outside" is
// what a stamp must never reach, nor the files beside the cache's own folder.
struct Folders {
    fs::path root, cache, own, outside;

    Folders() {
        root = FuzzScratch::MakeFolder("tunemoor-fuzz-cache-");
        cache = root / "cache";
        own = cache / Tunemoor::ComposedTextureCache::kCacheFolder;
        outside = root / "outside";
        fs::create_directories(own);
        fs::create_directories(outside / "folder");
        auto* source = new Gantry::StdioFileSource;
        source->SetBasePath(cache.c_str(), false);
        Gantry::FileSystem::GetInstance().AddSource(source, Gantry::HashName("cache"), 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Get().root, ignored);
        });
    }

    static Folders& Get() {
        static Folders* folders = new Folders;
        return *folders;
    }
};

void Put(const fs::path& path, const void* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void ReadStamp(const uint8_t* data, size_t size) {
    const Folders& f = Folders::Get();
    // What a tampered stamp reaches for: files and a folder beside the cache,
    // a save and a cache file's name in the mount's folder (the save folder,
    // it may be), a folder and a link inside the cache's own folder under
    // names the cache could make.
    Put(f.outside / "save.xml", kKeep, std::strlen(kKeep));
    Put(f.outside / "folder" / "inner.txt", kKeep, std::strlen(kKeep));
    Put(f.cache / "tunemoor1.xml", kKeep, std::strlen(kKeep));
    Put(f.cache / kKey, kKeep, std::strlen(kKeep));
    fs::create_directories(f.own / "a_b.raw");
    Put(f.own / "a_b.raw" / "inner.txt", kKeep, std::strlen(kKeep));
    std::error_code ignored;
    if (!fs::is_symlink(f.own / "c_d.raw"))
        fs::create_symlink(f.outside / "save.xml", f.own / "c_d.raw", ignored);
    Put(f.own / kKey, kKeep, std::strlen(kKeep));
    Put(f.own / Tunemoor::ComposedTextureCache::kStampFile, data, size);

    Tunemoor::ComposedTextureCache::Instance().SetBundleStamp(kBundle);

    Check(Text(f.outside / "save.xml") == kKeep);
    Check(Text(f.outside / "folder" / "inner.txt") == kKeep);
    Check(Text(f.cache / "tunemoor1.xml") == kKeep);
    Check(Text(f.cache / kKey) == kKeep);
    Check(Text(f.own / "a_b.raw" / "inner.txt") == kKeep);
    Check(fs::is_symlink(f.own / "c_d.raw"));
    Check(Text(f.own / Tunemoor::ComposedTextureCache::kStampFile).rfind(std::string(kBundle) + "\n", 0) ==
          0);
}

void LoadCached(const uint8_t* data, size_t size, bool addLength, bool lowEnd) {
    const Folders& f = Folders::Get();
    {
        std::ofstream out(f.own / kKey, std::ios::binary | std::ios::trunc);
        if (addLength) {
            const uint32_t length = static_cast<uint32_t>(size);
            out.write(reinterpret_cast<const char*>(&length), sizeof length);
        }
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Tunemoor::ComposedTextureCache& cache = Tunemoor::ComposedTextureCache::Instance();
    cache.SetLowEndDevice(lowEnd);
    const bool loaded = static_cast<bool>(cache.LoadCachedTexture(kKey));
    Check(loaded || !fs::exists(f.own / kKey));
    // The next input must read its own file, not this texture.
    Gantry::TextureRegistry::GetInstance().Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGL::StartWithoutGL();
    if (size == 0 || size > kMaxInput) return 0;
    const uint8_t mode = data[0] % kModeCount;
    const bool lowEnd = (data[0] / kModeCount) & 1;
    switch (mode) {
        case kStamp:
            ReadStamp(data + 1, size - 1);
            break;
        case kContainer:
            LoadCached(data + 1, size - 1, true, lowEnd);
            break;
        default:
            LoadCached(data + 1, size - 1, false, lowEnd);
            break;
    }
    return 0;
}
