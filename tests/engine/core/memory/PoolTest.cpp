/*
 * Checks three allocators by the addresses and counts they give back: a pool of fixed-size blocks,
 * an arena that only moves forward and a reference-counted heap of chunks. The pool can draw its
 * blocks from an arena, and one test follows that path down to the header words in memory. The
 * heap tests watch segments split and merge through the statistics. Expected addresses depend on
 * the order of the calls, so inserting an allocation shifts the ones after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/memory/Pool.h"

namespace {

using namespace Gantry;

// Freed blocks are handed out again last in, first out: after freeing a and then b, b comes back
// first.
TEST(FixedPool, ReusesTheLastFreedBlockFirst) {
    FixedPool pool(24);
    void* a = pool.Allocate(0);
    void* b = pool.Allocate(0);
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.Allocate(0), b);
    EXPECT_EQ(pool.Allocate(0), a);
    // Both freed blocks are in use again, so this one has to be new.
    void* c = pool.Allocate(0);
    EXPECT_NE(c, a);
    pool.Free(a);
    pool.Free(b);
    pool.Free(c);  // the destructor gives all three back (LeakSanitizer checks)
}

TEST(FixedPool, TakesTaggedBlocksFromItsArena) {
    alignas(8) uint8_t memory[64];
    LinearArena arena(memory, sizeof memory, true, false);
    // Declared after the arena, so the pool is destroyed before the arena and the memory it draws
    // from.
    FixedPool pool(8, &arena);
    auto* block = static_cast<uint8_t*>(pool.Allocate(0x7A67));
    // Three 4-byte words stand in front of the data: total size, tag and guard. The data begins at
    // 12, and its 8 bytes end at 20, where the closing guard is.
    ASSERT_EQ(block, memory + 12);
    uint32_t words[3];
    std::memcpy(words, memory, sizeof words);
    EXPECT_EQ(words[0], 24u);  // header, guards and 8 data bytes
    EXPECT_EQ(words[1], 0x7A67u);
    EXPECT_EQ(words[2], LinearArena::kGuardWord);
    uint32_t tail;
    std::memcpy(&tail, memory + 20, 4);
    EXPECT_EQ(tail, LinearArena::kGuardWord);
    pool.Free(block);
    pool.Clear();
    // Clear forgets the freed block, and the arena does not take memory back, so the next block
    // starts after the first one's 24 bytes.
    EXPECT_EQ(pool.Allocate(0), memory + 24 + 12);
}

TEST(LinearArena, CursorMustStayBelowTheEnd) {
    uint8_t memory[16];
    EXPECT_EQ(LinearArena(memory, 16, true, false).Allocate(12, 0), nullptr);  // 12 + 8 + 8 needed
    EXPECT_EQ(LinearArena(memory, 16, false, false).Allocate(12, 0), nullptr);
    // Without a tag the data begins at 8 instead of 12.
    EXPECT_EQ(LinearArena(memory, 16, false, false).Allocate(4, 0), memory + 8);
    EXPECT_EQ(LinearArena(memory, 16, true, true).Allocate(12, 0), memory);
    // An exact fit is refused: 12 bytes would bring the cursor to the end of the 12-byte buffer,
    // while the same request fits in 16 above.
    EXPECT_EQ(LinearArena(memory, 12, true, true).Allocate(12, 0), nullptr);
    LinearArena raw(memory, 16, false, true);
    EXPECT_EQ(raw.Allocate(5, 0), memory);
    // The 5 bytes before took up 8.
    EXPECT_EQ(raw.Allocate(1, 0), memory + 8);  // sizes round up to 4
}

TEST(ChunkHeap, SplitsAndCoalescesBackToOneSegment) {
    auto* heap = new ChunkHeap(1024, true);
    // The heap is held by references and never deleted here; the last Release ends it.
    heap->AddRef();
    void* a = heap->Allocate(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap->GetStats().chunks, 1u);
    // The request is cut from the front of the chunk, leaving one used segment and one free one.
    EXPECT_EQ(heap->GetStats().segments, 2u);
    EXPECT_EQ(heap->GetStats().freeSegments, 1u);
    heap->Free(a);
    EXPECT_EQ(heap->GetStats().segments, 1u);
    EXPECT_EQ(heap->GetStats().freeSegments, 1u);

    // Free the middle one last so it merges with both neighbours.
    void* x = heap->Allocate(40);
    void* y = heap->Allocate(40);
    void* z = heap->Allocate(40);
    std::memset(y, 0xAB, 40);
    EXPECT_EQ(heap->GetStats().segments, 4u);
    heap->Free(x);
    heap->Free(z);
    // x has no free neighbour and stays a segment of its own, while z merges with the free rest
    // behind it. That leaves x, y and the tail, two of them free.
    EXPECT_EQ(heap->GetStats().segments, 3u);
    EXPECT_EQ(heap->GetStats().freeSegments, 2u);
    heap->Free(y);
    EXPECT_EQ(heap->GetStats().segments, 1u);
    EXPECT_EQ(heap->GetStats().freeSegments, 1u);
    // Getting x's address back shows that the merged piece starts at the front of the chunk again.
    EXPECT_EQ(heap->Allocate(1000), x);  // the whole chunk is one piece again
    EXPECT_EQ(heap->GetStats().chunks, 1u);
    EXPECT_EQ(heap->MaxAllocation(), 0x7fffffffu);
    heap->Release();
}

TEST(ChunkHeap, FixedHeapRefusesWhenFullAndGrowableMakesRoom) {
    auto* fixed = new ChunkHeap(256, false);
    fixed->AddRef();
    EXPECT_EQ(fixed->MaxAllocation(), 256u);
    void* a = fixed->Allocate(200);
    ASSERT_NE(a, nullptr);
    // Two blocks of 200 do not fit in 256, and a heap that may not grow answers null without
    // adding a chunk.
    EXPECT_EQ(fixed->Allocate(200), nullptr);
    EXPECT_EQ(fixed->GetStats().chunks, 1u);
    fixed->Free(a);
    EXPECT_NE(fixed->Allocate(200), nullptr);
    fixed->Release();

    auto* growable = new ChunkHeap(256, true);
    growable->AddRef();
    growable->AddRef();
    void* small = growable->Allocate(16);
    // Larger than the chunk size of 256, so the growable heap adds a chunk big enough for the
    // request.
    void* big = growable->Allocate(5000);
    ASSERT_NE(big, nullptr);
    std::memset(big, 0, 5000);
    EXPECT_EQ(growable->GetStats().chunks, 2u);
    growable->Free(big);
    growable->Free(small);
    // Two references were taken, so the heap is still alive after this one and its statistics may
    // be read.
    growable->Release();
    EXPECT_EQ(growable->GetStats().chunks, 2u);  // chunks stay until the last release
    growable->Release();
}

}  // namespace
