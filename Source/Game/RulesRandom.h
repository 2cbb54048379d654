// The game rules' own random draws (new musicians' stats, song work, chart
// events, titles), apart from the scene's: a studio animation drawing a
// number must not shift the rules' next outcome. The sequence for a seed is
// the C library's rand() sequence after srand(seed), so a pinned clock still
// pins the rules.
#pragma once

#include <cstdint>

namespace Tunemoor {

// 0 .. 2^31 - 1.
int32_t RulesRand();
void SeedRulesRandom(uint32_t seed);

}  // namespace Tunemoor
