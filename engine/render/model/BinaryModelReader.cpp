/*
 * Parses a binary model file into a Model. The file is a run of chunks, each a length-prefixed key
 * and, for nearly every key, a value laid out as that key demands; the key's hash selects the
 * handler. Chunks act on the current mesh, material and geometry, so order matters: the mesh count
 * precedes the first name, a name opens a mesh, a material needs a mesh, and vertices need a mesh
 * and the geometry begun by faces. An unknown chunk makes the whole result null, as does one cut
 * short, except for material modifiers.
 */
#include "engine/render/model/BinaryModelReader.h"

#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"
#include "engine/render/TextureRegistry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace Gantry {

namespace {

constexpr uint32_t kMaxKeyLength = 100;
constexpr size_t kMaxStringLength = 511;
constexpr float kSupportedVersion = 1.0f;
// Position 3, normal 3, texture coordinates 2 and colour 4: 48 bytes a vertex, the layout
// GetBinaryModelVertexFormat describes.
constexpr size_t kVertexFloats = 12;
// Three vertex indices and a fourth value that ReadFaces steps over.
constexpr size_t kFaceFloats = 4;
// Nine values for Bone::scale, then three for Bone::position.
constexpr size_t kMatrixFloats = 12;
// The smallest "Name" chunk: a one-letter key and an empty string.
constexpr size_t kMinNameChunk = 4 + 1 + 1 + 4 + 1;
constexpr const char* kDefaultEffect = "shaders/gles2/common/gles1_vertex_unlit";
constexpr const char* kModifierEnd = "MatEnd";

// A read position over the file's bytes that never steps past their end.
class ModelCursor {
public:
    ModelCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Left() const { return size_ - pos_; }
    size_t Position() const { return pos_; }
    size_t Size() const { return size_; }
    void SkipToEnd() { pos_ = size_; }

    bool U32(uint32_t* out) { return Bytes(out, 4); }
    bool Float(float* out) { return Bytes(out, 4); }
    bool Floats(float* out, size_t count) { return Bytes(out, count * 4); }
    // Checks before it copies: on failure neither the output nor the position changes.
    bool Bytes(void* out, size_t count) {
        if (count > Left()) return false;
        std::memcpy(out, data_ + pos_, count);
        pos_ += count;
        return true;
    }
    // A key's name hash; 0 (cursor kept) for a length above the limit or
    // past the end.
    uint32_t Key() {
        uint32_t length = 0;
        if (Left() < 4) return 0;
        std::memcpy(&length, data_ + pos_, 4);
        // The 5 is the 4-byte length plus one byte after the text, so a key of 4 letters takes 9
        // bytes in all. The limit is tested first, which keeps the sum small.
        if (length > kMaxKeyLength || size_t(length) + 5 > Left()) return 0;
        const uint32_t hash = HashNameN(reinterpret_cast<const char*>(data_ + pos_ + 4), length);
        pos_ += 4 + size_t(length) + 1;
        return hash;
    }
    // A string cut to 511 characters; false when it runs past the end.
    bool String(std::string* out) {
        uint32_t length = 0;
        if (Left() < 4) return false;
        std::memcpy(&length, data_ + pos_, 4);
        if (size_t(length) + 5 > Left()) return false;
        const char* text = reinterpret_cast<const char*>(data_ + pos_ + 4);
        out->assign(text, std::min<size_t>(length, kMaxStringLength));
        // A NUL inside the stored length ends the text, as a C string would.
        out->resize(std::strlen(out->c_str()));
        // Steps over the full stored length, not the cut one, so that the next read starts at the
        // next entry.
        pos_ += 4 + size_t(length) + 1;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

struct ChunkKeys {
    uint32_t tag = HashName("CorvaleMesh");
    uint32_t version = HashName("Version");
    uint32_t meshCount = HashName("MeshCount");
    uint32_t name = HashName("Name");
    uint32_t parent = HashName("Parent");
    uint32_t matCount = HashName("Matcount");
    uint32_t matName = HashName("matname");
    uint32_t diffuseTex = HashName("diffusetex");
    uint32_t ambient = HashName("ambient");
    uint32_t diffuse = HashName("diffuse");
    uint32_t specular = HashName("specular");
    uint32_t ambientLevel = HashName("ambientlevel");
    uint32_t specLevel = HashName("speclevel");
    uint32_t glossLevel = HashName("glosslevel");
    uint32_t alpha = HashName("alpha");
    uint32_t reflectLevel = HashName("reflectlevel");
    uint32_t twoSided = HashName("twosided");
    uint32_t selfIllumination = HashName("selfilluminationlevel");
    uint32_t opacityLevel = HashName("opacitylevel");
    uint32_t modifiers = HashName("GantryMat");
    uint32_t faces = HashName("faces");
    uint32_t verts = HashName("verts");
    uint32_t matrix0 = HashName("matrix0");
};

// Values of the material being read. Colours and their levels come in separate chunks in either
// order, so both factors are kept and the product is written anew when one of them changes.
struct MaterialState {
    SharedParameterBlock* block = nullptr;  // held by the mesh
    float specularLevel = 1.0f;
    float ambientLevel = 1.0f;
    float specular[3] = {0, 0, 0};
    float ambient[3] = {0, 0, 0};
    float diffuse[3] = {0, 0, 0};
};

struct ModifierBlock {
    float diffuse[3] = {1, 1, 1};
    std::string diffuseTexture;
};

// The prefix in letters of any case (only "rgb_" is read so).
bool HasPrefix(const std::string& name, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    }
    return true;
}

// Reads entries up to "MatEnd" or the end of the data; a truncated entry
// ends the block and leaves the cursor at the end.
ModifierBlock ReadMaterialModifiers(ModelCursor& cursor) {
    ModifierBlock block;
    float ignored;
    if (!cursor.Float(&ignored)) {
        cursor.SkipToEnd();
        return block;
    }
    std::string name, text;
    while (cursor.Left() > 0) {
        // The name's prefix tells the value's type and so its length: rgb_ three floats, f_ and b_
        // one, s_ a string. Values of no interest are still read to reach the next entry; a name
        // with another prefix is taken to have no value.
        if (!cursor.String(&name)) break;
        if (name == kModifierEnd) return block;
        bool ok = true;
        if (HasPrefix(name, "rgb_")) {
            float rgb[3];
            ok = cursor.Floats(rgb, 3);
            if (ok && name == "rgb_diffuseColourMod") {
                for (int i = 0; i < 3; ++i) block.diffuse[i] = rgb[i] / 255.0f;
            }
        } else if (name.starts_with("f_") || name.starts_with("b_")) {
            ok = cursor.Float(&ignored);
        } else if (name.starts_with("s_")) {
            ok = cursor.String(&text);
            if (ok && name == "s_DiffuseTex") block.diffuseTexture = text;
        }
        if (!ok) break;
    }
    cursor.SkipToEnd();
    return block;
}

// Fills the slots of announced meshes until StartMesh replaces them; one whose mesh never comes
// keeps its zeros.
Bone ZeroBone() {
    Bone bone;
    std::fill(std::begin(bone.offset), std::end(bone.offset), 0.0f);
    std::fill(std::begin(bone.scale), std::end(bone.scale), 0.0f);
    bone.parent = 0;
    return bone;
}

// Holds the state that carries over from one chunk to the next. An instance serves a single Read,
// which moves the bones out and returns the model it has been filling.
class BinaryModelReader {
public:
    BinaryModelReader(const uint8_t* data, size_t size, const AsciiString& name)
        : cursor_(data, size), model_(new Model(name)), name_(name) {}

    SmartPtr<Model> Read();

private:
    // A file the reader refuses gives a null model, silently; `why` names
    // the refusal for whoever reads the code.
    bool Fail(const char* /*why*/) { return false; }
    bool Chunk(uint32_t key);
    bool StartMesh();
    bool ReadFaces();
    bool ReadVerts();
    bool ReadMatrix();
    bool StartMaterial();
    bool ReadColour(float* out);
    void ApplyAmbience();
    void ApplySpecular();

    ModelCursor cursor_;
    ChunkKeys keys_;
    SmartPtr<Model> model_;
    AsciiString name_;
    SmartPtr<Mesh> mesh_;
    size_t boneIndex_ = 0;
    std::vector<Bone> bones_;
    MaterialState material_;
    // False until the current mesh has a material; material_.block must not be used before then.
    bool hasMaterial_ = false;
    // Begun by ReadFaces, completed and let go by ReadVerts; null at other times.
    SmartPtr<Geometry> geometry_;
};

SmartPtr<Model> BinaryModelReader::Read() {
    // Runs while more than 4 bytes remain, so up to 4 trailing bytes are ignored. The size test
    // comes first because Size() - 4 is unsigned and would wrap for a shorter file. Such a file
    // yields a model without meshes.
    while (cursor_.Size() >= 4 && cursor_.Position() < cursor_.Size() - 4) {
        const uint32_t key = cursor_.Key();
        if (key == 0) {
            Fail("bad or unknown key");
            return nullptr;
        }
        if (!Chunk(key)) return nullptr;
    }
    // A mesh is added when the next one starts; the last has no successor and is added here.
    if (mesh_) model_->AddMesh(mesh_.Get());
    Skeleton& skeleton = model_->GetSkeleton();
    skeleton.SetBones(std::move(bones_));
    for (int pass = 0; pass < 2; ++pass) {
        skeleton.ComputeLocalMatrices();
        skeleton.ComputeWorldMatrices();
    }
    model_->AttachSkeleton();
    return model_;
}

// Handles one chunk with the cursor just past its key. Material values are read in full before the
// test for a current material; otherwise an ignored chunk would leave the cursor inside its value
// and the next key would be misread. False stops the reading.
bool BinaryModelReader::Chunk(uint32_t key) {
    float value;
    std::string text;
    if (key == keys_.tag) return true;
    if (key == keys_.version) {
        if (!cursor_.Float(&value)) return Fail("truncated version");
        return value == kSupportedVersion ? true : Fail("unsupported version");
    }
    if (key == keys_.meshCount) {
        uint32_t count;
        if (!cursor_.U32(&count)) return Fail("truncated mesh count");
        // Every bone needs a "Name" chunk, so the bytes left bound the count.
        if (count > cursor_.Left() / kMinNameChunk) return Fail("mesh count larger than the file");
        bones_.assign(count, ZeroBone());
        return true;
    }
    if (key == keys_.name) return StartMesh();
    if (key == keys_.parent || key == keys_.matName || key == keys_.diffuseTex) {
        if (key == keys_.matName) return StartMaterial();
        if (!cursor_.String(&text)) return Fail("truncated string");
        if (key == keys_.diffuseTex && hasMaterial_) {
            SetMaterialTexture(material_.block->Block(), "DiffuseMap",
                               TextureRegistry::GetInstance().LoadTexture(text.c_str()).Get());
        }
        return true;
    }
    if (key == keys_.ambient || key == keys_.diffuse || key == keys_.specular) {
        float colour[3];
        if (!ReadColour(colour)) return Fail("truncated colour");
        if (!hasMaterial_) return true;
        if (key == keys_.ambient) {
            std::copy(colour, colour + 3, material_.ambient);
            ApplyAmbience();
        } else if (key == keys_.diffuse) {
            std::copy(colour, colour + 3, material_.diffuse);
            SetMaterialFloats(material_.block->Block(), "Diffuse", kParameterFloat3, material_.diffuse, 3);
        } else {
            std::copy(colour, colour + 3, material_.specular);
            ApplySpecular();
        }
        return true;
    }
    if (key == keys_.ambientLevel || key == keys_.specLevel || key == keys_.glossLevel ||
        key == keys_.alpha || key == keys_.matCount || key == keys_.reflectLevel || key == keys_.twoSided ||
        key == keys_.selfIllumination || key == keys_.opacityLevel) {
        // Of these only the ambient, specular and gloss levels and alpha are used; the rest are
        // read to move past them.
        if (!cursor_.Float(&value)) return Fail("truncated value");
        if (!hasMaterial_) return true;
        ParameterBlock& block = material_.block->Block();
        if (key == keys_.ambientLevel) {
            material_.ambientLevel = value / 100.0f;
            ApplyAmbience();
        } else if (key == keys_.specLevel) {
            material_.specularLevel = value / 100.0f;
            ApplySpecular();
        } else if (key == keys_.glossLevel) {
            SetMaterialFloats(block, "SpecularStrength", kParameterFloat, &value, 1);
        } else if (key == keys_.alpha) {
            SetMaterialFloats(block, "Alpha", kParameterFloat, &value, 1);
        }
        return true;
    }
    if (key == keys_.modifiers) {
        const ModifierBlock modifiers = ReadMaterialModifiers(cursor_);
        if (hasMaterial_) {
            ParameterBlock& block = material_.block->Block();
            for (int i = 0; i < 3; ++i) material_.diffuse[i] = modifiers.diffuse[i] * 255.0f;
            SetMaterialFloats(block, "Diffuse", kParameterFloat3, material_.diffuse, 3);
            SetMaterialTexture(
                block, "DiffuseMap",
                TextureRegistry::GetInstance().LoadTexture(modifiers.diffuseTexture.c_str()).Get());
        }
        return true;
    }
    if (key == keys_.faces) return ReadFaces();
    if (key == keys_.verts) return ReadVerts();
    if (key == keys_.matrix0) return ReadMatrix();
    return Fail("unknown chunk");
}

// Closes the previous mesh and opens a new one with its bone. The order is fixed: the previous
// mesh is added first, so that the model's mesh count is the new one's index. With two meshes
// added, the third gets bone 2.
bool BinaryModelReader::StartMesh() {
    std::string text;
    if (!cursor_.String(&text)) return Fail("truncated mesh name");
    if (mesh_) model_->AddMesh(mesh_.Get());
    mesh_ = new Mesh(nullptr, AsciiString(text.c_str()));
    boneIndex_ = model_->GetMeshCount();
    // Also refuses a name that comes before any mesh count, as bones_ is then empty.
    if (boneIndex_ >= bones_.size()) return Fail("more meshes than \"MeshCount\"");
    Bone& bone = bones_[boneIndex_];
    bone = Bone();
    bone.name = AsciiString(text.c_str());
    // A material belongs to its mesh: chunks before the next material name must not write to the
    // previous mesh's block.
    hasMaterial_ = false;
    material_.block = nullptr;
    MeshNode node;
    node.name = bone.name;
    node.bone = int32_t(boneIndex_);
    mesh_->SetNodes(&node, 1);
    return true;
}

bool BinaryModelReader::ReadFaces() {
    float stored;
    if (!cursor_.Float(&stored)) return Fail("truncated face count");
    // Written as a negation so that NaN is refused too. The bytes left bound the count before it
    // is cast and used for the allocation: 160 bytes allow 10 faces.
    if (!(stored >= 0.0f) || double(stored) > double(cursor_.Left() / (kFaceFloats * 4)))
        return Fail("face count larger than the file");
    const size_t faces = size_t(stored);
    std::vector<uint8_t> bytes(faces * 3 * 2);
    for (size_t f = 0; f < faces; ++f) {
        float v[kFaceFloats];
        // Cannot fail, as the count was checked against the bytes left.
        cursor_.Floats(v, kFaceFloats);
        for (int k = 0; k < 3; ++k) {
            // Kept to 16 bits, as stored by the content tools; a value no
            // 64-bit integer holds (not finite, or past 2^63) reads as 0.
            const bool whole = std::isfinite(v[k]) && v[k] < 0x1p63f && v[k] >= -0x1p63f;
            // The fraction is dropped and the low 16 bits kept: 2.9 gives 2, 65537 gives 1 and -1
            // gives 65535.
            const uint16_t index = uint16_t(uint32_t(int64_t(whole ? v[k] : 0.0f)));
            std::memcpy(&bytes[(f * 3 + size_t(k)) * 2], &index, 2);
        }
    }
    SmartPtr<IndexData> data(new IndexData(std::move(bytes), int32_t(faces * 3), 2, kPrimitiveTriangles));
    SmartPtr<IndexDataBuffer> buffer(new IndexDataBuffer(data.Get()));
    geometry_ = new Geometry();
    geometry_->SetEffectGroup(GetDefaultEffectGroup());
    geometry_->SetIndexBuffer(buffer.Get(), AsciiString());
    return true;
}

bool BinaryModelReader::ReadVerts() {
    float stored, ignored;
    if (!cursor_.Float(&stored) || !cursor_.Float(&ignored)) return Fail("truncated vertex count");
    if (!(stored >= 0.0f) || double(stored) > double(cursor_.Left() / (kVertexFloats * 4)))
        return Fail("vertex count larger than the file");
    // Tested before the allocation below, so a refusal has nothing to free.
    if (!geometry_ || !mesh_) return Fail("vertices without faces or mesh");
    const size_t count = size_t(stored);
    uint8_t* data = new uint8_t[count * kVertexFloats * 4];
    for (size_t v = 0; v < count; ++v) {
        float in[kVertexFloats];
        cursor_.Floats(in, kVertexFloats);
        // Flips the second texture coordinate: 0.25 becomes 0.75.
        in[7] = 1.0f - in[7];
        // Colours are scaled from 0..1 to 0..255 and capped at the top only: 0.5 gives 127.5, 2.0
        // gives 255.
        for (int c = 8; c < 12; ++c) in[c] = std::min(in[c] * 255.0f, 255.0f);
        std::memcpy(data + v * kVertexFloats * 4, in, sizeof(in));
    }
    SmartPtr<VertexData> vertices(
        new VertexData(GetBinaryModelVertexFormat(), data, true, int32_t(count), 0, true));
    SmartPtr<VertexDataBuffer> buffer(new VertexDataBuffer(vertices.Get()));
    geometry_->AddVertexBuffer(buffer.Get());
    // The material has to come before the vertices; with none, the renderable is given a null
    // block.
    SmartPtr<MeshRenderable> renderable(
        new MeshRenderable(geometry_.Get(), hasMaterial_ ? material_.block : nullptr));
    renderable->SelectTechnique(0);
    mesh_->AddRenderable(renderable.Get());
    geometry_ = nullptr;
    return true;
}

bool BinaryModelReader::ReadMatrix() {
    float m[kMatrixFloats];
    if (!cursor_.Floats(m, kMatrixFloats)) return Fail("truncated matrix");
    if (!mesh_) return Fail("matrix without mesh");
    Bone& bone = bones_[boneIndex_];
    std::copy(m, m + 9, bone.scale);
    std::copy(m + 9, m + 12, bone.position);
    return true;
}

bool BinaryModelReader::StartMaterial() {
    std::string text;
    if (!cursor_.String(&text)) return Fail("truncated material name");
    if (!mesh_) return Fail("material without mesh");
    const std::vector<EffectParameter>& defaults = GetDefaultMaterialParameters();
    // The block starts from the default parameters, which are the entries the setters below look
    // up by name.
    MaterialSlot& slot = mesh_->AddMaterial(AsciiString(text.c_str()), defaults.data(), defaults.size());
    material_.block = slot.block.Get();
    material_.specularLevel = 1.0f;
    material_.ambientLevel = 1.0f;
    hasMaterial_ = true;
    ParameterBlock& block = material_.block->Block();
    const float zero[3] = {0, 0, 0}, one[3] = {1, 1, 1}, strength = 1.0f;
    SetMaterialFlag(block, "IsLit", false);
    SetMaterialFloats(block, "Ambience", kParameterFloat3, zero, 3);
    SetMaterialFloats(block, "Diffuse", kParameterFloat3, one, 3);
    SetMaterialFloats(block, "Specular", kParameterFloat3, zero, 3);
    SetMaterialFloats(block, "SpecularStrength", kParameterFloat, &strength, 1);
    return true;
}

// Scales 0..255 to 0..1, so 51 becomes 0.2.
bool BinaryModelReader::ReadColour(float* out) {
    if (!cursor_.Floats(out, 3)) return false;
    for (int i = 0; i < 3; ++i) out[i] /= 255.0f;
    return true;
}

// Writes level times colour from the kept state: level 0.5 and ambient 0.8 give 0.4. Called after
// either changes, so their order in the file does not matter.
void BinaryModelReader::ApplyAmbience() {
    float v[3];
    for (int i = 0; i < 3; ++i) v[i] = material_.ambientLevel * material_.ambient[i];
    SetMaterialFloats(material_.block->Block(), "Ambience", kParameterFloat3, v, 3);
}

void BinaryModelReader::ApplySpecular() {
    float v[3];
    for (int i = 0; i < 3; ++i) v[i] = material_.specularLevel * material_.specular[i];
    SetMaterialFloats(material_.block->Block(), "Specular", kParameterFloat3, v, 3);
}

}  // namespace

// Does nothing when the block has no such entry or the entry is of another kind. The caller must
// keep count within the floats that the kind holds, since count alone sets the length of the copy.
void SetMaterialFloats(ParameterBlock& block, const char* name, int32_t kind, const float* values,
                       int count) {
    ParameterEntry* entry = block.Find(name);
    if (entry == nullptr || entry->GetKind() != kind) return;
    if (float* out = entry->GetFloats()) std::memcpy(out, values, sizeof(float) * size_t(count));
}

void SetMaterialFlag(ParameterBlock& block, const char* name, bool value) {
    ParameterEntry* entry = block.Find(name);
    if (entry == nullptr || entry->GetKind() != kParameterBool) return;
    // The flag is one byte in the block's storage.
    const EffectParameter& description = entry->GetDescription();
    (void)description;
    auto* flag = static_cast<uint8_t*>(block.GetStorage().Value(kParameterBool, entry->GetIndex()));
    if (flag != nullptr) *flag = value ? 1 : 0;
}

void SetMaterialTexture(ParameterBlock& block, const char* name, Texture* texture) {
    ParameterEntry* entry = block.Find(name);
    if (entry == nullptr || entry->GetKind() != kParameterTexture2D) return;
    entry->SetTexture(texture);
}

namespace {

// Built on first use rather than at program start, and shared by the geometry of all models read
// here.
SmartPtr<EffectGroup>& DefaultEffectGroup() {
    static SmartPtr<EffectGroup> group;
    return group;
}

}  // namespace

// The group stays owned by the static pointer. If the effect is not found, the empty group is kept
// all the same, and later calls return it without another attempt.
EffectGroup* GetDefaultEffectGroup() {
    SmartPtr<EffectGroup>& group = DefaultEffectGroup();
    if (!group) {
        group = new EffectGroup();
        SmartPtr<ShaderEffect> effect;
        EffectCache::Get(&effect, EffectCache::GetInstance(), kDefaultEffect, 0, 0);
        if (effect) group->AddEffect(effect.Get());
    }
    return group.Get();
}

void ResetDefaultEffectGroupForTests() {
    DefaultEffectGroup() = nullptr;
}

// The last argument is the byte offset: 3 floats of 4 bytes put the normal at 12, the next two
// elements start at 24 and 32, and the colour ends at 48. It must stay in step with ReadVerts,
// which copies the floats in file order.
const VertexFormat& GetBinaryModelVertexFormat() {
    static const VertexFormat format = {
        VertexElement(GetVertexSemanticName(kSemanticPosition), 3, kComponentFloat, 0),
        VertexElement(GetVertexSemanticName(kSemanticNormal), 3, kComponentFloat, 12),
        VertexElement(GetVertexSemanticName(kSemanticTexCoord0), 2, kComponentFloat, 24),
        VertexElement(GetVertexSemanticName(kSemanticDiffuse), 4, kComponentFloat, 32),
    };
    return format;
}

// Names and kinds must agree with those passed to the setters, which otherwise skip the parameter
// silently.
const std::vector<EffectParameter>& GetDefaultMaterialParameters() {
    static const std::vector<EffectParameter> parameters = {
        MakeParameterDesc("DiffuseMap", kParameterTexture2D, 1),
        MakeParameterDesc("UVWOffset", kParameterFloat3, 3),
        MakeParameterDesc("Alpha", kParameterFloat, 1),
        MakeParameterDesc("Ambience", kParameterFloat3, 1),
        MakeParameterDesc("Diffuse", kParameterFloat3, 1),
        MakeParameterDesc("SelfIllum", kParameterFloat3, 1),
        MakeParameterDesc("Specular", kParameterFloat3, 1),
        MakeParameterDesc("SpecularStrength", kParameterFloat, 1),
        MakeParameterDesc("IsLit", kParameterBool, 1),
    };
    return parameters;
}

// The bytes are needed only during the call: the index and vertex arrays are copies, so the caller
// may free data afterwards.
SmartPtr<Model> ReadBinaryModelBytes(const uint8_t* data, size_t size, const AsciiString& name) {
    BinaryModelReader reader(data, size, name);
    return reader.Read();
}

// Null for a missing or unreadable file as well as for a refused one. The path doubles as the
// model's name.
SmartPtr<Model> ReadBinaryModel(const AsciiString& path) {
    if (!FileExists(path.CStr())) return nullptr;
    File file(path.CStr());
    if (!file.ReadAll()) return nullptr;
    return ReadBinaryModelBytes(file.GetData(), file.GetSize(), path);
}

}  // namespace Gantry
