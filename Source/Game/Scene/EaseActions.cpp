/*
 * Runs an inner interval action on a reshaped clock. The wrapper takes over the inner duration,
 * Update turns its linear progress t into an eased value, and the inner action is updated at that
 * value. The formulas sit in one switch shared with the subclasses' Curve methods, while Custom
 * goes to the subclass's own Curve. Start and stop are passed on to the inner action.
 */
#include "Source/Game/Scene/EaseActions.h"

#include <cmath>

namespace Tunemoor {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kEaseTwoPi = 6.2831855f;
constexpr float kElasticPeriod = 0.285f;
// A quarter of the period, so the sine is -1 at t = 0 and the elastic curve starts from 0 without
// a jump.
constexpr float kElasticShift = 0.07125f;
constexpr float kBackFactor = 2.70158f;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kExponentialInOffset = 0.001f;
}  // namespace

EaseAction::EaseAction(IntervalAction* inner, EaseCurve curve, float rate)
    : IntervalAction(inner != nullptr ? inner->GetDuration() : 0.0f),
      inner_(inner),
      curve_(curve),
      rate_(rate) {}

void EaseAction::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    if (inner_) inner_->StartWithTarget(node);
}

void EaseAction::Update(float t) {
    if (!inner_) return;
    const float e = curve_ == EaseCurve::Custom ? Curve(t) : EvaluateEaseCurve(curve_, rate_, t);
    // Keep the inner action's own clock in step with the eased progress.
    inner_->SetElapsed(e * inner_->GetDuration());
    UpdateAction(inner_.Get(), e);
}

void EaseAction::Stop() {
    if (inner_) inner_->Stop();
    IntervalAction::Stop();
}

float EvaluateEaseCurve(EaseCurve curve, float rate, float t) {
    switch (curve) {
        case EaseCurve::EaseIn:
            return powf(t, rate);
        case EaseCurve::EaseOut:
            return powf(t, 1.0f / rate);
        // A rate of 0 is linear and 1 is the pure cubic, flat around the middle: t = 0.25 at rate
        // 1 gives 4 * -0.015625 + 0.5 = 0.4375.
        case EaseCurve::EaseLinearCubicBlend: {
            const float c = t - 0.5f;
            return t * (1.0f - rate) + rate * (4.0f * c * c * c + 0.5f);
        }
        case EaseCurve::EaseSineInOut:
            return (1.0f - cosf(kPi * t)) / 2.0f;
        case EaseCurve::EaseExponentialInOut: {
            // The ends are returned as they are because the formula misses them: at t = 0 it gives
            // 0.5 * 2^-10, about 0.0005.
            if (t <= 0.0f || t >= 1.0f) return t;
            const float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * exp2f(10.0f * (u - 1.0f));
            return 0.5f * (2.0f - exp2f(-10.0f * (u - 1.0f)));
        }
        case EaseCurve::EaseExponentialIn:
            if (t <= 0.0f || t >= 1.0f) return t;
            return exp2f(10.0f * (t - 1.0f)) - kExponentialInOffset;
        case EaseCurve::EaseElasticOut:
            if (t == 0.0f || t == 1.0f) return t;
            return exp2f(-10.0f * t) * sinf((t - kElasticShift) * kEaseTwoPi / kElasticPeriod) + 1.0f;
        // Starts at 0 (v = -1) and overshoots before settling at 1: t = 0.5 gives about 1.088.
        case EaseCurve::EaseBackOut: {
            const float v = t - 1.0f;
            return v * v * (kBackFactor * v + kBackOvershoot) + 1.0f;
        }
        case EaseCurve::EaseQuadIn:
            return t * t;
        case EaseCurve::EaseQuadOut:
            return t * (2.0f - t);
        case EaseCurve::EaseQuadInOut: {
            const float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * u * u;
            return -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
        }
        case EaseCurve::Custom:
            break;
    }
    // A custom curve has no formula here: the identity.
    return t;
}

}  // namespace Tunemoor
