/*
 * Steps the band's phase word and times it: Start and Advance change the phase but not the
 * duration, so progress is measured against the old length until TakeDuration runs.
 */
#include "Source/Game/Model/BandPhaseMachine.h"

namespace Tunemoor {

float BandPhaseMachine::GetProgress() const {
    if (phase_ == kPhaseIdle) return 0.0f;
    return elapsed_ / static_cast<float>(duration_);
}

void BandPhaseMachine::Start(uint32_t phase) {
    previous_ = phase_;
    phase_ = phase;
    savedElapsed_ = elapsed_;
    elapsed_ = 0.0f;
}

void BandPhaseMachine::Advance() {
    switch (phase_) {
        case kPhaseSongFinished:
            phase_ = kPhaseIdle;
            break;
        case kPhaseSolo:
            phase_ = kPhaseSoloDone;
            break;
        case kPhaseSoloDone:
            // Back to the interrupted work phase, where it was.
            phase_ = previous_;
            // Lets GetPreviousPhase tell a resumed phase from a fresh one.
            previous_ = kPhaseSoloDone;
            elapsed_ = savedElapsed_;
            savedElapsed_ = 0.0f;
            break;
        default:
            elapsed_ = 0.0f;
            previous_ = phase_;
            phase_ = NextPhaseBit(phase_);
            break;
    }
}

uint64_t BandPhaseMachine::GetDurationOf(uint32_t phase) const {
    auto it = durations_.find(phase);
    return it != durations_.end() ? it->second : 0;
}

void BandPhaseMachine::TakeDuration(bool slowWriting) {
    auto it = durations_.find(phase_);
    // A phase without an entry keeps the last duration, where GetDurationOf would answer 0.
    if (it == durations_.end()) return;
    duration_ = it->second;
    // Ten seconds of writing become 15; the fraction is cut, so 5 becomes 7.
    if (slowWriting && phase_ == kPhaseWriting)
        duration_ = static_cast<uint64_t>(static_cast<float>(duration_) * 1.5f);
}

float BandPhaseMachine::Run(float dt, bool fast) {
    const float before = elapsed_;
    elapsed_ += dt;
    // With the line above this makes 10 * dt: a step of 0.5 adds 5.
    if (fast) elapsed_ += 9.0f * dt;
    return before;
}

}  // namespace Tunemoor
