// Small allocators for engine containers: a linear arena (pointer bump), a
// fixed-size block pool with a free list, and a shared first-fit chunk heap
// that coalesces free neighbours on every free.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Gantry {

class LinearArena {
public:
    static constexpr uint32_t kGuardWord = 0xdeadc0de;

    // The memory stays the caller's. With guards every allocation is framed
    // [total u32][tag u32][guard][data][guard]; raw allocations have no frame.
    LinearArena(void* memory, size_t size, bool guards, bool raw);

    // Null when the allocation would reach the end of the arena.
    void* Allocate(uint32_t size, uint32_t tag);

    size_t GetRemaining() const { return static_cast<size_t>(end_ - cursor_); }

private:
    uint8_t* cursor_;
    uint8_t* end_;
    uint16_t guardSize_;
    uint8_t raw_;
};

class FixedPool {
public:
    // Without an arena, new blocks come from the heap.
    FixedPool(uint32_t blockSize, LinearArena* arena = nullptr);
    ~FixedPool();
    FixedPool(const FixedPool&) = delete;
    FixedPool& operator=(const FixedPool&) = delete;

    void* Allocate(uint32_t tag);
    void Free(void* block);
    // Gives heap blocks on the free list back; arena blocks are just forgotten.
    void Clear();

private:
    LinearArena* arena_;
    uint32_t blockSize_;
    void* freeList_ = nullptr;
};

class ChunkHeap {
public:
    struct Stats {
        uint32_t chunks = 0;
        uint32_t segments = 0;
        uint32_t freeSegments = 0;
    };

    // Create with new: the last Release deletes the heap.
    ChunkHeap(uint32_t chunkSize, bool growable);
    ChunkHeap(const ChunkHeap&) = delete;
    ChunkHeap& operator=(const ChunkHeap&) = delete;

    void AddRef();
    void Release();

    void* Allocate(uint32_t size);
    void Free(void* data);
    uint32_t MaxAllocation() const;

    Stats GetStats() const;

private:
    struct Chunk;
    struct Segment;

    ~ChunkHeap();
    Chunk* AddChunk(uint32_t dataSize);
    void* AllocateFrom(Chunk* chunk, uint32_t size);

    std::atomic<int32_t> refCount_{0};
    bool growable_;
    uint32_t chunkSize_;
    Chunk* chunks_ = nullptr;
};

}  // namespace Gantry
