/*
 * Implements a reference-counted tree of JSON-like values: null, boolean, integers, float, string,
 * array and object. Setters replace a value's content in place, lookups by name or index create
 * what is missing, and copies are deep. Parents own their children through references, while
 * children point back without owning. Memory comes from the heap or, during a parse or a large
 * copy, from blocks that belong to one document. A document counts as pristine until Touch is
 * called on it, and a pristine one can be dropped without visiting its values. Code that hands out
 * or moves values must therefore call Touch first.
 */
#include "OrbwireAPI/Public/Value.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <charconv>
#include <new>

#include "OrbwireAPI/Source/ValueBlock.h"
#include "engine/core/text/HashName.h"

namespace Orbwire {

namespace {

// Holds the longest "%f" text of a float (47 bytes with the terminator).
char g_numberText[64];

// Converting an out-of-range float to an integer is undefined, so the limits are tested first.
// 2147483647 has no exact float and becomes 2147483648, hence the >=; the next float below it is
// 2147483520 and converts normally. NaN gives 0.
int32_t SaturateToInt(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// Negative input and NaN give 0, and fractions are cut off, so 0.7 gives 0 too. The upper limit
// rounds to 4294967296 as a float, so >= catches the first value that does not fit.
uint32_t SaturateToUInt(float f) {
    if (std::isnan(f) || f <= 0.0f) return 0;
    if (f >= 4294967295.0f) return UINT32_MAX;
    return static_cast<uint32_t>(f);
}

uint32_t HashText(std::string_view text) {
    return Gantry::HashBytes(text.data(), text.size());
}

// Writes the lowest byte first whatever the machine's own order, so a hash built from these bytes
// does not depend on it: 0x01020304 becomes 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Mathematical comparison across int and uint; floats in single precision.
// Returns -1, 0 or 1.
// The process-wide null: references to it are not counted.
Value* g_permanent = nullptr;

// Created on first use and never freed. Setting g_permanent is what makes AddRef and Release leave
// it alone, so callers may release it like any other value.
Value& SharedNull() {
    static Value* null = [] {
        Value* v = Value::Create();
        g_permanent = v;
        return v;
    }();
    return *null;
}

}  // namespace

// --- pieces ----------------------------------------------------------------

namespace {
// The maker of the parse running on this thread, if any.
thread_local ValueMaker* t_pieceMaker = nullptr;
// Each piece starts with the block it came from (null: the heap).
constexpr size_t kPieceHeader = sizeof(void*);
}  // namespace

// While this object lives, pieces allocated on this thread come from the given maker. The earlier
// maker is remembered and put back at the end, so scopes can nest.
ValuePieceSource::FromParse::FromParse(ValueMaker& maker) : previous_(t_pieceMaker) {
    t_pieceMaker = &maker;
}
ValuePieceSource::FromParse::~FromParse() {
    t_pieceMaker = previous_;
}

// Hands out memory with a hidden pointer in front that says where it came from. With 8-byte
// pointers a request for 40 bytes takes 48, and the caller gets the address 8 bytes in. The block
// stays null for heap memory.
void* ValuePieceSource::Allocate(size_t bytes) {
    ValueBlock* block = nullptr;
    void* piece = t_pieceMaker != nullptr ? t_pieceMaker->Carve(kPieceHeader + bytes, block)
                                          : ::operator new(kPieceHeader + bytes);
    std::memcpy(piece, &block, sizeof block);
    return static_cast<char*>(piece) + kPieceHeader;
}

// Decides from the hidden pointer, not from the parse running now, so a piece may be freed long
// after its parse ended. It must be given the address Allocate returned; null is accepted.
void ValuePieceSource::Free(void* bytes) noexcept {
    if (bytes == nullptr) return;
    void* piece = static_cast<char*>(bytes) - kPieceHeader;
    ValueBlock* block = nullptr;
    std::memcpy(&block, piece, sizeof block);
    if (block != nullptr) {
        // A carved piece is no allocation of its own, so it may not go to operator delete; the
        // block is only told that one use of it has ended.
        block->Drop();
    } else {
        ::operator delete(piece);
    }
}

// --- member tables -----------------------------------------------------------

void Value::KeyText::AssignLong(std::string_view text) {
    // Expects length_ to be set already. The copy has no terminating zero, so the text has to be
    // read together with its length.
    heap_ = static_cast<char*>(ValuePieceSource::Allocate(length_));
    std::memcpy(heap_, text.data(), length_);
}

void Value::KeyText::Free() {
    // Texts up to kInline bytes live inside the key and own nothing. Zeroing the length afterwards
    // makes a second call harmless.
    if (length_ > kInline) ValuePieceSource::Free(heap_);
    length_ = 0;
}

// Leaves the table usable: with a null index FindMemberIndex falls back to a scan of the members.
void Value::FreeIndex(MemberTable& table) {
    ValuePieceSource::Free(table.index);
    table.index = nullptr;
    table.indexSize = 0;
}

// Frees the table's own storage and its index only. Members, keys and long key texts must have
// been released or moved elsewhere before, or they leak.
void Value::FreeTable(MemberTable* table) {
    if (table == nullptr) return;
    FreeIndex(*table);
    if (table->block != nullptr) {
        table->block->Drop();
    } else {
        ::operator delete(table);
    }
}

// Moves the members to a new table of the wanted capacity, on the heap or in the maker's block.
// Header and members share one piece of memory, so a table cannot grow in place.
void Value::Regrow(uint32_t capacity, ValueMaker* maker) {
    Touch();
    MemberTable* old = object_;
    const uint32_t count = old != nullptr ? old->count : 0;
    // A capacity too small for the present members is raised, never obeyed.
    if (capacity < count) capacity = count;
    ValueBlock* block = nullptr;
    void* memory = maker != nullptr ? maker->Carve(MemberTable::BytesFor(capacity), block)
                                    : ::operator new(MemberTable::BytesFor(capacity));
    auto* table = new (memory) MemberTable{count, capacity, 0, nullptr, block};
    if (old != nullptr) {
        // Members are plain records: they move as bytes, the index with them.
        if (count != 0)
            std::memcpy(static_cast<void*>(table->Members()), old->Members(), count * sizeof(Member));
        // The index holds positions and not addresses, so it remains valid for the moved members.
        // The old table must give it up before FreeTable, which would free it otherwise.
        table->index = old->index;
        table->indexSize = old->indexSize;
        old->index = nullptr;
        old->indexSize = 0;
        FreeTable(old);
    }
    object_ = table;
}

// --- values ----------------------------------------------------------------

// What each value of a parse costs; a field added here is paid 10,000 times
// in a large reply.
static_assert(sizeof(Value) <= 88);

// The result carries one reference, which belongs to the caller. It passes to the parent when the
// value is put into a tree.
Value* Value::Create() {
    auto* v = new Value;  // not Value(): see ValueBlock::NewValue
    v->AddRef();
    return v;
}

Value::~Value() {
    // A string or number has nothing to let go of but what its fields free,
    // unless its bytes are in the document it took.
    if (type_ == ValueType::kArray || type_ == ValueType::kObject || OwnedDocument() != nullptr) Clear();
    // Clear keeps the member table for reuse, so it is freed separately here.
    FreeTable(object_);
    if (key_ != nullptr) {
        Value* k = key_;
        key_ = nullptr;
        k->Release();
    }
    // The string and the element list share the same room, and only the one in use may be
    // destroyed. The type is read after Clear, which may have turned a string back into an empty
    // list.
    if (type_ == ValueType::kString) {
        string_.~ValueText();
    } else {
        elements_.~ElementList();
    }
}

// Switches the shared room from list to text. The list must own no children by now, since its
// destructor frees the array of pointers and not the values. The caller sets type_ to match.
void Value::HoldText() {
    elements_.~ElementList();
    new (&string_) ValueText();
}

void Value::HoldElements() {
    string_.~ValueText();
    new (&elements_) ElementList();
}

int32_t Value::AddRef() {
    if (this == g_permanent) return 1;
    Touch();  // someone outside now holds a value of its document
    return RefCounted::AddRef();
}

// Returns the references left. A heap value is left to the base class; a value in a block is
// destroyed by hand, because its memory is part of the block.
int32_t Value::Release() {
    if (this == g_permanent) return 1;
    // Read before the destructor runs, as the value can no longer be asked for its block
    // afterwards.
    ValueBlock* block = Block();
    if (block == nullptr) return RefCounted::Release();
    // A value of a parse gives its slot back to its block.
    const int32_t left = DropReference();
    if (left > 0) return left;
    this->~Value();
    block->Drop();
    return 0;
}

std::string Value::FormatFloat(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

// Resets the shared null on each call, because a caller may have written to it through an earlier
// pointer. Whatever was written there is lost, for all holders of it.
Value* Value::GetNull() {
    Value& null = SharedNull();
    null.Become(ValueType::kNull);
    return &null;
}

Value* Value::CreateValue() {
    return Create();
}

// The copy is deep and stands alone: it has no parent and no key, and its one reference belongs to
// the caller.
Value* Value::Clone() const {
    Value* copy = Create();
    copy->CopyContentFrom(*this);
    return copy;
}

Value* Value::CreateFromString(std::string_view text) {
    Value* v = Create();
    v->Parse(text);
    return v;
}

// Returns the key with a reference added for the caller to release, or null for a value that is
// not a member of an object. The first call searches the parent's members for this value, and
// KeyAt then fills key_ in.
Value* Value::GetKey() const {
    // A member of a parse has its key made when first asked for.
    if (key_ == nullptr && parent_ != nullptr && parent_->type_ == ValueType::kObject) {
        const MemberTable& members = parent_->Table();
        for (size_t i = 0; i < members.count; ++i)
            if (members.Members()[i].value == this) {
                parent_->KeyAt(i);
                break;
            }
    }
    if (key_ != nullptr) key_->AddRef();
    return key_;
}

// Computes the hash from the value's text and keeps it; 0 means not computed yet. The type is not
// part of it, so the integer 5 and the string "5" hash alike, as do true and "1". A float uses
// four decimals: 5 becomes "5.0000" and hashes a different text.
uint32_t Value::Hash() const {
    if (hash_ != 0) return hash_;
    char text[64];
    switch (type_) {
        case ValueType::kNull:
            return 0;
        case ValueType::kBool:
            hash_ = HashText(bool_ ? "1" : "0");
            break;
        case ValueType::kInt:
            std::snprintf(text, sizeof text, "%d", int_);
            hash_ = HashText(text);
            break;
        case ValueType::kFloat:
            std::snprintf(text, sizeof text, "%.4f", static_cast<double>(float_));
            hash_ = HashText(text);
            break;
        case ValueType::kUInt:
            std::snprintf(text, sizeof text, "%u", uint_);
            hash_ = HashText(text);
            break;
        case ValueType::kString:
            hash_ = HashText(string_);
            break;
        case ValueType::kArray: {
            std::string bytes;
            // The children's hashes are joined in order, four bytes each, so [1,2] and [2,1] feed
            // different bytes into the hash.
            for (const Value* e : elements_) PutU32(bytes, e->Hash());
            hash_ = HashText(bytes);
            break;
        }
        case ValueType::kObject: {
            // In order of the keys' text hashes, whatever the order of insertion.
            const Member* members = Table().Members();
            std::vector<std::pair<uint32_t, uint32_t>> order(Table().count);  // key hash, position
            for (uint32_t i = 0; i < order.size(); ++i) order[i] = {HashText(members[i].text.View()), i};
            // Different keys can share a hash. The text breaks the tie, so that the order does not
            // depend on insertion even then.
            std::sort(order.begin(), order.end(), [members](const auto& a, const auto& b) {
                if (a.first != b.first) return a.first < b.first;
                return members[a.second].text.View() < members[b.second].text.View();
            });
            std::string bytes;
            for (const auto& [keyHash, i] : order) {
                PutU32(bytes, keyHash);
                PutU32(bytes, members[i].value->Hash());
            }
            hash_ = HashText(bytes);
            break;
        }
    }
    return hash_;
}

// For a string the length covers zero bytes inside it, which the pointer alone would hide. Other
// types go through the text conversion, with an empty text for null, arrays and objects. The
// length pointer may be null.
const char* Value::AsString(size_t* length) const {
    if (type_ == ValueType::kString) {
        if (length != nullptr) *length = string_.size();
        return string_.c_str();
    }
    const char* text = AsString("");
    if (length != nullptr) *length = std::strlen(text);
    return text;
}

// Numbers are written into one buffer shared by the process, so the returned text lasts only until
// the next number is converted; copy it to keep it. The fallback is used for null, arrays and
// objects.
const char* Value::AsString(const char* fallback) const {
    switch (type_) {
        case ValueType::kBool:
            return bool_ ? "true" : "false";
        case ValueType::kInt:
            std::snprintf(g_numberText, sizeof g_numberText, "%d", int_);
            return g_numberText;
        case ValueType::kFloat:
            std::snprintf(g_numberText, sizeof g_numberText, "%f", static_cast<double>(float_));
            return g_numberText;
        case ValueType::kUInt:
            std::snprintf(g_numberText, sizeof g_numberText, "%u", uint_);
            return g_numberText;
        case ValueType::kString:
            return string_.c_str();
        default:
            return fallback;
    }
}

// An unsigned value above the signed range wraps, so 4294967295 gives -1, whereas a float is held
// at the limits. A string needs only to start with a number: "12abc" gives 12 and "abc" the
// fallback.
int32_t Value::AsInt(int32_t fallback) const {
    switch (type_) {
        case ValueType::kBool:
            return bool_ ? 1 : 0;
        case ValueType::kInt:
            return int_;
        case ValueType::kUInt:
            return static_cast<int32_t>(uint_);
        case ValueType::kFloat:
            return SaturateToInt(float_);
        case ValueType::kString: {
            int v = 0;
            return std::sscanf(string_.c_str(), "%d", &v) == 1 ? v : fallback;
        }
        default:
            return fallback;
    }
}

// A negative integer wraps but a negative float does not: the integer -1 gives 4294967295 and the
// float -1 gives 0.
uint32_t Value::AsUInt(uint32_t fallback) const {
    switch (type_) {
        case ValueType::kBool:
            return bool_ ? 1 : 0;
        case ValueType::kInt:
            return static_cast<uint32_t>(int_);
        case ValueType::kUInt:
            return uint_;
        case ValueType::kFloat:
            return SaturateToUInt(float_);
        case ValueType::kString: {
            unsigned v = 0;
            return std::sscanf(string_.c_str(), "%u", &v) == 1 ? v : fallback;
        }
        default:
            return fallback;
    }
}

// Large integers lose precision, since a float holds whole numbers exactly only up to 16777216;
// 16777217 comes back as 16777216.
float Value::AsFloat(float fallback) const {
    switch (type_) {
        case ValueType::kBool:
            return bool_ ? 1.0f : 0.0f;
        case ValueType::kInt:
            return static_cast<float>(int_);
        case ValueType::kUInt:
            return static_cast<float>(uint_);
        case ValueType::kFloat:
            return float_;
        case ValueType::kString: {
            float v = 0.0f;
            return std::sscanf(string_.c_str(), "%f", &v) == 1 ? v : fallback;
        }
        default:
            return fallback;
    }
}

// The fallback serves null alone. Arrays and objects are true even when empty. A string is true if
// it is exactly "true" or starts with a number other than zero, so "0.5" is true and "yes" is
// false.
bool Value::AsBool(bool fallback) const {
    switch (type_) {
        case ValueType::kNull:
            return fallback;
        case ValueType::kBool:
            return bool_;
        case ValueType::kInt:
            return int_ != 0;
        case ValueType::kUInt:
            return uint_ != 0;
        case ValueType::kFloat:
            return float_ != 0.0f;
        case ValueType::kString:
            return string_ == "true" || AsFloat(0.0f) != 0.0f;
        default:
            return true;
    }
}

// Cuts the value loose from its parent and gives back its own reference to the key; the table's
// reference to the same key is separate. The pointer is emptied before the release, so nothing can
// reach the key through it.
void Value::Detach() {
    parent_ = nullptr;
    if (key_ != nullptr) {
        Value* k = key_;
        key_ = nullptr;
        k->Release();
    }
}

// Ends the pristine state of the document this value lies in. Call it before anything outside can
// hold or move one of its values, because a pristine document is dropped without looking at them.
// A value outside a document is not affected.
void Value::Touch() {
    const ValueBlock* block = Block();
    if (block != nullptr && block->Document() != nullptr) block->Document()->Touch();
}

// home_ holds either nothing or a pointer, and its lowest bit marks an owned document. This relies
// on documents lying at even addresses, so that the bit is free.
void Value::TakeDocument(ValueDocument* document) {
    home_ = reinterpret_cast<uintptr_t>(document) | 1;
}

void Value::ReleaseDocument(bool whole) {
    ValueDocument* document = OwnedDocument();
    if (document == nullptr) return;
    // Emptied before the release, so this value no longer refers to the document while it is being
    // ended.
    home_ = 0;
    document->Release(whole);
}

// Empties the value to null and releases what it owned. The order is children, keys, storage, then
// the document, since the earlier ones may lie in the document's memory.
void Value::Clear() {
    ValueDocument* document = OwnedDocument();
    if (type_ != ValueType::kArray && type_ != ValueType::kObject && type_ != ValueType::kString) {
        type_ = ValueType::kNull;
        hash_ = 0;
        ReleaseDocument(true);
        return;
    }
    // The children from a pristine document this value took are reached by
    // nothing else: they go with its blocks, unvisited.
    const bool whole = document != nullptr && document->Pristine();
    // Only values from the document's own blocks may be skipped. A child added from the heap has
    // nobody else to free it and is released as usual.
    const auto unvisited = [whole, document](const Value* child) {
        const ValueBlock* block = child->Block();
        return whole && block != nullptr && block->Document() == document;
    };
    // A string's bytes go with it; the room holds an empty element list again.
    if (type_ == ValueType::kString) HoldElements();
    // Children are made here (Create, a parse's blocks), always plain values:
    // their release needs no virtual call.
    for (Value* e : elements_) {
        if (unvisited(e)) continue;
        // A child that someone else still holds lives on, so it must lose its parent link before
        // the release.
        e->Detach();
        e->Value::Release();
    }
    elements_.clear();
    // Members go first, then keys; a member's release never reaches back here
    // because it loses its parent link before. The table stays for reuse.
    if (object_ != nullptr) {
        for (const Member& m : *object_) {
            if (unvisited(m.value)) continue;
            m.value->Detach();
            m.value->Value::Release();
        }
        for (Member& m : MutableMembers()) {
            m.text.Free();
            if (m.key == nullptr) continue;
            // A key can outlive the table if a caller got it from GetKey, so its link to this
            // object is cut first.
            m.key->parent_ = nullptr;
            m.key->Release();
        }
        object_->count = 0;
        FreeIndex(*object_);
    }
    type_ = ValueType::kNull;
    uint_ = 0;
    hash_ = 0;
    if (document != nullptr) {
        // The storage this value kept in the document goes before it.
        decltype(elements_)().swap(elements_);
        // In a value that took a document the table may lie in that document's memory, so it is
        // not kept for reuse here.
        FreeTable(object_);
        object_ = nullptr;
        ReleaseDocument(true);
    }
}

// A value counts as its own ancestor, which lets callers refuse the value itself and its
// containers with one test.
bool Value::IsAncestorOf(const Value* v) const {
    for (const Value* p = v; p != nullptr; p = p->parent_)
        if (p == this) return true;
    return false;
}

// Moves the content of another value into this one without copying and leaves the other null. This
// value's own parent and key stay as they are, so it keeps its place in its tree.
void Value::TakeContent(Value& from) {
    Touch();
    from.Touch();
    Clear();
    // The other's values now hang from this one: its document is ended
    // without freeing them.
    from.ReleaseDocument(false);
    type_ = from.type_;
    hash_ = from.hash_;
    // The scalars share this storage, so copying its bytes carries a boolean, integer or float
    // alike.
    std::memcpy(&uint_, &from.uint_, sizeof uint_);
    // Cleared, this value holds an empty element list.
    if (type_ == ValueType::kString) {
        HoldText();
        string_.swap(from.string_);
    } else {
        elements_.swap(from.elements_);
        for (Value* e : elements_) e->parent_ = this;
    }
    // The table left over from Clear goes to the other value in exchange, which frees or reuses
    // it.
    std::swap(object_, from.object_);
    if (object_ != nullptr) {
        for (const Member& m : *object_) {
            if (m.key != nullptr) m.key->parent_ = this;
            // Children still point at the old owner after the swap; without this step lookups of
            // keys and ancestors would follow a wrong parent.
            m.value->parent_ = this;
        }
    }
    from.Clear();
}

namespace {
// Containers with at least this many elements or members are copied the way
// a parse makes a tree: from blocks, a handful of allocations however large,
// and freed as few. Smaller ones stay on the heap, so that a small copy kept
// for long does not hold a block.
constexpr size_t kBlockCopyFrom = 32;
}  // namespace

void Value::CopyContentFrom(const Value& from) {
    // A string has no element list to ask, because its text occupies that room. For the rest, 31
    // children are copied on the heap and 32 from blocks.
    const size_t width = from.type_ == ValueType::kString ? 0 : from.elements_.size() + from.Table().count;
    if (t_pieceMaker != nullptr || width < kBlockCopyFrom) {
        // Inside a parse or a larger copy, from its blocks; its members
        // decide for themselves otherwise.
        CopyContentWith(from, t_pieceMaker);
        return;
    }
    ValueMaker maker;
    {
        const ValuePieceSource::FromParse pieces(maker);
        CopyContentWith(from, &maker);
    }
    // A value of its own takes the copy's document, as it would a parse's.
    if (home_ == 0) {
        if (ValueDocument* document = maker.TakeDocument(); document != nullptr) TakeDocument(document);
    }
}

// Builds the whole copy in a local and moves it over at the end. The source may therefore lie
// inside this value: it is read completely before the old content is cleared.
void Value::CopyContentWith(const Value& from, ValueMaker* maker) {
    Value copy;
    if (from.type_ == ValueType::kString) {
        copy.HoldText();
        copy.string_ = from.string_;
    } else {
        copy.elements_.reserve(from.elements_.size());
        for (const Value* e : from.elements_) {
            Value* c = maker != nullptr ? maker->Make() : Create();
            c->CopyContentFrom(*e);
            c->parent_ = &copy;
            copy.elements_.push_back(c);
        }
    }
    copy.type_ = from.type_;
    copy.hash_ = from.hash_;
    std::memcpy(&copy.uint_, &from.uint_, sizeof uint_);
    const MemberTable& members = from.Table();
    // The number of members is known, so the table gets its final size at once and AddMember does
    // not have to grow it.
    if (members.count != 0) copy.Regrow(members.count, maker);
    for (const Member& m : members) {
        Value* mc = maker != nullptr ? maker->Make() : Create();
        mc->CopyContentFrom(*m.value);
        mc->parent_ = &copy;
        // Keys in the source are distinct already and their hashes known, so no lookup and no
        // hashing is needed.
        copy.AddMember(mc, m.text.View(), m.hash, m.keyType, maker);
    }
    TakeContent(copy);
}

// Creates an empty table on demand, so the caller can rely on getting one to write to.
Value::MemberTable& Value::Table() {
    if (object_ == nullptr) Regrow(0);
    return *object_;
}

const Value::MemberTable& Value::Table() const {
    // Reading must not allocate, so values without members share one empty table.
    static const MemberTable empty{0, 0, 0, nullptr, nullptr};
    return object_ != nullptr ? *object_ : empty;
}

std::span<Value::Member> Value::MutableMembers() {
    if (object_ == nullptr) return {};
    return {object_->Members(), object_->count};
}

// The name is borrowed: unlike GetKey this adds no reference. A bad index or a value that is no
// object gives the shared null.
Value* Value::GetMemberName(int32_t index) {
    if (type_ != ValueType::kObject || index < 0 || static_cast<size_t>(index) >= Table().count)
        return GetNull();
    return KeyAt(static_cast<size_t>(index));
}

// Returns the key of the member at this position, made as a value on first request, since most
// readers need only its text. The position must be below the count.
Value* Value::KeyAt(size_t position) {
    Member& m = Table().Members()[position];
    if (m.key != nullptr) return m.key;
    Touch();
    m.value->Touch();
    Value* key = Create();
    const std::string_view text = m.text.View();
    // The key gets back the type it was created with: the text "7" becomes the integer 7 if the
    // member was added by a signed number, and a string otherwise.
    if (m.keyType == ValueType::kInt) {
        int32_t v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        key->SetAsInt(v);
    } else if (m.keyType == ValueType::kUInt) {
        uint32_t v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        key->SetAsUInt(v);
    } else {
        key->SetAsString(text.data(), text.size());
    }
    // One reference for the table, one for the member.
    key->parent_ = this;
    m.key = key;
    m.value->key_ = key;
    // Create supplied the first of the two references and this adds the second. Detach gives back
    // the member's, and removing the table entry gives back the other.
    key->AddRef();
    return key;
}

// Returns the member's position or -1. Hashes are compared first because that is cheap, and the
// text then settles it, since different names may share a hash.
int32_t Value::FindMemberIndex(uint32_t hash, std::string_view text) const {
    const MemberTable& table = Table();
    const Member* members = table.Members();
    if (table.index == nullptr) {
        for (uint32_t i = 0; i < table.count; ++i) {
            const Member& m = members[i];
            if (m.hash == hash && m.text.View() == text) return static_cast<int32_t>(i);
        }
        return -1;
    }
    // The index size is a power of two, so the mask replaces a division. The search steps to the
    // next slot on a collision and ends at an empty one, which exists because the index is kept at
    // most half full.
    const size_t mask = table.indexSize - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = table.index[slot];
        if (entry == 0) return -1;
        const Member& m = members[entry - 1];
        if (m.hash == hash && m.text.View() == text) return static_cast<int32_t>(entry - 1);
    }
}

// Builds the index anew from the members; positions are stored plus one so that 0 can mean empty.
// The size is the first power of two, from 16 on, that is at least four times the count: 20
// members give 128 slots. Tables of up to kIndexFrom members go without one.
void Value::RebuildIndex() {
    MemberTable& table = Table();
    FreeIndex(table);
    if (table.count <= kIndexFrom) return;
    uint32_t size = 16;
    while (size < table.count * 4) size *= 2;
    table.index = static_cast<uint32_t*>(ValuePieceSource::Allocate(size * sizeof(uint32_t)));
    std::memset(table.index, 0, size * sizeof(uint32_t));
    table.indexSize = size;
    const size_t mask = size - 1;
    const Member* members = table.Members();
    for (uint32_t i = 0; i < table.count; ++i) {
        size_t slot = members[i].hash & mask;
        while (table.index[slot] != 0) slot = (slot + 1) & mask;
        table.index[slot] = i + 1;
    }
}

// Appends a member and takes over the caller's reference to the value. It does not look for
// duplicates or set the parent link; both are up to the caller.
void Value::AddMember(Value* value, std::string_view text, uint32_t hash, ValueType keyType,
                      ValueMaker* maker) {
    Touch();
    if (object_ == nullptr || object_->count == object_->capacity)
        Regrow(object_ == nullptr || object_->capacity < 2 ? 4 : object_->capacity * 2, maker);
    MemberTable& table = *object_;
    Member& m = table.Members()[table.count];
    m.value = value;
    m.key = nullptr;
    m.hash = hash;
    m.keyType = keyType;
    m.text.Assign(text);
    const uint32_t count = ++table.count;
    if (count <= kIndexFrom) return;
    // At most half full: probes stay short.
    if (table.indexSize < count * 2) {
        // Rebuilding leaves room for the count to double before the next one. An index of 128
        // slots serves 64 members, and the 65th leads to one of 512. The rebuild enters the new
        // member too, hence the return.
        RebuildIndex();
        return;
    }
    const size_t mask = table.indexSize - 1;
    size_t slot = hash & mask;
    while (table.index[slot] != 0) slot = (slot + 1) & mask;
    // The count after adding equals the new member's position plus one, which is the form the
    // index stores.
    table.index[slot] = count;
}

// A new member starts as null. The table stores pointers, so a returned value stays where it is
// when the table grows later.
Value* Value::FindOrCreateMember(std::string_view text, ValueType keyType, ValueMaker* maker) {
    const uint32_t hash = KeyHash(text);
    const int32_t found = FindMemberIndex(hash, text);
    if (found >= 0) return Table().Members()[found].value;
    Value* member = maker != nullptr ? maker->Make() : Create();
    member->parent_ = this;
    AddMember(member, text, hash, keyType, maker);
    return member;
}

// Makes an object of whatever this is. An array keeps its elements under their positions, so
// ["a","b"] becomes {"0":"a","1":"b"}; a scalar or string loses its content.
Value* Value::GetMemberByString(std::string_view name) {
    if (type_ == ValueType::kArray) {
        Touch();
        decltype(elements_) elements;
        // The elements move out first, so that this value can become an object while they are
        // still being read.
        elements.swap(elements_);
        type_ = ValueType::kObject;
        hash_ = 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            const std::string text = std::to_string(i);
            Value* member = FindOrCreateMember(text, ValueType::kUInt);
            elements[i]->parent_ = nullptr;
            member->SetAsValue(elements[i]);
            elements[i]->Release();
        }
    } else if (type_ != ValueType::kObject) {
        Become(ValueType::kObject);
    }
    return FindOrCreateMember(name, ValueType::kString);
}

// The new element is null and belongs to this array. The position may be at most the present size,
// which means the end.
Value* Value::NewElementAt(size_t position) {
    Touch();
    Value* e = Create();
    e->parent_ = this;
    elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(position), e);
    return e;
}

// In an object the number is a key, written as text, and may be negative. Otherwise the value
// becomes an array and is padded with nulls up to the index: index 5 on two elements adds four. A
// negative index gives the shared null.
Value* Value::GetMemberByInt(int32_t index) {
    if (type_ == ValueType::kObject) {
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%d", index);
        return FindOrCreateMember(std::string_view(text, static_cast<size_t>(n)), ValueType::kInt);
    }
    if (type_ != ValueType::kArray) Become(ValueType::kArray);
    if (index < 0) return GetNull();
    while (elements_.size() <= static_cast<size_t>(index)) NewElementAt(elements_.size());
    return elements_[static_cast<size_t>(index)];
}

// In an object this goes by position and not by key, and gives a null pointer outside the range.
// On an array it behaves as GetMemberByInt and can grow it.
Value* Value::GetMemberAt(int32_t index) {
    if (type_ == ValueType::kObject) {
        if (index < 0 || static_cast<size_t>(index) >= Table().count) return nullptr;
        return Table().Members()[index].value;
    }
    return GetMemberByInt(index);
}

Value* Value::GetMemberByString(std::string_view name) const {
    auto* self = const_cast<Value*>(this);
    if (type_ != ValueType::kObject) self->Become(ValueType::kObject);
    return self->GetMemberByString(name);
}

Value* Value::GetMemberByInt(int32_t index) const {
    auto* self = const_cast<Value*>(this);
    if (type_ != ValueType::kObject && type_ != ValueType::kArray) self->Become(ValueType::kObject);
    return self->GetMemberByInt(index);
}

Value* Value::GetMemberAt(int32_t index) const {
    if (type_ != ValueType::kObject && type_ != ValueType::kArray) return &SharedNull();
    return const_cast<Value*>(this)->GetMemberAt(index);
}

int32_t Value::GetMemberCount() const {
    if (type_ == ValueType::kArray) return static_cast<int32_t>(elements_.size());
    if (type_ == ValueType::kObject) return static_cast<int32_t>(Table().count);
    return 0;
}

// The lookup to use for reading: it creates nothing and converts nothing, and a null pointer means
// absent. A member that holds null is found and returned.
const Value* Value::FindMember(std::string_view name) const {
    if (type_ != ValueType::kObject) return nullptr;
    const int32_t found = FindMemberIndex(KeyHash(name), name);
    return found < 0 ? nullptr : Table().Members()[found].value;
}

// Turns the value into an array if it is not one, giving up its old content, and returns a null
// element for the caller to fill.
Value* Value::NewElement(bool atFront) {
    if (type_ != ValueType::kArray) Become(ValueType::kArray);
    return NewElementAt(atFront ? 0 : elements_.size());
}

void Value::AppendString(const char* text) {
    NewElement(false)->SetAsString(text);
}
void Value::AppendInt(int32_t v) {
    NewElement(false)->SetAsInt(v);
}
void Value::AppendUInt(uint32_t v) {
    NewElement(false)->SetAsUInt(v);
}
void Value::AppendFloat(float v) {
    NewElement(false)->SetAsFloat(v);
}
void Value::AppendBool(bool v) {
    NewElement(false)->SetAsBool(v);
}
void Value::PrependString(const char* text) {
    NewElement(true)->SetAsString(text);
}
void Value::PrependInt(int32_t v) {
    NewElement(true)->SetAsInt(v);
}
void Value::PrependUInt(uint32_t v) {
    NewElement(true)->SetAsUInt(v);
}
void Value::PrependFloat(float v) {
    NewElement(true)->SetAsFloat(v);
}
void Value::PrependBool(bool v) {
    NewElement(true)->SetAsBool(v);
}

// Copied first: the source may be this array or one of its elements.
void Value::AppendValue(const Value* v) {
    // Copied straight into the new element, unless the copy would see it:
    // this array itself or one that holds it.
    if (v == nullptr || (v != this && !v->IsAncestorOf(this))) {
        Value* e = NewElement(false);
        if (v != nullptr) e->CopyContentFrom(*v);
        return;
    }
    // Adding the element first would put it inside the very tree being copied, so here the copy is
    // made before the array changes.
    Value* copy = v->Clone();
    NewElement(false)->TakeContent(*copy);
    copy->Release();
}

void Value::PrependValue(const Value* v) {
    // Copies first in every case, which also covers a source that is this array or holds it.
    Value* copy = v != nullptr ? v->Clone() : Create();
    NewElement(true)->TakeContent(*copy);
    copy->Release();
}

void Value::RemoveLast() {
    // The type test keeps this from removing a member of an object, which RemoveMemberAt would do
    // as well.
    if (type_ == ValueType::kArray && !elements_.empty())
        RemoveMemberAt(static_cast<int32_t>(elements_.size()) - 1);
}

void Value::RemoveFirst() {
    if (type_ == ValueType::kArray && !elements_.empty()) RemoveMemberAt(0);
}

void Value::RemoveObjectMemberAt(size_t position) {
    Touch();
    MemberTable& table = Table();
    // The record is copied out before the later ones slide over it; its text, value and key are
    // released from that copy once the table is consistent again.
    Member m = table.Members()[position];
    std::memmove(static_cast<void*>(table.Members() + position), table.Members() + position + 1,
                 (table.count - position - 1) * sizeof(Member));
    --table.count;
    // Members behind the gap moved down by one, so the positions in the index are wrong until it
    // is rebuilt.
    if (table.index != nullptr) RebuildIndex();
    m.text.Free();
    m.value->Detach();
    m.value->Release();
    if (m.key != nullptr) {
        m.key->parent_ = nullptr;
        m.key->Release();
    }
}

void Value::RemoveMemberByKey(uint32_t hash, std::string_view text) {
    const int32_t found = FindMemberIndex(hash, text);
    if (found >= 0) RemoveObjectMemberAt(static_cast<size_t>(found));
}

void Value::RemoveMemberAt(int32_t index) {
    if (index < 0) return;
    const auto i = static_cast<size_t>(index);
    if (type_ == ValueType::kArray) {
        if (i >= elements_.size()) return;
        Touch();
        Value* e = elements_[i];
        elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
        e->Detach();
        e->Release();
    } else if (type_ == ValueType::kObject) {
        if (i >= Table().count) return;
        RemoveObjectMemberAt(i);
    }
}

// Rebuilds the array from a list of entries: an element by index, a ready-made value whose
// reference passes to the array, or a number. From [10,20,30] the entries index 2, index 2 and
// number 5 give [30,30,5]: the first moves the element, the second clones it, and 5 is written
// over the dropped 10. The unused 20 is then released.
void Value::RearrangeElements(const std::vector<ElementSource>& sources) {
    if (type_ != ValueType::kArray) {
        // The ready-made values were handed over to this call, so they are released even though
        // there is no array to put them in.
        for (const ElementSource& source : sources)
            if (source.index < 0 && source.made != nullptr) source.made->Release();
        return;
    }
    // An array that took a pristine document leaves what it drops to the
    // document's end, unvisited: a long journal drops most of its elements,
    // and reading them all back costs more than the compaction saves.
    ValueDocument* document = OwnedDocument();
    const bool leaveDropped = document != nullptr && document->Pristine();
    Touch();
    const size_t count = elements_.size();
    const auto named = [count](const ElementSource& source) {
        return source.index >= 0 && static_cast<size_t>(source.index) < count;
    };
    // 0: dropped, 1: kept, 2: kept and taken once, 3: dropped and written over.
    std::vector<uint8_t> state(count, 0);
    for (const ElementSource& source : sources)
        if (named(source)) state[static_cast<size_t>(source.index)] = 1;
    // New integers are written over dropped scalars, in element order,
    // instead of releasing one value and making another. Each element is
    // visited once at most: a long journal's elements are far apart.
    size_t nextDropped = leaveDropped ? count : 0;
    const auto takeDropped = [&]() -> Value* {
        for (; nextDropped < count; ++nextDropped) {
            if (state[nextDropped] != 0) continue;
            Value* e = elements_[nextDropped];
            if (e->type_ == ValueType::kArray || e->type_ == ValueType::kObject) continue;
            // Marked 3 so that the release at the end does not free a value that is now part of
            // the result.
            state[nextDropped++] = 3;
            return e;
        }
        return nullptr;
    };
    ElementList result;
    result.reserve(sources.size());
    // The entries name elements far apart in a long array: their slots are
    // fetched a few entries ahead.
    constexpr size_t kFetchAhead = 16;
    for (size_t k = 0; k < sources.size(); ++k) {
        const ElementSource& source = sources[k];
        // Only a hint to the processor; it does not change the result.
        if (k + kFetchAhead < sources.size() && named(sources[k + kFetchAhead]))
            __builtin_prefetch(&elements_[static_cast<size_t>(sources[k + kFetchAhead].index)]);
        if (named(source)) {
            const auto i = static_cast<size_t>(source.index);
            if (state[i] == 1) {
                state[i] = 2;
                result.push_back(elements_[i]);  // its parent already
                continue;
            }
            // An element has one parent and one place, so each use after the first needs a copy of
            // its own.
            Value* copy = elements_[i]->Clone();
            copy->parent_ = this;
            result.push_back(copy);
            continue;
        }
        Value* e = source.made;
        if (e == nullptr) {
            e = takeDropped();
            if (e == nullptr) e = Create();
            e->SetAsInt(source.number);
        }
        e->parent_ = this;
        result.push_back(e);
    }
    if (leaveDropped) {
        // Kept elements are taken out of the old list, so that what goes to the document is only
        // what was dropped.
        for (const ElementSource& source : sources)
            if (named(source)) elements_[static_cast<size_t>(source.index)] = nullptr;
        elements_.swap(result);
        document->KeepDropped(std::move(result));
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (state[i] != 0) continue;
        Value* e = elements_[i];
        ValueBlock* block = e->Block();
        // A value of a block that nothing else holds and that has nothing to
        // free has its slot go with the block, unwritten: a long journal drops
        // most of its elements.
        if (block != nullptr && e->HoldsNothingToFree()) {
            // The block is told that one use has ended, and the value's destructor is skipped.
            // That is correct only because HoldsNothingToFree found nothing for it to release.
            block->Drop();
            continue;
        }
        e->Detach();
        e->Value::Release();
    }
    elements_.swap(result);
}

void Value::RemoveMemberByInt(int32_t key) {
    if (type_ != ValueType::kObject) return;
    char text[16];
    // Written in the same form as in GetMemberByInt, so the number 7 and the name "7" mean the
    // same member.
    const int n = std::snprintf(text, sizeof text, "%d", key);
    const std::string_view name(text, static_cast<size_t>(n));
    RemoveMemberByKey(KeyHash(name), name);
}

void Value::RemoveMemberByString(std::string_view name) {
    if (type_ != ValueType::kObject) return;
    RemoveMemberByKey(KeyHash(name), name);
}

// Tells whether a value's memory can go without its destructor. It must have no other holder, no
// key, no table and no children, and its text or list may not have storage elsewhere.
bool Value::HoldsNothingToFree() const {
    if (RefCounted::GetRefCount() != 1 || key_ != nullptr || object_ != nullptr) return false;
    switch (type_) {
        case ValueType::kArray:
        case ValueType::kObject:
            return false;
        case ValueType::kString: {
            // Short texts keep their bytes inside the value.
            const auto* bytes = reinterpret_cast<const unsigned char*>(string_.data());
            const auto* self = reinterpret_cast<const unsigned char*>(this);
            // If the characters lie within this object's own bytes, the string has no separate
            // storage to free.
            return bytes >= self && bytes < self + sizeof(Value);
        }
        default:
            // A list left from an earlier array still holds its room.
            return elements_.capacity() == 0;
    }
}

// Moves all elements to the end of this array without copying and leaves the source an empty
// array. It refuses the value itself and any source that holds it, because this value would then
// end up inside itself.
void Value::TakeElementsFrom(Value& from) {
    if (from.type_ != ValueType::kArray || &from == this || from.IsAncestorOf(this)) return;
    if (type_ != ValueType::kArray) Become(ValueType::kArray);
    Touch();
    from.Touch();
    for (Value* e : from.elements_) {
        e->parent_ = this;
        elements_.push_back(e);
    }
    // Only the pointers are dropped; the references they stood for now belong to this array.
    from.elements_.clear();
}

// A null takes a copy of the other array, and a value of another type stays unchanged. Appending
// [1,2] to itself gives [1,2,1,2], because the copy is complete before the first element is added.
void Value::AppendArray(const Value* other) {
    if (other == nullptr || !other->IsArray()) return;
    if (type_ == ValueType::kNull) {
        SetAsValue(other);
        return;
    }
    if (type_ != ValueType::kArray) return;
    // Copied once (the other may be this array), then its elements move over.
    Value* copy = other->Clone();
    for (Value* e : copy->elements_) NewElement(false)->TakeContent(*e);
    copy->Release();
}

void Value::AppendToString(std::string_view text) {
    if (type_ != ValueType::kString) return;
    Touch();
    string_.append(text);
    // The text was changed in place, so the kept hash no longer fits and is computed again when
    // asked for.
    hash_ = 0;
}

void Value::SetAsString(const char* bytes, size_t length) {
    // Copied before the type changes, because the bytes may belong to this value's own string and
    // would be gone by then. A null pointer gives an empty string whatever the length says.
    ValueText copy(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
    Become(ValueType::kString);
    string_.swap(copy);
}

void Value::SetAsString(const char* text) {
    // The length ends at the first zero byte; text that contains zeros needs the overload with a
    // length.
    SetAsString(text, text != nullptr ? std::strlen(text) : 0);
}

void Value::SetAsInt(int32_t v) {
    Become(ValueType::kInt);
    int_ = v;
}

void Value::SetAsUInt(uint32_t v) {
    Become(ValueType::kUInt);
    uint_ = v;
}

void Value::SetAsFloat(float v) {
    Become(ValueType::kFloat);
    float_ = v;
}

void Value::SetAsBool(bool v) {
    Become(ValueType::kBool);
    bool_ = v;
}

// Takes a deep copy and keeps this value's place and key in its tree. A null pointer sets null.
// The source may be a part of this value, since CopyContentFrom finishes its copy before it clears
// anything.
void Value::SetAsValue(const Value* other) {
    if (other == nullptr) {
        Become(ValueType::kNull);
        return;
    }
    if (other == this) return;
    CopyContentFrom(*other);
}

}  // namespace Orbwire
