/*
 * Serves requests up to kMaxBlockSize from per-size lists, each size rounded up to a multiple of
 * 64 bytes. Allocate takes the most recently freed block of that size before cutting a new one at
 * the cursor, and Free uses the caller's size to find the same list again. One mutex guards the
 * lists and live counts; larger requests bypass both.
 */
#include "engine/core/memory/SlabPool.h"

#include <algorithm>
#include <new>

namespace Gantry {

namespace {

constexpr std::align_val_t kChunkAlignment{SlabPool::kAlignment};

}  // namespace

SlabPool::~SlabPool() {
    // Takes no lock and ignores live counts, so blocks still handed out dangle from here on.
    for (SizeClass& sizeClass : classes_) ReleaseChunks(sizeClass);
}

size_t SlabPool::ChunkSizeOf(size_t c) {
    return std::max(kChunkBytes, BlockSizeOf(c) * kMinBlocksPerChunk);
}

void SlabPool::ReleaseChunks(SizeClass& sizeClass) noexcept {
    for (void* chunk : sizeClass.chunks) ::operator delete(chunk, kChunkAlignment);
    sizeClass.chunks.clear();
    sizeClass.chunks.shrink_to_fit();
    sizeClass.cursor = sizeClass.end = nullptr;
    // The links of this list lie inside the chunks just deleted.
    sizeClass.free = nullptr;
}

void* SlabPool::Allocate(size_t size) {
    // ClassOf(0) would wrap to a huge index; size 100 gives (100 + 63) / 64 - 1 = 1, the 128-byte
    // class.
    if (size == 0) size = 1;
    if (size > kMaxBlockSize) return ::operator new(size, kChunkAlignment);
    const size_t c = ClassOf(size);
    const std::lock_guard<std::mutex> lock(mutex_);
    SizeClass& sizeClass = classes_[c];
    void* block = nullptr;
    if (sizeClass.free != nullptr) {
        block = sizeClass.free;
        sizeClass.free = sizeClass.free->next;
    } else {
        if (sizeClass.cursor == sizeClass.end) {
            const size_t chunkSize = ChunkSizeOf(c);
            // Room in the list first: a failure then leaves no chunk unlisted.
            sizeClass.chunks.reserve(sizeClass.chunks.size() + 1);
            char* chunk = static_cast<char*>(::operator new(chunkSize, kChunkAlignment));
            sizeClass.chunks.push_back(chunk);
            sizeClass.cursor = chunk;
            sizeClass.end = chunk + chunkSize;
        }
        block = sizeClass.cursor;
        sizeClass.cursor += BlockSizeOf(c);
    }
    // Counted last, so an allocation that throws leaves the count unchanged.
    ++sizeClass.live;
    return block;
}

void SlabPool::Free(void* block, size_t size) noexcept {
    if (block == nullptr) return;
    if (size == 0) size = 1;
    if (size > kMaxBlockSize) {
        ::operator delete(block, kChunkAlignment);
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    SizeClass& sizeClass = classes_[ClassOf(size)];
    // The block's own chunk goes too, so it must not be linked afterwards.
    if (--sizeClass.live == 0) {
        ReleaseChunks(sizeClass);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = sizeClass.free;
    sizeClass.free = freed;
}

size_t SlabPool::GetChunkCount() {
    const std::lock_guard<std::mutex> lock(mutex_);
    size_t count = 0;
    for (const SizeClass& sizeClass : classes_) count += sizeClass.chunks.size();
    return count;
}

}  // namespace Gantry
