// The three animations of single energy-bar segments.
#pragma once

#include <cstdint>

#include "Source/Game/Scene/Action.h"

namespace Tunemoor {

// Blinks ever faster, then drops away; held fully lit while a band phase runs.
class EnergyFlashAction : public IntervalAction {
public:
    static constexpr float kDropTime = 0.1f;
    static constexpr float kBlinkRate = 12.9f;
    static EnergyFlashAction* Create(float duration) { return new EnergyFlashAction(duration); }
    explicit EnergyFlashAction(float duration) : IntervalAction(duration) {}

    void StartWithTarget(SceneNode* node) override;
    void Step(float dt) override;
    void Update(float t) override;

    // The band model's current phase; replaceable so the segment logic can be
    // driven without a game model.
    using PhaseQuery = uint32_t (*)();
    static void SetPhaseQuery(PhaseQuery query);

private:
    float blinkTime_ = 0.0f;
};

// Fades out and in every two seconds, for as long as it runs.
class EnergyPulseAction : public Action {
public:
    static constexpr float kPeriod = 2.0f;
    static EnergyPulseAction* Create() { return new EnergyPulseAction(); }
    bool IsDone() const override { return false; }
    void Step(float dt) override;

private:
    float phase_ = 0.0f;
};

// Seven blink phases starting dark, then the segment drops away.
class EnergySpendAction : public IntervalAction {
public:
    static constexpr float kDuration = 0.8f;
    static constexpr float kBlinkShare = 0.875f;
    static constexpr int kBlinkPhases = 7;
    static EnergySpendAction* Create() { return new EnergySpendAction(); }
    EnergySpendAction() : IntervalAction(kDuration) {}
    void Update(float t) override;
};

}  // namespace Tunemoor
