// Effects: a linked program plus the named, typed parameters its source
// declares. Effects are loaded once per name through the effect cache and
// shared by every material and mesh that draws with them.
#pragma once

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/GLResource.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Gantry {

// A counted name shared by parameter and vertex semantic names.
class SharedName : public virtual RefCountedBase {
public:
    explicit SharedName(const char* text) : m_text(text) {}
    const AsciiString& GetText() const { return m_text; }
    const char* CStr() const { return m_text.CStr(); }

private:
    AsciiString m_text;
};

bool SameName(const SharedName* a, const SharedName* b);

enum ParameterKind : int32_t {
    kParameterInt = 0,
    kParameterFloat = 1,
    kParameterBool = 2,
    kParameterMatrix = 3,
    kParameterFloat2 = 4,
    kParameterFloat3 = 5,
    kParameterFloat4 = 6,
    kParameterTexture2D = 7,
    kParameterTexture3D = 8,
    kParameterTextureCube = 9,
    kParameterKindCount = 10
};

struct EffectParameter {
    SmartPtr<SharedName> name;
    int32_t kind = 0;
    int32_t count = 1;
    int32_t location = -1;
    int32_t reserved = -1;
    uint8_t locationKnown = 0;

    const char* NameText() const { return name ? name->CStr() : ""; }
};

EffectParameter MakeParameterDesc(const char* name, int32_t kind, int32_t count);

// The vertex semantic names, shared by vertex formats and declarations.
enum VertexSemantic {
    kSemanticPosition,
    kSemanticNormal,
    kSemanticTangent,
    kSemanticBinormal,
    kSemanticTexCoord0,
    kSemanticBoneIndices,
    kSemanticBoneWeights,
    kSemanticAmbient,
    kSemanticDiffuse,
    kSemanticCount
};
SharedName* GetVertexSemanticName(VertexSemantic which);

// Size in bytes of a vertex element's component type (the type word's low 12 bits).
int GetComponentSize(uint32_t typeWord);

struct VertexDeclaration {
    struct Input {
        SmartPtr<SharedName> semantic;
        int32_t count = 0;  // 0 accepts any count
    };
    Input inputs[5];  // Position, Normal, Diffuse, TexCoord0, TexCoord1
};

class Effect : public GLResource, public virtual RefCountedBase {
public:
    Effect() = default;
    ~Effect() override = default;

    void Release() override {}
    void Restore() override { Load(GetName(), 0); }
    virtual AsciiString GetName() const { return AsciiString(); }
    virtual int Load(const AsciiString& path, uint32_t flags) {
        (void)path;
        (void)flags;
        return 0;
    }

    const std::vector<EffectParameter>& GetParameters() const { return m_parameters; }
    const std::vector<VertexDeclaration>& GetVertexDeclarations() const { return m_declarations; }
    int32_t GetProgramId() const { return m_programId; }

protected:
    std::vector<VertexDeclaration> m_declarations;
    int32_t m_programId = -1;
    std::vector<EffectParameter> m_parameters;
};

// An effect reflected from the uniform declarations of its program's sources.
class ShaderEffect : public Effect {
public:
    AsciiString GetName() const override { return m_path; }
    int Load(const AsciiString& path, uint32_t flags) override;
    void AddParameter(const char* name, int32_t count, int32_t kind, int32_t location);

    uint32_t GetNameHash() const { return m_nameHash; }
    void SetNameHash(uint32_t hash) { m_nameHash = hash; }

private:
    AsciiString m_path;
    uint32_t m_nameHash = 0;
};

class EffectCache {
public:
    static EffectCache& GetInstance();

    // The effect loaded under the name. With skipLookup set a fresh effect is
    // loaded and kept even when one of that name exists. Null when the
    // program cannot be built.
    static void Get(SmartPtr<ShaderEffect>* out, EffectCache& cache, const char* name, int skipLookup,
                    uint32_t option);
    void Clear();
    size_t GetCount() const { return m_effects.size(); }
    bool IsUsed() const { return m_used; }

private:
    std::list<SmartPtr<ShaderEffect>> m_effects;
    bool m_used = false;
};

// Several effects sharing one merged, name-ordered list of parameter
// descriptions; effect i is technique i.
class EffectGroup : public virtual RefCountedBase {
public:
    // False when the effect declares a name the group already holds with
    // another kind or count; the descriptions merged before that stay.
    bool AddEffect(Effect* effect);

    const std::vector<EffectParameter>& GetParameters() const { return m_parameters; }
    const std::vector<SmartPtr<Effect>>& GetEffects() const { return m_effects; }

private:
    std::vector<EffectParameter> m_parameters;
    std::vector<SmartPtr<Effect>> m_effects;
};

}  // namespace Gantry
