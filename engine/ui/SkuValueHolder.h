// The values of one property across SKUs. SKU entries are keys by identity:
// an entry of another settings table with the same name is another key.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/AsciiString.h"
#include "engine/core/BindableProperty.h"
#include "engine/ui/UISettings.h"

namespace Gantry {

class SkuValueHolderBase {
public:
    explicit SkuValueHolderBase(uint32_t typeNumber) : typeNumber_(typeNumber) {}
    virtual ~SkuValueHolderBase() = default;

    virtual bool IsEmpty() const = 0;
    virtual bool HasNoSkuValues() const = 0;
    virtual bool HasValueForSku(const SkuEntry* sku) const = 0;
    virtual SkuValueHolderBase* Copy() const = 0;

    uint32_t GetTypeNumber() const { return typeNumber_; }

    std::vector<std::pair<AsciiString, AsciiString>> textPairs;

private:
    uint32_t typeNumber_;
};

template <typename T>
class SkuValueHolder : public SkuValueHolderBase {
public:
    SkuValueHolder() : SkuValueHolderBase(PropertyTraits<T>::kType) { values_.reserve(11); }

    bool IsEmpty() const override { return values_.empty() && textPairs.empty(); }
    bool HasNoSkuValues() const override { return values_.empty(); }
    bool HasValueForSku(const SkuEntry* sku) const override { return values_.count(sku) != 0; }
    SkuValueHolderBase* Copy() const override { return new SkuValueHolder(*this); }

    void Set(const SkuEntry* sku, const T& value) { values_[sku] = value; }
    const T* Find(const SkuEntry* sku) const {
        auto it = values_.find(sku);
        return it == values_.end() ? nullptr : &it->second;
    }
    size_t GetValueCount() const { return values_.size(); }
    // Every (SKU entry, value) pair, in no particular order.
    const std::unordered_map<const SkuEntry*, T>& GetValues() const { return values_; }

private:
    std::unordered_map<const SkuEntry*, T> values_;
};

}  // namespace Gantry
