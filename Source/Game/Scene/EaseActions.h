// Wrappers that remap an action's progress through a fixed curve.
#pragma once

#include <cstdint>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/EaseCurve.h"

namespace Tunemoor {

// Abstract base that drives an inner action at eased progress. The eased value may leave the range
// 0 to 1 (EaseBackOut peaks near 1.1), so an inner action has to cope with progress beyond its
// end.
class EaseAction : public IntervalAction {
    friend struct StepRecord;

public:
    // With the default Custom, Update calls the subclass's Curve; with a named curve, Update
    // evaluates the formula directly and an override of Curve has no effect on it.
    explicit EaseAction(IntervalAction* inner, EaseCurve curve = EaseCurve::Custom, float rate = 0.0f);
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;
    void Stop() override;
    virtual float Curve(float t) const = 0;

protected:
    // May be null: the duration is then 0 and Update does nothing.
    Gantry::SmartPtr<IntervalAction> inner_;
    // The curve Update evaluates without a virtual call (Custom: Curve).
    EaseCurve curve_;
    // EaseOut divides by this, so it must not be 0 there. At t = 0.25 a rate of 2 gives 0.0625 for
    // EaseIn and 0.5 for EaseOut.
    float rate_;
};

class EaseRateAction : public EaseAction {
public:
    EaseRateAction(IntervalAction* inner, float rate, EaseCurve curve = EaseCurve::Custom)
        : EaseAction(inner, curve, rate) {}
};

// Name serves as both the class and the EaseCurve enumerator, so the two must be spelled alike.
#define TUNEMOOR_EASE(Name)                                                                 \
    class Name final : public EaseAction {                                                  \
    public:                                                                                 \
        static Name* Create(IntervalAction* inner) { return new Name(inner); }              \
        explicit Name(IntervalAction* inner) : EaseAction(inner, EaseCurve::Name) {         \
            SetKind<Name>(ActionKind::Ease);                                                \
        }                                                                                   \
        float Curve(float t) const override { return EvaluateEaseCurve(curve_, rate_, t); } \
    };
#define TUNEMOOR_EASE_RATE(Name)                                                                 \
    class Name final : public EaseRateAction {                                                   \
    public:                                                                                      \
        static Name* Create(IntervalAction* inner, float rate) { return new Name(inner, rate); } \
        Name(IntervalAction* inner, float rate) : EaseRateAction(inner, rate, EaseCurve::Name) { \
            SetKind<Name>(ActionKind::Ease);                                                     \
        }                                                                                        \
        float Curve(float t) const override { return EvaluateEaseCurve(curve_, rate_, t); }      \
    };

// A new curve needs an enumerator, a case in EvaluateEaseCurve and a line here; without the case
// it would run as the identity.
TUNEMOOR_EASE_RATE(EaseIn)
TUNEMOOR_EASE_RATE(EaseOut)
TUNEMOOR_EASE_RATE(EaseLinearCubicBlend)
TUNEMOOR_EASE(EaseSineInOut)
TUNEMOOR_EASE(EaseExponentialInOut)
TUNEMOOR_EASE(EaseExponentialIn)
TUNEMOOR_EASE(EaseElasticOut)
TUNEMOOR_EASE(EaseBackOut)
TUNEMOOR_EASE(EaseQuadIn)
TUNEMOOR_EASE(EaseQuadOut)
TUNEMOOR_EASE(EaseQuadInOut)

#undef TUNEMOOR_EASE
#undef TUNEMOOR_EASE_RATE

}  // namespace Tunemoor
