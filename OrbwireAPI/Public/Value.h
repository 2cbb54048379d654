// The online client's one dynamic data type: requests, replies, local files,
// catalogues and script data are trees of values, read and written as JSON.
//
// Ownership: Create, CreateValue, Clone and CreateFromString return a value
// with one reference owned by the caller. Children belong to their container
// and are returned without a reference. Reads never fail: a missing member is
// created, or the shared null is returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

class ValueBlock;
class ValueDocument;
class ValueMaker;

// Where a value keeps its strings' bytes, element lists, long keys and
// indexes: on the heap, or, while a parse runs on this thread, carved from
// that parse's blocks (each piece records which, and holds its block until
// freed).
class ValuePieceSource {
public:
    static void* Allocate(size_t bytes);
    static void Free(void* piece) noexcept;

    // Makes the parse's blocks the source of new pieces on this thread for
    // the life of the scope.
    class FromParse {
    public:
        explicit FromParse(ValueMaker& maker);
        ~FromParse();
        FromParse(const FromParse&) = delete;
        FromParse& operator=(const FromParse&) = delete;

    private:
        ValueMaker* previous_;
    };
};

template <typename T>
class ValuePieces {
public:
    using value_type = T;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;
    template <typename U>
    struct rebind {
        using other = ValuePieces<U>;
    };
    ValuePieces() = default;
    template <typename U>
    ValuePieces(const ValuePieces<U>&) {}  // NOLINT: every source is the same
    T* allocate(size_t count) { return static_cast<T*>(ValuePieceSource::Allocate(count * sizeof(T))); }
    void deallocate(T* items, size_t) noexcept { ValuePieceSource::Free(items); }
    template <typename U>
    bool operator==(const ValuePieces<U>&) const {
        return true;
    }
};

using TextPieces = ValuePieces<char>;
using ValueText = std::basic_string<char, std::char_traits<char>, TextPieces>;

// The numbers are stored by the journal of local edits: never change them.
enum class ValueType : int32_t {
    kNull = 0,
    kObject = 1,
    kArray = 2,
    kBool = 3,
    kInt = 4,
    kFloat = 5,
    kUInt = 6,
    kString = 7,
};

// A reference-counted copy of a text, as ToString returns it.
class StringHolder : public RefCounted {
public:
    explicit StringHolder(std::string text) : text_(std::move(text)) {}
    virtual const char* GetText(size_t* length) const {
        if (length != nullptr) *length = text_.size();
        return text_.data();
    }
    virtual const char* GetCString() const { return text_.c_str(); }
    virtual size_t GetLength() const { return text_.size(); }

private:
    std::string text_;
};

class Value : public RefCounted {
public:
    // Not defaulted: the room strings and element lists share is set up here.
    Value() {}  // NOLINT(modernize-use-equals-default)
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() override;

    static Value* Create();  // a null value, count 1

    int32_t AddRef() override;
    int32_t Release() override;

    // The process-wide null, reset to null on every hand-out; never destroyed.
    virtual Value* GetNull();
    virtual Value* CreateValue();
    virtual Value* Clone() const;
    virtual Value* CreateFromString(std::string_view text);
    // Parses into this value; text after the first complete value is ignored.
    virtual bool Parse(std::string_view text);
    virtual StringHolder* ToString() const;
    virtual Value* GetParent() const { return parent_; }
    virtual Value* GetKey() const;  // reference added
    virtual uint32_t Hash() const;

    virtual bool IsNull() const { return type_ == ValueType::kNull; }
    virtual bool IsBool() const { return type_ == ValueType::kBool; }
    virtual bool IsNumber() const { return IsInt() || IsFloat() || IsUInt(); }
    virtual bool IsString() const { return type_ == ValueType::kString; }
    virtual bool IsArray() const { return type_ == ValueType::kArray; }
    virtual bool IsObject() const { return type_ == ValueType::kObject; }
    virtual bool IsFloat() const { return type_ == ValueType::kFloat; }
    virtual bool IsInt() const { return type_ == ValueType::kInt; }
    virtual bool IsUInt() const { return type_ == ValueType::kUInt; }

    // A string's bytes; other types their AsString("") text.
    virtual const char* AsString(size_t* length) const;
    // Number texts live in one shared buffer until the next such call.
    virtual const char* AsString(const char* fallback) const;
    virtual int32_t AsInt(int32_t fallback) const;
    virtual uint32_t AsUInt(uint32_t fallback) const;
    virtual float AsFloat(float fallback) const;
    virtual bool AsBool(bool fallback) const;

    virtual Value* GetMemberName(int32_t index);
    virtual Value* GetMemberByString(std::string_view name);
    virtual Value* GetMemberByInt(int32_t index);
    // Objects out of range give nullptr.
    virtual Value* GetMemberAt(int32_t index);
    // The read-only forms. They still make what they look for: any
    // non-object (an array too) becomes an empty object before a lookup by
    // name, any non-container before one by number; by position a
    // non-container gives the shared null as it is.
    virtual Value* GetMemberByString(std::string_view name) const;
    virtual Value* GetMemberByInt(int32_t index) const;
    virtual Value* GetMemberAt(int32_t index) const;
    virtual int32_t GetMemberCount() const;

    virtual void AppendString(const char* text);
    virtual void AppendInt(int32_t v);
    virtual void AppendUInt(uint32_t v);
    virtual void AppendFloat(float v);
    virtual void AppendBool(bool v);
    virtual void AppendValue(const Value* v);
    virtual void PrependString(const char* text);
    virtual void PrependInt(int32_t v);
    virtual void PrependUInt(uint32_t v);
    virtual void PrependFloat(float v);
    virtual void PrependBool(bool v);
    virtual void PrependValue(const Value* v);
    virtual void RemoveLast();
    virtual void RemoveFirst();
    virtual void RemoveMemberAt(int32_t index);
    virtual void RemoveMemberByInt(int32_t key);
    virtual void RemoveMemberByString(std::string_view name);
    virtual void AppendArray(const Value* other);
    virtual void AppendToString(std::string_view text);

    virtual void SetAsString(const char* bytes, size_t length);
    virtual void SetAsString(const char* text);
    virtual void SetAsInt(int32_t v);
    virtual void SetAsUInt(uint32_t v);
    virtual void SetAsFloat(float v);
    virtual void SetAsBool(bool v);
    virtual void SetAsValue(const Value* other);

    virtual bool NotEquals(const Value* other) const { return !Equals(other); }
    virtual bool Equals(const Value* other) const;
    virtual bool LessThan(const Value* other) const;
    virtual bool GreaterThan(const Value* other) const;
    virtual bool LessOrEqual(const Value* other) const;
    virtual bool GreaterOrEqual(const Value* other) const;

    virtual Value* Add(const Value* other);
    virtual Value* Subtract(const Value* other);
    virtual Value* Multiply(const Value* other);
    virtual Value* Divide(const Value* other);
    virtual Value* Modulo(const Value* other);

    Value& operator[](std::string_view name) { return *GetMemberByString(name); }
    Value& operator[](int32_t index) { return *GetMemberByInt(index); }
    Value& operator[](std::string_view name) const { return *GetMemberByString(name); }
    Value& operator[](int32_t index) const { return *GetMemberByInt(index); }

    // Takes the other's content without copying it; the other becomes null.
    void MoveContentFrom(Value& other) {
        if (&other != this && !IsAncestorOf(&other) && !other.IsAncestorOf(this)) TakeContent(other);
    }
    // Rebuilds an array from its own elements and new ones, in the order
    // given, without copying what it keeps: an entry with an index takes that
    // element of the array (a second use of one takes a copy), one without
    // takes over `made` (a value with one count) or, when `made` is null, is
    // the integer `number`, written into an element no entry names where
    // there is one. The elements no entry names are released, at once or,
    // when the array took a pristine parse, with that parse's document.
    // Nothing happens on a value that is not an array.
    struct ElementSource {
        int32_t index;
        Value* made;
        int32_t number = 0;
    };
    void RearrangeElements(const std::vector<ElementSource>& sources);
    // Moves the elements of the array `from` to the end of this one (which
    // becomes an array), leaving `from` empty; nothing happens when `from`
    // is not an array, is this value or holds it.
    void TakeElementsFrom(Value& from);
    // Looks a member up without creating it (nullptr when absent or not an object).
    const Value* FindMember(std::string_view name) const;
    // The JSON text, as ToString writes it.
    std::string ToJson() const;
    ValueType GetType() const { return type_; }
    // Reads without a virtual call, for loops over the many plain elements
    // of a long array (a journal): the elements of an array (none for any
    // other type), a number's type, AsInt, and a string's bytes (empty for
    // any other type).
    std::span<Value* const> Elements() const {
        if (type_ != ValueType::kArray) return {};
        return {elements_.data(), elements_.size()};
    }
    bool IsNumberType() const {
        return type_ == ValueType::kInt || type_ == ValueType::kUInt || type_ == ValueType::kFloat;
    }
    int32_t IntOr(int32_t fallback) const { return type_ == ValueType::kInt ? int_ : AsInt(fallback); }
    std::string_view StringView() const {
        if (type_ != ValueType::kString) return {};
        return {string_.data(), string_.size()};
    }
    // "%f" of the float, as every float text of the library.
    static std::string FormatFloat(float v);

private:
    friend class JsonReader;
    friend class JsonWriter;
    friend class ValueBlock;
    friend class ValueDocument;

    // A member's name, or a number key's decimal text: up to kInline bytes
    // in place, longer ones on the heap. Plain bytes, so that tables move
    // members with memcpy; the owner frees it (Free) when the member goes.
    class KeyText {
    public:
        // Short names (nearly all) are copied in fixed-size pieces, without a call.
        void Assign(std::string_view text) {
            length_ = static_cast<uint32_t>(text.size());
            const char* from = text.data();
            if (length_ >= 8 && length_ <= kInline) {
                // Overlapping eight-byte pieces cover any length from 8 to 24.
                std::memcpy(inline_, from, 8);
                if (length_ > 16) std::memcpy(inline_ + 8, from + 8, 8);
                std::memcpy(inline_ + length_ - 8, from + length_ - 8, 8);
            } else if (length_ >= 4 && length_ < 8) {
                std::memcpy(inline_, from, 4);
                std::memcpy(inline_ + length_ - 4, from + length_ - 4, 4);
            } else if (length_ < 4) {
                for (uint32_t i = 0; i < length_; ++i) inline_[i] = from[i];
            } else {
                AssignLong(text);
            }
        }
        void Free();
        std::string_view View() const { return {length_ <= kInline ? inline_ : heap_, length_}; }

    private:
        static constexpr uint32_t kInline = 24;
        void AssignLong(std::string_view text);
        uint32_t length_;
        union {
            char inline_[kInline];
            char* heap_;
        };
    };

    // One member of an object. Members are found by key hash and, on equal
    // hashes, by the key's text, so that colliding names stay apart while 5
    // and "5" stay one member. The key as a value is made only when asked
    // for (GetKey, GetMemberName): a parse makes none.
    struct Member {
        Value* value;
        Value* key;  // null until made
        uint32_t hash;
        ValueType keyType;  // kString, or kInt / kUInt for a number key
        KeyText text;
    };

    // An object's members in insertion order, in one piece of storage: from
    // the heap, or carved from the blocks of the parse that made the object
    // (`block`). Past a few members an open-addressing index of their
    // positions (position + 1, 0 for an empty slot) finds them without a scan.
    struct MemberTable {
        uint32_t count;
        uint32_t capacity;
        uint32_t indexSize;  // a power of two, or 0 without an index
        uint32_t* index;
        ValueBlock* block;
        Member* Members() { return reinterpret_cast<Member*>(this + 1); }
        const Member* Members() const { return reinterpret_cast<const Member*>(this + 1); }
        const Member* begin() const { return Members(); }
        const Member* end() const { return Members() + count; }
        static size_t BytesFor(uint32_t capacity) { return sizeof(MemberTable) + capacity * sizeof(Member); }
    };

    // The hash that places a member in its table (not Hash()'s: that one
    // is part of what scripts see). Eight bytes a step, inline for the parse.
    [[gnu::always_inline]] static uint32_t KeyHash(std::string_view text) {
        constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;
        uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
        const char* p = text.data();
        size_t left = text.size();
        for (; left >= 8; p += 8, left -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * kMix;
            h ^= h >> 31;
        }
        // The last 1 to 7 bytes in two overlapping reads (the length is in
        // the seed): no byte-wise copy for the multiply to wait on.
        if (left >= 4) {
            uint32_t low, high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + left - 4, 4);
            h = (h ^ (low | (static_cast<uint64_t>(high) << 32))) * kMix;
            h ^= h >> 31;
        } else if (left != 0) {
            const auto byte = [p](size_t i) {
                return static_cast<uint64_t>(static_cast<unsigned char>(p[i]));
            };
            h = (h ^ (byte(0) | (byte(left / 2) << 8) | (byte(left - 1) << 16))) * kMix;
            h ^= h >> 31;
        }
        h *= 0x94D049BB133111EBull;
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    // Objects up to this many members are searched in order; larger ones
    // keep an index of their members.
    static constexpr uint32_t kIndexFrom = 8;

    MemberTable& Table();              // made on first use
    const MemberTable& Table() const;  // an empty one when there is none
    // A table with room for `capacity` members holding this object's members
    // (the old table is given back); carved from `maker` when given.
    void Regrow(uint32_t capacity, ValueMaker* maker = nullptr);
    static void FreeTable(MemberTable* table);
    static void FreeIndex(MemberTable& table);
    int32_t FindMemberIndex(uint32_t hash, std::string_view text) const;  // -1 when absent
    std::span<Member> MutableMembers();
    // The member's reference passes to the table, grown from `maker` when given.
    void AddMember(Value* value, std::string_view text, uint32_t hash, ValueType keyType,
                   ValueMaker* maker = nullptr);
    // The key value of member `position`, made on first use.
    Value* KeyAt(size_t position);
    void RebuildIndex();
    void Clear();
    void Become(ValueType type) {
        Touch();
        if (type_ == ValueType::kArray || type_ == ValueType::kObject || type_ == ValueType::kString) {
            Clear();
        } else {
            hash_ = 0;
        }
        if (type == ValueType::kString) HoldText();
        type_ = type;
    }
    // The shared storage of strings and element lists changes hands: each
    // called while the other kind holds it and this value is not a string.
    void HoldText();
    void HoldElements();
    void TakeContent(Value& from);
    // Nothing else holds this value and its destruction would free nothing:
    // no key, no member table, no element list, no text outside the value.
    bool HoldsNothingToFree() const;
    void CopyContentFrom(const Value& from);
    // The copy with its values (and, through the pieces' source, their
    // storage) from `maker` when given, else from the heap.
    void CopyContentWith(const Value& from, ValueMaker* maker);
    Value* NewElementAt(size_t position);
    Value* NewElement(bool atFront);
    // A new member comes from `maker` when given.
    Value* FindOrCreateMember(std::string_view text, ValueType keyType, ValueMaker* maker = nullptr);
    void RemoveObjectMemberAt(size_t position);
    void RemoveMemberByKey(uint32_t hash, std::string_view text);
    void Detach();
    bool IsAncestorOf(const Value* v) const;
    ValueBlock* Block() const { return (home_ & 1) != 0 ? nullptr : reinterpret_cast<ValueBlock*>(home_); }
    ValueDocument* OwnedDocument() const {
        return (home_ & 1) != 0 ? reinterpret_cast<ValueDocument*>(home_ & ~uintptr_t(1)) : nullptr;
    }
    // Takes the document of the parse that filled this value of its own.
    void TakeDocument(ValueDocument* document);
    // Ends the document this value took; its values are freed at once when
    // `whole` and the document is pristine.
    void ReleaseDocument(bool whole);
    // Marks a change to a value of a finished parse, so that its document is
    // no longer freed without visiting its values.
    void Touch();

    // First: it fills the room the reference count leaves before the pointers.
    ValueType type_ = ValueType::kNull;
    Value* parent_ = nullptr;
    Value* key_ = nullptr;
    // The block of a parse this value lives in; or, for a value of its own
    // that a parse filled when empty, that parse's document (low bit set).
    uintptr_t home_ = 0;
    mutable uint32_t hash_ = 0;
    // The number or truth of a value of that type; only its type's field is read.
    union {
        bool bool_;
        int32_t int_ = 0;
        float float_;
        uint32_t uint_;
    };
    // A string's bytes, or every other type's element list (empty unless an
    // array): a value never needs both, so they share their room.
    using ElementList = std::vector<Value*, ValuePieces<Value*>>;
    union {
        ElementList elements_{};
        ValueText string_;
    };
    // Objects only, made with the first member: keeps every other value small.
    MemberTable* object_ = nullptr;
};

}  // namespace Orbwire
