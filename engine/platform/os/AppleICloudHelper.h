// What the iCloud login record needs of the platform: this device's id, the
// current UTC time in the record's text form, and clearing this device's
// entry of the record at sign-out. The record lives in the iCloud key-value
// store (ICloudKeyValueStore) under kLoginInfoKey, one entry per device id:
// {"timestamp", "orbwireId", "service", "deviceName", "games": {game: time}}.
#pragma once

#include <string>

namespace Gantry {

class AppleICloudHelper {
public:
    static constexpr const char* kLoginInfoKey = "orbwireUserLoginInfo";

    static AppleICloudHelper& GetInstance();
    static void ResetForTests();

    // Device property 0; false when the device has no id.
    bool GetCurrentDeviceId(std::string& out) const;
    // "yyyy-MM-dd HH:mm:ss" in UTC, from the engine clock.
    std::string GetCurrentUTCTime() const;
    // Leaves this device's entry holding only its "games"; an entry without
    // "games", a missing entry or a device without an id is left as it is.
    // True when the record was rewritten.
    bool ClearCurrentDeviceLogin();

private:
    AppleICloudHelper() = default;
};

}  // namespace Gantry
