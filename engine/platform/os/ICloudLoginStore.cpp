/*
 * Scans the login record for the entry with the latest timestamp and hands it out when it belongs
 * to another device. The record is read from ICloudKeyValueStore at each call, and this device's
 * id comes from AppleICloudHelper. Results are kept in the singleton, and OnStoreChanged passes
 * them to the callback.
 */
#include "engine/platform/os/ICloudLoginStore.h"

#include "engine/core/io/JsonMember.h"
#include "engine/platform/os/AppleICloudHelper.h"
#include "engine/platform/os/ICloudKeyValueStore.h"

namespace Gantry {

namespace {
std::unique_ptr<ICloudLoginStore>& LoginStoreInstance() {
    static std::unique_ptr<ICloudLoginStore> instance;
    return instance;
}

// A missing member or one of another type gives an empty text, so an entry with only a timestamp
// still makes a record.
std::string TextMember(const Json::Value& entry, const char* key) {
    const Json::Value* value = entry.find(key, key + std::char_traits<char>::length(key));
    return value != nullptr && value->isString() ? value->asString() : std::string();
}
}  // namespace

ICloudLoginStore& ICloudLoginStore::GetInstance() {
    std::unique_ptr<ICloudLoginStore>& instance = LoginStoreInstance();
    if (!instance) instance.reset(new ICloudLoginStore);
    return *instance;
}

void ICloudLoginStore::ResetForTests() {
    LoginStoreInstance().reset();
}

const ICloudLoginRecord* ICloudLoginStore::ReadLatestLogin() {
    const Json::Value record = ICloudKeyValueStore::GetInstance().Get(AppleICloudHelper::kLoginInfoKey);
    if (!record.isObject()) return nullptr;
    std::string bestKey;
    std::string bestTime;
    bool found = false;
    for (const std::string& key : record.getMemberNames()) {
        const Json::Value& entry = record[key];
        if (!entry.isObject()) continue;
        // A cleared entry keeps only "games": it records no login to compare.
        const Json::Value* time = FindJsonMember(entry, "timestamp");
        if (time == nullptr || !time->isString()) continue;
        const std::string text = time->asString();
        // Text order is time order for the helper's fixed-width form: "2024-01-10 08:00:00" is
        // above "2024-01-09 23:00:00". On a tie the entry met first stays.
        if (!found || text > bestTime) {
            bestKey = key;
            bestTime = text;
            found = true;
        }
    }
    if (!found) return nullptr;
    std::string deviceId;
    if (!AppleICloudHelper::GetInstance().GetCurrentDeviceId(deviceId) || deviceId == bestKey) return nullptr;
    const Json::Value& entry = record[bestKey];
    auto made = std::make_unique<ICloudLoginRecord>();
    made->deviceId = bestKey;
    made->deviceName = TextMember(entry, "deviceName");
    made->onlineId = TextMember(entry, "orbwireId");
    made->service = TextMember(entry, "service");
    made->timestamp = bestTime;
    // Each record has its own allocation, so pointers returned earlier stay valid when the vector
    // grows.
    records_.push_back(std::move(made));
    return records_.back().get();
}

void ICloudLoginStore::ClearCurrentDeviceLogin() {
    AppleICloudHelper::GetInstance().ClearCurrentDeviceLogin();
}

void ICloudLoginStore::OnStoreChanged() {
    // Nothing remembers what was told before, so an unchanged login is reported again at the next
    // call.
    const ICloudLoginRecord* latest = ReadLatestLogin();
    if (latest != nullptr && loginChangedCallback_) loginChangedCallback_(latest);
}

}  // namespace Gantry
