/*
 * Raises the application hub's push events with the JSON handed over unparsed, except for a launch
 * payload, which is parsed and stored with no event raised.
 */
#include "engine/platform/events/PushChannel.h"

#include <string>

#include "config/Deployment.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"

namespace Gantry {

void PushChannel::RequestDeviceToken() {
    const std::string token = Tunemoor::Config::Get("PUSH_DEVICE_TOKEN");
    // With no token configured the hub hears nothing, not even a failure.
    if (token.empty()) return;
    ApplicationEvents::GetInstance().OnRegisteredForRemoteNotifications.Raise(token);
}

void PushChannel::InjectRemoteNotification(const Json::Value& payload) {
    ApplicationEvents::GetInstance().OnRemoteNotification.Raise(payload);
}

void PushChannel::InjectLocalNotification(const Json::Value& userInfo) {
    ApplicationEvents::GetInstance().OnLocalNotification.Raise(userInfo);
}

void PushChannel::SetLaunchPayload(const Json::Value& payload) {
    NotificationPayload parsed;
    ParseRemoteNotification(payload, &parsed);
    // Set after parsing, so it holds whatever the parser wrote: a launch payload never counts as
    // received while active.
    parsed.appWasActive = false;
    SetLaunchNotification(parsed);
}

}  // namespace Gantry
