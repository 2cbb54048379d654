// The band's phase word. Phase values are single bits and keep their
// numbers: saves and script arguments may carry them, and the back end reads
// the model's phase through its model link.
#pragma once

#include <cstdint>

namespace Tunemoor {

enum BandPhase : uint32_t {
    // `BandModel::SetPhase` with this value finishes the current phase.
    kPhaseAdvance = 0,
    kPhaseNotSetUp = 0x2,
    kPhaseFormingBand = 0x4,
    kPhaseBandFormed = 0x8,
    kPhaseIdle = 0x10,
    kPhaseSongSettings = 0x20,
    kPhaseAssignWriters = 0x40,
    kPhaseWriting = 0x80,
    kPhaseWritingDone = 0x100,
    kPhaseAssignRecording = 0x200,
    kPhaseRecording = 0x400,
    kPhaseRecordingDone = 0x800,
    kPhaseAssignPolisher = 0x1000,
    kPhasePolishing = 0x2000,
    kPhasePolishingDone = 0x4000,
    kPhaseSongFinished = 0x8000,
    kPhaseSolo = 0x10000,
    kPhaseSoloDone = 0x20000,
};

// The song cycle's phases follow each other bit by bit.
constexpr uint32_t NextPhaseBit(uint32_t phase) {
    return phase << 1;
}

// Assigning writers up to polishing done: a song is being made.
constexpr uint32_t kBusyPhases = 0x7FC0u;

inline bool IsWorkPhase(uint32_t phase) {
    return phase == kPhaseWriting || phase == kPhaseRecording || phase == kPhasePolishing;
}
inline bool IsAssignPhase(uint32_t phase) {
    return phase == kPhaseAssignWriters || phase == kPhaseAssignRecording || phase == kPhaseAssignPolisher;
}
inline bool IsWorkDonePhase(uint32_t phase) {
    return phase == kPhaseWritingDone || phase == kPhaseRecordingDone || phase == kPhasePolishingDone;
}

}  // namespace Tunemoor
