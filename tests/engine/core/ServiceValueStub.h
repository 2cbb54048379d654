// Neutral answers for every operation of the engine's value interface, so that
// a test value overrides only what it stands in for.
#pragma once

#include "engine/core/ValueRef.h"

namespace TestDoubles {

// Behaves like an absent value: it reports null, denies the other types, hands back the caller's
// default and ignores writes. The answers are fixed and do not consult one another, so a subclass
// that overrides IsNumber alone would still report IsNull as true.
class ServiceValueStub : public Gantry::IServiceValue {
public:
    Gantry::ValueRef GetNull() override { return {}; }
    Gantry::MutableValueRef CreateValue() override { return {}; }
    Gantry::MutableValueRef Clone() override { return {}; }
    bool IsNull() const override { return true; }
    bool IsBool() const override { return false; }
    bool IsNumber() const override { return false; }
    bool IsString() const override { return false; }
    bool IsArray() const override { return false; }
    bool IsObject() const override { return false; }
    // The length pointer is optional. When given it is set to 0 to match the empty text, so a
    // caller never reads an unset length.
    const char* AsString(size_t* length) const override {
        if (length != nullptr) *length = 0;
        return "";
    }
    // Returns the caller's own pointer without copying, so the result lives no longer than the
    // default passed in.
    const char* AsString(const char* d) const override { return d; }
    int32_t AsInt(int32_t d) const override { return d; }
    uint32_t AsUInt(uint32_t d) const override { return d; }
    float AsFloat(float d) const override { return d; }
    bool AsBool(bool d) const override { return d; }
    Gantry::ValueRef GetMemberName(int32_t) const override { return {}; }
    // Overriding one GetMember overload in a subclass hides the others for calls made through the
    // subclass type, unless it adds a using-declaration. Calls through the interface still reach
    // them.
    Gantry::MutableValueRef GetMember(const char*) override { return {}; }
    Gantry::MutableValueRef GetMember(int32_t) override { return {}; }
    Gantry::MutableValueRef GetMemberAt(int32_t) override { return {}; }
    Gantry::ValueRef GetMember(const char*) const override { return {}; }
    Gantry::ValueRef GetMember(int32_t) const override { return {}; }
    Gantry::ValueRef GetMemberAt(int32_t) const override { return {}; }
    int32_t GetMemberCount() const override { return 0; }
    // Appended and set values are dropped, so a later read still gives the default. A subclass
    // that stores something must override both the writer and the matching reader.
    void AppendString(const char*) override {}
    void AppendInt(int32_t) override {}
    void AppendUInt(uint32_t) override {}
    void AppendFloat(float) override {}
    void AppendBool(bool) override {}
    void AppendValue(const Gantry::ValueRef&) override {}
    void AppendValue(const Gantry::MutableValueRef&) override {}
    void SetAsString(const char*, size_t) override {}
    void SetAsString(const char*) override {}
    void SetAsInt(int32_t) override {}
    void SetAsUInt(uint32_t) override {}
    void SetAsFloat(float) override {}
    void SetAsBool(bool) override {}
    void SetAsValue(const Gantry::MutableValueRef&) override {}
    void SetAsValue(const Gantry::ValueRef&) override {}
    // False holds for every argument, even a handle to this same object.
    bool Equals(const Gantry::ValueRef&) const override { return false; }
    // The index operators go through the virtual GetMember, so overriding that changes them too.
    // The const operators use the const overloads, which need their own override.
    Gantry::MutableValueRef operator[](const char* name) override { return GetMember(name); }
    Gantry::MutableValueRef operator[](int32_t key) override { return GetMember(key); }
    Gantry::ValueRef operator[](const char* name) const override { return GetMember(name); }
    Gantry::ValueRef operator[](int32_t key) const override { return GetMember(key); }
};

}  // namespace TestDoubles
