// Small convex polygons of UI vertices: transforming them to world space,
// testing points against them and clipping one by another.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/Matrix4.h"
#include "engine/render/UIVertex.h"

namespace Gantry {

using UIVertexList = std::vector<UIVertex>;

// Normal (0, 0, 1), opaque white, texture origin.
extern const UIVertex kDefaultUIVertex;
extern const UIVertexList kEmptyUIVertexList;

// Transforms positions; normals, colours and texture coordinates are copied.
// `in` and `out` may be the same list.
void TransformUIVertices(const Matrix4& matrix, const UIVertexList& in, UIVertexList& out);

// Walks the closed loop of a polygon's edges. The inside of an edge is where
// Distance(p) >= 0: the left-hand side walking it in a y-up frame.
class UIPolygonEdgeIterator {
public:
    explicit UIPolygonEdgeIterator(const UIVertexList& polygon) : polygon_(polygon) { Load(); }

    bool Valid() const { return index_ < polygon_.size(); }
    void Next() {
        ++index_;
        Load();
    }
    const UIVertex& Current() const { return polygon_[index_]; }
    const UIVertex& Following() const { return polygon_[(index_ + 1) % polygon_.size()]; }
    float NormalX() const { return nx_; }
    float NormalY() const { return ny_; }
    float D() const { return d_; }
    float Distance(float x, float y) const { return nx_ * x + ny_ * y - d_; }

private:
    void Load();

    const UIVertexList& polygon_;
    size_t index_ = 0;
    float nx_ = 0.0f, ny_ = 0.0f, d_ = 0.0f;
};

// Fewer than three vertices contain nothing; points on an edge are inside.
bool PointInConvexPolygon(const UIVertexList& polygon, float x, float y);

// out = the part of `subject` inside `clip`. `scratch` must be a list of its
// own: when it is also one of the others the result is empty.
void ClipUIPolygon(const UIVertexList& clip, const UIVertexList& subject, UIVertexList& out,
                   UIVertexList& scratch);

}  // namespace Gantry
