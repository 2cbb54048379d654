/*
 * Keeps one JSON object in the key-value store, with an entry for each device id that says which
 * account last logged in there and when. Write updates the entry of this device, while
 * FindNewerLogin looks through all entries for the latest timestamp and returns it only when it
 * belongs to another device. The single instance owns an ICloudHelper, which calls back into it
 * when the store has changed.
 */
#include "providers/Provider_Owui/ICloudLoginRecord.h"

#include <json/value.h>
#include <unistd.h>

#include "engine/core/io/JsonMember.h"
#include "engine/platform/os/AppleICloudHelper.h"
#include "engine/platform/os/ICloudKeyValueStore.h"
#include "providers/Provider_Owui/ICloudHelper.h"

namespace {

// GetInstance and DestroyInstance share this one pointer, so a call to GetInstance after a destroy
// builds a new record.
std::unique_ptr<ICloudLoginRecord>& LoginRecordInstance() {
    static std::unique_ptr<ICloudLoginRecord> instance;
    return instance;
}

// The machine's own name is what the player sees it called.
std::string LoginRecordDeviceName() {
    // The array starts zeroed and its last byte is never offered to gethostname, so a name cut
    // short still ends in a null.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) return std::string();
    return name;
}

// Entries may have been written elsewhere, so a missing member or one of another type reads as
// empty text.
std::string LoginRecordText(const Json::Value& entry, const char* key) {
    const Json::Value* value = Gantry::FindJsonMember(entry, key);
    return value != nullptr && value->isString() ? value->asString() : std::string();
}

}  // namespace

ICloudLoginRecord& ICloudLoginRecord::GetInstance() {
    std::unique_ptr<ICloudLoginRecord>& instance = LoginRecordInstance();
    if (!instance) instance.reset(new ICloudLoginRecord);
    return *instance;
}

void ICloudLoginRecord::DestroyInstance() {
    LoginRecordInstance().reset();
}

ICloudLoginRecord::ICloudLoginRecord() : helper_(std::make_unique<ICloudHelper>()) {}

// Defined here, where ICloudHelper is a complete type, as deleting helper_ requires.
ICloudLoginRecord::~ICloudLoginRecord() = default;

bool ICloudLoginRecord::Write(const char* service, const char* accountId, const std::string& gameFamily) {
    Gantry::AppleICloudHelper& helper = Gantry::AppleICloudHelper::GetInstance();
    Gantry::ICloudKeyValueStore& store = Gantry::ICloudKeyValueStore::GetInstance();
    const std::string now = helper.GetCurrentUTCTime();
    Json::Value record = store.Get(Gantry::AppleICloudHelper::kLoginInfoKey);
    // JsonCpp does not allow a string, number or array to be indexed by name, so a value of the
    // wrong type is replaced by an empty object. The same check follows for the entry and its
    // games.
    if (!record.isObject()) record = Json::Value(Json::objectValue);
    std::string deviceId;
    // The id is the key of the entry; without it the store is left untouched.
    if (!helper.GetCurrentDeviceId(deviceId)) return false;
    // Starts from the existing entry so that other game families keep their times: with games
    // {"a": t1}, a write for "b" at t2 leaves {"a": t1, "b": t2} and sets the timestamp to t2.
    Json::Value entry = record[deviceId];
    if (!entry.isObject()) entry = Json::Value(Json::objectValue);
    Json::Value games = entry["games"];
    if (!games.isObject()) games = Json::Value(Json::objectValue);
    games[gameFamily] = now;
    entry["timestamp"] = now;
    entry["service"] = service != nullptr ? service : "";
    entry["orbwireId"] = accountId != nullptr ? accountId : "";
    entry["games"] = games;
    entry["deviceName"] = LoginRecordDeviceName();
    record[deviceId] = entry;
    store.Set(Gantry::AppleICloudHelper::kLoginInfoKey, record);
    return store.Synchronize();
}

bool ICloudLoginRecord::Clear() {
    return Gantry::AppleICloudHelper::GetInstance().ClearCurrentDeviceLogin();
}

const NewerLogin* ICloudLoginRecord::FindNewerLogin() {
    const Json::Value record =
        Gantry::ICloudKeyValueStore::GetInstance().Get(Gantry::AppleICloudHelper::kLoginInfoKey);
    if (!record.isObject()) return nullptr;
    std::string newestKey;
    std::string newestTime;
    bool found = false;
    for (const std::string& key : record.getMemberNames()) {
        const Json::Value& entry = record[key];
        if (!entry.isObject()) continue;
        const Json::Value* time = Gantry::FindJsonMember(entry, "timestamp");
        if (time == nullptr || !time->isString()) continue;
        // Times are compared as text, which follows the clock only while all devices write one
        // format with the largest unit first. On equal times the entry met first stays, and found
        // lets even an empty timestamp become the first candidate.
        if (!found || time->asString() > newestTime) {
            newestKey = key;
            newestTime = time->asString();
            found = true;
        }
    }
    if (!found) return nullptr;
    std::string deviceId;
    // If this device wrote the newest entry, nothing newer exists elsewhere. With its own id
    // unknown, that cannot be decided, so nothing is reported either.
    if (!Gantry::AppleICloudHelper::GetInstance().GetCurrentDeviceId(deviceId) || deviceId == newestKey)
        return nullptr;
    const Json::Value& entry = record[newestKey];
    auto login = std::make_unique<NewerLogin>();
    login->deviceId = newestKey;
    login->deviceName = LoginRecordText(entry, "deviceName");
    login->onlineId = LoginRecordText(entry, "orbwireId");
    login->service = LoginRecordText(entry, "service");
    login->timestamp = newestTime;
    // Each login has its own allocation held by the list, so pointers returned earlier stay valid
    // when the list grows.
    newerLogins_.push_back(std::move(login));
    return newerLogins_.back().get();
}
