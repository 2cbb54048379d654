// The model's pause reasons, chart hold reasons and the statuses its
// completions report, beside the band's phase word they go with.
#pragma once

#include <cstdint>

#include "Source/Game/Rules/BandPhase.h"

namespace Tunemoor {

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
