/*
 * Keeps the process's notification state in one static object: the launch payload, the scheduled
 * local notifications and the last opened URL. Remote payloads are only parsed into a structure
 * for the caller. Local notifications wait until DeliverDueLocalNotifications is called, so
 * something has to call it regularly. An opened URL is held until the first FlushOpenedUrl, after
 * which new ones go straight to the listeners. Nothing here takes a lock.
 */
#include "engine/platform/events/Notifications.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/platform/events/PushChannel.h"

namespace Gantry {

namespace {

// The due time is absolute wall-clock time, and order breaks ties between notifications due in the
// same second.
struct LocalNotification {
    int64_t dueWallSeconds = 0;
    uint64_t order = 0;
    Json::Value userInfo;
};

struct NotificationState {
    ApplicationState appState = kApplicationActive;
    bool hasLaunch = false;
    NotificationPayload launch;
    std::vector<LocalNotification> scheduled;
    uint64_t nextOrder = 0;
    LocalNotificationReceiver receiver;
    std::string pendingUrl;
    bool deliveryEnabled = false;
    // The same listener may appear more than once and is then called once for each entry.
    std::vector<OpenedUrlListener> urlListeners;
    std::string sourceApplication;
};

NotificationState& State() {
    static NotificationState state;
    return state;
}

// JsonCpp throws on some conversions: read only what has the right type.
std::string TextOf(const Json::Value& value) {
    if (value.isString()) return value.asString();
    if (value.isBool()) return value.asBool() ? "1" : "0";
    // JsonCpp also counts a real number without a fraction as an integer, so 3.0 becomes "3" here.
    // The unsigned test below is left with values above the signed range.
    if (value.isInt64()) return std::to_string(value.asInt64());
    if (value.isUInt64()) return std::to_string(value.asUInt64());
    if (value.isDouble()) {
        Json::Value copy = value;
        // The styled text ends in a newline, which the loop below strips.
        std::string text = copy.toStyledString();
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }
    // Null, arrays and objects have no text form here.
    return "";
}

// The type is tested first because JsonCpp rejects a member lookup on a value such as a string or
// number. The result points into the given object and is valid only as long as that object is.
const Json::Value* Member(const Json::Value& object, const char* key) {
    if (!object.isObject() || !object.isMember(key)) return nullptr;
    return &object[key];
}

// Yields at least one part, an empty one for empty text. The separator must not be empty, or start
// would never advance and the loop would not end.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return parts;
}

}  // namespace

ApplicationState GetApplicationState() {
    return State().appState;
}

void SetApplicationState(ApplicationState state) {
    State().appState = state;
}

void ParseRemoteNotification(const Json::Value& payload, NotificationPayload* out) {
    *out = NotificationPayload();
    out->kind = kNotificationRemote;
    // Every state other than kApplicationInactive counts as active.
    out->appWasActive = GetApplicationState() != kApplicationInactive;
    if (const Json::Value* aps = Member(payload, "aps")) {
        if (const Json::Value* alert = Member(*aps, "alert"))
            out->alert = AsciiString(TextOf(*alert).c_str());
    }
    if (const Json::Value* p = Member(payload, "p")) out->p = AsciiString(TextOf(*p).c_str());
    if (const Json::Value* s = Member(payload, "s")) out->s = AsciiString(TextOf(*s).c_str());
    if (const Json::Value* o = Member(payload, "o")) {
        for (const std::string& item : Split(TextOf(*o), "|,|")) {
            // The text "1||a|,|2||b" splits into two items and gives option 1 the value a and
            // option 2 the value b. An item without "||" is skipped, parts after the second are
            // ignored, and a key without leading digits reads as 0.
            std::vector<std::string> parts = Split(item, "||");
            if (parts.size() < 2) continue;
            out->options[static_cast<int32_t>(std::strtol(parts[0].c_str(), nullptr, 10))] =
                AsciiString(parts[1].c_str());
        }
    }
}

void SetLaunchNotification(const NotificationPayload& payload) {
    State().launch = payload;
    State().hasLaunch = true;
}

bool GetLaunchNotification(NotificationPayload* out) {
    // On false the caller's payload is left untouched. Reading does not consume the notification;
    // ClearLaunchNotification does.
    if (!State().hasLaunch) return false;
    *out = State().launch;
    return true;
}

void ClearLaunchNotification() {
    State().hasLaunch = false;
    State().launch = NotificationPayload();
}

std::string DeviceTokenToString(const std::string& description) {
    size_t first = description.find_first_not_of("<>");
    size_t last = description.find_last_not_of("<>");
    // Text that is empty or all brackets has no first position, and substr would throw on it.
    // Otherwise "<0a1b 2c3d>" comes out as "0a1b2c3d".
    if (first == std::string::npos) return "";
    std::string trimmed = description.substr(first, last - first + 1);
    trimmed.erase(std::remove(trimmed.begin(), trimmed.end(), ' '), trimmed.end());
    return trimmed;
}

void RegisterForRemoteNotifications() {
    PushChannel::RequestDeviceToken();
}

void ScheduleLocalNotification(const char* alert, const char* action, int32_t delaySeconds, const char* data,
                               const char* sound) {
    (void)alert, (void)action, (void)sound;
    LocalNotification n;
    // A zero or negative delay makes the notification due at the next delivery.
    n.dueWallSeconds = GetClock().WallSeconds() + delaySeconds;
    n.order = State().nextOrder++;
    n.userInfo["delay"] = delaySeconds;
    if (data != nullptr) n.userInfo["data"] = data;
    State().scheduled.push_back(n);
}

void CancelAllLocalNotifications() {
    State().scheduled.clear();
}

size_t GetScheduledLocalNotificationCount() {
    return State().scheduled.size();
}

void SetLocalNotificationReceiver(const LocalNotificationReceiver& receiver) {
    State().receiver = receiver;
}

void DeliverDueLocalNotifications() {
    NotificationState& state = State();
    const int64_t now = GetClock().WallSeconds();
    std::vector<LocalNotification> due;
    // Future notifications move to the front and the rest are cut off into due. With now at 100,
    // those due at 90 and 100 are delivered and one due at 101 stays.
    auto keep = std::stable_partition(state.scheduled.begin(), state.scheduled.end(),
                                      [now](const LocalNotification& n) { return n.dueWallSeconds > now; });
    due.assign(keep, state.scheduled.end());
    // Removed before the receiver runs, so a receiver may schedule or cancel without disturbing
    // the loop below. Without a receiver the due ones are dropped.
    state.scheduled.erase(keep, state.scheduled.end());
    std::stable_sort(due.begin(), due.end(), [](const LocalNotification& a, const LocalNotification& b) {
        return a.dueWallSeconds != b.dueWallSeconds ? a.dueWallSeconds < b.dueWallSeconds : a.order < b.order;
    });
    for (const LocalNotification& n : due) {
        if (state.receiver) state.receiver.Invoke(n.userInfo);
    }
}

void QueueOpenedUrl(const char* url) {
    // There is one slot: before delivery is enabled, a newer URL replaces the waiting one, and
    // null empties it.
    State().pendingUrl = url != nullptr ? url : "";
    if (State().deliveryEnabled) FlushOpenedUrl();
}

void FlushOpenedUrl() {
    NotificationState& state = State();
    state.deliveryEnabled = true;
    if (!state.pendingUrl.empty()) {
        // A copy, because a listener that queues another URL overwrites pendingUrl and has it
        // delivered from within this loop.
        const std::string url = state.pendingUrl;
        // A copy: a listener may add or remove listeners.
        const std::vector<OpenedUrlListener> listeners = state.urlListeners;
        for (const OpenedUrlListener& listener : listeners) {
            if (listener) listener.Invoke(url.c_str());
        }
    }
    state.pendingUrl.clear();
}

void AddOpenedUrlListener(const OpenedUrlListener& listener) {
    State().urlListeners.push_back(listener);
}

void RemoveOpenedUrlListener(const OpenedUrlListener& listener) {
    std::vector<OpenedUrlListener>& listeners = State().urlListeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        // Only the first match goes, so a listener added twice needs two removals.
        if (*it == listener) {
            listeners.erase(it);
            return;
        }
    }
}

const std::string& GetOpenUrlSourceApplication() {
    return State().sourceApplication;
}

void SetOpenUrlSourceApplication(const char* source) {
    State().sourceApplication = source != nullptr ? source : "";
}

void ResetNotificationsForTests() {
    // This also turns URL delivery off again, so the next URL waits for a new flush.
    State() = NotificationState();
}

}  // namespace Gantry
