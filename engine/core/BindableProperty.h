// Named, typed properties of UI components. A property stores a value only
// when it differs from the one it holds, and only then tells its owning
// component. A property bound to a source reads and writes the end of its
// binding chain, and every property bound to a source follows it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/Atomic.h"
#include "engine/core/Debug.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/BlockCache.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/core/text/HashName.h"
#include "engine/core/text/PropertyValueText.h"

namespace Gantry {

class BindablePropertyBase;
template <typename T>
class BindablePropertyTable;

// The values of a table's properties at one moment: names, hashes and
// values, and nothing else. Tables that took a copy of another's values
// share them until something asks for one of the properties themselves.
template <typename T>
class PropertySnapshot {
public:
    struct Entry {
        const AsciiString* name;  // interned; the hash is in Hashes()
        T value;
    };

    explicit PropertySnapshot(size_t count) {
        entries_.reserve(count);
        hashes_.reserve(count);
    }
    PropertySnapshot(const PropertySnapshot&) = delete;
    PropertySnapshot& operator=(const PropertySnapshot&) = delete;

    void Add(const AsciiString* name, uint32_t hash, const T& value) {
        entries_.push_back({name, value});
        hashes_.push_back(hash);
    }
    size_t size() const { return entries_.size(); }
    // The entries' hashes side by side, for searches.
    const uint32_t* Hashes() const { return hashes_.data(); }
    const Entry& operator[](size_t index) const { return entries_[index]; }

    void AddRef() { AtomicIncrement(&users_); }
    void Release() {
        if (AtomicDecrement(&users_) == 0) delete this;
    }

private:
    ~PropertySnapshot() = default;

    int32_t users_ = 1;
    CachedVector<Entry> entries_;
    CachedVector<uint32_t> hashes_;
};

// What a component implements to hear about changes of its properties.
class BindablePropertyOwner {
public:
    virtual ~BindablePropertyOwner() = default;
    virtual void OnPropertyChanged(BindablePropertyBase& property) = 0;

    // One bit per table (its save bit) that has originals to save again:
    // saving visits only those.
    uint32_t GetTablesToSave() const { return tablesToSave_; }
    void ClearTablesToSave(uint32_t bits) { tablesToSave_ &= ~bits; }
    void NoteTableToSave(uint32_t bit) { tablesToSave_ |= bit; }

private:
    uint32_t tablesToSave_ = 0;
};

class PropertyStorage;

// The part of a property table that properties see: its component.
class BindablePropertyTableBase {
public:
    explicit BindablePropertyTableBase(BindablePropertyOwner* owner) : owner_(owner) {}
    BindablePropertyOwner* GetOwner() const { return owner_; }
    // The bit the owner's list of tables to save has for this table.
    void SetSaveBit(uint32_t bit) { saveBit_ = bit; }
    void NoteOriginalsToSave() {
        if (owner_) owner_->NoteTableToSave(saveBit_);
    }
    // Where the table places the properties it makes while there is room
    // left (the component's block, shared by its tables); the holder keeps
    // the block alive meanwhile.
    void SetRoom(PropertyStorage* room) { room_ = room; }
    PropertyStorage* GetRoom() const { return room_; }

private:
    BindablePropertyOwner* owner_;
    PropertyStorage* room_ = nullptr;
    // Last: a table's own first member fills the space after it.
    uint32_t saveBit_ = 0;
};

// Room for many properties made at once (the copies a cloned component
// takes): one allocation instead of one each. Every property placed in it
// holds it, as does its maker until Drop; the last one gone frees it.
class PropertyStorage {
public:
    static constexpr size_t SlotSize(size_t objectSize) {
        return (objectSize + 15) & ~static_cast<size_t>(15);
    }
    static PropertyStorage* Create(size_t bytes);
    // Room for an object of that size, or null when too little is left.
    // Only the maker takes room, before any object placed here is handed
    // out: the count of users is raised without an atomic add.
    void* Take(size_t objectSize) {
        const size_t size = SlotSize(objectSize);
        if (size_ - used_ < size) return nullptr;
        char* slot = Slots() + used_;
        used_ += size;
        ++users_;
        // Room not handed out yet is out of bounds for the address checker.
        GANTRY_BLOCK_UNPOISON(slot, size);
        return slot;
    }
    size_t GetRoomLeft() const { return size_ - used_; }
    // The object placed there is destroyed.
    void Release(void* object, size_t objectSize);
    // The maker's own hold.
    void Drop() { Release(nullptr, 0); }
    // The object placed there is destroyed; its hold is given up later,
    // together with others, through ReleaseHolds.
    static void MarkReleased(void* object, size_t objectSize) {
        // A property used after it was destroyed is still caught.
        if (object) GANTRY_BLOCK_POISON(object, SlotSize(objectSize));
    }
    void ReleaseHolds(int32_t count);

private:
    explicit PropertyStorage(size_t size) : size_(size) {}
    char* Slots();

    int32_t users_ = 1;
    size_t used_ = 0;
    size_t size_;
};

// The slots follow the header.
inline char* PropertyStorage::Slots() {
    return reinterpret_cast<char*>(this) + SlotSize(sizeof(PropertyStorage));
}

// Property names are kept once for the whole program (there are few of
// them), so that a component's copies of another's properties share them.
// `hash` is the name's AsciiString hash; the text is taken exactly.
const AsciiString* InternPropertyName(const char* name, size_t length, uint32_t hash);

class BindablePropertyBase : public RefCountedBase {
public:
    // Components make and drop properties by the thousand as screens load
    // and go: freed blocks are kept by size for the thread's next ones.
    static void* operator new(size_t size) { return AllocateCachedBlock(size); }
    static void operator delete(void* block, size_t size) noexcept { FreeCachedBlock(block, size); }

    uint32_t GetTypeCode() const { return typeCode_; }
    const AsciiString& GetName() const { return *name_; }
    // The name's hash (AsciiString::GetHash), kept for the table's searches.
    uint32_t GetNameHash() const { return nameHash_; }
    int32_t GetIndex() const { return index_; }
    BindablePropertyTableBase* GetOwnerTable() const { return ownerTable_; }

    virtual void GetValueText(AsciiString& out) const = 0;
    virtual void SetValueFromText(const char* text) = 0;
    virtual void SaveOriginalValue() = 0;
    virtual void ResetToOriginalValue() = 0;

    // True when the table holding the property belongs to a component.
    bool HasOwner() const { return ownerTable_ && ownerTable_->GetOwner(); }
    void NotifyOwner() {
        if (HasOwner()) ownerTable_->GetOwner()->OnPropertyChanged(*this);
    }

protected:
    BindablePropertyBase() = default;
    BindablePropertyBase(const AsciiString* name, uint32_t nameHash) : nameHash_(nameHash), name_(name) {}

    // The only reference, held by the table, with no weak one: the count
    // reads 0 from here on and the caller destroys the property.
    bool TakeSoleReference() const { return RefCountedBase::TakeSoleReference(); }

    uint32_t typeCode_ = kPropertyTypeConstructing;
    uint32_t nameHash_ = 0;
    const AsciiString* name_ = &AsciiString::EmptyString;  // interned
    BindablePropertyTableBase* ownerTable_ = nullptr;
    // Where the property was placed, when it shares an allocation.
    PropertyStorage* storage_ = nullptr;
    int32_t index_ = -1;

    template <typename>
    friend class BindablePropertyTable;
};

template <typename T>
struct PropertyTraits;

template <>
struct PropertyTraits<bool> {
    static constexpr uint32_t kType = kPropertyTypeBool;
    static bool Default() { return GetDefaultBoolPropertyValue(); }
    static bool Equal(bool a, bool b) { return a == b; }
};
template <>
struct PropertyTraits<int32_t> {
    static constexpr uint32_t kType = kPropertyTypeInt;
    static int32_t Default() { return GetDefaultIntPropertyValue(); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
template <>
struct PropertyTraits<float> {
    static constexpr uint32_t kType = kPropertyTypeFloat;
    static float Default() { return GetDefaultFloatPropertyValue(); }
    // Exact on purpose: a value off in the last bit is a change.
    static bool Equal(float a, float b) { return a == b; }
};
template <>
struct PropertyTraits<AsciiString> {
    static constexpr uint32_t kType = kPropertyTypeString;
    static AsciiString Default() { return GetDefaultStringPropertyValue(); }
    // The bytes, NULs included: a text holding a NUL equals itself.
    static bool Equal(const AsciiString& a, const AsciiString& b) { return a.View() == b.View(); }
};
template <>
struct PropertyTraits<Colour> {
    static constexpr uint32_t kType = kPropertyTypeColour;
    static Colour Default() { return GetDefaultColourPropertyValue(); }
    static bool Equal(const Colour& a, const Colour& b) { return a.GetPacked() == b.GetPacked(); }
};
template <>
struct PropertyTraits<Vector2> {
    static constexpr uint32_t kType = kPropertyTypeVector2;
    static Vector2 Default() { return Vector2{}; }
    static bool Equal(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
};
template <>
struct PropertyTraits<Vector3> {
    static constexpr uint32_t kType = kPropertyTypeVector3;
    static Vector3 Default() { return Vector3{}; }
    static bool Equal(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};
template <>
struct PropertyTraits<Rotation> {
    static constexpr uint32_t kType = kPropertyTypeRotation;
    static Rotation Default() { return Rotation{}; }
    static bool Equal(const Rotation& a, const Rotation& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

template <typename T>
class BindableProperty : public BindablePropertyBase {
public:
    using Traits = PropertyTraits<T>;

    BindableProperty() : value_(Traits::Default()) { typeCode_ = Traits::kType; }
    ~BindableProperty() override {
        Unbind();
        if (!dependants_) return;
        for (BindableProperty* d : *dependants_) d->source_ = nullptr;
        delete dependants_;
    }
    BindableProperty(const BindableProperty&) = delete;
    BindableProperty& operator=(const BindableProperty&) = delete;

    // The value at the end of the binding chain.
    const T& GetValue() const { return End()->value_; }
    const T& GetSavedValue() const { return Original(); }
    BindableProperty* GetSource() const { return source_; }

    void SetValue(const T& value) {
        T copy = value;  // the value may live in a property this call changes
        BindableProperty* target = End();
        if (!Traits::Equal(copy, target->value_)) {
            target->TakeValue(std::move(copy));
            target->NotifyOwner();
        }
        target->RefreshDependants();
    }

    // Binds this property to a source, taking the source's value. A binding
    // that would close a loop is refused.
    bool Bind(BindableProperty* source) {
        if (!source) return false;
        for (BindableProperty* p = source; p; p = p->source_)
            if (p == this) return false;
        Unbind();
        source_ = source;
        if (!source->dependants_) source->dependants_ = new CachedVector<BindableProperty*>();
        source->dependants_->push_back(this);
        Refresh();
        return true;
    }

    void Unbind() {
        if (!source_) return;
        auto& list = *source_->dependants_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        source_ = nullptr;
    }

    void GetValueText(AsciiString& out) const override { FormatPropertyValue(GetValue(), out); }
    void SetValueFromText(const char* text) override {
        T value;
        ParsePropertyValue(text, value);
        SetValue(value);
    }
    void SaveOriginalValue() override {
        const BindableProperty* end = End();
        if (end == this) {
            originalIsValue_ = true;
            return;
        }
        // A bound property keeps its own copy of its source's value, and is
        // saved again with its table.
        saved_ = end->value_;
        originalIsValue_ = false;
        NoteOriginalKept();
    }
    // The value this property saved; a bound one sets it on its group.
    void ResetToOriginalValue() override { SetValue(Original()); }

private:
    template <typename>
    friend class BindablePropertyTable;

    // A table's new property: the value is also its saved one, and nobody
    // is told (it has no owner yet).
    BindableProperty(const AsciiString* name, uint32_t nameHash, const T& initial)
        : BindablePropertyBase(name, nameHash), value_(initial) {
        typeCode_ = Traits::kType;
    }

    void Destroy() override {
        PropertyStorage* storage = storage_;
        if (!storage) {
            delete this;
            return;
        }
        this->~BindableProperty();
        storage->Release(this, sizeof(BindableProperty));
    }

    BindableProperty* End() {
        BindableProperty* p = this;
        while (p->source_) p = p->source_;
        return p;
    }
    const BindableProperty* End() const { return const_cast<BindableProperty*>(this)->End(); }

    // Most properties keep the value they were saved with: the original is
    // then the value itself, and a copy is made only before the first change.
    const T& Original() const { return originalIsValue_ ? value_ : saved_; }
    void TakeValue(T&& value) {
        if (originalIsValue_) {
            saved_ = std::move(value_);
            originalIsValue_ = false;
            NoteOriginalKept();
        }
        value_ = std::move(value);
        // Copies of the table's values taken for clones no longer hold.
        if (ownerTable_) static_cast<BindablePropertyTable<T>*>(ownerTable_)->ForgetSnapshot();
    }
    // The table saves the originals it was told of, and only those.
    void NoteOriginalKept() {
        if (listed_ || !ownerTable_) return;
        listed_ = true;
        static_cast<BindablePropertyTable<T>*>(ownerTable_)->unsaved_.push_back(this);
        ownerTable_->NoteOriginalsToSave();
    }

    // Takes the value of the end of this property's chain, then passes it on.
    void Refresh() {
        const BindableProperty* source = End();
        if (source != this && !Traits::Equal(source->value_, value_)) {
            TakeValue(T(source->value_));
            NotifyOwner();
        }
        RefreshDependants();
    }

    void RefreshDependants() {
        if (!dependants_) return;
        // By index: an owner's change handler may bind further properties.
        for (size_t i = 0; i < dependants_->size(); ++i) (*dependants_)[i]->Refresh();
    }

    bool originalIsValue_ = true;
    // In the table's list of originals to save.
    bool listed_ = false;
    BindableProperty* source_ = nullptr;
    // Made with the first property bound to this one.
    CachedVector<BindableProperty*>* dependants_ = nullptr;
    T value_;
    // The original value, while it differs from value_ (originalIsValue_ clear).
    T saved_{};
};

// A table's array of property pointers, with the properties' name hashes
// beside it so that a search reads one short array instead of every
// property. Its first room is taken from the component's block when there
// is some left, so that a component's tables need no allocation of their
// own; a bigger one later comes from the thread's kept blocks.
template <typename P>
class PropertyPointerList {
public:
    PropertyPointerList() = default;
    PropertyPointerList(const PropertyPointerList&) = delete;
    PropertyPointerList& operator=(const PropertyPointerList&) = delete;
    // A block's hold is given up by the caller (TakeStorageHold).
    ~PropertyPointerList() {
        if (slots_ && !storage_) FreeCachedBlock(slots_, BytesFor(room_));
    }

    // The room `count` entries take.
    static constexpr size_t BytesFor(size_t count) { return count * (sizeof(P*) + sizeof(uint32_t)); }

    size_t size() const { return size_; }
    size_t room() const { return room_; }
    P* operator[](size_t index) const { return slots_[index]; }
    uint32_t HashAt(size_t index) const { return Hashes()[index]; }
    P* const* begin() const { return slots_; }
    P* const* end() const { return slots_ + size_; }

    // Room for `count` entries in all.
    void reserve(size_t count, PropertyStorage* block) {
        if (count <= room_) return;
        const size_t bytes = BytesFor(count);
        P** slots = nullptr;
        PropertyStorage* storage = nullptr;
        if (!slots_ && block) {
            slots = static_cast<P**>(block->Take(bytes));
            if (slots) storage = block;
        }
        if (!slots) slots = static_cast<P**>(AllocateCachedBlock(bytes));
        if (size_) {
            std::memcpy(slots, slots_, size_ * sizeof(P*));
            std::memcpy(reinterpret_cast<uint32_t*>(slots + count), Hashes(), size_ * sizeof(uint32_t));
        }
        if (slots_) {
            if (storage_)
                storage_->Release(slots_, BytesFor(room_));
            else
                FreeCachedBlock(slots_, BytesFor(room_));
        }
        slots_ = slots;
        storage_ = storage;
        room_ = static_cast<uint32_t>(count);
    }
    // A slot given its property later (null until then).
    void set(size_t index, P* property) { slots_[index] = property; }
    // Empty slots with the hashes of another list's [first, last), after
    // reserve.
    void AppendUnmade(const uint32_t* hashes, size_t count) {
        std::memset(slots_ + size_, 0, count * sizeof(P*));
        std::memcpy(Hashes() + size_, hashes, count * sizeof(uint32_t));
        size_ += static_cast<uint32_t>(count);
    }
    // After reserve.
    void push_back(P* property, uint32_t hash) {
        Hashes()[size_] = hash;
        slots_[size_++] = property;
    }

    // The block holding the array, if any, its hold not given up yet: the
    // array is poisoned and forgotten.
    PropertyStorage* TakeStorageHold() {
        PropertyStorage* storage = storage_;
        if (!storage) return nullptr;
        PropertyStorage::MarkReleased(slots_, BytesFor(room_));
        slots_ = nullptr;
        storage_ = nullptr;
        return storage;
    }

private:
    uint32_t* Hashes() const { return reinterpret_cast<uint32_t*>(slots_ + room_); }

    P** slots_ = nullptr;
    uint32_t size_ = 0;
    uint32_t room_ = 0;
    PropertyStorage* storage_ = nullptr;
};

// A short list of pointers in a kept block, half the size of a vector's
// header: a component holds one per table.
template <typename P>
class PointerStack {
public:
    PointerStack() = default;
    PointerStack(const PointerStack&) = delete;
    PointerStack& operator=(const PointerStack&) = delete;
    ~PointerStack() {
        if (room_) FreeCachedBlock(items_, room_ * sizeof(P*));
    }

    size_t size() const { return size_; }
    P* operator[](size_t index) const { return Data()[index]; }
    void push_back(P* item) {
        if (size_ == Room()) Grow();
        Data()[size_++] = item;
    }
    void clear() { size_ = 0; }
    template <typename Less>
    void SortBy(Less less) {
        std::sort(Data(), Data() + size_, less);
    }
    // Removes the first `count` items, keeping the order of the rest.
    void EraseFirst(size_t count) {
        if (count == 0) return;
        std::memmove(Data(), Data() + count, (size_ - count) * sizeof(P*));
        size_ -= static_cast<uint32_t>(count);
    }

private:
    // One item lives in place of the block's address: most lists never
    // hold more, and need no block.
    P** Data() { return room_ ? items_ : &single_; }
    P* const* Data() const { return room_ ? items_ : &single_; }
    size_t Room() const { return room_ ? room_ : 1; }
    void Grow() {
        const uint32_t room = room_ ? room_ * 2 : 4;
        P** items = static_cast<P**>(AllocateCachedBlock(room * sizeof(P*)));
        if (size_) std::memcpy(items, Data(), size_ * sizeof(P*));
        if (room_) FreeCachedBlock(items_, room_ * sizeof(P*));
        items_ = items;
        room_ = room;
    }

    union {
        P** items_ = nullptr;
        P* single_;
    };
    uint32_t size_ = 0;
    // 0 while the one item sits in place.
    uint32_t room_ = 0;
};

// One per value type and component: properties found by name, ignoring case.
// A table that takes over another's values (a clone's) may leave the
// property objects of the ones past its own unmade: their slots stay empty,
// with the values in the other table's snapshot, until something asks for
// the property. Counts, indices, order and values are the same either way.
template <typename T>
class BindablePropertyTable : public BindablePropertyTableBase {
public:
    explicit BindablePropertyTable(BindablePropertyOwner* owner = nullptr)
        : BindablePropertyTableBase(owner) {}
    ~BindablePropertyTable() {
        // A property kept alive elsewhere must not reach back into this table.
        // Those only the table holds go here and now, and a block shared by
        // a run of them is let go of once for the run.
        PropertyStorage* run = nullptr;
        int32_t runLength = 0;
        auto release = [&](BindableProperty<T>* p) {
            if (!p) return;  // never made
            if (!p->TakeSoleReference()) {
                p->ownerTable_ = nullptr;
                p->Release();
                return;
            }
            PropertyStorage* storage = p->storage_;
            p->BindableProperty<T>::~BindableProperty();  // the exact type: no virtual call
            if (!storage) {
                BindablePropertyBase::operator delete(p, sizeof(BindableProperty<T>));
                return;
            }
            PropertyStorage::MarkReleased(p, sizeof(BindableProperty<T>));
            if (storage != run) {
                if (run) run->ReleaseHolds(runLength);
                run = storage;
                runLength = 0;
            }
            ++runLength;
        };
        for (BindableProperty<T>* p : properties_) release(p);
        // The tail's made ones follow, in index order too.
        tailMade_.SortBy(
            [](const BindableProperty<T>* a, const BindableProperty<T>* b) { return a->index_ < b->index_; });
        for (size_t i = 0; i < tailMade_.size(); ++i) release(tailMade_[i]);
        if (PropertyStorage* storage = properties_.TakeStorageHold()) {
            if (storage != run) {
                if (run) run->ReleaseHolds(runLength);
                run = storage;
                runLength = 0;
            }
            ++runLength;
        }
        if (run) run->ReleaseHolds(runLength);
        if (inherited_) inherited_->Release();
        ForgetSnapshot();
    }
    BindablePropertyTable(const BindablePropertyTable&) = delete;
    BindablePropertyTable& operator=(const BindablePropertyTable&) = delete;

    bool FindByName(const char* name, int32_t& index) const {
        if (!name) return false;
        const size_t length = std::strlen(name);
        return Find(name, length, HashNameN(name, length), index);
    }
    // The same search for a name that knows its hash: up to its first NUL.
    bool FindByName(const AsciiString& name, int32_t& index) const {
        return Find(name.CStr(), std::strlen(name.CStr()), name.GetHash(), index);
    }

    // An existing property keeps its value; a new one starts with `initial`,
    // which is also its saved value.
    BindableProperty<T>* GetOrCreate(const char* name, const T& initial) {
        if (!name) return Create(&AsciiString::EmptyString, 0, initial);
        const size_t length = std::strlen(name);
        const uint32_t hash = HashNameN(name, length);
        int32_t index = -1;
        if (Find(name, length, hash, index)) return Get(index);
        return Create(InternPropertyName(name, length, hash), hash, initial);
    }
    // The same for a name that already knows its hash (copying tables).
    BindableProperty<T>* GetOrCreate(const AsciiString& name, const T& initial) {
        const uint32_t hash = name.GetHash();
        int32_t index = -1;
        if (Find(name.CStr(), name.Length(), hash, index)) return Get(index);
        return Create(InternPropertyName(name.CStr(), name.Length(), hash), hash, initial);
    }

    // The same for a name InternPropertyName gave.
    BindableProperty<T>* GetOrCreateInterned(const AsciiString& name, const T& initial) {
        const uint32_t hash = name.GetHash();
        int32_t index = -1;
        if (Find(name.CStr(), name.Length(), hash, index)) return Get(index);
        return Create(&name, hash, initial);
    }

    // Takes the values of another table: a property of the same name is set,
    // a missing one created; either saves the value as its original.
    // New properties go into `storage` while it has room. The source's
    // properties past this table's own are taken over unmade, when the
    // table has no other table's values unmade already.
    void CopyValuesFrom(const BindablePropertyTable& source, PropertyStorage* storage = nullptr) {
        const size_t count = source.Count();
        // While every property so far is the source's at the same index, a
        // source property past our end cannot be one of ours (names are
        // unique ignoring case): it is added without a search.
        bool aligned = true;
        for (size_t i = 0; i < count; ++i) {
            const bool past = i >= Count();
            if (past && aligned) {
                if (CanTakeOverFrom(source)) {
                    TakeOverFrom(source, i, count);
                    return;
                }
                Create(source.NameAt(i), source.HashAt(i), source.ValueAt(i), storage);
                continue;
            }
            // Taken over from the source as it still is: nothing to copy.
            if (!past && !SlotAt(i) && inherited_ == source.CurrentSnapshot()) continue;
            const T& value = source.ValueAt(i);
            BindableProperty<T>* q = nullptr;
            if (!past && SameName(NameAt(i), HashAt(i), source.NameAt(i), source.HashAt(i)))
                q = Get(static_cast<int32_t>(i));
            if (!q) {
                aligned = false;
                q = GetOrCreate(*source.NameAt(i), value);
            }
            q->SetValue(value);
            q->SaveOriginalValue();
        }
    }
    // The room CopyValuesFrom(source) takes for the property objects it makes.
    size_t CopyBytesFrom(const BindablePropertyTable& source) const {
        if (source.Count() <= Count() || CanTakeOverFrom(source)) return 0;
        return (source.Count() - Count()) * PropertyStorage::SlotSize(sizeof(BindableProperty<T>));
    }

    // The room `made` properties and an array of `entries` take in a
    // shared block.
    static size_t BlockBytesFor(int32_t entries, int32_t made) {
        size_t bytes =
            static_cast<size_t>(std::max(made, 0)) * PropertyStorage::SlotSize(sizeof(BindableProperty<T>));
        if (entries > 0)
            bytes += PropertyStorage::SlotSize(
                PropertyPointerList<BindableProperty<T>>::BytesFor(static_cast<size_t>(entries)));
        return bytes;
    }
    // The array a table reaches when it makes `count` properties one by one.
    static int32_t ArrayEntriesFor(int32_t count) {
        return count > 0 ? static_cast<int32_t>(CapacityFor(static_cast<size_t>(count))) : 0;
    }
    // Takes the array for `count` properties from the room now, before the
    // properties take theirs.
    void ReserveInRoom(int32_t count) {
        if (count > 0) properties_.reserve(static_cast<size_t>(count), GetRoom());
    }

    // Every property saves its value as its original. Only those whose value
    // changed since they last saved it (or that are bound) have work to do;
    // an unmade one never changed.
    void SaveOriginalValues() {
        // Bound properties note themselves again, past the ones walked.
        const size_t count = unsaved_.size();
        for (size_t i = 0; i < count; ++i) {
            BindableProperty<T>* p = unsaved_[i];
            p->listed_ = false;
            p->SaveOriginalValue();
        }
        unsaved_.EraseFirst(count);
    }

    int32_t GetCount() const { return static_cast<int32_t>(Count()); }
    int32_t GetCapacity() const { return static_cast<int32_t>(capacity_); }
    // The property at the index, made now if it was not yet.
    BindableProperty<T>* Get(int32_t index) const {
        BindableProperty<T>* p = SlotAt(static_cast<size_t>(index));
        return p ? p : const_cast<BindablePropertyTable*>(this)->Make(static_cast<size_t>(index));
    }
    // How many properties have no object yet.
    int32_t GetUnmadeCount() const { return unmade_; }
    // How many properties the table's array holds (the others, unmade or
    // made since, follow it).
    int32_t GetArrayCount() const { return static_cast<int32_t>(properties_.size()); }
    // The name at the index, without making the property.
    const AsciiString& GetNameAt(int32_t index) const { return *NameAt(static_cast<size_t>(index)); }
    // The value at the index, without making the property.
    const T& GetValueAt(int32_t index) const { return ValueAt(static_cast<size_t>(index)); }
    // The property at the index when it is made, else null.
    BindableProperty<T>* GetIfMade(int32_t index) const { return SlotAt(static_cast<size_t>(index)); }

    // An empty table takes over the first `count` of another's properties
    // unmade, as a copy will; answers false (taking nothing) when the other
    // has fewer.
    bool TakeOverFirst(const BindablePropertyTable& source, size_t count) {
        if (Count() != 0 || inherited_ || source.Count() < count || &source == this) return false;
        TakeOverFrom(source, 0, count);
        return true;
    }
    // Makes an unmade property with `value` in place of the one taken over:
    // its value and original until the table's owner changes it.
    BindableProperty<T>* MakeWith(int32_t index, const T& value) {
        const size_t i = static_cast<size_t>(index);
        if (BindableProperty<T>* p = SlotAt(i)) return p;
        ForgetSnapshot();
        return Make(i, &value);
    }

    // For visits that add no properties. Every property is made first.
    template <typename F>
    void ForEach(F&& visit) const {
        MakeAll();
        for (BindableProperty<T>* p : properties_) visit(*p);
    }

    // Tables made from this one's values share them until one changes.
    void ForgetSnapshot() {
        if (!snapshot_) return;
        snapshot_->Release();
        snapshot_ = nullptr;
    }

private:
    // Half as much again plus one: 8, 13, 20, 31 ...
    static size_t NextCapacity(size_t capacity) { return std::max(capacity + 1, capacity * 3 / 2 + 1); }
    // The capacity a table that holds `count` properties has reached.
    static size_t CapacityFor(size_t count) {
        size_t capacity = kInitialCapacity;
        while (capacity < count) capacity = NextCapacity(capacity);
        return capacity;
    }
    static constexpr size_t kInitialCapacity = 8;
    // Made properties of the tail kept in their short list, at most; one
    // more moves the tail into the array.
    static constexpr size_t kMostTailMade = 6;

    // The properties past the array's are the tail: taken over unmade, read
    // from the snapshot of `inherited_` by index, with no slots of their own.
    // Those made since sit in tailMade_.
    size_t Count() const { return properties_.size() + tail_; }
    BindableProperty<T>* SlotAt(size_t index) const {
        if (index < properties_.size()) return properties_[index];
        for (size_t i = 0; i < tailMade_.size(); ++i)
            if (static_cast<size_t>(tailMade_[i]->index_) == index) return tailMade_[i];
        return nullptr;
    }
    uint32_t HashAt(size_t index) const {
        return index < properties_.size() ? properties_.HashAt(index) : inherited_->Hashes()[index];
    }
    const AsciiString* NameAt(size_t index) const {
        const BindableProperty<T>* p = SlotAt(index);
        return p ? p->name_ : (*inherited_)[index].name;
    }
    const T& ValueAt(size_t index) const {
        const BindableProperty<T>* p = SlotAt(index);
        return p ? p->GetValue() : (*inherited_)[index].value;
    }

    static bool SameName(const AsciiString* a, uint32_t aHash, const AsciiString* b, uint32_t bHash) {
        // The same spelling is the same interned name: the usual case.
        if (a == b) return true;
        return aHash == bHash && a->EqualsNoCase(b->CStr(), b->Length(), bHash);
    }

    bool Find(const char* name, size_t length, uint32_t hash, int32_t& index) const {
        for (size_t i = 0; i < properties_.size(); ++i) {
            // The hash first: most names differ there.
            if (properties_.HashAt(i) == hash && NameAt(i)->EqualsNoCase(name, length, hash)) {
                index = static_cast<int32_t>(i);
                return true;
            }
        }
        if (!tail_) return false;
        const uint32_t* hashes = inherited_->Hashes();
        for (size_t i = properties_.size(); i < Count(); ++i) {
            if (hashes[i] == hash && NameAt(i)->EqualsNoCase(name, length, hash)) {
                index = static_cast<int32_t>(i);
                return true;
            }
        }
        return false;
    }

    // A table leaves another's values unmade only while it has no third
    // table's values unmade: the empty slots read one snapshot.
    bool CanTakeOverFrom(const BindablePropertyTable& source) const {
        return &source != this && (!inherited_ || inherited_ == source.CurrentSnapshot());
    }
    // The source's snapshot while it still holds the source's values.
    const PropertySnapshot<T>* CurrentSnapshot() const {
        return snapshot_ && snapshot_->size() == Count() ? snapshot_ : nullptr;
    }
    // The source's properties [first, last) join the end of this table
    // unmade; `first` is this table's count.
    void TakeOverFrom(const BindablePropertyTable& source, size_t first, size_t last) {
        PropertySnapshot<T>* values = source.Snapshot();
        if (!inherited_) {
            values->AddRef();
            inherited_ = values;
        }
        tail_ += static_cast<uint32_t>(last - first);
        unmade_ += static_cast<int32_t>(last - first);
        while (capacity_ < Count()) capacity_ = static_cast<uint32_t>(NextCapacity(capacity_));
        ForgetSnapshot();
    }
    // The tail moves into the array, its made properties into their slots.
    void SpreadTail() {
        if (!tail_) return;
        properties_.reserve(std::max<size_t>(Count(), capacity_), GetRoom());
        const size_t first = properties_.size();
        properties_.AppendUnmade(inherited_->Hashes() + first, tail_);
        for (size_t i = 0; i < tailMade_.size(); ++i)
            properties_.set(static_cast<size_t>(tailMade_[i]->index_), tailMade_[i]);
        tailMade_.clear();
        tail_ = 0;
        if (!unmade_) DropInherited();
    }
    // The snapshot goes once nothing reads it.
    void DropInherited() {
        if (tail_ || !inherited_) return;
        inherited_->Release();
        inherited_ = nullptr;
    }
    // This table's values now, kept until one changes or a property is added.
    PropertySnapshot<T>* Snapshot() const {
        if (snapshot_ && snapshot_->size() == Count()) return snapshot_;
        if (snapshot_) snapshot_->Release();
        snapshot_ = new PropertySnapshot<T>(Count());
        for (size_t i = 0; i < Count(); ++i) snapshot_->Add(NameAt(i), HashAt(i), ValueAt(i));
        return snapshot_;
    }

    void MakeAll() const {
        if (!unmade_ && !tail_) return;
        auto* self = const_cast<BindablePropertyTable*>(this);
        self->SpreadTail();
        for (size_t i = 0; i < properties_.size() && unmade_; ++i)
            if (!properties_[i]) self->Make(i);
    }
    // The object of an unmade property, with the value it was taken over with
    // (or `value`) as its value and original.
    BindableProperty<T>* Make(size_t index, const T* value = nullptr) {
        const typename PropertySnapshot<T>::Entry& entry = (*inherited_)[index];
        BindableProperty<T>* property =
            Place(entry.name, inherited_->Hashes()[index], value ? *value : entry.value, nullptr);
        property->index_ = static_cast<int32_t>(index);
        --unmade_;
        if (index < properties_.size()) {
            properties_.set(index, property);
            if (!unmade_) DropInherited();
        } else {
            tailMade_.push_back(property);
            if (tailMade_.size() > kMostTailMade || !unmade_) SpreadTail();
        }
        return property;
    }

    // `hash` is the name's AsciiString hash.
    BindableProperty<T>* Create(const AsciiString* name, uint32_t hash, const T& initial,
                                PropertyStorage* storage = nullptr) {
        // A new property goes after every other: the tail takes its slots
        // in the array first.
        SpreadTail();
        if (properties_.size() == capacity_) capacity_ = static_cast<uint32_t>(NextCapacity(capacity_));
        // A full array grows by the reported steps; one sized exactly for a
        // copy is used up first.
        if (properties_.size() == properties_.room()) properties_.reserve(capacity_, GetRoom());
        BindableProperty<T>* property = Place(name, hash, initial, storage);
        properties_.push_back(property, hash);
        property->index_ = static_cast<int32_t>(properties_.size() - 1);
        ForgetSnapshot();
        return property;
    }
    // A new property of this table, in `storage` or the table's room while
    // either has some left.
    BindableProperty<T>* Place(const AsciiString* name, uint32_t hash, const T& initial,
                               PropertyStorage* storage) {
        BindableProperty<T>* property = nullptr;
        void* slot = storage ? storage->Take(sizeof(BindableProperty<T>)) : nullptr;
        if (!slot && GetRoom()) {
            storage = GetRoom();
            slot = storage->Take(sizeof(BindableProperty<T>));
        }
        if (slot) {
            property = ::new (slot) BindableProperty<T>(name, hash, initial);
            property->storage_ = storage;
        } else {
            property = new BindableProperty<T>(name, hash, initial);
        }
        property->AddFirstRef();  // nobody else has seen it yet
        property->ownerTable_ = this;
        return property;
    }

    template <typename>
    friend class BindableProperty;

    // First: it fills the space after the base's members.
    uint32_t capacity_ = kInitialCapacity;
    // How many properties follow the array's, unmade or in tailMade_.
    uint32_t tail_ = 0;
    int32_t unmade_ = 0;
    // Each made property holds a reference, dropped with the table; an
    // unmade one's slot is null.
    PropertyPointerList<BindableProperty<T>> properties_;
    // Properties whose original value is not their value: saved again by
    // SaveOriginalValues.
    PointerStack<BindableProperty<T>> unsaved_;
    // The made properties of the tail.
    PointerStack<BindableProperty<T>> tailMade_;
    // The values of the unmade properties, by index, while there are any.
    PropertySnapshot<T>* inherited_ = nullptr;
    // This table's values as last given to another table.
    mutable PropertySnapshot<T>* snapshot_ = nullptr;
};

}  // namespace Gantry
