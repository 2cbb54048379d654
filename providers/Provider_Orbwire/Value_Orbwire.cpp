/*
 * Wraps library values for the engine and keeps their reference counts balanced. Member lookups
 * return borrowed pointers, which are shared, while newly created or cloned values arrive with a
 * reference, which is adopted. Each adapter gives its one reference back when destroyed.
 */
#include "providers/Provider_Orbwire/Value_Orbwire.h"

namespace {

Gantry::ValueRef Shared(Orbwire::Value* value) {
    return Gantry::ValueRef(Value_Orbwire::Wrap(value, Value_Orbwire::Hold::kShare));
}

Gantry::MutableValueRef SharedMutable(Orbwire::Value* value) {
    return Gantry::MutableValueRef(Value_Orbwire::Wrap(value, Value_Orbwire::Hold::kShare));
}

// A null name reads as the empty one.
std::string_view NameOf(const char* name) {
    return name != nullptr ? std::string_view(name) : std::string_view();
}

}  // namespace

Value_Orbwire* Value_Orbwire::Wrap(Orbwire::Value* value, Hold hold) {
    if (value == nullptr) return nullptr;
    // A borrowed value gains the reference that the destructor will later release; without it the
    // count would drop one too far.
    if (hold == Hold::kShare) value->AddRef();
    return new Value_Orbwire(value);
}

Orbwire::Value* Value_Orbwire::LibraryValueOf(const Gantry::IServiceValue* value) {
    const auto* adapter = dynamic_cast<const Value_Orbwire*>(value);
    return adapter != nullptr ? adapter->value_ : nullptr;
}

Value_Orbwire::~Value_Orbwire() {
    // Needs no null check, since Wrap never builds an adapter around null.
    value_->Release();
}

Gantry::ValueRef Value_Orbwire::GetNull() {
    return Shared(value_->GetNull());
}

Gantry::MutableValueRef Value_Orbwire::CreateValue() {
    return Gantry::MutableValueRef(Wrap(value_->CreateValue(), Hold::kAdopt));
}

Gantry::MutableValueRef Value_Orbwire::Clone() {
    return Gantry::MutableValueRef(Wrap(value_->Clone(), Hold::kAdopt));
}

Gantry::ValueRef Value_Orbwire::GetMemberName(int32_t index) const {
    return Shared(value_->GetMemberName(index));
}

Gantry::MutableValueRef Value_Orbwire::GetMember(const char* name) {
    return SharedMutable(value_->GetMemberByString(NameOf(name)));
}

Gantry::MutableValueRef Value_Orbwire::GetMember(int32_t key) {
    return SharedMutable(value_->GetMemberByInt(key));
}

Gantry::MutableValueRef Value_Orbwire::GetMemberAt(int32_t index) {
    return SharedMutable(value_->GetMemberAt(index));
}

Gantry::ValueRef Value_Orbwire::GetMember(const char* name) const {
    // Makes the same library call as the mutable version; only the returned handle type differs.
    return Shared(value_->GetMemberByString(NameOf(name)));
}

Gantry::ValueRef Value_Orbwire::GetMember(int32_t key) const {
    return Shared(value_->GetMemberByInt(key));
}

Gantry::ValueRef Value_Orbwire::GetMemberAt(int32_t index) const {
    return Shared(value_->GetMemberAt(index));
}

void Value_Orbwire::SetAsString(const char* bytes, size_t length) {
    // Null bytes with length 5 become empty text of length 0, so the library never reads past the
    // empty literal.
    if (bytes == nullptr) length = 0;
    value_->SetAsString(bytes != nullptr ? bytes : "", length);
}
