// The numbered easing curves that UI animation keyframes name. Files store the
// names, memory holds the numbers.
#pragma once

#include <cstdint>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

using InterpolationType = int32_t;

inline constexpr InterpolationType kInterpolationInvalid = -1;
inline constexpr InterpolationType kInterpolationLinear = 0;
inline constexpr InterpolationType kInterpolationSnap = 3;
inline constexpr int32_t kInterpolationCurveCount = 39;

// t is the progress between two keyframes. Unknown numbers (including -1 read
// as unsigned) leave t unchanged, so a misspelt curve animates linearly.
float Interpolate(uint32_t curve, float t);

// Exact (case-sensitive) name lookup; -1 for a name not in the table.
int32_t GetInterpolationIndex(const AsciiString& name);
// "Invalid" for a number not in the table.
AsciiString GetInterpolationName(int32_t number);
int32_t ParseInterpolation(const char* text);

// The general Penner forms (t, begin, change, duration).
float ElasticInCurve(float t, float b, float c, float d);
float ElasticOutCurve(float t, float b, float c, float d);
float BounceOutCurve(float t, float b, float c, float d);
float CircInOutCurve(float t, float b, float c, float d);
float ExpoInOutCurve(float t, float b, float c, float d);
float ElasticInOutCurve(float t, float b, float c, float d);
float BounceInOutCurve(float t, float b, float c, float d);

}  // namespace Gantry
