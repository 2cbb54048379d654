// Wrappers that remap an action's progress through a fixed curve.
#pragma once

#include "Source/Game/Scene/Action.h"

namespace Tunemoor {

class EaseAction : public IntervalAction {
public:
    explicit EaseAction(IntervalAction* inner);
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;
    void Stop() override;
    virtual float Curve(float t) const = 0;

protected:
    Gantry::SmartPtr<IntervalAction> inner_;
};

class EaseRateAction : public EaseAction {
public:
    EaseRateAction(IntervalAction* inner, float rate) : EaseAction(inner), rate_(rate) {}

protected:
    float rate_;
};

#define TUNEMOOR_EASE(Name)                                                        \
    class Name : public EaseAction {                                               \
    public:                                                                        \
        static Name* Create(IntervalAction* inner) { return new Name(inner); }     \
        using EaseAction::EaseAction;                                              \
        float Curve(float t) const override;                                       \
    };
#define TUNEMOOR_EASE_RATE(Name)                                                   \
    class Name : public EaseRateAction {                                           \
    public:                                                                        \
        static Name* Create(IntervalAction* inner, float rate) { return new Name(inner, rate); } \
        using EaseRateAction::EaseRateAction;                                      \
        float Curve(float t) const override;                                       \
    };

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
