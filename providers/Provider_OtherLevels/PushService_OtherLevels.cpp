/*
 * Sends registration, session, event and user-push messages to the broker one at a time, through a
 * queue that is kept in a file across runs. Callers only queue a message; Update sends the front
 * one, and OnRequestComplete removes it on success or leaves it to go again. Configure must run
 * first, as it creates the HTTP client and loads the saved queue. Pausing ends the session and
 * saves the queue; resuming reads it back and starts a new session. The last notification received
 * marks session and event messages with its identifiers until the session ends.
 */
#include "providers/Provider_OtherLevels/PushService_OtherLevels.h"

#include <json/writer.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/MessageQueueFile.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/platform/os/SaveFiles.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "engine/services/users/User.h"
#include "providers/Provider_OtherLevels/OtherLevelsCustom.h"
#include "providers/Provider_OtherLevels/Provider_OtherLevels.h"

namespace Tunemoor {

namespace {

// These are appended to the provider's server URL. They are also stored in the queue file, so a
// message saved before a path is changed still goes to its old path.
constexpr const char* kPathRegister = "/register";
constexpr const char* kPathUnregister = "/unregister";
constexpr const char* kPathSessionStart = "/session/start";
constexpr const char* kPathSessionEnd = "/session/end";
constexpr const char* kPathEvent = "/event";
constexpr const char* kPathUserPush = "/corvale";
constexpr int32_t kPushStatusOk = 200;

// Broker answers that mean "later", not "never".
bool IsBusyStatus(int32_t status) {
    // The list is exact, not a range: 503 brings the long wait, while 502 falls to the default and
    // is sent again on the next update.
    switch (status) {
        case 300:
        case 301:
        case 302:
        case 303:
        case 304:
        case 305:
        case 307:
        case 429:
        case 500:
        case 503:
            return true;
        default:
            return false;
    }
}

std::string DeviceText(int32_t key, const char* fallback) {
    const char* value = Gantry::DeviceInfo::Get(key);
    // A null value takes the fallback, since a std::string must not be built from a null pointer.
    return value != nullptr ? value : fallback;
}

std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

int32_t LocalUtcOffsetSeconds() {
    const std::time_t now = static_cast<std::time_t>(Gantry::GetClock().WallSeconds());
    std::tm local{};
    // tm_gmtoff is in seconds east of UTC and includes daylight saving time, so a device at UTC+2
    // gives 7200.
    localtime_r(&now, &local);
    return static_cast<int32_t>(local.tm_gmtoff);
}

}  // namespace

PushService_OtherLevels::PushService_OtherLevels(Provider_OtherLevels& provider) : provider_(provider) {
    // Must be a text variable: SetSplitId casts its value to AsciiString.
    splitIdVar_ = Gantry::RegisteredVar::CreateText("");
    Gantry::RegisteredVarRegistry::Register(kSplitIdVariable, splitIdVar_.Get());
    // Done in the constructor, so the builder is on file before Configure loads the triggers.
    OtherLevelsCustomFactory::RegisterOnce();
    Gantry::ApplicationEvents& hub = Gantry::ApplicationEvents::GetInstance();
    hub.OnRegisteredForRemoteNotifications.AddListener(this, &PushService_OtherLevels::OnDeviceToken);
    hub.OnAnimationStopped.AddListener(this, &PushService_OtherLevels::OnPause);
    hub.OnDidEnterBackground.AddListener(this, &PushService_OtherLevels::OnEnterBackground);
    hub.OnAnimationStarted.AddListener(this, &PushService_OtherLevels::OnResume);
    // Raised as the application ends: the pause's flush.
    hub.OnSpareEvent.AddListener(this, &PushService_OtherLevels::OnPause);
}

PushService_OtherLevels::~PushService_OtherLevels() {
    Gantry::ApplicationEvents& hub = Gantry::ApplicationEvents::GetInstance();
    hub.OnRegisteredForRemoteNotifications.RemoveListener(this, &PushService_OtherLevels::OnDeviceToken);
    hub.OnAnimationStopped.RemoveListener(this, &PushService_OtherLevels::OnPause);
    hub.OnDidEnterBackground.RemoveListener(this, &PushService_OtherLevels::OnEnterBackground);
    hub.OnAnimationStarted.RemoveListener(this, &PushService_OtherLevels::OnResume);
    hub.OnSpareEvent.RemoveListener(this, &PushService_OtherLevels::OnPause);
    // Unregistered only if the name still leads to this object's variable; another one registered
    // under the same name since then is left alone.
    if (Gantry::RegisteredVarRegistry::Find(kSplitIdVariable).Get() == splitIdVar_.Get())
        Gantry::RegisteredVarRegistry::Unregister(kSplitIdVariable);
    // The client goes first: no completion may reach a half-destroyed service.
    httpClient_.reset();
}

const Gantry::AsciiString& PushService_OtherLevels::GetProviderName() const {
    return Provider_OtherLevels::GetStaticName();
}

bool PushService_OtherLevels::Configure() {
    httpClient_ = Gantry::HttpClient::Create();
    Gantry::AsciiString identifier;
    // The device information's id stands in when no device identifier can be had, and an empty
    // text when that is missing too.
    deviceId_ = Gantry::GetDeviceIdentifier(identifier) ? identifier.ToStdString()
                                                        : DeviceText(Gantry::DeviceInfo::kDeviceId, "");
    onlineId_ = GetOnlineUserId();
    appVersion_ = Gantry::ServiceManager::GetInstance().GetVersionText().ToStdString();
    model_ = DeviceText(Gantry::DeviceInfo::kModel, "unknown");
    manufacturer_ = DeviceText(Gantry::DeviceInfo::kManufacturer, "unknown");
    deviceCategory_ = DeviceText(Gantry::DeviceInfo::kDeviceClass, "unknown");
    osVersion_ = DeviceText(Gantry::DeviceInfo::kSystemVersion, "0");
    language_ = DeviceText(Gantry::DeviceInfo::kLanguage, "en");
    osType_ = kOsType;

    Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig();
    pugi::xml_node element = config != nullptr
                                 ? config->GetProviderElement(Provider_OtherLevels::kName, kInterfaceName)
                                 : pugi::xml_node();
    if (element) {
        triggers_ = std::make_unique<Gantry::EventTriggerMap>();
        triggers_->Load(element);
    }
    // Messages left by an earlier run come in first, so whatever this run queues goes out behind
    // them.
    LoadQueue();
    Gantry::NotificationPayload launch;
    if (Gantry::GetLaunchNotification(&launch)) {
        lastNotification_ = launch;
        // Held back until SetNotificationHandler is called, which delivers it.
        launchNotificationPending_ = true;
        SetSplitId(launch.s);
    }
    return true;
}

void PushService_OtherLevels::OnEnabled() {
    Gantry::RegisterForRemoteNotifications();
}

void PushService_OtherLevels::Update() {
    // Both countdowns count calls of this method, not seconds, so the real waits depend on how
    // often it is called.
    --sendCountdown_;
    --idCountdown_;
    if (idCountdown_ <= 0) {
        onlineId_ = GetOnlineUserId();
        idCountdown_ = kIdWaitUpdates;
    }
    if (sendCountdown_ <= 0) {
        // Held at zero while there is nothing to wait for, so the counter does not run on into
        // ever lower numbers.
        sendCountdown_ = 0;
        if (!updateStartedSession_) {
            // Update starts a session only this once; after a pause, OnResume starts the next.
            updateStartedSession_ = true;
            StartSession();
        }
        if (!queue_.empty()) {
            // Checked here as well as in SendRequest to choose the wait: being offline takes the
            // long one, while a missing server or token takes kSendWaitUpdates.
            if (Gantry::GetNetworkStatus() == Gantry::kNotReachable) {
                sendCountdown_ = kLongWaitUpdates;
            } else if (!requestInFlight_) {
                const PushRequest& front = queue_.front();
                // The message stays at the front while its request is out and leaves the queue
                // only in OnRequestComplete, so a pause in between still saves it.
                if (SendRequest(front.path, front.body)) {
                    requestInFlight_ = true;
                    inFlightId_ = queue_.front().id;
                } else {
                    sendCountdown_ = kSendWaitUpdates;
                }
            }
        }
    }
    // Outside the countdown, so a request already handed over is still served during a long wait.
    httpClient_->Update();
}

bool PushService_OtherLevels::SendRequest(std::string path, std::string body) {
    const std::string server = provider_.GetServerUrl();
    // Without a device token nothing goes out, events and sessions included. The caller keeps the
    // message queued and tries again later.
    if (server.empty() || deviceToken_.empty() || Gantry::GetNetworkStatus() == Gantry::kNotReachable)
        return false;
    // Queued before the token was known: this send carries one built now; the
    // queued message stays empty, so a resend is built again.
    if (body.size() < 2 && (path == kPathRegister || path == kPathUnregister)) body = BuildRegisterPayload();
    Gantry::HttpRequest http(server + path, Gantry::kHttpPost);
    http.SetCallback(Gantry::HttpCallback(this, &PushService_OtherLevels::OnRequestComplete));
    http.AppendBody(body.data(), body.size());
    // Only the status matters.
    http.SetDiscardBody(true);
    httpClient_->Send(http);
    return true;
}

void PushService_OtherLevels::OnRequestComplete(Gantry::HttpRequest* /*request*/,
                                                Gantry::HttpResponse* response) {
    requestInFlight_ = false;
    // The entry sent, not merely the front: a pause's cut may have dropped it,
    // and then the answer settles no other message.
    auto entry = queue_.begin();
    while (entry != queue_.end() && entry->id != inFlightId_) ++entry;
    // A failed connection still hands a response (status 0 or a negative
    // network error): like any other refusal, the message stays and goes again.
    if (response == nullptr || response->GetStatusCode() == kPushStatusOk) {
        // The message was already cut from the queue, so there is nothing left to remove.
        if (entry == queue_.end()) return;
        queue_.erase(entry);
        // The emptied queue is written at once, so the file does not bring delivered messages back
        // at the next load.
        if (queue_.empty()) SaveQueue();
        return;
    }
    // Busy answers wait; any other refusal goes out again on the next update.
    if (IsBusyStatus(response->GetStatusCode())) sendCountdown_ = kLongWaitUpdates;
}

void PushService_OtherLevels::Enqueue(const std::string& path, const std::string& body) {
    PushRequest request;
    request.path = path;
    request.body = body;
    // Each message gets its own id, so an answer can be matched even when two messages have the
    // same path and body.
    request.id = nextRequestId_++;
    queue_.push_back(std::move(request));
}

// The oldest go until fifteen are left, here and in the file.
void PushService_OtherLevels::SaveQueue() {
    while (queue_.size() > kMaxQueued) queue_.pop_front();
    std::vector<Gantry::MessageQueueEntry> entries;
    // Only path and body are stored. Ids last for the run and are given out again by LoadQueue.
    for (const PushRequest& r : queue_) entries.push_back({r.path, r.body});
    Gantry::WriteSaveFile(kQueueFile, Gantry::EncodeMessageQueue(entries, 2));
}

// A request still out stays out: its message, read back from the file, keeps
// the request's id, so its answer settles it and it is not sent twice.
void PushService_OtherLevels::LoadQueue() {
    std::string outPath;
    std::string outBody;
    bool outFound = false;
    // Path and body are copied out now, because the clear below destroys the entry and the file
    // holds no id to find it by.
    if (requestInFlight_) {
        for (const PushRequest& r : queue_) {
            if (r.id != inFlightId_) continue;
            outPath = r.path;
            outBody = r.body;
            outFound = true;
            break;
        }
    }
    // The file replaces the queue in memory rather than adding to it; otherwise every message
    // saved at a pause would be there twice after the resume.
    queue_.clear();
    std::string bytes;
    // The file layer holds at most 4 GB; no file this service writes is larger.
    if (!Gantry::ReadFileCapped(kQueueFile, UINT32_MAX, bytes)) return;
    Gantry::BinaryReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()), Gantry::kEndianBig);
    const uint32_t count = reader.ReadUInt32();
    // A short file reads as empty texts, which are skipped; past the end
    // nothing more can come, however large the count.
    for (uint32_t n = 0; n < count && !reader.IsAtEnd(); ++n) {
        PushRequest request;
        reader.ReadStdString(request.path);
        reader.ReadStdString(request.body);
        if (request.path.empty()) continue;
        if (outFound && request.path == outPath && request.body == outBody) {
            request.id = inFlightId_;
            // Only the first match takes the old id. If message 7 is out and the file holds two
            // equal copies, the first becomes 7 and the second gets a new id and is sent by
            // itself.
            outFound = false;
        } else {
            request.id = nextRequestId_++;
        }
        queue_.push_back(std::move(request));
    }
}

bool PushService_OtherLevels::NeedsRegistration() const {
    Gantry::File file(kRegisterTimeFile, Gantry::kFileModeRead, 0);
    // An empty file is what Unregister leaves behind, so it counts as not registered, just like a
    // missing one.
    if (!file.Open() || file.GetSize() == 0) return true;
    // The first eight bytes; a shorter file reads as 0.
    uint64_t stored = 0;
    uint8_t bytes[8];
    // Highest byte first, the order in which WriteRegisterTime stores them.
    if (file.GetSize() >= sizeof(bytes) && file.Read(bytes, sizeof(bytes)))
        for (uint8_t c : bytes) stored = (stored << 8) | c;
    // Wrapping: a stored time far enough off cannot overflow the difference.
    const auto age = static_cast<int64_t>(static_cast<uint64_t>(Gantry::GetClock().WallSeconds()) - stored);
    return age >= kRegistrationInterval;
}

void PushService_OtherLevels::WriteRegisterTime(bool registered) {
    std::string bytes;
    if (registered) {
        const uint64_t now = static_cast<uint64_t>(Gantry::GetClock().WallSeconds());
        // Always eight bytes, highest first: a time of 258 would be stored as six zero bytes, then
        // 1 and 2. NeedsRegistration depends on this layout.
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((now >> shift) & 0xFF));
    }
    // With registered false the text is still empty, and the empty file makes the next Register
    // queue a message again.
    Gantry::WriteSaveFile(kRegisterTimeFile, bytes);
}

void PushService_OtherLevels::StartSession() {
    // Both Update and OnResume come here; the flag keeps a running session from being started
    // twice.
    if (!IsActive() || sessionStarted_) return;
    // Queued ahead of the session start, so the broker is sent a due registration first.
    Register();
    Enqueue(kPathSessionStart, BuildSessionPayload());
    sessionStarted_ = true;
}

void PushService_OtherLevels::EndSession() {
    if (!IsActive()) return;
    if (sessionStarted_) {
        // Built before the reset below, because the payload takes its "phash" and "splitId" from
        // the last notification. After the reset, the next session no longer carries them.
        Enqueue(kPathSessionEnd, BuildSessionPayload());
        sessionStarted_ = false;
    }
    lastNotification_ = Gantry::NotificationPayload();
    lastNotification_.appWasActive = false;
    lastNotification_.kind = Gantry::kNotificationRemote;
    SetSplitId("");
}

void PushService_OtherLevels::Register() {
    if (!IsActive() || !NeedsRegistration()) return;
    // The body is empty while the device token is unknown; SendRequest then builds it when the
    // message goes out.
    Enqueue(kPathRegister, BuildRegisterPayload());
    // Recorded when the message is queued, so another session start within the interval does not
    // queue a second registration.
    WriteRegisterTime(true);
}

void PushService_OtherLevels::Unregister() {
    if (!IsActive()) return;
    // Queued without asking NeedsRegistration, so it goes out however recent the last registration
    // is.
    Enqueue(kPathUnregister, BuildRegisterPayload());
    WriteRegisterTime(false);
}

void PushService_OtherLevels::SendEvent(const char* eventType, const char* eventLabel) {
    if (!IsActive()) return;
    // The body is built now, so the event keeps the time, user and notification of this moment
    // even if it is sent much later.
    Enqueue(kPathEvent, BuildEventPayload(eventType, eventLabel));
}

void PushService_OtherLevels::SendUserPush(const char* recipientOnlineId, const char* message) {
    if (!IsActive()) return;
    Json::Value payload(Json::objectValue);
    payload["toOrbwireId"] = Text(recipientOnlineId);
    payload["message"] = Text(message);
    payload["buildId"] = provider_.GetBuildId();
    // Asked for afresh, since onlineId_ is renewed only every kIdWaitUpdates updates.
    payload["fromOrbwireId"] = GetOnlineUserId();
    Enqueue(kPathUserPush, FormatBody(payload));
}

void PushService_OtherLevels::SendUserPushWithOptions(const Gantry::User* recipient,
                                                      const Gantry::NotificationPayload& notification) {
    if (!IsActive() || recipient == nullptr) return;
    std::string options;
    for (const auto& [id, text] : notification.options)
        options += std::to_string(id) + "||" + text.ToStdString() + "|,|";
    Json::Value payload(Json::objectValue);
    payload["toOrbwireId"] = Text(recipient->GetValue("orbwireId"));
    payload["message"] = notification.alert.ToStdString();
    payload["metaData"]["o"] = options;
    payload["buildId"] = provider_.GetBuildId();
    payload["fromOrbwireId"] = GetOnlineUserId();
    Enqueue(kPathUserPush, FormatBody(payload));
}

bool PushService_OtherLevels::IsSending() {
    // A filled queue alone is not enough: while a countdown runs and the client holds no request,
    // the answer is no.
    return httpClient_->HasPendingRequests() && !deviceToken_.empty() && !queue_.empty() &&
           Gantry::GetNetworkStatus() != Gantry::kNotReachable;
}

void PushService_OtherLevels::SetNotificationHandler(const Gantry::NotificationHandler& handler) {
    notificationHandler_ = handler;
    if (launchNotificationPending_) {
        // Cleared before the call, so a handler that sets a handler again does not get the launch
        // notification twice.
        launchNotificationPending_ = false;
        Gantry::NotificationPayload copy = lastNotification_;
        notificationHandler_.Invoke(copy);
    }
}

bool PushService_OtherLevels::GetLastNotification(Gantry::NotificationPayload& payload) {
    // Succeeds even when no notification has come or the session has ended; the caller then gets a
    // payload without content.
    payload = lastNotification_;
    return true;
}

void PushService_OtherLevels::HandleNotification(const Gantry::NotificationPayload& payload) {
    // Stored before the handler runs, so a handler that asks for the last notification or sends an
    // event already works with this one.
    lastNotification_ = payload;
    SetSplitId(payload.s);
    Gantry::NotificationPayload copy = payload;
    notificationHandler_.Invoke(copy);
}

void PushService_OtherLevels::SetSplitId(const Gantry::AsciiString& text) {
    // The cast relies on the constructor having created the variable as text.
    if (splitIdVar_.Get() != nullptr) *static_cast<Gantry::AsciiString*>(splitIdVar_->GetValue()) = text;
}

std::string PushService_OtherLevels::FormatBody(const Json::Value& payload) {
    Json::StreamWriterBuilder builder;
    // No indentation puts the JSON on a single line, so a member a of 1 gives payload={"a":1} and
    // one closing line break.
    builder["indentation"] = "";
    return "payload=" + Json::writeString(builder, payload) + "\n";
}

std::string PushService_OtherLevels::FormatTimezoneOffset(int32_t offsetSeconds) {
    // The sign follows the hours: UTC-00:30 is "0030".
    const int32_t minutes = offsetSeconds / 60;
    // Both divisions cut toward zero, so the rest is measured from the hours: -19800 seconds are
    // -330 minutes, which give -5 hours and a rest of 30.
    const int32_t hours = minutes / 60;
    const int32_t rest = std::abs(minutes - hours * 60);
    char text[16];
    // The width of three makes room for the minus sign: -5 and 30 print as "-0530", while 5 and 30
    // print as "0530".
    std::snprintf(text, sizeof(text), hours < 0 ? "%03d%02d" : "%02d%02d", hours, rest);
    return text;
}

void PushService_OtherLevels::AddNotificationMembers(Json::Value& payload) const {
    // An empty identifier is left out altogether rather than sent as an empty text.
    if (!lastNotification_.p.IsEmpty()) payload["phash"] = lastNotification_.p.ToStdString();
    if (!lastNotification_.s.IsEmpty()) payload["splitId"] = lastNotification_.s.ToStdString();
}

std::string PushService_OtherLevels::BuildRegisterPayload() const {
    // The empty text is the mark by which SendRequest knows to build the payload again once there
    // is a token.
    if (deviceToken_.empty()) return "";
    Json::Value payload(Json::objectValue);
    payload["deviceId"] = deviceId_;
    payload["sku"] = provider_.GetSku();
    payload["orbwireId"] = onlineId_;
    payload["puid"] = onlineId_;
    payload["buildId"] = provider_.GetBuildId();
    payload["deviceToken"] = deviceToken_;
    payload["language"] = language_;
    payload["model"] = model_;
    payload["timezoneOffset"] = FormatTimezoneOffset(LocalUtcOffsetSeconds());
    payload["osType"] = osType_;
    payload["appVersion"] = appVersion_;
    payload["osVersion"] = osVersion_;
    payload["deviceCategory"] = deviceCategory_;
    return FormatBody(payload);
}

std::string PushService_OtherLevels::BuildSessionPayload() const {
    Json::Value payload(Json::objectValue);
    payload["appKey"] = provider_.GetAppKey();
    payload["appId"] = provider_.GetAppId();
    AddNotificationMembers(payload);
    payload["orbwireId"] = onlineId_;
    payload["puid"] = onlineId_;
    payload["buildId"] = provider_.GetBuildId();
    payload["appName"] = provider_.GetSku();
    payload["appVersion"] = appVersion_;
    payload["deviceId"] = deviceId_;
    // A reference into payload, so the members set through it land there without being copied
    // back.
    Json::Value& device = payload["device"];
    device["manufacturer"] = manufacturer_;
    device["type"] = deviceCategory_;
    device["version"] = model_;
    device["osName"] = osType_;
    device["osVersion"] = osVersion_;
    payload["platform"] = osType_;
    // The time of queueing, not of sending, so a session message that waited offline still tells
    // when the session began or ended.
    payload["timestamp"] = std::to_string(Gantry::GetClock().WallSeconds());
    return FormatBody(payload);
}

std::string PushService_OtherLevels::BuildEventPayload(const char* type, const char* label) const {
    Json::Value payload(Json::objectValue);
    payload["eventType"] = Text(type);
    payload["eventLabel"] = Text(label);
    payload["appKey"] = provider_.GetAppKey();
    payload["appId"] = provider_.GetAppId();
    payload["timestamp"] = std::to_string(Gantry::GetClock().WallSeconds());
    payload["orbwireId"] = onlineId_;
    payload["puid"] = onlineId_;
    payload["buildId"] = provider_.GetBuildId();
    payload["deviceId"] = deviceId_;
    // Ties the event to the notification received last, as long as its session has not ended.
    AddNotificationMembers(payload);
    return FormatBody(payload);
}

std::string PushService_OtherLevels::GetOnlineUserId() const {
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    // Without that provider the user is not asked at all. A missing user or id ends in the same
    // kUnknownUser, so the callers need no null check.
    if (!manager.HasProvider("Provider_Orbwire")) return kUnknownUser;
    Gantry::User* user = manager.GetPrimaryUser();
    const char* id = user != nullptr ? user->GetValue(Gantry::kUserValueOrbwireId) : nullptr;
    return id != nullptr ? id : kUnknownUser;
}

void PushService_OtherLevels::OnDeviceToken(const std::string& token) {
    // From here on SendRequest lets messages out; those queued earlier have been waiting for this.
    deviceToken_ = Gantry::DeviceTokenToString(token);
}

void PushService_OtherLevels::OnEnterBackground() {
    // If OnPause comes as well, in either order, the second call finds the session closed and
    // queues no second end message.
    EndSession();
}

void PushService_OtherLevels::OnPause() {
    // Ended before saving, so the session's end message is in the file too.
    EndSession();
    SaveQueue();
}

// What the file holds is what is sent: a restart in between leaves it too.
void PushService_OtherLevels::OnResume() {
    // Must come before StartSession: loading clears the queue, and the new session's messages
    // would be lost the other way round.
    LoadQueue();
    StartSession();
}

}  // namespace Tunemoor
