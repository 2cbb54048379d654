// Small blocks for objects made and freed by the thousand as screens load and
// go (definition nodes, value holders): freed blocks are kept on the thread's
// lists by size, for its next allocations of that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gantry {

// Sizes are rounded up to steps of 16 bytes up to 512, and of 128 bytes from
// there up to kMaxCachedBlockSize (UI components, a cloned component's block
// of properties); bigger blocks use the heap. A freed block is kept while the
// thread's kept blocks, all sizes together, stay within a budget in bytes:
// a big screen gone leaves no unbounded memory behind. A block may be freed
// on another thread than the one that made it.
inline constexpr size_t kMaxCachedBlockSize = 8192;

namespace BlockCacheDetail {

inline constexpr size_t kStep = 16;
inline constexpr size_t kMaxSmallSize = 512;
inline constexpr size_t kSmallClasses = kMaxSmallSize / kStep;
inline constexpr size_t kBigStep = 128;
inline constexpr size_t kClasses = kSmallClasses + (kMaxCachedBlockSize - kMaxSmallSize) / kBigStep;
// A screen of a few thousand components takes some tens of megabytes.
inline constexpr size_t kMaxKeptBytes = size_t{64} << 20;

struct FreeBlock {
    FreeBlock* next;
};

// The thread's lists. Plain data with constant initial values, so reaching
// them from any file is a direct thread-local access, with no wrapper call.
struct ThreadLists {
    FreeBlock* free[kClasses];
    uint32_t kept[kClasses];
    // The bytes of all the blocks kept.
    size_t keptBytes;
    // 0 until the thread first keeps a block (its lists are then emptied when
    // the thread ends), 1 while keeping, 2 once the thread has ended.
    uint32_t state;
};
extern constinit thread_local ThreadLists t_lists;

constexpr size_t ClassOf(size_t size) {
    if (size <= kMaxSmallSize) return size == 0 ? 0 : (size + kStep - 1) / kStep - 1;
    return kSmallClasses + (size - kMaxSmallSize + kBigStep - 1) / kBigStep - 1;
}
// The size of the blocks of a class (below kClasses).
constexpr size_t BlockSizeOf(size_t c) {
    return c < kSmallClasses ? (c + 1) * kStep : kMaxSmallSize + (c + 1 - kSmallClasses) * kBigStep;
}
static_assert(ClassOf(kMaxCachedBlockSize) == kClasses - 1 &&
              BlockSizeOf(kClasses - 1) == kMaxCachedBlockSize);
static_assert(ClassOf(kMaxSmallSize + 1) == kSmallClasses &&
              BlockSizeOf(kSmallClasses) == kMaxSmallSize + kBigStep);

void* AllocateSlow(size_t size);
void FreeSlow(void* block, size_t size) noexcept;

}  // namespace BlockCacheDetail

#if defined(__SANITIZE_ADDRESS__)
#define GANTRY_BLOCK_CACHE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GANTRY_BLOCK_CACHE_ASAN 1
#endif
#endif

// Kept blocks stay poisoned for the address checker: an object used after it
// is freed is still caught.
#if defined(GANTRY_BLOCK_CACHE_ASAN)
#include <sanitizer/asan_interface.h>
#define GANTRY_BLOCK_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define GANTRY_BLOCK_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define GANTRY_BLOCK_POISON(block, size) ((void)(block), (void)(size))
#define GANTRY_BLOCK_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

[[gnu::always_inline]] inline void* AllocateCachedBlock(size_t size) {
    using namespace BlockCacheDetail;
    const size_t c = ClassOf(size);
    if (c < kClasses) {
        ThreadLists& lists = t_lists;
        if (FreeBlock* block = lists.free[c]) {
            GANTRY_BLOCK_UNPOISON(block, BlockSizeOf(c));
            lists.free[c] = block->next;
            // The next one of this size is likely wanted soon: its first line
            // is on its way meanwhile.
            __builtin_prefetch(block->next, 1);
            --lists.kept[c];
            lists.keptBytes -= BlockSizeOf(c);
            return block;
        }
    }
    return AllocateSlow(size);
}

// `size` is the one given when the block was allocated.
[[gnu::always_inline]] inline void FreeCachedBlock(void* block, size_t size) noexcept {
    using namespace BlockCacheDetail;
    const size_t c = ClassOf(size);
    ThreadLists& lists = t_lists;
    if (c < kClasses && block && lists.state == 1 && lists.keptBytes + BlockSizeOf(c) <= kMaxKeptBytes) {
        lists.keptBytes += BlockSizeOf(c);
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = lists.free[c];
        lists.free[c] = freed;
        ++lists.kept[c];
        GANTRY_BLOCK_POISON(freed, BlockSizeOf(c));
        return;
    }
    FreeSlow(block, size);
}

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
