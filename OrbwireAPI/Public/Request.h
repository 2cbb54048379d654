// One call of the online service: service, method and positional parameters,
// sent as a compressed, encrypted JSON envelope through the host's HTTP, and
// answered through a member function of a reference-counted target.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Host.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;
class Request;

// Called once with (request, error, result); on a transport failure error is
// the string "error" and result null. Both values belong to the transport.
using ReplyHandler = std::function<void(Request&, Value* error, Value* result)>;

class Request {
public:
    Request(const char* service, const char* method);
    Request(const Request& other);
    Request& operator=(const Request&) = delete;
    ~Request();

    // Ignored without a client or a target. The request is copied; the caller's
    // may go as soon as this returns.
    template <typename T>
    void Send(Client* client, T* target, void (T::*method)(Request&, Value*, Value*), int32_t context) {
        if (client == nullptr || target == nullptr || method == nullptr) return;
        SendWith(
            client, target, [target, method](Request& r, Value* e, Value* v) { (target->*method)(r, e, v); },
            context);
    }

    int32_t GetId() const { return id_; }
    int32_t GetContext() const { return context_; }
    const std::string& GetService() const { return service_; }
    const std::string& GetMethod() const { return method_; }
    Value& GetParams() { return params_; }
    bool IsSent() const { return sent_; }
    // A top-level member of the reply while the callback runs; the shared null otherwise.
    Value* GetReplyMember(const char* name);

    // The JSON envelope of a call, members in their wire order.
    static std::string BuildEnvelope(const std::string& method, int32_t id, const char* language,
                                     uint32_t time, const Value& params);

private:
    void SendWith(Client* client, RefCounted* target, ReplyHandler handler, int32_t context);
    void Transmit(Client* client);
    void OnResponse(IHostHttpRequest* http);
    void Finish(Value* error, Value* result);
    void Fail();

    int32_t id_;
    int32_t context_ = 0;
    std::string service_;
    std::string method_;
    Value params_;
    Value* reply_ = nullptr;
    RefPtr<RefCounted> target_;
    ReplyHandler handler_;
    bool sent_ = false;
};

// The requests in flight: host request and completion handler. Every entry
// is in flight from the moment it is queued.
class RequestQueue {
public:
    RequestQueue() = default;
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;
    // Cancels what is still in flight and lets each handler see the failure,
    // so that no request copy or target reference outlives the queue.
    ~RequestQueue();

    void Enqueue(IHostHttpRequest* http, const Callback<IHostHttpRequest*>& handler);
    // Hands each finished request to its handler; handlers may queue more,
    // which the same pass then looks at. A call made from inside a handler
    // (a frame run while a modal box was up) does nothing: the entry being
    // handed over is still queued and would be handed over twice.
    void Update();
    size_t GetCount() const { return entries_.size(); }

private:
    struct Entry {
        RefPtr<IHostHttpRequest> http;
        Callback<IHostHttpRequest*> handler;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
};

// Element 1 of a non-null error when it is a text, else "error".
std::string ReplyErrorText(const Value* error);

}  // namespace Orbwire
