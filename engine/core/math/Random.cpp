/*
 * Turns rand() into normally distributed floats and a Mersenne Twister's state into uniform 32-bit
 * words, and holds one global record of generator constants. The two paths share no state: the
 * cached pair belongs to the rand() path, while Seed, Twist and NextU32 work on the words of one
 * object. The game's generator is built on the first call that asks for it.
 */
#include "engine/core/math/Random.h"

#include <cmath>
#include <cstdlib>

namespace Gantry {

namespace {

struct GaussianCache {
    float values[2] = {0.0f, 0.0f};
    // 2 means no value is waiting; 1 means values[1] is still to be handed out.
    int index = 2;
};
GaussianCache g_gaussian;

RandomGeneratorRecord g_randomRecord = {0xdeadbeefu, 0, 1812433253u, 1566083941u, 2531011u, 0};

}  // namespace

float RandomGaussian() {
    if (g_gaussian.index < 2) return g_gaussian.values[g_gaussian.index++];
    float u, v, s;
    do {
        u = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f) * 2.0f - 1.0f;
        v = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f) * 2.0f - 1.0f;
        s = u * u + v * v;
    } while (s >= 1.0f || s == 0.0f);  // s = 0 would divide by zero
    float m = std::sqrt(-2.0f * std::log(s) / s);
    g_gaussian.values[0] = u * m;
    g_gaussian.values[1] = v * m;
    g_gaussian.index = 1;
    return g_gaussian.values[0];
}

void ResetRandomGaussian() {
    g_gaussian.index = 2;
}

void MersenneTwister::Seed(uint32_t seed) {
    state_[0] = seed;
    for (uint32_t i = 1; i < kStateSize; ++i)
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    index_ = 1;
    drawn_ = 0;
}

void MersenneTwister::Twist() {
    for (int i = 0; i < kStateSize; ++i) {
        // The pass works in place: from i = 227 on, (i + 397) % 624 lands on words already
        // replaced, starting with word 0.
        uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % kStateSize] & 0x7fffffffu);
        uint32_t next = state_[(i + 397) % kStateSize] ^ (y >> 1);
        if (y & 1u) next ^= 0x9908b0dfu;
        state_[i] = next;
    }
}

uint32_t MersenneTwister::NextU32() {
    // Seed leaves drawn_ at 0, so raw seed words are twisted before any is output.
    if (drawn_ == 0 || drawn_ >= kStateSize) {
        Twist();
        drawn_ = 0;
    }
    uint32_t y = state_[drawn_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

MersenneTwister& GetGameMersenneTwister() {
    static MersenneTwister generator(0x1234ABCDu);
    return generator;
}

RandomGeneratorRecord& GetGlobalRandomRecord() {
    return g_randomRecord;
}

void ResetGlobalRandomRecord(uint32_t seed) {
    g_randomRecord = {seed, 0, 1812433253u, 1566083941u, 2531011u, 0};
}

}  // namespace Gantry
