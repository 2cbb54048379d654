// The scene's random draws: the C library generator by default (seeded at UI
// start-up), or a source a test puts in its place.
#pragma once

#include <cstdint>

namespace Gantry {
class RandomSource;
}

namespace Tunemoor {

// 0 .. 2^31 - 1, like rand() on the game's platforms.
int32_t SceneRand();
// Null goes back to rand().
void SetSceneRandomSource(Gantry::RandomSource* source);

}  // namespace Tunemoor
