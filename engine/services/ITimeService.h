// Server time of the online service, as the game reads it.
#pragma once

#include <cstdint>

namespace Gantry {

class ITimeService {
public:
    virtual ~ITimeService() = default;
    // Seconds since 1970.
    virtual int64_t GetTime() = 0;
    // 1 when GetTime can be used.
    virtual int GetStatus() = 0;
};

}  // namespace Gantry
