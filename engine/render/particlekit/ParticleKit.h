// The engine's own particle kit behind the operation table: effects from a
// ".ptc" file, emitters simulated with rate, lifetime, speed, spread,
// gravity, size and colour over life, and images packed into atlas pages.
#pragma once

#include "engine/core/math/Random.h"
#include "engine/render/particlekit/ParticleKitApi.h"

namespace Gantry {

// The generator the kit draws from (null: its own, seeded with a fixed value).
void SetParticleKitRandom(RandomSource* random);
// Forgets every file, emitter and atlas page of the engine's kit.
void ResetParticleKit();

}  // namespace Gantry
