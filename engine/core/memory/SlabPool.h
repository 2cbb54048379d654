// Objects of one family made one after another lie side by side: blocks of
// each size are cut in order from chunks kept for that size, and a freed
// block is handed out again for the next of its size. A pass over thousands
// of such objects, in the order they were made, then reads memory in order
// (the processor's prefetcher follows it, and few pages hold it) instead of
// jumping between heap blocks strewn among everything else made meanwhile.
//
// Blocks are aligned to a cache line. When the last block of a size is
// freed, the chunks of that size go back to the heap: a scene torn down
// leaves nothing behind. Any thread may allocate and free; a lock guards the
// lists, so this is for objects made by the hundred, not by the million.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace Gantry {

class SlabPool {
public:
    static constexpr size_t kAlignment = 64;
    // Bigger blocks come from the heap, aligned the same.
    static constexpr size_t kMaxBlockSize = 4096;
    // A chunk holds at least this many bytes, and at least kMinBlocksPerChunk
    // blocks.
    static constexpr size_t kChunkBytes = size_t{64} << 10;
    static constexpr size_t kMinBlocksPerChunk = 16;

    SlabPool() = default;
    ~SlabPool();
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    void* Allocate(size_t size);
    // `size` is the one given when the block was allocated.
    void Free(void* block, size_t size) noexcept;

    // The chunks held now, all sizes together.
    size_t GetChunkCount();

private:
    static constexpr size_t kClasses = kMaxBlockSize / kAlignment;

    struct FreeBlock {
        FreeBlock* next;
    };
    struct SizeClass {
        std::vector<void*> chunks;
        char* cursor = nullptr;
        char* end = nullptr;
        FreeBlock* free = nullptr;
        size_t live = 0;
    };

    static size_t ClassOf(size_t size) { return (size + kAlignment - 1) / kAlignment - 1; }
    static size_t BlockSizeOf(size_t c) { return (c + 1) * kAlignment; }
    static size_t ChunkSizeOf(size_t c);
    static void ReleaseChunks(SizeClass& sizeClass) noexcept;

    std::mutex mutex_;
    SizeClass classes_[kClasses];
};

}  // namespace Gantry
