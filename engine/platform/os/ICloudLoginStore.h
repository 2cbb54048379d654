// The reader of the iCloud login record: finds the newest sign-in made on
// another device, so the game can tell the player where they last played.
// Clearing this device's login at sign-out is the helper's
// (AppleICloudHelper::ClearCurrentDeviceLogin). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"

namespace Gantry {

struct ICloudLoginRecord {
    std::string deviceId;
    std::string deviceName;
    std::string onlineId;
    std::string service;
    std::string timestamp;
};

class ICloudLoginStore {
public:
    using LoginChangedCallback = Delegate1<void, const ICloudLoginRecord*>;

    static ICloudLoginStore& GetInstance();
    static void ResetForTests();

    // The newest entry by "timestamp" when it is another device's; null when
    // the newest is this device's own, when nothing is recorded, or when this
    // device has no id. Entries without a text timestamp are skipped. The
    // record stays valid until the store is destroyed.
    const ICloudLoginRecord* ReadLatestLogin();
    void ClearCurrentDeviceLogin();

    // Runs the reader and tells the callback of a newer login elsewhere.
    void OnStoreChanged();
    void SetLoginChangedCallback(const LoginChangedCallback& callback) { loginChangedCallback_ = callback; }

private:
    ICloudLoginStore() = default;

    LoginChangedCallback loginChangedCallback_;
    std::vector<std::unique_ptr<ICloudLoginRecord>> records_;
};

}  // namespace Gantry
