// Reward scaling and payment of quest records.
#pragma once

#include <cstdint>

namespace Tunemoor {

// Rounds to a step of the rounding table chosen by the value's size; every
// value of at most 200 gives 0.
int32_t RoundToNiceStep(int32_t value);

}  // namespace Tunemoor
