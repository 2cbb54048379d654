// The band's phase word, pause reasons, chart hold reasons and the statuses
// the model's completions report. Phase values are single bits and keep
// their numbers: saves and script arguments may carry them.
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

// Pause reasons (bits). The model gives meaning to the solo two; the others
// name what the main hub holds while a screen is open.
enum BandPauseReason : uint32_t {
    kPauseScreen = 0x1,
    kPauseBandScreen = 0x2,
    kPauseContextMenu = 0x4,
    kPauseHint = 0x8,
    kPauseShop = 0x20,
    kPauseChallenge = 0x40,
    kPauseCharts = 0x400,
    // A solo is playing: the phase clock keeps running, the studio stays open.
    kPauseSolo = 0x80,
    // The first-solo tutorial prompt: the clock stops, the studio stays open.
    kPauseSoloPrompt = 0x200,
};

// Pause reasons that stop the phase clock: every screen reason but the solo.
constexpr uint32_t kClockStoppingPauses = 0xFF7Fu;

// Chart hold reasons (bits); the model itself sets only this one.
enum ChartHoldReason : uint32_t {
    kChartHoldSoloPrompt = 0x200,
};

// Completion statuses.
enum BandModelStatus : int {
    kModelStatusOk = 0,
    kModelStatusWrongPhase = 5,
    kModelStatusFailed = 8,
};

}  // namespace Tunemoor
