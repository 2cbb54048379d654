/*
 * Turns the numbered options of a notification into named link actions and hands them to the
 * game's handler. Configure adds to the built-in number-to-name map and whitelist from the
 * provider document and keeps a launch notification. That one waits until SetLinkHandler supplies
 * a handler; later ones come straight to Dispatch.
 */
#include "providers/Provider_OtherLevels/DeepLinkService_OtherLevels.h"

#include <algorithm>
#include <cstdlib>

#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "providers/Provider_OtherLevels/Provider_OtherLevels.h"

namespace Tunemoor {

DeepLinkService_OtherLevels::DeepLinkService_OtherLevels() {
    keyMapping_ = {{1, "openScreen"}, {2, "highlightItem"}, {3, "giveCurrency"}, {4, "giveItem"}};
    whitelist_ = {"openScreen", "highlightItem", "giveCurrency", "giveItem"};
}

const Gantry::AsciiString& DeepLinkService_OtherLevels::GetProviderName() const {
    return Provider_OtherLevels::GetStaticName();
}

bool DeepLinkService_OtherLevels::Configure() {
    Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig();
    pugi::xml_node element = config != nullptr
                                 ? config->GetProviderElement(Provider_OtherLevels::kName, kInterfaceName)
                                 : pugi::xml_node();
    for (pugi::xml_node child : element.children()) {
        if (std::string(child.name()) == "keyMapping") {
            pugi::xml_attribute key = child.attribute("key");
            pugi::xml_attribute value = child.attribute("value");
            // An entry lacking either attribute is skipped whole, so no number is mapped to an
            // empty name by omission.
            if (!key || !value) continue;
            // A number already mapped gets the new name, while its old name stays whitelisted for
            // other numbers. The new name needs no whitelistItem of its own.
            keyMapping_[std::atoi(key.value())] = value.value();
            whitelist_.push_back(value.value());
        } else if (std::string(child.name()) == "whitelistItem") {
            if (pugi::xml_attribute value = child.attribute("value")) whitelist_.push_back(value.value());
        }
    }
    Gantry::NotificationPayload launch;
    if (Gantry::GetLaunchNotification(&launch)) {
        launchNotification_ = launch;
        launchLinkPending_ = true;
    }
    return true;
}

void DeepLinkService_OtherLevels::SetLinkHandler(const Gantry::DeepLinkHandler& handler) {
    linkHandler_ = handler;
    if (launchLinkPending_) {
        // Cleared before dispatching, so setting a handler again does not deliver the launch link
        // twice.
        launchLinkPending_ = false;
        Dispatch(launchNotification_);
    }
}

void DeepLinkService_OtherLevels::Dispatch(const Gantry::NotificationPayload& payload) {
    std::map<std::string, std::string> link;
    for (const auto& [number, text] : payload.options) {
        auto mapped = keyMapping_.find(number);
        if (mapped == keyMapping_.end()) continue;
        if (std::find(whitelist_.begin(), whitelist_.end(), mapped->second) == whitelist_.end()) continue;
        // Two numbers mapped to the same name share one entry, and the later option's text wins.
        link[mapped->second] = text.ToStdString();
    }
    if (link.empty() || !linkHandler_) return;
    std::map<std::string, std::string> copy = link;
    linkHandler_.Invoke(copy);
}

}  // namespace Tunemoor
