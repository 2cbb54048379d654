/*
 * Gives the scene non-negative random draws from a replaceable source it doesn't own; the mask
 * clears the bit that could make them negative.
 */
#include "Source/Game/Scene/SceneRandom.h"

#include <cstdlib>

#include "engine/core/math/Random.h"

namespace Tunemoor {

namespace {
Gantry::RandomSource* g_source = nullptr;
}

int32_t SceneRand() {
    if (g_source != nullptr) return static_cast<int32_t>(g_source->NextU32() & 0x7FFFFFFFu);
    return std::rand();
}

void SetSceneRandomSource(Gantry::RandomSource* source) {
    g_source = source;
}

}  // namespace Tunemoor
