// Where widgets send what they draw: the renderer's sprite batch and its
// primitive drawing, or a stand-in that records the calls.
#pragma once

#include <vector>

#include "engine/core/math/Colour.h"
#include "engine/render/UIVertex.h"
#include "engine/ui/UIVertexList.h"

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
    // The polygon what is drawn now is cut to, null when nothing is cut.
    // What draws past this target (text through the glyph renderer) clips
    // itself to it.
    virtual const UIVertexList* GetClip() const { return nullptr; }
};

WidgetDrawTarget& GetWidgetDrawTarget();
// Null goes back to the renderer.
void SetWidgetDrawTarget(WidgetDrawTarget* target);

// Hands on to another target only what lies inside a convex polygon: each
// triangle, strip and fan is cut to the polygon, texture coordinates and
// colours following the cut. Lines are kept only with both ends inside.
// Without a polygon (fewer than three corners) nothing is drawn.
// Between Begin and End it is the current target, the one before it its
// inner. The cut pieces stay alive until the next Begin: the sprite batch
// reads them when it flushes.
class ClippedWidgetDrawTarget : public WidgetDrawTarget {
public:
    ClippedWidgetDrawTarget() = default;
    ~ClippedWidgetDrawTarget() override;
    ClippedWidgetDrawTarget(const ClippedWidgetDrawTarget&) = delete;
    ClippedWidgetDrawTarget& operator=(const ClippedWidgetDrawTarget&) = delete;

    // The polygon is copied; a second Begin before End is ignored.
    void Begin(const UIVertexList& clip);
    void End();

    void AddQuad(Texture* texture, float centreX, float centreY, float width, float height, float angle,
                 const float* texRect, const Colour& colour, int blendMode) override;
    void Submit(Texture* texture, const UIVertex* vertices, int count, int primitiveType, int blendMode,
                int blendSource, int blendDestination) override;
    void DrawPrimitives(const UIVertex* vertices, int count, int primitiveType, int blend,
                        Texture* texture) override;
    const UIVertexList* GetClip() const override { return inner_ != nullptr ? &clip_ : nullptr; }

private:
    // The pieces inside the polygon, as a triangle (or line) list in a new kept list; null when none.
    const UIVertexList* Cut(const UIVertex* vertices, int count, int primitiveType);
    void CutPolygon(UIVertexList& out);

    UIVertexList clip_;
    WidgetDrawTarget* inner_ = nullptr;
    UIVertexList polygon_, piece_, scratch_;
    std::vector<UIVertexList> kept_;
    size_t keptUsed_ = 0;
};

}  // namespace Gantry
