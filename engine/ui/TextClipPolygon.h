// Text blocks clip to a UI clip polygon through its edges.
#pragma once

#include "engine/render/TextBlock.h"
#include "engine/ui/UIVertexList.h"

namespace Gantry {

// One edge plane per polygon edge, inside where the polygon is; a polygon of
// fewer than three vertices gives a plane that keeps nothing.
ClipPlanes MakeTextClipPlanes(const UIVertexList& polygon);

}  // namespace Gantry
