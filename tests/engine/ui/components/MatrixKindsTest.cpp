/*
 * Checks the matrix arithmetic together with the kind tag each matrix carries. Composing,
 * multiplying and rescaling each have to leave a tag that fits the result. The tests therefore
 * look at the numbers and at the tag, using points sent through the matrix and the lengths of its
 * axes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Matrix4.h"

using namespace Gantry;

namespace {

// The transform writes four floats; the fourth is dropped here.
Vector3 Apply(const Matrix4& m, float x, float y, float z) {
    float out[4];
    Matrix4::TransformPoint(x, y, z, m.m, out);
    return {out[0], out[1], out[2]};
}

// Each axis takes four floats, of which the first three count: axis 1 starts at element 4. Valid
// for axes 0 to 2, as element 12 starts the translation.
float AxisLength(const Matrix4& m, int axis) {
    const float* a = &m.m[4 * axis];
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

}  // namespace

// Kind 0 leaves the other operand's kind as it is, and 5 turns any product into 5. Equal kinds
// keep their kind, 3 with 4 gives 3 in either order, and other mixes give 5. A kind outside 0 to 5
// on either side also gives 5.
TEST(UIMatrix, ProductKindTableAndOutOfRangeKinds) {
    const int32_t table[6][6] = {
        {0, 1, 2, 3, 4, 5}, {1, 1, 5, 5, 5, 5}, {2, 5, 2, 5, 5, 5},
        {3, 5, 5, 3, 3, 5}, {4, 5, 5, 3, 4, 5}, {5, 5, 5, 5, 5, 5},
    };
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) EXPECT_EQ(Matrix4::ProductKind(a, b), table[a][b]) << a << "," << b;
    EXPECT_EQ(Matrix4::ProductKind(6, 0), 5);
    EXPECT_EQ(Matrix4::ProductKind(-1, 3), 5);
}

TEST(UIMatrix, ConcatenateAppliesFirstThenSecond) {
    Matrix4 move = Matrix4::Compose({5, 0, 0}, 0, {1, 1, 1});
    Matrix4 turn = Matrix4::Compose({0, 0, 0}, 90, {1, 1, 1});
    ASSERT_EQ(move.kind, kMatrixTranslation);
    Matrix4 c = Matrix4::Concatenate(move, turn);  // move, then turn
    EXPECT_EQ(c.kind, kMatrixGeneral);
    Vector3 p = Apply(c, 1, 0, 0);  // (6, 0) turned a quarter: (0, 6)
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 6, 1e-5);
    Vector3 q = Apply(turn, 1, 0, 0);
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 1, 1e-6);

    Matrix4 s2 = Matrix4::Compose({0, 0, 0}, 0, {2, 2, 1});
    Matrix4 s3 = Matrix4::Compose({0, 0, 0}, 0, {3, 1, 1});
    Matrix4 ss = Matrix4::Concatenate(s2, s3);
    EXPECT_EQ(ss.kind, kMatrixScale);
    // The x scales multiply: 2 times 3.
    EXPECT_FLOAT_EQ(ss.m[0], 6);
    // Identity on either side hands back the other operand unchanged.
    EXPECT_EQ(Matrix4::Concatenate(Matrix4(), s3).kind, kMatrixScale);
    EXPECT_EQ(Matrix4::Concatenate(turn, Matrix4()).kind, kMatrixRotation);
}

TEST(UIMatrix, SetScaleNormalisesOnlyScalableKinds) {
    Matrix4 general = Matrix4::Compose({4, 0, 0}, 30, {2, 3, 1});
    ASSERT_EQ(general.kind, kMatrixGeneral);
    // Sets the scale rather than multiplying by it: axes of length 2, 3 and 1 all end at length 1.
    // The tag stays general.
    Matrix4::SetScale(general, {1, 1, 1});
    EXPECT_EQ(general.kind, kMatrixGeneral);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(AxisLength(general, axis), 1, 1e-5) << axis;
    EXPECT_FLOAT_EQ(general.m[12], 4);  // translation untouched

    Matrix4 turn = Matrix4::Compose({0, 0, 0}, 90, {1, 1, 1});
    Matrix4 same = turn;
    Matrix4::SetScale(same, {1.00005f, 1, 1});  // within tolerance of unit: unchanged
    EXPECT_EQ(same.kind, kMatrixRotation);
    Matrix4::SetScale(turn, {2, 4, 1});  // rotation axes are unit already: multiplied only
    EXPECT_EQ(turn.kind, kMatrixGeneral);
    EXPECT_NEAR(AxisLength(turn, 0), 2, 1e-5);
    EXPECT_NEAR(AxisLength(turn, 1), 4, 1e-5);

    Matrix4 scale = Matrix4::Compose({0, 0, 0}, 0, {5, 5, 1});
    EXPECT_FLOAT_EQ(scale.GetScale().x, 5);
    Matrix4::SetScale(scale, {1, 1, 1});
    EXPECT_FLOAT_EQ(scale.GetScale().x, 1);
    // A pure translation reports a scale of 1, not its offset: y is 1 here although the matrix
    // moves by 2.
    Vector3 unread = Matrix4::Compose({1, 2, 0}, 0, {1, 1, 1}).GetScale();
    EXPECT_EQ(unread.x, 1);
    EXPECT_EQ(unread.y, 1);
}
