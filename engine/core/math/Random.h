// Random numbers. Game rules draw from the C library generator; everything
// else takes a RandomSource so tests can inject their own sequence.
#pragma once

#include <cstdint>

namespace Gantry {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t NextU32() = 0;
};

// Mean 0, deviation 1, from rand() by the polar method; draws come in pairs
// and the second of a pair is returned by the next call.
float RandomGaussian();
// Forgets a cached second value, so a test that seeds rand() sees fresh pairs.
void ResetRandomGaussian();

class MersenneTwister : public RandomSource {
public:
    static constexpr int kStateSize = 624;

    MersenneTwister() { Seed(5489u); }
    explicit MersenneTwister(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed);
    // The standard MT19937 output sequence.
    uint32_t NextU32() override;

    uint32_t GetState(int i) const { return state_[i]; }
    uint32_t GetIndex() const { return index_; }

private:
    void Twist();

    uint32_t state_[kStateSize];
    uint32_t index_ = 1;
    // Outputs taken since the last twist; 0 means a twist is due.
    uint32_t drawn_ = 0;
};

// The game core's generator, seeded with 0x1234ABCD at start-up.
MersenneTwister& GetGameMersenneTwister();

// The engine's global generator record; the frame statistics reset it.
struct RandomGeneratorRecord {
    uint32_t seed;
    uint32_t reserved0;
    uint32_t multiplier;
    uint32_t mixer;
    uint32_t increment;
    uint32_t reserved1;
};

RandomGeneratorRecord& GetGlobalRandomRecord();
void ResetGlobalRandomRecord(uint32_t seed);

}  // namespace Gantry
