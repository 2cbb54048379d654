// The OtherLevels push service: registers the device with the push broker,
// reports sessions and named events, sends pushes to other players and hands
// received notifications to the game. Every broker message is a POST of
// "payload=" and a compact JSON object; messages wait in a queue that is
// drained one request at a time from the frame update and saved at a pause,
// at the application's end and when a delivery empties it, so they survive a
// restart. Waits are counted in frame updates.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <json/value.h>

#include "engine/core/RegisteredVar.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/net/Http.h"
#include "engine/services/EventBuilder.h"
#include "engine/services/ServiceInterfaces.h"

namespace Tunemoor {

class Provider_OtherLevels;

class PushService_OtherLevels final : public Gantry::IPushService {
public:
    static constexpr const char* kQueueFile = "otherlevels_push.dat";
    static constexpr const char* kRegisterTimeFile = "otherlevels_register_time.dat";
    static constexpr const char* kSplitIdVariable = "pushSplitId";
    static constexpr const char* kUnknownUser = "unknown_user";
    // The system the broker knows the game's players by.
    static constexpr const char* kOsType = "ios";
    static constexpr int32_t kSendWaitUpdates = 600;
    static constexpr int32_t kLongWaitUpdates = 1800;
    static constexpr int32_t kIdWaitUpdates = 600;
    static constexpr size_t kMaxQueued = 15;
    static constexpr int64_t kRegistrationInterval = 86400;

    explicit PushService_OtherLevels(Provider_OtherLevels& provider);
    ~PushService_OtherLevels() override;

    bool Configure() override;
    void Update() override;
    const Gantry::AsciiString& GetProviderName() const override;
    void OnEnabled() override;

    void StartSession() override;
    void EndSession() override;
    void Register() override;
    void Unregister() override;
    void SendEvent(const char* eventType, const char* eventLabel) override;
    void SendUserPush(const char* recipientOnlineId, const char* message) override;
    // The recipient's "orbwireId" value names the player; nothing without a recipient.
    void SendUserPushWithOptions(const Gantry::User* recipient,
                                 const Gantry::NotificationPayload& payload) override;
    bool IsSending() override;
    void SetNotificationHandler(const Gantry::NotificationHandler& handler) override;
    bool GetLastNotification(Gantry::NotificationPayload& payload) override;

    // Every notification the provider receives.
    void HandleNotification(const Gantry::NotificationPayload& payload);

    // "0530", "-0500", "0030": hours and minutes; a minus sign only with negative hours.
    static std::string FormatTimezoneOffset(int32_t offsetSeconds);
    // The broker's body: "payload=", the compact JSON and a line feed.
    static std::string FormatBody(const Json::Value& payload);

    bool IsRequestInFlight() const { return requestInFlight_; }
    size_t GetQueuedCount() const { return queue_.size(); }
    const std::string& GetDeviceToken() const { return deviceToken_; }
    const std::string& GetOnlineId() const { return onlineId_; }

private:
    struct PushRequest {
        std::string path;
        std::string body;
        uint32_t id = 0;
    };

    void Enqueue(const std::string& path, const std::string& body);
    bool SendRequest(std::string path, std::string body);
    void OnRequestComplete(Gantry::HttpRequest* request, Gantry::HttpResponse* response);
    void SaveQueue();
    void LoadQueue();
    bool NeedsRegistration() const;
    void WriteRegisterTime(bool registered);
    std::string BuildRegisterPayload() const;
    std::string BuildSessionPayload() const;
    std::string BuildEventPayload(const char* type, const char* label) const;
    void AddNotificationMembers(Json::Value& payload) const;
    std::string GetOnlineUserId() const;
    void SetSplitId(const Gantry::AsciiString& text);

    void OnDeviceToken(const std::string& token);
    void OnEnterBackground();
    // The frame loop stops (the application resigns active) and starts again.
    void OnPause();
    void OnResume();

    Provider_OtherLevels& provider_;
    std::unique_ptr<Gantry::HttpClient> httpClient_;
    bool sessionStarted_ = false;
    bool launchNotificationPending_ = false;
    bool updateStartedSession_ = false;
    std::string deviceToken_;
    std::string deviceId_;
    std::string appVersion_;
    std::string osType_;
    std::string osVersion_;
    std::string manufacturer_;
    std::string model_;
    std::string deviceCategory_;
    std::string language_;
    std::string onlineId_;
    Gantry::NotificationPayload lastNotification_;
    int32_t sendCountdown_ = kSendWaitUpdates;
    int32_t idCountdown_ = kIdWaitUpdates;
    bool requestInFlight_ = false;
    uint32_t inFlightId_ = 0;
    uint32_t nextRequestId_ = 1;
    std::deque<PushRequest> queue_;
    std::unique_ptr<Gantry::EventTriggerMap> triggers_;
    Gantry::SmartPtr<Gantry::RegisteredVar> splitIdVar_;
    Gantry::NotificationHandler notificationHandler_;
};

}  // namespace Tunemoor
