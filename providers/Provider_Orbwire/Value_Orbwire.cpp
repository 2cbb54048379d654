#include "providers/Provider_Orbwire/Value_Orbwire.h"

Value_Orbwire* Value_Orbwire::Wrap(Orbwire::Value* value, Hold hold) {
    if (value == nullptr) return nullptr;
    if (hold == Hold::kShare) value->AddRef();
    return new Value_Orbwire(value);
}

Value_Orbwire::~Value_Orbwire() { value_->Release(); }

Gantry::IServiceValue* Value_Orbwire::CreateValue() { return Wrap(value_->CreateValue(), Hold::kAdopt); }

Gantry::IServiceValue* Value_Orbwire::GetMember(const char* name) {
    if (name == nullptr || !value_->IsObject()) return nullptr;
    const Orbwire::Value* member = value_->FindMember(name);
    return Wrap(const_cast<Orbwire::Value*>(member), Hold::kShare);
}

Gantry::IServiceValue* Value_Orbwire::GetMemberAt(int32_t index) {
    if (index < 0 || index >= value_->GetMemberCount()) return nullptr;
    return Wrap(value_->GetMemberAt(index), Hold::kShare);
}

Gantry::IServiceValue* Value_Orbwire::IndexMember(const char* name) {
    if (name == nullptr) return nullptr;
    return Wrap(value_->GetMemberByString(name), Hold::kShare);
}

Gantry::IServiceValue* Value_Orbwire::IndexElement(int32_t index) {
    return Wrap(value_->GetMemberByInt(index), Hold::kShare);
}
