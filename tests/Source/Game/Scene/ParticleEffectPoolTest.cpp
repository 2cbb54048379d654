/*
 * Exercises a pool of emitter instances that hands out entries from a free list and links the
 * active ones, newest first. The calls have an order: AllocateInstances fills the free list and
 * AddDefinition makes an effect known, and a spawn gives null until both are done. The pool is a
 * singleton, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "Source/Game/Scene/ParticleEffectPool.h"
#include "engine/core/text/HashName.h"

namespace Tunemoor {
namespace {

class ParticleEffectPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ParticleEffectPool::ResetForTests(); }
    void TearDown() override { ParticleEffectPool::ResetForTests(); }
    ParticleEffectPool& pool = ParticleEffectPool::GetInstance();
    const uint32_t rainbow = Gantry::HashName("rainbow_blade");
};

TEST_F(ParticleEffectPoolTest, TheGameKnowsNoEffectAndSpawnsNothing) {
    EXPECT_FALSE(pool.HasEffect(rainbow));
    // The 7 shows whether the handle is written: it survives the first refusal and becomes 0 once
    // the lookup of the effect fails.
    int32_t handle = 7;
    // No free list: refused before the effect is even looked up.
    EXPECT_EQ(pool.SpawnEmitter(rainbow, &handle, 1), nullptr);
    EXPECT_EQ(handle, 7);
    pool.AllocateInstances();
    EXPECT_EQ(pool.SpawnEmitter(rainbow, &handle, 1), nullptr);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(pool.SpawnEmitter(rainbow, nullptr, 1), nullptr);
}

TEST_F(ParticleEffectPoolTest, SpawnedInstancesAreListedAndReleasedThroughTheirOwner) {
    pool.AllocateInstances();
    pool.AddDefinition({rainbow, 2});
    int32_t a = 0, b = 0;
    EmitterInstance* first = pool.SpawnEmitter(rainbow, &a, 11);
    EmitterInstance* second = pool.SpawnEmitter(rainbow, &b, 12);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pool.GetActiveList(), second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->userValue, 11);
    EXPECT_FLOAT_EQ(first->scale, 1.0f);
    // Nonzero values stand for live handles, so the zeros below prove that a release writes back
    // through the owner's pointer.
    a = b = 5;
    pool.ReleaseEmitter(first);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(pool.GetActiveList(), second);
    EXPECT_EQ(second->next, nullptr);
    pool.ReleaseAll();
    EXPECT_EQ(b, 0);
    EXPECT_EQ(pool.GetActiveList(), nullptr);
    EXPECT_TRUE(pool.NeedsReset());
    EXPECT_EQ(pool.GetFreeCount(), ParticleEffectPool::kInstanceCount);
}

TEST_F(ParticleEffectPoolTest, TheLastFreeInstanceIsNeverHandedOut) {
    pool.AllocateInstances();
    pool.AddDefinition({rainbow, 1});
    int spawned = 0;
    while (pool.SpawnEmitter(rainbow, nullptr, 0) != nullptr) ++spawned;
    // Spawning stops with one instance still free, so the usable number is one below
    // kInstanceCount.
    EXPECT_EQ(spawned, ParticleEffectPool::kInstanceCount - 1);
    EXPECT_EQ(pool.GetFreeCount(), 1);
}

}  // namespace
}  // namespace Tunemoor
