#include "engine/ui/TextClipPolygon.h"

namespace Gantry {

ClipPlanes MakeTextClipPlanes(const UIVertexList& polygon) {
    // Nothing lies on the inside of a plane with no normal and a positive offset.
    if (polygon.size() < 3) return {ClipPlane{0.0f, 0.0f, 1.0f}};
    ClipPlanes planes;
    for (UIPolygonEdgeIterator edge(polygon); edge.Valid(); edge.Next())
        planes.push_back(ClipPlane{edge.NormalX(), edge.NormalY(), edge.D()});
    return planes;
}

}  // namespace Gantry
