/*
 * Builds the account requests for the "auth" service, sends them and turns the replies into a
 * request state and an updated user record. A factory method of Auth fills an AuthRequest, the
 * caller calls Send, and OnReply applies the login, sets the state and then tells Auth's
 * listeners. A login made with a user first runs that user's synchronisation and goes out when its
 * end is reported. Auth lists a request from Send until PurgeFinished finds it finished.
 */
#include "OrbwireAPI/Public/Auth.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/User.h"

namespace Orbwire {

namespace {

const char* MethodOf(AuthKind kind) {
    switch (kind) {
        case AuthKind::kGuest:
            return "guest";
        case AuthKind::kLogin:
            return "login";
        case AuthKind::kLogout:
            return "logout";
        case AuthKind::kForgotPassword:
            return "sendForgotPasswordEmail";
    }
    return "";
}

// Sends a user's login when the user reports the end of a synchronisation,
// so that the service sees the guest's data before the account changes.
class DeferredLogin : public IUserListener {
public:
    DeferredLogin(AuthRequest* request, const Value& params) : request_(request) {
        // Send may return before the report comes and its params is a local there, so the
        // parameters are kept in a member.
        params_.SetAsValue(&params);
    }

    void OnSync(IUser* notifier, int32_t, const char*) override {
        // Send's own reference may be gone by now, so leaving the listener list can release the
        // last one; self keeps the members usable until the end.
        RefPtr<DeferredLogin> self(this);
        notifier->RemoveListener(this);
        if (!request_) return;
        RefPtr<AuthRequest> request = request_;
        // Emptied before the login goes out, so a further report finds no request and sends
        // nothing. The unnamed arguments are ignored: the login goes out whatever they say.
        request_.Reset();
        request->Transmit(params_);
    }

private:
    RefPtr<AuthRequest> request_;
    Value params_;
};

}  // namespace

AuthRequest::AuthRequest(Client* client, Auth* auth, AuthKind kind)
    : client_(client), auth_(auth), kind_(kind) {}

AuthRequest::~AuthRequest() {
    if (reply_ != nullptr) reply_->Release();
}

void AuthRequest::SetParam(const char* name, const char* value) {
    // A null value leaves the parameter out of the request, so callers can pass null for optional
    // ones such as lastToken.
    if (name == nullptr || value == nullptr) return;
    params_[name] = value;
}

// The text belongs to the stored parameter: it must not be kept past a SetParam of the same name
// or the end of the request.
const char* AuthRequest::GetParam(const char* name) const {
    if (name == nullptr) return nullptr;
    auto it = params_.find(name);
    return it != params_.end() ? it->second.c_str() : nullptr;
}

const char* AuthRequest::GetReplyText(const char* name) const {
    if (reply_ == nullptr || name == nullptr) return nullptr;
    const Value* v = reply_->FindMember(name);
    // The cast selects the overload that takes a length pointer; a bare nullptr would not say
    // which AsString is meant.
    return v != nullptr && v->IsString() ? v->AsString(static_cast<size_t*>(nullptr)) : nullptr;
}

void AuthRequest::SetUser(User* user) {
    if (user != nullptr) user_ = user;
}

void AuthRequest::BuildParams(Value& params) const {
    params.Parse("{}");
    for (const auto& [name, value] : params_) params.GetMemberByString(name)->SetAsString(value.c_str());
    // Written last, so it replaces a parameter of the same name.
    params.GetMemberByString("productBuildId")->SetAsString(client_->GetBuildId().c_str());
}

void AuthRequest::Send() {
    // A request goes out once; later calls do nothing, even after a failure.
    if (state_ != AuthState::kCreated) return;
    state_ = AuthState::kSent;
    // Listed before anything is transmitted, so Auth already knows the request if the reply comes
    // at once.
    auth_->OnSent(this);
    Value params;
    BuildParams(params);
    // The factories set "method" for logins alone. Guest(user) therefore transmits at once, while
    // LoginWithEmail(user, ...) waits for the synchronisation.
    if (!user_ || params_.count("method") == 0) {
        Transmit(params);
        return;
    }
    // The login waits for the user's synchronisation report. Listening
    // before the synchronisation starts counts a report that comes at once
    // (no connection, not signed in, one already on its way), which would
    // otherwise leave the login unsent.
    RefPtr<DeferredLogin> sender = new DeferredLogin(this, params);
    user_->AddListener(sender.Get());
    user_->Sync();
}

void AuthRequest::Transmit(const Value& params) {
    Request request("auth", MethodOf(kind_));
    request.GetParams().AppendValue(&params);
    request.Send(client_, this, &AuthRequest::OnReply, 0);
}

// Without a "sync" object holding a string id and token, no user record is touched, yet OnReply
// still counts the request as succeeded.
void AuthRequest::ApplyLogin(Value* result) {
    const Value* sync = result->IsObject() ? result->FindMember("sync") : nullptr;
    if (sync == nullptr || !sync->IsObject()) return;
    const Value* idValue = sync->FindMember("id");
    const Value* tokenValue = sync->FindMember("token");
    if (idValue == nullptr || !idValue->IsString() || tokenValue == nullptr || !tokenValue->IsString())
        return;
    const std::string id = idValue->AsString("");
    const std::string token = tokenValue->AsString("");

    // The request's own record when it is that account's; else the record
    // the device keeps for the account; else a new record bound to it.
    RefPtr<User> user;
    // Null when there is no user or it has no account yet. If the user is bound to "7" and the
    // reply names "42", user_ is passed over and the record for "42" is looked up or made.
    const char* own = user_ ? user_->GetOrbwireID() : nullptr;
    if (own != nullptr && id == own) user = user_;
    if (!user) user = RefPtr<User>::Adopt(client_->FindUser(id.c_str()));
    // A new guest's record, not yet bound, takes the account the device does
    // not know: a second record made for it would hold the same account as
    // the one its caller binds, and a later look-up may pick either, leaving
    // the game's unsent changes on the other.
    if (!user && user_ && own == nullptr && kind_ == AuthKind::kGuest &&
        user_->SetAuthentication(token.c_str(), id.c_str(), false))
        user = user_;
    if (!user) {
        user = RefPtr<User>::Adopt(client_->CreateUser());
        user->SetAuthentication(token.c_str(), id.c_str(), false);
    }
    // ApplySyncReply takes an error and a result; the null value stands for no error.
    Value* null = result->GetNull();
    user->ApplySyncReply(null, const_cast<Value*>(sync));
}

void AuthRequest::OnReply(Request& request, Value* error, Value* result) {
    // The state is final before the listeners run, so one of them may call PurgeFinished and drop
    // Auth's entry; keep holds the request until the notification is over.
    RefPtr<AuthRequest> keep(this);
    if (error->IsNull()) {
        const Value* doMerge = request.GetReplyMember("doMerge");
        doMerge_ = doMerge != nullptr && doMerge->AsBool(false);
        // Done before the state changes and the listeners are told, so they find the user record
        // already updated.
        ApplyLogin(result);
        if (reply_ != nullptr) reply_->Release();
        reply_ = result->Clone();
        state_ = AuthState::kSucceeded;
    } else {
        // A failure also gets a reply object, so that GetReplyText("error") can return the
        // message.
        if (reply_ == nullptr) reply_ = Value::Create();
        if (!reply_->IsObject()) reply_->Parse("{}");
        // The message is the second element: [3, "wrong password"] gives "wrong password". An
        // error of another shape fails the request without adding a text.
        const Value* text = error->IsArray() && error->GetMemberCount() > 1 ? error->GetMemberAt(1) : nullptr;
        if (text != nullptr && text->IsString()) reply_->GetMemberByString("error")->SetAsValue(text);
        state_ = AuthState::kFailed;
    }
    auth_->NotifyFinished(this);
}

Auth::Auth(Client* client) : client_(client) {}

void Auth::OnSent(AuthRequest* request) {
    requests_.emplace_back(request);
}

void Auth::NotifyFinished(AuthRequest* request) {
    listeners_.Notify([&](IAuthListener* l) { l->OnAuthFinished(request); });
}

// Removes finished requests by moving the last entry into the gap, so order is not kept. The index
// stays put because the moved entry is still unchecked: with A sent, B finished, C sent, C moves
// to index 1 and is examined next.
void Auth::PurgeFinished() {
    for (size_t i = 0; i < requests_.size();) {
        if (requests_[i]->GetState() == AuthState::kSent) {
            ++i;
            continue;
        }
        requests_[i] = std::move(requests_.back());
        requests_.pop_back();
    }
}

AuthRequest* Auth::Make(AuthKind kind, User* user) {
    auto* request = new AuthRequest(client_, this, kind);
    // This reference is the caller's, who must release it. The request is still unsent.
    request->AddRef();
    request->SetUser(user);
    request->SetParam("deviceId", client_->GetDeviceId());
    return request;
}

AuthRequest* Auth::Guest(User* user) {
    return Make(AuthKind::kGuest, user);
}

AuthRequest* Auth::LoginWithEmail(User* user, const char* email, const char* password,
                                  const char* lastToken) {
    AuthRequest* r = Make(AuthKind::kLogin, user);
    // Besides telling the service the kind of login, this parameter makes Send wait for the user's
    // synchronisation.
    r->SetParam("method", "email");
    r->SetParam("email", email);
    r->SetParam("password", password);
    r->SetParam("lastToken", lastToken);
    return r;
}

AuthRequest* Auth::LoginWithFacebook(User* user, const char* fbauth, const char* expiresIn,
                                     const char* lastToken) {
    AuthRequest* r = Make(AuthKind::kLogin, user);
    r->SetParam("method", "facebook");
    r->SetParam("fbauth", fbauth);
    r->SetParam("expires_in", expiresIn);
    r->SetParam("lastToken", lastToken);
    return r;
}

AuthRequest* Auth::LoginWithOAuth(User* user, const char* service, const char* accessToken,
                                  const char* refreshToken, const char* expiresIn, const char* lastToken) {
    AuthRequest* r = Make(AuthKind::kLogin, user);
    r->SetParam("method", "oauth");
    r->SetParam("service", service);
    r->SetParam("access_token", accessToken);
    r->SetParam("refresh_token", refreshToken);
    r->SetParam("expires_in", expiresIn);
    r->SetParam("lastToken", lastToken);
    return r;
}

AuthRequest* Auth::Logout(const char* token) {
    // No user is attached, so Send transmits without a synchronisation.
    AuthRequest* r = Make(AuthKind::kLogout, nullptr);
    r->SetParam("token", token);
    return r;
}

AuthRequest* Auth::SendForgotPasswordEmail(const char* email) {
    AuthRequest* r = Make(AuthKind::kForgotPassword, nullptr);
    r->SetParam("email", email);
    return r;
}

}  // namespace Orbwire
