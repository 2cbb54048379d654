/*
 * Shares textures under the hash of their name while keeping them alive only as long as others do,
 * so an expired entry means a fresh load. A load turns the name into a TextureLoader, or a variant
 * and base pair, checks the acquired image and creates the texture from it. The loader reads its
 * file only on the first acquire and drops file and image with the last release. The mutex covers
 * just the map; reading and creating happen outside it.
 */
#include "engine/render/TextureRegistry.h"

#include "engine/core/io/Path.h"
#include "engine/core/text/HashName.h"
#include "engine/render/ApparentSizeTextureSource.h"
#include "engine/render/TextureReaders.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Gantry {

TextureRegistry& TextureRegistry::GetInstance() {
    static TextureRegistry registry;
    return registry;
}

SmartPtr<Texture> TextureRegistry::Find(uint32_t nameHash) const {
    // Only the weak reference is copied under the mutex. An expired entry stays in the map and
    // gives null here, just like a missing one.
    WeakPtr<Texture> weak;
    {
        MutexLock lock(m_mutex);
        auto it = m_textures.find(nameHash);
        if (it == m_textures.end()) return nullptr;
        weak = it->second;
    }
    // The weak lock is safe against a last release on another thread.
    return weak.Lock();
}

SmartPtr<Texture> TextureRegistry::FindByName(const char* name) const {
    if (name == nullptr) return nullptr;
    return Find(HashName(name));
}

void TextureRegistry::Register(uint32_t nameHash, const SmartPtr<Texture>& texture) {
    MutexLock lock(m_mutex);
    m_textures[nameHash] = texture;
}

void TextureRegistry::Clear() {
    MutexLock lock(m_mutex);
    m_textures.clear();
}

size_t TextureRegistry::Count() const {
    MutexLock lock(m_mutex);
    return m_textures.size();
}

SmartPtr<Texture> TextureRegistry::FindOrCreate(const char* name, TextureSource* source) {
    if (name == nullptr) return nullptr;
    const uint32_t hash = HashName(name);
    if (SmartPtr<Texture> found = Find(hash)) return found;
    if (source == nullptr) return nullptr;
    SmartPtr<Texture> texture = CreateTextureForSource(SmartPtr<TextureSource>(source), 1);
    // A failed creation is registered as well, but Find returns null for it, so the next call
    // tries again.
    Register(hash, texture);
    return texture;
}

SmartPtr<Texture> TextureRegistry::LoadTexture(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    // The entry is keyed by the normalised path, so FindByName, which hashes its argument as
    // given, finds it only under that spelling.
    const AsciiString path = NormalisePath(name);
    const uint32_t hash = HashName(path.CStr());
    if (SmartPtr<Texture> found = Find(hash)) return found;
    FileSystem& fs = FileSystem::GetInstance();
    if (!fs.Exists(path.CStr(), 0) || fs.GetFileSize(path.CStr(), 0) < 1) return nullptr;
    SmartPtr<Texture> texture = CreateTextureFromFile(path.CStr(), 1);
    Register(hash, texture);
    return texture;
}

// ---------------------------------------------------------------------------

SmartPtr<TextureSource> LoadTextureSource(const AsciiString& path) {
    const AsciiString name = path.ReplaceChar('\\', '/');
    if (!FileSystem::GetInstance().Exists(name.CStr(), 0)) return nullptr;
    TextureLoader* loader = new TextureLoader();
    loader->m_name = name;
    // A hash other than 0 marks the loader as file-backed: AcquireImage then opens m_name,
    // otherwise it decodes m_block.
    loader->m_nameHash = HashName(name.CStr());
    return SmartPtr<TextureSource>(loader);
}

SmartPtr<TextureSource> TextureLoader::Open(const char* name) {
    if (name == nullptr) return nullptr;
    return LoadTextureSource(AsciiString(name));
}

namespace {
// The cast matters: delete[] on a void pointer is undefined, and the block came from new
// uint8_t[].
void DeleteBlock(void* block) {
    delete[] static_cast<uint8_t*>(block);
}
}  // namespace

SmartPtr<TextureSource> CreateMemoryTextureSource(uint8_t* block, uint32_t length) {
    return CreateMemoryTextureSource(block, length, ReleaseBlockDelegate(&DeleteBlock));
}

SmartPtr<TextureSource> CreateMemoryTextureSource(uint8_t* block, uint32_t length,
                                                  const ReleaseBlockDelegate& releaseBlock) {
    TextureLoader* loader = new TextureLoader();
    // 64-bit: the address shows its low 32 bits, as the name has room for eight digits.
    char name[64];
    std::snprintf(name, sizeof name, "TextureLoader(0x%08" PRIX32 ",%" PRIu32 ")",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)), length);
    loader->m_name = AsciiString(name);
    loader->m_block = block;
    loader->m_blockLength = length;
    loader->m_releaseBlock = releaseBlock;
    return SmartPtr<TextureSource>(loader);
}

// Null data or length 0 still gives a source, over a block with a stated length of 0; its
// AcquireImage then returns null.
SmartPtr<TextureSource> TextureLoader::FromMemory(const void* data, size_t length) {
    if (length > UINT32_MAX) return nullptr;
    uint8_t* copy = new uint8_t[length == 0 ? 1 : length];
    if (data != nullptr && length > 0) std::memcpy(copy, data, length);
    return CreateMemoryTextureSource(copy, static_cast<uint32_t>(data != nullptr ? length : 0));
}

// The image may point into the file's bytes or the block, so it goes first. With an empty delegate
// the block is not freed here.
TextureLoader::~TextureLoader() {
    GANTRY_ASSERT(m_acquireCount == 0);
    m_image.reset();
    m_file.reset();
    if (m_block != nullptr) {
        uint8_t* block = m_block;
        m_block = nullptr;
        if (m_releaseBlock) m_releaseBlock(block);
    }
}

AsciiString TextureLoader::GetDebugName() {
    if (m_nameHash == 0 && !m_file) {
        char text[48];
        std::snprintf(text, sizeof text, "(TextureLoader) mem: 0x%08" PRIx32,
                      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_block)));
        return AsciiString(text);
    }
    AsciiString name("(TextureLoader)");
    return name.Append(m_name);
}

// Only the first acquire loads; later ones share the image and raise the count. Both failure paths
// set the count back to 0, so a later call starts afresh and the destructor's assert holds.
TextureImage* TextureLoader::AcquireImage() {
    if (m_acquireCount++ > 0) return m_image.get();
    const uint8_t* data = m_block;
    size_t size = m_blockLength;
    if (m_nameHash != 0) {
        m_file = std::make_unique<File>(m_name.CStr());
        if (!m_file->ReadAll()) {
            m_file.reset();
            m_acquireCount = 0;
            return nullptr;
        }
        data = m_file->GetData();
        size = m_file->GetSize();
    }
    m_image.reset(data != nullptr ? ReadTextureImage(data, size) : nullptr);
    if (!m_image) {
        m_file.reset();
        m_acquireCount = 0;
        return nullptr;
    }
    return m_image.get();
}

void TextureLoader::ReleaseImage(TextureImage* image) {
    // Null, a foreign image or a release too many is ignored, so the count cannot go below 0.
    if (image == nullptr || image != m_image.get() || m_acquireCount <= 0) return;
    if (--m_acquireCount > 0) return;
    m_image.reset();  // the image points into the file's bytes: drop it first
    m_file.reset();
}

// ---------------------------------------------------------------------------

SmartPtr<Texture> CreateTextureForSource(const SmartPtr<TextureSource>& source, int32_t sizing) {
    if (!source) return nullptr;
    // The image stays acquired while the texture uploads, so a file is read
    // and decoded once, not once for the check and again for the upload.
    TextureImageLock lock(source.Get());
    // A cube map or volume is refused here with null, as is a source without an image.
    const bool plain = lock.GetImage() != nullptr && lock.GetImage()->Format.shape == 0;
    if (!plain) return nullptr;
    return Texture2D::Create(source.Get(), 0, sizing);
}

TextureVariants& GetTextureVariants() {
    static TextureVariants variants;
    return variants;
}

SmartPtr<TextureSource> LoadVariantTextureSource(const AsciiString& path) {
    SmartPtr<TextureSource> base = LoadTextureSource(path);
    const TextureVariants& variants = GetTextureVariants();
    // With both empty the variant path would name the base file itself.
    if (variants.prefix.IsEmpty() && variants.suffix.IsEmpty()) return base;
    const PathInfo info(path.CStr());
    // With prefix "hd_" and suffix "_2x", "ui/icon" becomes "ui/hd_icon_2x".
    AsciiString variantPath = path.Substring(0, info.GetNameStart());
    variantPath.Append(variants.prefix).Append(info.GetName()).Append(variants.suffix);
    SmartPtr<TextureSource> variant = LoadTextureSource(variantPath);
    // With both files present the pixels come from the variant and the apparent size from the
    // base; a variant alone is used as it is.
    if (variant && base) return SmartPtr<TextureSource>(new ApparentSizeTextureSource(variant, base));
    return variant ? variant : base;
}

// Does not consult the registry: each call makes a new texture, and LoadTexture does the sharing.
SmartPtr<Texture> CreateTextureFromFile(const char* path, int32_t sizing) {
    if (path == nullptr) return nullptr;
    const AsciiString name(path);
    SmartPtr<TextureSource> source =
        GetTextureVariants().enabled ? LoadVariantTextureSource(name) : LoadTextureSource(name);
    return CreateTextureForSource(source, sizing);
}

}  // namespace Gantry
