// The push channel of this platform. Linux gives no device token and no
// push delivery, so both come from us: the token is the deployment setting
// PUSH_DEVICE_TOKEN (development and tests), handed out when the game asks
// for remote notifications; notifications are injected in-process (tests,
// the --notify option) and reach the application event hub exactly as the
// platform's would. Nothing listens on a socket. Main thread only.
#pragma once

#include <json/value.h>

namespace Gantry {

class PushChannel {
public:
    // Raises the hub's token event when a token is configured.
    static void RequestDeviceToken();
    // A remote payload {"aps": {"alert"}, "p", "s", "o"} as if it had arrived.
    static void InjectRemoteNotification(const Json::Value& payload);
    // A local notification's user information {"delay"[, "data"]}.
    static void InjectLocalNotification(const Json::Value& userInfo);
    // Keeps the payload as the notification the application was launched with.
    static void SetLaunchPayload(const Json::Value& payload);
};

}  // namespace Gantry
