/*
 * Checks how models are loaded by path and from bytes, the order in which a model draws its
 * meshes, and the matrices of its skeleton. BinModelWriter builds the byte streams: Read hands
 * them straight to the binary reader, while the path test writes them to a scratch mount and goes
 * through LoadModel. A stream is a run of keys that act on the mesh or material named before them,
 * so the order of the writer calls is part of the input. The fixture resets the renderer before
 * and after a test, inside a GL recording scope.
 */
#include "engine/render/model/BinaryModelReader.h"
#include "engine/render/model/Model.h"

#include "engine/render/MatrixStack.h"
#include "engine/render/RecordingGL.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/model/ModelWriters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Gantry;
using ModelTest::BinModelWriter;

// GoogleTest constructs the members before SetUp and destroys them after TearDown, so gl_ is alive
// during both renderer resets as well as the test body.
class Models : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        scratch_ = RenderTest::MountScratch("base");
    }
    void TearDown() override { RenderTest::ResetRenderer(); }
    // The path is relative to the scratch mount, so a file put at "models/cube.binmodel" is loaded
    // by that same name. It needs SetUp to have filled scratch_.
    void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
        RenderTest::WriteFile(scratch_ + "/" + path, bytes);
    }
    // Bypasses the file system: the name is only a label here, and a refused stream comes back as
    // a null pointer.
    static SmartPtr<Model> Read(const BinModelWriter& w) {
        return ReadBinaryModelBytes(w.bytes.data(), w.bytes.size(), AsciiString("test.binmodel"));
    }
    // Gives null when mesh 0 has no such material. Most callers dereference the result at once, so
    // a material name that is missing crashes the test instead of failing an expectation.
    static ParameterEntry* Param(Model& model, const char* material, const char* name) {
        auto& materials = model.GetMesh(0)->GetParameters().GetMaterials();
        auto it = materials.find(AsciiString(material));
        return it == materials.end() ? nullptr : it->second.block->Block().Find(name);
    }
    // Leaves the stream open inside mesh "box": keys appended later belong to that mesh, and the
    // caller adds End() itself. MeshCount is 1, so a second "Name" exceeds the declared count.
    static BinModelWriter OneMesh() {
        BinModelWriter w;
        w.Header().Key("MeshCount").U32(1).Key("Name").Str("box");
        return w;
    }

    RecordingGL::Scope gl_;
    std::string scratch_;
};

TEST_F(Models, LoadModelChoosesTheReaderByExtension) {
    BinModelWriter model;
    model.Header().End();
    Put("models/cube.binmodel", model.bytes);
    // A readable model beside tree.obt: if the existing ".obt" were passed over for its
    // ".binmodel" neighbour, the null expected below would become a loaded model.
    Put("models/tree.binmodel", model.bytes);
    Put("models/tree.obt", {1, 2, 3});
    Put("models/bare.binmodel", model.bytes);
    struct Case {
        const char* path;
        const char* loadedAs;  // null: no model
    } cases[] = {
        {"MODELS/Cube.BINMODEL", "models/cube.binmodel"},
        {"models/other/../cube.binmodel", "models/cube.binmodel"},
        {"models/cube.obt", "models/cube.binmodel"},  // no such file: the ".binmodel" beside it
        {"models/bare", "models/bare.binmodel"},
        {"models/tree.obt", nullptr},  // exists: the object-tree reader, which refuses it
        {"models/missing.binmodel", nullptr},
    };
    for (const Case& c : cases) {
        SmartPtr<Model> loaded = LoadModel(AsciiString(c.path));
        if (c.loadedAs == nullptr) {
            EXPECT_FALSE(loaded) << c.path;
        } else {
            ASSERT_TRUE(loaded) << c.path;
            EXPECT_EQ(loaded->GetName().ToStdString(), c.loadedAs) << c.path;
        }
    }
}

// A mesh that draws nothing and appends its name to a shared list, so a test can read back the
// order in which the model visited its meshes. The list must outlive the model, because only a
// pointer to it is kept.
class OrderMesh : public Mesh {
public:
    // The node's box has equal minimum and maximum on x and z, so its centre there is exactly the
    // given point and the expected depth can be worked out by hand.
    OrderMesh(const char* name, float z, std::vector<std::string>* order, float x = 0.0f)
        : Mesh(nullptr, AsciiString(name)), order_(order) {
        MeshNode node;
        node.boxMin[0] = node.boxMax[0] = x;
        node.boxMin[2] = node.boxMax[2] = z;
        SetNodes(&node, 1);
    }
    void Draw(const float*) override { order_->push_back(GetName().ToStdString()); }

private:
    std::vector<std::string>* order_;
};

TEST_F(Models, MeshesDrawFarthestFirst) {
    // The matrix stack is a singleton shared by the whole process; resetting it keeps matrices
    // left by another test out of the depths.
    MatrixStack::GetInstance().Reset();
    std::vector<std::string> order;
    SmartPtr<Model> model(new Model(AsciiString("m")));
    // "near" goes in before "far", so drawing in insertion order would fail the check. The filler
    // meshes at z = 1 are nearer than both and must follow them.
    model->AddMesh(new OrderMesh("near", 5, &order));
    model->AddMesh(new OrderMesh("far", 10, &order));
    // More meshes than any fixed scratch would hold.
    for (int i = 0; i < 1100; ++i) model->AddMesh(new OrderMesh("x", 1, &order));
    float identity[16];
    Matrix4::Identity(identity);
    model->Draw(identity);
    ASSERT_EQ(order.size(), 1102u);
    EXPECT_EQ(order[0], "far");
    EXPECT_EQ(order[1], "near");
}

// With w taken from the centre's x, a centre at the origin has z = w = 0 and
// no depth; those meshes come last and the others keep their order.
TEST_F(Models, MeshesWithoutDepthDrawLast) {
    MatrixStack::GetInstance().Reset();
    std::vector<std::string> order;
    SmartPtr<Model> model(new Model(AsciiString("m")));
    // These come first in insertion order and must still end up last. Their depth is 0 / 0, a NaN,
    // which compares false with everything, so sorting on a bare depth comparison would have no
    // valid order to work with.
    for (int i = 0; i < 40; ++i) model->AddMesh(new OrderMesh("none", 0.0f, &order, 0.0f));
    model->AddMesh(new OrderMesh("near", 2.0f, &order, 1.0f));
    model->AddMesh(new OrderMesh("far", 5.0f, &order, 1.0f));
    // With the other elements zero, "near" has z = 2 and w = 1, depth 2, and "far" has z = 5 and w
    // = 1, depth 5.
    float world[16] = {};
    world[3] = 1.0f;   // w = c.x
    world[10] = 1.0f;  // z = c.z
    model->Draw(world);
    ASSERT_EQ(order.size(), 42u);
    EXPECT_EQ(order[0], "far");
    EXPECT_EQ(order[1], "near");
    for (size_t i = 2; i < order.size(); ++i) EXPECT_EQ(order[i], "none") << i;
}

TEST_F(Models, SkeletonMatricesAndParents) {
    Skeleton skeleton;
    std::vector<Bone> bones(4);
    bones[0].position[0] = 1, bones[0].position[1] = 2, bones[0].position[2] = 3;
    bones[1].parent = 0;
    bones[2].parent = 7;  // outside the bones
    bones[3].parent = 3;  // loops on itself
    bones[2].position[0] = 5;
    skeleton.SetBones(bones);
    // Local matrices come first, since the world pass combines them along the parent chain.
    skeleton.ComputeLocalMatrices();
    skeleton.ComputeWorldMatrices();
    // Elements 12, 13 and 14 hold the translation, so bone 0 at (1, 2, 3) shows those numbers
    // there.
    EXPECT_EQ(skeleton.GetWorld(0)[12], 1);
    EXPECT_EQ(skeleton.GetWorld(0)[13], 2);
    EXPECT_EQ(skeleton.GetWorld(0)[14], 3);
    EXPECT_TRUE(Matrix4::Equal(skeleton.GetFinal(0), skeleton.GetWorld(0)));
    // Bone 1 has no offset of its own: its x is 0 plus the parent's 1.
    EXPECT_EQ(skeleton.GetWorld(1)[12], 1) << "a child follows its parent";
    EXPECT_EQ(skeleton.GetWorld(2)[12], 5) << "a parent outside the bones counts as none";
    EXPECT_EQ(skeleton.GetWorld(3)[15], 1) << "a looping chain ends";

    // A node naming no bone stays untransformed.
    Mesh mesh(nullptr, AsciiString("m"));
    MeshNode node;
    node.name = AsciiString("nobody");
    node.boxMin[0] = 2;
    node.boxMax[0] = 4;
    mesh.SetNodes(&node, 1);
    mesh.SetSkeleton(&skeleton);
    EXPECT_EQ(mesh.GetNodes()[0].bone, -1);
    EXPECT_EQ(mesh.GetBounds().min[0], 2);
    EXPECT_EQ(mesh.GetBounds().max[0], 4);
    Mesh empty(nullptr, AsciiString("e"));
    // The bounds of a mesh without nodes are inverted, minimum above maximum, so the first real
    // point merged into them would replace both.
    EXPECT_EQ(empty.GetBounds().min[0], 1e38f);
    EXPECT_EQ(empty.GetBounds().max[0], -1e38f);
}

TEST_F(Models, BinaryModelChunks) {
    BinModelWriter empty;
    empty.Header().End();
    SmartPtr<Model> model = Read(empty);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetMeshCount(), 0u);
    EXPECT_EQ(model->GetSkeleton().GetBoneCount(), 0u);

    BinModelWriter v2;
    // The version is a float after its key; 2 is refused although the rest of the stream matches
    // the accepted one above.
    v2.Header(2.0f).End();
    EXPECT_FALSE(Read(v2));

    // Capital keys, two meshes, 16-bit face indices, colours, the transform.
    BinModelWriter two;
    two.Header().Key("MESHCOUNT").U32(2).Key("NAME").Str("first").Triangle(1.5f);
    // The faces are a count, three indices and one more number, all stored as floats. The 70000
    // does not fit 16 bits and wraps to 70000 - 65536 = 4464, which is checked below.
    two.Key("Name").Str("second").Key("faces").Fs({1, 70000, 1, 2, 0}).Key("verts").Fs({1, 0});
    two.Fs({0, 0, 0, 0, 0, 1, 0, 0.25f, -0.5f, 0, 0, 1});
    // Nine floats of rotation, here the identity, then the translation 7, 8, 9. It applies to the
    // mesh opened last, so it lands in bone 1.
    two.Key("matrix0").Fs({1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9});
    two.U32(4);  // the last four bytes: never a key, whatever they hold
    model = Read(two);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetMeshCount(), 2u);
    EXPECT_EQ(model->GetMesh(0)->GetName().ToStdString(), "first");
    const Skeleton& skeleton = model->GetSkeleton();
    // Meshes bring their own bones: the second mesh yields bone 1 with the same name, and its node
    // is bound to it.
    EXPECT_EQ(skeleton.GetBones()[1].name.ToStdString(), "second");
    EXPECT_EQ(skeleton.GetWorld(1)[12], 7);
    EXPECT_EQ(model->GetMesh(1)->GetNodes()[0].bone, 1);

    auto geometryOf = [&](size_t mesh) { return model->GetMesh(mesh)->GetRenderable(0)->GetGeometry(); };
    auto* indices = static_cast<IndexDataBuffer*>(geometryOf(1)->GetIndexBuffer());
    uint16_t first;
    std::memcpy(&first, indices->GetSource()->GetData(), 2);
    EXPECT_EQ(first, 4464);
    auto vertexFloats = [&](size_t mesh) {
        auto* buffer = static_cast<VertexDataBuffer*>(geometryOf(mesh)->GetVertexBuffers()[0].Get());
        return static_cast<const float*>(buffer->GetSource()->GetData());
    };
    // Colours are scaled by 255. The 1.5 of the first mesh is held at 1 and gives 255, while -0.5
    // in the second is not raised to 0 and gives -127.5.
    EXPECT_EQ(vertexFloats(0)[8], 255.0f);
    // 1 - 0.25 = 0.75.
    EXPECT_EQ(vertexFloats(0)[7], 0.75f) << "v is flipped";
    EXPECT_EQ(vertexFloats(1)[8], -127.5f);
}

TEST_F(Models, BinaryModelMaterials) {
    BinModelWriter w = OneMesh();
    // Colours outside a GantryMat block are divided by 255 and levels are percentages: ambient 128
    // at level 50 becomes 128 / 255 * 0.5, about 0.251.
    w.Key("matname").Str("a").Key("ambient").Fs({255, 128, 0}).Key("ambientlevel").F(50);
    w.Key("specular").Fs({255, 255, 255}).Key("glosslevel").F(30).Key("diffuse").Fs({51, 102, 255});
    w.Key("matname").Str("b").Key("speclevel").F(50);  // the specular colour carries over
    // Inside a GantryMat block, up to "MatEnd", the colour is stored as written, so 255 stays 255
    // and is not scaled to 1.
    w.Key("matname").Str("c").Key("GantryMat").F(0).Str("rgb_diffuseColourMod").Fs({255, 255, 255});
    w.Str("f_alphaLevelMod").F(0.5f).Str("s_Matname").Str("c").Str("MatEnd");
    // Only "rgb_" is read in any case: "F_" carries no value.
    w.Key("matname").Str("d").Key("GantryMat").F(0).Str("F_alphaLevelMod");
    // The capital "RGB_" must consume its three floats, or they would be taken for the next
    // string. The later entry for the same colour wins, leaving 51.
    w.Str("RGB_diffuseColourMod").Fs({1, 2, 3}).Str("rgb_diffuseColourMod").Fs({51, 0, 0}).Str("MatEnd");
    w.Triangle().End();
    SmartPtr<Model> model = Read(w);
    ASSERT_TRUE(model);
    const float* ambience = Param(*model, "a", "Ambience")->GetFloats();
    EXPECT_NEAR(ambience[0], 0.5f, 1e-3);
    EXPECT_NEAR(ambience[1], 0.251f, 1e-3);
    EXPECT_EQ(ambience[2], 0.0f);
    EXPECT_EQ(Param(*model, "a", "SpecularStrength")->GetFloats()[0], 30.0f);
    EXPECT_NEAR(Param(*model, "a", "Diffuse")->GetFloats()[2], 1.0f, 1e-6);
    EXPECT_NEAR(Param(*model, "b", "Specular")->GetFloats()[0], 0.5f, 1e-6);
    EXPECT_EQ(Param(*model, "c", "Diffuse")->GetFloats()[0], 255.0f);
    // The map parameter exists even though no texture was named; it just holds a null texture.
    EXPECT_EQ(Param(*model, "c", "DiffuseMap")->GetTexture()->Get(), nullptr);
    EXPECT_EQ(Param(*model, "d", "Diffuse")->GetFloats()[0], 51.0f);
}

TEST_F(Models, BadBinaryModelsFailCleanly) {
    // Starts from a valid one-mesh stream and lets the case append the damage, so the refusal
    // comes from the appended part alone.
    auto withMesh = [](auto&& more) {
        BinModelWriter w = OneMesh();
        more(w);
        return w;
    };
    struct Case {
        const char* what;
        BinModelWriter file;
    } cases[] = {
        {"unknown key", withMesh([](BinModelWriter& w) { w.Key("wobble").F(1).End(); })},
        {"key longer than 100", withMesh([](BinModelWriter& w) { w.Key(std::string(101, 'k')).End(); })},
        {"face count past the end", withMesh([](BinModelWriter& w) {
             w.Key("faces").F(1e9f).Fs({0, 1, 2, 0}).End();
         })},
        {"negative face count", withMesh([](BinModelWriter& w) { w.Key("faces").F(-1).End(); })},
        {"NaN vertex count", withMesh([](BinModelWriter& w) {
             // Counts are floats in the file, so NaN can occur, and converting it to an integer is
             // undefined in C++. The empty face list before it keeps this from being the "vertices
             // without faces" case.
             w.Key("faces").Fs({0}).Key("verts").Fs({NAN, 0}).End();
         })},
        {"vertices without faces", withMesh([](BinModelWriter& w) {
             w.Key("verts").Fs({0, 0}).End();
         })},
        {"string length past the end",
         withMesh([](BinModelWriter& w) { w.Key("matname").U32(0x7FFFFFFF).U32(0).End(); })},
        {"matrix without mesh",
         [] {
             BinModelWriter w;
             w.Header().Key("matrix0").Fs({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).End();
             return w;
         }()},
        {"more meshes than MeshCount", withMesh([](BinModelWriter& w) { w.Key("Name").Str("two").End(); })},
        {"huge MeshCount",
         [] {
             BinModelWriter w;
             w.Header().Key("MeshCount").U32(0xFFFFFFFF).End();
             return w;
         }()},
        {"truncated chunk", withMesh([](BinModelWriter& w) {
             // Two of the twelve floats a matrix needs, and no End().
             w.Key("matrix0").Fs({1, 2});
         })},
    };
    for (const Case& c : cases) EXPECT_FALSE(Read(c.file)) << c.what;

    // Every prefix of a good file reads or fails, never crashes.
    BinModelWriter good = OneMesh();
    good.Key("matname").Str("m").Triangle().Key("matrix0").Fs({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}).End();
    // The length runs from 0 to the full size inclusive. Where a cut falls decides between a model
    // and null, so the result is dropped and only returning matters.
    for (size_t n = 0; n <= good.bytes.size(); ++n)
        (void)ReadBinaryModelBytes(good.bytes.data(), n, AsciiString("cut"));
}

}  // namespace
