// The provider's persistent integer defaults ("GameCenterCancelCount"), kept
// as "name=value" lines in a small file of the save mount. A missing file,
// key or unreadable value reads 0.
#pragma once

#include <cstdint>

namespace Tunemoor {

class GameCenterDefaults {
public:
    static constexpr const char* kFileName = "gamecenter_defaults.txt";
    static constexpr const char* kCancelCount = "GameCenterCancelCount";

    static int32_t GetInteger(const char* key);
    // False when the file could not be written; the old file then stays.
    static bool SetInteger(const char* key, int32_t value);
};

}  // namespace Tunemoor
