#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/memory/SlabPool.h"

namespace {

using Gantry::SlabPool;

uintptr_t Address(const void* block) {
    return reinterpret_cast<uintptr_t>(block);
}

TEST(SlabPool, BlocksMadeInTurnLieInOrderAndFreedOnesServeTheirSizeAgain) {
    SlabPool pool;
    constexpr size_t kSize = 500;  // a 512-byte step
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) {
        void* block = pool.Allocate(kSize);
        ASSERT_EQ(Address(block) % SlabPool::kAlignment, 0u);
        std::memset(block, 0xA5, kSize);
        blocks.push_back(block);
    }
    // One chunk holds them all: each block follows the one before, a step on.
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_EQ(Address(blocks[i]) - Address(blocks[i - 1]), 512u) << i;
    // Another size takes chunks of its own.
    void* other = pool.Allocate(100);
    EXPECT_TRUE(Address(other) < Address(blocks.front()) || Address(other) > Address(blocks.back()) + 512);

    pool.Free(blocks[7], kSize);
    EXPECT_EQ(pool.Allocate(kSize - 40), blocks[7]);  // the same step
    EXPECT_NE(pool.Allocate(kSize + 40), blocks[7]);  // the next step is another size
    pool.Free(other, 100);
}

TEST(SlabPool, ASizesChunksGoBackWithItsLastBlockAndBigBlocksUseTheHeap) {
    SlabPool pool;
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    std::vector<void*> blocks;
    // More than one chunk's worth: 64 KB holds 128 blocks of 512 bytes.
    for (int i = 0; i < 300; ++i) blocks.push_back(pool.Allocate(512));
    void* small = pool.Allocate(64);
    EXPECT_EQ(pool.GetChunkCount(), 4u);
    for (void* block : blocks) pool.Free(block, 512);
    EXPECT_EQ(pool.GetChunkCount(), 1u);  // the 64-byte size still holds one
    pool.Free(small, 64);
    EXPECT_EQ(pool.GetChunkCount(), 0u);

    void* big = pool.Allocate(SlabPool::kMaxBlockSize + 1);
    EXPECT_EQ(Address(big) % SlabPool::kAlignment, 0u);
    std::memset(big, 0x5A, SlabPool::kMaxBlockSize + 1);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    pool.Free(big, SlabPool::kMaxBlockSize + 1);
    // A size emptied starts over cleanly.
    void* again = pool.Allocate(512);
    std::memset(again, 0, 512);
    pool.Free(again, 512);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
}

TEST(SlabPool, ThreadsShareItSafely) {
    SlabPool pool;
    auto churn = [&pool](size_t size, unsigned char fill) {
        std::vector<void*> blocks;
        for (int round = 0; round < 50; ++round) {
            for (int i = 0; i < 40; ++i) {
                auto* block = static_cast<unsigned char*>(pool.Allocate(size));
                std::memset(block, fill, size);
                blocks.push_back(block);
            }
            for (void* block : blocks) {
                // Nobody else wrote into a block while this thread held it.
                ASSERT_EQ(static_cast<unsigned char*>(block)[size - 1], fill);
                pool.Free(block, size);
            }
            blocks.clear();
        }
    };
    std::thread a(churn, 256, 0x11), b(churn, 256, 0x22), c(churn, 1000, 0x33);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(pool.GetChunkCount(), 0u);
}

}  // namespace
