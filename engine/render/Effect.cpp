/*
 * Builds effects from linked shader programs and merges their parameters. EffectCache::Get hashes
 * the name, walks the cached list and on a miss has ShaderEffect::Load fetch the program from
 * ShaderManager and turn its uniforms into typed parameters; an effect joins the cache once its
 * load succeeds. EffectGroup::AddEffect folds the parameters of several effects into one list
 * sorted by name, an order its binary searches depend on. Names are counted objects, so they are
 * compared by text and not by pointer alone.
 */
#include "engine/render/Effect.h"

#include "engine/core/Debug.h"
#include "engine/core/io/Path.h"
#include "engine/core/text/HashName.h"
#include "engine/render/ShaderManager.h"

#include <algorithm>
#include <cstring>

namespace Gantry {

// Two nulls count as equal through the pointer test, while a single null differs from any name,
// even an empty one.
bool SameName(const SharedName* a, const SharedName* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return std::strcmp(a->CStr(), b->CStr()) == 0;
}

// The location stays at its default of -1 with locationKnown 0, unlike in AddParameter, and a
// count below 1 is kept as given.
EffectParameter MakeParameterDesc(const char* name, int32_t kind, int32_t count) {
    EffectParameter p;
    p.name = new SharedName(name);
    p.kind = kind;
    p.count = count;
    return p;
}

// The table is built on the first call and never freed, so the returned pointer stays valid for
// the whole run. kNames must follow the order of VertexSemantic.
SharedName* GetVertexSemanticName(VertexSemantic which) {
    static const char* const kNames[kSemanticCount] = {"Position",    "Normal",    "Tangent",
                                                       "Binormal",    "TexCoord0", "BoneIndices",
                                                       "BoneWeights", "Ambient",   "Diffuse"};
    static SmartPtr<SharedName>* names = [] {
        auto* all = new SmartPtr<SharedName>[kSemanticCount];
        for (int i = 0; i < kSemanticCount; ++i) all[i] = new SharedName(kNames[i]);
        return all;
    }();
    GANTRY_ASSERT(which >= 0 && which < kSemanticCount);
    return names[which].Get();
}

// Bits above the low 12 are ignored: 0x1003 gives 3 and so 2 bytes. Unlisted types count as 4
// bytes.
int GetComponentSize(uint32_t typeWord) {
    switch (typeWord & 0xFFF) {
        case 0:
        case 1:
            return 1;
        case 2:
        case 3:
        case 4:
            return 2;
        default:
            return 4;
    }
}

namespace {

struct TypeKind {
    const char* type;
    int32_t kind;
};
// A uniform whose type is not listed here, such as int, gets no parameter.
const TypeKind kTypeKinds[] = {
    {"float", kParameterFloat},         {"vec2", kParameterFloat2},
    {"vec3", kParameterFloat3},         {"vec4", kParameterFloat4},
    {"sampler2D", kParameterTexture2D}, {"sampler2DShadow", kParameterTexture2D},
    {"sampler3D", kParameterTexture3D}, {"samplerCube", kParameterTextureCube},
    {"matrix", kParameterMatrix},       {"mat4", kParameterMatrix},
};

}  // namespace

int ShaderEffect::Load(const AsciiString& path, uint32_t flags) {
    (void)flags;
    // Restore loads again into the same object, so the old lists must go first or the parameters
    // would double.
    m_declarations.clear();
    m_parameters.clear();
    m_path = path;

    VertexDeclaration declaration;
    const char* inputs[5] = {"Position", "Normal", "Diffuse", "TexCoord0", "TexCoord1"};
    for (int i = 0; i < 5; ++i) {
        declaration.inputs[i].semantic = new SharedName(inputs[i]);
        declaration.inputs[i].count = 0;
    }
    m_declarations.push_back(declaration);

    PathInfo info(path.CStr());
    AsciiString programName = info.GetWithoutExtension();
    ShaderProgram* program = ShaderManager::GetInstance().GetProgram(programName.CStr(), 4, nullptr);
    if (program == nullptr) return 0;
    m_programId = program->GetId();

    for (const ShaderVariable& variable : program->GetVariables()) {
        if (variable.attribute != 0) continue;
        for (const TypeKind& tk : kTypeKinds) {
            if (std::strcmp(variable.type.CStr(), tk.type) == 0) {
                AddParameter(variable.name.CStr(), 1, tk.kind, variable.location);
                break;
            }
        }
    }
    return 1;
}

void ShaderEffect::AddParameter(const char* name, int32_t count, int32_t kind, int32_t location) {
    EffectParameter p;
    p.name = new SharedName(name);
    p.kind = kind;
    p.count = count < 1 ? 1 : count;
    p.location = location;
    p.reserved = -1;
    p.locationKnown = 1;
    m_parameters.push_back(p);
}

EffectCache& EffectCache::GetInstance() {
    static EffectCache cache;
    return cache;
}

void EffectCache::Get(SmartPtr<ShaderEffect>* out, EffectCache& cache, const char* name, int skipLookup,
                      uint32_t option) {
    *out = nullptr;
    if (name == nullptr) name = "";
    const size_t length = std::strlen(name);
    const uint32_t hash = HashNameN(name, length);
    if (skipLookup == 0) {
        for (const SmartPtr<ShaderEffect>& effect : cache.m_effects) {
            // The path is compared too: two names of one hash are two effects.
            if (effect->GetNameHash() == hash && effect->GetName().View() == std::string_view(name, length)) {
                *out = effect;
                return;
            }
        }
    }
    SmartPtr<ShaderEffect> effect(new ShaderEffect());
    effect->SetNameHash(hash);
    // A failed effect is freed by its SmartPtr on return and is not cached, so the next Get of
    // that name tries again.
    if (effect->Load(AsciiString(name), option) != 1) return;
    // Added at the end: after a load with skipLookup, the older effect of that name is still the
    // one a later lookup finds.
    cache.m_effects.push_back(effect);
    cache.m_used = true;
    *out = effect;
}

void EffectCache::Clear() {
    m_effects.clear();
    m_used = false;
}

bool EffectGroup::AddEffect(Effect* effect) {
    if (effect == nullptr) return true;
    const AsciiString name = effect->GetName();
    auto byName = [](const SmartPtr<Effect>& e, const AsciiString& n) {
        return std::strcmp(e->GetName().CStr(), n.CStr()) < 0;
    };
    auto at = std::lower_bound(m_effects.begin(), m_effects.end(), name, byName);
    // A name already held counts as success and changes nothing.
    if (at != m_effects.end() && std::strcmp((*at)->GetName().CStr(), name.CStr()) == 0) return true;
    const size_t position = size_t(at - m_effects.begin());

    for (const EffectParameter& p : effect->GetParameters()) {
        auto found = std::lower_bound(m_parameters.begin(), m_parameters.end(), p,
                                      [](const EffectParameter& a, const EffectParameter& b) {
                                          return std::strcmp(a.NameText(), b.NameText()) < 0;
                                      });
        if (found != m_parameters.end() && std::strcmp(found->NameText(), p.NameText()) == 0) {
            if (found->kind != p.kind || found->count != p.count) return false;
            continue;
        }
        m_parameters.insert(found, p);
    }
    // Inserting by name shifts the techniques behind it: adding "a" to a group that holds "b"
    // moves "b" from index 0 to 1.
    m_effects.insert(m_effects.begin() + std::ptrdiff_t(position), SmartPtr<Effect>(effect));
    return true;
}

}  // namespace Gantry
