// The engine's document interface over one local data store of the online
// client: a cloud object of a user, or the game data of a match. Every edit
// goes to the store with the operation and kind the edit table names; the
// store applies it at once and records it for the service.
#pragma once

#include "engine/services/IServiceData.h"

namespace Orbwire {
class LocalDataStore;
class Value;
}  // namespace Orbwire

class UserData_Orbwire final : public Gantry::IServiceData {
public:
    // Holds one reference on the store.
    explicit UserData_Orbwire(Orbwire::LocalDataStore* store);
    ~UserData_Orbwire() override;

    Gantry::ValueRef GetData() override;
    Gantry::ValueRef GetMember(const char* name) override;
    Gantry::ValueRef GetMember(int32_t index) override;

#define USERDATA_ORBWIRE_DECLARE(name, family, kind, shape) bool name GANTRY_SD_PARAMS_##shape override;
    GANTRY_SERVICE_DATA_EDITS(USERDATA_ORBWIRE_DECLARE)
#undef USERDATA_ORBWIRE_DECLARE

    bool Save() override;

    Orbwire::LocalDataStore* GetStore() const {
        return store_;
    }

private:
    // One forward per argument shape; the family picks the store operation.
    bool ForwardNone(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node);
    bool ForwardTextLength(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node,
                           const char* value, size_t length);
    bool ForwardText(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node,
                     const char* value);
    bool ForwardInt(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node, int32_t value);
    bool ForwardFloat(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node, float value);
    bool ForwardUInt(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node,
                     uint32_t value);
    bool ForwardBool(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node, bool value);
    bool ForwardRef(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node,
                    const Gantry::ValueRef& value);
    bool ForwardMutRef(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node,
                       const Gantry::MutableValueRef& value);
    bool ForwardValue(Gantry::DataEditFamily family, int32_t kind, const Gantry::ValueRef& node,
                      Gantry::IServiceValue* value);
    // Limited appends of a plain value: a new value of the node's provider
    // holds the argument.
    template <typename Setter>
    bool ForwardPlainMax(const Gantry::ValueRef& node, int32_t kind, int32_t maximum, Setter set);
    bool ForwardTextMax(Gantry::DataEditFamily, int32_t kind, const Gantry::ValueRef& node, const char* value,
                        int32_t maximum);
    bool ForwardIntMax(Gantry::DataEditFamily, int32_t kind, const Gantry::ValueRef& node, int32_t value,
                       int32_t maximum);
    bool ForwardFloatMax(Gantry::DataEditFamily, int32_t kind, const Gantry::ValueRef& node, float value,
                         int32_t maximum);
    bool ForwardUIntMax(Gantry::DataEditFamily, int32_t kind, const Gantry::ValueRef& node, uint32_t value,
                        int32_t maximum);
    bool ForwardBoolMax(Gantry::DataEditFamily, int32_t kind, const Gantry::ValueRef& node, bool value,
                        int32_t maximum);
    bool ForwardRefMax(Gantry::DataEditFamily, int32_t kind, const Gantry::ValueRef& node,
                       const Gantry::ValueRef& value, int32_t maximum);
    bool ForwardMutRefMax(Gantry::DataEditFamily, int32_t kind, const Gantry::ValueRef& node,
                          const Gantry::MutableValueRef& value, int32_t maximum);

    Orbwire::LocalDataStore* store_;
};
