// The fixed curves the ease actions remap progress through.
#pragma once

#include <cstdint>

namespace Tunemoor {

// The curves, each named by its ease class; Custom is a subclass's own Curve.
enum class EaseCurve : uint8_t {
    Custom,
    EaseIn,
    EaseOut,
    EaseLinearCubicBlend,
    EaseSineInOut,
    EaseExponentialInOut,
    EaseExponentialIn,
    EaseElasticOut,
    EaseBackOut,
    EaseQuadIn,
    EaseQuadOut,
    EaseQuadInOut,
};
// rate is the parameter of the curves that take one (EaseIn, EaseOut,
// EaseLinearCubicBlend).
float EvaluateEaseCurve(EaseCurve curve, float rate, float t);

}  // namespace Tunemoor
