/*
 * Turns the game's analytics events into reports for a message queue that sends them over HTTP.
 * The Send methods fill an array of values in the order of their kReports row and pass it to
 * Report, which sends at once or, while the online id is still awaited, keeps the report in
 * precompiled_ and its save file. Update has to be called regularly: it drives client and queue,
 * handles the install report, and at intervals sends a page request and flushes the kept reports.
 * Configure comes first, as it makes the queue and loads what an earlier run kept.
 */
#include "providers/Provider_Kontagent/AnalyticsService_Kontagent.h"

#include <json/reader.h>
#include <json/writer.h>
#include <strings.h>

#include <cstring>
#include <exception>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/JsonMember.h"
#include "engine/core/io/JsonReader.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/platform/os/SaveFiles.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "engine/services/users/User.h"
#include "providers/Provider_Kontagent/KontagentBuilders.h"
#include "providers/Provider_Kontagent/KontagentIds.h"
#include "providers/Provider_Kontagent/KontagentMessageQueue.h"
#include "providers/Provider_Kontagent/Provider_Kontagent.h"

namespace Tunemoor {

namespace {

// If this provider is present, reports wait for its online id; without it they go out under an id
// made from the device id.
constexpr const char* kKontagentOnlineProvider = "Provider_Orbwire";
// The system and maker the analytics service knows the game's players by.
constexpr const char* kOsName = "ios";
constexpr const char* kManufacturer = "apple";

// Each report type: its name, its message kind, and its fields with the
// query key each one fills ("s" and "data" are added by the service).
struct ReportShape {
    // Also written as "Type" into kept records and looked up again when they are flushed, so a
    // renamed type no longer matches records already saved.
    const char* typeName;
    const char* kind;
    size_t fieldCount;
    // fields[i] names the value in a kept record, keys[i] names it in the query, and the caller's
    // values[i] has to follow the same order.
    const char* fields[10];
    const char* keys[10];
};

// ReportType indexes this table directly, so rows and enum must stay in the same order.
const ReportShape kReports[] = {
    {"ApplicationAdded", "apa", 2, {"UniqueTrackingTag", "ShortTrackingTag"}, {"u", "su"}},
    {"PageRequestAndUserLocation", "pgr", 2, {"PageAddress", "IPAddress"}, {"u", "ip"}},
    {"UserInformation",
     "cpu",
     10,
     {"BirthYear", "Gender", "Country", "State", "FriendCount", "OS", "Manufacturer", "Model", "CarrierName",
      "ProductVersion"},
     {"b", "g", "lc", "ls", "f", "os", "m", "d", "c", "v_maj"}},
    {"CustomEvent",
     "evt",
     6,
     {"EventName", "Value", "Level", "Subtype1", "Subtype2", "Subtype3"},
     {"n", "v", "l", "st1", "st2", "st3"}},
    {"RevenueTracking",
     "mtu",
     5,
     {"Value", "TransactionType", "Subtype1", "Subtype2", "Subtype3"},
     {"v", "tu", "st1", "st2", "st3"}},
};

int64_t KontagentNow() {
    return Gantry::GetClock().WallSeconds();
}

}  // namespace

AnalyticsService_Kontagent::AnalyticsService_Kontagent() {
    KontagentBuilderFactories::RegisterOnce();
}

AnalyticsService_Kontagent::~AnalyticsService_Kontagent() {
    // The client first: no completion may reach the queue as it goes.
    httpClient_.reset();
    queue_.reset();
}

const Gantry::AsciiString& AnalyticsService_Kontagent::GetProviderName() const {
    return Provider_Kontagent::GetStaticName();
}

bool AnalyticsService_Kontagent::Configure() {
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    Gantry::ServiceManagerConfig* config = manager.GetConfig();
    pugi::xml_node document =
        config != nullptr ? config->LoadProviderDocument(Provider_Kontagent::kName) : pugi::xml_node();
    if (!document) return false;
    httpClient_ = Gantry::HttpClient::Create();
    // The queue works with a plain pointer to the client, so the client is made first.
    queue_ = std::make_unique<KontagentMessageQueue>(httpClient_.get());
    pugi::xml_node element = config->GetProviderElement(Provider_Kontagent::kName, kInterfaceName);
    if (!element) return false;
    triggers_ = std::make_unique<Gantry::EventTriggerMap>();
    triggers_->Load(element);
    onlineProviderPresent_ = manager.HasProvider(kKontagentOnlineProvider);
    // The device info's id is preferred and the platform's identifier is the fallback; the user id
    // derived below is fixed for reports sent without the online provider.
    const char* id = Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kDeviceId);
    Gantry::AsciiString identifier;
    if (id != nullptr)
        deviceId_ = id;
    else if (Gantry::GetDeviceIdentifier(identifier))
        deviceId_ = identifier.ToStdString();
    deviceUserId_ = KontagentUserIdFromDeviceId(deviceId_);
    LoadPrecompiled();
    return true;
}

void AnalyticsService_Kontagent::Update() {
    if (!IsActive()) return;
    if (httpClient_) httpClient_->Update();
    if (!queue_) return;
    Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig();
    // The remote configuration is looked at again in each update, so an address that arrives or
    // changes late is still taken up. Unless both members are texts, the endpoint stays as it was.
    if (config != nullptr && config->HasRemoteConfig()) {
        const Json::Value* remote = config->GetRemoteValue("kontagent");
        if (remote != nullptr && remote->isObject()) {
            const Json::Value* uri = Gantry::FindJsonMember(*remote, "uri");
            const Json::Value* key = Gantry::FindJsonMember(*remote, "key");
            if (uri != nullptr && key != nullptr && uri->isString() && key->isString())
                queue_->SetEndpoint(uri->asString(), key->asString());
        }
    }
    // Runs after the endpoint is set, so the queue already works with the new one.
    queue_->Update();
    if (!applicationAddedHandled_) TrackInstall();
    const int64_t now = KontagentNow();
    // Counts in whole seconds, and the comparison is strict: a request at second 1000 lets the
    // next go at 1001 + kPageRequestSeconds at the earliest. Kept reports are retried at the same
    // pace.
    if (nextPageRequestTime_ < now) {
        nextPageRequestTime_ = now + kPageRequestSeconds;
        SendPageRequest(nullptr, nullptr, Json::Value());
        FlushPrecompiled();
    }
}

// Empty without a primary user or without the "owid" value; callers take that as not known yet.
std::string AnalyticsService_Kontagent::OnlineId() const {
    Gantry::User* user = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    const char* id = user != nullptr ? user->GetValue("owid") : nullptr;
    return id != nullptr ? id : "";
}

void AnalyticsService_Kontagent::SendNow(ReportType type, const char* const* values,
                                         const std::string& userId, const Json::Value& data) {
    const ReportShape& shape = kReports[type];
    KontagentMessageQueue::Pairs pairs;
    pairs.emplace_back("s", userId.c_str());
    for (size_t i = 0; i < shape.fieldCount; ++i) pairs.emplace_back(shape.keys[i], values[i]);
    queue_->Send(shape.kind, pairs, data);
}

void AnalyticsService_Kontagent::Report(ReportType type, const char* const* values,
                                        const Json::Value& additionalData) {
    // Without Configure there is no queue, and the report is dropped.
    if (!IsActive() || !queue_) return;
    if (!onlineProviderPresent_) {
        SendNow(type, values, deviceUserId_, additionalData);
        return;
    }
    const std::string onlineId = OnlineId();
    if (!onlineId.empty()) {
        // The caller's data is const, so members are added to a copy. Anything but an object is
        // replaced by an empty one, because JsonCpp throws when a member is set on a text, number
        // or list.
        Json::Value data = additionalData.isObject() ? additionalData : Json::Value(Json::objectValue);
        data["d"] = deviceId_;
        data["b"] = onlineId;
        SendNow(type, values, KontagentUserIdFromOnlineId(onlineId), data);
        return;
    }
    const ReportShape& shape = kReports[type];
    Json::Value record(Json::objectValue);
    record["Type"] = shape.typeName;
    // Null values are left out, and the flush reads a missing field back as null, so null and
    // empty text stay distinct in the file.
    for (size_t i = 0; i < shape.fieldCount; ++i)
        if (values[i] != nullptr) record[shape.fields[i]] = values[i];
    record["AdditionalData"] = additionalData;
    precompiled_.append(record);
    // Held back without limit these would grow for as long as the player
    // stays offline: the oldest go first.
    while (precompiled_.size() > kMaxPrecompiled) {
        // The later records move down, so index 0 is the oldest in each round. Looping also
        // shortens a list that was loaded longer than the limit.
        Json::Value removed;
        precompiled_.removeIndex(0, &removed);
    }
    // Saved with each kept report, so that it survives the game being closed before the player is
    // online.
    SavePrecompiled();
}

void AnalyticsService_Kontagent::FlushPrecompiled() {
    if (!IsActive() || !onlineProviderPresent_) return;
    const std::string onlineId = OnlineId();
    // The records stay kept until the online id is known, since they are to be sent under it.
    if (onlineId.empty()) return;
    const std::string userId = KontagentUserIdFromOnlineId(onlineId);
    for (const Json::Value& record : precompiled_) {
        // The list comes from a file and may hold anything; what does not fit is skipped here and
        // goes when the list is emptied below.
        if (!record.isObject()) continue;
        const Json::Value* typeName = Gantry::FindJsonMember(record, "Type");
        if (typeName == nullptr || !typeName->isString()) continue;
        const std::string name = typeName->asString();
        int type = -1;
        for (int t = 0; t < kTypeCount; ++t)
            if (strcasecmp(name.c_str(), kReports[t].typeName) == 0) type = t;
        if (type < 0) continue;
        const ReportShape& shape = kReports[type];
        // Owns the characters that values points to, so it has to live until SendNow has returned.
        std::string texts[kMaxFields];
        const char* values[kMaxFields] = {};
        for (size_t i = 0; i < shape.fieldCount; ++i) {
            const Json::Value* field = Gantry::FindJsonMember(record, shape.fields[i]);
            if (field == nullptr || !field->isString()) continue;
            texts[i] = field->asString();
            values[i] = texts[i].c_str();
        }
        const Json::Value* extra = Gantry::FindJsonMember(record, "AdditionalData");
        Json::Value data = extra != nullptr && extra->isObject() ? *extra : Json::Value(Json::objectValue);
        // The same two members Report adds, so a kept report goes out like a direct one.
        data["d"] = deviceId_;
        data["b"] = onlineId;
        SendNow(static_cast<ReportType>(type), values, userId, data);
    }
    // Emptied and saved after the loop, or the next start would load the same reports and send
    // them again.
    precompiled_ = Json::Value(Json::arrayValue);
    SavePrecompiled();
}

// Rewrites the whole list as JSON on one line, followed by a newline and a zero byte, at which
// LoadPrecompiled cuts the text. An empty list gives "[]" and those two, 4 bytes in all.
void AnalyticsService_Kontagent::SavePrecompiled() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, precompiled_) + "\n";
    text.push_back('\0');
    Gantry::WriteSaveFile(kPrecompiledFile, text);
}

void AnalyticsService_Kontagent::LoadPrecompiled() {
    // Set first, so a missing file leaves a list that reports can be appended to.
    precompiled_ = Json::Value(Json::arrayValue);
    std::string text;
    if (!Gantry::ReadFileCapped(kPrecompiledFile, INT64_MAX, text)) return;
    const size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    // A damaged file keeps the records the reader produced before it stopped.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = Gantry::kJsonMaxDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    bool ok = false;
    try {
        ok = reader->parse(text.data(), text.data() + text.size(), &parsed, &errors);
    } catch (const std::exception&) {
        ok = false;  // nested past the stack limit: what was read stays
    }
    if (!ok) Gantry::WarningPrint("kontagent: %s is damaged: %s\n", kPrecompiledFile, errors.c_str());
    // Anything but a list would take no record (JsonCpp throws on appending to it).
    if (parsed.isArray()) precompiled_ = std::move(parsed);
}

void AnalyticsService_Kontagent::TrackInstall() {
    if (!IsActive()) return;
    // Set before the check, so the marker file is looked for once in a run, whether it exists or
    // not.
    applicationAddedHandled_ = true;
    if (Gantry::FileExists(kInstalledMarker, Gantry::HashName("save"))) return;
    SendApplicationAdded(nullptr, nullptr, Json::Value());
    // Written after the report has been handed over: if the game stops in between, the next run
    // reports the install again rather than losing it.
    Gantry::WriteSaveFile(kInstalledMarker, "", 0);
}

void AnalyticsService_Kontagent::TrackUserInfo() {
    if (!IsActive()) return;
    const char* model = Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kHardwareModel);
    // Version and build are joined by a colon: "1.2" with build "345" gives "1.2:345", and without
    // a build text it stays "1.2:".
    std::string version = Gantry::ServiceManager::GetInstance().GetVersionText().ToStdString() + ":";
    Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig();
    const Json::Value* build = config != nullptr ? config->GetRemoteValue("buildId") : nullptr;
    if (build != nullptr && build->isString()) version += build->asString();
    // Follows the UserInformation row by position: the first five and the carrier name are not
    // known here and stay null, and the version goes last.
    const char* values[kMaxFields] = {nullptr, nullptr,       nullptr, nullptr, nullptr,
                                      kOsName, kManufacturer, model,   nullptr, version.c_str()};
    Report(kUserInformation, values, Json::Value());
}

void AnalyticsService_Kontagent::SendCustomEvent(const char* eventName, const char* value, const char* level,
                                                 const char* subtype1, const char* subtype2,
                                                 const char* subtype3, const Json::Value& additionalData) {
    // Follows the CustomEvent row; the slots left over are null and are not read, as Report stops
    // at the row's field count.
    const char* values[kMaxFields] = {eventName, value, level, subtype1, subtype2, subtype3};
    Report(kCustomEvent, values, additionalData);
}

void AnalyticsService_Kontagent::SendRevenueTracking(const char* value, const char* transactionType,
                                                     const char* subtype1, const char* subtype2,
                                                     const char* subtype3,
                                                     const Json::Value& additionalData) {
    // Here the value comes first and the transaction type second, unlike in a custom event, so the
    // two arrays are not interchangeable.
    const char* values[kMaxFields] = {value, transactionType, subtype1, subtype2, subtype3};
    Report(kRevenueTracking, values, additionalData);
}

void AnalyticsService_Kontagent::SendApplicationAdded(const char* uniqueTrackingTag,
                                                      const char* shortTrackingTag,
                                                      const Json::Value& additionalData) {
    // TrackInstall passes null for both tags, so its report carries no more than the ids that are
    // added on the way.
    const char* values[kMaxFields] = {uniqueTrackingTag, shortTrackingTag};
    Report(kApplicationAdded, values, additionalData);
}

void AnalyticsService_Kontagent::SendPageRequest(const char* pageAddress, const char* ipAddress,
                                                 const Json::Value& additionalData) {
    // The regular request from Update has neither address; it still goes through Report, so it is
    // kept like other reports while the online id is awaited.
    const char* values[kMaxFields] = {pageAddress, ipAddress};
    Report(kPageRequest, values, additionalData);
}

}  // namespace Tunemoor
