/*
 * Stamps this device's entry in the iCloud key-value record at sign-in and leaves the clearing to
 * the iCloud helper. Write reads the whole record, changes copies of the parts it needs and stores
 * the whole back, so other devices' entries are carried over.
 */
#include "providers/Provider_Owui/OwuiLoginRecord.h"

#include <json/value.h>
#include <unistd.h>

#include "engine/platform/os/AppleICloudHelper.h"
#include "engine/platform/os/ICloudKeyValueStore.h"

namespace {

// The machine's own name is what the player sees it called.
std::string DeviceName() {
    char name[256] = {};
    // One byte less than the buffer is offered, so a name cut short still ends in a zero.
    if (gethostname(name, sizeof(name) - 1) != 0) return std::string();
    return name;
}

}  // namespace

bool OwuiLoginRecord::Write(const char* service, const char* accountId, const std::string& gameFamily) {
    Gantry::AppleICloudHelper& helper = Gantry::AppleICloudHelper::GetInstance();
    Gantry::ICloudKeyValueStore& store = Gantry::ICloudKeyValueStore::GetInstance();
    const std::string now = helper.GetCurrentUTCTime();
    Json::Value record = store.Get(Gantry::AppleICloudHelper::kLoginInfoKey);
    if (!record.isObject()) record = Json::Value(Json::objectValue);
    std::string deviceId;
    if (!helper.GetCurrentDeviceId(deviceId)) return false;
    Json::Value entry = record[deviceId];
    if (!entry.isObject()) entry = Json::Value(Json::objectValue);
    // Earlier games are kept: with {"a": t1} stored, a sign-in for family b at t2 leaves {"a": t1,
    // "b": t2}.
    Json::Value games = entry["games"];
    if (!games.isObject()) games = Json::Value(Json::objectValue);
    if (!gameFamily.empty()) games[gameFamily] = now;
    entry["timestamp"] = now;
    entry["service"] = service != nullptr ? service : "";
    entry["orbwireId"] = accountId != nullptr ? accountId : "";
    entry["games"] = games;
    entry["deviceName"] = DeviceName();
    record[deviceId] = entry;
    store.Set(Gantry::AppleICloudHelper::kLoginInfoKey, record);
    return store.Synchronize();
}

bool OwuiLoginRecord::Clear() {
    return Gantry::AppleICloudHelper::GetInstance().ClearCurrentDeviceLogin();
}
