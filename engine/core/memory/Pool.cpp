/*
 * Hands out memory in three ways, each keeping its bookkeeping inside the memory it manages. The
 * arena only moves a cursor forward and takes nothing back. The pool recycles blocks of one size
 * through a list threaded through the freed blocks, and turns to its arena or the heap when that
 * list is empty. The chunk heap splits large chunks into segments linked twice, by address for
 * merging and by free list for searching. Its Allocate and Free take no lock; only the reference
 * count is atomic.
 */
#include "engine/core/memory/Pool.h"

#include <cstring>
#include <new>

#include "engine/core/Debug.h"

namespace Gantry {

namespace {

void WriteU32(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

// Links go through memcpy because a block need not be aligned for a pointer: the arena rounds
// sizes to 4 bytes only.
void* ReadLink(void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void WriteLink(void* block, void* next) {
    std::memcpy(block, &next, sizeof next);
}

}  // namespace

// ---- LinearArena ----------------------------------------------------------

LinearArena::LinearArena(void* memory, size_t size, bool guards, bool raw)
    : cursor_(static_cast<uint8_t*>(memory)),
      end_(static_cast<uint8_t*>(memory) + size),
      guardSize_(guards ? 8 : 0),
      raw_(raw ? 1 : 0) {}

// Sizes are rounded up to 4 bytes before the frame is added. With guards, a request for 5 bytes
// gives n = 8 and total = 24: length and tag take bytes 0 to 7, the first guard 8 to 11, the data
// 12 to 19 and the last guard 20 to 23. A failed request leaves the cursor where it was.
void* LinearArena::Allocate(uint32_t size, uint32_t tag) {
    size_t n = (static_cast<size_t>(size) + 3) & ~static_cast<size_t>(3);
    size_t remaining = GetRemaining();
    if (raw_) {
        if (n >= remaining) return nullptr;
        void* result = cursor_;
        cursor_ += n;
        return result;
    }
    size_t total = n + guardSize_ + 8;
    if (total >= remaining) return nullptr;
    uint8_t* at = cursor_;
    WriteU32(at, static_cast<uint32_t>(total));
    WriteU32(at + 4, tag);
    uint8_t* data = at + 8;
    if (guardSize_) {
        WriteU32(data, kGuardWord);
        data += 4;
        WriteU32(data + n, kGuardWord);
    }
    cursor_ += total;
    return data;
}

// ---- FixedPool ------------------------------------------------------------

FixedPool::FixedPool(uint32_t blockSize, LinearArena* arena)
    // A free block holds the next one in its first word.
    : arena_(arena),
      blockSize_(blockSize < sizeof(void*) ? static_cast<uint32_t>(sizeof(void*)) : blockSize) {}

FixedPool::~FixedPool() {
    Clear();
}

void* FixedPool::Allocate(uint32_t tag) {
    // The block freed last is reused first. The tag is ignored here, so a recycled arena block
    // keeps the tag of its first allocation.
    if (freeList_) {
        void* block = freeList_;
        freeList_ = ReadLink(block);
        return block;
    }
    if (arena_) return arena_->Allocate(blockSize_, tag);
    return new uint8_t[blockSize_];
}

void FixedPool::Free(void* block) {
    if (!block) return;
    WriteLink(block, freeList_);
    freeList_ = block;
}

// Reaches only blocks that were given back; those still in use are not tracked by the pool. The
// link must be read before its block is deleted, since it lives inside it.
void FixedPool::Clear() {
    if (!arena_) {
        while (freeList_) {
            void* block = freeList_;
            freeList_ = ReadLink(block);
            delete[] static_cast<uint8_t*>(block);
        }
    }
    freeList_ = nullptr;
}

// ---- ChunkHeap ------------------------------------------------------------

struct ChunkHeap::Segment {
    // Lets Free get from a data pointer to the chunk's counters and list without a search.
    Chunk* chunk;
    Segment* next;  // by address
    Segment* prev;  // by address
    // While free: the free-list link that points here; null while allocated.
    Segment** freeLink;

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    // A free segment's first data word is its free-list successor.
    Segment** FreeNextSlot() { return reinterpret_cast<Segment**>(Data()); }
    Segment* FreeNext() { return *FreeNextSlot(); }
    void SetFreeNext(Segment* s) { *FreeNextSlot() = s; }
    // Each free segment is linked from either the chunk's freeHead or the previous free segment's
    // data, so a non-null link doubles as the flag. It also allows unlinking without walking the
    // list.
    bool IsFree() const { return freeLink != nullptr; }
};

struct ChunkHeap::Chunk {
    uint32_t segmentCount;
    uint32_t freeCount;
    Chunk* next;
    Segment* freeHead;
    uint8_t* end;
};

namespace {

// Room for the free-list successor that a free segment stores in its data.
constexpr size_t kMinSegmentData = 8;

size_t DataSize(uint8_t* data, uint8_t* nextSegmentOrEnd) {
    return static_cast<size_t>(nextSegmentOrEnd - data);
}

}  // namespace

ChunkHeap::ChunkHeap(uint32_t chunkSize, bool growable) : growable_(growable), chunkSize_(chunkSize) {}

ChunkHeap::~ChunkHeap() {
    while (chunks_) {
        Chunk* next = chunks_->next;
        ::operator delete (chunks_, std::align_val_t{16});
        chunks_ = next;
    }
}

// The count starts at 0, so the creator must take a reference too before anyone calls Release.
void ChunkHeap::AddRef() {
    refCount_.fetch_add(1, std::memory_order_acq_rel);
}

void ChunkHeap::Release() {
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

uint32_t ChunkHeap::MaxAllocation() const {
    return growable_ ? 0x7fffffffu : chunkSize_;
}

ChunkHeap::Chunk* ChunkHeap::AddChunk(uint32_t dataSize) {
    // Headers in multiples of 16 keep every segment's data 16-byte aligned.
    constexpr size_t kChunkHeader = (sizeof(Chunk) + 15) & ~size_t(15);
    static_assert(sizeof(Segment) % 16 == 0);
    size_t rounded = (static_cast<size_t>(dataSize) + 15) & ~size_t(15);
    size_t bytes = kChunkHeader + sizeof(Segment) + rounded;
    auto* memory = static_cast<uint8_t*>(::operator new (bytes, std::align_val_t{16}));
    // A new chunk starts as one free segment covering all its data, hence both counts of 1.
    auto* chunk = new (memory) Chunk{1, 1, chunks_, nullptr, memory + bytes};
    auto* segment = new (memory + kChunkHeader) Segment{chunk, nullptr, nullptr, &chunk->freeHead};
    segment->SetFreeNext(nullptr);
    chunk->freeHead = segment;
    chunks_ = chunk;
    return chunk;
}

// First fit along the free list. A segment has no stored size: it ends at its neighbour by
// address, or at the chunk's end if it is the last.
void* ChunkHeap::AllocateFrom(Chunk* chunk, uint32_t size) {
    if (chunk->freeCount == 0) return nullptr;
    size_t r = (static_cast<size_t>(size) + 7) & ~size_t(7);
    if (r < kMinSegmentData) r = kMinSegmentData;
    for (Segment* s = chunk->freeHead; s; s = s->FreeNext()) {
        uint8_t* limit = s->next ? reinterpret_cast<uint8_t*>(s->next) : chunk->end;
        size_t available = DataSize(s->Data(), limit);
        if (available < size) continue;
        // Split only if the remainder can hold a header and minimum data; otherwise the caller
        // gets the whole segment. With 32-byte headers, 100 bytes out of 1024 gives r = 104 and
        // leaves a free segment of 888.
        if (available >= r + sizeof(Segment) + kMinSegmentData) {
            auto* rest = new (s->Data() + r) Segment{chunk, s->next, s, s->FreeNextSlot()};
            if (s->next) s->next->prev = rest;
            s->next = rest;
            Segment* after = s->FreeNext();
            rest->SetFreeNext(after);
            if (after) after->freeLink = rest->FreeNextSlot();
            s->SetFreeNext(rest);
            ++chunk->segmentCount;
            ++chunk->freeCount;
        }
        // After a split, this successor is the remainder, which therefore takes over the segment's
        // place in the free list.
        Segment* after = s->FreeNext();
        *s->freeLink = after;
        if (after) after->freeLink = s->freeLink;
        s->freeLink = nullptr;
        --chunk->freeCount;
        return s->Data();
    }
    return nullptr;
}

void* ChunkHeap::Allocate(uint32_t size) {
    for (Chunk* c = chunks_; c; c = c->next)
        if (void* data = AllocateFrom(c, size)) return data;
    // A heap that cannot grow still gets its single chunk here, on the first allocation. A
    // growable one adds a larger chunk when the request exceeds chunkSize_.
    if (!growable_ && chunks_) return nullptr;
    uint32_t dataSize = growable_ && size > chunkSize_ ? size : chunkSize_;
    return AllocateFrom(AddChunk(dataSize), size);
}

void ChunkHeap::Free(void* data) {
    if (!data) return;
    Segment* s = reinterpret_cast<Segment*>(data) - 1;
    GANTRY_ASSERT(!s->IsFree());
    if (s->IsFree()) return;  // a second free would corrupt the free list
    Chunk* chunk = s->chunk;
    // Following free segments are absorbed first, so each must leave the free list before its
    // header becomes plain data.
    while (s->next && s->next->IsFree()) {
        Segment* n = s->next;
        Segment* after = n->FreeNext();
        *n->freeLink = after;
        if (after) after->freeLink = n->freeLink;
        --chunk->freeCount;
        s->next = n->next;
        if (s->next) s->next->prev = s;
        --chunk->segmentCount;
    }
    // The previous segment is already listed, so it just grows over this one and freeCount stays
    // as it is. Freeing B between free A and C goes from 3 segments, 2 free, to 1 segment, 1 free.
    if (s->prev && s->prev->IsFree()) {
        s->prev->next = s->next;
        if (s->next) s->next->prev = s->prev;
        --chunk->segmentCount;
        return;
    }
    Segment* head = chunk->freeHead;
    s->SetFreeNext(head);
    if (head) head->freeLink = s->FreeNextSlot();
    chunk->freeHead = s;
    s->freeLink = &chunk->freeHead;
    ++chunk->freeCount;
}

ChunkHeap::Stats ChunkHeap::GetStats() const {
    Stats stats;
    for (Chunk* c = chunks_; c; c = c->next) {
        ++stats.chunks;
        stats.segments += c->segmentCount;
        stats.freeSegments += c->freeCount;
    }
    return stats;
}

}  // namespace Gantry
