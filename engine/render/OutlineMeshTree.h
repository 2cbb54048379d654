// Cuts a texture's outline mesh (points in texture coordinates, 16-bit
// triangles, opaque ones first) to sub-rectangles, once per distinct set of
// cut lines, and keeps every result.
#pragma once

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/render/PixelFormat.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace Gantry {

// A point p is inside when nx * p.x + ny * p.y - d > 0.
struct ClipEdge {
    float nx = 0.0f, ny = 0.0f, d = 0.0f;
    ClipEdge Negated() const { return {-nx, -ny, -d}; }
};

bool ClipEdgeBefore(const ClipEdge& a, const ClipEdge& b);
bool ClipEdgesMatch(const ClipEdge& a, const ClipEdge& b);

struct OutlineMesh {
    std::vector<uint16_t> indices;  // three per triangle, opaque ones first
    uint32_t opaqueCount = 0;
};

class OutlineMeshTree {
public:
    OutlineMeshTree();

    // Loads the root mesh.
    void SetRootMesh(const std::vector<OutlinePoint>& points, const std::vector<uint16_t>& indices,
                     uint32_t opaqueCount);
    // The mesh cut by the given edges (in any order); nodes are made as needed.
    const OutlineMesh* Find(const ClipEdge* edges, int count);
    // The pool index of the point, adding it unless one lies within 1e-5.
    uint16_t AddPoint(float x, float y);

    const std::vector<OutlinePoint>& GetPoints() const { return m_points; }
    size_t GetNodeCount() const { return m_nodes.size(); }

    // Fired when the point pool grows (once per Find that added points).
    Event<Delegate<void()>> ChangedEvent;

private:
    struct Node {
        OutlineMesh mesh;
        std::vector<ClipEdge> key;
    };
    using NodeList = std::list<std::unique_ptr<Node>>;

    Node* Split(Node* node, const ClipEdge& edge, bool prepend);
    void ClipMesh(const OutlineMesh& mesh, ClipEdge edge, OutlineMesh* inside, OutlineMesh* outside);
    void ClipTriangle(const uint16_t* tri, const ClipEdge& edge, OutlineMesh* inside, OutlineMesh* outside);
    void Insert(std::unique_ptr<Node> inside, std::unique_ptr<Node> outside);

    std::vector<OutlinePoint> m_points;
    std::multimap<float, uint16_t> m_pointIndex;  // by x; y is checked on lookup
    NodeList m_nodes;                             // longer keys first, root last
    bool m_busy = false;
    bool m_pendingChange = false;
};

}  // namespace Gantry
