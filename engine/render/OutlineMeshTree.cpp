/*
 * Cuts an outline mesh by sets of edges and caches each result as a node, keyed by its edges. Find
 * sorts the requested edges, starts from the node that already covers the longest run of them and
 * splits on from there. All nodes index one shared point pool, which grows through AddPoint.
 * SetRootMesh has to run before the first Find, since cut meshes are derived from the root's
 * triangles at that moment.
 */
#include "engine/render/OutlineMeshTree.h"

#include <algorithm>
#include <cmath>

namespace Gantry {

// Orders by distance first and by normal only when the distances agree within 1e-6, so an edge at
// 0.25 sorts before one at 0.75 whatever their directions.
bool ClipEdgeBefore(const ClipEdge& a, const ClipEdge& b) {
    if (std::fabs(a.d - b.d) > 1e-6f) return a.d < b.d;
    if (std::fabs(a.nx - b.nx) > 1e-5f) return a.nx < b.nx;
    if (std::fabs(a.ny - b.ny) > 1e-5f) return a.ny < b.ny;
    return false;
}

bool ClipEdgesMatch(const ClipEdge& a, const ClipEdge& b) {
    return std::fabs(a.nx - b.nx) <= 1e-5f && std::fabs(a.ny - b.ny) <= 1e-5f &&
           std::fabs(a.d - b.d) <= 1e-5f;
}

OutlineMeshTree::OutlineMeshTree() {
    m_nodes.push_back(std::make_unique<Node>());
}

void OutlineMeshTree::SetRootMesh(const std::vector<OutlinePoint>& points,
                                  const std::vector<uint16_t>& indices, uint32_t opaqueCount) {
    // The root has the empty key and Insert keeps longer keys in front, so it is the last node.
    Node& root = *m_nodes.back();
    root.mesh.indices.clear();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // Triangles that name points the mesh does not have are dropped.
        if (indices[i] >= points.size() || indices[i + 1] >= points.size() ||
            indices[i + 2] >= points.size()) {
            // The opaque range ends at the first dropped triangle. With opaqueCount 9 and the
            // second triangle bad, it becomes 3, and the third triangle is kept but treated as not
            // opaque.
            if (i < opaqueCount) opaqueCount = static_cast<uint32_t>(root.mesh.indices.size());
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const OutlinePoint& p = points[indices[i + k]];
            root.mesh.indices.push_back(AddPoint(p.x, p.y));
        }
    }
    root.mesh.opaqueCount = std::min<uint32_t>(opaqueCount, static_cast<uint32_t>(root.mesh.indices.size()));
    root.mesh.opaqueCount -= root.mesh.opaqueCount % 3;
}

uint16_t OutlineMeshTree::AddPoint(float x, float y) {
    // The map is ordered by x alone, so every point within 1e-5 in x is visited and y decides.
    for (auto it = m_pointIndex.lower_bound(x - 1e-5f); it != m_pointIndex.end() && it->first <= x + 1e-5f;
         ++it) {
        const OutlinePoint& p = m_points[it->second];
        if (std::fabs(p.x - x) <= 1e-5f && std::fabs(p.y - y) <= 1e-5f) return it->second;
    }
    // 16-bit indices: a pool that is full reuses its last point rather than wrap.
    if (m_points.size() >= 0xffff) return static_cast<uint16_t>(m_points.size() - 1);
    const uint16_t index = static_cast<uint16_t>(m_points.size());
    m_points.push_back({x, y});
    m_pointIndex.emplace(x, index);
    // During a Find the event is held back until the cuts are complete; outside one, each new
    // point raises it at once.
    if (m_busy) {
        m_pendingChange = true;
    } else {
        ChangedEvent.Raise();
    }
    return index;
}

const OutlineMesh* OutlineMeshTree::Find(const ClipEdge* edges, int count) {
    std::vector<ClipEdge> key(edges, edges + std::max(count, 0));
    std::sort(key.begin(), key.end(), ClipEdgeBefore);
    Node* found = nullptr;
    size_t at = 0;
    // Longer keys come first, so the first match saves the most cutting. The root's empty key
    // matches any request, which is why found is not null after the loop.
    for (auto& node : m_nodes) {
        const std::vector<ClipEdge>& k = node->key;
        if (k.size() > key.size()) continue;
        for (size_t p = 0; p + k.size() <= key.size(); ++p) {
            bool match = true;
            for (size_t i = 0; i < k.size() && match; ++i) match = ClipEdgesMatch(k[i], key[p + i]);
            if (match) {
                found = node.get();
                at = p;
                break;
            }
        }
        if (found != nullptr) break;
    }
    if (found->key.size() == key.size()) return &found->mesh;
    m_busy = true;
    const size_t runEnd = at + found->key.size();
    // Edges before the run are added from the nearest outwards, then those after it in order, so
    // the key stays a contiguous run of the sorted request. For edges A B C D and a node B C, A is
    // prepended and then D appended.
    for (size_t i = at; i-- > 0;) found = Split(found, key[i], true);
    for (size_t i = runEnd; i < key.size(); ++i) found = Split(found, key[i], false);
    m_busy = false;
    if (m_pendingChange) {
        m_pendingChange = false;
        ChangedEvent.Raise();
    }
    // The pointer stays valid across later calls: nodes are held by unique_ptr and are not
    // removed.
    return &found->mesh;
}

OutlineMeshTree::Node* OutlineMeshTree::Split(Node* node, const ClipEdge& edge, bool prepend) {
    auto inside = std::make_unique<Node>();
    auto outside = std::make_unique<Node>();
    if (prepend) {
        inside->key.push_back(edge);
        inside->key.insert(inside->key.end(), node->key.begin(), node->key.end());
        std::sort(inside->key.begin(), inside->key.end(), ClipEdgeBefore);
        outside->key.push_back(edge.Negated());
        outside->key.insert(outside->key.end(), node->key.begin(), node->key.end());
        std::sort(outside->key.begin(), outside->key.end(), ClipEdgeBefore);
    } else {
        inside->key = node->key;
        inside->key.push_back(edge);
        outside->key = node->key;
        outside->key.push_back(edge.Negated());
    }
    // Both halves are stored, though only the inside one is returned to continue the cut.
    ClipMesh(node->mesh, edge, &inside->mesh, &outside->mesh);
    Node* result = inside.get();
    Insert(std::move(inside), std::move(outside));
    return result;
}

void OutlineMeshTree::Insert(std::unique_ptr<Node> inside, std::unique_ptr<Node> outside) {
    const size_t length = inside->key.size();
    auto it = m_nodes.begin();
    while (it != m_nodes.end() && (*it)->key.size() > length) ++it;
    it = m_nodes.insert(it, std::move(inside));
    m_nodes.insert(std::next(it), std::move(outside));
}

void OutlineMeshTree::ClipMesh(const OutlineMesh& mesh, ClipEdge edge, OutlineMesh* inside,
                               OutlineMesh* outside) {
    // An edge and its negation describe the same line, so both are cut with the non-negative form
    // and the outputs swapped. Normal (-1, 0) with d -0.5 becomes (1, 0) with d 0.5.
    if (edge.d < 0.0f) {
        edge = edge.Negated();
        std::swap(inside, outside);
    }
    const size_t opaque = std::min<size_t>(mesh.opaqueCount, mesh.indices.size());
    size_t i = 0;
    for (; i + 2 < mesh.indices.size() && i < opaque; i += 3)
        ClipTriangle(&mesh.indices[i], edge, inside, outside);
    // Both outputs start empty, so their sizes after the opaque triangles are their opaque counts;
    // the remaining triangles must follow, not mix in.
    inside->opaqueCount = static_cast<uint32_t>(inside->indices.size());
    outside->opaqueCount = static_cast<uint32_t>(outside->indices.size());
    for (; i + 2 < mesh.indices.size(); i += 3) ClipTriangle(&mesh.indices[i], edge, inside, outside);
}

void OutlineMeshTree::ClipTriangle(const uint16_t* tri, const ClipEdge& edge, OutlineMesh* inside,
                                   OutlineMesh* outside) {
    OutlinePoint p[3];
    float s[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = m_points[tri[k]];
        s[k] = edge.nx * p[k].x + edge.ny * p[k].y - edge.d;
    }
    // Triangles wholly on one side keep their indices and add no points. One that lies on the line
    // passes this first test and goes inside.
    if (s[0] > -1e-7f && s[1] > -1e-7f && s[2] > -1e-7f) {
        inside->indices.insert(inside->indices.end(), tri, tri + 3);
        return;
    }
    if (s[0] < 1e-7f && s[1] < 1e-7f && s[2] < 1e-7f) {
        outside->indices.insert(outside->indices.end(), tri, tri + 3);
        return;
    }
    // The triangle crosses the edge: clip it against each side, keeping the
    // winding, and fan the pieces into triangles.
    int side[3];
    // A corner within 1e-6 of the line belongs to both pieces, which avoids a new point almost on
    // top of it.
    for (int k = 0; k < 3; ++k) side[k] = std::fabs(s[k]) <= 1e-6f ? 0 : (s[k] > 0 ? 1 : -1);
    for (int want : {1, -1}) {
        // Cutting a triangle by one line leaves at most four corners on a side. Distances 1, -1,
        // -1 give t = 0.5 on two sides: three corners inside, four outside, hence one triangle and
        // two.
        uint16_t poly[4];
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            const int q = (k + 1) % 3;
            if (side[k] == 0 || side[k] == want) poly[n++] = tri[k];
            if (side[k] != 0 && side[q] != 0 && side[k] != side[q]) {
                const float t = s[k] / (s[k] - s[q]);
                // The second pass computes the same crossing again and AddPoint returns the index
                // from the first, so the pieces share their cut corners.
                poly[n++] = AddPoint(p[k].x + (p[q].x - p[k].x) * t, p[k].y + (p[q].y - p[k].y) * t);
            }
        }
        OutlineMesh* out = want == 1 ? inside : outside;
        for (int k = 1; k + 1 < n; ++k)
            out->indices.insert(out->indices.end(), {poly[0], poly[k], poly[k + 1]});
    }
}

}  // namespace Gantry
