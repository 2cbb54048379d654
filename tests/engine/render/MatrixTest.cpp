/*
 * Checks the matrix helpers against hand-computed elements, then follows matrices through the
 * camera, the matrix stack and the shader manager. A matrix is 16 floats for row vectors, with the
 * translation in elements 12 to 14. Camera::Apply loads its matrices into the shared MatrixStack,
 * and the stack's Upload hands the current ones to ShaderManager. The stack outlives each test, so
 * its counters are compared with values read beforehand.
 */
#include "engine/render/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Gantry::Matrix4;

TEST(Matrix4, OrthoOfTheGameScreen) {
    float m[16];
    Gantry::BuildOrthoMatrix(320, -320, -480, 480, -1, 999, m);
    // The width is 480 - (-480) = 960 and the height 640, giving 2/960 and 2/320/2 = 1/320. Depth
    // runs from 0 to 1: z = -1 gives -0.001 + 0.001 = 0, and z = 999 gives 0.999 + 0.001 = 1.
    EXPECT_FLOAT_EQ(m[0], 1.0f / 480);
    EXPECT_FLOAT_EQ(m[5], 1.0f / 320);
    EXPECT_FLOAT_EQ(m[10], 0.001f);
    EXPECT_FLOAT_EQ(m[14], 0.001f);
    EXPECT_EQ(m[12], 0.0f);
    // The range is symmetric, so the offset is a negated zero. -0.0 equals 0.0 in the check above,
    // and only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(m[12]));
    EXPECT_TRUE(std::signbit(m[13]));
    EXPECT_EQ(m[15], 1.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11}) EXPECT_EQ(m[i], 0.0f) << i;
}

TEST(Matrix4, MultiplyAppliesFirstThenSecondAndMayAlias) {
    float t[16], s[16];
    Matrix4::Identity(t);
    t[12] = 10.0f;  // translate x by 10
    Matrix4::Identity(s);
    s[0] = 2.0f;  // scale x by 2
    float out[16];
    Matrix4::Multiply(t, s, out);  // translate, then scale
    float p[4];
    Matrix4::TransformPoint(1, 0, 0, out, p);
    // (1 + 10) x 2 = 22, while scaling first would give 1 x 2 + 10 = 12.
    EXPECT_FLOAT_EQ(p[0], 22.0f);
    // Writing results straight into t would spoil elements that later sums still read.
    Matrix4::Multiply(t, s, t);  // output aliases the first input
    EXPECT_TRUE(Matrix4::Equal(t, out));
}

TEST(Matrix4, InverseRoundTripsAndSingularGivesNonFinite) {
    float m[16], inv[16], prod[16], id[16];
    Matrix4::Identity(m);
    Matrix4::ApplyScale(m, 2, 3, 4);
    // 0.6 and 0.8 form a unit sine and cosine pair, since 0.36 + 0.64 = 1. With the unequal
    // scales, a mere transpose would not invert the matrix.
    Matrix4::ApplyRotationZ(m, 0.6f, 0.8f);
    m[12] = 5, m[13] = -7, m[14] = 1;
    Matrix4::Inverse(m, inv);
    Matrix4::Multiply(m, inv, prod);
    Matrix4::Identity(id);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(prod[i], id[i], 1e-5f) << i;

    // No report and no stand-in: a collapsing transform stays one.
    float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    // The second row is twice the first, so the determinant is 0 and dividing by it yields
    // infinities or NaNs. One such element is enough for the check.
    Matrix4::Inverse(singular, inv);
    bool anyNonFinite = false;
    for (float v : inv) anyNonFinite = anyNonFinite || !std::isfinite(v);
    EXPECT_TRUE(anyNonFinite);
}

TEST(Matrix4, LocalTranslationAndLookAt) {
    float m[16];
    Matrix4::Identity(m);
    Matrix4::ApplyScale(m, 2, 2, 2);
    Matrix4::ApplyLocalTranslation(m, 1, 2, 3);  // in local space: scaled
    EXPECT_FLOAT_EQ(m[12], 2);
    EXPECT_FLOAT_EQ(m[13], 4);
    EXPECT_FLOAT_EQ(m[14], 6);
    EXPECT_FLOAT_EQ(m[15], 1);

    Gantry::LookAtMatrix rec;
    Gantry::BuildLookAtMatrix({0, 0, 1}, {0, 1, 0}, {0, 0, 0}, &rec);
    float view[16], id[16];
    Gantry::ExpandLookAtMatrix(rec, view);
    Matrix4::Identity(id);
    // The eye at z = 1 looks down -z with y up, which needs no rotation. The origin therefore
    // lands at z = -1, in front of the camera.
    id[14] = -1;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(view[i], id[i], 1e-6f) << i;
}

TEST(Matrix4, PerspectiveElements) {
    float m[16];
    Gantry::BuildPerspectiveMatrix(0.5f, 0.5f, 2.0f, 1.0f, 101.0f, 1.0f, m);
    // 0.5 / 0.5 = 1, and element 0 divides that by the aspect of 2. Depth here runs from -1 to 1:
    // z = -1 gives (1.02 - 2.02) / 1 = -1, and z = -101 gives (103.02 - 2.02) / 101 = 1.
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[10], -102.0f / 100.0f);
    EXPECT_FLOAT_EQ(m[14], -202.0f / 100.0f);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_EQ(m[15], 0.0f);
}

}  // namespace

#include "engine/core/math/MathUtil.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/ShaderManager.h"

namespace {

using namespace Gantry;

TEST(MatrixStack, ResetCountsAndUploadFeedsTheShaderManager) {
    MatrixStack& ms = MatrixStack::GetInstance();
    uint32_t before[4];
    for (int i = 0; i < 4; ++i) before[i] = ms.Get(MatrixStack::Which(i)).counter;
    ms.Reset();
    float id[16];
    Matrix4::Identity(id);
    for (int i = 0; i < 4; ++i) {
        const MatrixStackEntry& e = ms.Get(MatrixStack::Which(i));
        EXPECT_EQ(e.counter, before[i] + 1);
        EXPECT_EQ(e.depth, 0);
        EXPECT_TRUE(Matrix4::Equal(e.current, id));
    }
    float proj[16];
    ms.Ortho(320, -320, -480, 480, -1, 999, proj);
    EXPECT_TRUE(Matrix4::Equal(ms.Current(MatrixStack::kProjection), proj));
    float world[16];
    Matrix4::Identity(world);
    world[12] = 3;
    ms.SetCurrent(MatrixStack::kWorld, world);
    ms.Upload(1);
    EXPECT_EQ(ShaderManager::GetInstance().GetWorldMatrix()[12], 3.0f);
}

TEST(Camera, PerspectiveUsesTheSixteenBitAngleAndRecomputesOnce) {
    Camera cam;
    cam.SetPerspective(1.0f, 100.0f, 60.0f, 45.0f);
    MatrixStack& ms = MatrixStack::GetInstance();
    const uint32_t viewCounter = ms.Get(MatrixStack::kView).counter;
    cam.Apply();
    EXPECT_FALSE(cam.IsDirty());
    // 45 degrees is the angle 45 x 182 = 8190, not a quarter of 32768.
    EXPECT_FLOAT_EQ(cam.GetProjection()[5], CosAngle16(8190) / SinAngle16(8190));
    EXPECT_NE(cam.GetProjection()[5], CosAngle16(8192) / SinAngle16(8192));
    float projection[16];
    // GetProjection points into the camera, so the values are copied to have something independent
    // to compare after the second Apply.
    std::copy(cam.GetProjection(), cam.GetProjection() + 16, projection);
    cam.Apply();  // clean: reloads the stored matrices
    EXPECT_TRUE(Matrix4::Equal(ms.Current(MatrixStack::kProjection), projection));
    // Each Apply loads the view once, even when the camera is clean, hence two steps.
    EXPECT_EQ(ms.Get(MatrixStack::kView).counter, viewCounter + 2);
    float id[16];
    Matrix4::Identity(id);
    EXPECT_TRUE(Matrix4::Equal(ms.Current(MatrixStack::kWorld), id));
}

// The field of view divided by the zoom, times 182, truncated to a 16-bit
// angle: a zoom of 0 makes it infinite or not a number, which turns by
// nothing (element 5 = cos 0 / sin 0 = infinity); a huge one keeps its low
// 16 bits.
TEST(Camera, PerspectiveAngleOfAnyZoomIsItsLow16Bits) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float viewB, zoom;
        // For a zoom of -1, -8190 wraps to 65536 - 8190 = 57346. For 1e-6, 30 / 1e-6 x 182 is
        // about 5.46e9, where floats lie 512 apart; it rounds to 5459999744, whose low 16 bits are
        // 64512.
        uint16_t angle;
    } cases[] = {{45.0f, 1.0f, 8190}, {45.0f, -1.0f, 57346}, {45.0f, 0.0f, 0},      {-45.0f, 0.0f, 0},
                 {45.0f, -0.0f, 0},   {0.0f, 0.0f, 0},       {30.0f, 1e-6f, 64512}, {45.0f, inf, 0}};
    for (const auto& c : cases) {
        Camera cam;
        cam.SetPerspective(1.0f, 100.0f, 60.0f, c.viewB);
        cam.SetProjectionParameter(c.zoom);
        cam.Apply();
        // At angle 0 both sides are infinite and compare equal; a NaN would fail.
        EXPECT_EQ(cam.GetProjection()[5], CosAngle16(c.angle) / SinAngle16(c.angle))
            << c.viewB << " / " << c.zoom;
        EXPECT_FALSE(cam.IsDirty());
    }
}

TEST(Camera, OrthographicZoomMirrorsAndBadModeIsIgnored) {
    Camera cam;
    const float rect[4] = {0, 0, 960, 640};
    cam.SetOrthographic(1.0f, 1000.0f, rect);
    cam.SetProjectionParameter(-1.0f);
    cam.Apply();
    EXPECT_LT(cam.GetProjection()[0], 0.0f);
    EXPECT_LT(cam.GetProjection()[5], 0.0f);
    EXPECT_FLOAT_EQ(cam.GetProjection()[0], -2.0f / 960);
    // The last argument is the bad mode. The call must leave the camera clean and the mirrored
    // projection as it was.
    cam.SetViewport(1, 2, 3, 4, 2);
    EXPECT_FALSE(cam.IsDirty());
    EXPECT_FLOAT_EQ(cam.GetProjection()[0], -2.0f / 960);
}

}  // namespace
