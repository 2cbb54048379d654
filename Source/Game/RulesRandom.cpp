#include "Source/Game/RulesRandom.h"

#include <cstdlib>

namespace Tunemoor {

namespace {

// glibc's additive generator with rand()'s state size (128 bytes), kept
// apart from the process-wide one.
struct RulesGenerator {
    char state[128] = {};
    random_data data = {};

    RulesGenerator() { Seed(1); }

    void Seed(uint32_t seed) {
        data = {};
        initstate_r(seed, state, sizeof(state), &data);
    }
};

RulesGenerator& Generator() {
    static RulesGenerator generator;
    return generator;
}

}  // namespace

int32_t RulesRand() {
    int32_t value = 0;
    random_r(&Generator().data, &value);
    return value;
}

void SeedRulesRandom(uint32_t seed) {
    Generator().Seed(seed);
}

}  // namespace Tunemoor
