// Small blocks for objects made and freed by the thousand as screens load and
// go (definition nodes, value holders): freed blocks are kept on the thread's
// lists by size, for its next allocations of that size.
#pragma once

#include <cstddef>
#include <vector>

namespace Gantry {

// Sizes are rounded up to steps of 16 bytes; up to kMaxCachedBlockSize a
// freed block is kept (at most 4,096 per size), bigger ones use the heap.
// A block may be freed on another thread than the one that made it.
inline constexpr size_t kMaxCachedBlockSize = 512;

void* AllocateCachedBlock(size_t size);
// `size` is the one given when the block was allocated.
void FreeCachedBlock(void* block, size_t size) noexcept;

// For the short lists of those objects. Blocks are aligned for any object
// of up to 16-byte alignment.
template <typename T>
class CachedAllocator {
public:
    static_assert(alignof(T) <= 16, "cached blocks are 16-byte aligned");
    using value_type = T;

    CachedAllocator() noexcept = default;
    template <typename U>
    CachedAllocator(const CachedAllocator<U>&) noexcept {}

    T* allocate(size_t n) { return static_cast<T*>(AllocateCachedBlock(n * sizeof(T))); }
    void deallocate(T* block, size_t n) noexcept { FreeCachedBlock(block, n * sizeof(T)); }

    template <typename U>
    bool operator==(const CachedAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using CachedVector = std::vector<T, CachedAllocator<T>>;

}  // namespace Gantry
