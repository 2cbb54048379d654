/*
 * Animates the opacity and height of one segment. Flash and spend compute their look from progress
 * alone and share the same ending, which leaves the segment invisible at y 0; the pulse keeps a
 * phase of its own and does not end. Before each step the flash asks a replaceable query for the
 * band phase.
 */
#include "Source/Game/Scene/EnergyBarActions.h"

#include <cmath>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/SceneNode.h"

namespace Tunemoor {

namespace {

constexpr float kDropDistance = -1.5f;  // content heights, upwards

// Without a model the phase reads as 0, so flashes run normally.
uint32_t CurrentBandPhase() {
    BandModel* model = BandModel::GetInstance();
    return model != nullptr ? model->GetPhase() : 0;
}

EnergyFlashAction::PhaseQuery g_phaseQuery = &CurrentBandPhase;

float BarContentHeight(const SceneNode* node) {
    const float* rect = node->GetContentRect();
    return rect[3] - rect[1];
}

uint8_t OpacityOf(float share) {
    if (share <= 0.0f) return 0;
    if (share >= 1.0f) return 255;
    return static_cast<uint8_t>(share * 255.0f);
}

// The drop at the end of flash and spend: fade out while rising.
void Drop(SceneNode* node, float u) {
    node->SetOpacity(OpacityOf(1.0f - u));
    Gantry::Vector2 p = node->GetPosition();
    p.y = u * BarContentHeight(node) * kDropDistance;
    node->SetPosition(p);
}

void Spent(SceneNode* node) {
    node->SetOpacity(0);
    Gantry::Vector2 p = node->GetPosition();
    p.y = 0.0f;
    node->SetPosition(p);
}

}  // namespace

void EnergyFlashAction::SetPhaseQuery(PhaseQuery query) {
    g_phaseQuery = query != nullptr ? query : &CurrentBandPhase;
}

void EnergyFlashAction::StartWithTarget(SceneNode* node) {
    // A flash started part-way (the caller set the elapsed time first) keeps it.
    const float startAt = elapsed_;
    IntervalAction::StartWithTarget(node);
    elapsed_ = startAt;
    firstTick_ = startAt == 0.0f;
    // The last 0.1 seconds belong to the drop: a flash of 1 second blinks for 0.9.
    blinkTime_ = duration_ - kDropTime;
}

void EnergyFlashAction::Step(float dt) {
    // The base Step is skipped, so the flash's time stands still and it resumes where it was once
    // the phase is back to 0.
    if (g_phaseQuery() > 0) {
        if (target_ != nullptr) target_->SetOpacity(255);
        return;
    }
    IntervalAction::Step(dt);
}

void EnergyFlashAction::Update(float t) {
    if (target_ == nullptr) return;
    const float e = t * duration_;
    if (e < blinkTime_) {
        // Squaring w makes the cosine swing faster as w grows from 0 to 12.9. The segment first
        // goes dark at w of about 1.25, a tenth of the way through the blinking.
        const float w = (e / blinkTime_) * kBlinkRate;
        target_->SetOpacity(std::cos(w * w) > 0.0f ? 255 : 0);
    } else if (t < 1.0f) {
        Drop(target_, (e - blinkTime_) / kDropTime);
    } else {
        Spent(target_);
    }
}

void EnergyPulseAction::Step(float dt) {
    phase_ = std::fmod(phase_ + dt, kPeriod);
    // Phase 0 is fully lit, 1 is dark, and towards 2 it is lit again; 0.5 gives opacity 127.
    if (target_ != nullptr) target_->SetOpacity(OpacityOf(std::fabs(phase_ - 1.0f)));
}

void EnergySpendAction::Update(float t) {
    if (target_ == nullptr) return;
    if (t < kBlinkShare) {
        // Odd phases are lit: t = 0.15 falls in phase 1 (lit), t = 0.3 in phase 2 (dark).
        const int blink = static_cast<int>(t / kBlinkShare * kBlinkPhases);
        target_->SetOpacity((blink & 1) != 0 ? 255 : 0);
    } else if (t < 1.0f) {
        // The factor 8 is 1 / (1 - kBlinkShare) and stretches the last eighth to 0..1; it must
        // change with that share.
        Drop(target_, (t - kBlinkShare) * 8.0f);
    } else {
        Spent(target_);
    }
}

}  // namespace Tunemoor
