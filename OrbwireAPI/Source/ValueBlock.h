// Storage of what a parse makes: values and their objects' member tables are
// carved one after another from a few large blocks instead of one allocation
// per value, table and key. Each piece carved from a block holds it: a block
// lives while any value or table in it does (a member handed out keeps its
// block, not its document), so a parse costs a handful of allocations
// however large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class ValueBlock {
public:
    ValueBlock(const ValueBlock&) = delete;
    ValueBlock& operator=(const ValueBlock&) = delete;

    // A block of `bytes` bytes of room, held by its maker.
    static ValueBlock* Make(size_t bytes);
    // A null value with one reference for the caller, or nullptr when full.
    Value* NewValue();
    // `bytes` bytes aligned for a pointer that hold the block until given
    // back through Drop, or nullptr when they do not fit.
    void* Carve(size_t bytes);
    // The maker lets go: the block goes with its last piece.
    void ReleaseMaker() { Drop(); }
    // Called once a piece carved from the block is no longer used.
    void Drop();

private:
    explicit ValueBlock(size_t capacity) : capacity_(capacity) {}
    unsigned char* Room();

    uint32_t live_ = 1;  // the maker, and one per piece still in use
    size_t used_ = 0;
    size_t capacity_;
};

// A parse's source of storage: blocks that grow from a few kilobytes to a
// cap, so a small reply costs one small block and a large one few
// allocations.
class ValueMaker {
public:
    ValueMaker() = default;
    ValueMaker(const ValueMaker&) = delete;
    ValueMaker& operator=(const ValueMaker&) = delete;
    ~ValueMaker() {
        if (block_ != nullptr) block_->ReleaseMaker();
    }

    // A null value with one reference for the caller.
    Value* Make() {
        Value* v = block_ != nullptr ? block_->NewValue() : nullptr;
        if (v != nullptr) return v;
        NextBlock(sizeof(Value));
        return block_->NewValue();
    }

    // `bytes` bytes held by the block they come from, returned with it; a
    // large piece comes from the heap on its own (`from` null), so that it
    // neither wastes a block's rest nor keeps a block alive.
    void* Carve(size_t bytes, ValueBlock*& from) {
        if (bytes > kLargePiece) {
            from = nullptr;
            return ::operator new(bytes);
        }
        void* p = block_ != nullptr ? block_->Carve(bytes) : nullptr;
        if (p == nullptr) {
            NextBlock(bytes);
            p = block_->Carve(bytes);
        }
        from = block_;
        return p;
    }

private:
    static constexpr size_t kFirstBytes = size_t(8) << 10;
    static constexpr size_t kMostBytes = size_t(64) << 10;
    static constexpr size_t kLargePiece = kMostBytes / 8;

    void NextBlock(size_t atLeast) {
        if (block_ != nullptr) block_->ReleaseMaker();
        size_t bytes = next_;
        while (bytes < atLeast) bytes *= 2;
        block_ = ValueBlock::Make(bytes);
        if (next_ < kMostBytes) next_ *= 2;
    }

    ValueBlock* block_ = nullptr;
    size_t next_ = kFirstBytes;
};

}  // namespace Orbwire
