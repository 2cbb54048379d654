// The door to the service "auth": guest accounts, logins by e-mail, Facebook
// or another OAuth service, logout and the forgotten-password e-mail. Each
// call is a request object that the caller fills, sends and reads back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Auth;
class AuthRequest;
class Client;
class Request;
class User;

enum class AuthKind : int32_t { kGuest = 0, kLogin = 1, kLogout = 2, kForgotPassword = 3 };
enum class AuthState : int32_t { kCreated = 0, kSent = 1, kSucceeded = 2, kFailed = 3 };

class IAuthListener : public RefCounted {
public:
    virtual void OnAuthFinished(AuthRequest* request) = 0;
};

class AuthRequest : public RefCounted {
public:
    AuthRequest(Client* client, Auth* auth, AuthKind kind);

    virtual uint32_t GetTag() const { return tag_; }
    virtual void SetTag(uint32_t tag) { tag_ = tag; }
    virtual AuthState GetState() const { return state_; }
    virtual AuthKind GetKind() const { return kind_; }
    // A null value is ignored.
    virtual void SetParam(const char* name, const char* value);
    virtual const char* GetParam(const char* name) const;
    // The reply's member when it is text, else null.
    virtual const char* GetReplyText(const char* name) const;
    virtual bool GetDoMerge() const { return doMerge_; }
    // Sends once; later calls do nothing.
    virtual void Send();
    virtual void SetUser(User* user);

    User* GetUser() const { return user_.Get(); }
    // The parameter object as sent: names in byte order, then "productBuildId".
    void BuildParams(Value& params) const;
    // Sends the built parameters as this request's call.
    void Transmit(const Value& params);

private:
    ~AuthRequest() override;
    void OnReply(Request& request, Value* error, Value* result);
    void ApplyLogin(Value* result);

    Client* client_;
    Auth* auth_;
    uint32_t tag_ = 0;
    AuthKind kind_;
    AuthState state_ = AuthState::kCreated;
    std::map<std::string, std::string> params_;
    Value* reply_ = nullptr;
    RefPtr<User> user_;
    bool doMerge_ = false;
};

class Auth : public RefCounted {
public:
    explicit Auth(Client* client);

    virtual void Initialise() {}
    virtual void AddListener(IAuthListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IAuthListener* l) { listeners_.Remove(l); }
    // Releases every request that is not on its way.
    virtual void PurgeFinished();
    // Each returns a new request with one reference for the caller; nothing
    // goes out before Send.
    virtual AuthRequest* Guest(User* user);
    virtual AuthRequest* LoginWithEmail(User* user, const char* email, const char* password,
                                        const char* lastToken);
    virtual AuthRequest* LoginWithFacebook(User* user, const char* fbauth, const char* expiresIn,
                                           const char* lastToken);
    virtual AuthRequest* LoginWithOAuth(User* user, const char* service, const char* accessToken,
                                        const char* refreshToken, const char* expiresIn,
                                        const char* lastToken);
    virtual AuthRequest* Logout(const char* token);
    virtual AuthRequest* SendForgotPasswordEmail(const char* email);

    void OnSent(AuthRequest* request);
    void NotifyFinished(AuthRequest* request);
    size_t GetRequestCount() const { return requests_.size(); }

private:
    ~Auth() override = default;
    AuthRequest* Make(AuthKind kind, User* user);

    Client* client_;
    ListenerSet<IAuthListener> listeners_;
    std::vector<RefPtr<AuthRequest>> requests_;
};

}  // namespace Orbwire
