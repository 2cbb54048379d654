/*
 * Gives handle-style access to service values that may be absent. Lookups on an empty handle, a
 * wrong kind of value or a missing member return an empty ValueRef, so calls can be chained
 * without checks between them. Setters instead assert that a value is there.
 */
#include "engine/core/ValueRef.h"

#include <cstring>

#include "engine/core/Debug.h"

namespace Gantry {

ValueRef ValueRef::GetField(const char* name) const {
    if (!m_value || name == nullptr || !m_value->IsObject()) return ValueRef();
    const IServiceValue& value = Value();
    const int32_t count = value.GetMemberCount();
    for (int32_t i = 0; i < count; ++i) {
        const ValueRef key = value.GetMemberName(i);
        // A linear, case-sensitive search; with duplicate names the first member wins.
        if (std::strcmp(key.AsString(""), name) == 0) return value.GetMemberAt(i);
    }
    return ValueRef();
}

ValueRef ValueRef::GetElement(int32_t index) const {
    // Objects are accepted too, by member position.
    if (!m_value || index < 0 || index >= m_value->GetMemberCount()) return ValueRef();
    return Value().GetMemberAt(index);
}

// Setting a value through an empty handle is a caller's fault.
void MutableValueRef::SetAsString(const char* value) {
    GANTRY_ASSERT(m_value);
    // Tested again so that an empty handle is not followed if execution continues past the assert.
    if (m_value) m_value->SetAsString(value);
}

void MutableValueRef::SetAsInt(int32_t value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsInt(value);
}

void MutableValueRef::SetAsUInt(uint32_t value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsUInt(value);
}

void MutableValueRef::SetAsFloat(float value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsFloat(value);
}

void MutableValueRef::SetAsBool(bool value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsBool(value);
}

}  // namespace Gantry
