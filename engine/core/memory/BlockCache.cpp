#include "engine/core/memory/BlockCache.h"

#include <new>

namespace Gantry {

namespace BlockCacheDetail {

constinit thread_local ThreadLists t_lists{};

}  // namespace BlockCacheDetail

namespace {

using namespace BlockCacheDetail;

// Frees the kept blocks when the thread's objects are destroyed; blocks freed
// after that go to the heap.
struct CacheCloser {
    ~CacheCloser() {
        ThreadLists& lists = t_lists;
        lists.state = 2;
        for (size_t i = 0; i < kClasses; ++i) {
            while (FreeBlock* block = lists.free[i]) {
                GANTRY_BLOCK_UNPOISON(block, BlockSizeOf(i));
                lists.free[i] = block->next;
                ::operator delete(block);
            }
            lists.kept[i] = 0;
        }
        lists.keptBytes = 0;
    }
};

// Only reached once per thread: the first block it keeps registers the closer.
[[gnu::noinline]] void OpenLists() {
    static thread_local CacheCloser closer;
    (void)closer;
    t_lists.state = 1;
}

}  // namespace

namespace BlockCacheDetail {

void* AllocateSlow(size_t size) {
    const size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    // Whole steps: the block may end up on any thread's list of its size.
    return ::operator new(BlockSizeOf(c));
}

void FreeSlow(void* block, size_t size) noexcept {
    if (!block) return;
    ThreadLists& lists = t_lists;
    if (lists.state == 0) {
        OpenLists();  // a thread that only frees keeps blocks too
        FreeCachedBlock(block, size);
        return;
    }
    ::operator delete(block);
}

}  // namespace BlockCacheDetail

}  // namespace Gantry
