#include "engine/render/TextureRegistry.h"

#include "engine/core/HashName.h"
#include "engine/core/Path.h"
#include "engine/render/TextureReaders.h"

namespace Gantry {

TextureRegistry& TextureRegistry::Instance() {
    static TextureRegistry registry;
    return registry;
}

SmartPtr<Texture> TextureRegistry::Find(const char* name) const {
    if (name == nullptr) return nullptr;
    auto it = m_textures.find(HashName(name));
    return it == m_textures.end() ? SmartPtr<Texture>() : it->second;
}

SmartPtr<Texture> TextureRegistry::FindOrCreate(const char* name, TextureSource* source) {
    SmartPtr<Texture> found = Find(name);
    if (found || source == nullptr) return found;
    SmartPtr<Texture> texture = Texture2D::Create(source, 0, 1);
    m_textures[HashName(name)] = texture;
    return texture;
}

SmartPtr<Texture> TextureRegistry::LoadTexture(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    const AsciiString path = NormalisePath(name);
    SmartPtr<Texture> found = Find(path.CStr());
    if (found) return found;
    if (FileSystem::GetInstance().GetFileSize(path.CStr(), 0) <= 0) return nullptr;
    SmartPtr<TextureSource> source = TextureLoader::Open(path.CStr());
    if (!source) return nullptr;
    return FindOrCreate(path.CStr(), source.Get());
}

SmartPtr<TextureSource> TextureLoader::Open(const char* name) {
    if (name == nullptr) return nullptr;
    AsciiString path(name);
    path = path.ReplaceChar('\\', '/');
    if (!FileSystem::GetInstance().Exists(path.CStr(), 0)) return nullptr;
    TextureLoader* loader = new TextureLoader();
    loader->m_name = path;
    loader->m_nameHash = HashName(path.CStr());
    return SmartPtr<TextureSource>(loader);
}

SmartPtr<TextureSource> TextureLoader::FromMemory(const void* data, size_t length) {
    TextureLoader* loader = new TextureLoader();
    loader->m_name = AsciiString("<memory texture>");
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes != nullptr) loader->m_memory.assign(bytes, bytes + length);
    return SmartPtr<TextureSource>(loader);
}

TextureLoader::~TextureLoader() = default;

TextureImage* TextureLoader::AcquireImage() {
    if (m_acquisitions > 0) {
        ++m_acquisitions;
        return m_image.get();
    }
    const uint8_t* data = m_memory.data();
    size_t size = m_memory.size();
    if (m_nameHash != 0) {
        m_file = std::make_unique<File>(m_name.CStr());
        if (!m_file->ReadAll()) {
            m_file.reset();
            return nullptr;
        }
        data = m_file->GetData();
        size = m_file->GetSize();
    }
    m_image.reset(ReadTextureImage(data, size));
    if (!m_image) {
        m_file.reset();
        return nullptr;
    }
    m_acquisitions = 1;
    return m_image.get();
}

void TextureLoader::ReleaseImage(TextureImage* image) {
    if (image == nullptr || image != m_image.get() || m_acquisitions == 0) return;
    if (--m_acquisitions > 0) return;
    m_image.reset();  // the image points into the file's bytes: drop it first
    m_file.reset();
}

}  // namespace Gantry
