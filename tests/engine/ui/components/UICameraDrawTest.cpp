// A layer drawn with the UI camera: while its widgets draw, the sprite-batch
// layer named by the settings is current and maps UI pixels (top-left origin,
// y down) onto clip space, the view is the UI's and the world is identity;
// afterwards the caller's matrices and layer come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/components/ComponentTexture.h"
#include "tests/engine/render/TextureFixtures.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

// Notes the renderer state each widget draw finds.
class CameraProbe : public Testing::RecordingSpriteBatch {
public:
    // Holds copies, not pointers, since the matrices read during the draw are put back before the
    // test looks at them. The layer starts at -1, which matches neither of the two layers the test
    // uses.
    struct State {
        int layer = -1;
        float layerTransform[16];
        float view[16];
        float world[16];
    };
    // Reads the batch and the matrix stack at the moment the widget submits its quad, then passes
    // the call on to the base so that calls keeps the vertices too.
    void DrawPrimitives(const UIVertex* vertices, int count, int primitiveType, int blend,
                        Texture* texture) override {
        SpriteBatch& batch = SpriteBatch::GetInstance();
        MatrixStack& matrices = MatrixStack::GetInstance();
        State s;
        s.layer = batch.GetCurrentLayer();
        std::copy_n(batch.GetLayer(s.layer)->transform, 16, s.layerTransform);
        std::copy_n(matrices.Current(MatrixStack::kView), 16, s.view);
        std::copy_n(matrices.Current(MatrixStack::kWorld), 16, s.world);
        states.push_back(s);
        RecordingSpriteBatch::DrawPrimitives(vertices, count, primitiveType, blend, texture);
    }
    std::vector<State> states;
};

class UICameraDraw : public WidgetTest::TexturedFixture {
protected:
    // The base set-up has to run first, because it fills in dir, which the texture is written
    // under.
    void SetUp() override {
        TexturedFixture::SetUp();
        TextureFixtures::TexLayout layout;
        layout.format = PixelFormats::kA8;
        layout.width = layout.height = 2;
        layout.blocks = {{1, 1, 1, 1}};
        RenderTest::WriteFile(dir + "/textures/a.tex", TextureFixtures::WriteTex(layout));
        SpriteBatch::GetInstance().Init(2, nullptr);
    }
    // The batch and the matrix stack are shared singletons, so the layers and matrices set here
    // must not reach the next test.
    void TearDown() override {
        SpriteBatch::GetInstance().Shutdown();
        MatrixStack::GetInstance().Reset();
        TexturedFixture::TearDown();
    }
};

void ExpectMatrix(const float* actual, const float* expected, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << " [" << i << "]";
}

TEST_F(UICameraDraw, LayerDrawsInUIPixelsAndRestoresTheCallersMatrices) {
    UISettings settings;
    settings.spriteBatchLayer = 1;
    // SetUp has already started the UI with default settings. This second Start resets the manager
    // and brings it up again with layer 1 as the UI's layer.
    Start(960, 640, settings);
    Component* screen = tree.Add("ComponentScreen", "screen", nullptr, {{"layer", "0"}});
    // At 480,320 with a size of 480 × 320, the quad covers x 480 to 960 and y 320 to 640, the
    // bottom-right quarter of the screen.
    tree.Add("ComponentTexture", "t", screen,
             {{"texture", "textures/a.tex"}, {"position", "480,320,0"}, {"width", "480"}, {"height", "320"}});
    tree.Load();
    ui().Update(0.0f);

    // Neither matrix is the identity and they differ from each other, so one left in place during
    // the draw, or not put back after it, shows up in the comparisons.
    const float callerView[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    const float callerWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1};
    MatrixStack& matrices = MatrixStack::GetInstance();
    matrices.SetCurrent(MatrixStack::kView, callerView);
    matrices.SetCurrent(MatrixStack::kWorld, callerWorld);
    SpriteBatch& batch = SpriteBatch::GetInstance();
    // Differs from the UI's layer 1, so both the switch and the return can be seen.
    batch.SetCurrentLayer(2);

    CameraProbe probe;
    ui().Draw(0, 0, 0, 0);
    ASSERT_EQ(probe.states.size(), 1u);
    const CameraProbe::State& s = probe.states[0];
    EXPECT_EQ(s.layer, 1);
    Matrix4 view, projection;
    ui().GetCameraMatrices(view, projection);
    ExpectMatrix(s.view, view.m, "view");
    float identity[16];
    Matrix4::Identity(identity);
    ExpectMatrix(s.world, identity, "world");

    // The quad's corners, in UI pixels, land on the clip-space corners of
    // the bottom-right quarter.
    ASSERT_EQ(probe.calls[0].vertices.size(), 4u);
    // Index 0 gathers the minimum and index 1 the maximum. The inverted start values make the
    // first vertex replace both.
    float xs[2] = {1e9f, -1e9f}, ys[2] = {1e9f, -1e9f};
    for (const UIVertex& v : probe.calls[0].vertices) {
        float clip[4];
        // The corner (480,320) should give x = 2·480/960 - 1 = 0 and y = 1 - 2·320/640 = 0, and
        // (960,640) should give (1,-1).
        Matrix4::TransformPoint(v.x, v.y, v.z, s.layerTransform, clip);
        EXPECT_FLOAT_EQ(clip[3], 1.0f);
        EXPECT_NEAR(clip[2], 0.0f, 1e-6f);
        xs[0] = std::min(xs[0], clip[0]), xs[1] = std::max(xs[1], clip[0]);
        ys[0] = std::min(ys[0], clip[1]), ys[1] = std::max(ys[1], clip[1]);
    }
    EXPECT_FLOAT_EQ(xs[0], 0.0f);
    EXPECT_FLOAT_EQ(xs[1], 1.0f);
    EXPECT_FLOAT_EQ(ys[0], -1.0f);
    EXPECT_FLOAT_EQ(ys[1], 0.0f);

    ExpectMatrix(matrices.Current(MatrixStack::kView), callerView, "view after");
    ExpectMatrix(matrices.Current(MatrixStack::kWorld), callerWorld, "world after");
    EXPECT_EQ(batch.GetCurrentLayer(), 2);

    // Skipping the camera leaves everything as the caller set it.
    probe.states.clear();
    // The last argument, 1, leaves the camera out, so the widget draws on the caller's layer 2
    // with the caller's view.
    ui().Draw(0, 0, 0, 1);
    ASSERT_EQ(probe.states.size(), 1u);
    EXPECT_EQ(probe.states[0].layer, 2);
    ExpectMatrix(probe.states[0].view, callerView, "view skipped");
}

}  // namespace
