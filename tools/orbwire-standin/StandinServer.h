// The local stand-in for the online service: the client's real wire (HTTP
// POST, envelope, zlib, AES) on 127.0.0.1, with minimal server rules. It is
// a development and test double, not a production server.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/crypto/Aes.h"
#include "tools/orbwire-standin/StateStore.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace OrbwireStandin {

struct Options {
    std::string stateFolder;  // empty: nothing kept
    Gantry::AesCbcCipher messageCipher;
    bool testControls = false;
};

// Replies the control route can script for the next request.
enum class ScriptedReply {
    kNone,
    kPlainJson,          // plain JSON text, not the envelope
    kUpperContentType,   // the envelope, content type in capitals
    kSevenBytes,         // a 7-byte body
    kCompressedTooLong,  // header: more compressed bytes than the body holds
    kHugeJsonLength,     // header: JSON length near 4 GiB
    kBadZlib,
    kBadJson,
    kHttp500,
    kNoErrorMember,  // {"result": ...} only
    kNoAnswer,       // holds the request until the client gives up
    kNoResultId,     // the reply's result without its "id"
};

bool ParseScriptedReply(const std::string& name, ScriptedReply& out);

class Server {
public:
    explicit Server(Options options);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    // Binds 127.0.0.1 (port 0: any free port) and serves on a thread of its
    // own; the bound port, or -1.
    int Start(int port);
    void Stop();

private:
    void HandleService(const std::string& service, const httplib::Request& req, httplib::Response& res);
    void HandleUtc(httplib::Response& res);
    void HandleStatic(const std::string& name, httplib::Response& res);
    void HandlePicture(const std::string& name, httplib::Response& res);
    void HandleControl(const httplib::Request& req, httplib::Response& res);
    // The method's result, or false with an error text.
    bool Answer(const std::string& service, const std::string& method, Orbwire::Value& params,
                Orbwire::Value& result, std::string& error);
    void WriteReply(const std::string& json, ScriptedReply mode, httplib::Response& res);
    // The scripted reply when it is for this call (any call, unless one was named).
    ScriptedReply TakeScriptedReply(const std::string& service, const std::string& method);
    int64_t Now();

    Options options_;
    StateStore state_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    ScriptedReply next_ = ScriptedReply::kNone;
    std::string nextFor_;           // "service/method" the scripted reply waits for; empty: the next call
    std::vector<std::string> log_;  // decoded requests, JSON texts
    std::string nextUtcText_;       // the next "utc" answer, when scripted
    int port_ = 0;
};

}  // namespace OrbwireStandin
