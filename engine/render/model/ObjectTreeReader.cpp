/*
 * Decodes a tree of nodes into a Model with its skeleton, meshes, materials and geometry.
 * ReadObjectTreeModelBytes registers the four record readers, builds the tree and reads its root
 * as a model. From there ReadModelRecord reaches ReadMesh, and ReadMesh the index and vertex
 * readers, through ReadAs and the registry rather than by direct calls. The readers follow the
 * node's cursor, so the order of reads in each function is the stored layout and cannot be
 * changed. Counts that size an allocation are first held against the bytes left.
 */
#include "engine/render/model/ObjectTreeReader.h"

#include "engine/core/Debug.h"
#include "engine/core/Mutex.h"
#include "engine/core/StaticTypeId.h"
#include "engine/core/Warning.h"
#include "engine/core/io/Path.h"
#include "engine/render/TextureRegistry.h"
#include "engine/render/model/BinaryModelReader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace Gantry {

namespace {

// Empty tags: only their types matter, as each gives StaticTypeId its own argument and so stands
// for one record type.
struct ModelRecordTag {};
struct MeshRecordTag {};
struct VertexDataRecordTag {};
struct IndexBufferRecordTag {};

// Smallest stored forms, for bounding counts by the bytes left: a count the
// rest of the record cannot hold (past one cut short) would only take memory.
constexpr size_t kBoneBytes = 2 + 4 + 16 * 4 + 3 * 4 + 4 * 4 + 9 * 4;
// The 2-byte length of an empty name, then two box corners of three floats: 26 bytes.
constexpr size_t kNodeBytes = 2 + 6 * 4;
constexpr size_t kChildRefBytes = 4;

enum ParameterEntryType : uint32_t {
    kEntryEnd = 0,
    kEntryPath = 8,
    kEntryFloats = 10,
    kEntryInts = 19,
    kEntryInts2 = 20,
};

enum IndexSizeCode : uint8_t { kIndices16 = 1, kIndices32 = 2 };

// The mutex guards the map; registering and looking up both lock it.
struct Registry {
    std::mutex mutex;
    std::map<uint32_t, ObjectReaderFunction> readers;
};

Registry& GetRegistry() {
    // Made on first use, so a reader can be registered even during the static initialisation of
    // another source file.
    static Registry registry;
    return registry;
}

// Codes without a case, 0 and 1 among them, count as a triangle strip.
int32_t PrimitiveFromCode(uint8_t code) {
    switch (code) {
        case 0x2:
            return kPrimitiveTriangles;
        case 0x3:
            return kPrimitiveTriangleFan;
        case 0x4:
            return kPrimitiveLineStrip;
        case 0x5:
            return kPrimitiveLines;
        case 0x6:
            return kPrimitivePoints;
        default:
            return kPrimitiveTriangleStrip;
    }
}

// The first byte holds the primitive in its high half and the index size in its low half: 0x21
// gives triangles with 16-bit indices. A size code other than 1 or 2 means a buffer without
// indices, and then neither a count nor data is read.
void ReadIndexBuffer(SmartPtr<RefCountedBase>* out, ObjectNode& node) {
    const uint8_t b = node.Read<uint8_t>();
    const int32_t primitive = PrimitiveFromCode(uint8_t(b >> 4));
    const uint8_t sizeCode = b & 0x0F;
    if (sizeCode != kIndices16 && sizeCode != kIndices32) {
        *out = SmartPtr<RefCountedBase>(new NonIndexedBuffer(primitive));
        return;
    }
    const uint32_t count = node.Read<uint32_t>();
    const size_t size = sizeCode == kIndices16 ? 2 : 4;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 10 bytes
    // left and 2-byte indices, a count of 5 passes; 6 leaves the result null, and ReadMesh then
    // drops the geometry.
    if (count > node.Left() / size) {
        WarningPrint("object tree %s: index count larger than its record\n", node.GetName().CStr());
        return;
    }
    std::vector<uint8_t> bytes(size_t(count) * size);
    node.ReadBytes(bytes.data(), bytes.size());
    const int32_t indexSize = int32_t(size);
    SmartPtr<IndexData> data(new IndexData(std::move(bytes), int32_t(count), indexSize, primitive));
    *out = SmartPtr<RefCountedBase>(new IndexDataBuffer(data.Get()));
}

// Bytes taken by a field code, 0 for an absent field. The mask keeps the index inside the table
// for any input.
int FieldSize(uint32_t field) {
    static const int kSizes[8] = {0, 1, 2, 4, 2, 2, 2, 4};
    return kSizes[field & 7];
}

// A leading byte tells how many 32-bit words to pass over; the word after them packs the field
// codes that decide the size and layout of a vertex.
void ReadVertexData(SmartPtr<RefCountedBase>* out, ObjectNode& node) {
    const uint8_t skipped = node.Read<uint8_t>();
    for (uint8_t i = 0; i < skipped; ++i) node.Read<uint32_t>();
    const uint32_t word = node.Read<uint32_t>();
    const uint32_t t = word & 3, d = (word >> 2) & 7, n = (word >> 5) & 3, p = (word >> 7) & 3,
                   w = (word >> 9) & 3;
    const uint32_t k = (word >> 13) & 7, g = (word >> 20) & 3, b = (word >> 22) & 3;
    // Word 483 has t, n and p equal to 3 and the rest 0, so the stride is 2 * 4 + 3 * (4 + 4) =
    // 32. The k + 1 factor matters only when w is not 0.
    const int32_t stride = FieldSize(d) + 2 * FieldSize(t) + int32_t(k + 1) * FieldSize(w) +
                           3 * (FieldSize(g) + FieldSize(n) + FieldSize(b) + FieldSize(p));
    const uint32_t count = node.Read<uint32_t>();
    // A stride of 0 must skip the division, and it needs no bound: the array below then takes 0
    // bytes whatever the count.
    if (stride > 0 && count > node.Left() / size_t(stride)) {
        WarningPrint("object tree %s: vertex count larger than its record\n", node.GetName().CStr());
        return;
    }
    std::vector<uint8_t> bytes(size_t(count) * size_t(stride));
    node.ReadBytes(bytes.data(), bytes.size());

    constexpr int32_t kUnsignedByteFlags = 0x12000;
    struct Field {
        uint32_t value;
        VertexSemantic semantic;
        int32_t components;
    } const fields[] = {{t, kSemanticTexCoord0, 2}, {d, kSemanticDiffuse, 4}, {b, kSemanticBinormal, 3},
                        {g, kSemanticTangent, 3},   {n, kSemanticNormal, 3},  {p, kSemanticPosition, 3}};
    VertexFormat format;
    int32_t offset = 0;
    for (const Field& f : fields) {
        // Only codes 3 and 7 become format elements, and 7 can come only from d, the one code in
        // the table with three bits. Offsets grow in table order, so reordering the table would
        // move the elements.
        if (f.value != 3 && f.value != 7) continue;
        const int32_t type = f.value == 3 ? kComponentFloat : (kComponentUByte | kUnsignedByteFlags);
        format.emplace_back(GetVertexSemanticName(f.semantic), f.components, type, offset);
        offset += format.back().GetByteSize();
    }
    *out = SmartPtr<RefCountedBase>(new PackedVertexData(std::move(bytes), int32_t(count), format, stride));
}

// RefCountedBase is a virtual base of Mesh and Model, so static_cast could not go back down to
// them. dynamic_cast also turns an object of another type into null, which callers treat like a
// failed read. The typed pointer is made while the first one still holds the object.
template <typename T>
SmartPtr<T> ReadAs(uint32_t type, ObjectNode& node) {
    SmartPtr<RefCountedBase> object = ReadObject(type, node);
    return SmartPtr<T>(dynamic_cast<T*>(object.Get()));
}

// Gives the text after the last dot, or nothing without a dot: "skin.old.TGA" gives "tga". The
// cast matters because tolower is undefined for negative char values.
std::string LowerExtension(const AsciiString& path) {
    const std::string text = path.ToStdString();
    const size_t dot = text.rfind('.');
    std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// What ReadMesh keeps for each material until the geometry picks one by index. A null group makes
// that geometry use the default effect group.
struct MaterialRecord {
    SharedParameterBlock* block = nullptr;  // held by the mesh
    SmartPtr<EffectGroup> group;
};

// Takes the bytes in memory order and drops the fourth: on a little-endian machine 0x00FF8000
// gives 0, 128 / 255 and 1.
void WritePacked(ParameterBlock& block, const char* name, uint32_t packed) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&packed);
    const float rgb[3] = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f};
    SetMaterialFloats(block, name, kParameterFloat3, rgb, 3);
}

// Reads the fixed part first (name, texture reference, four colours, strength), then the optional
// list of typed entries. The colours and strength are read even when an effect makes them
// unneeded, because the list reference is stored after them.
MaterialRecord ReadMaterial(Mesh& mesh, ObjectNode& material, const AsciiString& folder) {
    MaterialRecord record;
    const AsciiString name = material.ReadShortString();
    AsciiString bindingKey;
    SmartPtr<Texture> texture;
    if (ObjectNode* textureNode = material.ReadChildRef()) {
        bindingKey = textureNode->ReadShortString();
        const AsciiString path = textureNode->ReadShortString();
        texture = TextureRegistry::GetInstance().LoadTexture(JoinPath(folder.CStr(), path.CStr()).CStr());
    }
    uint32_t colours[4];
    for (uint32_t& c : colours) c = material.Read<uint32_t>();
    const float strength = material.Read<float>();

    if (ObjectNode* list = material.ReadChildRef()) {
        for (;;) {
            const uint32_t type = list->Read<uint32_t>();
            // An entry is a type, a count, a name and then its values. A read past the end also
            // gives type 0, so a list without an end entry still stops.
            if (type == kEntryEnd || list->Overran()) break;
            const uint32_t count = list->Read<uint32_t>();
            const AsciiString parameter = list->ReadShortString();
            if (type == kEntryFloats || type == kEntryInts || type == kEntryInts2) {
                // A count of 0 still has one stored value. The check below ends the list when the
                // values cannot fit, so a huge count cannot keep the loop running on zeros.
                const uint32_t values = std::max(count, 1u);
                if (values > list->Left() / 4) break;
                float v[4] = {0, 0, 0, 0};
                for (uint32_t i = 0; i < values; ++i) {
                    float f;
                    if (type == kEntryFloats) {
                        f = list->Read<float>();
                    } else {
                        f = float(list->Read<uint32_t>());
                    }
                    // Values past the fourth are read but not kept, which leaves the cursor at the
                    // next entry.
                    if (i < 4) v[i] = f;
                }
                // The kind follows the count: six floats give kParameterFloat4 with the first four
                // values, and a count of 0 gives a single float. Integers in groups of two to four
                // are stored as float vectors.
                int32_t kind;
                if (type == kEntryFloats) {
                    kind = count <= 1   ? kParameterFloat
                           : count == 2 ? kParameterFloat2
                           : count == 3 ? kParameterFloat3
                                        : kParameterFloat4;
                } else {
                    kind = count == 2   ? kParameterFloat2
                           : count == 3 ? kParameterFloat3
                           : count == 4 ? kParameterFloat4
                                        : kParameterInt;
                }
                const EffectParameter description = MakeParameterDesc(parameter.CStr(), kind, 1);
                MaterialSlot& slot = mesh.AddMaterial(name, &description, 1);
                record.block = slot.block.Get();
                const int floats = kind == kParameterFloat    ? 1
                                   : kind == kParameterFloat2 ? 2
                                   : kind == kParameterFloat3 ? 3
                                   : kind == kParameterFloat4 ? 4
                                                              : 0;
                if (floats > 0) SetMaterialFloats(record.block->Block(), parameter.CStr(), kind, v, floats);
            } else if (type == kEntryPath) {
                // The count read above plays no part here: one text follows whatever it says.
                const AsciiString raw = list->ReadShortString();
                AsciiString path = NormalisePath(raw.CStr());
                // The whole path is lowered, not just its extension. The result is the UVW offset
                // key as it stands and the file name once joined to the folder, which keeps its
                // own case. A path with an extension not handled below is read and passed over.
                std::string lower = path.ToStdString();
                for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
                path = AsciiString(lower.c_str());
                const std::string ext = LowerExtension(path);
                const AsciiString full = JoinPath(folder.CStr(), path.CStr());
                if (ext == "tga" || ext == "bmp" || ext == "tex") {
                    const EffectParameter description =
                        MakeParameterDesc(parameter.CStr(), kParameterTexture2D, 1);
                    MaterialSlot& slot = mesh.AddMaterial(name, &description, 1);
                    record.block = slot.block.Get();
                    slot.BindUVWOffset(path, AsciiString());
                    SmartPtr<Texture> map = TextureRegistry::GetInstance().LoadTexture(full.CStr());
                    if (map) SetMaterialTexture(record.block->Block(), parameter.CStr(), map.Get());
                } else if (ext == "fx") {
                    SmartPtr<ShaderEffect> effect;
                    EffectCache::Get(&effect, EffectCache::GetInstance(), full.CStr(), 0, 0);
                    // The group is made before the effect is checked, so a material that names an
                    // .fx file stays out of the default branch below even when no effect comes
                    // back.
                    if (!record.group) record.group = new EffectGroup();
                    if (effect) record.group->AddEffect(effect.Get());
                }
            }
            // Any other type has no values: the next entry is read where its
            // name ended.
        }
    }

    // The fixed colours, strength and texture are applied only here; a material with an effect
    // group takes its values from its list alone.
    if (!record.group) {
        const std::vector<EffectParameter>& defaults = GetDefaultMaterialParameters();
        MaterialSlot& slot = mesh.AddMaterial(name, defaults.data(), defaults.size());
        record.block = slot.block.Get();
        ParameterBlock& block = record.block->Block();
        SetMaterialFlag(block, "IsLit", false);
        WritePacked(block, "Ambience", colours[0]);
        WritePacked(block, "Diffuse", colours[1]);
        WritePacked(block, "Specular", colours[3]);
        SetMaterialFloats(block, "SpecularStrength", kParameterFloat, &strength, 1);
        SetMaterialTexture(block, "DiffuseMap", texture.Get());
        // The key stays empty when the material has no texture node or that node starts with an
        // empty text.
        if (bindingKey.Length() > 0) slot.BindUVWOffset(bindingKey, AsciiString());
    }
    return record;
}

// The record lies in the model's own node, so its material and geometry references index that
// node's children. An early return leaves the result null, and the model goes on without this
// mesh.
void ReadMesh(SmartPtr<RefCountedBase>* out, ObjectNode& node) {
    const AsciiString folder = node.GetName();
    SmartPtr<Mesh> mesh(new Mesh(nullptr, node.ReadShortString()));
    const uint32_t nodeCount = node.Read<uint32_t>();
    // One more than fits is let through, so a record cut inside its last node still loads with
    // zeros there: 60 bytes left allow 60 / 26 + 1 = 3 nodes.
    if (nodeCount > node.Left() / kNodeBytes + 1) return;
    std::vector<MeshNode> nodes(nodeCount);
    for (MeshNode& n : nodes) {
        n.name = node.ReadShortString();
        for (float& f : n.boxMin) f = node.Read<float>();
        for (float& f : n.boxMax) f = node.Read<float>();
    }
    mesh->SetNodes(nodes.data(), nodes.size());

    // Past the record's end every reference reads as 0 (none): the rest of
    // a count the record cannot hold would only add empty steps.
    const uint32_t materialCount = node.Read<uint32_t>();
    std::vector<MaterialRecord> materials;
    materials.reserve(std::min<size_t>(materialCount, node.Left() / kChildRefBytes + 1));
    for (uint32_t i = 0; i < materialCount && !node.Overran(); ++i) {
        ObjectNode* material = node.ReadChildRef();
        // A null reference still adds an empty record, so that the material indices stored in the
        // geometry nodes keep their meaning.
        materials.push_back(material != nullptr ? ReadMaterial(*mesh, *material, folder) : MaterialRecord());
    }
    const uint32_t geometryCount = node.Read<uint32_t>();
    for (uint32_t i = 0; i < geometryCount && !node.Overran(); ++i) {
        ObjectNode* geometryNode = node.ReadChildRef();
        if (geometryNode == nullptr) continue;
        const uint16_t materialIndex = geometryNode->Read<uint16_t>();
        // An index past the materials falls back to the mesh's own parameter block and the default
        // effect group.
        const bool known = materialIndex < materials.size();
        SharedParameterBlock* block =
            known ? materials[materialIndex].block : mesh->GetParameters().GetBlock();
        // Both buffers are read from the same cursor, indices first, so these two lines cannot be
        // swapped. A geometry lacking either one is left out.
        SmartPtr<IndexBuffer> indices = ReadAs<IndexBuffer>(GetIndexBufferObjectType(), *geometryNode);
        SmartPtr<VertexSource> vertices = ReadAs<VertexSource>(GetVertexDataObjectType(), *geometryNode);
        if (!indices || !vertices) continue;
        SmartPtr<VertexDataBuffer> buffer(new VertexDataBuffer(vertices.Get()));
        SmartPtr<Geometry> geometry(new Geometry());
        geometry->AddVertexBuffer(buffer.Get());
        geometry->SetIndexBuffer(indices.Get(), AsciiString());
        EffectGroup* group = known && materials[materialIndex].group ? materials[materialIndex].group.Get()
                                                                     : GetDefaultEffectGroup();
        geometry->SetEffectGroup(group);
        SmartPtr<MeshRenderable> renderable(new MeshRenderable(geometry.Get(), block));
        renderable->SelectTechnique(0);
        mesh->AddRenderable(renderable.Get());
    }
    *out = SmartPtr<RefCountedBase>(mesh.Get());
}

void ReadModelRecord(SmartPtr<RefCountedBase>* out, ObjectNode& node) {
    SmartPtr<Model> model(new Model(node.ReadShortString()));
    const uint32_t boneCount = node.Read<uint32_t>();
    // A bone takes at least 134 bytes, so 300 bytes left allow 300 / 134 + 1 = 3. The bound also
    // keeps the count small enough for the int32_t comparison with the parent below.
    if (boneCount > node.Left() / kBoneBytes + 1) {
        WarningPrint("object tree %s: bone count larger than its record\n", node.GetName().CStr());
        return;
    }
    std::vector<Bone> bones(boneCount);
    for (Bone& bone : bones) {
        bone.name = node.ReadShortString();
        bone.parent = node.Read<int32_t>();
        for (float& f : bone.offset) f = node.Read<float>();
        for (float& f : bone.position) f = node.Read<float>();
        for (float& f : bone.rotation) f = node.Read<float>();
        for (float& f : bone.scale) f = node.Read<float>();
        // Only the range is checked, so a parent may be stored after its child; loops are left for
        // ComputeWorldMatrices to end.
        if (bone.parent < -1 || bone.parent >= int32_t(boneCount)) {
            WarningPrint("object tree: bone %s names parent %d of %u bones; made a root\n", bone.name.CStr(),
                         bone.parent, boneCount);
            bone.parent = -1;
        }
    }
    Skeleton& skeleton = model->GetSkeleton();
    // This has to come before the two computations, since it makes the matrix storage they fill.
    skeleton.SetBones(std::move(bones));
    skeleton.ComputeLocalMatrices();
    skeleton.ComputeWorldMatrices();
    model->AttachSkeleton();
    const uint32_t meshCount = node.Read<uint32_t>();
    // Past the end of the record every mesh would be one of zeros: one is read.
    for (uint32_t i = 0; i < meshCount && !node.Overran(); ++i) {
        // Meshes follow one another in this same node, each starting where the previous reader
        // left the cursor.
        SmartPtr<Mesh> mesh = ReadAs<Mesh>(GetMeshObjectType(), node);
        if (mesh) model->AddMesh(mesh.Get());
    }
    *out = SmartPtr<RefCountedBase>(model.Get());
}

}  // namespace

uint32_t GetModelObjectType() {
    return StaticTypeId<ModelRecordTag>::Get();
}
uint32_t GetMeshObjectType() {
    return StaticTypeId<MeshRecordTag>::Get();
}
uint32_t GetVertexDataObjectType() {
    return StaticTypeId<VertexDataRecordTag>::Get();
}
uint32_t GetIndexBufferObjectType() {
    return StaticTypeId<IndexBufferRecordTag>::Get();
}

void RegisterObjectReader(uint32_t type, ObjectReaderFunction function) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.readers[type] = function;
}

SmartPtr<RefCountedBase> ReadObject(uint32_t type, ObjectNode& node) {
    ObjectReaderFunction function = nullptr;
    {
        // The lock covers only the lookup. Readers call ReadObject again for the records inside
        // theirs, and std::mutex cannot be locked twice by one thread, so holding it during the
        // call would hang or worse.
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto it = registry.readers.find(type);
        if (it != registry.readers.end()) function = it->second;
    }
    SmartPtr<RefCountedBase> out;
    if (function != nullptr) function(&out, node);
    // A record that runs past its node has read zeros there.
    return out;
}

SmartPtr<Model> ReadObjectTreeModelBytes(std::vector<uint8_t> bytes, const AsciiString& folder) {
    // Registration has to come before ReadAs, which finds readers only through the registry. It
    // runs on each call and replaces whatever was registered for these four types.
    RegisterObjectReader(GetVertexDataObjectType(), &ReadVertexData);
    RegisterObjectReader(GetIndexBufferObjectType(), &ReadIndexBuffer);
    RegisterObjectReader(GetModelObjectType(), &ReadModelRecord);
    RegisterObjectReader(GetMeshObjectType(), &ReadMesh);
    MemoryByteStream stream(std::move(bytes));
    // The folder becomes the name of the root and, passed down by ObjectNode, of each child;
    // ReadMesh takes it from there. The tree ends with this call, so readers must copy what they
    // keep.
    ObjectNode root(stream, folder);
    // A child's mark is passed up to its parent, so testing the root covers the whole tree.
    if (root.IsMalformed()) {
        WarningPrint("object tree %s: nested deeper than the reader goes\n", folder.CStr());
        return nullptr;
    }
    return ReadAs<Model>(GetModelObjectType(), root);
}

SmartPtr<Model> ReadObjectTreeModel(const AsciiString& path) {
    FileByteStream stream(path.CStr());
    if (!stream.IsOpen()) return nullptr;
    return ReadObjectTreeModelBytes(stream.Read(stream.Left()), GetDirectory(path.CStr()));
}

}  // namespace Gantry
