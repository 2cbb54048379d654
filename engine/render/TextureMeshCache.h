// The least of the texture mesh cache the sprite batch needs: per texture
// hash, the outline mesh clip tree loaded with the texture's outline.
#pragma once

#include "engine/render/OutlineMeshTree.h"

#include <memory>
#include <unordered_map>

namespace Gantry {

class Texture;

class TextureMeshRecord {
public:
    OutlineMeshTree* GetTree() { return &m_tree; }

private:
    OutlineMeshTree m_tree;
};

class TextureMeshCache {
public:
    static TextureMeshCache& GetInstance();
    // The record of the texture's hash, built from its outline when missing;
    // null when the texture has no outline mesh.
    TextureMeshRecord* FindOrCreate(Texture* texture);
    void Clear() { m_records.clear(); }

private:
    std::unordered_map<uint32_t, std::unique_ptr<TextureMeshRecord>> m_records;
};

}  // namespace Gantry
