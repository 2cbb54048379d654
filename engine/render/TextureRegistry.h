// Every texture drawn from a file comes through one registry that holds it
// weakly: the same object while anyone keeps it, a fresh load afterwards.
// The loader reads a file or a memory block when its image is first needed.
#pragma once

#include "engine/core/Mutex.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/memory/WeakPtr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureSource.h"

#include <memory>
#include <unordered_map>

namespace Gantry {

class TextureRegistry {
public:
    static TextureRegistry& GetInstance();

    // The texture of a file, loaded and registered on first use; null for an
    // empty name or a missing or empty file. Path spellings are normalised.
    SmartPtr<Texture> LoadTexture(const char* name);
    // The live texture of the name (not normalised), else one made from the
    // source and registered under the name; null without a source.
    SmartPtr<Texture> FindOrCreate(const char* name, TextureSource* source);
    // The live texture registered under the hash, else null.
    SmartPtr<Texture> Find(uint32_t nameHash) const;
    SmartPtr<Texture> FindByName(const char* name) const;
    SmartPtr<Texture> Find(const char* name) const { return FindByName(name); }
    // Records a weak reference; a null texture marks a failed load.
    void Register(uint32_t nameHash, const SmartPtr<Texture>& texture);
    void SetMemoryBudget(uint32_t) {}

    // Test support: forgets every entry.
    void Clear();
    // Entries ever registered, live or not.
    size_t Count() const;

private:
    mutable Mutex m_mutex;
    std::unordered_map<uint32_t, WeakPtr<Texture>> m_textures;
};

using ReleaseBlockDelegate = Delegate<void(void*)>;

// Reads a texture file whole, or a memory block, and decodes it while its
// image is acquired.
class TextureLoader : public TextureSource {
public:
    // Null when no mount has the file.
    static SmartPtr<TextureSource> Open(const char* name);
    // A source over a copy of a file image in memory.
    static SmartPtr<TextureSource> FromMemory(const void* data, size_t length);

    ~TextureLoader() override;
    TextureImage* AcquireImage() override;
    void ReleaseImage(TextureImage* image) override;
    uint32_t GetNameHash() override { return m_nameHash; }
    AsciiString GetDebugName() override;
    const AsciiString& GetName() const { return m_name; }

private:
    friend SmartPtr<TextureSource> CreateMemoryTextureSource(uint8_t*, uint32_t, const ReleaseBlockDelegate&);
    friend SmartPtr<TextureSource> LoadTextureSource(const AsciiString& path);
    TextureLoader() = default;

    AsciiString m_name;
    std::unique_ptr<File> m_file;
    std::unique_ptr<TextureImage> m_image;
    int32_t m_acquireCount = 0;
    uint32_t m_nameHash = 0;
    uint8_t* m_block = nullptr;
    uint32_t m_blockLength = 0;
    ReleaseBlockDelegate m_releaseBlock;
};

// A file loader for the path (backslashes become "/"), null when no mount
// has the file. Nothing is read yet.
SmartPtr<TextureSource> LoadTextureSource(const AsciiString& path);
// A loader over a block allocated with new[]; the loader deletes it once,
// when it is destroyed.
SmartPtr<TextureSource> CreateMemoryTextureSource(uint8_t* block, uint32_t length);
// The same with the caller's way of freeing the block.
SmartPtr<TextureSource> CreateMemoryTextureSource(uint8_t* block, uint32_t length,
                                                  const ReleaseBlockDelegate& releaseBlock);
// Variant files: with the switch on and a prefix or suffix set, a texture
// file "dir/name" is drawn from "dir/<prefix>name<suffix>" when that exists,
// while it keeps the base file's size. Off and empty at start; nothing in
// the game turns them on.
struct TextureVariants {
    bool enabled = false;
    AsciiString prefix;
    AsciiString suffix;
};
TextureVariants& GetTextureVariants();
// The base file's source, or the variant's as above; null when neither exists.
SmartPtr<TextureSource> LoadVariantTextureSource(const AsciiString& path);

// A GL texture over the source when it gives a plain 2D image. Sizing 1
// scales sides that are not powers of two up, 0 pads them.
SmartPtr<Texture> CreateTextureForSource(const SmartPtr<TextureSource>& source, int32_t sizing);
SmartPtr<Texture> CreateTextureFromFile(const char* path, int32_t sizing);

}  // namespace Gantry
