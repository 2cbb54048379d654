// The band's phase word and its clock: which phase runs, how long it lasts
// and how far it is. The transitions only; what a phase change does to the
// band, the studio and the tutorial is the game model's.
#pragma once

#include <cstdint>
#include <map>

#include "Source/Game/Model/BandPhases.h"

namespace Tunemoor {

class BandPhaseMachine {
public:
    uint32_t GetPhase() const { return phase_; }
    uint32_t GetPreviousPhase() const { return previous_; }
    uint64_t GetDuration() const { return duration_; }
    float GetElapsed() const { return elapsed_; }
    // 0 while idle, else elapsed / duration (not clamped).
    float GetProgress() const;
    bool IsBusy() const { return (phase_ & kBusyPhases) != 0; }
    // The timer has run out for a phase that can run out.
    bool IsDue() const { return phase_ != kPhaseIdle && GetProgress() >= 1.0f; }

    // Starts a phase; its elapsed time starts at 0 and the interrupted
    // phase's is kept for the return from a solo.
    void Start(uint32_t phase);
    // Finishes the current phase and moves to the next one.
    void Advance();
    // Sets the phase without a transition (a reset, a fresh model).
    void Set(uint32_t phase) { phase_ = phase; }
    // The current phase counts as the previous one too (after a load).
    void ForgetPrevious() { previous_ = phase_; }

    void SetDurationOf(uint32_t phase, uint64_t seconds) { durations_[phase] = seconds; }
    // 0 for a phase without a duration.
    uint64_t GetDurationOf(uint32_t phase) const;
    // Takes the new phase's duration when it has one; the first tutorial song
    // writes half as slowly again.
    void TakeDuration(bool slowWriting);

    // Advances the clock; fast mode runs it ten times as fast. Returns the
    // elapsed time before the step.
    float Run(float dt, bool fast);

private:
    uint32_t phase_ = kPhaseNotSetUp;
    uint32_t previous_ = 0;
    uint64_t duration_ = 5;
    float elapsed_ = 0.0f;
    float savedElapsed_ = 2.0f;
    std::map<uint32_t, uint64_t> durations_;
};

}  // namespace Tunemoor
