/*
 * Runs sign-in and logout as state machines advanced by the modal operation's polls. A sign-in
 * goes from the platform's token to an auth request; success activates the account and may wait
 * for a merge, while failure tries to link the identity to the current user, whose answer comes
 * through the listener calls. Facebook and Google share the same functions, told apart by a Flow.
 * They also share one completion, one auth request and one merge, so a start has to find no
 * operation running before it touches them. Within a poll, Report comes first and kDone then frees
 * the operation.
 */
#include "providers/Provider_Owui/OwuiLoginService.h"

#include <pugixml.hpp>

#include "OrbwireAPI/Public/Auth.h"
#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "config/Deployment.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "engine/services/users/AccountMerge.h"
#include "engine/services/users/User.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Facebook/FacebookLogin.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"
#include "providers/Provider_Owui/GoogleLogin.h"
#include "providers/Provider_Owui/ICloudLoginRecord.h"
#include "providers/Provider_Owui/ModalAsyncOperation.h"

namespace {

// A plain pointer, since the object is reference counted: GetInstance takes one reference and
// DestroyInstance gives it back.
OwuiLoginService*& LoginServiceInstance() {
    static OwuiLoginService* instance = nullptr;
    return instance;
}

// A missing element or attribute gives an empty string, as pugixml's null nodes can still be asked
// for children and attributes.
std::string ConfigValue(pugi::xml_node root, const char* name) {
    pugi::xml_attribute value = root.child(name).attribute("value");
    return value ? value.value() : std::string();
}

// No user counts as not registered, so a sign-in may start and a logout is turned down.
bool IsRegistered(const Orbwire::RefPtr<Orbwire::IUser>& user) {
    return user && user->IsRegisteredUser();
}

}  // namespace

Orbwire::RefPtr<Orbwire::IUser> OwuiLoginService::CurrentOnlineUser() const {
    return accounts_ != nullptr ? accounts_->GetOnlineUser() : Orbwire::RefPtr<Orbwire::IUser>();
}

// The values are matched to Flow's fields by position, and the texts are all plain strings, so a
// swapped pair would still compile. running_ is compared with a flow's address, so pass these
// objects on by reference and not as copies.
const OwuiLoginService::Flow OwuiLoginService::kFacebookFlow = {
    false,
    kAsyncFacebookLogin,
    "facebook",
    OwuiText::kFacebookNotAuthorized,
    OwuiText::kLoginSuccessful,
    OwuiText::kFacebookRegisterError,
    OwuiText::kFacebookAlreadyLinked,
    OwuiText::kFacebookRegistered,
    OwuiText::kFacebookRegistrationFailed,
};

const OwuiLoginService::Flow OwuiLoginService::kGoogleFlow = {
    true,
    kAsyncGoogleLogin,
    "google",
    OwuiText::kGoogleNotAuthorized,
    OwuiText::kGoogleLoginSuccessful,
    OwuiText::kGoogleRegisterError,
    OwuiText::kGoogleAlreadyLinked,
    OwuiText::kGoogleRegistered,
    OwuiText::kGoogleRegistrationFailed,
};

OwuiLoginService& OwuiLoginService::GetInstance() {
    OwuiLoginService*& instance = LoginServiceInstance();
    if (instance == nullptr) {
        instance = new OwuiLoginService;
        instance->AddRef();
    }
    return *instance;
}

OwuiLoginService* OwuiLoginService::FindInstance() {
    return LoginServiceInstance();
}

void OwuiLoginService::DestroyInstance() {
    OwuiLoginService*& instance = LoginServiceInstance();
    OwuiLoginService* old = instance;
    // Cleared before the release, so a Facebook handler that fires during destruction finds no
    // service through FindInstance.
    instance = nullptr;
    if (old != nullptr) old->Release();
}

OwuiLoginService::OwuiLoginService() {
    std::string facebookAppId;
    std::string googleClientId;
    std::string googleScheme;
    // Without a config the ids stay empty unless the deployment sets them; the Google scheme comes
    // from the document alone.
    if (Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig()) {
        pugi::xml_node root = config->LoadProviderDocument(Provider_Orbwire::kName);
        facebookAppId = ConfigValue(root, kOwuiFacebookAppIdElement);
        googleClientId = ConfigValue(root, kOwuiGoogleClientIdElement);
        googleScheme = ConfigValue(root, kOwuiGoogleUrlSchemeElement);
    }
    // A deployment's settings take the place of the document's ids.
    if (const std::string id = Tunemoor::Config::Get("OWUI_FACEBOOK_APP_ID"); !id.empty()) facebookAppId = id;
    if (const std::string id = Tunemoor::Config::Get("OWUI_GOOGLE_CLIENT_ID"); !id.empty())
        googleClientId = id;
    // Without an app id there is no Facebook sign-in to open: the flow ends
    // at once as one the player did not authorise.
    facebookConfigured_ = !facebookAppId.empty();
    googleConfigured_ = !googleClientId.empty();
    facebookLogin_ = std::make_unique<Tunemoor::FacebookLogin>(facebookAppId);
    // The handler looks the service up instead of capturing this. FindInstance does not create a
    // service, and it gives null until the constructor has returned, so a sign-in announced that
    // early is dropped.
    facebookLogin_->SetUnrequestedSignInHandler([] {
        if (OwuiLoginService* service = FindInstance()) service->ResumeFacebookLogin();
    });
    googleLogin_ = std::make_unique<GoogleLogin>();
    googleLogin_->Initialise(googleClientId.c_str(), googleScheme.empty() ? nullptr : googleScheme.c_str());
}

OwuiLoginService::~OwuiLoginService() {
    ReleaseAuthRequest();
    facebookLogin_.reset();
    googleLogin_.reset();
    // The linking user may outlive the service, so the listener has to come off it here or the
    // user would call a destroyed object.
    StopLinking();
    merge_.reset();
}

void OwuiLoginService::ReleaseAuthRequest() {
    authRequest_.Reset();
}

void OwuiLoginService::StopLinking() {
    if (!linkingUser_) return;
    linkingUser_->RemoveListener(this);
    linkingUser_.Reset();
}

// The operation stays running until its poll answers done, after the report.
void OwuiLoginService::Report(bool success, const char* message, const char* detail) {
    // Cleared before the completion runs, so OnLinkResult and OnLoginTimedOut take the flow as
    // ended.
    running_ = nullptr;
    // Taken out first: the caller may start the next flow from its report.
    const Completion completion = completion_;
    completion_.Reset();
    completion(success ? Tunemoor::kLoginSucceeded : Tunemoor::kLoginFailed, Gantry::AsciiString(message),
               std::string(detail));
}

void OwuiLoginService::LoginWithFacebook(const Completion& completion, const MergeHandler& mergeHandler) {
    StartLogin(kFacebookFlow, completion, mergeHandler);
}

void OwuiLoginService::LoginWithGoogle(const Completion& completion, const MergeHandler& mergeHandler) {
    StartLogin(kGoogleFlow, completion, mergeHandler);
}

void OwuiLoginService::StartLogin(const Flow& flow, const Completion& completion,
                                  const MergeHandler& mergeHandler) {
    // Answered straight to the caller's delegate and not through Report, which would use up the
    // completion of an operation that may be running.
    if (IsRegistered(CurrentOnlineUser())) {
        completion(Tunemoor::kLoginFailed, Gantry::AsciiString(OwuiText::kUserAlreadyLoggedIn),
                   std::string());
        return;
    }
    // Begin comes before the members are set: a refused start must leave the running flow's
    // completion, merge handler and state alone.
    const bool started = ModalAsyncOperation::GetInstance().Begin(
        flow.operation,
        ModalAsyncOperation::PollDelegate(this, flow.google ? &OwuiLoginService::OnGoogleLoginPoll
                                                            : &OwuiLoginService::OnFacebookLoginPoll),
        ModalAsyncOperation::TimeoutDelegate(this, &OwuiLoginService::OnLoginTimedOut));
    if (!started) return;  // another sign-in or logout runs: nothing is reported
    completion_ = completion;
    mergeHandler_ = mergeHandler;
    running_ = &flow;
    // Set before the platform sign-in opens, because a finished flow leaves its last state behind,
    // for example kLinkReported, which the first poll would take as done.
    StateOf(flow) = kWaitingForPlatform;
    if (flow.google) {
        googleLogin_->Login();
    } else if (facebookConfigured_) {
        facebookLogin_->Login();
    }
}

bool OwuiLoginService::PlatformFinished(const Flow& flow) const {
    return flow.google ? googleLogin_->IsFinished() : facebookLogin_->IsFinished();
}

bool OwuiLoginService::PlatformHasToken(const Flow& flow) const {
    return flow.google ? googleLogin_->HasAccessToken() : facebookLogin_->HasAccessToken();
}

// Sends the auth request for the platform's token, together with the current online user and the
// primary user's stored token. The old request is dropped first, so an early return leaves
// authRequest_ null and the next poll reports kNoAuthToken instead of reading an old answer.
void OwuiLoginService::StartAuth(const Flow& flow) {
    ReleaseAuthRequest();
    Provider_Orbwire* orbwire = GetOrbwireProvider();
    Orbwire::Client* client = orbwire != nullptr ? orbwire->GetClient() : nullptr;
    if (client == nullptr) return;
    Gantry::User* primary = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    const char* lastToken = primary != nullptr ? primary->GetValue(Gantry::kUserValueAuthToken) : nullptr;
    // Held in a local so that the raw pointer taken from it stays good through the request call.
    Orbwire::RefPtr<Orbwire::IUser> online = CurrentOnlineUser();
    auto* user = static_cast<Orbwire::User*>(online.Get());
    Orbwire::RefPtr<Orbwire::Auth> auth = Orbwire::RefPtr<Orbwire::Auth>::Adopt(client->GetAuth());
    if (!auth) return;
    Orbwire::AuthRequest* request = nullptr;
    if (flow.google) {
        request = auth->LoginWithOAuth(user, "google", googleLogin_->GetAccessToken().c_str(),
                                       googleLogin_->GetRefreshToken().c_str(),
                                       googleLogin_->GetExpiresIn().c_str(), lastToken);
    } else {
        request = auth->LoginWithFacebook(user, facebookLogin_->GetAccessToken().c_str(),
                                          facebookLogin_->GetExpiresIn().c_str(), lastToken);
    }
    authRequest_ = Orbwire::RefPtr<Orbwire::AuthRequest>::Adopt(request);
    if (authRequest_) authRequest_->Send();
}

// Enters the flow at kWaitingForAuth, past StartLogin and its check for a registered user.
// mergeHandler_ is not set here either, so a handler kept from an earlier start is used again.
void OwuiLoginService::ResumeLogin(const Flow& flow) {
    // The running operation owns the one auth request.
    if (ModalAsyncOperation::GetInstance().IsRunning()) {
        Gantry::WarningPrint("OwuiLoginService: a %s sign-in came while another operation runs; ignored\n",
                             flow.service);
        return;
    }
    StateOf(flow) = kWaitingForAuth;
    running_ = &flow;
    if (flow.google) {
        StartGoogleAuth();
    } else {
        StartFacebookAuth();
    }
    // No time-out is given: the wait it guards, the platform sign-in, is already over.
    ModalAsyncOperation::GetInstance().Begin(
        flow.operation,
        ModalAsyncOperation::PollDelegate(this, flow.google ? &OwuiLoginService::OnGoogleLoginPoll
                                                            : &OwuiLoginService::OnFacebookLoginPoll),
        ModalAsyncOperation::TimeoutDelegate());
}

int32_t OwuiLoginService::OnFacebookLoginPoll() {
    return PollLogin(kFacebookFlow);
}

int32_t OwuiLoginService::OnGoogleLoginPoll() {
    return PollLogin(kGoogleFlow);
}

// Takes the flow one step further per poll. state is a reference, so changes made inside Link or
// OnLinkResult show here at once. kLinkReported answers kDone without reporting again.
int32_t OwuiLoginService::PollLogin(const Flow& flow) {
    int32_t& state = StateOf(flow);
    switch (state) {
        case kIdle:
            return ModalAsyncOperation::kDone;
        case kWaitingForPlatform:
            if (!PlatformFinished(flow)) return ModalAsyncOperation::kNotDone;
            // The requests that follow end through their own time-outs.
            ModalAsyncOperation::GetInstance().StopTimeout();
            if (!PlatformHasToken(flow)) {
                Report(false, flow.notAuthorized);
                return ModalAsyncOperation::kDone;
            }
            state = kWaitingForAuth;
            StartAuth(flow);
            return ModalAsyncOperation::kNotDone;
        case kWaitingForAuth: {
            if (!authRequest_) {
                Report(false, OwuiText::kNoAuthToken);
                return ModalAsyncOperation::kDone;
            }
            const Orbwire::AuthState auth = authRequest_->GetState();
            if (auth == Orbwire::AuthState::kSent) return ModalAsyncOperation::kNotDone;
            if (auth == Orbwire::AuthState::kSucceeded) return FinishAuth(flow);
            // Any failure, the service's "no such account" or none at all,
            // offers the identity to the current account instead.
            Link(flow);
            // kLinking remains only while an answer is awaited. After a refusal, or an answer that
            // came inside the call, the report has been made and the operation ends in this same
            // poll.
            return state == kLinking ? ModalAsyncOperation::kNotDone : ModalAsyncOperation::kDone;
        }
        case kLinking:
            return ModalAsyncOperation::kNotDone;
        case kLinkReported:
            return ModalAsyncOperation::kDone;
        case kWaitingForMerge: {
            if (mergeStatus_ == kMergeWaiting) return ModalAsyncOperation::kNotDone;
            // The account is already active, so the sign-in succeeds whatever became of the merge:
            // a failed merge gives kLoginSucceeded with kMergeFailed as the detail.
            const char* detail = mergeStatus_ == kMergeDone           ? Tunemoor::kMergeSuccessful
                                 : mergeStatus_ == kMergeNotAttempted ? Tunemoor::kMergeNotAttempted
                                                                      : Tunemoor::kMergeFailed;
            mergeStatus_ = kMergeNotAttempted;
            Report(true, flow.loginSuccessful, detail);
            return ModalAsyncOperation::kDone;
        }
        default:
            return ModalAsyncOperation::kNotDone;
    }
}

// Switches to the account named in the reply and, when the reply asks for it, prepares a merge.
// Answers kDone after a report, or kNotDone with the flow in kWaitingForMerge.
int32_t OwuiLoginService::FinishAuth(const Flow& flow) {
    const char* token = authRequest_->GetReplyText("token");
    const char* id = authRequest_->GetReplyText("id");
    const bool doMerge = authRequest_->GetDoMerge();
    Provider_Orbwire* orbwire = GetOrbwireProvider();
    // An empty token or id signs into no account: taken as missing.
    const bool usable = token != nullptr && token[0] != '\0' && id != nullptr && id[0] != '\0';
    if (!usable || orbwire == nullptr || accounts_ == nullptr) {
        Report(false, OwuiText::kNoAuthToken);
        return ModalAsyncOperation::kDone;
    }
    // Copies: the request's reply may go with the request.
    const std::string accountToken = token;
    const std::string accountId = id;
    // Read before ActivateAccount changes slot 0; afterwards the primary user could already be the
    // new account, and the merge would have lost its source.
    Gantry::User* previous = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    Gantry::User* account = orbwire->GetOrCreateUser(accountToken.c_str(), accountId.c_str());
    accounts_->ActivateAccount(accountToken.c_str(), accountId.c_str());
    Gantry::NamedEvent loggedIn("logged_in");
    loggedIn.SetString("to", "registered");
    loggedIn.Send();
    Orbwire::Client* client = orbwire->GetClient();
    // The result is ignored: the sign-in stands whether or not the record was written.
    ICloudLoginRecord::GetInstance().Write(flow.service, accountId.c_str(),
                                           client != nullptr ? client->GetGameFamily() : std::string());
    if (!doMerge) {
        Report(true, flow.loginSuccessful);
        return ModalAsyncOperation::kDone;
    }
    // State and mergeStatus_ are set before the merge exists, because OnMergeResult may run inside
    // Start or the handler. Set later, kMergeWaiting would overwrite that result and the poll
    // would go on waiting.
    StateOf(flow) = kWaitingForMerge;
    mergeStatus_ = kMergeWaiting;
    merge_ = std::make_unique<AccountMerge>(previous, account,
                                            AccountMerge::Completion(this, &OwuiLoginService::OnMergeResult));
    // A handler takes over the choice of when to start the merge. It gets a pointer only: merge_
    // keeps the object until the next merge or the end of the service. The poll waits without a
    // time limit, so the handler has to bring the merge to a result.
    if (!mergeHandler_.IsEmpty()) {
        const MergeHandler handler = mergeHandler_;
        handler(merge_.get());
    } else {
        merge_->Start();
    }
    return ModalAsyncOperation::kNotDone;
}

// Only notes the outcome. The report waits for the next poll, so the completion is not called from
// inside the merge.
void OwuiLoginService::OnMergeResult(Gantry::User* /*user*/, int32_t result) {
    switch (static_cast<AccountMergeResult>(result)) {
        case AccountMergeResult::kMerged:
            mergeStatus_ = kMergeDone;
            break;
        case AccountMergeResult::kFailed:
            mergeStatus_ = kMergeError;
            break;
        default:
            mergeStatus_ = kMergeNotAttempted;
            break;
    }
}

// Offers the platform's identity to the current online user, guest or registered. It returns in
// kLinking while the answer is awaited, and reports failure itself when there is no user or the
// service is already linked.
void OwuiLoginService::Link(const Flow& flow) {
    int32_t& state = StateOf(flow);
    if (state == kIdle || !PlatformFinished(flow)) return;
    if (!PlatformHasToken(flow)) {
        Report(false, OwuiText::kFailedToAuthorize);
        return;
    }
    state = kLinking;
    // Takes the listener off a user left from an earlier link before linkingUser_ is replaced.
    StopLinking();
    linkingUser_ = CurrentOnlineUser();
    if (!linkingUser_) {
        state = kLinkReported;
        Report(false, flow.registerError);
        return;
    }
    if (linkingUser_->IsLinkedAccount(flow.service)) {
        linkingUser_.Reset();
        state = kLinkReported;
        Report(false, flow.alreadyLinked);
        return;
    }
    // A guest is announced as registering, a registered user as linking one more account. The
    // second case can come up in a resumed flow, since StartLogin turns registered users away.
    Gantry::NamedEvent event(linkingUser_->IsRegisteredUser() ? "linked_account" : "registered");
    event.SetString("account_type", flow.service);
    event.Send();
    // Listening and kLinking both have to be in place before the link call, or an answer given
    // inside it would be lost. That answer also resets linkingUser_ through StopLinking, so the
    // local reference below keeps the user alive until the call returns.
    linkingUser_->AddListener(this);
    // The reply may come inside the call when the transport fails at once.
    const Orbwire::RefPtr<Orbwire::IUser> user = linkingUser_;
    if (flow.google) {
        user->LinkOAuth("google", googleLogin_->GetAccessToken().c_str(),
                        googleLogin_->GetRefreshToken().c_str(), googleLogin_->GetExpiresIn().c_str());
    } else {
        user->LinkFacebook(facebookLogin_->GetAccessToken().c_str(), facebookLogin_->GetExpiresIn().c_str());
    }
}

void OwuiLoginService::OnLinkFacebook(Orbwire::IUser* /*user*/, int32_t code, const char* message) {
    OnLinkResult(kFacebookFlow, code, message);
}

void OwuiLoginService::OnLinkOAuth(Orbwire::IUser* /*user*/, int32_t code, const char* message) {
    OnLinkResult(kGoogleFlow, code, message);
}

void OwuiLoginService::OnLinkResult(const Flow& flow, int32_t code, const char* message) {
    int32_t& state = StateOf(flow);
    // Only the link this flow sent and still waits for.
    if (state != kLinking || running_ != &flow) return;
    // Set before the report, so a second answer is ignored and the next poll answers kDone.
    state = kLinkReported;
    StopLinking();
    if (code == static_cast<int32_t>(Orbwire::UserResultCode::kDone)) {
        Report(true, flow.registered);
    } else {
        // The service's own message goes to the player's report when there is one; a null or empty
        // message gives way to the flow's text.
        Report(false, message != nullptr && message[0] != '\0' ? message : flow.registrationFailed);
    }
}

// Only the platform sign-in waits here: a browser sign-in the player leaves
// never answers.
void OwuiLoginService::OnLoginTimedOut() {
    const Flow* flow = running_;
    if (flow == nullptr) return;
    int32_t& state = StateOf(*flow);
    if (state != kWaitingForPlatform) return;
    // A late answer from the browser finds the flow closed.
    state = kIdle;
    Gantry::WarningPrint("OwuiLoginService: %s timed out waiting for the platform sign-in\n",
                         flow->operation);
    // The operation has already been freed when this runs, so the completion can start the next
    // sign-in from here.
    Report(false, flow->notAuthorized);
}

// Only asks the service to end the session; the local user and the platform sign-ins stay
// untouched until OnLogoutPoll sees success.
void OwuiLoginService::Logout(const Completion& completion) {
    Orbwire::RefPtr<Orbwire::IUser> online = CurrentOnlineUser();
    if (!IsRegistered(online)) {
        completion(Tunemoor::kLoginFailed, Gantry::AsciiString(OwuiText::kNoUserLoggedIn), std::string());
        return;
    }
    const bool started = ModalAsyncOperation::GetInstance().Begin(
        kAsyncLogout, ModalAsyncOperation::PollDelegate(this, &OwuiLoginService::OnLogoutPoll),
        ModalAsyncOperation::TimeoutDelegate());
    if (!started) return;  // another sign-in or logout runs: nothing is reported
    completion_ = completion;
    // A finished sign-in leaves its request here. If it stayed, OnLogoutPoll could read that old
    // success as the logout's.
    ReleaseAuthRequest();
    Provider_Orbwire* orbwire = GetOrbwireProvider();
    Orbwire::Client* client = orbwire != nullptr ? orbwire->GetClient() : nullptr;
    Orbwire::RefPtr<Orbwire::Auth> auth = client != nullptr
                                              ? Orbwire::RefPtr<Orbwire::Auth>::Adopt(client->GetAuth())
                                              : Orbwire::RefPtr<Orbwire::Auth>();
    if (!auth) return;  // no request: the poll ends the operation
    authRequest_ = Orbwire::RefPtr<Orbwire::AuthRequest>::Adopt(auth->Logout(online->GetAuthToken()));
    if (authRequest_) authRequest_->Send();
}

// Clears the local account only after the logout request has succeeded. On failure the user, its
// token and the platform sign-ins stay as they are, so the player can try again.
int32_t OwuiLoginService::OnLogoutPoll() {
    if (!authRequest_) return ModalAsyncOperation::kDone;
    const Orbwire::AuthState state = authRequest_->GetState();
    if (state == Orbwire::AuthState::kSent || state == Orbwire::AuthState::kCreated)
        return ModalAsyncOperation::kNotDone;
    ReleaseAuthRequest();
    if (state != Orbwire::AuthState::kSucceeded) {
        Report(false, OwuiText::kFailedToLogout);
        return ModalAsyncOperation::kDone;
    }
    Gantry::UserStore* store = Gantry::ServiceManager::GetInstance().GetUserStore();
    if (store != nullptr) {
        Gantry::SmartPtr<Gantry::UserSlot> slot = store->GetSlot(0);
        // Holds a reference past ClearSlot, because the user's component is still needed
        // afterwards to clear its token.
        const Gantry::SmartPtr<Gantry::User> kept = slot ? slot->user : Gantry::SmartPtr<Gantry::User>();
        if (Gantry::User* user = kept.Get()) {
            Gantry::NamedEvent loggedOut("logged_out");
            loggedOut.SetString("to", "guest");
            loggedOut.SetString("from", "registered");
            loggedOut.Send();
            // The emptied slot is not saved by itself; the save is asked for with EnsureSlotUser
            // below, which sees to a user in slot 0 again.
            store->ClearSlot(0, Gantry::SaveMode::kNoSave);
            auto* component = static_cast<UserComponent_Orbwire*>(user->GetComponent(kOrbwireComponentName));
            if (component != nullptr && component->GetLibraryUser() != nullptr)
                component->GetLibraryUser()->ClearAuthToken();
        }
        store->EnsureSlotUser(0, Gantry::SaveMode::kSave);
    }
    // These steps run even without a user store, so the iCloud entry and both platform sign-ins
    // are cleared either way.
    ICloudLoginRecord::GetInstance().Clear();
    facebookLogin_->Logout();
    googleLogin_->Logout();
    Report(true, OwuiText::kLogoutSuccess);
    return ModalAsyncOperation::kDone;
}
