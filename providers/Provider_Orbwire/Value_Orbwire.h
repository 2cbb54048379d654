// The engine's value interface over one value of the online client. The
// adapter holds one library reference and releases it when the last engine
// handle lets it go.
#pragma once

#include "OrbwireAPI/Public/Value.h"
#include "engine/core/ValueRef.h"

class Value_Orbwire final : public Gantry::IServiceValue {
public:
    enum class Hold { kAdopt, kShare };
    // kAdopt: the caller hands over the reference it holds; kShare: the
    // adapter adds its own. Null gives null.
    static Value_Orbwire* Wrap(Orbwire::Value* value, Hold hold);

    Gantry::IServiceValue* CreateValue() override;
    bool IsNull() const override { return value_->IsNull(); }
    bool IsBool() const override { return value_->IsBool(); }
    bool IsNumber() const override { return value_->IsNumber(); }
    bool IsString() const override { return value_->IsString(); }
    bool IsObject() const override { return value_->IsObject(); }
    const char* AsString(const char* defaultValue) const override { return value_->AsString(defaultValue); }
    int32_t AsInt(int32_t defaultValue) const override { return value_->AsInt(defaultValue); }
    bool AsBool(bool defaultValue) const override { return value_->AsBool(defaultValue); }
    // Lookups that never add a member.
    Gantry::IServiceValue* GetMember(const char* name) override;
    Gantry::IServiceValue* GetMemberAt(int32_t index) override;
    void SetAsString(const char* value) override { value_->SetAsString(value); }
    void SetAsInt(int32_t value) override { value_->SetAsInt(value); }
    void SetAsUInt(uint32_t value) override { value_->SetAsUInt(value); }
    void SetAsFloat(float value) override { value_->SetAsFloat(value); }
    void SetAsBool(bool value) override { value_->SetAsBool(value); }
    // Get-or-create: a missing member is added as null.
    Gantry::IServiceValue* IndexMember(const char* name) override;
    Gantry::IServiceValue* IndexElement(int32_t index) override;

    Orbwire::Value* GetLibraryValue() const { return value_; }

private:
    explicit Value_Orbwire(Orbwire::Value* value) : value_(value) {}
    ~Value_Orbwire() override;

    Orbwire::Value* value_;
};
