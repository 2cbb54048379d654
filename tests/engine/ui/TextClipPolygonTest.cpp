/*
 * Checks that clip planes built from a convex polygon keep the same sample points as the polygon's
 * own containment test.
 */
#include "engine/ui/TextClipPolygon.h"

#include <gtest/gtest.h>

namespace {

using namespace Gantry;

// A point exactly on an edge counts as inside, and an empty plane list accepts every point.
bool Inside(const ClipPlanes& planes, float x, float y) {
    for (const ClipPlane& p : planes)
        if (p.nx * x + p.ny * y - p.d < 0.0f) return false;
    return true;
}

TEST(TextClipPolygon, EdgesKeepWhatThePolygonContains) {
    UIVertexList triangle(3);
    triangle[0].x = 0, triangle[0].y = 0;
    triangle[1].x = 10, triangle[1].y = 0;
    triangle[2].x = 0, triangle[2].y = 10;
    const ClipPlanes planes = MakeTextClipPlanes(triangle);
    ASSERT_EQ(planes.size(), 3u);
    const float points[][3] = {{1, 1, 1}, {4.9f, 4.9f, 1}, {6, 6, 0}, {-1, 5, 0}, {5, -0.5f, 0}};
    for (const auto& p : points) {
        EXPECT_EQ(Inside(planes, p[0], p[1]), p[2] != 0) << p[0] << "," << p[1];
        EXPECT_EQ(Inside(planes, p[0], p[1]), PointInConvexPolygon(triangle, p[0], p[1]));
    }
    // Two vertices enclose no area. Returning no planes would fail here, since Inside would then
    // accept the point.
    UIVertexList line(2);
    line[1].x = 10;
    EXPECT_FALSE(Inside(MakeTextClipPlanes(line), 5, 0));
}

}  // namespace
