#include "engine/core/BlockCache.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define GANTRY_BLOCK_CACHE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GANTRY_BLOCK_CACHE_ASAN 1
#endif
#endif

#if defined(GANTRY_BLOCK_CACHE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace Gantry {

namespace {

// Kept blocks stay poisoned for the address checker: an object used after it
// is freed is still caught.
#if defined(GANTRY_BLOCK_CACHE_ASAN)
#define GANTRY_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define GANTRY_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define GANTRY_POISON(block, size) ((void)(block), (void)(size))
#define GANTRY_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

// A list keeps at most kMaxKept blocks, so a thread holds on to little after
// a big screen goes.
constexpr size_t kStep = 16;
constexpr size_t kClasses = kMaxCachedBlockSize / kStep;
constexpr uint32_t kMaxKept = 4096;

struct FreeBlock {
    FreeBlock* next;
};

// Plain thread data, usable until the thread ends; the closer frees the
// kept blocks when the thread's objects are destroyed, and blocks freed
// after that go to the heap.
thread_local FreeBlock* t_free[kClasses];
thread_local uint32_t t_kept[kClasses];
thread_local bool t_closed;

struct CacheCloser {
    bool opened = false;
    ~CacheCloser() {
        t_closed = true;
        for (size_t i = 0; i < kClasses; ++i) {
            while (FreeBlock* block = t_free[i]) {
                GANTRY_UNPOISON(block, (i + 1) * kStep);
                t_free[i] = block->next;
                ::operator delete(block);
            }
            t_kept[i] = 0;
        }
    }
};
thread_local CacheCloser t_closer;

size_t ClassOf(size_t size) {
    return size == 0 ? 0 : (size + kStep - 1) / kStep - 1;
}

}  // namespace

void* AllocateCachedBlock(size_t size) {
    const size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* block = t_free[c]) {
        GANTRY_UNPOISON(block, (c + 1) * kStep);
        t_free[c] = block->next;
        --t_kept[c];
        return block;
    }
    // Whole steps: the block may end up on any thread's list of its size.
    return ::operator new((c + 1) * kStep);
}

void FreeCachedBlock(void* block, size_t size) noexcept {
    if (!block) return;
    const size_t c = ClassOf(size);
    if (c < kClasses && !t_closed && t_kept[c] < kMaxKept) {
        t_closer.opened = true;  // a thread that only frees keeps blocks too
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = t_free[c];
        t_free[c] = freed;
        ++t_kept[c];
        GANTRY_POISON(freed, (c + 1) * kStep);
        return;
    }
    ::operator delete(block);
}

}  // namespace Gantry
