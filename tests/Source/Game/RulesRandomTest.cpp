// The rules draw from a source of their own: the scene's draws (the C
// library generator) never shift the rules' next outcome.
#include "Source/Game/RulesRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Tunemoor {
namespace {

TEST(RulesRandom, SceneDrawsDoNotShiftTheRulesSequence) {
    SeedRulesRandom(42);
    const int32_t first[3] = {RulesRand(), RulesRand(), RulesRand()};
    SeedRulesRandom(42);
    EXPECT_EQ(RulesRand(), first[0]);
    std::srand(9);
    for (int i = 0; i < 5; ++i) (void)std::rand();
    EXPECT_EQ(RulesRand(), first[1]);
    std::srand(42);  // reseeding the scene's generator leaves the rules alone
    EXPECT_EQ(RulesRand(), first[2]);
}

TEST(RulesRandom, ASeedGivesTheCLibrarySequenceForThatSeed) {
    for (uint32_t seed : {1u, 7u, 1234567u}) {
        std::srand(seed);
        SeedRulesRandom(seed);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(RulesRand(), std::rand()) << "seed " << seed << " draw " << i;
    }
}

}  // namespace
}  // namespace Tunemoor
