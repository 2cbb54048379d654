/*
 * Follows effects from shader files to the parameter values behind them. Tests with the fixture
 * load vertex and fragment pairs through the shared effect cache, some of them written to a
 * scratch mount first, and check the parameters found in their uniforms and when two requests
 * share an effect. Groups then merge the parameter lists of several effects. The remaining tests
 * use no shaders: they lay out value storage by parameter kind and look entries up through a chain
 * of blocks. The cache outlives a single load, so the expected counts include what the same test
 * loaded earlier.
 */
#include "engine/render/Effect.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "engine/core/text/HashName.h"
#include "engine/render/Matrix4.h"
#include "engine/render/ParameterBlock.h"
#include "engine/render/Primitives.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

using namespace Gantry;

// Resets the renderer before and after each test, so that the exact counts expected of the shared
// cache hold in whatever order the tests run.
class EffectFake : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        RenderTest::MountData();
        scratch_ = RenderTest::MountScratch("base");
    }
    void TearDown() override { RenderTest::ResetRenderer(); }
    // The base name has no extension and is the name to pass to Get afterwards; both files must be
    // written before that.
    void Put(const std::string& base, const std::string& vs, const std::string& fs) {
        RenderTest::WriteFile(scratch_ + "/" + base + ".vs", vs);
        RenderTest::WriteFile(scratch_ + "/" + base + ".fs", fs);
    }
    // The result stays empty when the effect cannot be loaded. A nonzero skip asks for a new
    // effect even if the cache holds one of that name.
    static SmartPtr<ShaderEffect> Get(const char* name, int skip = 0) {
        SmartPtr<ShaderEffect> e;
        EffectCache::Get(&e, EffectCache::GetInstance(), name, skip, 0);
        return e;
    }
    // Keeps the order of the list and writes a space after each entry, the last included. Kinds
    // appear as their enum numbers, so renumbering the enum changes the expected strings.
    static std::string Describe(const Effect& e) {
        std::string s;
        for (const EffectParameter& p : e.GetParameters())
            s += std::string(p.NameText()) + ":" + std::to_string(p.kind) + " ";
        return s;
    }

    // A member, so it is in place before SetUp and until after TearDown, around both resets.
    RecordingGL::Scope gl_;
    std::string scratch_;
};

TEST_F(EffectFake, ReflectsUniformsInDeclarationOrder) {
    SmartPtr<ShaderEffect> unlit = Get("shaders/gles2/common/gles1_vertex_unlit.fx");
    ASSERT_TRUE(unlit);
    ShaderProgram* program = ShaderManager::GetInstance().FindProgram(unlit->GetProgramId());
    ASSERT_NE(program, nullptr);
    // The effect was asked for with .fx at the end; the program's name has it removed.
    EXPECT_STREQ(program->GetName().CStr(), "shaders/gles2/common/gles1_vertex_unlit");
    EXPECT_EQ(
        Describe(*unlit),
        "worldmatrix:3 viewmatrix:3 projectionmatrix:3 texturematrix:3 displaycolour:6 diffusetexture:7 ");
    ASSERT_EQ(unlit->GetVertexDeclarations().size(), 1u);
    EXPECT_STREQ(unlit->GetVertexDeclarations()[0].inputs[4].semantic->CStr(), "TexCoord1");

    // The uniform "both" stands in both shaders on purpose: it is listed twice, once among the
    // vertex uniforms, which come first, and once among the fragment ones.
    Put("shaders/gles2/odd", "uniform mat3 r;\nuniform int n;\nuniform vec4 many[32];\nuniform vec3 both;\n",
        "uniform samplerCube sky;\nuniform vec3 both;\n");
    SmartPtr<ShaderEffect> odd = Get("shaders/gles2/odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(Describe(*odd), "many:6 both:5 sky:9 both:5 ");  // mat3 and int give none
    // The entry is "many", declared with 32 elements but listed with a count of 1.
    EXPECT_EQ(odd->GetParameters()[0].count, 1);

    EXPECT_FALSE(Get("shaders/gles2/missing"));
    // The two effects that loaded; the failed request leaves no entry behind.
    EXPECT_EQ(EffectCache::GetInstance().GetCount(), 2u);
}

TEST_F(EffectFake, CacheSharesByNameAndLoadsAgainOnRequest) {
    SmartPtr<ShaderEffect> a = Get("shaders/gles2/common/gles1_vertex_unlit");
    ASSERT_TRUE(a);
    EXPECT_EQ(Get("shaders/gles2/common/gles1_vertex_unlit").Get(), a.Get());
    // The 1 passes over the cached effect.
    SmartPtr<ShaderEffect> fresh = Get("shaders/gles2/common/gles1_vertex_unlit", 1);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.Get(), a.Get());
    EXPECT_EQ(fresh->GetProgramId(), a->GetProgramId());  // the linked program is shared
    // The new effect is kept beside the old one under the same name, not in its place.
    EXPECT_EQ(EffectCache::GetInstance().GetCount(), 2u);
    EffectCache::GetInstance().Clear();
    EXPECT_EQ(EffectCache::GetInstance().GetCount(), 0u);
    EXPECT_FALSE(EffectCache::GetInstance().IsUsed());
}

TEST_F(EffectFake, NamesSharingAHashAreTwoEffects) {
    // Find two short names with one hash.
    std::unordered_map<uint32_t, std::string> seen;
    std::string first, second;
    for (int i = 0; first.empty(); ++i) {
        std::string name = "s/e" + std::to_string(i);
        // When the hash is already there, emplace leaves the map alone and returns the earlier
        // entry, whose name is the other half of the pair.
        auto [it, added] = seen.emplace(HashName(name.c_str()), name);
        // Filling first ends the loop. If the hashes spread evenly over 32 bits, a pair turns up
        // after some tens of thousands of names.
        if (!added) first = it->second, second = name;
    }
    // The two shaders declare different uniforms, so the description below shows which of them was
    // loaded.
    Put(first, "uniform float one;\n", "\n");
    Put(second, "uniform vec3 other;\n", "\n");
    SmartPtr<ShaderEffect> a = Get(first.c_str());
    SmartPtr<ShaderEffect> b = Get(second.c_str());
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(Describe(*b), "other:5 ");
    // The first name is asked for again once both are cached, so finding an effect by its hash
    // alone would not be enough.
    EXPECT_EQ(Get(first.c_str()).Get(), a.Get());
}

// An effect with a fixed name and parameter list.
class ListedEffect : public Effect {
public:
    // Sets the inherited list directly, so a group can be tested with no shader to load.
    ListedEffect(const char* name, std::vector<EffectParameter> parameters) : m_name(name) {
        m_parameters = std::move(parameters);
    }
    AsciiString GetName() const override { return m_name; }

private:
    AsciiString m_name;
};

TEST_F(EffectFake, GroupMergesParametersAndRefusesConflicts) {
    SmartPtr<EffectGroup> group(new EffectGroup());
    SmartPtr<Effect> one(new ListedEffect("one", {MakeParameterDesc("B", kParameterFloat4, 1)}));
    // Has the name of the first effect but another parameter. No "Z" appears in the merged list,
    // which shows that effects are told apart by name alone.
    SmartPtr<Effect> again(new ListedEffect("one", {MakeParameterDesc("Z", kParameterFloat, 1)}));
    SmartPtr<Effect> two(new ListedEffect(
        "two", {MakeParameterDesc("A", kParameterFloat, 1), MakeParameterDesc("B", kParameterFloat, 1)}));
    SmartPtr<Effect> zero(new ListedEffect("zero", {MakeParameterDesc("C", kParameterInt, 1)}));
    EXPECT_TRUE(group->AddEffect(one.Get()));
    EXPECT_TRUE(group->AddEffect(again.Get()));  // same name: unchanged
    EXPECT_FALSE(group->AddEffect(two.Get()));   // "B" clashes: "A" stays, the effect does not
    EXPECT_TRUE(group->AddEffect(zero.Get()));
    // Null is accepted as a success and adds nothing, as the count of two below confirms.
    EXPECT_TRUE(group->AddEffect(nullptr));
    std::string names;
    for (const EffectParameter& p : group->GetParameters()) names += p.NameText();
    // They were added as B, A, C, so the merged list is sorted by name.
    EXPECT_EQ(names, "ABC");
    ASSERT_EQ(group->GetEffects().size(), 2u);
    EXPECT_STREQ(group->GetEffects()[0]->GetName().CStr(), "one");
    EXPECT_STREQ(group->GetEffects()[1]->GetName().CStr(), "zero");
}

TEST(ParameterStorage, LayoutFollowsTheKinds) {
    struct Case {
        // One count for each kind, in enum order. In the last case two 4-byte values and three
        // 1-byte booleans take 11 bytes, rounded up to 12 for the matrix; 64 + 8 + 12 + 16 more
        // bytes make 112.
        int32_t counts[kParameterKindCount];
        // A kind without values has offset 0, as in the second case, where the two ints fill the
        // first 8 bytes.
        size_t matrixOffset;
        size_t size;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, 4, 68},  // a boolean, then a matrix at the next word
        {{2, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         0,
         8 + sizeof(SmartPtr<Texture>)},  // a texture reference after two ints
        {{1, 1, 3, 1, 1, 1, 1}, 12, 12 + 64 + 8 + 12 + 16},
    };
    for (const Case& c : cases) {
        ParameterStorage storage;
        storage.Create(c.counts);
        EXPECT_EQ(storage.GetOffset(kParameterMatrix), c.matrixOffset);
        EXPECT_EQ(storage.GetByteSize(), c.size);
        if (c.counts[kParameterTextureCube] > 0) {
            // The storage holds real smart pointers, which need their own alignment and must start
            // out empty, or assigning to one would release a garbage pointer.
            EXPECT_EQ(storage.GetOffset(kParameterTextureCube) % alignof(SmartPtr<Texture>), 0u);
            EXPECT_FALSE(*static_cast<SmartPtr<Texture>*>(storage.Value(kParameterTextureCube, 0)));
        }
    }
    EXPECT_EQ(GetComponentSize(0x1005), 4);
    EXPECT_EQ(GetComponentSize(0x003), 2);
    EXPECT_EQ(GetComponentSize(0x001), 1);
    EXPECT_STREQ(GetVertexSemanticName(kSemanticDiffuse)->CStr(), "Diffuse");
}

TEST(ParameterBlock, LookupsWalkTheChainAndStrayIndicesReadZero) {
    SmartPtr<SharedParameterBlock> grand(new SharedParameterBlock());
    const EffectParameter g[] = {MakeParameterDesc("Deep", kParameterFloat, 1),
                                 MakeParameterDesc("Shared", kParameterFloat, 1)};
    // The last argument is the parent block; null ends the chain here.
    grand->Block().Build(g, 2, nullptr);
    SmartPtr<SharedParameterBlock> parent(new SharedParameterBlock());
    const EffectParameter p[] = {MakeParameterDesc("Mid", kParameterFloat3, 1),
                                 MakeParameterDesc("Shared", kParameterFloat, 1)};
    parent->Block().Build(p, 2, grand.Get());
    EXPECT_EQ(parent->Block().GetEntries().size(), 1u);  // "Shared" comes from the grandparent
    ParameterBlock child;
    const EffectParameter c[] = {MakeParameterDesc("Zed", kParameterFloat, 1),
                                 MakeParameterDesc("Alpha", kParameterFloat, 2)};
    child.Build(c, 2, parent.Get());
    EXPECT_STREQ(child.GetEntries()[0].NameText(), "Alpha");  // sorted
    EXPECT_EQ(child.GetEntries()[0].GetIndex(), 1);           // after Zed's value
    // The address is compared: the lookup gives the grandparent's own entry, not a copy made in
    // the child.
    EXPECT_EQ(child.Find("Deep"), &grand->Block().GetEntries()[0]);
    EXPECT_EQ(child.Find("Missing"), nullptr);
    // An entry two levels up counts as contained too.
    EXPECT_TRUE(child.Contains(grand->Block().GetEntries()[1]));

    // The child's storage holds three floats, one for Zed and two for Alpha, so index 99 lies far
    // outside it.
    ParameterEntry stray(MakeParameterDesc("Stray", kParameterFloat, 1), &child.GetStorage(), 99);
    stray.GetFloats()[0] = 5.0f;  // lost
    // Reads 0 even after 5 was written through the same entry, so a stray write does not show up
    // in later reads.
    EXPECT_EQ(stray.GetFloats()[0], 0.0f);
    float m[16] = {};
    EXPECT_EQ(stray.GetMatrix(m), 0);
}

}  // namespace
