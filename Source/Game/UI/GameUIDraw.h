// Drawing helpers the game's widgets share: sprite frames by name and one
// framed quad into the widget draw target.
#pragma once

#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/render/Matrix4.h"
#include "engine/render/SpriteFrameCache.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

// The sprite batch's blend modes.
enum class QuadBlend : int { Automatic = 0, Blended = 1, Opaque = 2 };

// Size of a frame in its sheet (untrimmed); zero for none.
inline float FrameWidth(const Gantry::SpriteFrame* frame) {
    return frame ? frame->fullSize[0] : 0.0f;
}
inline float FrameHeight(const Gantry::SpriteFrame* frame) {
    return frame ? frame->fullSize[1] : 0.0f;
}

// The sprite batch's primitive kinds.
enum class PrimitiveKind : int { TriangleList = 3, TriangleFan = 5 };

// Opaque without alpha blending, else blended only when not fully opaque.
int BlendModeFor(bool alphaBlendEnabled, const Gantry::Colour& worldColour);

// Axis lengths of a world transform that carries scale, else (1, 1).
Gantry::Vector2 WorldScaleOf(const Gantry::Matrix4& matrix);

Gantry::SmartPtr<Gantry::SpriteFrame> FindFrame(const char* name);

// One quad of the frame about (centreX, centreY); height as the batch takes it.
void DrawFrameQuad(const Gantry::SpriteFrame& frame, float centreX, float centreY, float width, float height,
                   const Gantry::Colour& colour, QuadBlend blend);

// Whether what the component draws in its box must be cut to its parent's
// clip: the parent clips and the box reaches past that clip. A box wholly
// inside draws as it is.
bool ReachesPastParentClip(Gantry::Component& component);

}  // namespace Tunemoor
