// The lines of the credits roll: role and group headings and the names
// under them, in display order.
#pragma once

#include <cstdint>

namespace Tunemoor {

struct CreditsEntry {
    uint8_t isHeading;
    const char* text;
};

inline constexpr int32_t kCreditsCount = 109;

const CreditsEntry* GetCreditsTable();
int32_t GetCreditsCount();

}  // namespace Tunemoor
