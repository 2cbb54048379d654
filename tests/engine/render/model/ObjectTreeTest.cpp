/*
 * Builds object-tree files in memory and checks how they are read, from a single node up to a
 * whole model. An ObjectNode parses its children and data from a stream; the record readers then
 * walk that data with a cursor and reach other records through child references. ReadObject picks
 * a reader by type, and the readers are registered by a model read, so tests that call ReadObject
 * directly do such a read first. The later tests feed cut files, oversized counts and deep
 * nesting, and separate input that reads as zeros from input that is refused.
 */
#include "engine/render/model/ObjectTreeReader.h"

#include "tests/engine/render/RecordingGL.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/model/ModelWriters.h"

#include <gtest/gtest.h>

namespace {

using namespace Gantry;
using ModelTest::ByteWriter;
using ModelTest::TreeNode;

// The recording scope is a member, so it exists before SetUp and outlasts TearDown, covering both
// renderer resets.
class ObjectTrees : public ::testing::Test {
protected:
    void SetUp() override { RenderTest::ResetRenderer(); }
    void TearDown() override { RenderTest::ResetRenderer(); }
    RecordingGL::Scope gl_;
};

TEST_F(ObjectTrees, NodesAndCursor) {
    // A leaf: the word after the child count is K directly.
    MemoryByteStream leafStream(TreeNode({1, 2, 3}));
    ObjectNode leaf(leafStream, AsciiString("dir"));
    EXPECT_EQ(leaf.GetData(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(leaf.IsMalformed());

    // Two children of different lengths; the first block holds more than its node reads.
    std::vector<uint8_t> padded = TreeNode({0xAA});
    // The declared length of this child includes three bytes its own node does not use. The parent
    // has to go on from the declared length, not from where the child stopped, or the second child
    // would start at the 9s.
    padded.insert(padded.end(), {9, 9, 9});
    ByteWriter root;
    root.U32(0).U32(2).U32(uint32_t(padded.size())).Append(padded);
    const std::vector<uint8_t> second = TreeNode({0xBB, 0xCC});
    // After the children comes K = 1, so the word 77 is skipped, and then a data length of 4. Only
    // the first zero word below is data; the bytes after it lie outside the node.
    root.U32(uint32_t(second.size())).Append(second).U32(1).U32(77).U32(4);
    root.U32(0).U16(0).U32(2).U32(0);  // data: u32 ref 0, empty text, ref 2, ref 0... (cut below)
    MemoryByteStream stream(root.bytes);
    ObjectNode node(stream, AsciiString("dir"));
    ASSERT_EQ(node.GetChildren().size(), 2u);
    EXPECT_EQ(node.GetChildren()[0].GetData(), (std::vector<uint8_t>{0xAA}));
    EXPECT_EQ(node.GetChildren()[1].GetData(), (std::vector<uint8_t>{0xBB, 0xCC}));
    EXPECT_EQ(node.GetChildren()[1].GetName().ToStdString(), "dir") << "children carry the parent's name";
    ASSERT_EQ(node.GetData().size(), 4u);
    EXPECT_EQ(node.ReadChildRef(), nullptr) << "index 0";

    ByteWriter data;
    // Fourteen bytes of data: a reference, an empty text, and two more references.
    data.U32(1).U16(0).U32(2).U32(3);
    MemoryByteStream refs(TreeNode(data.bytes, {TreeNode({1}), TreeNode({2})}));
    ObjectNode parent(refs, AsciiString());
    // References count from 1, so 1 is the first child and 0 means none. The result points into
    // the parent's own child list, so it is valid only while the parent lives.
    EXPECT_EQ(parent.ReadChildRef(), &parent.GetChildren()[0]);
    EXPECT_EQ(parent.ReadShortString().Length(), 0u);
    // 14 bytes less 4 for the reference and 2 for the text's length word.
    EXPECT_EQ(parent.Left(), 8u) << "an empty text advances by 2";
    EXPECT_EQ(parent.ReadChildRef(), &parent.GetChildren()[1]);
    EXPECT_EQ(parent.ReadChildRef(), nullptr) << "beyond the children";
}

// The low four bits of the code give the index width, 1 for 16-bit and 2 for 32-bit; with other
// values neither count nor indices are written. The wide flag must agree with those bits, since it
// alone decides how the indices are stored.
std::vector<uint8_t> IndexRecord(uint8_t code, std::initializer_list<uint32_t> indices, bool wide) {
    ByteWriter w;
    w.U8(code);
    if ((code & 0x0F) == 1 || (code & 0x0F) == 2) {
        w.U32(uint32_t(indices.size()));
        for (uint32_t i : indices) wide ? (void)w.U32(i) : (void)w.U16(uint16_t(i));
    }
    return w.bytes;
}

TEST_F(ObjectTrees, IndexAndVertexRecords) {
    struct IndexCase {
        uint8_t code;
        std::initializer_list<uint32_t> indices;
        bool wide;
        // The high four bits select the primitive and the low four the index size in bytes: 0x62
        // is points with 4-byte indices, and 0x2F is triangles with no index data at all.
        int32_t primitive, size, count;
    } cases[] = {
        {0x21, {0, 1, 2}, false, kPrimitiveTriangles, 2, 3},
        {0x2F, {}, false, kPrimitiveTriangles, 0, 0},
        {0x62, {1, 70000}, true, kPrimitivePoints, 4, 2},
        {0x32, {1, 2, 3}, true, kPrimitiveTriangleFan, 4, 3},  // wide indices stay wide
        {0x91, {}, false, kPrimitiveTriangleStrip, 2, 0},
    };
    for (const IndexCase& c : cases) {
        // A new node for each case, because reading a record moves the node's cursor.
        MemoryByteStream stream(TreeNode(IndexRecord(c.code, c.indices, c.wide)));
        ObjectNode node(stream, AsciiString());
        RegisterObjectReader(0, nullptr);
        (void)ReadObjectTreeModelBytes(TreeNode({}), AsciiString());  // registers the readers
        // The lookup is by type number, so the model read just above must come first to have the
        // readers in place.
        SmartPtr<RefCountedBase> object = ReadObject(GetIndexBufferObjectType(), node);
        auto* buffer = dynamic_cast<IndexBuffer*>(object.Get());
        ASSERT_NE(buffer, nullptr) << int(c.code);
        EXPECT_EQ(buffer->GetPrimitiveType(), c.primitive) << int(c.code);
        EXPECT_EQ(buffer->GetIndexSize(), c.size) << int(c.code);
        EXPECT_EQ(buffer->GetIndexCount(), c.count) << int(c.code);
    }

    // The word packs the vertex layout in bit fields, and the elements follow one another from the
    // low bits up. In the second case the texture coordinate takes 8 bytes, the colour 4 and the
    // position 12, giving offsets 0, 8, 12 and a stride of 24.
    struct VertexCase {
        uint32_t word;
        std::vector<std::string> names;
        std::vector<int32_t> offsets;
        int32_t stride;
    } vertexCases[] = {
        {3u << 7, {"Position"}, {0}, 12},
        {3u | (7u << 2) | (3u << 7), {"TexCoord0", "Diffuse", "Position"}, {0, 8, 12}, 24},
    };
    for (const VertexCase& c : vertexCases) {
        ByteWriter w;
        // A leading 1 puts one extra word before the layout word; the records that start with 0
        // elsewhere in these tests go straight to the layout. The final 2 is the vertex count.
        w.U8(1).U32(0xDEAD).U32(c.word).U32(2);
        for (int i = 0; i < 2 * c.stride; ++i) w.U8(uint8_t(i));
        MemoryByteStream stream(TreeNode(w.bytes));
        ObjectNode node(stream, AsciiString());
        SmartPtr<RefCountedBase> object = ReadObject(GetVertexDataObjectType(), node);
        auto* vertices = dynamic_cast<VertexSource*>(object.Get());
        ASSERT_NE(vertices, nullptr);
        EXPECT_EQ(vertices->GetStride(), c.stride);
        ASSERT_EQ(vertices->GetFormat().size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_STREQ(vertices->GetFormat()[i].semantic->CStr(), c.names[i].c_str());
            EXPECT_EQ(vertices->GetFormat()[i].offset, c.offsets[i]);
        }
    }
}

// A whole model: one bone, one mesh with one material and one triangle.
struct TreeModel {
    std::vector<uint8_t> parameters;  // entries of the material's list, without the end
    // Written as an unsigned word, so -1, meaning no parent, becomes 0xFFFFFFFF.
    int32_t parent = -1;
    // Only the stored count changes with this field: Bytes() writes one bone record whatever it
    // says.
    uint32_t boneCount = 1;

    std::vector<uint8_t> Bytes() const {
        ByteWriter list;
        // A zero type word ends the list, so parameters must hold complete entries without it.
        list.Append(parameters).U32(0);
        ByteWriter material;
        // The packed ambient 0xFF0080FF has red in its lowest byte: red 0xFF, green 0x80, blue 0.
        // The last word is the reference to the material's first child, the parameter list.
        material.S16("mat").U32(0).U32(0xFF0080FF).U32(0xFFFFFFFF).U32(0).U32(0x00000000).F(30).U32(1);
        ByteWriter geometry;
        // Index and vertex records follow each other in one node: three 16-bit indices, then three
        // position-only vertices of 12 bytes, which are the nine floats below.
        geometry.U16(0).U8(0x21).U32(3).U16(0).U16(1).U16(2).U8(0).U32(3u << 7).U32(3);
        for (int i = 0; i < 9; ++i) geometry.F(float(i));
        ByteWriter model;
        model.S16("tree").U32(boneCount).S16("bone0").U32(uint32_t(parent));
        // Ones at 0, 5, 10 and 15 make the first sixteen floats a 4x4 identity matrix.
        for (int i = 0; i < 16 + 3 + 4 + 9; ++i) model.F(i % 5 == 0 ? 1.0f : 0.0f);
        model.U32(1).S16("mesh").U32(1).S16("bone0").Fs({0, 0, 0, 1, 1, 1});
        // One material, reference 1, then one geometry, reference 2. These numbers depend on the
        // order of the children passed to TreeNode below.
        model.U32(1).U32(1).U32(1).U32(2);
        return TreeNode(model.bytes,
                        {TreeNode(material.bytes, {TreeNode(list.bytes)}), TreeNode(geometry.bytes)});
    }
};

// The material's parameter of that name, or null (also without a material block).
ParameterEntry* MaterialParameter(Model& model, const char* name) {
    auto& materials = model.GetMesh(0)->GetParameters().GetMaterials();
    auto it = materials.find(AsciiString("mat"));
    return it == materials.end() ? nullptr : it->second.block->Block().Find(name);
}

TEST_F(ObjectTrees, ModelsAndMaterials) {
    SmartPtr<Model> model = ReadObjectTreeModelBytes(TreeModel().Bytes(), AsciiString("models"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetName().ToStdString(), "tree");
    ASSERT_EQ(model->GetMeshCount(), 1u);
    EXPECT_EQ(model->GetMesh(0)->GetNodes()[0].bone, 0);
    EXPECT_EQ(model->GetMesh(0)->GetRenderableCount(), 1u);
    ParameterEntry* ambience = MaterialParameter(*model, "Ambience");
    ASSERT_NE(ambience, nullptr);
    EXPECT_EQ(ambience->GetFloats()[0], 1.0f) << "red of the packed ambient";
    EXPECT_NEAR(ambience->GetFloats()[1], 128 / 255.0f, 1e-6);
    EXPECT_EQ(MaterialParameter(*model, "SpecularStrength")->GetFloats()[0], 30.0f);

    struct Case {
        const char* what;
        std::vector<uint8_t> entries;
        const char* present;  // a parameter the material must have, or null
        const char* absent;
    };
    // Writes one list entry: type, count, name, then whatever values the callback adds. Nothing
    // checks that the values agree with the count.
    auto entry = [](uint32_t type, uint32_t count, const char* name, auto&& values) {
        ByteWriter w;
        w.U32(type).U32(count).S16(name);
        values(w);
        return w.bytes;
    };
    const Case cases[] = {
        {"three floats",
         entry(10, 3, "Tint",
               [](ByteWriter& w) {
                   w.Fs({0.5f, 0.25f, 2});
               }),
         "Tint", nullptr},
        {"TGA in capitals", entry(8, 1, "Map", [](ByteWriter& w) { w.S16("Tex/Wood.TGA"); }), "Map", nullptr},
        {"png ignored", entry(8, 1, "Map", [](ByteWriter& w) { w.S16("wood.png"); }), "IsLit", "Map"},
        {"an fx has no defaults", entry(8, 1, "Fx", [](ByteWriter& w) { w.S16("shade.fx"); }), nullptr,
         "IsLit"},
        // An unknown type consumes no values: the next entry starts right
        // after its name.
        {"an unknown type has no values",
         [&] {
             // If the reader skipped a value for the unknown type, it would swallow the start of
             // the next entry and "Late" would not be found.
             std::vector<uint8_t> e = entry(77, 1, "Odd", [](ByteWriter&) {});
             const std::vector<uint8_t> more = entry(10, 1, "Late", [](ByteWriter& w) { w.F(1); });
             e.insert(e.end(), more.begin(), more.end());
             return e;
         }(),
         "Late", nullptr},
    };
    for (const Case& c : cases) {
        TreeModel tree;
        tree.parameters = c.entries;
        model = ReadObjectTreeModelBytes(tree.Bytes(), AsciiString("models"));
        ASSERT_TRUE(model) << c.what;
        if (c.present) {
            EXPECT_NE(MaterialParameter(*model, c.present), nullptr) << c.what;
        }
        if (c.absent) {
            EXPECT_EQ(MaterialParameter(*model, c.absent), nullptr) << c.what;
        }
    }
    TreeModel tint;
    // Takes the "three floats" case by position, so that case must stay first in the array.
    tint.parameters = cases[0].entries;
    model = ReadObjectTreeModelBytes(tint.Bytes(), AsciiString("models"));
    ParameterEntry* t = MaterialParameter(*model, "Tint");
    ASSERT_NE(t, nullptr);
    // The count of 3 in the entry decides the kind.
    EXPECT_EQ(t->GetKind(), kParameterFloat3);
    EXPECT_EQ(t->GetFloats()[1], 0.25f);

    // Integer entries are unsigned.
    for (const uint32_t type : {19u, 20u}) {
        TreeModel ints;
        ints.parameters = entry(type, 2, "Pair", [](ByteWriter& w) { w.U32(0xFFFFFFFF).U32(7); });
        model = ReadObjectTreeModelBytes(ints.Bytes(), AsciiString("models"));
        ParameterEntry* pair = MaterialParameter(*model, "Pair");
        ASSERT_NE(pair, nullptr) << type;
        // A signed read of 0xFFFFFFFF would give -1 here.
        EXPECT_EQ(pair->GetFloats()[0], 4294967295.0f) << type;
        EXPECT_EQ(pair->GetFloats()[1], 7.0f) << type;
    }
}

// A file cut anywhere reads as zeros from the cut: the tree ends with empty
// children and data, and a record that runs past its node reads zeros there
// instead of dropping the model.
TEST_F(ObjectTrees, ACutFileReadsAsZerosFromTheCut) {
    const std::vector<uint8_t> good = TreeModel().Bytes();
    // Stops one byte short of the full file, so each round is a real cut. Zero bytes count too and
    // still have to give a model.
    for (size_t n = 0; n < good.size(); ++n) {
        SmartPtr<Model> model = ReadObjectTreeModelBytes(
            std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)), AsciiString());
        ASSERT_TRUE(model) << n << " bytes";
        EXPECT_LE(model->GetMeshCount(), 1u) << n << " bytes";
    }
    // A model record missing its last mesh reference and count: the bones
    // are there, the mesh count reads 0.
    ByteWriter record;
    // The parent word 0xFFFFFFFF is -1, no parent. The record ends after the bone's 32 floats,
    // just where the mesh count would stand.
    record.S16("cut").U32(1).S16("bone0").U32(0xFFFFFFFF);
    for (int i = 0; i < 16 + 3 + 4 + 9; ++i) record.F(1.0f);
    SmartPtr<Model> cut = ReadObjectTreeModelBytes(TreeNode(record.bytes), AsciiString());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetName().ToStdString(), "cut");
    EXPECT_EQ(cut->GetSkeleton().GetBones().size(), 1u);
    EXPECT_EQ(cut->GetMeshCount(), 0u);
}

TEST_F(ObjectTrees, BadTreesFailCleanly) {
    TreeModel selfParent;
    // The file has one bone, so 5 is out of range; the reader turns it into -1 and keeps the
    // model.
    selfParent.parent = 5;
    SmartPtr<Model> model = ReadObjectTreeModelBytes(selfParent.Bytes(), AsciiString());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetSkeleton().GetBones()[0].parent, -1) << "a parent outside the bones is refused";

    // Counts and lengths past the end of the file read what is there and
    // zeros after it: an empty model, made without taking memory or time
    // by the counts.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"child count",
         [] {
             ByteWriter w;
             // Over four billion children are announced, but the only word left is the first
             // child's length.
             w.U32(0).U32(0xFFFFFFFF).U32(4);
             return w.bytes;
         }()},
        {"child length",
         [] {
             ByteWriter w;
             w.U32(0).U32(1).U32(0x7FFFFFFF).U32(0);
             return w.bytes;
         }()},
        {"skipped words",
         [] {
             ByteWriter w;
             // Skipping this many words means four times as many bytes, a number that no longer
             // fits 32 bits.
             w.U32(0).U32(0).U32(0xFFFFFFF0).U32(0);
             return w.bytes;
         }()},
        {"data length",
         [] {
             ByteWriter w;
             w.U32(0).U32(0).U32(0).U32(0x7FFFFFFF);
             return w.bytes;
         }()},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SmartPtr<Model> empty = ReadObjectTreeModelBytes(c.bytes, AsciiString());
        ASSERT_TRUE(empty) << c.what;
        EXPECT_EQ(empty->GetMeshCount(), 0u) << c.what;
    }

    // A bone count no file can hold would take memory by the count (tens of
    // gigabytes asked for by a few bytes).
    TreeModel manyBones;
    // Unlike the counts above, this one refuses the whole model instead of reading the absent
    // bones as zeros.
    manyBones.boneCount = 0x7FFFFFFF;
    EXPECT_FALSE(ReadObjectTreeModelBytes(manyBones.Bytes(), AsciiString())) << "bone count";
}

// Records whose counts the file cannot hold: read as stored, each would ask
// for gigabytes (or, for the geometries, billions of empty steps).
TEST_F(ObjectTrees, CountsARecordCannotHoldTakeNothingByTheCount) {
    (void)ReadObjectTreeModelBytes(TreeNode({}), AsciiString());  // registers the readers
    // Fills many fields of the layout word at once, which makes each vertex large and the
    // announced total larger still.
    const uint32_t all =
        3u | (7u << 2) | (3u << 5) | (3u << 7) | (3u << 9) | (7u << 13) | (3u << 20) | (3u << 22);
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> record;
        // Index, vertex and node counts that do not fit leave no object, whereas a mesh with too
        // many materials or geometries is still made.
        bool made;  // the record still makes its object
    } const cases[] = {
        {"16-bit indices", GetIndexBufferObjectType(), ByteWriter().U8(0x21).U32(0xFFFFFFFF).bytes, false},
        {"32-bit indices", GetIndexBufferObjectType(), ByteWriter().U8(0x22).U32(0xFFFFFFFF).bytes, false},
        {"vertices", GetVertexDataObjectType(), ByteWriter().U8(0).U32(all).U32(0xFFFFFFFF).bytes, false},
        {"mesh nodes", GetMeshObjectType(), ByteWriter().S16("m").U32(0xFFFFFFFF).bytes, false},
        {"materials", GetMeshObjectType(), ByteWriter().S16("m").U32(0).U32(0xFFFFFFFF).bytes, true},
        {"geometries", GetMeshObjectType(), ByteWriter().S16("m").U32(0).U32(0).U32(0xFFFFFFFF).bytes, true},
    };
    for (const Case& c : cases) {
        MemoryByteStream stream(TreeNode(c.record));
        ObjectNode node(stream, AsciiString());
        EXPECT_EQ(bool(ReadObject(c.type, node)), c.made) << c.what;
    }
}

// Every level of a nested tree is read inside the one above it: a deep
// enough file runs the stack out.
TEST_F(ObjectTrees, ATreeNestedTooDeepIsRefused) {
    // A leaf is four words, 16 bytes. A level adds 20: three words before its child and two after
    // it.
    constexpr uint32_t kDepth = 20000, kLeaf = 16, kLevel = 20;
    ByteWriter w;
    // Writes the heads of all levels from the outside in. The length covers everything below: the
    // innermost level states 16, the outermost 16 + 20 * 19999 = 399996.
    for (uint32_t d = 0; d < kDepth; ++d) w.U32(0).U32(1).U32(kLeaf + kLevel * (kDepth - d - 1));
    w.U32(0).U32(0).U32(0).U32(0);
    // Closes the levels again, each with K = 0 and an empty data length.
    for (uint32_t d = 0; d < kDepth; ++d) w.U32(0).U32(0);
    EXPECT_FALSE(ReadObjectTreeModelBytes(w.bytes, AsciiString()));

    std::vector<uint8_t> nested = TreeNode({});
    // Wraps a leaf kMaxDepth times, so the leaf sits exactly at the limit and must still be
    // accepted. The depth refused above has to stay beyond that limit if it is ever raised.
    for (int i = 0; i < ObjectNode::kMaxDepth; ++i) nested = TreeNode({}, {nested});
    MemoryByteStream stream(nested);
    EXPECT_FALSE(ObjectNode(stream, AsciiString()).IsMalformed()) << "as deep as the reader goes";
}

}  // namespace
