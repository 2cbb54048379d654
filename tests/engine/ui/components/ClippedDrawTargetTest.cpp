// The draw target that hands on only what lies inside a convex polygon.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/UIVertexList.h"
#include "engine/ui/components/WidgetDraw.h"
#include "tests/testing/RecordingSpriteBatch.h"

namespace Gantry {
namespace {

// The rectangle from (0, 0) to (100, 50), wound as the UI winds its quads.
UIVertexList ClipBoxForClippedTargetTest() {
    UIVertexList box(4, kDefaultUIVertex);
    const float corners[4][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    for (int i = 0; i < 4; ++i) box[i].x = corners[i][0], box[i].y = corners[i][1];
    return box;
}

UIVertex CornerForClippedTargetTest(float x, float y, float u, float v) {
    UIVertex p = kDefaultUIVertex;
    p.x = x, p.y = y, p.u = u, p.v = v;
    return p;
}

struct Extent {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Extent ExtentOf(const std::vector<UIVertex>& vertices) {
    Extent e;
    for (const UIVertex& v : vertices) {
        e.x0 = std::min(e.x0, v.x), e.y0 = std::min(e.y0, v.y);
        e.x1 = std::max(e.x1, v.x), e.y1 = std::max(e.y1, v.y);
    }
    return e;
}

// A quad from (50, 25) to (150, 75) in each primitive form is cut to the box's
// corner; the texture coordinate follows the cut (u 0.5 at the box's right edge).
TEST(ClippedWidgetDrawTarget, CutsEveryTriangleFormToThePolygon) {
    const UIVertex a = CornerForClippedTargetTest(50, 25, 0, 0),
                   b = CornerForClippedTargetTest(150, 25, 1, 0),
                   c = CornerForClippedTargetTest(150, 75, 1, 1),
                   d = CornerForClippedTargetTest(50, 75, 0, 1);
    struct Case {
        const char* what;
        std::vector<UIVertex> vertices;
        int type;
    };
    const Case cases[] = {
        {"fan", {a, b, c, d}, 5},
        {"triangles", {a, b, c, a, c, d}, 3},
        {"strip", {a, b, d, c}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Testing::RecordingSpriteBatch recorder;
        ClippedWidgetDrawTarget clipped;
        clipped.Begin(ClipBoxForClippedTargetTest());
        GetWidgetDrawTarget().Submit(nullptr, k.vertices.data(), static_cast<int>(k.vertices.size()), k.type,
                                     0, -1, -1);
        clipped.End();
        ASSERT_EQ(recorder.calls.size(), 1u);
        const std::vector<UIVertex>& drawn = recorder.calls[0].vertices;
        EXPECT_EQ(recorder.calls[0].primitiveType, 3) << "the pieces come as a triangle list";
        EXPECT_EQ(drawn.size() % 3, 0u);
        const Extent e = ExtentOf(drawn);
        EXPECT_FLOAT_EQ(e.x0, 50);
        EXPECT_FLOAT_EQ(e.y0, 25);
        EXPECT_FLOAT_EQ(e.x1, 100);
        EXPECT_FLOAT_EQ(e.y1, 50);
        for (const UIVertex& v : drawn)
            if (v.x == 100.0f) EXPECT_FLOAT_EQ(v.u, 0.5f);
        // After End the recorder is the target again, unclipped.
        GetWidgetDrawTarget().Submit(nullptr, k.vertices.data(), static_cast<int>(k.vertices.size()), k.type,
                                     0, -1, -1);
        ASSERT_EQ(recorder.calls.size(), 2u);
        EXPECT_EQ(recorder.calls[1].vertices.size(), k.vertices.size());
    }
}

TEST(ClippedWidgetDrawTarget, QuadsLinesAndOutsidersAsTheyFall) {
    Testing::RecordingSpriteBatch recorder;
    ClippedWidgetDrawTarget clipped;
    clipped.Begin(ClipBoxForClippedTargetTest());
    // A quad turned a quarter about (100, 50): its cut is the box's corner square.
    const float whole[4] = {0, 0, 1, 1};
    GetWidgetDrawTarget().AddQuad(nullptr, 100, 50, 40, 40, 90.0f, whole, Colour(255, 255, 255, 255), 1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const Extent e = ExtentOf(recorder.calls[0].vertices);
    EXPECT_NEAR(e.x0, 80, 1e-3);
    EXPECT_NEAR(e.y0, 30, 1e-3);
    EXPECT_NEAR(e.x1, 100, 1e-3);
    EXPECT_NEAR(e.y1, 50, 1e-3);
    // Lines: only the one with both ends inside.
    const UIVertex lines[4] = {
        CornerForClippedTargetTest(10, 10, 0, 0), CornerForClippedTargetTest(20, 20, 0, 0),
        CornerForClippedTargetTest(10, 10, 0, 0), CornerForClippedTargetTest(200, 20, 0, 0)};
    GetWidgetDrawTarget().DrawPrimitives(lines, 4, 1, 1, nullptr);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].vertices.size(), 2u);
    // Wholly outside: nothing reaches the recorder.
    const UIVertex away[4] = {
        CornerForClippedTargetTest(200, 200, 0, 0), CornerForClippedTargetTest(300, 200, 1, 0),
        CornerForClippedTargetTest(300, 300, 1, 1), CornerForClippedTargetTest(200, 300, 0, 1)};
    GetWidgetDrawTarget().DrawPrimitives(away, 4, 5, 1, nullptr);
    EXPECT_EQ(recorder.calls.size(), 2u);
    clipped.End();
    // Without a polygon nothing is drawn.
    clipped.Begin(UIVertexList{});
    GetWidgetDrawTarget().DrawPrimitives(lines, 2, 1, 1, nullptr);
    clipped.End();
    EXPECT_EQ(recorder.calls.size(), 2u);
}

}  // namespace
}  // namespace Gantry
