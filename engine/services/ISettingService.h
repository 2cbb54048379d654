// Server-side settings of the online service, read by name.
#pragma once

#include "engine/core/ValueRef.h"

namespace Gantry {

class ISettingService {
public:
    virtual ~ISettingService() = default;
    // An object of named values; an empty handle when the provider has none.
    virtual ValueRef GetSettings() = 0;
};

}  // namespace Gantry
