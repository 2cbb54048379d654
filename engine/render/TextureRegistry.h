// The least of the texture registry and file loader that textures need for
// now: textures registered by name hash, and a source that reads a texture
// file through the file system.
#pragma once

#include "engine/core/FileSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureSource.h"

#include <memory>
#include <unordered_map>

namespace Gantry {

class TextureRegistry {
public:
    static TextureRegistry& Instance();

    // The texture registered under the name's hash, or null; loads nothing.
    SmartPtr<Texture> Find(const char* name) const;
    // The registered texture; when absent and a source is given, a GL
    // texture over it is created and registered under the name.
    SmartPtr<Texture> FindOrCreate(const char* name, TextureSource* source);
    // The texture of a file, loaded and registered on first use; null for an
    // empty name or a missing or empty file.
    SmartPtr<Texture> LoadTexture(const char* name);
    void Clear() { m_textures.clear(); }
    size_t Count() const { return m_textures.size(); }

private:
    std::unordered_map<uint32_t, SmartPtr<Texture>> m_textures;
};

// Reads a texture file whole and decodes it with the texture readers while
// its image is acquired.
class TextureLoader : public TextureSource {
public:
    // Null when no mount has the file.
    static SmartPtr<TextureSource> Open(const char* name);
    // A source over a file image already in memory (bytes and length); the
    // bytes are copied.
    static SmartPtr<TextureSource> FromMemory(const void* data, size_t length);

    ~TextureLoader() override;
    TextureImage* AcquireImage() override;
    void ReleaseImage(TextureImage* image) override;
    uint32_t GetNameHash() override { return m_nameHash; }
    AsciiString GetDebugName() override { return m_name; }

private:
    TextureLoader() = default;

    AsciiString m_name;
    uint32_t m_nameHash = 0;
    std::vector<uint8_t> m_memory;  // for FromMemory
    std::unique_ptr<File> m_file;
    std::unique_ptr<TextureImage> m_image;
    int m_acquisitions = 0;
};

}  // namespace Gantry
