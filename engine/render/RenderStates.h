// The numbers through which the engine asks the render device for GL state.
// Effects, screen files and the sprite batch carry these numbers, so the
// values are fixed; the device maps them onto GL's own enums.
#pragma once

namespace Gantry {

// Depth comparison, in GL's own order.
enum DepthCompare : int {
    kDepthNever = 0,
    kDepthLess = 1,
    kDepthEqual = 2,
    kDepthLessEqual = 3,
    kDepthGreater = 4,
    kDepthNotEqual = 5,
    kDepthGreaterEqual = 6,
    kDepthAlways = 7,
};

// Blend factors; 0 is no factor and maps to zero like kBlendZero.
enum BlendFactor : int {
    kBlendFactorNone = 0,
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColour = 3,
    kBlendOneMinusSrcColour = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcAlpha = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendDstColour = 9,
    kBlendOneMinusDstColour = 10,
    kBlendSrcAlphaSaturate = 11,
};

// Face culling: off, or on with the given winding as the front face.
enum CullMode : int {
    kCullNone = 0,
    kCullFrontClockwise = 1,
    kCullFrontCounterClockwise = 2,
};

// Whether a submitted sprite or vertex list is drawn blended.
enum BlendMode : int {
    kBlendWhenAlpha = 0,  // when the colour or the texture has alpha
    kBlendAlways = 1,
    kBlendNever = 2,
};

// Alpha test comparison uses the depth compare numbers.
using AlphaCompare = DepthCompare;

}  // namespace Gantry
