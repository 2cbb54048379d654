// The account requests of a user (service "user") and their replies.
#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

// A copy of the result's member (null when absent or the result is no object).
void CopyMember(Value* to, Value* result, const char* name) {
    // Going through a null pointer lets SetAsValue do the clearing: a reply that leaves the member
    // out overwrites the old profile value with null instead of keeping it.
    const Value* v = result->IsObject() ? result->FindMember(name) : nullptr;
    to->SetAsValue(v);
}

}  // namespace

// Drops the stored token when the service no longer accepts it. The match is on the exact error
// text, so another failure keeps the user signed in. An error that is missing or is not an array
// is ignored.
void User::ClearTokenOnAuthError(const Value* error) {
    if (error == nullptr || !error->IsArray()) return;
    const std::string message = ReplyErrorText(error);
    if (message == "invalid token" || message == "user not found") ClearAuthToken();
}

// Starts a request whose parameters are positional: token, device id, the method's own arguments,
// then the build id. For changeEmail the finished array is [token, device id, email, build id].
// Nothing is sent here; the caller appends its arguments and hands the request to
// SendAccountRequest.
Request User::BeginAccountRequest(const char* method) {
    Request request("user", method);
    request.GetParams().AppendString(Text(GetAuthToken()));
    request.GetParams().AppendString(client_->GetDeviceId());
    return request;
}

// Closes the parameter list and sends it. The build id must come last, so a caller appends all of
// its own arguments before this call; one added later would sit in the wrong position.
void User::SendAccountRequest(Request& request, void (User::*handler)(Request&, Value*, Value*)) {
    request.GetParams().AppendString(client_->GetBuildId().c_str());
    request.Send(client_, this, handler, 0);
}

// Turns a reply's error into one listener notification and returns whether the request succeeded.
// Reply handlers call it last, after they have updated the profile, so a listener that reads the
// profile sees the new values.
bool User::ReportAccountReply(Value* error,
                              void (IUserListener::*notification)(IUser*, int32_t, const char*)) {
    if (error->IsNull()) {
        listeners_.Notify([&](IUserListener* l) {
            (l->*notification)(this, static_cast<int32_t>(UserResultCode::kDone), nullptr);
        });
        return true;
    }
    // The text lives in this local for the length of the notification only, so a listener that
    // wants to keep the message has to copy it.
    const std::string message = ReplyErrorText(error);
    listeners_.Notify([&](IUserListener* l) {
        (l->*notification)(this, static_cast<int32_t>(UserResultCode::kFailed), message.c_str());
    });
    // The token goes after the listeners have heard of the failure, so during the notification
    // this call has not yet cleared it.
    ClearTokenOnAuthError(error);
    return false;
}

void User::ChangeEmail(const char* email) {
    Request r = BeginAccountRequest("changeEmail");
    r.GetParams().AppendString(Text(email));
    SendAccountRequest(r, &User::OnChangeEmailReply);
}

// Both texts are sent in the order given, between the device id and the build id. Nothing of them
// is kept here, and the reply handler leaves the profile alone.
void User::ChangePassword(const char* first, const char* second) {
    Request r = BeginAccountRequest("changePassword");
    r.GetParams().AppendString(Text(first));
    r.GetParams().AppendString(Text(second));
    SendAccountRequest(r, &User::OnChangePasswordReply);
}

void User::ChangeDisplayName(const char* name) {
    Request r = BeginAccountRequest("changeDisplayName");
    r.GetParams().AppendString(Text(name));
    SendAccountRequest(r, &User::OnChangeDisplayNameReply);
}

// The flags travel as booleans, not as text, in the order of the arguments.
void User::ChangeEmailSubscriptions(bool first, bool second) {
    Request r = BeginAccountRequest("changeEmailSubscriptions");
    r.GetParams().AppendBool(first);
    r.GetParams().AppendBool(second);
    SendAccountRequest(r, &User::OnChangeEmailSubscriptionsReply);
}

// Sends eight parameters in all: token, device id, three texts, two booleans and the build id.
// Swapping any two appends changes what the service reads at those positions.
void User::Register(const char* first, const char* second, const char* third, bool fourth, bool fifth) {
    Request r = BeginAccountRequest("register");
    r.GetParams().AppendString(Text(first));
    r.GetParams().AppendString(Text(second));
    r.GetParams().AppendString(Text(third));
    r.GetParams().AppendBool(fourth);
    r.GetParams().AppendBool(fifth);
    SendAccountRequest(r, &User::OnRegisterReply);
}

// The expiry is passed on as the text it came in; it is not parsed or checked here.
void User::LinkFacebook(const char* fbauth, const char* expiresIn) {
    Request r = BeginAccountRequest("linkFacebook");
    r.GetParams().AppendString(Text(fbauth));
    r.GetParams().AppendString(Text(expiresIn));
    SendAccountRequest(r, &User::OnLinkFacebookReply);
}

// The service named here is only sent. Which account gets marked as linked is decided in
// OnLinkOAuthReply from the service named in the reply.
void User::LinkOAuth(const char* service, const char* accessToken, const char* refreshToken,
                     const char* expiresIn) {
    Request r = BeginAccountRequest("linkOAuth");
    r.GetParams().AppendString(Text(service));
    r.GetParams().AppendString(Text(accessToken));
    r.GetParams().AppendString(Text(refreshToken));
    r.GetParams().AppendString(Text(expiresIn));
    SendAccountRequest(r, &User::OnLinkOAuthReply);
}

// Takes the same arguments in the same order as LinkOAuth, but its reply removes an expired-token
// mark instead of adding a linked account.
void User::RenewToken(const char* service, const char* accessToken, const char* refreshToken,
                      const char* expiresIn) {
    Request r = BeginAccountRequest("renewToken");
    r.GetParams().AppendString(Text(service));
    r.GetParams().AppendString(Text(accessToken));
    r.GetParams().AppendString(Text(refreshToken));
    r.GetParams().AppendString(Text(expiresIn));
    SendAccountRequest(r, &User::OnRenewTokenReply);
}

// Each reply changes the profile in memory before the listeners hear of it;
// the file is saved by the next save of the profile.
void User::OnChangeEmailReply(Request&, Value* error, Value* result) {
    // The result itself is the new email, not an object that holds it, so it is copied whole. On
    // an error the old value stays.
    if (error->IsNull()) GetProfile()->GetMemberByString("email")->SetAsValue(result);
    ReportAccountReply(error, &IUserListener::OnChangeEmail);
}

void User::OnChangePasswordReply(Request&, Value* error, Value*) {
    ReportAccountReply(error, &IUserListener::OnChangePassword);
}

void User::OnChangeDisplayNameReply(Request&, Value* error, Value* result) {
    if (error->IsNull()) GetProfile()->GetMemberByString("displayName")->SetAsValue(result);
    ReportAccountReply(error, &IUserListener::OnChangeDisplayName);
}

void User::OnChangeEmailSubscriptionsReply(Request&, Value* error, Value* result) {
    if (error->IsNull()) GetProfile()->GetMemberByString("emailSubscriptions")->SetAsValue(result);
    ReportAccountReply(error, &IUserListener::OnChangeEmailSubscriptions);
}

// Merges a successful registration into the profile member by member, so that entries not named
// here survive. The reply supplies the email, display name and subscriptions; membership and the
// linked account are set locally.
void User::OnRegisterReply(Request&, Value* error, Value* result) {
    if (error->IsNull()) {
        Value* profile = GetProfile();
        CopyMember(profile->GetMemberByString("email"), result, "email");
        CopyMember(profile->GetMemberByString("displayName"), result, "displayName");
        profile->GetMemberByString("isMember")->SetAsBool(true);
        CopyMember(profile->GetMemberByString("emailSubscriptions"), result, "emailSubscriptions");
        // GetMemberByString creates what is missing, so this works on a profile without linked
        // accounts too. With {"facebook":1} present the result is {"facebook":1,"orbwire":1}.
        profile->GetMemberByString("linkedAccounts")->GetMemberByString("orbwire")->SetAsInt(1);
    }
    ReportAccountReply(error, &IUserListener::OnRegister);
}

// Unlike a registration, linking takes only the display name from the reply; the profile's email
// and subscriptions are not touched.
void User::OnLinkFacebookReply(Request&, Value* error, Value* result) {
    if (error->IsNull()) {
        Value* profile = GetProfile();
        CopyMember(profile->GetMemberByString("displayName"), result, "displayName");
        profile->GetMemberByString("isMember")->SetAsBool(true);
        profile->GetMemberByString("linkedAccounts")->GetMemberByString("facebook")->SetAsInt(1);
    }
    ReportAccountReply(error, &IUserListener::OnLinkFacebook);
}

void User::OnLinkOAuthReply(Request&, Value* error, Value* result) {
    if (error->IsNull()) {
        Value* profile = GetProfile();
        CopyMember(profile->GetMemberByString("displayName"), result, "displayName");
        profile->GetMemberByString("isMember")->SetAsBool(true);
        const Value* service = result->IsObject() ? result->FindMember("service") : nullptr;
        // Copied into a string of its own because AsString may answer with a buffer that the next
        // number conversion overwrites.
        const std::string name = service != nullptr ? service->AsString("") : "";
        profile->GetMemberByString("linkedAccounts")->GetMemberByString(name)->SetAsInt(1);
    }
    ReportAccountReply(error, &IUserListener::OnLinkOAuth);
}

// The service named in the reply is no longer expired, so it leaves the set that the last
// synchronisation filled. Other services keep their marks, and a reply without a service string
// changes nothing but still reports success.
void User::OnRenewTokenReply(Request&, Value* error, Value* result) {
    if (error->IsNull() && result->IsObject()) {
        const Value* service = result->FindMember("service");
        if (service != nullptr && service->IsString()) expiredTokens_.erase(service->AsString(""));
    }
    ReportAccountReply(error, &IUserListener::OnRenewToken);
}

}  // namespace Orbwire
