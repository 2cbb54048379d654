// What a song in progress has earned so far: its sales, bonuses, fame and
// chart places, and the marks the completion rules leave on it. The rules'
// song work and the saved song both carry it, so the two never drift apart.
#pragma once

#include <cstdint>

namespace Tunemoor {

struct SongOutcome {
    int32_t chartType = 0;
    int32_t unitsSold = 0;
    int32_t labelBonus = 0;
    int32_t criticalBonus = 0;
    int32_t fame = 0;
    int32_t chartHighest = -1;
    int32_t chartDebut = -1;
    int32_t chartCurrent = -1;
    uint8_t labelFlags[3] = {0, 0, 0};
    uint8_t critical = 0;
    int32_t attributeBoost = 0;
    uint8_t repeat = 0;

    SongOutcome& Outcome() { return *this; }
    const SongOutcome& Outcome() const { return *this; }
};

}  // namespace Tunemoor
