/*
 * Sets up the OtherLevels push and deep-link services and supplies them with the broker's
 * settings. Init reads the provider document, configures both services, takes over the remote
 * configuration and only then registers and enables them. Update can run again later to pick up
 * new remote values. Notifications from the application's event hub are parsed once here and
 * passed to both services.
 */
#include "providers/Provider_OtherLevels/Provider_OtherLevels.h"

#include "config/Deployment.h"
#include "engine/core/io/JsonMember.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "providers/Provider_OtherLevels/DeepLinkService_OtherLevels.h"
#include "providers/Provider_OtherLevels/PushService_OtherLevels.h"

namespace Tunemoor {

Provider_OtherLevels::Provider_OtherLevels(Gantry::ServiceManager& manager) : manager_(manager) {
    servers_["dev"] = Config::Get("OTHERLEVELS_DEV_URL");
    servers_["stag"] = Config::Get("OTHERLEVELS_STAG_URL");
    servers_["live"] = Config::Get("OTHERLEVELS_LIVE_URL");
    AddCommand("SetActiveServerAsDev",
               Gantry::Delegate0<void>(this, &Provider_OtherLevels::SetActiveServerAsDev));
    AddCommand("SetActiveServerAsStag",
               Gantry::Delegate0<void>(this, &Provider_OtherLevels::SetActiveServerAsStag));
    AddCommand("SetActiveServerAsLive",
               Gantry::Delegate0<void>(this, &Provider_OtherLevels::SetActiveServerAsLive));
    Gantry::ApplicationEvents& hub = Gantry::ApplicationEvents::GetInstance();
    hub.OnRemoteNotification.AddListener(this, &Provider_OtherLevels::OnRemoteNotification);
    // Local notifications share the remote handler, so both kinds are parsed and routed alike.
    hub.OnLocalNotification.AddListener(this, &Provider_OtherLevels::OnRemoteNotification);
}

Provider_OtherLevels::~Provider_OtherLevels() {
    Gantry::ApplicationEvents& hub = Gantry::ApplicationEvents::GetInstance();
    hub.OnRemoteNotification.RemoveListener(this, &Provider_OtherLevels::OnRemoteNotification);
    hub.OnLocalNotification.RemoveListener(this, &Provider_OtherLevels::OnRemoteNotification);
    // Unregistered here, while the services still exist: the members that own them are destroyed
    // only after this body, and the manager would otherwise keep dangling pointers.
    if (pushService_) manager_.UnregisterService<Gantry::IPushService>(pushService_.get());
    if (deepLinkService_) manager_.UnregisterService<Gantry::IDeepLinkService>(deepLinkService_.get());
}

void Provider_OtherLevels::Register(Gantry::ServiceManager& manager) {
    static Gantry::ProviderFactoryOf<Provider_OtherLevels> factory;
    manager.RegisterProviderFactory(factory);
}

const Gantry::AsciiString& Provider_OtherLevels::GetStaticName() {
    static const Gantry::AsciiString name(kName);
    return name;
}

bool Provider_OtherLevels::Init() {
    Gantry::ServiceManagerConfig* config = manager_.GetConfig();
    pugi::xml_node document = config != nullptr ? config->LoadProviderDocument(kName) : pugi::xml_node();
    // Without a document no service is created, which is why other methods check the service
    // pointers before using them.
    if (!document) return false;
    sku_ = document.child("sku").attribute("value").as_string();
    if (pugi::xml_node key = document.child("app_key")) appKey_ = key.attribute("value").as_string();
    if (pugi::xml_node id = document.child("app_id")) appId_ = id.attribute("value").as_string();

    pushService_ = std::make_unique<PushService_OtherLevels>(*this);
    if (!pushService_->Configure()) return false;
    deepLinkService_ = std::make_unique<DeepLinkService_OtherLevels>();
    if (!deepLinkService_->Configure()) return false;
    // Taken over before the services are registered, so the broker address and build id, where the
    // remote configuration has them, are in place before anyone can reach the services.
    Update();
    manager_.RegisterService<Gantry::IPushService>(pushService_.get());
    pushService_->SetEnabled(true);
    manager_.RegisterService<Gantry::IDeepLinkService>(deepLinkService_.get());
    deepLinkService_->SetEnabled(true);
    return true;
}

void Provider_OtherLevels::Update() {
    Gantry::ServiceManagerConfig* config = manager_.GetConfig();
    // Without a remote configuration the values read earlier stay. The same holds below for a
    // member that is absent or not a string.
    if (config == nullptr || !config->HasRemoteConfig()) return;
    if (const Json::Value* push = config->GetRemoteValue("push")) {
        if (push->isObject()) {
            const Json::Value* uri = Gantry::FindJsonMember(*push, "uri");
            if (uri != nullptr && uri->isString()) pushUri_ = uri->asString();
        }
    }
    if (const Json::Value* build = config->GetRemoteValue("buildId")) {
        if (build->isString()) buildId_ = build->asString();
    }
}

std::string Provider_OtherLevels::GetServerUrl() const {
    // A server chosen by command wins over the remote address: after SetActiveServerAsStag the
    // "stag" entry is used even when pushUri_ is set. With no choice made, the lookup is skipped
    // and pushUri_ is returned.
    auto chosen = activeServer_.empty() ? servers_.end() : servers_.find(activeServer_);
    return chosen != servers_.end() ? chosen->second : pushUri_;
}

void Provider_OtherLevels::OnRemoteNotification(const Json::Value& payload) {
    Gantry::NotificationPayload parsed;
    Gantry::ParseRemoteNotification(payload, &parsed);
    // The push service goes first, so the last notification and the split id are already up to
    // date when the link handler runs.
    if (pushService_) pushService_->HandleNotification(parsed);
    if (deepLinkService_) deepLinkService_->Dispatch(parsed);
}

}  // namespace Tunemoor
