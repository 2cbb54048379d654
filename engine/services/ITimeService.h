// Server time of the online service, as the game reads it.
#pragma once

#include <cstdint>

#include "engine/services/Service.h"

namespace Gantry {

class ITimeService : public Service {
public:
    static constexpr const char* kInterfaceName = "ITimeService";
    // Seconds since 1970.
    virtual int64_t GetTime() = 0;
    // 1 when GetTime can be used (the server time is known).
    virtual int GetStatus() = 0;
};

}  // namespace Gantry
