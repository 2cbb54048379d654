#include "engine/render/TextureMeshCache.h"

#include "engine/render/Texture.h"

namespace Gantry {

TextureMeshCache& TextureMeshCache::GetInstance() {
    static TextureMeshCache cache;
    return cache;
}

TextureMeshRecord* TextureMeshCache::FindOrCreate(Texture* texture) {
    if (texture == nullptr || texture->GetAuxShorts().size() < 3) return nullptr;
    const uint32_t hash = texture->GetHash();
    auto it = m_records.find(hash);
    if (it != m_records.end()) return it->second.get();
    auto record = std::make_unique<TextureMeshRecord>();
    record->GetTree()->SetRootMesh(texture->GetAuxPairs(), texture->GetAuxShorts(), texture->GetAuxValue());
    TextureMeshRecord* result = record.get();
    m_records.emplace(hash, std::move(record));
    return result;
}

}  // namespace Gantry
