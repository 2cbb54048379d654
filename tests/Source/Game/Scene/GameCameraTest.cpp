// The game camera's device set-up and point conversions, and the matrix
// product it feeds the sprite batch.
#include <gtest/gtest.h>

#include "Source/Game/Scene/GameCamera.h"
#include "engine/render/Matrix4.h"

namespace Tunemoor {

namespace {

using Gantry::Vector2;

void ExpectPoint(const Vector2& p, float x, float y) {
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
}

TEST(GameCamera, TabletAndPhoneRectangles) {
    GameCamera tablet;
    tablet.SetUpForDevice(true, 2048, 1536);
    const float* r = tablet.GetViewRectangle();
    EXPECT_EQ((std::vector<float>{r[0], r[1], r[2], r[3]}), (std::vector<float>{0, 0, 1024, 768}));
    ExpectPoint(tablet.GetViewOrigin(), -32, -128);
    ExpectPoint(tablet.ScreenToWorld({0, 0}), -32, -128);
    ExpectPoint(tablet.ScreenToWorld({1, 1}), 992, 640);
    EXPECT_TRUE(tablet.IsDirty());

    GameCamera phone;
    phone.SetUpForDevice(false, 960, 640);
    EXPECT_FLOAT_EQ(phone.GetViewRectangle()[2], 960);
    EXPECT_FLOAT_EQ(phone.GetViewRectangle()[3], 640);
    ExpectPoint(phone.GetViewOrigin(), 0, 0);
    ExpectPoint(phone.ScreenToWorld({0.5f, 0.5f}), 480, 320);
    ExpectPoint(phone.UIToWorld({480, 160}, {960, 640}), 480, 160);

    GameCamera wide;
    wide.SetUpForDevice(false, 1136, 640);
    EXPECT_FLOAT_EQ(wide.GetViewRectangle()[2], 1136);
    ExpectPoint(wide.GetViewOrigin(), -88, 0);
    ExpectPoint(wide.UIToWorld({568, 640}, {1136, 640}), 480, 640);

    // A viewport without a height still gives a usable view.
    GameCamera none;
    none.SetUpForDevice(false, 0, 0);
    EXPECT_GT(none.GetViewRectangle()[2], 0.0f);
    ExpectPoint(none.UIToWorld({0, 0}, {0, 0}), none.GetViewOrigin().x, 0);
}

// The studio camera follows the hub's slider as an offset from where the
// device set-up centred it: at rest the room stays in view, and pointer
// conversions move with the view.
TEST(GameCamera, TheFollowMovesTheViewFromItsRestAndBack) {
    GameCamera camera;
    camera.SetUpForDevice(false, 960, 640);
    camera.Apply();
    ASSERT_FALSE(camera.IsDirty());
    camera.Follow({0, 0, 0});
    EXPECT_FALSE(camera.IsDirty()) << "a follow that does not move keeps the matrices";
    ExpectPoint(camera.ScreenToWorld({0.5f, 0.5f}), 480, 320);

    camera.Follow({-120, 0, 0});
    EXPECT_TRUE(camera.IsDirty());
    ExpectPoint(camera.GetViewOrigin(), -120, 0);
    ExpectPoint(camera.ScreenToWorld({0.5f, 0.5f}), 360, 320);
    ExpectPoint(camera.UIToWorld({480, 160}, {960, 640}), 360, 160);

    camera.Follow({0, 0, 0});
    ExpectPoint(camera.ScreenToWorld({0.5f, 0.5f}), 480, 320);
    camera.Follow({-50, 10, 0});
    camera.SetUpForDevice(false, 960, 640);
    ExpectPoint(camera.GetViewOrigin(), 0, 0);
}

TEST(GameCamera, MatrixProductByIdentityAndInPlace) {
    float m[16], id[16], out[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i * 3 - 7);
    Gantry::Matrix4::Identity(id);
    Gantry::Matrix4::Multiply(m, id, out);
    EXPECT_TRUE(Gantry::Matrix4::Equal(out, m));
    Gantry::Matrix4::Multiply(id, m, out);
    EXPECT_TRUE(Gantry::Matrix4::Equal(out, m));

    // The output may be an input: the product is the same as into a fresh matrix.
    float a[16], b[16], expected[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i % 5) - 1.5f;
        b[i] = static_cast<float>((i * 7) % 11) * 0.25f;
    }
    Gantry::Matrix4::Multiply(a, b, expected);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float v = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] +
                            a[4 * i + 3] * b[12 + j];
            EXPECT_FLOAT_EQ(expected[4 * i + j], v);
        }
    }
    float inA[16], inB[16];
    std::copy(a, a + 16, inA);
    std::copy(b, b + 16, inB);
    Gantry::Matrix4::Multiply(inA, b, inA);
    Gantry::Matrix4::Multiply(a, inB, inB);
    EXPECT_TRUE(Gantry::Matrix4::Equal(inA, expected));
    EXPECT_TRUE(Gantry::Matrix4::Equal(inB, expected));
}

}  // namespace

}  // namespace Tunemoor
