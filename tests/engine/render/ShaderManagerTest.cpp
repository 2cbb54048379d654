/*
 * Checks how shader declarations are scanned and how programs are found, shared, bound and freed.
 * Most tests run on the recording GL table, with small shader files written to a scratch mount,
 * and judge the manager by the GL calls it leaves behind. The last test builds the sample shaders
 * on a real context instead. Both fixtures reset the renderer before and after each test, because
 * the manager is a singleton whose programs would otherwise carry over.
 */
#include "engine/render/ShaderManager.h"

#include "GLTestContext.h"
#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "engine/render/RenderDevice.h"

#include <gtest/gtest.h>

namespace {

using namespace Gantry;

// Four variables come out of this text: a leading precision word is dropped when a type and a name
// still follow it, the array size is cut from the name, and the varying line adds nothing. A tab
// separates words as well as a space does.
TEST(ShaderDeclarations, ScanRules) {
    const std::string src =
        "uniform mediump vec4 colour;\n"
        "uniform lowp vec4;\n"  // three tokens: the precision word is the type
        "uniform mat4 bones[32];\n"
        "varying vec2 v_uv;\n"
        "attribute\tvec3 IN_position; uniform vec4 second;\n"  // only the first counts
        "uniform float notscanned;";                           // no newline: not a line
    std::vector<ShaderVariable> vars;
    ScanShaderDeclarations(src.data(), src.size(), vars);
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_STREQ(vars[0].type.CStr(), "vec4");
    EXPECT_STREQ(vars[0].name.CStr(), "colour");
    EXPECT_STREQ(vars[1].type.CStr(), "lowp");
    EXPECT_STREQ(vars[1].name.CStr(), "vec4");
    EXPECT_STREQ(vars[2].name.CStr(), "bones");
    EXPECT_EQ(vars[2].attribute, 0);
    EXPECT_STREQ(vars[3].name.CStr(), "IN_position");
    EXPECT_EQ(vars[3].attribute, 1);
}

// The recording table is a member, so it is installed before SetUp and removed after TearDown;
// both resets therefore make their GL calls on it. The reset has to come before MountScratch, as
// it would delete the new folder.
class ShaderManagerFake : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        scratch_ = RenderTest::MountScratch("base");
        // All three programs get the same text, so a test that tells them apart does so by name
        // alone.
        for (const char* n : {"a", "b", "A"}) Put(std::string("shaders/gles2/") + n, "uniform vec4 u;\n");
        // These locations reappear as the first argument of the recorded uniform calls, so
        // "Uniform4f(3," is the display colour. Names left out, such as u, answer -1.
        gl_.state().uniforms = {
            {"worldmatrix", 1}, {"viewmatrix", 2}, {"displaycolour", 3}, {"diffusetexture", 4}};
        gl_.state().attributes = {{"IN_position", 0}, {"IN_uv", 1}};
    }
    void TearDown() override { RenderTest::ResetRenderer(); }
    void Put(const std::string& base, const std::string& text) {
        RenderTest::WriteFile(scratch_ + "/" + base + ".vs", text);
        RenderTest::WriteFile(scratch_ + "/" + base + ".fs", text);
    }
    ShaderManager& sm() { return ShaderManager::GetInstance(); }

    RecordingGL::Scope gl_;
    std::string scratch_;
};

// Name and defines are matched before the id matters: asking for "a" with 4 returns the program
// already made with 0. A null list and an empty one count as equal, but the order of defines does
// not, so X,Y and Y,X make two programs. Passing 4 for these yields ids 5 and 6, not 4.
TEST_F(ShaderManagerFake, ProgramsAreSharedByNameAndDefines) {
    ShaderProgram* a0 = sm().GetProgram("a", 0, nullptr);
    ASSERT_NE(a0, nullptr);
    EXPECT_EQ(sm().GetProgram("a", 4, nullptr), a0);  // same name, same (no) defines
    ShaderDefines empty;
    EXPECT_EQ(sm().GetProgram("a", 4, &empty), a0);
    ShaderDefines ab = {AsciiString("X"), AsciiString("Y")}, ba = {AsciiString("Y"), AsciiString("X")};
    ShaderProgram* pab = sm().GetProgram("a", 4, &ab);
    ShaderProgram* pba = sm().GetProgram("a", 4, &ba);
    ASSERT_NE(pab, nullptr);
    ASSERT_NE(pba, nullptr);
    EXPECT_NE(pab, pba);
    EXPECT_EQ(pab->GetId(), 5);  // the first new id
    EXPECT_EQ(pba->GetId(), 6);
    ShaderProgram* upper = sm().GetProgram("A", 4, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, a0);  // names compare case-sensitively
    EXPECT_EQ(sm().GetProgram("missing", 4, nullptr), nullptr);
}

// The upper folder has only split.vs, without its .fs, so the pair in common is used whole and the
// first variable is "common", not "top". A name that already contains a path is found from the
// mount's root.
TEST_F(ShaderManagerFake, CandidateFoldersAndFullPaths) {
    RenderTest::WriteFile(scratch_ + "/shaders/gles2/split.vs", std::string("uniform vec4 top;\n"));
    Put("shaders/gles2/common/split", "uniform vec4 common;\n");
    ShaderProgram* p = sm().GetProgram("split", 4, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->GetVariables().empty());
    EXPECT_STREQ(p->GetVariables()[0].name.CStr(), "common");
    Put("some/where/full", "uniform vec4 full;\n");
    EXPECT_NE(sm().GetProgram("some/where/full", 4, nullptr), nullptr);
}

// Forty names of 600 letters make over 24,000 characters ahead of the shader text, enough to show
// up a fixed buffer. The last one has i = 39, and 39 % 26 = 13 gives the letter N. Finding it and
// the original uniform shows that nothing was cut.
TEST_F(ShaderManagerFake, DefinesOfAnyLengthArePrepended) {
    ShaderDefines defines;
    for (int i = 0; i < 40; ++i)
        defines.emplace_back(std::string(600, char('A' + i % 26)) + std::to_string(i));
    ASSERT_NE(sm().GetProgram("a", 4, &defines), nullptr);
    ASSERT_FALSE(gl_.state().shaderSources.empty());
    const std::string& src = gl_.state().shaderSources[0];
    EXPECT_EQ(src.find("#define " + std::string(600, 'A') + "0\n"), 0u);
    EXPECT_NE(src.find(std::string(600, 'N') + "39\n"), std::string::npos);
    EXPECT_NE(src.find("uniform vec4 u;"), std::string::npos);
}

TEST_F(ShaderManagerFake, TakenIdDoesNotLeakTheNewProgram) {
    ShaderProgram* a = sm().GetProgram("a", 0, nullptr);
    ASSERT_NE(a, nullptr);
    // Clear drops only the recorded calls and draws, so the counts below belong to "b" alone while
    // the uniform locations stay set.
    gl_.state().Clear();
    ShaderProgram* b = sm().GetProgram("b", 0, nullptr);
    EXPECT_EQ(b, a);
    EXPECT_EQ(sm().GetProgramCount(), 1u);
    // The second program's GL objects were made and freed again.
    EXPECT_EQ(gl_.state().Count("CreateProgram"), 1u);
    EXPECT_EQ(gl_.state().Count("DeleteProgram"), 1u);
    EXPECT_EQ(gl_.state().Count("DeleteShader"), 2u);
}

// Compiling is made to succeed again before linking fails, or the link step would not be reached.
// The first half compares creations with deletions, so it holds whether one or both shaders were
// made before giving up. The second request for "a" builds anew, which shows that a failure is not
// remembered.
TEST_F(ShaderManagerFake, FailuresReturnNullAndFreeShaders) {
    gl_.state().compileStatus = GL_FALSE;
    EXPECT_EQ(sm().GetProgram("a", 4, nullptr), nullptr);
    EXPECT_EQ(gl_.state().Count("CreateShader"), gl_.state().Count("DeleteShader"));
    gl_.state().compileStatus = GL_TRUE;
    gl_.state().linkStatus = GL_FALSE;
    gl_.state().Clear();
    EXPECT_EQ(sm().GetProgram("a", 4, nullptr), nullptr);
    EXPECT_EQ(gl_.state().Count("DeleteProgram"), 1u);
    EXPECT_EQ(gl_.state().Count("DeleteShader"), 2u);
}

// The first use sends the sampler unit, both matrices and the colour. Using the same program again
// sends the display colour alone, which the comparison with the whole call list proves. After a
// new world matrix, location 1 is sent once more.
TEST_F(ShaderManagerFake, UseProgramSendsOnlyWhatChanged) {
    ShaderProgram* a = sm().GetProgram("a", 0, nullptr);
    ASSERT_NE(a, nullptr);
    gl_.state().Clear();
    sm().UseProgram(0);
    EXPECT_EQ(gl_.state().Count("UseProgram"), 1u);
    EXPECT_TRUE(gl_.state().Has("Uniform1i(4,0)"));
    EXPECT_EQ(gl_.state().Count("UniformMatrix4fv"), 2u);  // first bind: world and view
    EXPECT_TRUE(gl_.state().Has("Uniform4f(3,255,255,255,255)"));
    gl_.state().Clear();
    sm().UseProgram(0);
    EXPECT_EQ(gl_.state().calls, (std::vector<std::string>{"Uniform4f(3,255,255,255,255)"}));
    float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    sm().SetWorldMatrix(world);
    // The first row is (2, 0, 0), of length 2, so it becomes (1, 0, 0).
    EXPECT_FLOAT_EQ(sm().GetWorldRotation()[0], 1.0f);  // rotation triplets are normalised
    gl_.state().Clear();
    sm().UseProgram(0);
    EXPECT_EQ(gl_.state().Count("UniformMatrix4fv(1,"), 1u);
    sm().ReleaseCurrentProgram();
    EXPECT_EQ(sm().GetCurrentProgram(), nullptr);
}

// Runs on a real GL context. When the base fixture skips the test, SetUp returns at once so that
// nothing more is prepared; otherwise the data is mounted after the reset, which would have
// unmounted it.
class ShaderManagerGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
        RenderTest::MountData();
    }
    void TearDown() override { RenderTest::ResetRenderer(); }
};

// Init must come first, since it makes the programs that FindProgram looks up here. A linker may
// drop a variable that the shader declares but does not use, and its location is then -1, so the
// inner loop also shows that every declared variable is in use.
TEST_F(ShaderManagerGL, DefaultProgramsCompileAndLinkOnTheDevice) {
    RenderDevice::GetInstance().Init(0, "test", nullptr);
    ShaderManager& sm = ShaderManager::GetInstance();
    for (int id : {0, 2, 3}) {
        ShaderProgram* p = sm.FindProgram(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_NE(p->GetGLProgram(), 0u);
        EXPECT_NE(p->GetLocation(ShaderProgram::kPosition), -1) << id;
        EXPECT_NE(p->GetLocation(ShaderProgram::kWorldMatrix), -1) << id;
        EXPECT_NE(p->GetLocation(ShaderProgram::kProjectionMatrix), -1) << id;
        EXPECT_NE(p->GetLocation(ShaderProgram::kDisplayColour), -1) << id;
        EXPECT_EQ(p->GetLocation(ShaderProgram::kNormal), -1) << id;
        EXPECT_EQ(p->GetLocation(ShaderProgram::kBoneIndexs), -1) << id;
        // Every declared variable got its location from the linker.
        for (const ShaderVariable& v : p->GetVariables()) EXPECT_NE(v.location, -1) << v.name.CStr();
    }
    // The assertions in the loop have already ruled out null for these ids. What sets the programs
    // apart is checked here: 0 takes vertex colours, 3 takes texture coordinates and a texture,
    // and 2 has no texture.
    EXPECT_NE(sm.FindProgram(0)->GetLocation(ShaderProgram::kVertexColour), -1);
    EXPECT_NE(sm.FindProgram(3)->GetLocation(ShaderProgram::kUV), -1);
    EXPECT_NE(sm.FindProgram(3)->GetLocation(ShaderProgram::kDiffuseTexture), -1);
    EXPECT_EQ(sm.FindProgram(2)->GetLocation(ShaderProgram::kDiffuseTexture), -1);
    // GL keeps an error flag until it is read, so this also catches errors raised earlier, during
    // Init, and not read since.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
