// Where widgets send what they draw: the renderer's sprite batch and its
// primitive drawing, or a stand-in that records the calls.
#pragma once

#include "engine/core/math/Colour.h"
#include "engine/render/UIVertex.h"

namespace Gantry {

class Texture;

class WidgetDrawTarget {
public:
    virtual ~WidgetDrawTarget() = default;
    // One textured quad about its centre; texRect is s0, t0, s1, t1.
    virtual void AddQuad(Texture* texture, float centreX, float centreY, float width, float height,
                         float angle, const float* texRect, const Colour& colour, int blendMode);
    // The caller keeps the vertices alive until the batch is flushed.
    virtual void Submit(Texture* texture, const UIVertex* vertices, int count, int primitiveType,
                        int blendMode, int blendSource, int blendDestination);
    virtual void DrawPrimitives(const UIVertex* vertices, int count, int primitiveType, int blend,
                                Texture* texture);
};

WidgetDrawTarget& GetWidgetDrawTarget();
// Null goes back to the renderer.
void SetWidgetDrawTarget(WidgetDrawTarget* target);

}  // namespace Gantry
