// The engine's value interface over one value of the online client. The
// adapter holds one library reference and releases it when the last engine
// handle lets it go; every handle it gives out is a new adapter.
#pragma once

#include "OrbwireAPI/Public/Value.h"
#include "engine/core/ValueRef.h"

// Forwards each engine call to the wrapped library value, unwrapping handle arguments on the way
// in and wrapping returned values on the way out. Adapters are made only through Wrap, which
// refuses null, so the methods use the held pointer unchecked. Several adapters may wrap the same
// library value, and a change made through one then acts on that shared value.
class Value_Orbwire final : public Gantry::IServiceValue {
public:
    enum class Hold { kAdopt, kShare };
    // kAdopt: the caller hands over the reference it holds; kShare: the
    // adapter adds its own. Null gives null.
    static Value_Orbwire* Wrap(Orbwire::Value* value, Hold hold);
    // The library value behind a handle; null for an empty handle or a value
    // of another provider.
    static Orbwire::Value* LibraryValueOf(const Gantry::IServiceValue* value);

    Gantry::ValueRef GetNull() override;
    // The new value is separate from this one: it is not attached as a member until it is appended
    // or set somewhere.
    Gantry::MutableValueRef CreateValue() override;
    Gantry::MutableValueRef Clone() override;
    bool IsNull() const override { return value_->IsNull(); }
    bool IsBool() const override { return value_->IsBool(); }
    bool IsNumber() const override { return value_->IsNumber(); }
    bool IsString() const override { return value_->IsString(); }
    bool IsArray() const override { return value_->IsArray(); }
    bool IsObject() const override { return value_->IsObject(); }
    // The pointer comes straight from the library value; no copy is made here.
    const char* AsString(size_t* length) const override { return value_->AsString(length); }
    const char* AsString(const char* defaultValue) const override { return value_->AsString(defaultValue); }
    int32_t AsInt(int32_t defaultValue) const override { return value_->AsInt(defaultValue); }
    uint32_t AsUInt(uint32_t defaultValue) const override { return value_->AsUInt(defaultValue); }
    float AsFloat(float defaultValue) const override { return value_->AsFloat(defaultValue); }
    bool AsBool(bool defaultValue) const override { return value_->AsBool(defaultValue); }
    Gantry::ValueRef GetMemberName(int32_t index) const override;
    // The non-const lookups give handles that can edit the member in place; the const ones further
    // down give read-only handles.
    Gantry::MutableValueRef GetMember(const char* name) override;
    Gantry::MutableValueRef GetMember(int32_t key) override;
    Gantry::MutableValueRef GetMemberAt(int32_t index) override;
    Gantry::ValueRef GetMember(const char* name) const override;
    Gantry::ValueRef GetMember(int32_t key) const override;
    Gantry::ValueRef GetMemberAt(int32_t index) const override;
    int32_t GetMemberCount() const override { return value_->GetMemberCount(); }
    // Null text is appended as empty text, so the member count does not depend on the caller's
    // null check.
    void AppendString(const char* value) override { value_->AppendString(value != nullptr ? value : ""); }
    void AppendInt(int32_t value) override { value_->AppendInt(value); }
    void AppendUInt(uint32_t value) override { value_->AppendUInt(value); }
    void AppendFloat(float value) override { value_->AppendFloat(value); }
    void AppendBool(bool value) override { value_->AppendBool(value); }
    // Only the library value is passed on, not the adapter. An empty handle or another provider's
    // value arrives there as null.
    void AppendValue(const Gantry::ValueRef& value) override {
        value_->AppendValue(LibraryValueOf(value.Get()));
    }
    void AppendValue(const Gantry::MutableValueRef& value) override {
        value_->AppendValue(LibraryValueOf(value.Get()));
    }
    void SetAsString(const char* bytes, size_t length) override;
    // Null text gives an empty string here, not a null value.
    void SetAsString(const char* value) override { value_->SetAsString(value != nullptr ? value : ""); }
    void SetAsInt(int32_t value) override { value_->SetAsInt(value); }
    void SetAsUInt(uint32_t value) override { value_->SetAsUInt(value); }
    void SetAsFloat(float value) override { value_->SetAsFloat(value); }
    void SetAsBool(bool value) override { value_->SetAsBool(value); }
    void SetAsValue(const Gantry::MutableValueRef& value) override {
        value_->SetAsValue(LibraryValueOf(value.Get()));
    }
    void SetAsValue(const Gantry::ValueRef& value) override {
        value_->SetAsValue(LibraryValueOf(value.Get()));
    }
    // Compares the library values, because two different adapters can stand for the same one.
    bool Equals(const Gantry::ValueRef& other) const override {
        return value_->Equals(LibraryValueOf(other.Get()));
    }
    // Overload choice follows constness: a mutable adapter yields an editable handle, a const one
    // a read-only handle.
    Gantry::MutableValueRef operator[](const char* name) override { return GetMember(name); }
    Gantry::MutableValueRef operator[](int32_t key) override { return GetMember(key); }
    Gantry::ValueRef operator[](const char* name) const override { return GetMember(name); }
    Gantry::ValueRef operator[](int32_t key) const override { return GetMember(key); }

    // Adds no reference, so the caller must not release the result and must keep the adapter alive
    // while using it.
    Orbwire::Value* GetLibraryValue() const { return value_; }

private:
    // Takes over a reference that Wrap has already secured, and adds none itself.
    explicit Value_Orbwire(Orbwire::Value* value) : value_(value) {}
    // Private, so an adapter cannot live on the stack or be deleted through this type; its life
    // ends through the engine's handles.
    ~Value_Orbwire() override;

    // Never null, and holds exactly one reference for the adapter's whole life.
    Orbwire::Value* value_;
};
