/*
 * Hands out one record, a mesh and its clip tree, per texture key, building it on the first
 * request. Textures with a non-zero hash share the record of that hash, which stays until Clear.
 * The others are keyed by address and also entered in a second map, through which
 * OnTextureDestroyed finds and drops their record.
 */
#include "engine/render/TextureMeshCache.h"

#include "engine/render/Texture.h"

#include <cstring>

namespace Gantry {

namespace {
// Textures die after the cache at program exit; they must not reach it then.
TextureMeshCache* g_cache = nullptr;
}  // namespace

// Joins the raw bytes of both coordinates, so FindVertex matches only bit-identical points, with
// no tolerance.
uint64_t TextureMesh::Key(const OutlinePoint& p) {
    uint32_t x, y;
    std::memcpy(&x, &p.x, 4);
    std::memcpy(&y, &p.y, 4);
    return (uint64_t(x) << 32) | y;
}

// Vertex numbers and the vertex count are 16-bit, so a mesh may have at most 65535 vertices. The
// event is raised last, when vertices, lookup and slots already describe the new mesh.
void TextureMesh::Build(const std::vector<uint16_t>& indices, const std::vector<OutlinePoint>& vertices,
                        uint32_t meshValue) {
    m_building = true;
    m_changed = true;
    m_parts.clear();
    // The slots point into the parts just freed, so they are emptied with them.
    for (auto& slot : m_partSlots) slot = nullptr;
    m_vertices = vertices;
    m_vertexIndex.clear();
    for (size_t i = 0; i < m_vertices.size(); ++i)
        m_vertexIndex[Key(m_vertices[i])] = static_cast<uint16_t>(i);
    auto part = std::make_unique<TextureMeshPart>();
    part->indices = indices;
    part->meshValue = static_cast<int32_t>(meshValue);
    part->vertexCount = static_cast<uint16_t>(m_vertices.size());
    // The slots stay valid after the move below, which passes on ownership but leaves the part
    // where it is.
    for (auto& slot : m_partSlots) slot = part.get();
    m_parts.push_back(std::move(part));
    if (m_changed) {
        m_changed = false;
        ChangedEvent.Raise(this);
    }
    m_building = false;
}

bool TextureMesh::FindVertex(const OutlinePoint& p, uint16_t* index) const {
    auto it = m_vertexIndex.find(Key(p));
    if (it == m_vertexIndex.end()) return false;
    *index = it->second;
    return true;
}

TextureMeshCache::TextureMeshCache() {
    g_cache = this;
}

TextureMeshCache::~TextureMeshCache() {
    g_cache = nullptr;
}

// Made on first use; until then OnTextureDestroyed finds no cache and does nothing.
TextureMeshCache& TextureMeshCache::GetInstance() {
    static TextureMeshCache cache;
    return cache;
}

uint64_t TextureMeshCache::KeyOf(Texture* texture) {
    const uint32_t identity = texture->GetHash();
    if (identity != 0) return identity;
    // A 32-bit identity cannot reach bit 63, so an address key never meets an identity key.
    return kNamelessKey | (reinterpret_cast<uintptr_t>(texture) & ~kNamelessKey);
}

// The record is owned by the map and does not move when others are added; the pointer holds until
// the entry is dropped or the cache cleared.
TextureMeshRecord* TextureMeshCache::FindOrCreate(Texture* texture) {
    if (texture == nullptr) return nullptr;
    const uint64_t key = KeyOf(texture);
    auto known = m_keyOfTexture.find(texture);
    if (known != m_keyOfTexture.end() && known->second != key) {
        // The texture's identity changed with a new source: leave its old entry.
        OnTextureDestroyed(texture);
    }
    auto it = m_records.find(key);
    if (it == m_records.end()) {
        // A texture without a mesh gets an entry all the same, with no vertices.
        auto record = std::make_unique<TextureMeshRecord>();
        record->m_mesh.Build(texture->GetAuxShorts(), texture->GetAuxPairs(), texture->GetAuxValue());
        record->m_tree.SetRootMesh(texture->GetAuxPairs(), texture->GetAuxShorts(), texture->GetAuxValue());
        it = m_records.emplace(key, std::move(record)).first;
    }
    // Registering the texture as a user is what lets its destruction remove the entry.
    if (key & kNamelessKey) {
        it->second->m_users.insert(texture);
        m_keyOfTexture[texture] = key;
    }
    return it->second.get();
}

void TextureMeshCache::OnTextureDestroyed(const Texture* texture) {
    TextureMeshCache* cache = g_cache;
    if (cache == nullptr) return;
    // Only entries keyed by a texture's address are tracked: a later texture
    // at the same address must not find its mesh.
    auto known = cache->m_keyOfTexture.find(texture);
    if (known == cache->m_keyOfTexture.end()) return;
    auto it = cache->m_records.find(known->second);
    // The key has to be read before this erase, which ends the iterator's life.
    cache->m_keyOfTexture.erase(known);
    if (it == cache->m_records.end()) return;
    it->second->m_users.erase(texture);
    if (it->second->m_users.empty()) cache->m_records.erase(it);
}

// Both maps go together, or a tracked texture would keep a key with no record behind it.
void TextureMeshCache::Clear() {
    m_records.clear();
    m_keyOfTexture.clear();
}

}  // namespace Gantry
