#include "engine/render/VectorImageQuad.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/vector/VectorImageTextureSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Gantry;

constexpr int kViewW = 200, kViewH = 100;

class VectorImageQuadTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        RenderDevice::GetInstance().SetViewSize(kViewW, kViewH);
        // One local unit per screen pixel: clip space spans the viewport.
        Matrix4::ApplyScale(transform_.view.m, 2.0f / kViewW, 2.0f / kViewH, 1.0f);
        renderer_ = new VectorImageRenderer();
    }
    void TearDown() override { RenderTest::ResetRenderer(); }

    RecordingGL::Scope gl_;
    VectorQuadTransform transform_;
    SmartPtr<VectorImageRenderer> renderer_;
};

TEST(VectorImageQuadAngles, WrapIntoHalfATurn) {
    EXPECT_NEAR(WrapAngle(7.0f), 0.71682f, 1e-5f);
    EXPECT_NEAR(WrapAngle(-3.2f), 3.08318f, 1e-5f);
    EXPECT_EQ(WrapAngle(1.0f), 1.0f);
    // Past 2^27 a step of a turn no longer changes a float: the angle is
    // reduced by whole turns at once, and the result still lies in the range.
    for (float angle : {1.5e8f, -1e9f, 3e38f}) {
        const float wrapped = WrapAngle(angle);
        EXPECT_LE(std::fabs(wrapped), 3.14159f) << angle;
        EXPECT_NEAR(wrapped, std::remainder(double(angle), 6.28318f), 1e-3) << angle;
    }
    // At 2^27 itself the steps still end: the last one lands a few turns short.
    EXPECT_FLOAT_EQ(WrapAngle(134217728.0f), -2.56015778f);
    EXPECT_FLOAT_EQ(WrapAngle(-134217728.0f), 2.56015778f);
    EXPECT_EQ(WrapAngle(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_TRUE(std::isnan(WrapAngle(std::numeric_limits<float>::quiet_NaN())));
}

// A size from a screen file that no raster can have (not finite, or past 32
// bits of pixels) gets a raster side of 0 rather than an undefined conversion;
// the source then makes no pixels for it.
TEST_F(VectorImageQuadTest, ASideNoRasterCanHaveIsZero) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float w, h;
        uint32_t width, height;
    } cases[] = {// not finite: the corners through the transform are not numbers on either axis
                 {inf, 50, 0, 0},
                 {50, -inf, 0, 0},
                 {nan, 50, 0, 0},
                 // past 32 bits on one axis only
                 {1e30f, 50, 0, 50},
                 {50, 5e9f, 50, 0},
                 // within 32 bits: the side is kept, and the source's own limit makes no image
                 {3e9f, 50, 3000000000u, 50}};
    for (const auto& c : cases) {
        VectorImageQuad quad;
        quad.Setup(renderer_, Vector3{0, 0, 0}, Vector2{c.w, c.h}, 0, &transform_);
        EXPECT_EQ(quad.GetRasterParameters().width, c.width) << c.w << " x " << c.h;
        EXPECT_EQ(quad.GetRasterParameters().height, c.height) << c.w << " x " << c.h;
        size_t bytes = 0;
        if (TextureImage* image = quad.GetSource()->AcquireImage()) {
            image->GetLevelData(0, 0, &bytes);
            quad.GetSource()->ReleaseImage(image);
        }
        EXPECT_EQ(bytes, 0u) << c.w << " x " << c.h;
        quad.Draw();
    }
    // A rotation that is not a number turns every corner into one: no raster
    // either, and drawing it converts nothing out of range.
    VectorImageQuad quad;
    quad.Setup(renderer_, Vector3{0, 0, 0}, Vector2{50, 50}, nan, &transform_);
    EXPECT_EQ(quad.GetRasterParameters().width, 0u);
    EXPECT_EQ(quad.GetRasterParameters().height, 0u);
    quad.Draw();
}

TEST_F(VectorImageQuadTest, RasterMatchesTheCoveredPixels) {
    struct Case {
        const char* name;
        float w, h, rotation;
        bool mirrored;
        VectorImageParams params;
        float corners[4][4];  // x, y, u, v in strip order
    } cases[] = {
        {"100x50",
         100,
         50,
         0,
         false,
         {100, 50, 0, 1, 0, 0, -1, 0, 0},
         {{-50, 25, 0, 1}, {50, 25, 1, 1}, {-50, -25, 0, 0}, {50, -25, 1, 0}}},
        {"y scale negative",
         100,
         50,
         0,
         true,
         {100, 50, 0, 1, 0, 0, -1, 0, 0},
         {{-50, -25, 0, 1}, {50, -25, 1, 1}, {-50, 25, 0, 0}, {50, 25, 1, 0}}},
        {"101 wide",
         101,
         50,
         0,
         false,
         {102, 50, 0, 101.0f / 102, 0, 0, -1, 0, 0},
         {{-50.5f, 25, 0.5f - 50.5f / 102, 1},
          {50.5f, 25, 0.5f + 50.5f / 102, 1},
          {-50.5f, -25, 0.5f - 50.5f / 102, 0},
          {50.5f, -25, 0.5f + 50.5f / 102, 0}}},
        {"quarter turn",
         100,
         50,
         1.5707964f,
         false,
         {50, 100, 0, 0, 1, 1, 0, 0, 0},
         {{-25, -50, 0, 0}, {-25, 50, 0, 1}, {25, -50, 1, 0}, {25, 50, 1, 1}}},
        // Under a pixel wide: a one-pixel raster rather than a division by zero.
        {"sub-pixel",
         0.4f,
         50,
         0,
         false,
         {1, 50, 0, 0.4f, 0, 0, -1, 0, 0},
         {{-0.2f, 25, 0.3f, 1}, {0.2f, 25, 0.7f, 1}, {-0.2f, -25, 0.3f, 0}, {0.2f, -25, 0.7f, 0}}},
    };
    for (const Case& c : cases) {
        VectorQuadTransform transform = transform_;
        if (c.mirrored) Matrix4::ApplyScale(transform.affine.m, 1.0f, -1.0f, 1.0f);
        VectorImageQuad quad;
        quad.Setup(renderer_, Vector3{30.5f, 12.25f, 0}, Vector2{c.w, c.h}, c.rotation, &transform);
        const VectorImageParams& p = quad.GetRasterParameters();
        EXPECT_EQ(p.width, c.params.width) << c.name;
        EXPECT_EQ(p.height, c.params.height) << c.name;
        const float got[6] = {p.a, p.b, p.c, p.d, p.tx, p.ty};
        const float want[6] = {c.params.a, c.params.b, c.params.c, c.params.d, c.params.tx, c.params.ty};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << c.name << " parameter " << i;
        EXPECT_EQ(quad.GetSource()->GetParams().width, p.width) << c.name;
        for (int i = 0; i < 4; ++i) {
            const UIVertex& v = quad.GetVertices()[i];
            EXPECT_NEAR(v.x, c.corners[i][0], 1e-3f) << c.name << " corner " << i;
            EXPECT_NEAR(v.y, c.corners[i][1], 1e-3f) << c.name << " corner " << i;
            EXPECT_NEAR(v.u, c.corners[i][2], 1e-4f) << c.name << " corner " << i;
            EXPECT_NEAR(v.v, c.corners[i][3], 1e-4f) << c.name << " corner " << i;
            EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v)) << c.name;
        }
    }
}

TEST_F(VectorImageQuadTest, PositionDoesNotChangeTheRasterAndDrawMovesByIt) {
    VectorImageQuad quad;
    quad.Setup(renderer_, Vector3{30.5f, 12.25f, 2}, Vector2{100, 50}, 0, &transform_);
    const VectorImageParams before = quad.GetRasterParameters();
    const UIVertex corner = quad.GetVertices()[0];
    transform_.affine.m[12] = 17.0f;  // the owner moves too
    quad.SetPosition(Vector3{-4.75f, 3.0f, 2});
    quad.Layout();
    EXPECT_EQ(quad.GetRasterParameters().width, before.width);
    EXPECT_EQ(quad.GetRasterParameters().a, before.a);
    EXPECT_EQ(quad.GetVertices()[0].x, corner.x);
    EXPECT_EQ(quad.GetVertices()[0].u, corner.u);

    quad.Draw();  // unchanged since the layout: only the integer part of the position
    const float* world = MatrixStack::GetInstance().Current(MatrixStack::kWorld);
    EXPECT_NEAR(world[0], 1.0f, 1e-5f);
    EXPECT_NEAR(world[1], 0.0f, 1e-5f);
    EXPECT_NEAR(world[12], -4.0f, 1e-5f);
    EXPECT_NEAR(world[13], 3.0f, 1e-5f);
    EXPECT_NEAR(world[14], 2.0f, 1e-5f);

    VectorImageQuad empty;  // no source: nothing happens
    empty.Layout();
    empty.Draw();
    EXPECT_EQ(empty.GetRasterParameters().width, 0u);
}

}  // namespace
