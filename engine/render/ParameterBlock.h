// Values for named effect parameters. A block holds typed storage for its own
// entries and chains to a parent block; lookups fall through to the parent,
// so a material's values override the mesh's of the same name.
#pragma once

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/Effect.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Gantry {

class ShaderProgram;

// One zero-filled buffer holding an array per kind, in kind order.
class ParameterStorage {
public:
    ParameterStorage() = default;
    ~ParameterStorage() { Destroy(); }
    ParameterStorage(const ParameterStorage&) = delete;
    ParameterStorage& operator=(const ParameterStorage&) = delete;

    void Create(const int32_t counts[kParameterKindCount]);
    void Destroy();

    void* GetArray(int kind) const { return m_arrays[kind]; }
    int32_t GetCount(int kind) const { return m_counts[kind]; }
    size_t GetByteSize() const { return m_byteSize; }
    // Byte offset of a kind's array in the buffer (0 for an empty kind).
    size_t GetOffset(int kind) const;
    // A value of the kind at the index, or a shared zero value beyond the array.
    void* Value(int kind, int32_t index) const;

private:
    void* m_arrays[kParameterKindCount] = {};
    int32_t m_counts[kParameterKindCount] = {};
    size_t m_byteSize = 0;
    std::unique_ptr<std::max_align_t[]> m_buffer;
};

class ParameterEntry {
public:
    ParameterEntry(const EffectParameter& description, ParameterStorage* storage, int32_t index);

    const EffectParameter& GetDescription() const { return m_description; }
    const char* NameText() const { return m_description.NameText(); }
    int32_t GetKind() const { return m_description.kind; }
    int32_t GetCount() const { return m_description.count; }
    int32_t GetIndex() const { return m_index; }

    int GetMatrix(float out[16]) const;
    int GetVector4(float out[4]) const;
    SmartPtr<Texture>* GetTexture() const;
    float* GetFloats() const;  // float, two-, three- and four-float values, in place
    int32_t* GetInts() const;
    void SetMatrix(const float m[16]);
    void SetTexture(Texture* texture);

    // The uniform location for a program, asked of it once and kept per
    // program, so an entry drawn with several programs writes to each one's
    // own locations.
    int32_t GetLocation(const ShaderProgram& program);

private:
    EffectParameter m_description;
    ParameterStorage* m_storage;
    int32_t m_index;
    std::vector<std::pair<uint32_t, int32_t>> m_locations;  // GL program -> location
};

class SharedParameterBlock;

class ParameterBlock {
public:
    ParameterBlock() = default;
    ParameterBlock(const ParameterBlock&) = delete;
    ParameterBlock& operator=(const ParameterBlock&) = delete;

    void Build(const EffectParameter* descriptions, size_t count, SharedParameterBlock* parent);
    void SortEntries();
    ParameterEntry* Find(const char* name);
    bool Contains(const ParameterEntry& entry) { return Find(entry.NameText()) != nullptr; }

    std::vector<ParameterEntry>& GetEntries() { return m_entries; }
    ParameterStorage& GetStorage() { return *m_storage; }
    SharedParameterBlock* GetParent() const { return m_parent.Get(); }

private:
    SmartPtr<SharedParameterBlock> m_parent;
    std::unique_ptr<ParameterStorage> m_storage = std::make_unique<ParameterStorage>();
    std::vector<ParameterEntry> m_entries;
};

class SharedParameterBlock : public virtual RefCountedBase {
public:
    ParameterBlock& Block() { return m_block; }

private:
    ParameterBlock m_block;
};

struct MaterialSlot {
    SmartPtr<SharedParameterBlock> block;
    std::map<AsciiString, ParameterEntry*, AsciiStringLess> uvwOffsets;

    void BindUVWOffset(const AsciiString& key, const AsciiString& prefix);
};

struct AnimatedValue {
    uint32_t reserved = 0;
    float* value = nullptr;
    int32_t count = 0;
};

// A mesh's parameters: its own block with the four standard matrices and the
// material blocks chained to it. Meshes embed one.
class MeshParameters {
public:
    explicit MeshParameters(SharedParameterBlock* parent);

    MaterialSlot& AddMaterial(const AsciiString& name, const EffectParameter* descriptions, size_t count);
    void CollectUVWOffsets(const AsciiString& key, const char* parameterName,
                           std::vector<AnimatedValue>& out);
    // World, view and projection for a draw; `nodeMatrix` is the single
    // node's bone matrix, or null for the world matrix alone.
    void SetMatrices(const float world[16], const float* nodeMatrix, const float view[16],
                     const float projection[16]);

    SharedParameterBlock* GetBlock() const { return m_block.Get(); }
    std::map<AsciiString, MaterialSlot, AsciiStringLess>& GetMaterials() { return m_materials; }
    ParameterEntry* GetWorld() const { return m_world; }
    ParameterEntry* GetView() const { return m_view; }
    ParameterEntry* GetProjection() const { return m_projection; }
    ParameterEntry* GetWorldViewProjection() const { return m_worldViewProjection; }

private:
    SmartPtr<SharedParameterBlock> m_block;
    std::map<AsciiString, MaterialSlot, AsciiStringLess> m_materials;
    ParameterEntry* m_world = nullptr;
    ParameterEntry* m_view = nullptr;
    ParameterEntry* m_projection = nullptr;
    ParameterEntry* m_worldViewProjection = nullptr;
};

// Sends an effect's parameters, resolved by name in the block chain, to the
// current program; returns the number of texture units used.
int BindEffectParameters(const Effect& effect, ParameterBlock& block);
void UnbindTextureUnits(int units);

// What a draw names to shade with: an effect and its parameter values.
class Material : public virtual RefCountedBase {
public:
    Material(Effect* effect, SharedParameterBlock* parameters) : m_effect(effect), m_parameters(parameters) {}
    Effect* GetEffect() const { return m_effect.Get(); }
    SharedParameterBlock* GetParameters() const { return m_parameters.Get(); }

private:
    SmartPtr<Effect> m_effect;
    SmartPtr<SharedParameterBlock> m_parameters;
};

}  // namespace Gantry
