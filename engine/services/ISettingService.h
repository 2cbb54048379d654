// Server-side settings of the online service, read by name.
#pragma once

#include "engine/core/ValueRef.h"
#include "engine/core/events/Delegate.h"
#include "engine/services/Service.h"

namespace Gantry {

class ISettingService : public Service {
public:
    static constexpr const char* kInterfaceName = "ISettingService";
    // Told when the settings change; the service list forwards these two.
    virtual void AddSettingsListener(const Delegate0<void>& /*listener*/) {}
    virtual void RemoveSettingsListener(const Delegate0<void>& /*listener*/) {}
    // An object of named values; an empty handle when the provider has none.
    virtual ValueRef GetSettings() { return ValueRef(); }
};

}  // namespace Gantry
