/*
 * Runs a local HTTP server that plays the online service, with replies that tests can script.
 * Start registers the routes and listens on a thread of its own; Stop wakes held requests, ends
 * the listener and joins that thread. A service call is decoded, logged, offered to the account,
 * catalogue and remaining services in that order, and then packed by WriteReply, which can damage
 * the reply on purpose. The control route changes the state and the scripted replies between
 * calls. Handlers reach the stored state through state_, while mutex_ guards the log, the scripted
 * replies and the stop flag.
 */
#include "tools/orbwire-standin/StandinServer.h"

#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "OrbwireAPI/Public/Envelope.h"
#include "OrbwireAPI/Public/Value.h"
#include "tools/orbwire-standin/Accounts.h"
#include "tools/orbwire-standin/CatalogueServices.h"
#include "tools/orbwire-standin/CloudObjectsService.h"
#include "tools/orbwire-standin/LeaguesService.h"
#include "tools/orbwire-standin/StandinDownloads.h"

namespace OrbwireStandin {

namespace {

using Orbwire::Value;

constexpr const char* kJsonType = "application/json";
constexpr size_t kMaxRequestBytes = size_t(16) << 20;
constexpr size_t kMaxStaticBytes = size_t(16) << 20;
// How long a request scripted to get no answer is held at most.
constexpr auto kNoAnswerHold = std::chrono::seconds(60);
// Start waits up to this many milliseconds for the listener to run.
constexpr int kListenWaitSteps = 5000;
// How long a client's idle connection is kept open. A stop waits for every
// open connection's worker to see its idle time run out (the HTTP library
// does not end them at its stop), so a client that still holds a connection
// when the stand-in is told to go keeps it alive this long: a second, not
// the library's five. A client reconnects after it on its own.
constexpr time_t kIdleConnectionSeconds = 1;

// kNone has no name here, so a control command cannot ask for it; a mode added to the enum needs a
// row to be scriptable.
const std::pair<const char*, ScriptedReply> kScriptedNames[] = {
    {"plain", ScriptedReply::kPlainJson},
    {"upper-content-type", ScriptedReply::kUpperContentType},
    {"seven-bytes", ScriptedReply::kSevenBytes},
    {"compressed-too-long", ScriptedReply::kCompressedTooLong},
    {"huge-json-length", ScriptedReply::kHugeJsonLength},
    {"bad-zlib", ScriptedReply::kBadZlib},
    {"bad-json", ScriptedReply::kBadJson},
    {"http-500", ScriptedReply::kHttp500},
    {"no-error", ScriptedReply::kNoErrorMember},
    {"no-answer", ScriptedReply::kNoAnswer},
    {"no-id", ScriptedReply::kNoResultId},
};

// Overwrites four bytes in place, lowest byte first: 0x01020304 becomes 04 03 02 01. The string
// must already reach to at + 4.
void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// out is written only on true, so a caller must not read it after false.
bool ParseScriptedReply(const std::string& name, ScriptedReply& out) {
    for (const auto& [n, mode] : kScriptedNames) {
        if (name == n) {
            out = mode;
            return true;
        }
    }
    return false;
}

// The store is built from options_, not from the parameter, which has been moved from by then.
// This needs options_ to stay declared before state_ in the class.
Server::Server(Options options) : options_(std::move(options)), state_(options_.stateFolder) {}

Server::~Server() {
    Stop();
}

// A failed bind returns -1 before the thread is made, so a later Stop has nothing to join.
int Server::Start(int port) {
    http_ = std::make_unique<httplib::Server>();
    http_->set_payload_max_length(kMaxRequestBytes);
    http_->set_keep_alive_timeout(kIdleConnectionSeconds);
    // The pattern takes one path segment of letters and underscores, which "_control" matches too,
    // so it is told apart first and can never be a service name.
    http_->Post(R"(/([A-Za-z_]+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.matches[1] == "_control") {
            HandleControl(req, res);
        } else {
            HandleService(req.matches[1], req, res);
        }
    });
    http_->Get("/utc", [this](const httplib::Request&, httplib::Response& res) { HandleUtc(res); });
    // HandleStatic puts the name into a path as it comes. This pattern is what keeps slashes and a
    // leading dot out of it.
    http_->Get(
        R"(/static/([A-Za-z0-9_][A-Za-z0-9_.\-]*))",
        [this](const httplib::Request& req, httplib::Response& res) { HandleStatic(req.matches[1], res); });
    http_->Get(
        R"(/pictures/([A-Za-z0-9_][A-Za-z0-9_.\-]*))",
        [this](const httplib::Request& req, httplib::Response& res) { HandlePicture(req.matches[1], res); });
    const int bound = port == 0 ? http_->bind_to_any_port("127.0.0.1")
                                : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) return -1;
    // Set before the thread starts, so request handlers can read it without a lock.
    port_ = bound;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // A stop asked before the listener runs would be lost and leave the
    // thread in accept for good: hand out the port only once it listens.
    for (int i = 0; i < kListenWaitSteps && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void Server::Stop() {
    {
        // The flag is changed under the lock so that a held request cannot check it, miss the
        // change and then sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Held requests are woken before the join; otherwise the listener's end could wait for one
    // until its hold of 60 seconds runs out. The destructor may call Stop a second time, as a
    // joined thread is no longer joinable.
    stopped_.notify_all();
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

// A number under "clock" in the state stands in for the time and does not advance on its own;
// anything else there gives the system time in seconds.
int64_t Server::Now() {
    return state_.Read([](Value& s) {
        const Value* clock = s.FindMember("clock");
        if (clock != nullptr && clock->IsNumber()) return static_cast<int64_t>(clock->AsUInt(0));
        return static_cast<int64_t>(std::time(nullptr));
    });
}

// Hands out a scripted reply once. Checking and clearing happen under one lock, so two requests at
// the same time cannot both get it. With nextFor_ at "leagues/joinLeague", a "game/sync" call gets
// kNone and leaves it waiting, the join takes it, and the join after that is answered normally.
ScriptedReply Server::TakeScriptedReply(const std::string& service, const std::string& method) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A reply scripted for one call is left to it by every other call.
    if (!nextFor_.empty() && nextFor_ != service + "/" + method) return ScriptedReply::kNone;
    const ScriptedReply mode = next_;
    next_ = ScriptedReply::kNone;
    nextFor_.clear();
    return mode;
}

void Server::HandleUtc(httplib::Response& res) {
    std::string scripted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap takes the text and clears it in one step, so it serves a single answer. An
        // empty scripted text counts as none.
        scripted.swap(nextUtcText_);
    }
    res.set_content(scripted.empty() ? std::to_string(Now()) : scripted, kJsonType);
}

void Server::HandleStatic(const std::string& name, httplib::Response& res) {
    std::string bytes;
    // With no state folder the path would start at the root of the file system, hence the check
    // before reading.
    if (options_.stateFolder.empty() ||
        !ReadWholeFile(options_.stateFolder + "/static/" + name, bytes, kMaxStaticBytes)) {
        res.status = 404;
        return;
    }
    res.set_content(bytes, "application/octet-stream");
}

void Server::HandlePicture(const std::string& name, httplib::Response& res) {
    std::string bytes;
    if (!ReadServedFile(options_.stateFolder, "pictures", name, bytes)) {
        res.status = 404;
        return;
    }
    res.set_content(bytes, "application/octet-stream");
}

void Server::HandleService(const std::string& service, const httplib::Request& req, httplib::Response& res) {
    std::string json;
    const std::string contentType = req.get_header_value("Content-Type");
    // A body of any other content type is taken as plain JSON, so a call can also be made by hand
    // without packing and encrypting it.
    if (Orbwire::IsEnvelopeContentType(contentType)) {
        if (Orbwire::DecodeMessage(options_.messageCipher, req.body.data(), req.body.size(),
                                   Orbwire::GetMaxInflatedSize(), json) != Orbwire::BodyError::kNone) {
            res.status = 400;
            return;
        }
    } else {
        json = req.body;
    }
    Value* envelope = Value::Create();
    if (!envelope->Parse(json) || !envelope->IsObject()) {
        envelope->Release();
        res.status = 400;
        return;
    }
    // The clone lets "service" be added for the log while the envelope stays as it was sent.
    // Logging comes before answering, so calls that end in an error are logged too, but bodies
    // refused with 400 are not.
    Value* logged = envelope->Clone();
    logged->GetMemberByString("service")->SetAsString(service.c_str());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(logged->ToJson());
    }
    logged->Release();

    Value* methodValue = envelope->GetMemberByString("method");
    // A missing or non-string method becomes an empty text and goes through the same dispatch as
    // other names.
    const std::string method = methodValue->IsString() ? methodValue->AsString("") : "";
    Value* reply = Value::Create();
    std::string error;
    reply->GetMemberByString("error");  // first in the reply, null on success
    Value* result = reply->GetMemberByString("result");
    Value* params = envelope->GetMemberByString("params");
    // Read once, so that the account and catalogue calls of this request work with the same
    // second.
    const int64_t now = Now();
    std::string scriptedError;
    // A scripted error is taken first and ends the callback, so the account call does not run and
    // makes no change. Otherwise the result tells whether the account rules handled the call;
    // false passes it on to the other services.
    const bool accountCall = state_.Modify([&](Value& s) {
        if (TakeNextError(s, scriptedError)) return true;
        return AnswerAccountCall(s, service, method, *params, *reply, now);
    });
    if (!scriptedError.empty()) {
        Value* e = reply->GetMemberByString("error");
        e->AppendString("x");
        e->AppendString(scriptedError.c_str());
    } else if (accountCall) {
        // A sync also offers the static folder's set when it is newer than the device's.
        Value* offer = result->IsObject() ? result->GetMemberByString("staticData") : nullptr;
        // Only a null staticData is filled, so a set the account answer already supplied is kept.
        if (service == "game" && method == "sync" && offer != nullptr && offer->IsNull()) {
            // The sync request object is the fourth parameter, and its "staticData" text is the
            // hash of the set the device has.
            Value* request = params->GetMemberCount() > 3 ? params->GetMemberAt(3) : nullptr;
            const Value* deviceHash = request != nullptr ? request->FindMember("staticData") : nullptr;
            if (!OfferStaticData(
                    options_.stateFolder, port_,
                    deviceHash != nullptr && deviceHash->IsString() ? deviceHash->AsString("") : "", *offer))
                offer->SetAsValue(nullptr);
        }
    } else if (IsCatalogueService(service)) {
        const bool answered = state_.Modify([&](Value& s) {
            return AnswerCatalogueCall(s, service, method, *params, *reply, error, port_,
                                       static_cast<uint32_t>(now));
        });
        if (!answered) {
            // An error is a pair of code and text, for example [1, "unknown method"].
            Value* e = reply->GetMemberByString("error");
            e->AppendInt(1);
            e->AppendString(error.c_str());
        }
    } else if (!Answer(service, method, *params, *result, error)) {
        Value* e = reply->GetMemberByString("error");
        e->AppendInt(1);
        e->AppendString(error.c_str());
    }
    // Taken only after the call has run, so a scripted failure such as "http-500" or "no-answer"
    // leaves the state changed although the client sees no proper reply. Requests refused with 400
    // above do not use the scripted reply up.
    const ScriptedReply mode = TakeScriptedReply(service, method);
    if (mode == ScriptedReply::kNoErrorMember) reply->RemoveMemberByString("error");
    if (mode == ScriptedReply::kNoResultId) {
        Value* answered = reply->GetMemberByString("result");
        if (answered->IsObject()) answered->RemoveMemberByString("id");
    }
    WriteReply(reply->ToJson(), mode, res);
    // result, params and the error values point into these two trees, so both are released last.
    reply->Release();
    envelope->Release();
}

bool Server::Answer(const std::string& service, const std::string& method, Value& params, Value& result,
                    std::string& error) {
    // Answers the number a control command stored under "updateState", or 0 when none is there.
    if (service == "game" && method == "update") {
        return state_.Read([&](Value& s) {
            result.SetAsInt(s.GetMemberByString("updateState")->AsInt(0));
            return true;
        });
    }
    if (service == "leagues") {
        const uint32_t now = static_cast<uint32_t>(Now());
        return state_.Modify([&](Value& s) { return AnswerLeagues(s, method, params, result, error, now); });
    }
    if (service == "cloudObject") {
        const uint32_t now = static_cast<uint32_t>(Now());
        return state_.Modify(
            [&](Value& s) { return AnswerCloudObject(s, method, params, result, error, now); });
    }
    // Takes the store itself rather than a state value, because AnswerFriends does its own Read.
    if (service == "friends") return AnswerFriends(state_, port_, method, params, result, error);
    error = "unknown service";
    return false;
}

void Server::WriteReply(const std::string& json, ScriptedReply mode, httplib::Response& res) {
    std::string body;
    // Modes that replace the body or its format return from here. The others go on to the packing
    // below, including kNoErrorMember and kNoResultId, whose change was made before the JSON text
    // was written.
    switch (mode) {
        case ScriptedReply::kPlainJson:
            res.set_content(json, kJsonType);
            return;
        case ScriptedReply::kBadJson:
            res.set_content("{\"error\":nul", kJsonType);
            return;
        case ScriptedReply::kHttp500:
            res.status = 500;
            res.set_content(json, kJsonType);
            return;
        case ScriptedReply::kNoAnswer: {
            std::unique_lock<std::mutex> lock(mutex_);
            // Waiting gives mutex_ up, so other requests go on meanwhile. The hold ends after 60
            // seconds or at once when Stop sets the flag.
            stopped_.wait_for(lock, kNoAnswerHold, [this] { return stopping_; });
            res.status = 500;
            return;
        }
        case ScriptedReply::kSevenBytes:
            res.set_content(std::string("\x01\x02\x03\x04\x05\x06\x07", 7), Orbwire::kEnvelopeContentType);
            return;
        default:
            break;
    }
    // Damage is done to the packed bytes before encryption, so the client can still decrypt the
    // body and meets the fault only in the header or the zlib data.
    std::string packed;
    Orbwire::PackBody(json, packed);
    // The packed size includes the header, so the claimed length is too large by exactly
    // kBodyHeaderSize.
    if (mode == ScriptedReply::kCompressedTooLong) PutU32(packed, 0, static_cast<uint32_t>(packed.size()));
    // 0xFFFFFFF0 is 16 less than 4 GiB, a length no such body can inflate to here.
    if (mode == ScriptedReply::kHugeJsonLength) PutU32(packed, 4, 0xFFFFFFF0u);
    // The header keeps its true lengths and each byte after it changes. A zlib stream starting
    // with 0x78 then starts with 0x22, which names no valid compression method.
    if (mode == ScriptedReply::kBadZlib)
        for (size_t i = Orbwire::kBodyHeaderSize; i < packed.size(); ++i)
            packed[i] = static_cast<char>(packed[i] ^ 0x5A);
    body = options_.messageCipher.EncryptToString(packed.data(), packed.size());
    // HTTP media types ignore case, so a client should accept the capitals as the same type.
    res.set_content(body, mode == ScriptedReply::kUpperContentType ? "APPLICATION/X-ORBWIRE"
                                                                   : Orbwire::kEnvelopeContentType);
}

// Applies the members of a command in the fixed order below, whatever their order in the JSON. An
// unknown member is not an error by itself.
void Server::HandleControl(const httplib::Request& req, httplib::Response& res) {
    if (!options_.testControls) {
        res.status = 404;
        return;
    }
    Value* command = Value::Create();
    if (!command->Parse(req.body) || !command->IsObject()) {
        command->Release();
        res.status = 400;
        return;
    }
    Value* answer = Value::Create();
    answer->GetMemberByString("ok")->SetAsBool(true);
    if (const Value* clock = command->FindMember("clock")) {
        state_.Modify([&](Value& s) { s.GetMemberByString("clock")->SetAsValue(clock); });
    }
    if (const Value* objects = command->FindMember("cloudObjects");
        objects != nullptr && objects->IsObject()) {
        state_.Modify([&](Value& s) { s.GetMemberByString("cloudObjects")->SetAsValue(objects); });
    }
    if (const Value* all = command->FindMember("cloudObjectsAnswerAll"); all != nullptr) {
        state_.Modify([&](Value& s) { s.GetMemberByString("cloudObjectsAnswerAll")->SetAsValue(all); });
    }
    // Comes after the setters above, so one command can set the cloud objects and read them back.
    if (command->FindMember("readCloudObjects") != nullptr) {
        state_.Read([&](Value& s) {
            answer->GetMemberByString("cloudObjects")->SetAsValue(s.FindMember("cloudObjects"));
        });
    }
    if (const Value* update = command->FindMember("updateState")) {
        state_.Modify([&](Value& s) { s.GetMemberByString("updateState")->SetAsValue(update); });
    }
    if (const Value* next = command->FindMember("next"); next != nullptr && next->IsString()) {
        ScriptedReply mode;
        // An unknown name only turns "ok" to false; the rest of the command is still carried out.
        if (ParseScriptedReply(next->AsString(""), mode)) {
            const Value* forCall = command->FindMember("nextFor");
            // Both fields change under one lock, so a request cannot pair the new mode with the
            // old call name. Without "nextFor" the name is cleared and the next call of any kind
            // takes the reply.
            std::lock_guard<std::mutex> lock(mutex_);
            next_ = mode;
            nextFor_ = forCall != nullptr && forCall->IsString() ? forCall->AsString("") : "";
        } else {
            answer->GetMemberByString("ok")->SetAsBool(false);
        }
    }
    if (const Value* utc = command->FindMember("utcText"); utc != nullptr && utc->IsString()) {
        std::lock_guard<std::mutex> lock(mutex_);
        nextUtcText_ = utc->AsString("");
    }
    // Runs for every command, whether or not it holds anything about accounts.
    state_.Modify([&](Value& s) { ApplyAccountControls(s, *command, *answer); });
    // Catalogue state: set when given, read back with "read<Name>".
    for (const char* name : {"leaderboards", "matches", "news"}) {
        if (const Value* given = command->FindMember(name))
            state_.Modify([&](Value& s) { s.GetMemberByString(name)->SetAsValue(given); });
    }
    if (const Value* read = command->FindMember("readState"); read != nullptr && read->IsString()) {
        state_.Read([&](Value& s) {
            answer->GetMemberByString("state")->SetAsValue(s.FindMember(read->AsString("")));
        });
    }
    // Stored after "readState" has been answered, so reading the new friends back takes a second
    // command.
    if (const Value* friends = command->FindMember("friends")) {
        state_.Modify([&](Value& s) { s.GetMemberByString("friends")->SetAsValue(friends); });
    }
    // Tries the offer a sync would make to a device with this hash, without a sync call; null
    // means nothing to offer.
    if (const Value* hash = command->FindMember("staticOffer"); hash != nullptr && hash->IsString()) {
        if (!OfferStaticData(options_.stateFolder, port_, hash->AsString(""),
                             *answer->GetMemberByString("staticData")))
            answer->GetMemberByString("staticData")->SetAsValue(nullptr);
    }
    if (command->FindMember("log") != nullptr) {
        Value* log = answer->GetMemberByString("log");
        log->Parse("[]");
        std::lock_guard<std::mutex> lock(mutex_);
        // Reading does not clear the log, so each command that asks gets all calls since the
        // server was made. Control commands are not in it.
        for (const std::string& entry : log_) {
            // An index equal to the current count adds an element at the end. Each text is parsed
            // so that the answer holds objects rather than quoted JSON.
            Value* v = log->GetMemberByInt(log->GetMemberCount());
            v->Parse(entry);
        }
    }
    res.set_content(answer->ToJson(), kJsonType);
    answer->Release();
    command->Release();
}

}  // namespace OrbwireStandin
