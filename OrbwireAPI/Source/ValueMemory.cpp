// The blocks a parsed document's values live in and the document that
// frees them once its last value goes.
#include <cstring>
#include <new>
#include <vector>

#include "OrbwireAPI/Public/Value.h"
#include "OrbwireAPI/Source/ValueBlock.h"

namespace Orbwire {

// --- blocks of values ------------------------------------------------------

namespace {
constexpr size_t kPieceAlign = alignof(Value) > alignof(void*) ? alignof(Value) : alignof(void*);
constexpr size_t RoundUp(size_t n) {
    return (n + kPieceAlign - 1) / kPieceAlign * kPieceAlign;
}
constexpr size_t kRoomOffset = RoundUp(sizeof(ValueBlock));
}  // namespace

ValueBlock* ValueBlock::Make(size_t bytes, ValueDocument* document) {
    bytes = RoundUp(bytes);  // a piece of `bytes` bytes fits whole
    void* memory = ::operator new(kRoomOffset + bytes);
    return new (memory) ValueBlock(bytes, document);
}

void ValueBlock::Free() {
    this->~ValueBlock();
    ::operator delete(this);
}

unsigned char* ValueBlock::Room() {
    return reinterpret_cast<unsigned char*>(this) + kRoomOffset;
}

void* ValueBlock::Carve(size_t bytes) {
    bytes = RoundUp(bytes);
    if (capacity_ - used_ < bytes) return nullptr;
    void* p = Room() + used_;
    used_ += bytes;
    ++live_;
    return p;
}

Value* ValueBlock::NewValue() {
    void* slot = Carve(sizeof(Value));
    if (slot == nullptr) return nullptr;
    // Default-initialised: every member has its initialiser, and a value-
    // initialisation would first clear the whole record.
    Value* v = new (slot) Value;
    v->home_ = reinterpret_cast<uintptr_t>(this);
    v->RefCounted::AddRef();
    return v;
}

void ValueBlock::Drop() {
    if (--live_ == 0) Free();
}

void ValueDocument::KeepDropped(std::vector<Value*, ValuePieces<Value*>>&& elements) {
    dropped_.push_back(std::move(elements));
}

void ValueDocument::ReleaseDropped(bool whole) {
    for (const auto& elements : dropped_) {
        for (Value* e : elements) {
            if (e == nullptr) continue;
            const ValueBlock* block = e->Block();
            if (whole && block != nullptr && block->Document() == this) continue;
            e->Detach();
            e->Value::Release();
        }
    }
    // The lists themselves may be pieces of the blocks: they go first.
    dropped_.clear();
}

void ValueDocument::Release(bool whole) {
    whole = whole && pristine_;
    if (!dropped_.empty()) ReleaseDropped(whole);
    for (ValueBlock* b = blocks_; b != nullptr;) {
        ValueBlock* next = b->next_;
        if (whole) {
            b->Free();
        } else {
            b->document_ = nullptr;
            b->Drop();
        }
        b = next;
    }
    delete this;
}

}  // namespace Orbwire
