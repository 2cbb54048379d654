// Handles on values from the online service. The service's provider
// implements IServiceValue; engine and game code hold ValueRef handles, which
// answer neutrally when empty so that a chain of lookups on a missing
// document ends in the caller's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Gantry {

class ValueRef;
class MutableValueRef;

// The engine's value interface, in the order of the value model it fronts.
// Every handle it returns holds a new value object (or is empty). The lookups
// by name and number are the model's get-or-create ones: a missing member is
// added as null. The const forms give read-only handles.
class IServiceValue : public virtual RefCountedBase {
public:
    virtual ValueRef GetNull() = 0;
    virtual MutableValueRef CreateValue() = 0;
    virtual MutableValueRef Clone() = 0;
    virtual bool IsNull() const = 0;
    virtual bool IsBool() const = 0;
    virtual bool IsNumber() const = 0;
    virtual bool IsString() const = 0;
    virtual bool IsArray() const = 0;
    virtual bool IsObject() const = 0;
    // A string's bytes and their count; other types their AsString("") text.
    virtual const char* AsString(size_t* length) const = 0;
    virtual const char* AsString(const char* defaultValue) const = 0;
    virtual int32_t AsInt(int32_t defaultValue) const = 0;
    virtual uint32_t AsUInt(uint32_t defaultValue) const = 0;
    virtual float AsFloat(float defaultValue) const = 0;
    virtual bool AsBool(bool defaultValue) const = 0;
    virtual ValueRef GetMemberName(int32_t index) const = 0;
    virtual MutableValueRef GetMember(const char* name) = 0;
    virtual MutableValueRef GetMember(int32_t key) = 0;
    // By position; an object out of range gives an empty handle.
    virtual MutableValueRef GetMemberAt(int32_t index) = 0;
    virtual ValueRef GetMember(const char* name) const = 0;
    virtual ValueRef GetMember(int32_t key) const = 0;
    virtual ValueRef GetMemberAt(int32_t index) const = 0;
    virtual int32_t GetMemberCount() const = 0;
    virtual void AppendString(const char* value) = 0;
    virtual void AppendInt(int32_t value) = 0;
    virtual void AppendUInt(uint32_t value) = 0;
    virtual void AppendFloat(float value) = 0;
    virtual void AppendBool(bool value) = 0;
    virtual void AppendValue(const ValueRef& value) = 0;
    virtual void AppendValue(const MutableValueRef& value) = 0;
    virtual void SetAsString(const char* bytes, size_t length) = 0;
    virtual void SetAsString(const char* value) = 0;
    virtual void SetAsInt(int32_t value) = 0;
    virtual void SetAsUInt(uint32_t value) = 0;
    virtual void SetAsFloat(float value) = 0;
    virtual void SetAsBool(bool value) = 0;
    virtual void SetAsValue(const MutableValueRef& value) = 0;
    virtual void SetAsValue(const ValueRef& value) = 0;
    virtual bool Equals(const ValueRef& other) const = 0;
    virtual MutableValueRef operator[](const char* name) = 0;
    virtual MutableValueRef operator[](int32_t key) = 0;
    virtual ValueRef operator[](const char* name) const = 0;
    virtual ValueRef operator[](int32_t key) const = 0;
};

class ValueRef {
public:
    ValueRef() = default;
    explicit ValueRef(IServiceValue* value) : m_value(value) {}
    virtual ~ValueRef() = default;
    ValueRef(const ValueRef&) = default;
    ValueRef& operator=(const ValueRef&) = default;

    IServiceValue* Get() const { return m_value.Get(); }
    bool IsEmpty() const { return !m_value; }

    bool IsNull() const { return !m_value || m_value->IsNull(); }
    bool IsBool() const { return m_value && m_value->IsBool(); }
    bool IsNumber() const { return m_value && m_value->IsNumber(); }
    bool IsString() const { return m_value && m_value->IsString(); }
    bool IsObject() const { return m_value && m_value->IsObject(); }

    const char* AsString(const char* defaultValue) const {
        return m_value ? m_value->AsString(defaultValue) : defaultValue;
    }
    int32_t AsInt(int32_t defaultValue) const {
        return m_value ? m_value->AsInt(defaultValue) : defaultValue;
    }
    bool AsBool(bool defaultValue) const { return m_value ? m_value->AsBool(defaultValue) : defaultValue; }

    // The value's get-or-create lookups: a missing member is added as null.
    ValueRef GetMember(const char* name) const { return m_value ? Value().GetMember(name) : ValueRef(); }
    ValueRef GetMember(int32_t key) const { return m_value ? Value().GetMember(key) : ValueRef(); }
    ValueRef operator[](const char* name) const { return m_value ? Value()[name] : ValueRef(); }
    ValueRef operator[](int32_t key) const { return m_value ? Value()[key] : ValueRef(); }
    // Earlier name of GetMember(key).
    ValueRef GetMemberAt(int32_t key) const { return GetMember(key); }

    // Find-only lookups, for documents that reading must leave as they are
    // (catalogue metadata): an absent member or element gives an empty handle.
    ValueRef GetField(const char* name) const;
    ValueRef GetElement(int32_t index) const;

    MutableValueRef CreateValue() const;

private:
    const IServiceValue& Value() const { return std::as_const(*m_value); }

    SmartPtr<IServiceValue> m_value;
};

class MutableValueRef {
public:
    MutableValueRef() = default;
    explicit MutableValueRef(IServiceValue* value) : m_value(value) {}
    virtual ~MutableValueRef() = default;
    MutableValueRef(const MutableValueRef&) = default;
    MutableValueRef& operator=(const MutableValueRef&) = default;

    IServiceValue* Get() const { return m_value.Get(); }
    bool IsEmpty() const { return !m_value; }

    void SetAsString(const char* value);
    void SetAsInt(int32_t value);
    void SetAsUInt(uint32_t value);
    void SetAsFloat(float value);
    void SetAsBool(bool value);
    // Earlier names of the five setters, in interface order.
    void Set1(const char* value) { SetAsString(value); }
    void Set2(int32_t value) { SetAsInt(value); }
    void Set3(uint32_t value) { SetAsUInt(value); }
    void Set4(float value) { SetAsFloat(value); }
    void Set5(bool value) { SetAsBool(value); }

private:
    SmartPtr<IServiceValue> m_value;
};

inline MutableValueRef ValueRef::CreateValue() const {
    return m_value ? m_value->CreateValue() : MutableValueRef();
}

}  // namespace Gantry
