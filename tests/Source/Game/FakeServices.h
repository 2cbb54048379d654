// In-memory stand-ins for the outside services the game core reads. The
// Scoped* helpers register them with the service manager and reset the
// manager afterwards, so a test leaves no service behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ValueRef.h"
#include "engine/services/ISettingService.h"
#include "engine/services/ITimeService.h"
#include "engine/services/ServiceManager.h"
#include "tests/engine/core/ServiceValueStub.h"

namespace Tunemoor {

namespace GameTesting {

class FakeTimeService : public Gantry::ITimeService {
public:
    int64_t GetTime() override { return time; }
    int GetStatus() override { return status; }

    int64_t time = 1700000000;
    int status = 1;
};

class ScopedTimeService : public FakeTimeService {
public:
    ScopedTimeService() { Gantry::ServiceManager::GetInstance().RegisterService<Gantry::ITimeService>(this); }
    ~ScopedTimeService() override { Gantry::ServiceManager::ResetForTests(); }
};

// One setting value as the online provider's value adapter answers it: texts
// read as integers by their leading digits, numbers formatted as texts.
class FakeSettingValue : public TestDoubles::ServiceValueStub {
public:
    enum class Kind { Null, Int, Float, Text, Object };

    Kind kind = Kind::Null;
    double number = 0.0;
    std::string text;
    std::map<std::string, Gantry::SmartPtr<FakeSettingValue>> members;

    using ServiceValueStub::AsString;
    using ServiceValueStub::GetMember;
    using ServiceValueStub::SetAsString;

    Gantry::MutableValueRef CreateValue() override { return Gantry::MutableValueRef(new FakeSettingValue); }
    bool IsNull() const override { return kind == Kind::Null; }
    bool IsBool() const override { return false; }
    bool IsNumber() const override { return kind == Kind::Int || kind == Kind::Float; }
    bool IsString() const override { return kind == Kind::Text; }
    bool IsObject() const override { return kind == Kind::Object; }
    const char* AsString(const char* d) const override {
        if (kind == Kind::Text) return text.c_str();
        if (IsNumber()) {
            char buffer[64];
            std::snprintf(buffer, sizeof(buffer), kind == Kind::Int ? "%.0f" : "%g", number);
            formatted = buffer;
            return formatted.c_str();
        }
        return d;
    }
    int32_t AsInt(int32_t d) const override {
        if (kind == Kind::Text) return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
        if (IsNumber()) return static_cast<int32_t>(number);
        return d;
    }
    bool AsBool(bool d) const override { return d; }
    // Get-or-create, as the provider's settings: a missing member is added as null.
    Gantry::ValueRef GetMember(const char* name) const override {
        auto* self = const_cast<FakeSettingValue*>(this);
        ++self->lookups;
        self->lookupOrder.push_back(name);
        Gantry::SmartPtr<FakeSettingValue>& slot = self->members[name];
        if (!slot) slot = new FakeSettingValue;
        return Gantry::ValueRef(slot.Get());
    }
    void SetAsString(const char* v) override {
        kind = Kind::Text;
        text = v ? v : "";
    }
    void SetAsInt(int32_t v) override {
        kind = Kind::Int;
        number = v;
    }
    void SetAsUInt(uint32_t v) override {
        kind = Kind::Int;
        number = v;
    }
    void SetAsFloat(float v) override {
        kind = Kind::Float;
        number = v;
    }
    void SetAsBool(bool) override {}

    int lookups = 0;
    std::vector<std::string> lookupOrder;

private:
    mutable std::string formatted;
};

// The setting service with its settings held in memory.
class FakeSettingService : public Gantry::ISettingService {
public:
    FakeSettingService() : root(new FakeSettingValue) { root->kind = FakeSettingValue::Kind::Object; }

    Gantry::ValueRef GetSettings() override {
        return object ? Gantry::ValueRef(root.Get()) : Gantry::ValueRef();
    }

    void SetText(const std::string& key, const std::string& value) {
        auto* v = new FakeSettingValue;
        v->SetAsString(value.c_str());
        root->members[key] = v;
    }
    void SetInt(const std::string& key, int32_t value) {
        auto* v = new FakeSettingValue;
        v->SetAsInt(value);
        root->members[key] = v;
    }
    void SetFloat(const std::string& key, float value) {
        auto* v = new FakeSettingValue;
        v->SetAsFloat(value);
        root->members[key] = v;
    }

    Gantry::SmartPtr<FakeSettingValue> root;
    bool object = true;  // false: GetSettings answers an empty handle
};

class ScopedSettingService : public FakeSettingService {
public:
    ScopedSettingService() {
        Gantry::ServiceManager::GetInstance().RegisterService<Gantry::ISettingService>(this);
    }
    ~ScopedSettingService() override { Gantry::ServiceManager::ResetForTests(); }
};

}  // namespace GameTesting

}  // namespace Tunemoor
