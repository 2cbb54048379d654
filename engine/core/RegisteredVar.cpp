/*
 * Publishes typed values under names and reads them back as an int, text or bool. The registry's
 * map holds a strong reference to each variable, while a RegisteredVarRef holds a weak one and
 * locks it for the length of each read. Only Bind looks the name up, so a ref whose variable has
 * gone reads 0, "" or false until Bind or SetName runs again. A holder creates a text variable,
 * registers it, and takes the name out when destroyed.
 */
#include "engine/core/RegisteredVar.h"

#include <cerrno>
#include <cstdlib>
#include <map>

namespace Gantry {

namespace {

using VariableMap = std::map<AsciiString, SmartPtr<RegisteredVar>, AsciiStringLess>;

// Built on first use, so static initialisers in other files can register variables before this
// file's own globals are set up.
VariableMap& Variables() {
    static VariableMap variables;
    return variables;
}

// atoi's reading (blanks, sign, digits), kept within 32 bits.
int32_t LeadingNumber(const char* text) {
    // "12px" gives 12 and "abc" gives 0. Where long has 64 bits, "3000000000" is cut to INT32_MAX
    // below; where it has 32, strtol has already limited it.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t TruncateVarToInt(float value) {
    // Only NaN differs from itself. It and out-of-range values must be caught first, as converting
    // them to int is undefined. 2147483647.0f rounds up to 2147483648, so >= stops the first float
    // that does not fit. -2.7 gives -2.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

SmartPtr<RegisteredVar> RegisteredVar::CreateText(const char* initialText) {
    RegisteredVar* variable = new RegisteredVar(kText, new AsciiString(initialText));
    // The release method marks the text as owned. The public constructors leave it null, so the
    // destructor does not touch a caller's storage.
    variable->m_release = &RegisteredVar::ReleaseOwnedText;
    return SmartPtr<RegisteredVar>(variable);
}

RegisteredVar::~RegisteredVar() {
    if (m_release != nullptr) (this->*m_release)();
}

void RegisteredVar::ReleaseOwnedText() {
    // Cast back to the real type first: deleting through void* would not run the string's
    // destructor.
    delete static_cast<AsciiString*>(m_value);
    m_value = nullptr;
}

int32_t RegisteredVar::GetInt() const {
    if (m_value == nullptr) return 0;
    switch (m_type) {
        case kInt:
            return *static_cast<const int32_t*>(m_value);
        case kUInt:
            // Values above INT32_MAX come out negative: 4294967295 gives -1.
            return static_cast<int32_t>(*static_cast<const uint32_t*>(m_value));
        case kFloat:
            return TruncateVarToInt(*static_cast<const float*>(m_value));
        case kText:
            return LeadingNumber(static_cast<const AsciiString*>(m_value)->CStr());
        case kBool:
            return *static_cast<const bool*>(m_value) ? 1 : 0;
    }
    return 0;
}

AsciiString RegisteredVar::GetString() const {
    AsciiString text;
    if (m_value == nullptr) return text;
    switch (m_type) {
        case kInt:
            text.AppendInt(*static_cast<const int32_t*>(m_value));
            break;
        case kUInt:
            text.AppendUInt(*static_cast<const uint32_t*>(m_value));
            break;
        case kFloat:
            text.AppendFloat(*static_cast<const float*>(m_value));
            break;
        case kText:
            text = *static_cast<const AsciiString*>(m_value);
            break;
        case kBool:
            text = *static_cast<const bool*>(m_value) ? "true" : "false";
            break;
    }
    return text;
}

bool RegisteredVar::GetBool() const {
    if (m_value == nullptr) return false;
    switch (m_type) {
        case kInt:
            return *static_cast<const int32_t*>(m_value) != 0;
        case kUInt:
            return *static_cast<const uint32_t*>(m_value) != 0;
        case kFloat:
            return *static_cast<const float*>(m_value) != 0.0f;
        case kText:
            // Text "1" is therefore false here although GetInt reads it as 1, and text "true" is 0
            // there.
            return *static_cast<const AsciiString*>(m_value) == "true";
        case kBool:
            return *static_cast<const bool*>(m_value);
    }
    return false;
}

void RegisteredVarRegistry::Register(const AsciiString& name, RegisteredVar* variable) {
    // Drops the registry's reference to any earlier variable of this name; that one lives on only
    // while someone else holds it.
    Variables()[name] = variable;
}

void RegisteredVarRegistry::Unregister(const AsciiString& name) {
    Variables().erase(name);
}

bool RegisteredVarRegistry::Lookup(const AsciiString& name, WeakPtr<RegisteredVar>& handle) {
    VariableMap& variables = Variables();
    auto it = variables.find(name);
    // A name registered with a null variable counts as missing, and the handle stays as it was.
    if (it == variables.end() || !it->second) return false;
    handle = it->second;
    return true;
}

SmartPtr<RegisteredVar> RegisteredVarRegistry::Find(const AsciiString& name) {
    VariableMap& variables = Variables();
    auto it = variables.find(name);
    return it != variables.end() ? it->second : SmartPtr<RegisteredVar>();
}

RegisteredVarRef::RegisteredVarRef(const AsciiString& name) : m_name(name) {
    Bind();
}

bool RegisteredVarRef::Bind() {
    // A handle that still locks is kept, even if the name has since been given to another
    // variable.
    if (m_handle.Lock()) return true;
    return RegisteredVarRegistry::Lookup(m_name, m_handle);
}

void RegisteredVarRef::SetName(const AsciiString& name) {
    // Without this, Bind would find the old variable still alive and keep it under the new name.
    m_handle.Reset();
    m_name = name;
    Bind();
}

int32_t RegisteredVarRef::GetInt() const {
    SmartPtr<RegisteredVar> variable = m_handle.Lock();
    return variable ? variable->GetInt() : 0;
}

AsciiString RegisteredVarRef::GetString() const {
    SmartPtr<RegisteredVar> variable = m_handle.Lock();
    return variable ? variable->GetString() : AsciiString();
}

bool RegisteredVarRef::GetBool() const {
    SmartPtr<RegisteredVar> variable = m_handle.Lock();
    return variable ? variable->GetBool() : false;
}

RegisteredVarHolder::RegisteredVarHolder(const AsciiString& name, const char* initialText)
    : m_name(name), m_variable(RegisteredVar::CreateText(initialText)) {
    RegisteredVarRegistry::Register(m_name, m_variable.Get());
}

RegisteredVarHolder::~RegisteredVarHolder() {
    // The name goes with the holder, whichever variable it names by now.
    if (m_variable) RegisteredVarRegistry::Unregister(m_name);
    m_variable.Reset();
}

void RegisteredVarHolder::SetText(const char* text) {
    // The cast holds because CreateText makes a text variable. Bound refs see the new text at
    // their next read, since they share this storage.
    if (m_variable) static_cast<AsciiString*>(m_variable->GetValue())->Assign(text);
}

}  // namespace Gantry
