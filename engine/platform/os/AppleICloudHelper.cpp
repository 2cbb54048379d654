/*
 * Works on this device's entry of the iCloud login record through one lazily made instance, taking
 * the id from the DeviceInfo table, which must be filled first, and the record from
 * ICloudKeyValueStore.
 */
#include "engine/platform/os/AppleICloudHelper.h"

#include <ctime>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/ICloudKeyValueStore.h"

namespace Gantry {

namespace {
std::unique_ptr<AppleICloudHelper>& ICloudHelperInstance() {
    static std::unique_ptr<AppleICloudHelper> instance;
    return instance;
}
}  // namespace

AppleICloudHelper& AppleICloudHelper::GetInstance() {
    std::unique_ptr<AppleICloudHelper>& instance = ICloudHelperInstance();
    if (!instance) instance.reset(new AppleICloudHelper);
    return *instance;
}

void AppleICloudHelper::ResetForTests() {
    ICloudHelperInstance().reset();
}

bool AppleICloudHelper::GetCurrentDeviceId(std::string& out) const {
    const char* id = DeviceInfo::Get(DeviceInfo::kDeviceId);
    if (id == nullptr) return false;
    out = id;
    return true;
}

// Each field has a fixed width, largest unit first, so comparing two of these texts as strings
// orders them by time.
std::string AppleICloudHelper::GetCurrentUTCTime() const {
    const std::time_t now = static_cast<std::time_t>(GetClock().WallSeconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

bool AppleICloudHelper::ClearCurrentDeviceLogin() {
    ICloudKeyValueStore& store = ICloudKeyValueStore::GetInstance();
    Json::Value record = store.Get(kLoginInfoKey);
    if (!record.isObject()) record = Json::Value(Json::objectValue);
    std::string deviceId;
    if (!GetCurrentDeviceId(deviceId)) return false;
    if (!record.isMember(deviceId)) return false;
    const Json::Value& entry = record[deviceId];
    if (!entry.isObject() || !entry.isMember("games")) return false;
    Json::Value cleared(Json::objectValue);
    // The games are copied out before the assignment below replaces the entry that this reference
    // points into.
    cleared["games"] = entry["games"];
    record[deviceId] = cleared;
    store.Set(kLoginInfoKey, record);
    // Set changes only the copy in memory; this writes it to the file.
    store.Synchronize();
    return true;
}

}  // namespace Gantry
