/*
 * Sends a JSON call to a service over HTTP and hands the answer to a handler. SendWith copies the
 * request to the heap; that copy encodes and posts the envelope, waits in the client's
 * RequestQueue and takes its answer in OnResponse. Success and failure both end in Finish, which
 * runs the handler and deletes the copy. The queue moves only when Update is called, which polls
 * the HTTP states and invokes the callbacks of finished requests.
 */
#include "OrbwireAPI/Public/Request.h"

#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Envelope.h"

namespace Orbwire {

namespace {

// Only newly built requests take a number; a copy keeps the id of its source, so the id sent is
// that of the caller's request.
int32_t g_nextRequestId = 0;

}  // namespace

Request::Request(const char* service, const char* method)
    : id_(g_nextRequestId++),
      service_(service != nullptr ? service : ""),
      method_(method != nullptr ? method : "") {}

Request::Request(const Request& other)
    : id_(other.id_),
      context_(other.context_),
      service_(other.service_),
      method_(other.method_),
      target_(other.target_),
      handler_(other.handler_),
      sent_(other.sent_) {
    params_.SetAsValue(&other.params_);
}

Request::~Request() = default;

// Reaches the reply only while the handler runs: OnResponse sets reply_ just before Finish, and
// Finish clears it. A request that failed before its reply was parsed gives the null value.
Value* Request::GetReplyMember(const char* name) {
    if (reply_ == nullptr) return params_.GetNull();
    return reply_->GetMemberByString(name);
}

std::string Request::BuildEnvelope(const std::string& method, int32_t id, const char* language, uint32_t time,
                                   const Value& params) {
    Value* envelope = Value::Create();
    envelope->GetMemberByString("method")->SetAsString(method.data(), method.size());
    envelope->GetMemberByString("id")->SetAsInt(id);
    envelope->GetMemberByString("ver")->SetAsUInt(kProtocolVersion);
    envelope->GetMemberByString("lang")->SetAsString(language != nullptr ? language : "en");
    envelope->GetMemberByString("time")->SetAsUInt(time);
    envelope->GetMemberByString("params")->SetAsValue(&params);
    std::string json = envelope->ToJson();
    envelope->Release();
    return json;
}

void Request::SendWith(Client* client, RefCounted* target, ReplyHandler handler, int32_t context) {
    context_ = context;
    sent_ = true;
    // The caller's request may be a local that is gone before the reply comes, so a heap copy
    // carries on. Its handler is set before Transmit, which can fail at once and run the handler
    // before SendWith returns.
    auto* copy = new Request(*this);
    copy->target_ = target;
    copy->handler_ = std::move(handler);
    copy->Transmit(client);
}

void Request::Transmit(Client* client) {
    const std::string& universe = client->GetUniverse();
    if (universe.empty()) {
        Fail();
        return;
    }
    const std::string url = universe + service_;
    const std::string json =
        BuildEnvelope(method_, id_, client->GetLanguage(), client->GetServerTimeNow(), params_);
    IHostHttpRequest* http = client->PeekHost()->CreateHttpRequest(url.c_str(), HttpMethod::kPost);
    if (http == nullptr) {
        Fail();
        return;
    }
    http->AddHeader("Content-Type", kEnvelopeContentType);
    std::string body;
    if (!IsCipherKeyed(GetMessageCipher()) ||
        EncodeMessage(GetMessageCipher(), json, body) != BodyError::kNone) {
        http->Release();
        Fail();
        return;
    }
    http->Send(body.data(), body.size());
    client->GetRequestQueue().Enqueue(http, Callback<IHostHttpRequest*>::Bind(this, &Request::OnResponse));
    // The queue entry holds its own reference, so the one from CreateHttpRequest is given up here.
    http->Release();
}

void Request::OnResponse(IHostHttpRequest* http) {
    // A failed request and an empty body both give 0 and fail alike. Fail deletes this object, so
    // each call to it has to be followed by a return.
    const size_t waiting = http->GetState() == HttpState::kSucceeded ? http->GetResponseRemaining() : 0;
    if (waiting == 0) {
        Fail();
        return;
    }
    std::vector<uint8_t> bytes(waiting);
    if (http->ReadResponse(bytes.data(), waiting) != waiting) {
        Fail();
        return;
    }
    // A host answers an empty type for a reply that named none.
    const char* contentType = http->GetResponseContentType();
    if (contentType == nullptr || *contentType == '\0') {
        Fail();
        return;
    }
    std::string json;
    if (IsEnvelopeContentType(contentType)) {
        if (DecodeMessage(GetMessageCipher(), bytes.data(), bytes.size(), GetMaxInflatedSize(), json) !=
            BodyError::kNone) {
            Fail();
            return;
        }
    } else {
        json.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Value* reply = Value::Create();
    if (!reply->Parse(json)) {
        reply->Release();
        Fail();
        return;
    }
    reply_ = reply;
    // Missing members read as null without being added to the reply.
    Value* error = reply->IsObject() ? reply->GetMemberByString("error") : reply->GetNull();
    Value* result = reply->IsObject() ? reply->GetMemberByString("result") : reply->GetNull();
    Finish(error, result);
    // This object is already deleted, so only the local pointer may be used. The reply is released
    // this late because the handler reads error and result out of it.
    reply->Release();
}

// The error is a string rather than null, so a handler testing IsNull sees a failure.
void Request::Fail() {
    Value* error = Value::Create();
    error->SetAsString("error");
    Value* null = Value::Create();
    Finish(error, null);
    error->Release();
    null->Release();
}

void Request::Finish(Value* error, Value* result) {
    if (handler_) handler_(*this, error, result);
    reply_ = nullptr;
    delete this;
}

RequestQueue::~RequestQueue() {
    while (!entries_.empty()) {
        Entry entry = std::move(entries_.back());
        // The entry leaves the vector before its handler runs, so the loop also drains anything a
        // handler adds. The handler has to run even now, because a waiting Request is deleted only
        // through it.
        entries_.pop_back();
        entry.http->Cancel();
        entry.handler.Invoke(entry.http.Get());
    }
}

void RequestQueue::Enqueue(IHostHttpRequest* http, const Callback<IHostHttpRequest*>& handler) {
    if (http == nullptr) return;
    entries_.push_back(Entry{RefPtr<IHostHttpRequest>(http), handler});
}

void RequestQueue::Update() {
    // A handler may call Update; a nested pass would remove entries under the outer loop's index.
    if (updating_) return;
    updating_ = true;
    for (size_t i = 0; i < entries_.size();) {
        RefPtr<IHostHttpRequest> http = entries_[i].http;
        const HttpState state = http->GetState();
        if (state != HttpState::kSucceeded && state != HttpState::kFailed) {
            ++i;
            continue;
        }
        // The handler may queue new entries and so move the vector.
        Callback<IHostHttpRequest*> handler = entries_[i].handler;
        handler.Invoke(http.Get());
        // Handlers only append, so the entry is still at i.
        if (i + 1 != entries_.size()) entries_[i] = std::move(entries_.back());
        // i stays put: with A, B, C queued and A finished at 0, C moves to 0 and is checked next,
        // so the order is not kept.
        entries_.pop_back();
    }
    updating_ = false;
}

// Takes the text from the second element: [7,"expired"] gives expired, while [7] or the plain
// string made by Fail gives error.
std::string ReplyErrorText(const Value* error) {
    if (error == nullptr || !error->IsArray()) return "error";
    auto* e = const_cast<Value*>(error);
    Value* text = e->GetMemberCount() > 1 ? e->GetMemberAt(1) : nullptr;
    return text != nullptr && text->IsString() ? text->AsString("") : "error";
}

}  // namespace Orbwire
