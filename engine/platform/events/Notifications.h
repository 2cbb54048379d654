// What reaches the application from outside: push payloads (parsed into
// NotificationPayload), local notifications the game schedules for itself,
// and URLs the application is asked to open. On Linux local notifications
// fire when due (by the engine clock) while the process runs; nothing
// survives exit. Push payloads come from the push provider's stand-in SDK.
// Main thread only.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

enum ApplicationState : int32_t {
    kApplicationActive = 0,
    kApplicationInactive = 1,
    kApplicationBackground = 2,
};
ApplicationState GetApplicationState();
void SetApplicationState(ApplicationState state);

enum NotificationKind : int32_t {
    kNotificationRemote = 2,
};

struct NotificationPayload {
    bool appWasActive = false;
    int32_t kind = 0;
    AsciiString alert;
    AsciiString p;
    AsciiString s;
    std::map<int32_t, AsciiString> options;
    std::map<AsciiString, AsciiString, AsciiStringLess> extras;
};

// A remote payload {"aps": {"alert"}, "p", "s", "o"}; "o" items are
// "id||text" joined by "|,|". Items without a text are skipped.
void ParseRemoteNotification(const Json::Value& payload, NotificationPayload* out);
// The push payload the application was launched with, kept for the push
// and deep-link services.
void SetLaunchNotification(const NotificationPayload& payload);
// False when the application was not launched from a notification.
bool GetLaunchNotification(NotificationPayload* out);
void ClearLaunchNotification();

// The token as one run of hexadecimal digits: "<0a1b 2c3d>" gives "0a1b2c3d".
std::string DeviceTokenToString(const std::string& description);
// Asks for push; the push provider's SDK answers through the hub.
void RegisterForRemoteNotifications();

// Fires delaySeconds from now with {"delay"[, "data"]} as user information.
// data and sound may be null.
void ScheduleLocalNotification(const char* alert, const char* action, int32_t delaySeconds, const char* data,
                               const char* sound);
void CancelAllLocalNotifications();
size_t GetScheduledLocalNotificationCount();
// Hands every notification that is due by the engine clock to the
// application delegate, in the order they fall due. The run loop calls it.
void DeliverDueLocalNotifications();
using LocalNotificationReceiver = Delegate1<void, const Json::Value&>;
void SetLocalNotificationReceiver(const LocalNotificationReceiver& receiver);

// Opened URLs wait (only the last one) until the game enables delivery.
using OpenedUrlListener = Delegate1<void, const char*>;
void QueueOpenedUrl(const char* url);
void FlushOpenedUrl();
void AddOpenedUrlListener(const OpenedUrlListener& listener);
// For listeners that go away before the program ends.
void RemoveOpenedUrlListener(const OpenedUrlListener& listener);
const std::string& GetOpenUrlSourceApplication();
void SetOpenUrlSourceApplication(const char* source);

// Tests: forgets the queue, its listeners, the schedule and the launch payload.
void ResetNotificationsForTests();

}  // namespace Gantry
