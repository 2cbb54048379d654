// The values of one property across SKUs. SKU entries are keys by identity:
// an entry of another settings table with the same name is another key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/BindableProperty.h"
#include "engine/core/memory/BlockCache.h"
#include "engine/core/text/AsciiString.h"
#include "engine/ui/UISettings.h"

namespace Gantry {

class SkuValueHolderBase {
public:
    explicit SkuValueHolderBase(uint32_t typeNumber) : typeNumber_(typeNumber) {}
    virtual ~SkuValueHolderBase() = default;

    // Holders come and go by the thousand as screens load and go: freed
    // blocks are kept by size for the thread's next holders.
    static void* operator new(size_t size) { return AllocateCachedBlock(size); }
    static void operator delete(void* block, size_t size) noexcept { FreeCachedBlock(block, size); }

    virtual bool IsEmpty() const = 0;
    virtual bool HasNoSkuValues() const = 0;
    virtual bool HasValueForSku(const SkuEntry* sku) const = 0;
    virtual SkuValueHolderBase* Copy() const = 0;

    uint32_t GetTypeNumber() const { return typeNumber_; }

    std::vector<std::pair<AsciiString, AsciiString>> textPairs;

private:
    uint32_t typeNumber_;
};

// A property has a value for one or a few SKUs: the first lives in the
// holder itself, the rest in a short list searched in order.
template <typename T>
class SkuValueHolder : public SkuValueHolderBase {
public:
    SkuValueHolder() : SkuValueHolderBase(PropertyTraits<T>::kType) {}

    bool IsEmpty() const override { return count_ == 0 && textPairs.empty(); }
    bool HasNoSkuValues() const override { return count_ == 0; }
    bool HasValueForSku(const SkuEntry* sku) const override { return Find(sku) != nullptr; }
    SkuValueHolderBase* Copy() const override { return new SkuValueHolder(*this); }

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
    size_t GetValueCount() const { return count_; }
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

    uint32_t count_ = 0;
    std::pair<const SkuEntry*, T> first_{};
    CachedVector<std::pair<const SkuEntry*, T>> more_;
};

}  // namespace Gantry
