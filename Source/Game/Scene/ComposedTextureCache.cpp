/*
 * Supplies textures composed from a template and one or two skins, and keeps each result as a file
 * so that later requests can skip the composing. A request first tries the file under its key; a
 * file that fails to load is deleted, and the pixels are composed, saved and made into a texture
 * again. A stamp file holds the data bundle's stamp and the keys written since. SetBundleStamp
 * compares that stamp with the current one and clears the listed files when they differ. In
 * low-end mode the files keep the full size and only the texture made from them is reduced.
 */
#include "Source/Game/Scene/ComposedTextureCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "Source/Game/Scene/TextureCompositor.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/RawImage.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/DownScaleTextureLoader.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/TextureRegistry.h"
#include "engine/render/TextureWriter.h"

namespace Tunemoor {

namespace {

// Templates whose pixels choose between the body and the head skin.
constexpr const char* kHeadTemplateMark = "mm";
constexpr const char* kHeadSuffix = "_head";
constexpr size_t kExtensionLength = 4;  // ".raw"

uint32_t CacheMountKey() {
    static const uint32_t key = Gantry::HashName(ComposedTextureCache::kCacheMount);
    return key;
}

// The folder of the half-size copies: "downscaled_textures_2".
std::string DownscaledFolder() {
    // The reduction becomes a single digit, so it must stay within 0 to 9.
    return std::string(ComposedTextureCache::kDownscaledFolder) +
           static_cast<char>('0' + ComposedTextureCache::kLowEndReduction);
}

std::string DownscaledName(const std::string& key) {
    return DownscaledFolder() + "/" + key;
}

// Where a cache file or the stamp lies in the "cache" mount: a folder of the
// cache's own, since the mount's folder may be the save folder itself.
std::string CachePath(const std::string& name) {
    return std::string(ComposedTextureCache::kCacheFolder) + "/" + name;
}

// Asked of the cache's own sources: a file not made yet is the normal case
// there, not a missing file worth reporting.
bool CacheHolds(const std::string& path) {
    for (Gantry::FileSource* source : Gantry::FileSystem::GetInstance().GetSources()) {
        if (source->GetMountKey() == CacheMountKey() && source->Exists(path.c_str())) return true;
    }
    return false;
}

// The stamp lists the files to clear, but it lies in a folder anyone may
// write to: only names this cache makes itself (one name ending in the skin's
// ".raw", no folder parts, nothing that climbs out) are ever deleted.
bool IsCacheFileName(const std::string& name) {
    if (name.empty() || name.size() > ComposedTextureCache::kMaxNameLength) return false;
    if (name == ComposedTextureCache::kStampFile || name.find("..") != std::string::npos) return false;
    if (!name.ends_with(ComposedTextureCache::kCacheFileEnding)) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // As plain char, bytes from 0x80 up can be negative and would wrongly count as below 0x20,
        // which would refuse names with UTF-8 letters.
        const unsigned char u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

// Removes `name` from the open folder when it is a plain file there: a link
// is not followed (nor removed), a folder is left whole.
bool RemovePlainFile(int folder, const char* name) {
    struct stat info {};
    // With AT_SYMLINK_NOFOLLOW a link is described as itself, not as its target, so it fails the
    // regular-file test.
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return false;
    return ::unlinkat(folder, name, 0) == 0;
}

// Deletes the cache file `name` from the cache's own folder, or with
// `downscaled` its half-size copy from the downscaled folder, in every
// writable folder of the "cache" mount. Neither folder is followed through a
// link, so nothing outside them is ever deleted.
bool DeleteCacheFile(const std::string& name, bool downscaled = false) {
    if (!IsCacheFileName(name)) return false;
    bool deleted = false;
    for (Gantry::FileSource* source : Gantry::FileSystem::GetInstance().GetSources()) {
        if (source->GetMountKey() != CacheMountKey()) continue;
        auto* folder = dynamic_cast<Gantry::StdioFileSource*>(source);
        if (folder == nullptr || folder->IsReadOnly()) continue;
        // An empty base path means the current folder, which open needs spelled out as ".".
        const std::string base = folder->GetBasePath().empty() ? "." : folder->GetBasePath();
        int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            const std::string own = downscaled ? DownscaledFolder() : ComposedTextureCache::kCacheFolder;
            // O_NOFOLLOW makes this fail when the cache folder itself is a link. The new
            // descriptor stays valid after the base folder's is closed, and a failure leaves -1,
            // which skips this source.
            const int sub = ::openat(fd, own.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(fd);
            fd = sub;
        }
        if (fd < 0) continue;
        // The call stands left of the || so that it runs for each source; the other way round, the
        // first success would keep later folders from being cleared.
        deleted = RemovePlainFile(fd, name.c_str()) || deleted;
        ::close(fd);
    }
    return deleted;
}

// Returns true only when Close succeeds too, so an error that shows up there counts as a failed
// write. With size 0 nothing is written between opening and closing.
bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    Gantry::File file(path.c_str(), Gantry::kFileModeWrite, CacheMountKey());
    if (!file.Open()) return false;
    if (size > 0 && !file.Write(data, static_cast<uint32_t>(size))) {
        file.Abort();
        return false;
    }
    return file.Close();
}

}  // namespace

ComposedTextureCache& ComposedTextureCache::Instance() {
    static ComposedTextureCache* cache = new ComposedTextureCache;
    return *cache;
}

// Resets only what is in memory; the cache files and the stamp file stay on disk.
void ComposedTextureCache::ResetForTests() {
    ComposedTextureCache& cache = Instance();
    cache.pending_.clear();
    cache.lowEnd_ = false;
    cache.bundleStamp_.clear();
}

// Puts the suffix before the last four characters: "skin.raw" has 8, so it goes in at 4 and gives
// "skin_head.raw". The extension itself is not checked, and a path shorter than four characters
// gets the suffix at its end.
std::string ComposedTextureCache::HeadSkinOf(const std::string& skinPath) {
    if (skinPath.size() < kExtensionLength) return skinPath + kHeadSuffix;
    std::string head = skinPath;
    head.insert(head.size() - kExtensionLength, kHeadSuffix);
    return head;
}

bool ComposedTextureCache::HasCacheFile(const std::string& key) {
    return CacheHolds(CachePath(key));
}

Gantry::SmartPtr<Gantry::Texture> ComposedTextureCache::GetTexture(const std::string& templatePath,
                                                                   const std::string& skinPath) {
    const std::string key = TextureCompositor::MakeCacheKey(templatePath, skinPath);
    if (HasCacheFile(key)) {
        if (Gantry::SmartPtr<Gantry::Texture> cached = LoadCachedTexture(key)) return cached;
        // The file was unsound and is gone: make the texture again.
    }
    if (templatePath.find(kHeadTemplateMark) != std::string::npos) {
        const std::string head = HeadSkinOf(skinPath);
        // This composition is done right now, so a queued request for the same three paths is no
        // longer needed.
        RemovePending(templatePath, skinPath, head);
        return ComposeWithHead(templatePath, skinPath, head);
    }
    return Compose(templatePath, skinPath);
}

Gantry::SmartPtr<Gantry::Texture> ComposedTextureCache::LoadCachedTexture(const std::string& key) {
    // Low-end textures are not entered in the registry by MakeTexture, so a texture found there
    // would not be the reduced one.
    if (!lowEnd_) {
        if (Gantry::SmartPtr<Gantry::Texture> live = Gantry::TextureRegistry::GetInstance().Find(key.c_str()))
            return live;
    }
    Gantry::File file(CachePath(key).c_str(), Gantry::kFileModeRead, CacheMountKey());
    const char* problem = nullptr;
    Gantry::SmartPtr<Gantry::TextureSource> loader;
    if (!file.ReadAll()) {
        problem = "cannot be read";
    } else if (file.GetSize() < kLengthFieldSize) {
        // The size is tested before the field is read, which also keeps the subtraction below from
        // going under zero.
        problem = "is shorter than its length field";
    } else {
        uint32_t length = 0;
        std::memcpy(&length, file.GetData(), sizeof length);  // the device's order: little-endian
        // The field must equal the size of everything after it, so a file that was cut short or
        // has extra bytes at its end is refused.
        if (length != file.GetSize() - kLengthFieldSize) {
            problem = "has a length field that disagrees with its size";
        } else {
            loader = Gantry::TextureLoader::FromMemory(file.GetData() + kLengthFieldSize, length);
        }
    }
    // Decode once here: a container that does not decode is as bad as a short
    // file, and the texture below reuses the decoded image.
    Gantry::TextureImageLock lock(loader.Get());
    if (problem == nullptr && lock.GetImage() == nullptr) problem = "holds no readable texture";
    Gantry::SmartPtr<Gantry::Texture> texture;
    if (problem == nullptr) texture = MakeTexture(key, loader.Get());
    if (problem == nullptr && !texture) problem = "gives no texture";
    if (problem != nullptr) {
        Gantry::WarningPrint("composed texture cache: %s %s; composing again\n", key.c_str(), problem);
        // The lock lets go of the loader before Reset drops the bytes the loader was made from,
        // and both happen before the file is deleted.
        lock.SetSource(nullptr);
        file.Reset();
        // With the file gone, HasCacheFile no longer finds it here and GetTexture goes on to
        // compose. The key stays in the stamp's list, where the rewritten file needs it anyway.
        DeleteCacheFile(key);
        return nullptr;
    }
    return texture;
}

Gantry::SmartPtr<Gantry::Texture> ComposedTextureCache::Compose(const std::string& templatePath,
                                                                const std::string& skinPath) {
    Gantry::RawImage templ(templatePath.c_str());
    Gantry::RawImage skin(skinPath.c_str());
    std::vector<uint8_t> pixels;
    // Nothing is saved when composing fails, so a later request tries again. The result takes its
    // size from the template, not from the skin.
    if (!TextureCompositor::ComposePixels(templ, skin, pixels)) return nullptr;
    return MakeComposedTexture(TextureCompositor::MakeCacheKey(templatePath, skinPath), templ.GetWidth(),
                               templ.GetHeight(), pixels);
}

Gantry::SmartPtr<Gantry::Texture> ComposedTextureCache::ComposeWithHead(const std::string& templatePath,
                                                                        const std::string& bodySkinPath,
                                                                        const std::string& headSkinPath) {
    Gantry::RawImage templ(templatePath.c_str());
    Gantry::RawImage body(bodySkinPath.c_str());
    Gantry::RawImage head(headSkinPath.c_str());
    std::vector<uint8_t> pixels;
    if (!TextureCompositor::ComposePixelsWithHead(templ, body, head, pixels)) return nullptr;
    // The key names only the template and the body skin. GetTexture looks for the file under the
    // same key, so adding the head here would make it miss the file each time.
    return MakeComposedTexture(TextureCompositor::MakeCacheKey(templatePath, bodySkinPath), templ.GetWidth(),
                               templ.GetHeight(), pixels);
}

Gantry::SmartPtr<Gantry::Texture> ComposedTextureCache::MakeComposedTexture(
    const std::string& key, int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
    Gantry::TextureFormat format;
    format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
    // The format holds 16-bit sizes, so width and height must not exceed 65535.
    format.width = static_cast<uint16_t>(width);
    format.height = static_cast<uint16_t>(height);
    format.contentWidth = static_cast<uint32_t>(width);
    format.contentHeight = static_cast<uint32_t>(height);
    // The source keeps its own copy: the texture may upload again after a
    // lost context, long after these pixels are gone.
    Gantry::SmartPtr<Gantry::MemoryBlockTextureSource> source(
        new Gantry::MemoryBlockTextureSource(format, pixels.data(), pixels.size(), true));
    source->SetDebugName(key.c_str());
    // The result is ignored on purpose of the fallback: a failed write costs another composition
    // later, while the texture is still made from memory. The source saved is the full-size one,
    // so the same file serves both modes.
    SaveToCache(key, source.Get());
    return MakeTexture(key, source.Get());
}

Gantry::SmartPtr<Gantry::Texture> ComposedTextureCache::MakeTexture(const std::string& key,
                                                                    Gantry::TextureSource* source) {
    if (source == nullptr) return nullptr;
    // Each low-end call builds a new texture, whereas the registry path below can return one that
    // already exists for the key.
    if (lowEnd_) {
        Gantry::SmartPtr<Gantry::TextureSource> reduced(
            new Gantry::DownScaleTextureLoader(source, kLowEndReduction, DownscaledName(key).c_str()));
        return Gantry::Texture2D::Create(reduced.Get(), 0, 1);
    }
    return Gantry::TextureRegistry::GetInstance().FindOrCreate(key.c_str(), source);
}

bool ComposedTextureCache::SaveToCache(const std::string& key, Gantry::TextureSource* source) {
    // Reserves the length field at the front; it is filled in once the container's size is known.
    std::vector<uint8_t> bytes(kLengthFieldSize, 0);
    std::vector<uint8_t> container;
    {
        // The inner block ends the lock before the file is written, since only the encoded bytes
        // are needed from there on.
        Gantry::TextureImageLock lock(source);
        if (lock.GetImage() == nullptr || !Gantry::EncodeTextureImage(*lock.GetImage(), &container))
            return false;
    }
    const uint32_t length = static_cast<uint32_t>(container.size());
    std::memcpy(bytes.data(), &length, sizeof length);
    bytes.insert(bytes.end(), container.begin(), container.end());
    if (!WriteWholeFile(CachePath(key), bytes.data(), bytes.size())) {
        Gantry::WarningPrint("composed texture cache: %s could not be written\n", key.c_str());
        return false;
    }
    // Recorded only after a successful write, so a failed one adds no key to the stamp's list.
    RecordKey(key);
    return true;
}

void ComposedTextureCache::QueueComposition(const std::string& templatePath, const std::string& skinPath,
                                            const std::string& headSkinPath) {
    if (HasCacheFile(TextureCompositor::MakeCacheKey(templatePath, skinPath))) return;
    for (const PendingComposition& p : pending_) {
        if (p.templatePath != templatePath || p.skinPath != skinPath) continue;
        // An entry queued without a head covers a later request for the same pair with any head.
        // The reverse does not hold: after a request with a head, one without a head is queued as
        // well.
        if (!p.hasHead || p.headSkinPath == headSkinPath) return;
    }
    pending_.push_back({!headSkinPath.empty(), templatePath, skinPath, headSkinPath});
}

// All three paths must match. QueueComposition refuses a second entry with the same three, so
// removing the first match is enough.
void ComposedTextureCache::RemovePending(const std::string& templatePath, const std::string& skinPath,
                                         const std::string& headSkinPath) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingComposition& p) {
        return p.templatePath == templatePath && p.skinPath == skinPath && p.headSkinPath == headSkinPath;
    });
    if (it != pending_.end()) pending_.erase(it);
}

// The first line is the stamp and each further line is a key. On failure both outputs are left as
// they were, which the callers rely on; on success keys are appended without clearing the list.
bool ComposedTextureCache::ReadStamp(std::string& stamp, std::vector<std::string>& keys) const {
    const std::string path = CachePath(kStampFile);
    if (!CacheHolds(path)) return false;
    for (Gantry::FileSource* source : Gantry::FileSystem::GetInstance().GetSources()) {
        // Checked before ReadAll so that an oversized file is never loaded; it is then treated
        // like a missing stamp.
        if (source->GetMountKey() == CacheMountKey() && source->GetFileSize(path.c_str()) > kMaxStampSize)
            return false;
    }
    Gantry::File file(path.c_str(), Gantry::kFileModeRead, CacheMountKey());
    if (!file.ReadAll()) return false;
    std::istringstream in(std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()));
    std::getline(in, stamp);
    // Lines this cache would not have written are dropped, not acted on.
    for (std::string line; std::getline(in, line);) {
        if (IsCacheFileName(line)) keys.push_back(line);
    }
    return true;
}

// The stamp must be a single line. ReadStamp takes only the first line back, so a stamp with a
// line break in it would never compare equal and the cache would be cleared on each start.
bool ComposedTextureCache::WriteStamp(const std::string& stamp, const std::vector<std::string>& keys) const {
    std::string text = stamp + "\n";
    for (const std::string& key : keys) text += key + "\n";
    return WriteWholeFile(CachePath(kStampFile), text.data(), text.size());
}

void ComposedTextureCache::RecordKey(const std::string& key) {
    std::string stamp;
    std::vector<std::string> keys;
    // A stamp already on file is kept as it is; the one from SetBundleStamp is used only when none
    // can be read.
    if (!ReadStamp(stamp, keys)) stamp = bundleStamp_;
    // A key can be listed already when its file was unsound and has been made again.
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return;
    keys.push_back(key);
    WriteStamp(stamp, keys);
}

// Returns how many full-size files were deleted. Three listed files that all exist give 3, whether
// or not half-size copies went with them.
int ComposedTextureCache::SetBundleStamp(const std::string& stamp) {
    bundleStamp_ = stamp;
    std::string old;
    std::vector<std::string> keys;
    // Without a readable stamp the key list is empty, so nothing is deleted and only the new stamp
    // is written.
    const bool known = ReadStamp(old, keys);
    if (known && old == stamp) return 0;
    int deleted = 0;
    for (const std::string& key : keys) {
        if (DeleteCacheFile(key)) ++deleted;
        DeleteCacheFile(key, true);
    }
    if (deleted > 0)
        Gantry::DebugPrint("composed texture cache: %d files of another data bundle cleared\n", deleted);
    // Written after the deletions: if the program ends in between, the old stamp and its list are
    // still there and the clearing is repeated next time. The new list starts empty and RecordKey
    // fills it.
    WriteStamp(stamp, {});
    return deleted;
}

// Identifies a file by size and modification time without reading it: 2048 bytes changed at second
// 100 and nanosecond 5 give "2048 100.5". The nanoseconds are not padded, so the text is only good
// for comparing. A file that cannot be examined gives "missing", which differs from the stamp of
// one that can.
std::string ComposedTextureCache::StampOfFile(const std::string& hostPath) {
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0) return "missing";
    return std::to_string(static_cast<long long>(info.st_size)) + " " +
           std::to_string(static_cast<long long>(info.st_mtim.tv_sec)) + "." +
           std::to_string(static_cast<long long>(info.st_mtim.tv_nsec));
}

}  // namespace Tunemoor
