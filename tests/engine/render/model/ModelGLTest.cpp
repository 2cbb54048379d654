// A generated cube model and a short confetti run drawn on the software GL
// device and held against small golden images.
#include "engine/render/model/BinaryModelReader.h"
#include "engine/render/particlekit/ParticleKit.h"
#include "engine/render/particles/ParticleEffectManager.h"

#include <GLES2/gl2.h>
#include "engine/render/MatrixStack.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/TextureFixtures.h"
#include "tests/engine/render/model/ModelWriters.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using namespace Gantry;

// Opens a 64 x 64 device and a frame for each test. A test either ends the frame through Finish
// and gets the picture, or leaves it open for TearDown to end.
class ModelGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // here. GoogleTest still runs TearDown after a skip, hence the same check there.
        if (IsSkipped()) return;
        RenderTest::StartDevice(64, 64);
        RenderDevice& device = RenderDevice::GetInstance();
        SpriteBatch::GetInstance().Init(2, nullptr);
        device.BeginFrame();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        RenderDevice& device = RenderDevice::GetInstance();
        // Finish has already ended the frame in some tests, and it must not be ended twice.
        if (device.IsFrameOpen()) {
            device.FinishFrame();
            device.EndFrame();
        }
        SpriteBatch::GetInstance().Shutdown();
        ParticleEffectManager::ResetForTests();
        // The generator is a local of the test body and is gone by now, so the kit must drop its
        // pointer.
        SetParticleKitRandom(nullptr);
        ResetParticleKit();
        RenderTest::ResetRenderer();
    }
    GLTest::Image Finish() {
        RenderDevice::GetInstance().FinishFrame();
        RenderDevice::GetInstance().EndFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return GLTest::Context::ReadBack();
    }
    // Counts pixels with any colour; alpha is left out. The sum is compared with 0 before it is
    // added, so a pixel adds 1 at most.
    static int Lit(const GLTest::Image& image) {
        int lit = 0;
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            lit += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] > 0;
        return lit;
    }
};

// One flat-coloured quad per entry, two triangles each, in one mesh.
struct ColouredQuad {
    // The corners go round the edge in order, because the quad is split into triangles 0, 1, 2 and
    // 0, 2, 3; a zigzag order would fold it.
    float corners[4][3];
    float colour[3];
};
ModelTest::BinModelWriter QuadsModel(const char* name, const std::vector<ColouredQuad>& quads) {
    ModelTest::BinModelWriter w;
    w.Header().Key("MeshCount").U32(1).Key("Name").Str(name).Key("matname").Str("paint");
    // Counts and indices are written as floats here. Each triangle takes four values, three corner
    // indices and a 0.
    w.Key("faces").F(float(quads.size() * 2));
    for (size_t q = 0; q < quads.size(); ++q) {
        // Quads share no vertices, so each starts 4 further on: the second writes 4, 5, 6 and 4,
        // 6, 7.
        const float b = float(q * 4);
        w.Fs({b, b + 1, b + 2, 0, b, b + 2, b + 3, 0});
    }
    w.Key("verts").Fs({float(quads.size() * 4), 0});
    for (const ColouredQuad& quad : quads) {
        const float* c = quad.colour;
        // Twelve floats a vertex: position, a normal along z, the middle of the texture, and the
        // colour with full alpha. The normal is the same for every quad, whichever way it faces.
        for (const auto& p : quad.corners) w.Fs({p[0], p[1], p[2], 0, 0, 1, 0.5f, 0.5f, c[0], c[1], c[2], 1});
    }
    // Three rows of an identity rotation and a zero offset, so the vertices stay where they were
    // written.
    w.Key("matrix0").Fs({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}).End();
    return w;
}

// Six faces, one colour per face.
ModelTest::BinModelWriter Cube() {
    // Opposite faces have complementary colours, such as red at the front and cyan at the back, so
    // a cube showing its far side would look plainly different. The corners of every face run
    // counter-clockwise seen from outside.
    return QuadsModel("cube", {
                                  {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {1, 0, 0}},
                                  {{{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}, {0, 1, 1}},
                                  {{{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}, {0, 1, 0}},
                                  {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {1, 0, 1}},
                                  {{{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}, {0, 0, 1}},
                                  {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {1, 1, 0}},
                              });
}

// Two squares over the same area at two depths, the first listed drawn first;
// past the camera's edges, they cover the whole viewport.
ModelTest::BinModelWriter TwoSquares(float firstZ, const float firstColour[3], float secondZ,
                                     const float secondColour[3]) {
    // The camera in Load spans -2 to 2 in x and y, so a square reaching 3 leaves no edge inside
    // the viewport.
    auto square = [](float z, const float colour[3]) {
        return ColouredQuad{{{-3, -3, z}, {3, -3, z}, {3, 3, z}, {-3, 3, z}},
                            {colour[0], colour[1], colour[2]}};
    };
    return QuadsModel("squares", {square(firstZ, firstColour), square(secondZ, secondColour)});
}

// The model's texture, camera and depth state as the cube test draws with.
class ModelDrawGL : public ModelGL {
protected:
    // Returns null when the bytes cannot be read, so callers check before drawing. It also sets up
    // the camera and clears the depth buffer, so it must come before each draw.
    SmartPtr<Model> Load(const ModelTest::BinModelWriter& file) {
        SmartPtr<Model> model =
            ReadBinaryModelBytes(file.bytes.data(), file.bytes.size(), AsciiString("model.binmodel"));
        if (!model) return model;
        // The unlit shader multiplies by the texture on unit 0 ("diffusetexture"),
        // which the material's "DiffuseMap" does not name: bind plain white there.
        TextureFormat format;
        format.pixelFormat = PixelFormats::kRGBA8888;
        format.width = format.height = 4;
        const std::vector<uint8_t> white = TextureFixtures::SolidRgba(4, 4, 255, 255, 255, 255);
        SmartPtr<TextureSource> source(new MemoryBlockTextureSource(format, white.data(), white.size()));
        texture_ = Texture2D::Create(source.Get(), 0, 1);
        // Takes the first material without a check; the model must have at least one.
        auto& materials = model->GetMesh(0)->GetParameters().GetMaterials();
        SetMaterialTexture(materials.begin()->second.block->Block(), "DiffuseMap", texture_.Get());
        texture_->Bind();

        RenderDevice& device = RenderDevice::GetInstance();
        device.SetDisplayColour(kColourWhite);
        device.SetBlendEnabled(0);
        device.SetDepthTestEnabled(1);
        // Depth writes must be on before the clear below, since GL leaves the depth buffer alone
        // while its mask is off.
        device.SetDepthWrite(1);
        device.ClearDepth();
        MatrixStack& stack = MatrixStack::GetInstance();
        // The reset comes first, as it would otherwise undo the projection and view set below.
        stack.Reset();
        float projection[16], view[16];
        BuildOrthoMatrix(2, -2, -2, 2, -4, 4, projection);
        Matrix4::Identity(view);
        stack.SetCurrent(MatrixStack::kProjection, projection);
        stack.SetCurrent(MatrixStack::kView, view);
        return model;
    }
    // Keeps the white texture alive while the test draws; the next Load replaces it.
    SmartPtr<Texture> texture_;
};

TEST_F(ModelDrawGL, TheViewsDepthBufferOccludes) {
    // The view's framebuffer has its own 24-bit depth buffer, which the model draws with.
    GLint depthBits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(depthBits, 24);
    const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
    float world[16];
    Matrix4::Identity(world);
    uint8_t centre[2][4] = {};
    for (int order = 0; order < 2; ++order) {
        // Red at z = 1, blue at z = -1; drawn in both orders.
        SmartPtr<Model> squares =
            Load(order == 0 ? TwoSquares(1, red, -1, blue) : TwoSquares(-1, blue, 1, red));
        ASSERT_TRUE(squares);
        // Half of 255 is 127.5, which may be stored as 127 or 128, so the checks on green allow a
        // difference of 1.
        glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The squares fill an off-centre viewport; around it the clear stays.
        glViewport(16, 8, 32, 32);
        squares->Draw(world);
        glViewport(0, 0, 64, 64);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const GLTest::Image image = GLTest::Context::ReadBack();
        // GL counts rows from the bottom and the image from the top. The viewport's rows 8 to 39
        // are therefore image rows 24 to 55, and with columns 16 to 47 the middle is at 32, 40.
        // The points checked next lie outside that square, four of them one pixel beyond its
        // sides.
        std::copy(image.At(32, 40), image.At(32, 40) + 4, centre[order]);
        for (auto [x, y] : {std::pair{2, 2}, {63, 63}, {15, 40}, {48, 40}, {32, 23}, {32, 56}}) {
            const uint8_t* p = image.At(x, y);
            EXPECT_EQ(int(p[0]), 0) << x << "," << y;
            EXPECT_NEAR(int(p[1]), 128, 1) << x << "," << y;
            EXPECT_EQ(int(p[2]), 0) << x << "," << y;
        }
        EXPECT_EQ(int(image.At(17, 54)[1]), 0) << "the viewport's corner is covered";
    }
    // One square hides the other whichever is drawn last.
    EXPECT_EQ(std::vector<uint8_t>(centre[0], centre[0] + 4), std::vector<uint8_t>(centre[1], centre[1] + 4));
    // Either colour will do, since the test asks that both orders agree and not which z is nearer.
    // Without a depth test the square drawn last would win, and the two centres would differ.
    EXPECT_TRUE(centre[0][0] == 255 || centre[0][2] == 255) << int(centre[0][0]) << "," << int(centre[0][2]);
    EXPECT_EQ(int(centre[0][1]), 0);
}

TEST_F(ModelDrawGL, CubeDrawsItsNearFaces) {
    SmartPtr<Model> cube = Load(Cube());
    ASSERT_TRUE(cube);
    float world[16], turn[16];
    // A turn about y, then about x, so three faces face the viewer.
    const float c = 0.7071f, s = 0.7071f, cx = 0.866f, sx = 0.5f;
    const float aboutY[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    const float aboutX[16] = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
    Matrix4::Multiply(aboutY, aboutX, turn);
    std::copy(turn, turn + 16, world);
    cube->Draw(world);
    const GLTest::Image image = Finish();
    // More than 1024 of the 4096 pixels must be lit, so an empty picture fails whatever the golden
    // image holds.
    EXPECT_GT(Lit(image), 64 * 64 / 4);
    EXPECT_EQ(GLTest::CompareWithGolden(image, "model_cube", 2), "");
}

// A static function, so that its plain address can go into the view hook. One unit is one pixel of
// the 64 x 64 device, which lets the effect be placed in pixels.
struct UICamera {
    static void Matrices(float view[16], float projection[16]) {
        Matrix4::Identity(view);
        BuildOrthoMatrix(0, 64, 0, 64, -1, 1, projection);  // y down, as the UI draws
    }
};

TEST_F(ModelGL, ConfettiRun) {
    const std::string scratch = RenderTest::MountScratch("base");
    std::ifstream in(TUNEMOOR_PTC_FIXTURE, std::ios::binary);
    // The effect file has to be in the mounted folder before the manager's Init.
    RenderTest::WriteFile(scratch + "/particles/particles.ptc",
                          std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    ResetParticleKit();
    // The fixed seed makes the run repeatable, as a comparison with a stored picture needs. The
    // kit keeps the address, so the generator must live through all the updates.
    MersenneTwister random(1);
    SetParticleKitRandom(&random);
    ParticleEffectManager& manager = ParticleEffectManager::GetInstance();
    ParticleViewHook hook;
    hook.getCameraMatrices = &UICamera::Matrices;
    manager.SetViewHook(hook);
    manager.Init();
    RenderDevice::GetInstance().SetDepthTestEnabled(0);
    RenderDevice::GetInstance().SetBlendEnabled(1);
    manager.StartEffect("confettiSlow", "confettiSlow", kParticleLayerLow, {32, 52, 0}, {-1, 0}, 0.25f);
    // Fixed steps rather than clock time: 45 of 1/60 second bring the effect to 0.75 seconds on
    // any machine.
    for (int frame = 0; frame < 45; ++frame) manager.Update(1.0f / 60.0f);
    // Draws one layer only, so it has to be the layer the effect was started on.
    manager.Draw(kParticleLayerLow);
    const GLTest::Image image = Finish();
    EXPECT_GT(Lit(image), 20);
    EXPECT_EQ(GLTest::CompareWithGolden(image, "particles_confetti", 2), "");
}

}  // namespace
