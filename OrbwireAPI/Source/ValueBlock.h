// Storage of the values a parse makes: slots for many values in one
// allocation instead of one allocation per value, member and key. A block
// lives while any value in it does (a member handed out keeps its block, not
// its document), so a parse costs a handful of allocations however large.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class ValueBlock {
public:
    ValueBlock(const ValueBlock&) = delete;
    ValueBlock& operator=(const ValueBlock&) = delete;

    // A block with room for `slots` values, held by its maker.
    static ValueBlock* Make(uint32_t slots);
    // A null value with one reference for the caller, or nullptr when full.
    Value* NewValue();
    bool IsFull() const { return used_ == capacity_; }
    // The maker lets go: the block goes with its last value.
    void ReleaseMaker() { Drop(); }
    // Called once a value in the block has been destroyed.
    void Drop();

private:
    explicit ValueBlock(uint32_t capacity) : capacity_(capacity) {}
    Value* Slot(uint32_t i);

    uint32_t live_ = 1;  // the maker, and one per value not yet destroyed
    uint32_t used_ = 0;
    uint32_t capacity_;
};

// A parse's source of values: blocks that grow from a few slots to a cap,
// so a small reply costs one small block and a large one few allocations.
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
        if (block_ == nullptr || block_->IsFull()) NextBlock();
        return block_->NewValue();
    }

private:
    static constexpr uint32_t kFirstSlots = 16;
    static constexpr uint32_t kMostSlots = 512;

    void NextBlock() {
        if (block_ != nullptr) block_->ReleaseMaker();
        block_ = ValueBlock::Make(next_);
        if (next_ < kMostSlots) next_ *= 2;
    }

    ValueBlock* block_ = nullptr;
    uint32_t next_ = kFirstSlots;
};

}  // namespace Orbwire
