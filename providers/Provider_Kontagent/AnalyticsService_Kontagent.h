// Kontagent analytics: the install, the player's device and build, a page
// request about every 30 seconds and the custom and revenue events that
// configured triggers raise, each as one Kontagent message. With the online
// service present, reports wait ("precompiled" records in
// "kontagent-precompiled.dat") until the player has an online id, so that
// all of a player's messages carry one identity. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "engine/platform/net/Http.h"
#include "engine/services/EventBuilder.h"
#include "engine/services/ServiceInterfaces.h"

namespace Tunemoor {

class KontagentMessageQueue;

class AnalyticsService_Kontagent final : public Gantry::IAnalyticsService {
public:
    static constexpr const char* kPrecompiledFile = "kontagent-precompiled.dat";
    static constexpr const char* kInstalledMarker = "kontagent_app_installed";
    // Held records wait for as long as the player has no online id, across
    // runs: only the newest this many are kept.
    static constexpr size_t kMaxPrecompiled = 100;
    static constexpr int64_t kPageRequestSeconds = 30;

    AnalyticsService_Kontagent();
    ~AnalyticsService_Kontagent() override;

    bool Configure() override;
    void Update() override;
    const Gantry::AsciiString& GetProviderName() const override;

    // The install report, once per installation.
    void TrackInstall() override;
    // Nothing to report here.
    bool IsTracking() override { return false; }
    // The device report: system, maker, model and build.
    void TrackUserInfo() override;

    // Text arguments may be null (left out).
    void SendCustomEvent(const char* eventName, const char* value, const char* level, const char* subtype1,
                         const char* subtype2, const char* subtype3, const Json::Value& additionalData);
    void SendRevenueTracking(const char* value, const char* transactionType, const char* subtype1,
                             const char* subtype2, const char* subtype3, const Json::Value& additionalData);
    void SendApplicationAdded(const char* uniqueTrackingTag, const char* shortTrackingTag,
                              const Json::Value& additionalData);
    void SendPageRequest(const char* pageAddress, const char* ipAddress, const Json::Value& additionalData);

    KontagentMessageQueue* GetQueue() const { return queue_.get(); }
    const Json::Value& GetPrecompiled() const { return precompiled_; }
    const std::string& GetDeviceUserId() const { return deviceUserId_; }

private:
    enum ReportType {
        kApplicationAdded,
        kPageRequest,
        kUserInformation,
        kCustomEvent,
        kRevenueTracking,
        kTypeCount
    };
    static constexpr size_t kMaxFields = 10;

    void Report(ReportType type, const char* const* values, const Json::Value& additionalData);
    void SendNow(ReportType type, const char* const* values, const std::string& userId,
                 const Json::Value& data);
    void FlushPrecompiled();
    void SavePrecompiled();
    void LoadPrecompiled();
    // The online id of the primary user, or empty.
    std::string OnlineId() const;

    std::unique_ptr<Gantry::HttpClient> httpClient_;
    std::unique_ptr<KontagentMessageQueue> queue_;
    std::unique_ptr<Gantry::EventTriggerMap> triggers_;
    Json::Value precompiled_{Json::arrayValue};
    bool applicationAddedHandled_ = false;
    bool onlineProviderPresent_ = false;
    std::string deviceUserId_;
    std::string deviceId_;
    int64_t nextPageRequestTime_ = 0;
};

}  // namespace Tunemoor
