/*
 * Stores effect parameter values by kind in one buffer, finds them by name and sends them to the
 * current shader program. A block sorts its entries for binary search and falls back to its
 * parent, so a material block sees the matrices of its mesh's block without storing them again.
 * Build comes first, as entries point into the storage it creates. Values are then written through
 * the entries, and BindEffectParameters reads them back for upload, returning the number of
 * texture units it used.
 */
#include "engine/render/ParameterBlock.h"

#include "engine/core/Debug.h"
#include "engine/render/GLApi.h"
#include "engine/render/Matrix4.h"
#include "engine/render/ShaderManager.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Gantry {

namespace {

using TextureRef = SmartPtr<Texture>;

// Rounds up by division, so the alignment need not be a power of two; 11 aligned to 4 gives 14 / 4
// * 4 = 12.
size_t AlignUp(size_t value, size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Bytes taken by one value. The kind is not checked here, so callers must pass one inside the
// table.
size_t ValueSize(int kind) {
    static const size_t kSizes[kParameterKindCount] = {
        4, 4, 1, 64, 8, 12, 16, sizeof(TextureRef), sizeof(TextureRef), sizeof(TextureRef)};
    return kSizes[kind];
}

bool IsTextureKind(int kind) {
    return kind >= kParameterTexture2D && kind <= kParameterTextureCube;
}

// Reads beyond a kind's array land here; it is cleared on every hand-out so
// that lost writes never show up in a later read.
alignas(std::max_align_t) unsigned char g_zeroValue[64];
// Texture slots are live smart pointers rather than plain bytes, so they need a stand-by object of
// their own.
TextureRef g_zeroTexture;

}  // namespace

// Computes all offsets first, then makes a single allocation and points each kind's array into it.
// Negative counts are treated as 0, and a kind without values keeps a null array.
void ParameterStorage::Create(const int32_t counts[kParameterKindCount]) {
    Destroy();
    size_t offsets[kParameterKindCount];
    size_t at = 0;
    for (int kind = 0; kind < kParameterKindCount; ++kind) {
        // One-byte values may leave the position off a four-byte boundary. Two four-byte values
        // and three single bytes end at 11, so the matrices start at 12.
        if (kind == kParameterMatrix) at = AlignUp(at, 4);
        if (IsTextureKind(kind) && counts[kind] > 0) at = AlignUp(at, alignof(TextureRef));
        offsets[kind] = at;
        at += ValueSize(kind) * size_t(std::max(counts[kind], 0));
    }
    m_byteSize = at;
    const size_t words = (at + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    // The trailing parentheses zero the buffer, so numeric values read as 0 until they are set.
    m_buffer.reset(words > 0 ? new std::max_align_t[words]() : nullptr);
    auto* base = reinterpret_cast<unsigned char*>(m_buffer.get());
    for (int kind = 0; kind < kParameterKindCount; ++kind) {
        m_counts[kind] = std::max(counts[kind], 0);
        m_arrays[kind] = m_counts[kind] > 0 ? base + offsets[kind] : nullptr;
        // The buffer is raw memory, so smart pointers are constructed in place here, and Destroy
        // has to run their destructors by hand.
        if (IsTextureKind(kind)) {
            for (int32_t i = 0; i < m_counts[kind]; ++i)
                new (static_cast<TextureRef*>(m_arrays[kind]) + i) TextureRef();
        }
    }
}

// Textures are released while the counts and the buffer still exist; clearing either first would
// leak the references. A second call finds counts of 0 and does nothing more.
void ParameterStorage::Destroy() {
    for (int kind = 0; kind < kParameterKindCount; ++kind) {
        if (IsTextureKind(kind)) {
            for (int32_t i = 0; i < m_counts[kind]; ++i)
                (static_cast<TextureRef*>(m_arrays[kind]) + i)->~TextureRef();
        }
        m_arrays[kind] = nullptr;
        m_counts[kind] = 0;
    }
    m_buffer.reset();
    m_byteSize = 0;
}

size_t ParameterStorage::GetOffset(int kind) const {
    if (m_arrays[kind] == nullptr) return 0;
    return size_t(static_cast<unsigned char*>(m_arrays[kind]) -
                  reinterpret_cast<unsigned char*>(m_buffer.get()));
}

// Returns null only for an unknown kind. A bad index yields a shared zero value instead, which the
// next such call clears, so that pointer must not be kept.
void* ParameterStorage::Value(int kind, int32_t index) const {
    if (kind < 0 || kind >= kParameterKindCount) return nullptr;
    if (index >= 0 && index < m_counts[kind]) {
        return static_cast<unsigned char*>(m_arrays[kind]) + ValueSize(kind) * size_t(index);
    }
    if (IsTextureKind(kind)) {
        // Assigning null drops a texture that a stray write may have left in the shared slot.
        g_zeroTexture = nullptr;
        return &g_zeroTexture;
    }
    std::memset(g_zeroValue, 0, sizeof(g_zeroValue));
    return g_zeroValue;
}

// The index is that of the entry's first value within its kind's array. The storage is not owned
// and must outlive the entry.
ParameterEntry::ParameterEntry(const EffectParameter& description, ParameterStorage* storage, int32_t index)
    : m_description(description), m_storage(storage), m_index(index) {}

// Returns 1 when the matrix was copied; for another kind it returns 0 and leaves out untouched.
int ParameterEntry::GetMatrix(float out[16]) const {
    if (GetKind() != kParameterMatrix) return 0;
    std::memcpy(out, m_storage->Value(kParameterMatrix, m_index), 16 * sizeof(float));
    return 1;
}

int ParameterEntry::GetVector4(float out[4]) const {
    if (GetKind() != kParameterFloat4) return 0;
    std::memcpy(out, m_storage->Value(kParameterFloat4, m_index), 4 * sizeof(float));
    return 1;
}

SmartPtr<Texture>* ParameterEntry::GetTexture() const {
    if (!IsTextureKind(GetKind())) return nullptr;
    return static_cast<TextureRef*>(m_storage->Value(GetKind(), m_index));
}

// The pointer leads straight into the storage, so writing through it changes the parameter. It
// becomes invalid when the block is built again.
float* ParameterEntry::GetFloats() const {
    const int kind = GetKind();
    if (kind != kParameterFloat && kind != kParameterMatrix &&
        (kind < kParameterFloat2 || kind > kParameterFloat4))
        return nullptr;
    return static_cast<float*>(m_storage->Value(kind, m_index));
}

int32_t* ParameterEntry::GetInts() const {
    if (GetKind() != kParameterInt) return nullptr;
    return static_cast<int32_t*>(m_storage->Value(kParameterInt, m_index));
}

void ParameterEntry::SetMatrix(const float m[16]) {
    if (GetKind() == kParameterMatrix)
        std::memcpy(m_storage->Value(kParameterMatrix, m_index), m, 16 * sizeof(float));
}

void ParameterEntry::SetTexture(Texture* texture) {
    if (SmartPtr<Texture>* slot = GetTexture()) *slot = texture;
}

// Caches one location per GL program name. A negative result is cached as well, so a uniform the
// program lacks is looked up only once.
int32_t ParameterEntry::GetLocation(const ShaderProgram& program) {
    const uint32_t glProgram = program.GetGLProgram();
    for (const auto& known : m_locations) {
        if (known.first == glProgram) return known.second;
    }
    const int32_t location = program.GetUniformLocation(NameText());
    m_locations.emplace_back(glProgram, location);
    return location;
}

// Works in two passes over the descriptions: the first totals the values per kind to size the
// storage, the second gives each entry its start index. Names a parent already knows are skipped,
// so lookups reach the parent's value and both share it.
void ParameterBlock::Build(const EffectParameter* descriptions, size_t count, SharedParameterBlock* parent) {
    m_parent = parent;
    ParameterBlock* parentBlock = parent != nullptr ? &parent->Block() : nullptr;
    auto inherited = [&](const EffectParameter& d) {
        return parentBlock != nullptr && parentBlock->Find(d.NameText()) != nullptr;
    };
    auto valueCount = [](const EffectParameter& d) { return d.count == 0 ? 1 : d.count; };

    int32_t totals[kParameterKindCount] = {};
    size_t entries = 0;
    for (size_t i = 0; i < count; ++i) {
        const EffectParameter& d = descriptions[i];
        // This test has to match the one in the second pass, or the indices would run past the
        // totals.
        if (inherited(d) || d.kind < 0 || d.kind >= kParameterKindCount) continue;
        totals[d.kind] += valueCount(d);
        ++entries;
    }
    m_entries.clear();
    m_storage = std::make_unique<ParameterStorage>();
    m_storage->Create(totals);
    m_entries.reserve(entries);

    int32_t running[kParameterKindCount] = {};
    for (size_t i = 0; i < count; ++i) {
        const EffectParameter& d = descriptions[i];
        if (inherited(d) || d.kind < 0 || d.kind >= kParameterKindCount) continue;
        // Two entries of the same kind with counts 2 and 1 get indices 0 and 2 out of a total of
        // 3.
        m_entries.emplace_back(d, m_storage.get(), running[d.kind]);
        running[d.kind] += valueCount(d);
    }
    // Sorting moves entries, so pointers to them may be taken only after this point.
    SortEntries();
}

// Must use the same strcmp order as the binary search in Find.
void ParameterBlock::SortEntries() {
    std::sort(m_entries.begin(), m_entries.end(), [](const ParameterEntry& a, const ParameterEntry& b) {
        return std::strcmp(a.NameText(), b.NameText()) < 0;
    });
}

// The nearest block wins; each parent is searched only when the name is missing below it. Returns
// null once the chain ends.
ParameterEntry* ParameterBlock::Find(const char* name) {
    for (ParameterBlock* block = this; block != nullptr;) {
        auto at = std::lower_bound(
            block->m_entries.begin(), block->m_entries.end(), name,
            [](const ParameterEntry& e, const char* n) { return std::strcmp(e.NameText(), n) < 0; });
        if (at != block->m_entries.end() && std::strcmp(at->NameText(), name) == 0) return &*at;
        block = block->m_parent ? &block->m_parent->Block() : nullptr;
    }
    return nullptr;
}

// Remembers the entry for the key so later collection needs no name search. Prefix "Body" looks up
// "Body.UVWOffset", an empty one just "UVWOffset". An unknown name is stored as null, which
// CollectUVWOffsets skips.
void MaterialSlot::BindUVWOffset(const AsciiString& key, const AsciiString& prefix) {
    AsciiString name(prefix);
    if (prefix.Length() > 0) name.Append(".");
    name.Append("UVWOffset");
    uvwOffsets[key] = block ? block->Block().Find(name.CStr()) : nullptr;
}

MeshParameters::MeshParameters(SharedParameterBlock* parent) {
    const EffectParameter standard[4] = {
        MakeParameterDesc("World", kParameterMatrix, 1),
        MakeParameterDesc("SceneCamera.View", kParameterMatrix, 1),
        MakeParameterDesc("SceneCamera.Projection", kParameterMatrix, 1),
        MakeParameterDesc("WorldViewProjection", kParameterMatrix, 1),
    };
    m_block = new SharedParameterBlock();
    m_block->Block().Build(standard, 4, parent);
    ParameterBlock& block = m_block->Block();
    // If the parent already declares one of these names, Find returns the parent's entry and
    // SetMatrices then writes the shared value.
    m_world = block.Find("World");
    m_view = block.Find("SceneCamera.View");
    m_projection = block.Find("SceneCamera.Projection");
    m_worldViewProjection = block.Find("WorldViewProjection");
}

// Adding a known name again extends the material instead of replacing it. If the slot has A and B
// and the call brings A, B, C, only C goes into a new block whose parent is the old one, so A and
// B keep their values. When nothing is new, the existing slot is returned.
MaterialSlot& MeshParameters::AddMaterial(const AsciiString& name, const EffectParameter* descriptions,
                                          size_t count) {
    auto it = m_materials.find(name);
    SharedParameterBlock* parent = m_block.Get();
    size_t first = 0;
    if (it != m_materials.end()) {
        ParameterBlock& current = it->second.block->Block();
        while (first < count && current.Find(descriptions[first].NameText()) != nullptr) ++first;
        if (first == count) return it->second;
        parent = it->second.block.Get();
    }
    SmartPtr<SharedParameterBlock> block(new SharedParameterBlock());
    block->Block().Build(descriptions + first, count - first, parent);
    MaterialSlot& slot = m_materials[name];
    slot.block = block;
    return slot;
}

void MeshParameters::CollectUVWOffsets(const AsciiString& key, const char* parameterName,
                                       std::vector<AnimatedValue>& out) {
    if (parameterName == nullptr || std::strcmp(parameterName, "UVWOffset") != 0) return;
    for (auto& material : m_materials) {
        auto found = material.second.uvwOffsets.find(key);
        if (found == material.second.uvwOffsets.end()) continue;
        ParameterEntry* entry = found->second;
        if (entry == nullptr || entry->GetKind() != kParameterFloat3) continue;
        // Hands out a pointer into the storage, so whoever animates the value changes the
        // parameter directly.
        out.push_back({0, entry->GetFloats(), entry->GetCount()});
    }
}

void MeshParameters::SetMatrices(const float world[16], const float* nodeMatrix, const float view[16],
                                 const float projection[16]) {
    if (m_world != nullptr) {
        if (nodeMatrix != nullptr) {
            float m[16];
            Matrix4::Multiply(world, nodeMatrix, m);
            m_world->SetMatrix(m);
        } else {
            m_world->SetMatrix(world);
        }
    }
    if (m_view != nullptr) m_view->SetMatrix(view);
    if (m_projection != nullptr) m_projection->SetMatrix(projection);
    if (m_worldViewProjection != nullptr) {
        float wv[16], wvp[16];
        Matrix4::Multiply(world, view, wv);
        Matrix4::Multiply(wv, projection, wvp);
        m_worldViewProjection->SetMatrix(wvp);
    }
}

// Uploads the effect's parameters that the block holds and the current program uses. The three
// matrices go to the shader manager even when there is no program. Texture unit 0 is expected to
// be active on entry, since it is not selected here.
int BindEffectParameters(const Effect& effect, ParameterBlock& block) {
    ShaderManager& sm = ShaderManager::GetInstance();
    ShaderProgram* program = sm.GetCurrentProgram();
    int unit = 0;
    if (program != nullptr) {
        for (const EffectParameter& parameter : effect.GetParameters()) {
            ParameterEntry* entry = block.Find(parameter.NameText());
            if (entry == nullptr) continue;
            const int32_t location = entry->GetLocation(*program);
            if (location < 0) continue;
            // Null for kinds without floats, such as textures; only the float cases below read it.
            const float* f = entry->GetFloats();
            switch (entry->GetKind()) {
                case kParameterFloat:
                    Gl().Uniform1f(location, f[0]);
                    break;
                case kParameterFloat3:
                    Gl().Uniform3f(location, f[0], f[1], f[2]);
                    break;
                case kParameterFloat4:
                    Gl().Uniform4f(location, f[0], f[1], f[2], f[3]);
                    break;
                case kParameterTexture2D: {
                    Texture* texture = entry->GetTexture()->Get();
                    // An empty slot takes no unit, so the units in use stay numbered without gaps.
                    if (texture == nullptr) break;
                    if (unit > 0) Gl().ActiveTexture(GL_TEXTURE0 + unit);
                    texture->Load();
                    Gl().BindTexture(GL_TEXTURE_2D, texture->GetGLName());
                    Gl().Uniform1i(location, unit);
                    ++unit;
                    break;
                }
                default:
                    break;
            }
        }
    }
    static const float kZero[16] = {};
    float m[16];
    const char* names[3] = {"SceneCamera.Projection", "SceneCamera.View", "World"};
    for (int i = 0; i < 3; ++i) {
        ParameterEntry* entry = block.Find(names[i]);
        // A matrix the block lacks is sent as zeros, so the one from an earlier effect does not
        // linger.
        const float* value = kZero;
        if (entry != nullptr && entry->GetMatrix(m) == 1) value = m;
        if (i == 0) sm.SetProjectionMatrix(value);
        if (i == 1) sm.SetViewMatrix(value);
        if (i == 2) sm.SetWorldMatrix(value);
    }
    return unit;
}

void UnbindTextureUnits(int units) {
    for (int unit = 0; unit < units; ++unit) {
        if (unit > 0) Gl().ActiveTexture(GL_TEXTURE0 + unit);
        Gl().BindTexture(GL_TEXTURE_2D, 0);
    }
    // Leaves unit 0 active, which the next BindEffectParameters relies on.
    Gl().ActiveTexture(GL_TEXTURE0);
}

}  // namespace Gantry
