// Handles on values from the online service. The service's provider
// implements IServiceValue; engine and game code hold ValueRef handles, which
// answer neutrally when empty so that a chain of lookups on a missing
// document ends in the caller's default.
#pragma once

#include <cstdint>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Gantry {

// The engine's value interface. Lookups and CreateValue return a new value
// object (reference count 0) or null; the handles take the reference.
class IServiceValue : public virtual RefCountedBase {
public:
    virtual IServiceValue* CreateValue() = 0;
    virtual bool IsNull() const = 0;
    virtual bool IsBool() const = 0;
    virtual bool IsNumber() const = 0;
    virtual bool IsString() const = 0;
    virtual bool IsObject() const = 0;
    virtual const char* AsString(const char* defaultValue) const = 0;
    virtual int32_t AsInt(int32_t defaultValue) const = 0;
    virtual bool AsBool(bool defaultValue) const = 0;
    virtual IServiceValue* GetMember(const char* name) = 0;
    virtual IServiceValue* GetMemberAt(int32_t index) = 0;
    virtual void SetAsString(const char* value) = 0;
    virtual void SetAsInt(int32_t value) = 0;
    virtual void SetAsUInt(uint32_t value) = 0;
    virtual void SetAsFloat(float value) = 0;
    virtual void SetAsBool(bool value) = 0;
    // The get-or-create lookups (operator[] of the value model).
    virtual IServiceValue* IndexMember(const char* name) = 0;
    virtual IServiceValue* IndexElement(int32_t index) = 0;
};

class MutableValueRef;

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

    // First and second member lookups by name, and by index.
    ValueRef GetField(const char* name) const {
        return ValueRef(m_value ? m_value->GetMember(name) : nullptr);
    }
    ValueRef GetMember(const char* name) const {
        return ValueRef(m_value ? m_value->IndexMember(name) : nullptr);
    }
    ValueRef GetElement(int32_t index) const {
        return ValueRef(m_value ? m_value->GetMemberAt(index) : nullptr);
    }
    ValueRef GetMemberAt(int32_t index) const {
        return ValueRef(m_value ? m_value->IndexElement(index) : nullptr);
    }

    MutableValueRef CreateValue() const;

private:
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

    // The five setters in interface order: text, integer, unsigned, float, bool.
    void Set1(const char* value);
    void Set2(int32_t value);
    void Set3(uint32_t value);
    void Set4(float value);
    void Set5(bool value);

private:
    SmartPtr<IServiceValue> m_value;
};

inline MutableValueRef ValueRef::CreateValue() const {
    return MutableValueRef(m_value ? m_value->CreateValue() : nullptr);
}

}  // namespace Gantry
