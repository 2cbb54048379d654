/*
 * Turns a curve number and a progress value into an eased progress value, and translates between
 * curve numbers and the names kept in files. Two parallel tables, one of functions and one of
 * names, share the curve number as their index; the name lookup is a hash map built from the
 * second table on first use. Interpolate checks the number and calls through the function table.
 * The elastic and bounce entries, and the in-out circ and expo ones, forward to the general
 * four-parameter forms with begin 0, change 1 and duration 1. Progress is not clamped here, so
 * callers keep it within 0 to 1.
 */
#include "engine/ui/animation/InterpolationCurves.h"

#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>

#include "engine/core/math/Easing.h"

namespace Gantry {

namespace {

// Transcendentals run in double on the float argument and come back as float,
// so results match the curves the animations were authored against.
float Sin(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
float Cos(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
float Sqrt(float x) {
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}
float Pow2(float x) {
    return static_cast<float>(std::pow(2.0, static_cast<double>(x)));
}

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kBack = 1.70158f;
// Has to stay kBack plus one: at t 1 EaseInBack is kBackPlusOne - kBack, which must come to 1 for
// the curve to land on its target.
constexpr float kBackPlusOne = 2.70158f;
// This is kBack times 1.525. The in-out pair follows the same plus-one rule, so both halves of
// EaseInOutBack meet at 0.5.
constexpr float kBackInOut = 2.5949094f;
constexpr float kBackInOutPlusOne = 3.5949094f;

float Linear(float t) {
    return t;
}
// Half a cosine wave taken from the sine: t 0 gives sin(1.5 pi) = -1 and so 0, t 0.5 gives 0.5,
// and t 1 gives sin(2.5 pi) = 1 and so 1.
float SinCurve(float t) {
    return (Sin((t + 1.5f) * kPi) + 1.0f) * 0.5f;
}
// A logistic curve that comes close to its ends without touching them: t 0 gives about 0.0025, t
// 0.5 gives 0.5 and t 1 about 0.9975.
float SCurve(float t) {
    return 1.0f / (std::pow(2.7182817f, (1.0f - 2.0f * t) * 6.0f) + 1.0f);
}
// Progress stays 0 for the whole span, so the earlier keyframe's value holds until the next
// keyframe is reached.
float Snap(float) {
    return 0.0f;
}

// The table is a function-local static, built on the first call and reused by later ones; the four
// functions below work the same way.
float TableOne(float t) {
    static const EaseInOutTable table;
    return table.Sample(t);
}
float TableTwo(float t) {
    static const EaseInSteepTable table;
    return table.Sample(t);
}
float TableThree(float t) {
    static const EaseInTable table;
    return table.Sample(t);
}
float TableFour(float t) {
    static const EaseOutSteepTable table;
    return table.Sample(t);
}
float TableFive(float t) {
    static const EaseOutTable table;
    return table.Sample(t);
}

float EaseInSine(float t) {
    return 1.0f - Cos(t * kHalfPi);
}
float EaseInCubic(float t) {
    return t * t * t;
}
float EaseInQuint(float t) {
    return t * t * t * t * t;
}
// The root needs t within -1 to 1; beyond that its argument is negative and the result is NaN.
float EaseInCirc(float t) {
    return 1.0f - Sqrt(1.0f - t * t);
}
// Dips below 0 before rising: t 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088. Code that
// blends with the result has to accept values outside 0 to 1.
float EaseInBack(float t) {
    return t * t * (kBackPlusOne * t - kBack);
}
float EaseInQuad(float t) {
    return t * t;
}
float EaseInQuart(float t) {
    return t * t * t * t;
}
// The zero test makes the start exact, because the power alone would give 2^-10, about 0.001, at t
// 0.
float EaseInExpo(float t) {
    return t == 0.0f ? 0.0f : Pow2(10.0f * (t - 1.0f));
}
float EaseInElastic(float t) {
    return ElasticInCurve(t, 0.0f, 1.0f, 1.0f);
}
// The out curve turned round in both time and value, so the small bounces come first.
float EaseInBounce(float t) {
    return 1.0f - BounceOutCurve(1.0f - t, 0.0f, 1.0f, 1.0f);
}

float EaseOutSine(float t) {
    return Sin(t * kHalfPi);
}
float EaseOutCubic(float t) {
    const float u = t - 1.0f;
    return u * u * u + 1.0f;
}
float EaseOutQuint(float t) {
    const float u = t - 1.0f;
    return u * u * u * u * u + 1.0f;
}
float EaseOutCirc(float t) {
    const float u = t - 1.0f;
    return Sqrt(1.0f - u * u);
}
float EaseOutBack(float t) {
    const float u = t - 1.0f;
    return u * u * (kBackPlusOne * u + kBack) + 1.0f;
}
float EaseOutQuad(float t) {
    return -t * (t - 2.0f);
}
float EaseOutQuart(float t) {
    const float u = t - 1.0f;
    return 1.0f - u * u * u * u;
}
float EaseOutExpo(float t) {
    return t == 1.0f ? 1.0f : 1.0f - Pow2(-10.0f * t);
}
float EaseOutElastic(float t) {
    return ElasticOutCurve(t, 0.0f, 1.0f, 1.0f);
}
float EaseOutBounce(float t) {
    return BounceOutCurve(t, 0.0f, 1.0f, 1.0f);
}

float EaseInOutSine(float t) {
    return (Cos(kPi * t) - 1.0f) * -0.5f;
}
// The in-out polynomials stretch t to 0..2 and join two halves at x 1. Here t 0.25 gives x 0.5 and
// 0.0625, while t 0.75 gives u -0.5 and 0.9375, its mirror image.
float EaseInOutCubic(float t) {
    const float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x * x;
    const float u = x - 2.0f;
    return 0.5f * (u * u * u + 2.0f);
}
float EaseInOutQuint(float t) {
    const float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x * x * x * x;
    const float u = x - 2.0f;
    return 0.5f * (u * u * u * u * u + 2.0f);
}
float EaseInOutCirc(float t) {
    return CircInOutCurve(t, 0.0f, 1.0f, 1.0f);
}
float EaseInOutBack(float t) {
    const float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x * (kBackInOutPlusOne * x - kBackInOut);
    const float u = x - 2.0f;
    return 0.5f * (u * u * (kBackInOutPlusOne * u + kBackInOut) + 2.0f);
}
float EaseInOutQuad(float t) {
    const float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x;
    return -0.5f * ((x - 1.0f) * (x - 3.0f) - 1.0f);
}
float EaseInOutQuart(float t) {
    const float x = 2.0f * t;
    if (x < 1.0f) return 0.5f * x * x * x * x;
    const float u = x - 2.0f;
    return -0.5f * (u * u * u * u - 2.0f);
}
float EaseInOutExpo(float t) {
    return ExpoInOutCurve(t, 0.0f, 1.0f, 1.0f);
}
float EaseInOutElastic(float t) {
    return ElasticInOutCurve(t, 0.0f, 1.0f, 1.0f);
}
float EaseInOutBounce(float t) {
    return BounceInOutCurve(t, 0.0f, 1.0f, 1.0f);
}

using CurveFunction = float (*)(float);

// Position is the curve number, so the order must match kNames and the header's constants for
// Linear (0) and Snap (3). An entry left out without lowering kInterpolationCurveCount leaves a
// null pointer at the end, which Interpolate would call.
constexpr CurveFunction kCurves[kInterpolationCurveCount] = {
    Linear,         SinCurve,         SCurve,          Snap,           TableOne,      TableTwo,
    TableThree,     TableFour,        TableFive,       EaseInSine,     EaseInCubic,   EaseInQuint,
    EaseInCirc,     EaseInBack,       EaseInQuad,      EaseInQuart,    EaseInExpo,    EaseInElastic,
    EaseInBounce,   EaseOutSine,      EaseOutCubic,    EaseOutQuint,   EaseOutCirc,   EaseOutBack,
    EaseOutQuad,    EaseOutQuart,     EaseOutExpo,     EaseOutElastic, EaseOutBounce, EaseInOutSine,
    EaseInOutCubic, EaseInOutQuint,   EaseInOutCirc,   EaseInOutBack,  EaseInOutQuad, EaseInOutQuart,
    EaseInOutExpo,  EaseInOutElastic, EaseInOutBounce,
};

// Same order as kCurves; entries 4 to 8 name the five table curves. Files store these spellings,
// so changing one makes files that use it resolve to -1.
constexpr const char* kNames[kInterpolationCurveCount] = {
    "Linear",          "Sin",
    "SCurve",          "Snap",
    "EaseOutEaseIn",   "EaseOutHardIn",
    "EaseOutLinearIn", "HardOutEaseIn",
    "LinearOutEaseIn", "EaseInSine",
    "EaseInCubic",     "EaseInQuint",
    "EaseInCirc",      "EaseInBack",
    "EaseInQuad",      "EaseInQuart",
    "EaseInExpo",      "EaseInElastic",
    "EaseInBounce",    "EaseOutSine",
    "EaseOutCubic",    "EaseOutQuint",
    "EaseOutCirc",     "EaseOutBack",
    "EaseOutQuad",     "EaseOutQuart",
    "EaseOutExpo",     "EaseOutElastic",
    "EaseOutBounce",   "EaseInOutSine",
    "EaseInOutCubic",  "EaseInOutQuint",
    "EaseInOutCirc",   "EaseInOutBack",
    "EaseInOutQuad",   "EaseInOutQuart",
    "EaseInOutExpo",   "EaseInOutElastic",
    "EaseInOutBounce",
};

constexpr const char* kInvalidName = "Invalid";

// The keys are views of string literals, which live as long as the program, so the map needs no
// copies. "Invalid" maps to -1, the same answer an unknown name gets.
const std::unordered_map<std::string_view, int32_t>& NameToNumber() {
    static const std::unordered_map<std::string_view, int32_t> map = [] {
        std::unordered_map<std::string_view, int32_t> m;
        m.emplace(kInvalidName, kInterpolationInvalid);
        for (int32_t i = 0; i < kInterpolationCurveCount; ++i) m.emplace(kNames[i], i);
        return m;
    }();
    return map;
}

}  // namespace

// An oscillation that grows towards the end. The shift s is a quarter of the period p, which puts
// the sine at its peak of 1 when u reaches 1, and the early return at t 0 gives exactly b where
// the formula would be slightly off.
float ElasticInCurve(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    const float u = t / d;
    if (u == 1.0f) return b + c;
    const float p = 0.3f * d;
    const float s = p / 4.0f;
    return b + c * Pow2(10.0f * (u - 1.0f)) * Sin(-((u - 1.0f) * d - s) * kTwoPi / p);
}

// An oscillation that dies away around the target: with b 0, c 1 and d 1, t 0.5 gives 1 + 2^-5 *
// sin(150 degrees), about 1.016, so it overshoots.
float ElasticOutCurve(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    const float u = t / d;
    if (u == 1.0f) return b + c;
    const float p = 0.3f * d;
    const float s = p / 4.0f;
    return b + c + c * Pow2(-10.0f * u) * Sin((u * d - s) * kTwoPi / p);
}

// Four parabolas of equal steepness, joined at 4/11, 8/11 and 10/11 of the duration, where each
// touches the target. Subtracting the centre of an arc and adding its lowest height places it: u
// 0.5 becomes -0.04545 and gives 0.015625 + 0.75 = 0.765625.
float BounceOutCurve(float t, float b, float c, float d) {
    float u = t / d;
    float r;
    if (u < 0.36363637f) {
        r = 7.5625f * u * u;
    } else if (u < 0.72727275f) {
        u -= 0.54545456f;
        r = 7.5625f * u * u + 0.75f;
    } else if (static_cast<double>(u) < 0.9090909090909091) {
        u -= 0.8181818f;
        r = 7.5625f * u * u + 0.9375f;
    } else {
        u -= 0.95454544f;
        r = 7.5625f * u * u + 0.984375f;
    }
    return b + c * r;
}

float CircInOutCurve(float t, float b, float c, float d) {
    const float u = t / (d / 2.0f);
    if (u < 1.0f) return b - c / 2.0f * (Sqrt(1.0f - u * u) - 1.0f);
    const float v = u - 2.0f;
    return b + c / 2.0f * (Sqrt(1.0f - v * v) + 1.0f);
}

// Both ends return early because the powers only approach them. In between, t 0.25 of duration 1
// gives u 0.5 and 0.5 * 2^-5 = 0.015625, and t 0.75 gives 0.984375.
float ExpoInOutCurve(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    if (t == d) return b + c;
    const float u = t / (d / 2.0f);
    if (u < 1.0f) return b + c / 2.0f * Pow2(10.0f * (u - 1.0f));
    return b + c / 2.0f * (2.0f - Pow2(-10.0f * (u - 1.0f)));
}

float ElasticInOutCurve(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    const float u = t / (d / 2.0f);
    if (u == 2.0f) return b + c;
    const float p = 0.45000002f * d;
    const float s = p / 4.0f;
    // One angle serves both halves. At u 1 it is -pi/2, the sine is -1, and both formulas give b +
    // c / 2, so the curve has no jump in the middle.
    const float angle = ((u - 1.0f) * d - s) * kTwoPi / p;
    if (u < 1.0f) return b - 0.5f * c * Pow2(10.0f * (u - 1.0f)) * Sin(angle);
    return b + c + 0.5f * c * Pow2(-10.0f * (u - 1.0f)) * Sin(angle);
}

// Each half runs BounceOutCurve at double speed with begin 0 and adds b itself. With b 0, c 1 and
// d 1, t 0.25 gives 0.5 * (1 - 0.765625), about 0.117.
float BounceInOutCurve(float t, float b, float c, float d) {
    if (t < d / 2.0f) return b + 0.5f * (c - BounceOutCurve(d - 2.0f * t, 0.0f, c, d));
    return b + 0.5f * BounceOutCurve(2.0f * t - d, 0.0f, c, d) + 0.5f * c;
}

float Interpolate(uint32_t curve, float t) {
    if (curve >= static_cast<uint32_t>(kInterpolationCurveCount)) return t;
    return kCurves[curve](t);
}

int32_t GetInterpolationIndex(const AsciiString& name) {
    const auto& map = NameToNumber();
    const auto it = map.find(name.View());
    return it == map.end() ? kInterpolationInvalid : it->second;
}

// The number is signed here, so both ends need a check. UIAnimation's dump casts a stored curve
// back to int32_t, and a misspelt curve then prints as Invalid.
AsciiString GetInterpolationName(int32_t number) {
    if (number < 0 || number >= kInterpolationCurveCount) return AsciiString(kInvalidName);
    return AsciiString(kNames[number]);
}

int32_t ParseInterpolation(const char* text) {
    return GetInterpolationIndex(AsciiString(text));
}

}  // namespace Gantry
