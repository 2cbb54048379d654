/*
 * Transforms UI polygons, tests points against them and clips one convex polygon by another. Both
 * the point test and the clipper walk the edges with UIPolygonEdgeIterator, whose Load turns each
 * edge into a unit normal and an offset, so Distance is signed and positive inside. Polygons must
 * run counter-clockwise in a y-up frame, or inside and outside swap.
 */
#include "engine/ui/UIVertexList.h"

#include <cmath>

namespace Gantry {

namespace {

// Vertices closer to the edge line than this count as lying on it: they are kept and cause no
// crossing.
constexpr float kClipEpsilon = 0.00001f;

UIVertex MakeDefaultVertex() {
    UIVertex v;
    v.nz = 1.0f;
    return v;
}

UIVertex Crossing(const UIVertex& q, const UIVertex& p, float sq, float sp) {
    float denominator = sq - sp;
    if (denominator == 0.0f) return q;
    // The distances have opposite signs, so t is the share of the way from q to p: 2 and -1 give t
    // = 2/3. The normal is reset rather than blended.
    float t = sq / denominator;
    UIVertex v = q;
    auto lerp = [t](float a, float b) { return a + t * (b - a); };
    v.x = lerp(q.x, p.x);
    v.y = lerp(q.y, p.y);
    v.z = lerp(q.z, p.z);
    v.r = lerp(q.r, p.r);
    v.g = lerp(q.g, p.g);
    v.b = lerp(q.b, p.b);
    v.a = lerp(q.a, p.a);
    v.u = lerp(q.u, p.u);
    v.v = lerp(q.v, p.v);
    v.nx = 0.0f;
    v.ny = 0.0f;
    v.nz = 1.0f;
    return v;
}

// One Sutherland-Hodgman step against the line of one clip edge.
void ClipByEdge(const UIPolygonEdgeIterator& edge, const UIVertexList& in, UIVertexList& out) {
    out.clear();
    out.reserve(in.size());
    if (in.empty()) return;
    // Starting from the last vertex brings in the closing edge. A crossing is pushed before p,
    // which keeps the output in loop order.
    const UIVertex* q = &in.back();
    float sq = edge.Distance(q->x, q->y);
    for (const UIVertex& p : in) {
        float sp = edge.Distance(p.x, p.y);
        bool qIn = sq >= kClipEpsilon, qOut = sq <= -kClipEpsilon;
        bool pIn = sp >= kClipEpsilon, pOut = sp <= -kClipEpsilon;
        if ((qIn && pOut) || (qOut && pIn)) out.push_back(Crossing(*q, p, sq, sp));
        if (!pOut) out.push_back(p);
        q = &p;
        sq = sp;
    }
}

}  // namespace

const UIVertex kDefaultUIVertex = MakeDefaultVertex();
const UIVertexList kEmptyUIVertexList;

void TransformUIVertices(const Matrix4& m, const UIVertexList& in, UIVertexList& out) {
    if (&in != &out) out.resize(in.size(), kDefaultUIVertex);
    for (size_t i = 0; i < in.size(); ++i) {
        // Works on a copy, because with `in` and `out` the same list the old x and y are still
        // needed after the new x is known.
        UIVertex v = in[i];
        float x = v.x, y = v.y, z = v.z;
        v.x = m.At(0, 0) * x + m.At(0, 1) * y + m.At(0, 2) * z + m.At(0, 3);
        v.y = m.At(1, 0) * x + m.At(1, 1) * y + m.At(1, 2) * z + m.At(1, 3);
        v.z = m.At(2, 0) * x + m.At(2, 1) * y + m.At(2, 2) * z + m.At(2, 3);
        out[i] = v;
    }
}

void UIPolygonEdgeIterator::Load() {
    if (!Valid()) return;
    const UIVertex& p0 = Current();
    const UIVertex& p1 = Following();
    // The edge turned a quarter left: (0,0) to (2,0) gives the normal (0,1), so (1,3) is at
    // distance 3, inside. A zero-length edge gets a zero normal and excludes nothing.
    nx_ = p0.y - p1.y;
    ny_ = p1.x - p0.x;
    float length = std::sqrt(nx_ * nx_ + ny_ * ny_);
    if (length > 0.0f) {
        nx_ /= length;
        ny_ /= length;
    } else {
        nx_ = ny_ = 0.0f;
    }
    d_ = nx_ * p0.x + ny_ * p0.y;
}

bool PointInConvexPolygon(const UIVertexList& polygon, float x, float y) {
    if (polygon.size() < 3) return false;
    for (UIPolygonEdgeIterator edge(polygon); edge.Valid(); edge.Next())
        if (edge.Distance(x, y) < 0.0f) return false;
    return true;
}

void ClipUIPolygon(const UIVertexList& clip, const UIVertexList& subject, UIVertexList& out,
                   UIVertexList& scratch) {
    if (&scratch == &out || &scratch == &clip || &scratch == &subject) {
        out.clear();
        return;
    }
    if (&clip == &subject) {
        if (&out != &clip) out = clip;
        return;
    }
    // The result goes to a temporary, since writing to `out` would destroy an input still being
    // read. The inner call has distinct lists and does not recurse again.
    if (&out == &clip || &out == &subject) {
        UIVertexList temporary;
        ClipUIPolygon(clip, subject, temporary, scratch);
        out = std::move(temporary);
        return;
    }
    if (subject.empty() || clip.empty()) {
        out.clear();
        return;
    }
    // Alternate between scratch and out; `current` holds the latest result.
    const UIVertexList* current = &subject;
    UIVertexList* targets[2] = {&scratch, &out};
    int next = 0;
    for (UIPolygonEdgeIterator edge(clip); edge.Valid(); edge.Next()) {
        UIVertexList* target = targets[next];
        ClipByEdge(edge, *current, *target);
        current = target;
        next ^= 1;
        if (current->empty()) break;
    }
    // An odd number of passes ends in scratch: a triangle needs this copy, while a four-sided clip
    // already finishes in `out`.
    if (current != &out) out = *current;
}

}  // namespace Gantry
