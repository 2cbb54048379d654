// Storage of what a parse makes: values, their objects' member tables,
// arrays' element lists, long keys, indexes and string bytes are carved one
// after another from a few large blocks instead of one allocation each.
//
// The blocks of one parse form its document. Each piece carved from a block
// holds it, and the document holds every block until it lets go, so a parse
// costs a handful of allocations however large.
//
// A document that the parse's target took (the target was empty before)
// stays pristine while nothing outside reaches into it: no reference added
// to one of its values, no change made to one after the parse. When the
// target then lets go of its content, the document's values are freed with
// their blocks at once, without visiting each. Once touched, the document
// lets go of its blocks one by one and each block goes with its last piece,
// as a member handed out keeps its block, not its document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class ValueDocument;

class ValueBlock {
public:
    ValueBlock(const ValueBlock&) = delete;
    ValueBlock& operator=(const ValueBlock&) = delete;

    // A block of `bytes` bytes of room, held by `document`.
    static ValueBlock* Make(size_t bytes, ValueDocument* document);
    // A null value with one reference for the caller, or nullptr when full.
    Value* NewValue();
    // `bytes` bytes aligned for a pointer that hold the block until given
    // back through Drop, or nullptr when they do not fit.
    void* Carve(size_t bytes);
    // Called once a piece carved from the block is no longer used, and by
    // the document letting go.
    void Drop();
    // The document while it holds the block; null after it let go.
    ValueDocument* Document() const { return document_; }

private:
    friend class ValueDocument;
    ValueBlock(size_t capacity, ValueDocument* document) : capacity_(capacity), document_(document) {}
    unsigned char* Room();
    void Free();

    uint32_t live_ = 1;  // the document, and one per piece still in use
    size_t used_ = 0;
    size_t capacity_;
    ValueDocument* document_;
    ValueBlock* next_ = nullptr;  // the document's next block
};

class ValueDocument {
public:
    ValueDocument() = default;
    ValueDocument(const ValueDocument&) = delete;
    ValueDocument& operator=(const ValueDocument&) = delete;

    void Add(ValueBlock* block) {
        block->next_ = blocks_;
        blocks_ = block;
    }
    // The parse is over: from now on a change to one of its values touches it.
    void Seal() { sealed_ = true; }
    void Touch() {
        if (sealed_) pristine_ = false;
    }
    bool Pristine() const { return pristine_; }
    // Ends the document: every block freed at once when `whole` (nothing
    // outside reaches its values), else each left to its last piece.
    void Release(bool whole);
    // Takes the elements an array of the pristine document dropped (null
    // where one stayed), unvisited: they go when the document ends, with
    // its blocks if it is still pristine then.
    void KeepDropped(std::vector<Value*, ValuePieces<Value*>>&& elements);

private:
    // Releases what KeepDropped took; those of the document are left to
    // their blocks when `whole`.
    void ReleaseDropped(bool whole);

    std::vector<std::vector<Value*, ValuePieces<Value*>>> dropped_;
    ValueBlock* blocks_ = nullptr;
    bool sealed_ = false;
    bool pristine_ = true;
};

// A parse's source of storage: blocks that grow from a few kilobytes to a
// cap, so a small reply costs one small block and a large one few
// allocations. The blocks go to one document, which the maker ends unless
// the parse's target took it.
class ValueMaker {
public:
    ValueMaker() = default;
    ValueMaker(const ValueMaker&) = delete;
    ValueMaker& operator=(const ValueMaker&) = delete;
    ~ValueMaker() {
        if (document_ != nullptr) document_->Release(false);
    }

    // A null value with one reference for the caller.
    Value* Make() {
        Value* v = block_ != nullptr ? block_->NewValue() : nullptr;
        if (v != nullptr) return v;
        NextBlock(sizeof(Value));
        return block_->NewValue();
    }

    // `bytes` bytes held by the block they come from, returned with it; a
    // large piece gets a block of its own, so that it neither wastes a
    // block's rest nor keeps a shared block alive.
    void* Carve(size_t bytes, ValueBlock*& from) {
        if (bytes > kLargePiece) {
            from = ValueBlock::Make(bytes, Document());
            Document()->Add(from);
            return from->Carve(bytes);
        }
        void* p = block_ != nullptr ? block_->Carve(bytes) : nullptr;
        if (p == nullptr) {
            NextBlock(bytes);
            p = block_->Carve(bytes);
        }
        from = block_;
        return p;
    }

    // The document for the parse's target, sealed; null when nothing was carved.
    ValueDocument* TakeDocument() {
        ValueDocument* d = document_;
        document_ = nullptr;
        block_ = nullptr;
        if (d != nullptr) d->Seal();
        return d;
    }

private:
    static constexpr size_t kFirstBytes = size_t(8) << 10;
    static constexpr size_t kMostBytes = size_t(64) << 10;
    static constexpr size_t kLargePiece = kMostBytes / 8;

    ValueDocument* Document() {
        if (document_ == nullptr) document_ = new ValueDocument;
        return document_;
    }

    void NextBlock(size_t atLeast) {
        size_t bytes = next_;
        while (bytes < atLeast) bytes *= 2;
        block_ = ValueBlock::Make(bytes, Document());
        document_->Add(block_);
        if (next_ < kMostBytes) next_ *= 2;
    }

    ValueDocument* document_ = nullptr;
    ValueBlock* block_ = nullptr;
    size_t next_ = kFirstBytes;
};

}  // namespace Orbwire
