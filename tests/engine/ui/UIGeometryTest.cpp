/*
 * Checks the arithmetic the UI rests on: matrix kinds, products and inverses, name lookups,
 * docking regions and the clipping of polygons. Small helpers build vertices and rectangles from a
 * few numbers and measure areas, so most expected values can be worked out by hand. The last test
 * uses random quads instead and compares the clipped area with a count of grid points, which sets
 * ClipUIPolygon against PointInConvexPolygon. Each test builds its own values, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/ui/UIEnums.h"
#include "engine/ui/UIVertexList.h"

using namespace Gantry;

namespace {

// Fields not given here keep the values of kDefaultUIVertex, which the clipping test relies on
// when it expects nz to be 1 on new vertices.
UIVertex V(float x, float y, float r = 255, float u = 0) {
    UIVertex v = kDefaultUIVertex;
    v.x = x;
    v.y = y;
    v.r = r;
    v.u = u;
    return v;
}

// Screen-space rectangle, listed so that its inside is on every edge's inner side.
UIVertexList Rect(float x0, float y0, float x1, float y1) {
    return {V(x0, y0), V(x1, y0), V(x1, y1), V(x0, y1)};
}

// Sums the cross products of neighbouring corners and halves the result; the modulo closes the
// last edge. The absolute value makes the winding irrelevant, and an empty polygon gives 0. A 10
// by 10 square sums to 200, so 100.
float Area(const UIVertexList& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const UIVertex& q = p[i];
        const UIVertex& r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return std::fabs(a) * 0.5f;
}

}  // namespace

TEST(Matrix4Kinds, ComposeKindsAndElements) {
    struct Case {
        Vector3 t;
        float angle;
        Vector3 s;
        int32_t kind;
    } cases[] = {
        {{0, 0, 0}, 0, {1, 1, 1}, kMatrixIdentity},        {{10, 5, 0}, 0, {1, 1, 1}, kMatrixTranslation},
        {{0, 0, 0}, 0, {2, 2, 2}, kMatrixScale},           {{0, 0, 0}, 90, {1, 1, 1}, kMatrixRotation},
        {{0, 0, 0}, 90, {2, 2, 1}, kMatrixGeneral},        {{1, 0, 0}, 0, {2, 2, 1}, kMatrixGeneral},
        {{0.00005f, 0, 0}, 0, {1, 1, 1}, kMatrixIdentity},
    };
    // The kind is the narrowest that fits: a turn with a scale, or a move with a scale, is already
    // general. A move of 0.00005 counts as none, so the comparison has a tolerance.
    for (const Case& c : cases) EXPECT_EQ(Matrix4::Compose(c.t, c.angle, c.s).kind, c.kind);

    Matrix4 r = Matrix4::Compose({0, 0, 0}, 90, {1, 1, 1});
    // The cosine of 90 degrees is not exactly zero in floating point, so the zero elements need an
    // absolute margin.
    EXPECT_NEAR(r.At(0, 0), 0, 1e-6);
    EXPECT_FLOAT_EQ(r.At(1, 0), 1);
    EXPECT_FLOAT_EQ(r.At(0, 1), -1);
    EXPECT_NEAR(r.At(1, 1), 0, 1e-6);
    Matrix4 t = Matrix4::Compose({10, 5, 0}, 0, {1, 1, 1});
    EXPECT_FLOAT_EQ(t.m[12], 10);
    EXPECT_FLOAT_EQ(t.m[13], 5);
}

TEST(Matrix4Kinds, ProductAppliesSecondAfterFirstAndInverseFailsWhenSingular) {
    Matrix4 scale = Matrix4::Compose({0, 0, 0}, 0, {2, 2, 1});
    Matrix4 move = Matrix4::Compose({10, 0, 0}, 0, {1, 1, 1});
    Matrix4 p = Matrix4::Multiply(scale, move);  // scale, then move
    EXPECT_EQ(p.kind, kMatrixGeneral);
    // The point x = 1 is doubled and then moved by 10, giving 12. The other order would give (1 +
    // 10) * 2 = 22.
    EXPECT_FLOAT_EQ(p.At(0, 0) * 1 + p.At(0, 3), 12);
    EXPECT_EQ(Matrix4::Multiply(Matrix4(), move).kind, kMatrixTranslation);
    EXPECT_EQ(Matrix4::ProductKind(4, 3), 3);
    EXPECT_EQ(Matrix4::ProductKind(3, 4), 3);

    Matrix4 inverse;
    ASSERT_TRUE(p.Invert(inverse));
    Matrix4 back = Matrix4::Multiply(p, inverse);
    // Indices divisible by 5 (0, 5, 10 and 15) are the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], (i % 5 == 0) ? 1 : 0, 1e-5) << i;
    // A y scale of 0 flattens the plane, so no inverse exists.
    EXPECT_FALSE(Matrix4::Compose({0, 0, 0}, 0, {1, 0, 1}).Invert(inverse));
}

TEST(UIEnums, NameTables) {
    EXPECT_EQ(GetDockType("Fill"), kDockFill);
    // Dock names must match in case, and a name that is not found gives -1.
    EXPECT_EQ(GetDockType("fill"), -1);
    EXPECT_STREQ(GetDockTypeName(42), "Invalid");
    EXPECT_STREQ(GetDockTypeName(8), "BottomRight");
    EXPECT_EQ(GetScaleModeByName("keepaspect"), 1);
    EXPECT_EQ(GetScaleModeByName("Stretch"), -1);
    EXPECT_EQ(GetScreenTransitionByName("SWEEPLEFT"), 2);
    EXPECT_STREQ(GetScreenTransitionName(7), "Invalid");
}

TEST(DockRegions, StripsCornersAndFill) {
    DockRegions d;
    d.Init({0, 0, 200, 100});
    // The declarators are evaluated left to right, so a takes the strip from 0 to 20 and b the one
    // from 20 to 50, leaving the fill to start at 50.
    UIRect a = d.Place(kDockTop, 10, 20), b = d.Place(kDockTop, 10, 30);
    EXPECT_EQ(a.y0, 0);
    EXPECT_EQ(a.y1, 20);
    EXPECT_EQ(b.y0, 20);
    EXPECT_EQ(b.y1, 50);
    EXPECT_EQ(d.fill.y0, 50);

    d.Init({0, 0, 200, 100});
    d.Place(kDockTopLeft, 40, 40);
    // The 40 by 40 corner pushes the start of the top strip right and that of the left strip down,
    // each by 40.
    EXPECT_EQ(d.Place(kDockTop, 5, 5).x0, 40);
    EXPECT_EQ(d.Place(kDockLeft, 5, 5).y0, 40);

    d.Init({0, 0, 200, 100});
    d.Place(kDockBottomRight, 30, 10);
    d.Place(kDockBottomRight, 50, 10);
    // Two corners in the same place take the larger width, not the sum: 200 - 50 = 150, where
    // adding would give 120.
    EXPECT_EQ(d.bottom.x1, 150);
    // A negative width is treated as 0 instead of turning the rectangle inside out.
    UIRect negative = d.Place(kDockLeft, -10, 5);
    EXPECT_EQ(negative.x1 - negative.x0, 0);
}

TEST(UIClipping, Cases) {
    UIVertexList clip = Rect(0, 0, 100, 100), out, scratch;

    UIVertexList inside = Rect(10, 10, 20, 20);
    ClipUIPolygon(clip, inside, out, scratch);
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(out[i].x, inside[i].x);

    ClipUIPolygon(clip, Rect(200, 200, 300, 300), out, scratch);
    EXPECT_TRUE(out.empty());

    // Crossing the right edge: two new vertices, colour and u interpolated.
    UIVertexList crossing = {V(50, 10, 0, 0), V(150, 10, 200, 1), V(150, 20, 200, 1), V(50, 20, 0, 0)};
    // The edge from x = 50 to 150 meets x = 100 halfway, so red 0 to 200 becomes 100 and u 0 to 1
    // becomes 0.5.
    ClipUIPolygon(clip, crossing, out, scratch);
    ASSERT_EQ(out.size(), 4u);
    int made = 0;
    for (const UIVertex& v : out) {
        if (v.x == 100) {
            ++made;
            EXPECT_FLOAT_EQ(v.r, 100);
            EXPECT_FLOAT_EQ(v.u, 0.5f);
            EXPECT_EQ(v.nz, 1);
        }
    }
    EXPECT_EQ(made, 2);

    // A vertex on the edge stays and adds no crossing.
    ClipUIPolygon(clip, {V(100, 10), V(50, 50), V(50, 10)}, out, scratch);
    EXPECT_EQ(out.size(), 3u);

    // Scratch doubling as output gives nothing; aliased output works.
    ClipUIPolygon(clip, inside, out, out);
    EXPECT_TRUE(out.empty());
    UIVertexList self = Rect(50, 50, 150, 150);
    ClipUIPolygon(clip, self, self, scratch);
    EXPECT_NEAR(Area(self), 2500, 1e-3);
}

TEST(UIClipping, PointsAndTransforms) {
    UIVertexList clip = Rect(0, 0, 100, 100);
    EXPECT_TRUE(PointInConvexPolygon(clip, 100, 50));
    EXPECT_TRUE(PointInConvexPolygon(clip, 50, 50));
    EXPECT_FALSE(PointInConvexPolygon(clip, 101, 50));
    EXPECT_FALSE(PointInConvexPolygon(kEmptyUIVertexList, 0, 0));
    // Two vertices enclose nothing, so even a point lying on one of them is outside.
    EXPECT_FALSE(PointInConvexPolygon({V(0, 0), V(1, 1)}, 0, 0));

    UIVertexList moved;
    TransformUIVertices(Matrix4::Compose({10, 20, 0}, 0, {1, 1, 1}), clip, moved);
    EXPECT_EQ(moved[2].x, 110);
    EXPECT_EQ(moved[2].y, 120);
    // Source and target may be the same list.
    TransformUIVertices(Matrix4(), clip, clip);
    EXPECT_EQ(clip[2].x, 100);
}

// A random convex quad clipped by a rectangle lies in both, with the area of
// their intersection measured on a fine grid.
TEST(UIClipping, RandomConvexQuadsAgainstARectangle) {
    // The fixed seed repeats the same quads on each run, though standard libraries may map it to
    // different values. The checks therefore hold no stored results.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> radius(10, 80), jitter(-0.3f, 0.3f);
    UIVertexList clip = Rect(20, 20, 80, 70), out, scratch;
    for (int round = 0; round < 30; ++round) {
        float cx = 50 + jitter(rng) * 60, cy = 50 + jitter(rng) * 60;
        UIVertexList quad;
        for (int k = 0; k < 4; ++k) {
            // Each corner keeps to its own quarter turn, between 0.2 and 0.8 of it, so the corners
            // go round the centre in order.
            float angle = (k + 0.5f + jitter(rng)) * 1.5707964f;
            float r = radius(rng);
            quad.push_back(V(cx + r * std::cos(angle), cy + r * std::sin(angle)));
        }
        ClipUIPolygon(clip, quad, out, scratch);
        for (const UIVertex& v : out) {
            EXPECT_GE(v.x, 20 - 1e-3);
            EXPECT_LE(v.x, 80 + 1e-3);
            EXPECT_GE(v.y, 20 - 1e-3);
            EXPECT_LE(v.y, 70 + 1e-3);
        }
        int hits = 0;
        const float step = 0.5f;
        // Samples the centres of half-unit cells, 120 by 100 of them, each standing for 0.25 of
        // area. The margin of 15 below equals 60 cells miscounted along the edges.
        for (float x = 20 + step / 2; x < 80; x += step)
            for (float y = 20 + step / 2; y < 70; y += step)
                if (PointInConvexPolygon(quad, x, y)) ++hits;
        EXPECT_NEAR(Area(out), hits * step * step, 15.0f) << round;
    }
}
