// The OtherLevels provider: reads the broker settings of its document and the
// remote configuration, picks the broker server, and owns the push service
// ("IPushService") and the deep-link service ("IDeepLinkService"), to both of
// which it routes every received remote or local notification.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <json/value.h>

#include "engine/services/Service.h"

namespace Gantry {
class ServiceManager;
}

namespace Tunemoor {

class PushService_OtherLevels;
class DeepLinkService_OtherLevels;

class Provider_OtherLevels final : public Gantry::Provider {
public:
    static constexpr const char* kName = "Provider_OtherLevels";

    explicit Provider_OtherLevels(Gantry::ServiceManager& manager);
    ~Provider_OtherLevels() override;

    static void Register(Gantry::ServiceManager& manager);
    static const Gantry::AsciiString& GetStaticName();

    bool Init() override;
    const char* GetName() const override { return kName; }
    // Takes the broker address and build id from the remote configuration.
    void Update() override;

    const std::string& GetAppId() const { return appId_; }
    const std::string& GetBuildId() const { return buildId_; }
    const std::string& GetSku() const { return sku_; }
    const std::string& GetAppKey() const { return appKey_; }
    // The chosen server's URL, else the remote configuration's; empty when
    // neither is known (or the remote one is not https, or http to this machine).
    std::string GetServerUrl() const;

    PushService_OtherLevels* GetPushService() const { return pushService_.get(); }
    DeepLinkService_OtherLevels* GetDeepLinkService() const { return deepLinkService_.get(); }

private:
    void SetActiveServerAsDev() { activeServer_ = "dev"; }
    void SetActiveServerAsStag() { activeServer_ = "stag"; }
    void SetActiveServerAsLive() { activeServer_ = "live"; }
    void OnRemoteNotification(const Json::Value& payload);

    Gantry::ServiceManager& manager_;
    std::string appId_;
    std::string buildId_;
    std::string sku_;
    std::string pushUri_;
    std::string appKey_;
    std::string activeServer_;
    std::map<std::string, std::string> servers_;
    std::unique_ptr<PushService_OtherLevels> pushService_;
    std::unique_ptr<DeepLinkService_OtherLevels> deepLinkService_;
};

}  // namespace Tunemoor
