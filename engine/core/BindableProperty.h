// Named, typed properties of UI components. A property stores a value only
// when it differs from the one it holds, and only then tells its owning
// component. A property bound to a source reads and writes the end of its
// binding chain, and every property bound to a source follows it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/AsciiString.h"
#include "engine/core/Colour.h"
#include "engine/core/Debug.h"
#include "engine/core/HashName.h"
#include "engine/core/PropertyValueText.h"
#include "engine/core/RefCountedBase.h"
#include "engine/core/SmartPtr.h"
#include "engine/core/Vector.h"

namespace Gantry {

class BindablePropertyBase;

// What a component implements to hear about changes of its properties.
class BindablePropertyOwner {
public:
    virtual ~BindablePropertyOwner() = default;
    virtual void OnPropertyChanged(BindablePropertyBase& property) = 0;
};

// The part of a property table that properties see: its component.
class BindablePropertyTableBase {
public:
    explicit BindablePropertyTableBase(BindablePropertyOwner* owner) : owner_(owner) {}
    BindablePropertyOwner* GetOwner() const { return owner_; }

private:
    BindablePropertyOwner* owner_;
};

class BindablePropertyBase : public RefCountedBase {
public:
    uint32_t GetTypeCode() const { return typeCode_; }
    const AsciiString& GetName() const { return name_; }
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
    uint32_t typeCode_ = kPropertyTypeConstructing;
    AsciiString name_;
    int32_t index_ = -1;
    BindablePropertyTableBase* ownerTable_ = nullptr;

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
    static bool Equal(const AsciiString& a, const AsciiString& b) {
        return a.Equals(b.CStr(), b.Length(), HashNameN(b.CStr(), b.Length()));
    }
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

    BindableProperty() : value_(Traits::Default()), saved_(Traits::Default()) { typeCode_ = Traits::kType; }
    ~BindableProperty() override {
        Unbind();
        for (BindableProperty* d : dependants_) d->source_ = nullptr;
    }
    BindableProperty(const BindableProperty&) = delete;
    BindableProperty& operator=(const BindableProperty&) = delete;

    // The value at the end of the binding chain.
    const T& GetValue() const { return End()->value_; }
    const T& GetSavedValue() const { return saved_; }
    BindableProperty* GetSource() const { return source_; }

    void SetValue(const T& value) {
        T copy = value;  // the value may live in a property this call changes
        BindableProperty* target = End();
        if (!Traits::Equal(copy, target->value_)) {
            target->value_ = std::move(copy);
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
        source->dependants_.push_back(this);
        Refresh();
        return true;
    }

    void Unbind() {
        if (!source_) return;
        auto& list = source_->dependants_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        source_ = nullptr;
    }

    void GetValueText(AsciiString& out) const override { FormatPropertyValue(GetValue(), out); }
    void SetValueFromText(const char* text) override {
        T value;
        ParsePropertyValue(text, value);
        SetValue(value);
    }
    void SaveOriginalValue() override { saved_ = GetValue(); }
    void ResetToOriginalValue() override { SetValue(saved_); }

private:
    BindableProperty* End() {
        BindableProperty* p = this;
        while (p->source_) p = p->source_;
        return p;
    }
    const BindableProperty* End() const { return const_cast<BindableProperty*>(this)->End(); }

    // Takes the value of the end of this property's chain, then passes it on.
    void Refresh() {
        const BindableProperty* source = End();
        if (source != this && !Traits::Equal(source->value_, value_)) {
            value_ = source->value_;
            NotifyOwner();
        }
        RefreshDependants();
    }

    void RefreshDependants() {
        // By index: an owner's change handler may bind further properties.
        for (size_t i = 0; i < dependants_.size(); ++i) dependants_[i]->Refresh();
    }

    BindableProperty* source_ = nullptr;
    std::vector<BindableProperty*> dependants_;
    T value_;
    T saved_;
};

// One per value type and component: properties found by name, ignoring case.
template <typename T>
class BindablePropertyTable : public BindablePropertyTableBase {
public:
    explicit BindablePropertyTable(BindablePropertyOwner* owner = nullptr)
        : BindablePropertyTableBase(owner) {
        properties_.reserve(capacity_);
    }
    ~BindablePropertyTable() {
        // A property kept alive elsewhere must not reach back into this table.
        for (auto& p : properties_) p->ownerTable_ = nullptr;
    }
    BindablePropertyTable(const BindablePropertyTable&) = delete;
    BindablePropertyTable& operator=(const BindablePropertyTable&) = delete;

    bool FindByName(const char* name, int32_t& index) const {
        if (!name) return false;
        const size_t length = std::strlen(name);
        return Find(name, length, HashNameN(name, length), index);
    }

    // An existing property keeps its value; a new one starts with `initial`,
    // which is also its saved value.
    BindableProperty<T>* GetOrCreate(const char* name, const T& initial) {
        int32_t index = -1;
        if (FindByName(name, index)) return properties_[index].Get();
        return Create(name ? name : "", initial);
    }
    // The same for a name that already knows its hash (copying tables).
    BindableProperty<T>* GetOrCreate(const AsciiString& name, const T& initial) {
        int32_t index = -1;
        if (Find(name.CStr(), name.Length(), name.GetHash(), index)) return properties_[index].Get();
        return Create(name, initial);
    }

    int32_t GetCount() const { return static_cast<int32_t>(properties_.size()); }
    int32_t GetCapacity() const { return static_cast<int32_t>(capacity_); }
    BindableProperty<T>* Get(int32_t index) const { return properties_[index].Get(); }

private:
    bool Find(const char* name, size_t length, uint32_t hash, int32_t& index) const {
        for (size_t i = 0; i < properties_.size(); ++i) {
            if (properties_[i]->GetName().EqualsNoCase(name, length, hash)) {
                index = static_cast<int32_t>(i);
                return true;
            }
        }
        return false;
    }
    template <typename Name>
    BindableProperty<T>* Create(const Name& name, const T& initial) {
        if (properties_.size() == capacity_) {
            // Half as much again plus one: 8, 13, 20, 31 ...
            capacity_ = std::max(capacity_ + 1, capacity_ * 3 / 2 + 1);
            properties_.reserve(capacity_);
        }
        properties_.emplace_back(new BindableProperty<T>());
        BindableProperty<T>* property = properties_.back().Get();
        property->name_ = name;
        property->SetValue(initial);
        property->index_ = static_cast<int32_t>(properties_.size() - 1);
        property->SaveOriginalValue();
        property->ownerTable_ = this;
        return property;
    }

    std::vector<SmartPtr<BindableProperty<T>>> properties_;
    size_t capacity_ = 8;
};

}  // namespace Gantry
