/*
 * Builds Kontagent messages, sends them and keeps those that could not be delivered. Send starts a
 * GET at once when it can and otherwise queues the text; OnResponse puts a failed message back at
 * the end of the queue, and Update takes the oldest one out for another try. Each change to the
 * queue is written to the file straight away. A message gets its "ts" pair once, when it first
 * enters the queue, so later tries still carry the original send time.
 */
#include "providers/Provider_Kontagent/KontagentMessageQueue.h"

#include <json/writer.h>

#include <cstdint>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/crypto/Base64.h"
#include "engine/platform/os/MessageQueueFile.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/platform/os/SaveFiles.h"

namespace Tunemoor {

namespace {

constexpr int32_t kQueueStatusOk = 200;
constexpr const char* kDelivered = "1";

std::string Encode(const char* text) {
    Gantry::AsciiString out;
    Gantry::UrlEncode(text, out, false, true);
    return out.ToStdString();
}

// The newline is part of the bytes that BuildMessage encodes as base64, so dropping it would
// change the "data" value sent.
std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

int64_t Now() {
    return Gantry::GetClock().WallSeconds();
}

// The file is read whole and every entry it holds comes back, however long;
// the 100-message cap applies when the next message is queued.
Gantry::MessageQueueLimits Limits() {
    Gantry::MessageQueueLimits limits;
    limits.textsPerEntry = 1;
    limits.maxEntries = SIZE_MAX;
    limits.maxTextBytes = SIZE_MAX;
    limits.maxFileBytes = INT64_MAX;
    return limits;
}

}  // namespace

// Messages left from an earlier run are loaded first, so they stand ahead of anything queued in
// this one.
KontagentMessageQueue::KontagentMessageQueue(Gantry::HttpClient* httpClient) : httpClient_(httpClient) {
    Load();
}

KontagentMessageQueue::~KontagentMessageQueue() {
    Save();
}

void KontagentMessageQueue::SetEndpoint(const std::string& uri, const std::string& key) {
    uri_ = uri;
    key_ = key;
}

// Kind "evt" with pairs s=1 and n="" gives "evt/?s=1": the slash is added only when missing, and
// the empty pair leaves no stray "&". The data pair comes last.
std::string KontagentMessageQueue::BuildMessage(const char* kind, const Pairs& pairs,
                                                const Json::Value& data) {
    std::string text = kind != nullptr ? kind : "";
    if (text.empty() || text.back() != '/') text += '/';
    text += '?';
    std::string encodedData;
    if (!data.isNull()) {
        const std::string json = CompactJson(data);
        // The extra byte leaves room for a terminator. Assigning through c_str() below then cuts
        // the buffer at the first zero byte, so no padding zeros reach the URL.
        std::string base64(Gantry::Base64EncodedSize(json.size()) + 1, '\0');
        Gantry::Base64Encode(reinterpret_cast<const uint8_t*>(json.data()), json.size(), base64.data(),
                             base64.size());
        encodedData = base64.c_str();
    }
    bool first = true;
    auto append = [&](const char* key, const char* value) {
        if (value == nullptr || value[0] == '\0') return;
        if (!first) text += '&';
        first = false;
        text += Encode(key) + "=" + Encode(value);
    };
    for (const auto& [key, value] : pairs) append(key, value);
    append("data", encodedData.c_str());
    return text;
}

// Uri "u" and key "k" with message "evt/?s=1" give "u/k/evt/?s=1"; a slash already at the end of
// either is not doubled.
std::string KontagentMessageQueue::BuildUrl(const std::string& message) const {
    std::string url = uri_;
    if (url.empty() || url.back() != '/') url += '/';
    url += key_;
    if (url.back() != '/') url += '/';
    return url + message;
}

int32_t KontagentMessageQueue::Send(const char* kind, const Pairs& pairs, const Json::Value& data) {
    const int32_t id = nextRequestId_++;
    std::string text = BuildMessage(kind, pairs, data);
    // A direct send carries no "ts", as it arrives at about the time it was made. A message that
    // has to wait gets the current time now, before that moment is lost.
    if (HasEndpoint() && Gantry::GetNetworkStatus() != Gantry::kNotReachable && httpClient_ != nullptr) {
        StartRequest(id, text, Now());
    } else {
        Enqueue(text + "&ts=" + std::to_string(Now()));
    }
    return id;
}

void KontagentMessageQueue::StartRequest(int32_t id, const std::string& text, int64_t sendTime) {
    auto request = std::make_unique<Request>();
    // The HTTP callback holds a bare pointer to this record, so it lives on the heap under
    // inFlight_ and keeps its address until the answer comes.
    request->owner = this;
    request->id = id;
    request->text = text;
    request->sendTime = sendTime;
    Gantry::HttpRequest http(BuildUrl(text), Gantry::kHttpGet);
    http.SetCallback(Gantry::HttpCallback(request.get(), &Request::OnResponse));
    // Filed before the client is called, so that even an answer given inside Send finds its record
    // to erase.
    inFlight_[id] = std::move(request);
    httpClient_->Send(http);
}

void KontagentMessageQueue::Request::OnResponse(Gantry::HttpRequest* /*request*/,
                                                Gantry::HttpResponse* response) {
    owner->OnResponse(*this, response);
}

void KontagentMessageQueue::OnResponse(Request& request, Gantry::HttpResponse* response) {
    const int32_t status = response != nullptr ? response->GetStatusCode() : 0;
    std::string body;
    if (response != nullptr) body.assign(response->body.begin(), response->body.end());
    // A first try sent at 1000 comes back as "evt/?s=1&ts=1000". A message from the queue has
    // sendTime 0 because its text already ends in a "ts", and it goes back unchanged.
    const std::string text =
        request.sendTime != 0 ? request.text + "&ts=" + std::to_string(request.sendTime) : request.text;
    // Copied out because erase destroys the request, and with it the id that would otherwise serve
    // as the key.
    const int32_t id = request.id;
    // A 200 ends the message whatever it says: exactly "1" is delivered,
    // anything else is not kept. Any other status, or no answer, brings it back.
    if (status == kQueueStatusOk) {
        if (body != kDelivered) Gantry::DebugPrint("kontagent: not delivered: %s\n", text.c_str());
    } else {
        Enqueue(text);
    }
    inFlight_.erase(id);  // frees the request record
}

void KontagentMessageQueue::Update() {
    if (!HasEndpoint() || httpClient_ == nullptr) return;
    const int64_t now = Now();
    // The comparison is strict: after a try at second 100 the next time is 102, and the next try
    // happens at 103.
    if (nextSendTime_ >= now) return;
    // Set before the network check, so that an unreachable network or an empty queue is also
    // looked at only once per interval and not on every update.
    nextSendTime_ = now + kSendSpacingSeconds;
    if (Gantry::GetNetworkStatus() == Gantry::kNotReachable) return;
    std::string text;
    // The message leaves the queue and its file before it is sent. It comes back only through
    // OnResponse, so it is never queued and in flight at once.
    if (!PopFront(text)) return;
    // A whole URL in the queue is not a message of ours.
    if (text.rfind("http", 0) == 0) return;
    StartRequest(nextRequestId_++, text, 0);
}

// Past kMaxMessages the oldest messages go: the 101st pushes out the first.
void KontagentMessageQueue::Enqueue(const std::string& text) {
    messages_.push_back(text);
    while (messages_.size() > kMaxMessages) messages_.pop_front();
    Save();
}

bool KontagentMessageQueue::PopFront(std::string& out) {
    if (messages_.empty()) return false;
    out = messages_.front();
    messages_.pop_front();
    Save();
    return true;
}

void KontagentMessageQueue::Load() {
    std::vector<Gantry::MessageQueueEntry> entries;
    Gantry::ReadMessageQueueFile(kQueueFile, Limits(), entries);
    // Empty texts are skipped, since they would only use up a sending turn.
    for (Gantry::MessageQueueEntry& e : entries)
        if (!e[0].empty()) messages_.push_back(std::move(e[0]));
}

void KontagentMessageQueue::Save() {
    std::vector<Gantry::MessageQueueEntry> entries;
    for (const std::string& m : messages_) entries.push_back({m});
    // The 1 is the number of texts per entry and must match textsPerEntry in Limits(), or Load
    // could not read the file back.
    Gantry::WriteSaveFile(kQueueFile, Gantry::EncodeMessageQueue(entries, 1));
}

}  // namespace Tunemoor
