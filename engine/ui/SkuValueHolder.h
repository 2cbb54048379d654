// The values of one property across SKUs. SKU entries are keys by identity:
// an entry of another settings table with the same name is another key.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/BindableProperty.h"
#include "engine/core/memory/BlockCache.h"
#include "engine/core/text/AsciiString.h"
#include "engine/ui/UISettings.h"

namespace Gantry {

// A list that is nearly always empty, kept out of line: one null pointer
// until its first item.
template <typename T>
class OutOfLineList {
public:
    OutOfLineList() = default;
    OutOfLineList(const OutOfLineList& other)
        : list_(other.list_ ? std::make_unique<std::vector<T>>(*other.list_) : nullptr) {}
    OutOfLineList(OutOfLineList&&) noexcept = default;
    OutOfLineList& operator=(const OutOfLineList& other) {
        if (this != &other) *this = OutOfLineList(other);
        return *this;
    }
    OutOfLineList& operator=(OutOfLineList&&) noexcept = default;

    bool empty() const { return !list_; }
    size_t size() const { return list_ ? list_->size() : 0; }
    const T& at(size_t index) const {
        if (!list_) throw std::out_of_range("OutOfLineList::at");
        return list_->at(index);
    }
    T& at(size_t index) {
        if (!list_) throw std::out_of_range("OutOfLineList::at");
        return list_->at(index);
    }
    void push_back(T item) { emplace_back(std::move(item)); }
    // The list is made with its first item, never empty: a list that has no
    // items owns nothing.
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (list_) return list_->emplace_back(std::forward<Args>(args)...);
        auto list = std::make_unique<std::vector<T>>();
        T& item = list->emplace_back(std::forward<Args>(args)...);
        list_ = std::move(list);
        return item;
    }
    T* begin() { return list_ ? list_->data() : nullptr; }
    T* end() { return list_ ? list_->data() + list_->size() : nullptr; }
    const T* begin() const { return list_ ? list_->data() : nullptr; }
    const T* end() const { return list_ ? list_->data() + list_->size() : nullptr; }

private:
    std::unique_ptr<std::vector<T>> list_;
};

// (key, text) pairs a holder may carry besides its values.
using HolderTextPairs = OutOfLineList<std::pair<AsciiString, AsciiString>>;

// Holders carry no virtual table: the type number says which SkuValueHolder<T>
// a holder is, and the few operations every holder has go by it. Deleting
// through a base pointer is right (the delete below destroys and frees the
// real holder).
class SkuValueHolderBase {
public:
    // Holders come and go by the thousand as screens load and go: freed
    // blocks are kept by size for the thread's next holders.
    static void* operator new(size_t size) { return AllocateCachedBlock(size); }
    static void operator delete(SkuValueHolderBase* holder, std::destroying_delete_t) noexcept;
    // Only for a holder whose construction threw.
    static void operator delete(void* block, size_t size) noexcept { FreeCachedBlock(block, size); }

    bool IsEmpty() const { return count_ == 0 && textPairs.empty(); }
    bool HasNoSkuValues() const { return count_ == 0; }
    size_t GetValueCount() const { return count_; }
    bool HasValueForSku(const SkuEntry* sku) const;
    // A copy of the real holder, values and text pairs.
    SkuValueHolderBase* Copy() const;

    uint32_t GetTypeNumber() const { return typeNumber_; }

    // Reachable for the delete above; never the whole story of a holder, so
    // destroying one goes through that delete or a holder slot.
    ~SkuValueHolderBase() = default;

    HolderTextPairs textPairs;

protected:
    explicit SkuValueHolderBase(uint32_t typeNumber) : typeNumber_(typeNumber) {}
    SkuValueHolderBase(const SkuValueHolderBase&) = default;
    SkuValueHolderBase(SkuValueHolderBase&&) noexcept = default;
    SkuValueHolderBase& operator=(const SkuValueHolderBase&) = default;
    SkuValueHolderBase& operator=(SkuValueHolderBase&&) noexcept = default;

    uint32_t typeNumber_;
    uint32_t count_ = 0;
};

// A property has a value for one or a few SKUs: the first lives in the
// holder itself, the rest (seldom any) in a list searched in order.
template <typename T>
class SkuValueHolder : public SkuValueHolderBase {
public:
    SkuValueHolder() : SkuValueHolderBase(PropertyTraits<T>::kType) {}

    bool HasValueForSku(const SkuEntry* sku) const { return Find(sku) != nullptr; }

    void Set(const SkuEntry* sku, const T& value) {
        if (T* found = FindMutable(sku)) {
            *found = value;
            return;
        }
        if (count_ == 0) {
            first_ = {sku, value};
        } else {
            more_.emplace_back(sku, value);
        }
        ++count_;
    }
    void Set(const SkuEntry* sku, T&& value) {
        if (T* found = FindMutable(sku)) {
            *found = std::move(value);
            return;
        }
        if (count_ == 0) {
            first_.first = sku;
            first_.second = std::move(value);
        } else {
            more_.emplace_back(sku, std::move(value));
        }
        ++count_;
    }
    // The value stored for the SKU, made (value-initialised) when absent:
    // readers convert straight into it.
    T& ValueFor(const SkuEntry* sku) {
        if (T* found = FindMutable(sku)) return *found;
        if (count_++ == 0) {
            // The first slot still holds the value it was made with: nothing
            // is stored in it while the holder is empty.
            first_.first = sku;
            return first_.second;
        }
        return more_.emplace_back(sku, T{}).second;
    }
    const T* Find(const SkuEntry* sku) const { return const_cast<SkuValueHolder*>(this)->FindMutable(sku); }
    // Every (SKU entry, value) pair, one per entry, in the order they were
    // first set.
    template <typename F>
    void ForEachValue(F&& visit) const {
        if (count_ == 0) return;
        visit(first_.first, first_.second);
        for (const auto& [sku, value] : more_) visit(sku, value);
    }

private:
    T* FindMutable(const SkuEntry* sku) {
        if (count_ == 0) return nullptr;
        if (first_.first == sku) return &first_.second;
        for (auto& entry : more_)
            if (entry.first == sku) return &entry.second;
        return nullptr;
    }

    std::pair<const SkuEntry*, T> first_{};
    OutOfLineList<std::pair<const SkuEntry*, T>> more_;
};

// Calls visit(static_cast<SkuValueHolder<T>*>(nullptr)) for the holder type
// of a type number; false for a number no holder has.
template <typename F>
bool VisitHolderType(uint32_t typeNumber, F&& visit) {
    switch (typeNumber) {
#define GANTRY_HOLDER_TYPE_CASE(T)                       \
    case PropertyTraits<T>::kType:                       \
        visit(static_cast<SkuValueHolder<T>*>(nullptr)); \
        return true;
        GANTRY_HOLDER_TYPE_CASE(bool)
        GANTRY_HOLDER_TYPE_CASE(AsciiString)
        GANTRY_HOLDER_TYPE_CASE(Vector3)
        GANTRY_HOLDER_TYPE_CASE(Vector2)
        GANTRY_HOLDER_TYPE_CASE(float)
        GANTRY_HOLDER_TYPE_CASE(Rotation)
        GANTRY_HOLDER_TYPE_CASE(int32_t)
        GANTRY_HOLDER_TYPE_CASE(Colour)
#undef GANTRY_HOLDER_TYPE_CASE
        default:
            return false;
    }
}

inline void SkuValueHolderBase::operator delete(SkuValueHolderBase* holder,
                                                std::destroying_delete_t) noexcept {
    if (!holder) return;
    VisitHolderType(holder->typeNumber_, [holder](auto* type) {
        using Holder = std::remove_pointer_t<decltype(type)>;
        auto* real = static_cast<Holder*>(holder);
        real->~Holder();
        FreeCachedBlock(real, sizeof(Holder));
    });
}

inline bool SkuValueHolderBase::HasValueForSku(const SkuEntry* sku) const {
    bool found = false;
    VisitHolderType(typeNumber_, [this, sku, &found](auto* type) {
        using Holder = std::remove_pointer_t<decltype(type)>;
        found = static_cast<const Holder*>(this)->Find(sku) != nullptr;
    });
    return found;
}

inline SkuValueHolderBase* SkuValueHolderBase::Copy() const {
    SkuValueHolderBase* copy = nullptr;
    VisitHolderType(typeNumber_, [this, &copy](auto* type) {
        using Holder = std::remove_pointer_t<decltype(type)>;
        copy = new Holder(*static_cast<const Holder*>(this));
    });
    return copy;
}

namespace HolderSlotDetail {
// The holder slot skips the destructor of a bare holder of these.
static_assert(std::is_trivially_destructible_v<bool> && std::is_trivially_destructible_v<Vector3> &&
              std::is_trivially_destructible_v<Vector2> && std::is_trivially_destructible_v<float> &&
              std::is_trivially_destructible_v<Rotation> && std::is_trivially_destructible_v<int32_t> &&
              std::is_trivially_destructible_v<Colour>);

template <typename... T>
constexpr size_t kLargest = std::max({sizeof(SkuValueHolder<T>)...});
template <typename... T>
constexpr size_t kStrictest = std::max({alignof(SkuValueHolder<T>)...});
inline constexpr size_t kSize =
    kLargest<bool, AsciiString, Vector3, Vector2, float, Rotation, int32_t, Colour>;
inline constexpr size_t kAlign =
    kStrictest<bool, AsciiString, Vector3, Vector2, float, Rotation, int32_t, Colour>;
}  // namespace HolderSlotDetail

// A holder kept inside the property entry that owns it: no block of its own
// to allocate and free, and nothing to chase when the entry goes. It always
// holds a holder of some type; moving an entry moves its holder, so a
// pointer to a holder lasts until its node's property list next grows.
class PropertyHolderSlot {
public:
    // An empty holder for values of type T.
    template <typename T>
    explicit PropertyHolderSlot(std::in_place_type_t<T>) {
        ::new (static_cast<void*>(storage_)) SkuValueHolder<T>();
    }
    explicit PropertyHolderSlot(const SkuValueHolderBase& holder) { ConstructFrom(holder); }
    explicit PropertyHolderSlot(SkuValueHolderBase&& holder) noexcept { ConstructFrom(std::move(holder)); }
    PropertyHolderSlot(const PropertyHolderSlot& other) { ConstructFrom(*other); }
    PropertyHolderSlot(PropertyHolderSlot&& other) noexcept { ConstructFrom(std::move(*other)); }
    PropertyHolderSlot& operator=(const PropertyHolderSlot& other) {
        if (this != &other) *this = *other;
        return *this;
    }
    PropertyHolderSlot& operator=(PropertyHolderSlot&& other) noexcept {
        if (this != &other) *this = std::move(*other);
        return *this;
    }
    // The slot then holds a copy of the holder (or takes its values), of the
    // holder's type.
    PropertyHolderSlot& operator=(const SkuValueHolderBase& holder) {
        if (&holder == get()) return *this;
        // Copied aside first: a copy that throws leaves this holder as it was.
        PropertyHolderSlot copy(holder);
        return *this = std::move(copy);
    }
    PropertyHolderSlot& operator=(SkuValueHolderBase&& holder) noexcept {
        if (&holder == get()) return *this;
        Destroy();
        ConstructFrom(std::move(holder));
        return *this;
    }
    ~PropertyHolderSlot() { Destroy(); }

    // The holder emptied afresh as one for values of type T.
    template <typename T>
    SkuValueHolder<T>& Reset() {
        Destroy();
        return *::new (static_cast<void*>(storage_)) SkuValueHolder<T>();
    }

    // Pointer-like access, as callers had when holders were blocks of their
    // own. The holder sits at the start of the storage.
    SkuValueHolderBase* get() { return std::launder(reinterpret_cast<SkuValueHolderBase*>(storage_)); }
    const SkuValueHolderBase* get() const {
        return std::launder(reinterpret_cast<const SkuValueHolderBase*>(storage_));
    }
    SkuValueHolderBase* operator->() { return get(); }
    const SkuValueHolderBase* operator->() const { return get(); }
    SkuValueHolderBase& operator*() { return *get(); }
    const SkuValueHolderBase& operator*() const { return *get(); }

private:
    void ConstructFrom(const SkuValueHolderBase& holder) {
        VisitHolderType(holder.GetTypeNumber(), [this, &holder](auto* type) {
            using Holder = std::remove_pointer_t<decltype(type)>;
            ::new (static_cast<void*>(storage_)) Holder(static_cast<const Holder&>(holder));
        });
    }
    void ConstructFrom(SkuValueHolderBase&& holder) noexcept {
        VisitHolderType(holder.GetTypeNumber(), [this, &holder](auto* type) {
            using Holder = std::remove_pointer_t<decltype(type)>;
            ::new (static_cast<void*>(storage_)) Holder(static_cast<Holder&&>(holder));
        });
    }
    void Destroy() noexcept {
        // Nearly every holder has one value and no text pairs: then only a
        // text value owns anything, and other values need no destructor.
        const SkuValueHolderBase* holder = get();
        if (holder->GetValueCount() <= 1 && holder->textPairs.empty()) {
            if (holder->GetTypeNumber() != PropertyTraits<AsciiString>::kType) return;
            std::launder(reinterpret_cast<SkuValueHolder<AsciiString>*>(storage_))->~SkuValueHolder();
            return;
        }
        VisitHolderType(get()->GetTypeNumber(), [this](auto* type) {
            using Holder = std::remove_pointer_t<decltype(type)>;
            std::launder(reinterpret_cast<Holder*>(storage_))->~Holder();
        });
    }

    alignas(HolderSlotDetail::kAlign) unsigned char storage_[HolderSlotDetail::kSize];
};

}  // namespace Gantry
