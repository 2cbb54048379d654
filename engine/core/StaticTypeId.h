// Per-class run-time type ids, drawn from a counter that starts at 0xF00D0000
// (the first id is 0xF00D0001). They depend on the order in which classes ask,
// so compare them for equality within one run only; never store them.
#pragma once

#include <cstdint>

namespace Gantry {

constexpr uint32_t kStaticTypeIdBase = 0xF00D0000u;

// The next id of the process-wide counter.
uint32_t NextStaticTypeId();

template <typename T>
struct StaticTypeId {
    static uint32_t Get() {
        static const uint32_t id = NextStaticTypeId();
        return id;
    }
};

}  // namespace Gantry
