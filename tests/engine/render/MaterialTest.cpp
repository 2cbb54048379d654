/*
 * Checks how named parameter values travel from a mesh's materials to GL uniforms. A mesh chains
 * parameter blocks under a material name and shares its World entry with them; a Material pairs an
 * effect with a block, and a draw sends the block's values to the locations of that effect's
 * program. GL is replaced by a recorder: a test writes shader files, sets the locations the
 * recorder hands out, clears the log, draws, and then searches the logged calls as text.
 */
#include "engine/render/ParameterBlock.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/Primitives.h"
#include "engine/render/ShaderManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Gantry;

class MaterialFake : public ::testing::Test {
protected:
    // The renderer is reset on both sides of a test because EffectCache and ShaderManager are
    // single instances that the tests in this process share.
    void SetUp() override {
        RenderTest::ResetRenderer();
        scratch_ = RenderTest::MountScratch("base");
    }
    void TearDown() override { RenderTest::ResetRenderer(); }
    // The base name carries no suffix, matching what EffectCache::Get is given. The uniform
    // declarations go into the vertex file; the fragment file holds just a newline.
    void Put(const std::string& base, const std::string& text) {
        RenderTest::WriteFile(scratch_ + "/" + base + ".vs", text);
        RenderTest::WriteFile(scratch_ + "/" + base + ".fs", "\n");
    }
    RecordingGL::State& gl() { return gl_.state(); }

    // As a member it is built before SetUp and destroyed after TearDown, so both renderer resets
    // run while the recorder is in scope.
    RecordingGL::Scope gl_;
    std::string scratch_;
};

TEST_F(MaterialFake, MeshMaterialBlocks) {
    MeshParameters mesh(nullptr);
    const EffectParameter base[] = {MakeParameterDesc("World", kParameterMatrix, 1),
                                    MakeParameterDesc("Tint", kParameterFloat4, 1),
                                    MakeParameterDesc("UVWOffset", kParameterFloat3, 1)};
    MaterialSlot& slot = mesh.AddMaterial(AsciiString("skin"), base, 3);
    // This reference and the pointer below stay with the first block. The checks at the end still
    // read them after slot.block has moved on to a chained block.
    ParameterBlock& block = slot.block->Block();
    struct Check {
        const char* what;
        bool ok;
    };
    SharedParameterBlock* first = slot.block.Get();
    MaterialSlot& same = mesh.AddMaterial(AsciiString("skin"), base, 3);
    SharedParameterBlock* sameBlock = same.block.Get();
    // World and Tint are already known to the slot, Gloss is not. The new block therefore holds
    // one entry, Gloss, and finds Tint through its parent, the first block.
    const EffectParameter more[] = {base[0], base[1], MakeParameterDesc("Gloss", kParameterFloat, 1)};
    MaterialSlot& extended = mesh.AddMaterial(AsciiString("skin"), more, 3);

    slot.BindUVWOffset(AsciiString("anim"), AsciiString(""));
    std::vector<AnimatedValue> offsets, none;
    mesh.CollectUVWOffsets(AsciiString("anim"), "UVWOffset", offsets);
    mesh.CollectUVWOffsets(AsciiString("anim"), "Opacity", none);
    // A name with no matching parameter is stored as a null binding rather than left out. Binding
    // it after the two collections keeps it out of their counts.
    mesh.GetMaterials()[AsciiString("other")].BindUVWOffset(AsciiString("anim"), AsciiString("Missing"));

    float w[16], view[16], projection[16], out[16];
    Matrix4::Identity(w);
    w[12] = 7;
    Matrix4::Identity(view);
    view[13] = 2;
    Matrix4::Identity(projection);
    mesh.SetMatrices(w, nullptr, view, projection);
    mesh.GetWorld()->GetMatrix(out);
    float wvp[16];
    // With an identity projection the product holds both translations: 7 in x from the world
    // matrix and 2 in y from the view.
    mesh.GetWorldViewProjection()->GetMatrix(wvp);

    // The conditions are evaluated here, once the steps above have run, and the loop below reports
    // each failure by its text.
    const Check checks[] = {
        {"World is not duplicated", block.GetEntries().size() == 2 && block.Find("World") == mesh.GetWorld()},
        {"same material twice gives one slot", &same == &slot && sameBlock == first},
        {"an extra description chains a block", &extended == &slot && slot.block.Get() != first &&
                                                    slot.block->Block().GetEntries().size() == 1 &&
                                                    slot.block->Block().GetParent() == first},
        {"the chain still reaches the first block", slot.block->Block().Find("Tint") != nullptr},
        {"UVWOffset collected", offsets.size() == 1 && offsets[0].count == 1 && offsets[0].value != nullptr},
        {"Opacity collects nothing", none.empty()},
        {"a missing binding is null",
         mesh.GetMaterials()[AsciiString("other")].uvwOffsets.begin()->second == nullptr},
        {"World equals the draw's matrix", out[12] == 7},
        {"WorldViewProjection from W", wvp[12] == 7 && wvp[13] == 2},
    };
    for (const Check& c : checks) EXPECT_TRUE(c.ok) << c.what;
}

// Each call makes a separate 1 x 1 texture, so the two samplers of a draw can be given different
// ones.
SmartPtr<Texture> Tiny() {
    TextureFormat f;
    f.pixelFormat = PixelFormats::kRGBA8888;
    f.width = f.height = 1;
    const uint8_t px[4] = {1, 2, 3, 4};
    SmartPtr<TextureSource> src(new MemoryBlockTextureSource(f, px, 4));
    return Texture2D::Create(src.Get(), 0, 1);
}

TEST_F(MaterialFake, DrawSendsParametersToEachProgramsOwnLocations) {
    Put("shaders/gles2/m1",
        "uniform float gloss;\nuniform vec4 tint;\nuniform sampler2D a;\nuniform sampler2D b;\n");
    Put("shaders/gles2/m2", "uniform vec4 tint;\n");
    SmartPtr<ShaderEffect> e1, e2;
    EffectCache::Get(&e1, EffectCache::GetInstance(), "shaders/gles2/m1", 0, 0);
    EffectCache::Get(&e2, EffectCache::GetInstance(), "shaders/gles2/m2", 0, 0);
    ASSERT_TRUE(e1);
    ASSERT_TRUE(e2);

    SmartPtr<SharedParameterBlock> values(new SharedParameterBlock());
    const EffectParameter d[] = {
        MakeParameterDesc("gloss", kParameterFloat, 1), MakeParameterDesc("tint", kParameterFloat4, 1),
        MakeParameterDesc("a", kParameterTexture2D, 1), MakeParameterDesc("b", kParameterTexture2D, 1)};
    values->Block().Build(d, 4, nullptr);
    ParameterBlock& block = values->Block();
    block.Find("gloss")->GetFloats()[0] = 0.5f;
    float* tint = block.Find("tint")->GetFloats();
    tint[0] = 1, tint[1] = 2, tint[2] = 3, tint[3] = 4;
    SmartPtr<Texture> ta = Tiny(), tb = Tiny();
    block.Find("a")->SetTexture(ta.Get());
    block.Find("b")->SetTexture(tb.Get());

    UIVertex tri[3];
    // These are the locations the recorder returns by name. They are set before the material's
    // first draw, since the answers are kept per program from then on.
    gl().uniforms = {{"gloss", 10}, {"tint", 11}, {"a", 12}, {"b", 13}};
    SmartPtr<Material> m1(new Material(e1.Get(), values.Get()));
    gl().Clear();
    DrawPrimitives(tri, 3, 3, 0, m1.Get(), nullptr);
    EXPECT_TRUE(gl().Has("Uniform1f(10,0.5)"));
    EXPECT_TRUE(gl().Has("Uniform4f(11,1,2,3,4)"));
    // A sampler uniform's value is its texture unit, so a at location 12 gets unit 0 and b at 13
    // gets unit 1. Find gives a position in the log, which lets the checks below compare order.
    const int unit0 = gl().Find("Uniform1i(12,0)");
    const int unit1 = gl().Find("Uniform1i(13,1)");
    ASSERT_GE(unit0, 0);
    ASSERT_GE(unit1, 0);
    EXPECT_GE(gl().Find("ActiveTexture(" + std::to_string(GL_TEXTURE1) + ")"), unit0);
    // The type 3 passed to DrawPrimitives comes out as GL mode 4, GL_TRIANGLES, from vertex 0 with
    // 3 vertices.
    EXPECT_EQ(gl().Count("DrawArrays(4,0,3)"), 1u);
    // Both units are cleared and unit 0 is active again.
    const int draw = gl().Find("DrawArrays");
    // 3553 is GL_TEXTURE_2D. The search starts at the draw, so an unbind made before it does not
    // count.
    EXPECT_GE(gl().Find("BindTexture(3553,0)", draw), draw);
    EXPECT_EQ(gl().calls.back(), "ActiveTexture(" + std::to_string(GL_TEXTURE0) + ")");

    // The same block drawn with another program asks that program for its own location.
    gl().uniforms = {{"tint", 21}};
    SmartPtr<Material> m2(new Material(e2.Get(), values.Get()));
    gl().Clear();
    DrawPrimitives(tri, 3, 3, 0, m2.Get(), nullptr);
    EXPECT_TRUE(gl().Has("Uniform4f(21,1,2,3,4)"));
    EXPECT_EQ(gl().Count("Uniform4f(11,"), 0u);
    // And the first program still gets its own.
    gl().Clear();
    // The recorder would now answer 21 for tint, so location 11 shows that the first program's
    // earlier answer was kept.
    DrawPrimitives(tri, 3, 3, 0, m1.Get(), nullptr);
    EXPECT_TRUE(gl().Has("Uniform4f(11,1,2,3,4)"));
    EXPECT_EQ(gl().Count("GetUniformLocation"), 0u);  // cached per program

    // An unknown type draws nothing but still sends no stray draw.
    gl().Clear();
    DrawPrimitives(tri, 3, 9, 0, m1.Get(), nullptr);
    EXPECT_EQ(gl().Count("DrawArrays"), 0u);
}

TEST_F(MaterialFake, BindEffectParametersSkipsMatricesAndUnresolvedNames) {
    Put("shaders/gles2/m3", "uniform mat4 viewmatrix;\nuniform float gone;\nuniform float here;\n");
    SmartPtr<ShaderEffect> e;
    EffectCache::Get(&e, EffectCache::GetInstance(), "shaders/gles2/m3", 0, 0);
    ASSERT_TRUE(e);
    // GL uniform calls act on the program in use, so it has to be selected before the bind.
    ShaderManager::GetInstance().UseProgram(e->GetProgramId());
    gl().uniforms = {{"viewmatrix", 1}, {"here", 3}};
    ParameterBlock block;
    const EffectParameter d[] = {MakeParameterDesc("viewmatrix", kParameterMatrix, 1),
                                 MakeParameterDesc("here", kParameterFloat, 1),
                                 MakeParameterDesc("World", kParameterMatrix, 1)};
    block.Build(d, 3, nullptr);
    float world[16];
    Matrix4::Identity(world);
    world[12] = 3;
    block.Find("World")->SetMatrix(world);
    block.Find("here")->GetFloats()[0] = 2;
    // Clear empties the log but must keep the location table, because the bind below is what looks
    // up location 3 for "here".
    gl().Clear();
    EXPECT_EQ(BindEffectParameters(*e, block), 0);
    EXPECT_TRUE(gl().Has("Uniform1f(3,2)"));
    EXPECT_EQ(gl().Count("UniformMatrix4fv(1,"), 0u);  // matrices go through the manager
    // The program declares no World uniform, yet the block's World value still reaches the
    // manager's world matrix.
    EXPECT_EQ(ShaderManager::GetInstance().GetWorldMatrix()[12], 3.0f);
}

}  // namespace
