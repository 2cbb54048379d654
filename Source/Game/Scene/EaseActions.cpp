#include "Source/Game/Scene/EaseActions.h"

#include <cmath>

namespace Tunemoor {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kEaseTwoPi = 6.2831855f;
constexpr float kElasticPeriod = 0.285f;
constexpr float kElasticShift = 0.07125f;
constexpr float kBackFactor = 2.70158f;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kExponentialInOffset = 0.001f;
}  // namespace

EaseAction::EaseAction(IntervalAction* inner)
    : IntervalAction(inner != nullptr ? inner->GetDuration() : 0.0f), inner_(inner) {}

void EaseAction::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    if (inner_) inner_->StartWithTarget(node);
}

void EaseAction::Update(float t) {
    if (!inner_) return;
    const float e = Curve(t);
    // Keep the inner action's own clock in step with the eased progress.
    inner_->SetElapsed(e * inner_->GetDuration());
    inner_->Update(e);
}

void EaseAction::Stop() {
    if (inner_) inner_->Stop();
    IntervalAction::Stop();
}

float EaseIn::Curve(float t) const { return powf(t, rate_); }
float EaseOut::Curve(float t) const { return powf(t, 1.0f / rate_); }

float EaseLinearCubicBlend::Curve(float t) const {
    const float c = t - 0.5f;
    return t * (1.0f - rate_) + rate_ * (4.0f * c * c * c + 0.5f);
}

float EaseSineInOut::Curve(float t) const { return (1.0f - cosf(kPi * t)) / 2.0f; }

float EaseExponentialInOut::Curve(float t) const {
    if (t <= 0.0f || t >= 1.0f) return t;
    const float u = 2.0f * t;
    if (u < 1.0f) return 0.5f * exp2f(10.0f * (u - 1.0f));
    return 0.5f * (2.0f - exp2f(-10.0f * (u - 1.0f)));
}

float EaseExponentialIn::Curve(float t) const {
    if (t <= 0.0f || t >= 1.0f) return t;
    return exp2f(10.0f * (t - 1.0f)) - kExponentialInOffset;
}

float EaseElasticOut::Curve(float t) const {
    if (t == 0.0f || t == 1.0f) return t;
    return exp2f(-10.0f * t) * sinf((t - kElasticShift) * kEaseTwoPi / kElasticPeriod) + 1.0f;
}

float EaseBackOut::Curve(float t) const {
    const float v = t - 1.0f;
    return v * v * (kBackFactor * v + kBackOvershoot) + 1.0f;
}

float EaseQuadIn::Curve(float t) const { return t * t; }
float EaseQuadOut::Curve(float t) const { return t * (2.0f - t); }

float EaseQuadInOut::Curve(float t) const {
    const float u = 2.0f * t;
    if (u < 1.0f) return 0.5f * u * u;
    return -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

}  // namespace Tunemoor
