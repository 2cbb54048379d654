/*
 * Chooses blend modes, reads scale out of transforms, queues sprite quads and decides when a
 * widget needs clipping. The functions keep no state; frames come from the shared sprite frame
 * cache and quads go to the shared widget draw target.
 */
#include "Source/Game/UI/GameUIDraw.h"

#include <cmath>

#include "engine/ui/Component.h"
#include "engine/ui/UIVertexList.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Tunemoor {

// With blending on, alpha 254 gives Blended (1) and 255 gives Automatic (0); with it off, alpha is
// ignored and the result is Opaque (2).
int BlendModeFor(bool alphaBlendEnabled, const Gantry::Colour& worldColour) {
    if (!alphaBlendEnabled) return static_cast<int>(QuadBlend::Opaque);
    return static_cast<int>(worldColour.a != 255 ? QuadBlend::Blended : QuadBlend::Automatic);
}

Gantry::Vector2 WorldScaleOf(const Gantry::Matrix4& m) {
    if (m.kind != Gantry::kMatrixScale && m.kind != Gantry::kMatrixGeneral)
        return Gantry::Vector2{1.0f, 1.0f};
    // Lengths are never negative, so a mirrored axis of -2 reports 2.
    return Gantry::Vector2{std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]),
                           std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5] + m.m[6] * m.m[6])};
}

Gantry::SmartPtr<Gantry::SpriteFrame> FindFrame(const char* name) {
    return Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(name);
}

void DrawFrameQuad(const Gantry::SpriteFrame& frame, float centreX, float centreY, float width, float height,
                   const Gantry::Colour& colour, QuadBlend blend) {
    Gantry::GetWidgetDrawTarget().AddQuad(frame.texture.Get(), centreX, centreY, width, height, 0.0f,
                                          frame.texCoords, colour, static_cast<int>(blend));
}

bool ReachesPastParentClip(Gantry::Component& component) {
    Gantry::Component* parent = component.GetParent();
    if (parent == nullptr) return false;
    const Gantry::UIVertexList& clip = parent->GetClipPolygon();
    // Fewer than three points enclose no area, so the parent counts as not clipping.
    if (clip.size() < 3) return false;
    const Gantry::UIRect box = component.GetWorldBounds();
    // Testing the four corners is enough because the clip is convex: when all of them lie inside,
    // so does the whole box.
    for (const float x : {box.x0, box.x1})
        for (const float y : {box.y0, box.y1})
            if (!Gantry::PointInConvexPolygon(clip, x, y)) return true;
    return false;
}

}  // namespace Tunemoor
