#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/memory/BlockCache.h"

namespace {

using namespace Gantry;
using namespace Gantry::BlockCacheDetail;

TEST(BlockCache, SizesFallInStepsOf16ThenOf128) {
    struct Case {
        size_t size, block;
    } cases[] = {{1, 16},    {16, 16},   {17, 32},     {512, 512},   {513, 640},
                 {640, 640}, {641, 768}, {2552, 2560}, {3888, 3968}, {8192, 8192}};
    for (const Case& c : cases) {
        ASSERT_LT(ClassOf(c.size), kClasses) << c.size;
        EXPECT_EQ(BlockSizeOf(ClassOf(c.size)), c.block) << c.size;
    }
    EXPECT_GE(ClassOf(kMaxCachedBlockSize + 1), kClasses);
}

TEST(BlockCache, BigBlocksAreKeptForTheNextOfTheirSize) {
    // On a thread of its own, so that the lists start empty.
    std::thread([] {
        void* a = AllocateCachedBlock(2600);
        std::memset(a, 0x5A, 2600);
        FreeCachedBlock(a, 2600);
        void* b = AllocateCachedBlock(2650);  // the same 2,688-byte step
        EXPECT_EQ(b, a);
        std::memset(b, 0x5A, 2650);  // the whole step is usable
        void* c = AllocateCachedBlock(3000);
        EXPECT_NE(c, a);
        FreeCachedBlock(b, 2650);
        FreeCachedBlock(c, 3000);
    }).join();
}

TEST(BlockCache, KeptBlocksStayWithinTheirBudget) {
    std::thread([] {
        // Small and big blocks, more than the budget in all.
        const size_t sizes[] = {112, 2560, 8192};
        std::vector<std::pair<void*, size_t>> blocks;
        for (size_t size : sizes)
            for (size_t made = 0; made < kMaxKeptBytes / 2; made += size)
                blocks.emplace_back(AllocateCachedBlock(size), size);
        for (auto [block, size] : blocks) FreeCachedBlock(block, size);
        EXPECT_LE(t_lists.keptBytes, kMaxKeptBytes);
        EXPECT_GT(t_lists.keptBytes, kMaxKeptBytes - kMaxCachedBlockSize);
        // No count per size: far more than a few thousand small ones were kept.
        EXPECT_GT(t_lists.kept[ClassOf(112)], 100000u);
    }).join();
}

}  // namespace
