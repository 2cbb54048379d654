// Prepared outline meshes of textures, one entry per texture identity, kept
// for the program's life: the first mesh seen for an identity stays. A
// texture without an identity (memory and vector sources) gets an entry of its
// own instead of sharing the first such texture's mesh; that entry goes away
// with the texture.
#pragma once

#include "engine/core/events/Event.h"
#include "engine/render/OutlineMeshTree.h"
#include "engine/render/PixelFormat.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Gantry {

class Texture;
class TextureMesh;

struct TextureMeshPart {
    std::vector<uint16_t> indices;
    int32_t meshValue = 0;
    uint16_t firstVertex = 0;
    uint16_t vertexCount = 0;
};

using TextureMeshChangedDelegate = Delegate<void(TextureMesh*)>;

class TextureMesh {
public:
    // Replaces the mesh: one part over every vertex; fires the change event once.
    void Build(const std::vector<uint16_t>& indices, const std::vector<OutlinePoint>& vertices,
               uint32_t meshValue);

    const std::vector<OutlinePoint>& Vertices() const { return m_vertices; }
    // The index of a vertex value; a repeated value maps to its last index.
    bool FindVertex(const OutlinePoint& p, uint16_t* index) const;
    const TextureMeshPart* GetPart(int slot = 0) const {
        return slot >= 0 && slot < 8 ? m_partSlots[slot] : nullptr;
    }
    size_t PartCount() const { return m_parts.size(); }

    Event<TextureMeshChangedDelegate> ChangedEvent;

private:
    static uint64_t Key(const OutlinePoint& p);

    std::vector<OutlinePoint> m_vertices;
    std::map<uint64_t, uint16_t> m_vertexIndex;
    const TextureMeshPart* m_partSlots[8] = {};
    std::vector<std::unique_ptr<TextureMeshPart>> m_parts;
    bool m_building = false;
    bool m_changed = false;
};

class TextureMeshRecord {
public:
    TextureMesh* GetMesh() { return &m_mesh; }
    // The clip tree the sprite batch cuts outlines with.
    OutlineMeshTree* GetTree() { return &m_tree; }

private:
    friend class TextureMeshCache;
    TextureMesh m_mesh;
    OutlineMeshTree m_tree;
    std::set<const Texture*> m_users;
};

class TextureMeshCache {
public:
    TextureMeshCache();
    ~TextureMeshCache();
    static TextureMeshCache& GetInstance();

    // The entry of the texture's identity (of the texture itself when the
    // identity is 0), built from its mesh when missing (no vertices when the
    // texture has no outline mesh).
    TextureMeshRecord* FindOrCreate(Texture* texture);
    TextureMeshRecord* GetOrCreate(Texture* texture) { return FindOrCreate(texture); }
    // Called by a dying texture: drops its entry when it has no identity.
    static void OnTextureDestroyed(const Texture* texture);
    void Clear();
    size_t Count() const { return m_records.size(); }

private:
    // Identities in the low 32 bits; textures without one by address, with bit 63 set.
    static uint64_t KeyOf(Texture* texture);
    static constexpr uint64_t kNamelessKey = uint64_t(1) << 63;

    std::map<uint64_t, std::unique_ptr<TextureMeshRecord>> m_records;
    // Textures without an identity and the key of their entry.
    std::map<const Texture*, uint64_t> m_keyOfTexture;
};

}  // namespace Gantry
