// Kontagent's REST messages: one report becomes one GET of
// <uri>/<key>/<kind>/?<pairs>. What cannot go out now (no endpoint, no
// network, a refusal) waits in a queue kept in "kontagent.dat" and leaves
// one message every few seconds of the wall clock. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "engine/platform/net/Http.h"

namespace Tunemoor {

class KontagentMessageQueue {
public:
    static constexpr const char* kQueueFile = "kontagent.dat";
    // The bound of the queue: a message refused for ever comes back for ever,
    // but never more than this many wait.
    static constexpr size_t kMaxMessages = 100;
    static constexpr int64_t kSendSpacingSeconds = 2;

    // (query key, value); null or empty values are left out.
    using Pairs = std::vector<std::pair<const char*, const char*>>;

    // The client is not owned and must outlive the queue's requests.
    explicit KontagentMessageQueue(Gantry::HttpClient* httpClient);
    ~KontagentMessageQueue();
    KontagentMessageQueue(const KontagentMessageQueue&) = delete;
    KontagentMessageQueue& operator=(const KontagentMessageQueue&) = delete;

    void SetEndpoint(const std::string& uri, const std::string& key);
    void Update();
    // The message's id. data: null gives no data pair.
    int32_t Send(const char* kind, const Pairs& pairs, const Json::Value& data);

    // "evt/?s=1&n=name": the message text of a kind and its pairs.
    static std::string BuildMessage(const char* kind, const Pairs& pairs, const Json::Value& data);
    std::string BuildUrl(const std::string& message) const;

    const std::deque<std::string>& GetMessages() const { return messages_; }
    size_t GetInFlightCount() const { return inFlight_.size(); }
    bool HasEndpoint() const { return !uri_.empty() && !key_.empty(); }

private:
    struct Request {
        KontagentMessageQueue* owner = nullptr;
        int32_t id = 0;
        std::string text;
        int64_t sendTime = 0;  // 0 for a message sent from the queue
        void OnResponse(Gantry::HttpRequest* request, Gantry::HttpResponse* response);
    };

    void StartRequest(int32_t id, const std::string& text, int64_t sendTime);
    void OnResponse(Request& request, Gantry::HttpResponse* response);
    void Enqueue(const std::string& text);
    bool PopFront(std::string& out);
    void Load();
    void Save();

    Gantry::HttpClient* httpClient_;
    std::string key_;
    std::string uri_;
    int32_t nextRequestId_ = 0;
    std::deque<std::string> messages_;
    int64_t nextSendTime_ = 0;
    std::map<int32_t, std::unique_ptr<Request>> inFlight_;
};

}  // namespace Tunemoor
