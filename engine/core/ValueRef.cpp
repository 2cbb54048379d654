#include "engine/core/ValueRef.h"

#include "engine/core/Debug.h"

namespace Gantry {

// Setting a value through an empty handle is a caller's fault.
void MutableValueRef::Set1(const char* value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsString(value);
}

void MutableValueRef::Set2(int32_t value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsInt(value);
}

void MutableValueRef::Set3(uint32_t value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsUInt(value);
}

void MutableValueRef::Set4(float value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsFloat(value);
}

void MutableValueRef::Set5(bool value) {
    GANTRY_ASSERT(m_value);
    if (m_value) m_value->SetAsBool(value);
}

}  // namespace Gantry
