// Turns the numbered options of an OtherLevels notification into a deep link
// for the game: option numbers map to action names, and only whitelisted
// names reach the game's handler. The actions (including grants such as
// "giveCurrency") are trusted as they come: on this platform notifications
// come only from our own in-process push channel.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/platform/events/Notifications.h"
#include "engine/services/ServiceInterfaces.h"

namespace Tunemoor {

class DeepLinkService_OtherLevels final : public Gantry::IDeepLinkService {
public:
    DeepLinkService_OtherLevels();

    // Reads the "keyMapping" and "whitelistItem" children of the provider
    // document's "IDeepLinkService" element, and keeps a launch notification.
    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override;
    void SetLinkHandler(const Gantry::DeepLinkHandler& handler) override;
    void Dispatch(const Gantry::NotificationPayload& payload);

private:
    Gantry::DeepLinkHandler linkHandler_;
    std::vector<std::string> whitelist_;
    std::map<int32_t, std::string> keyMapping_;
    bool launchLinkPending_ = false;
    Gantry::NotificationPayload launchNotification_;
};

}  // namespace Tunemoor
