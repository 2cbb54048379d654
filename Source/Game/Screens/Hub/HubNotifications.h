// What brings the player back: the local notifications scheduled when the
// game goes to the background, the royalties and retention popups queued
// as soon as the back end has something to pay, and the rate prompt after
// a song's sales.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Tunemoor {

class MainGameScreen;

// The platform's local notifications; tests put a recorder in its place.
class ILocalNotifier {
public:
    virtual ~ILocalNotifier() = default;
    virtual void CancelAll() = 0;
    virtual void Schedule(const std::string& alertKey, int32_t delaySeconds, const char* data) = 0;
};
ILocalNotifier& GetLiveLocalNotifier();

// The times the notifications are made from, in whole seconds; kNone where
// there is nothing to wait for. kNone compares above every real time.
struct NotificationTimes {
    static constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
    int32_t tutorial = 0;
    int32_t energy = kNone;
    int32_t royalties = kNone;
    int32_t audition = kNone;
    int32_t import = kNone;
    std::vector<int32_t> contacts;
    // The balance settings' retention list: key and delay.
    std::vector<std::pair<std::string, int32_t>> retention;
};

class HubNotifications {
public:
    // The build stamp "game_rated" records once the player chose to rate.
    static constexpr int32_t kRatedBuild = 209848;
    static constexpr float kRatePromptDelay = 1.0f;
    // The free gifts' fallback notifications, fixed whatever the balance's reward times.
    static constexpr int32_t kFreeCoinDelay = 169200;
    static constexpr int32_t kFreeDrinksDelay = 342000;
    // A contact's notification comes this long before it expires.
    static constexpr int32_t kContactWarning = 600;
    // Contacts expiring within a minute of the last kept one merge into it.
    static constexpr int32_t kContactMerge = 60;
    static constexpr int32_t kTutorialNotificationDelay = 10800;

    explicit HubNotifications(MainGameScreen& hub) : hub_(hub) {}

    void SetNotifier(ILocalNotifier* notifier) { notifier_ = notifier; }

    void OnEnterBackground(bool stampTime = true);
    void CancelLocalNotifications();
    void ScheduleLocalNotifications();
    // The model's and back end's times as the notifications read them.
    static NotificationTimes GatherTimes();
    static void Schedule(const NotificationTimes& times, ILocalNotifier& notifier);

    // Update step 10: queue the royalties and retention popups.
    void QueueReturningPopups();

    void ScheduleRatePrompt();
    void RunRatePrompt(float dt);
    float GetRatePromptTimer() const { return ratePromptTimer_; }

private:
    void OnRateAnswer(int32_t button);
    ILocalNotifier& Notifier() { return notifier_ != nullptr ? *notifier_ : GetLiveLocalNotifier(); }

    MainGameScreen& hub_;
    ILocalNotifier* notifier_ = nullptr;
    float ratePromptTimer_ = 0.0f;
};

}  // namespace Tunemoor
