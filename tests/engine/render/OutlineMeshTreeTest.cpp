/*
 * Checks a tree that clips a triangle mesh by sets of half-plane edges and keeps the results for
 * later lookups. SetRootMesh supplies the mesh, and Find returns the part inside the given edges
 * as indices into a point list that the whole tree shares. The tests mostly compare areas and
 * index counts, so they do not depend on how a clipped shape is divided into triangles.
 */
#include "engine/render/OutlineMeshTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Gantry;

// Sums half the absolute cross product of each whole triangle in the index range, so winding does
// not matter but overlaps would count twice. The points are read here, after a Find in the
// caller's arguments has added its own.
float Area(const OutlineMeshTree& tree, const OutlineMesh& mesh, size_t first, size_t last) {
    const auto& p = tree.GetPoints();
    float sum = 0;
    for (size_t i = first; i + 3 <= last && i + 3 <= mesh.indices.size(); i += 3) {
        const OutlinePoint &a = p[mesh.indices[i]], &b = p[mesh.indices[i + 1]], &c = p[mesh.indices[i + 2]];
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return sum;
}

float Area(const OutlineMeshTree& tree, const OutlineMesh& mesh) {
    return Area(tree, mesh, 0, mesh.indices.size());
}

// The unit square as two triangles, both opaque.
void LoadSquare(OutlineMeshTree& tree, uint32_t opaque = 6) {
    // The opaque value counts indices, not triangles: 6 marks both triangles, 3 just the first.
    tree.SetRootMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 0, 2, 3}, opaque);
}

TEST(OutlineMeshTree, RootAndOrderIndependentKeys) {
    OutlineMeshTree tree;
    LoadSquare(tree);
    const OutlineMesh* root = tree.Find(nullptr, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->indices.size(), 6u);
    // An edge is a normal and an offset, and it keeps the points whose dot product with the normal
    // exceeds the offset.
    const ClipEdge a{1, 0, 0.25f}, b{0, 1, 0.5f};
    const ClipEdge ab[2] = {a, b}, ba[2] = {b, a};
    const OutlineMesh* m1 = tree.Find(ab, 2);
    const size_t nodes = tree.GetNodeCount();
    EXPECT_EQ(tree.Find(ba, 2), m1);
    EXPECT_EQ(tree.GetNodeCount(), nodes);
    // x > 0.25 and y > 0.5 of the unit square.
    EXPECT_NEAR(Area(tree, *m1), 0.75f * 0.5f, 1e-5f);
    // A key that extends the stored one reuses it.
    const ClipEdge abc[3] = {a, b, {-1, 0, -0.75f}};
    // The third edge keeps -x > -0.75, that is x < 0.75, which leaves a width of 0.5 and a height
    // of 0.5.
    EXPECT_NEAR(Area(tree, *tree.Find(abc, 3)), 0.5f * 0.5f, 1e-5f);
}

TEST(OutlineMeshTree, EdgeOrderUsesNormalsForNearEqualOffsets) {
    const ClipEdge a{-1, 0, 0.5f}, b{1, 0, 0.5f + 5e-7f};
    EXPECT_TRUE(ClipEdgeBefore(a, b));
    EXPECT_FALSE(ClipEdgeBefore(b, a));
    // Offsets that are clearly apart decide alone: 0.1 comes before 0.2 although its normal is the
    // larger.
    EXPECT_TRUE(ClipEdgeBefore({1, 0, 0.1f}, {-1, 0, 0.2f}));
    EXPECT_TRUE(ClipEdgesMatch({1, 0, 0.5f}, {1, 0, 0.5f + 5e-6f}));
}

TEST(OutlineMeshTree, CornerOnTheEdgeSplitsIntoOneTriangleEachSide) {
    OutlineMeshTree tree;
    tree.SetRootMesh({{0, 0}, {1, 0}, {0.5f, 1}}, {0, 1, 2}, 0);
    const ClipEdge edge{1, 0, 0.5f};  // through the apex
    const OutlineMesh* inside = tree.Find(&edge, 1);
    EXPECT_EQ(inside->indices.size(), 3u);
    // Negating gives {-1, 0, -0.5}, which keeps x < 0.5, so the two results together cover the
    // triangle's area of 0.5.
    const ClipEdge neg = edge.Negated();
    const OutlineMesh* outside = tree.Find(&neg, 1);
    EXPECT_EQ(outside->indices.size(), 3u);
    EXPECT_NEAR(Area(tree, *inside) + Area(tree, *outside), 0.5f, 1e-6f);
    // A proper crossing gives one triangle on one side and two on the other.
    const ClipEdge low{0, 1, 0.5f};
    const OutlineMesh* top = tree.Find(&low, 1);
    const ClipEdge high = low.Negated();
    const OutlineMesh* bottom = tree.Find(&high, 1);
    EXPECT_EQ(top->indices.size() + bottom->indices.size(), 9u);
    // The top is a half-size copy of the triangle with a quarter of its area, 0.125. The rest is a
    // four-sided shape made of two triangles, so the counts are 3 + 6 = 9.
    EXPECT_NEAR(Area(tree, *top), 0.125f, 1e-6f);
    EXPECT_NEAR(Area(tree, *bottom), 0.375f, 1e-6f);
}

TEST(OutlineMeshTree, OpaqueTrianglesStayFirst) {
    OutlineMeshTree tree;
    LoadSquare(tree, 6);
    const ClipEdge outsideAll{1, 0, -1.0f};  // x > -1: everything is inside
    const OutlineMesh* inside = tree.Find(&outsideAll, 1);
    EXPECT_EQ(inside->opaqueCount, 6u);
    const ClipEdge neg = outsideAll.Negated();
    EXPECT_TRUE(tree.Find(&neg, 1)->indices.empty());

    OutlineMeshTree half;
    LoadSquare(half, 3);  // the first triangle opaque
    const ClipEdge cut{0, 1, 0.5f};
    const OutlineMesh* m = half.Find(&cut, 1);
    // Both root triangles cross y = 0.5, so the result mixes opaque and other pieces, and the
    // opaque ones must form the front of the index list.
    EXPECT_GT(m->opaqueCount, 0u);
    EXPECT_LT(m->opaqueCount, m->indices.size());
    EXPECT_NEAR(Area(half, *m, 0, m->opaqueCount), 0.125f,
                1e-6f);  // upper part of triangle (0,0),(1,0),(1,1)
}

TEST(OutlineMeshTree, PointsMergeAndChangesAreAnnounced) {
    OutlineMeshTree tree;
    int changes = 0;
    struct Counter {
        int* n;
        void Changed() { ++*n; }
    } counter{&changes};
    tree.ChangedEvent.AddListener(&counter, &Counter::Changed);
    const uint16_t i = tree.AddPoint(0.3f, 0.3f);
    EXPECT_EQ(changes, 1);
    // A point within the tolerance returns the existing index and announces nothing; 5e-5 away is
    // already a new point.
    EXPECT_EQ(tree.AddPoint(0.3f + 5e-6f, 0.3f - 5e-6f), i);
    EXPECT_NE(tree.AddPoint(0.3f + 5e-5f, 0.3f), i);
    EXPECT_EQ(changes, 2);
    LoadSquare(tree);
    changes = 0;
    const ClipEdge edges[2] = {{1, 0, 0.5f}, {0, 1, 0.5f}};
    tree.Find(edges, 2);  // adds several points
    // One Find announces its new points together, not one by one.
    EXPECT_EQ(changes, 1);
    // The counter is declared after the tree and so destroyed first; removing it keeps the tree
    // from holding a dangling listener.
    tree.ChangedEvent.RemoveListener(&counter, &Counter::Changed);
}

TEST(OutlineMeshTree, BadIndicesInTheRootMeshAreDropped) {
    OutlineMeshTree tree;
    // The second triangle names point 9 of 3 and the last index has no triangle, so both go. The
    // opaque count shrinks from 6 to 3 along with them.
    tree.SetRootMesh({{0, 0}, {1, 0}, {1, 1}}, {0, 1, 2, 0, 1, 9, 1}, 6);
    const OutlineMesh* root = tree.Find(nullptr, 0);
    EXPECT_EQ(root->indices.size(), 3u);
    EXPECT_EQ(root->opaqueCount, 3u);
}

}  // namespace
