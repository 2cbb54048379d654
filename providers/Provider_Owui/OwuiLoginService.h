// The player-facing sign-in flows of the online service: Facebook and Google
// sign-in and logout, each one modal operation that Provider_Owui polls every
// frame. A sign-in gets a token from the platform sign-in, asks the service
// for that identity's account, and either switches slot 0 to that account
// (offering to merge the guest's progress into it) or, when the service says
// no account has that identity, links the identity to the current account.
// Every start ends in exactly one report (flag, message, detail): a start
// refused because another operation runs reports at once with flag 0 and
// empty texts, and a platform sign-in that outlives the time-out reports
// failure.
// Platform and service tokens stay in memory: they are never logged, mailed
// or recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "Source/Game/LoginProvider.h"

namespace Gantry {
class User;
}
namespace Orbwire {
class AuthRequest;
}
namespace Tunemoor {
class FacebookLogin;
}
class GoogleLogin;
struct AccountMerge;

// Fixed report texts.
namespace OwuiText {
inline constexpr const char* kUserAlreadyLoggedIn = "user already logged in";
inline constexpr const char* kFacebookNotAuthorized = "facebook did not authorize";
inline constexpr const char* kGoogleNotAuthorized = "google did not authorize";
inline constexpr const char* kNoAuthToken = "failed to retrieve auth token";
inline constexpr const char* kLoginSuccessful = "login successful";
inline constexpr const char* kGoogleLoginSuccessful = "google login successful";
inline constexpr const char* kFailedToAuthorize = "failed to authorize user";
inline constexpr const char* kFacebookRegisterError = "error registering facebook user";
inline constexpr const char* kGoogleRegisterError = "error registering google user";
inline constexpr const char* kFacebookAlreadyLinked = "facebook already linked";
inline constexpr const char* kGoogleAlreadyLinked = "google already linked";
inline constexpr const char* kFacebookRegistered = "facebook registered";
inline constexpr const char* kFacebookRegistrationFailed = "facebook registration failed";
inline constexpr const char* kGoogleRegistered = "google registered";
inline constexpr const char* kGoogleRegistrationFailed = "google registration failed";
inline constexpr const char* kNoUserLoggedIn = "no user is logged in";
inline constexpr const char* kFailedToLogout = "failed to logout";
inline constexpr const char* kLogoutSuccess = "logout success";
}  // namespace OwuiText

// Elements of "Provider_Orbwire.xml" the login service reads.
inline constexpr const char* kOwuiFacebookAppIdElement = "facebookAppId";
inline constexpr const char* kOwuiGoogleClientIdElement = "googleClientId";
inline constexpr const char* kOwuiGoogleUrlSchemeElement = "androidGoogleLoginURIScheme";

// What the login service asks of the provider that runs it; the provider
// installs itself when it starts the service.
class IOwuiAccounts {
public:
    virtual ~IOwuiAccounts() = default;
    // The online user of the local user in slot 0, or null.
    virtual Orbwire::RefPtr<Orbwire::IUser> GetOnlineUser() const = 0;
    // Puts the account's local user (made when missing) into slot 0 with the token.
    virtual void ActivateAccount(const char* authToken, const char* accountId) = 0;
};

class OwuiLoginService final : public Orbwire::IUserListener {
public:
    using Completion = Tunemoor::LoginResultDelegate;
    using MergeHandler = Tunemoor::AccountConflictDelegate;

    // States of each sign-in flow.
    enum FlowState : int32_t {
        kIdle = 0,
        kWaitingForPlatform = 1,
        kWaitingForAuth = 2,
        kLinking = 3,
        kLinkReported = 4,
        kWaitingForMerge = 5,
    };
    enum MergeStatus : int32_t { kMergeNotAttempted = 0, kMergeWaiting = 1, kMergeDone = 2, kMergeError = 3 };

    static OwuiLoginService& GetInstance();
    static OwuiLoginService* FindInstance();
    static void DestroyInstance();

    // Null: no accounts to sign into (a sign-in reports that it got no token).
    void SetAccounts(IOwuiAccounts* accounts) { accounts_ = accounts; }

    void LoginWithFacebook(const Completion& completion, const MergeHandler& mergeHandler);
    void LoginWithGoogle(const Completion& completion, const MergeHandler& mergeHandler);
    void Logout(const Completion& completion);

    // Asks the service for the account of the platform sign-in's identity.
    void StartFacebookAuth() { StartAuth(kFacebookFlow); }
    void StartGoogleAuth() { StartAuth(kGoogleFlow); }
    // A platform sign-in that ended with a token this service did not ask
    // for in this run (the game was reopened by the sign-in's callback): the
    // flow goes on from its auth request and reports to whatever completion
    // is kept. Nothing while another operation runs.
    void ResumeFacebookLogin() { ResumeLogin(kFacebookFlow); }
    void ResumeGoogleLogin() { ResumeLogin(kGoogleFlow); }
    int32_t OnFacebookLoginPoll();
    int32_t OnGoogleLoginPoll();
    int32_t OnLogoutPoll();
    void OnMergeResult(Gantry::User* user, int32_t result);

    void OnLinkFacebook(Orbwire::IUser* user, int32_t code, const char* message) override;
    void OnLinkOAuth(Orbwire::IUser* user, int32_t code, const char* message) override;

    // Whether the provider document names an app (Facebook) or a client (Google).
    bool IsFacebookConfigured() const { return facebookConfigured_; }
    bool IsGoogleConfigured() const { return googleConfigured_; }
    Tunemoor::FacebookLogin* GetFacebookLogin() const { return facebookLogin_.get(); }
    GoogleLogin* GetGoogleLogin() const { return googleLogin_.get(); }
    int32_t GetFacebookState() const { return facebookState_; }
    int32_t GetGoogleState() const { return googleState_; }
    AccountMerge* GetMerge() const { return merge_.get(); }

private:
    // The two sign-in flows differ only in these.
    struct Flow {
        bool google;
        const char* operation;
        const char* service;  // "facebook" or "google"
        const char* notAuthorized;
        const char* loginSuccessful;
        const char* registerError;
        const char* alreadyLinked;
        const char* registered;
        const char* registrationFailed;
    };
    static const Flow kFacebookFlow;
    static const Flow kGoogleFlow;

    OwuiLoginService();
    ~OwuiLoginService() override;

    void StartLogin(const Flow& flow, const Completion& completion, const MergeHandler& mergeHandler);
    void StartAuth(const Flow& flow);
    void ResumeLogin(const Flow& flow);
    int32_t PollLogin(const Flow& flow);
    int32_t FinishAuth(const Flow& flow);
    void Link(const Flow& flow);
    void OnLinkResult(const Flow& flow, int32_t code, const char* message);
    void OnLoginTimedOut();

    int32_t& StateOf(const Flow& flow) { return flow.google ? googleState_ : facebookState_; }
    bool PlatformFinished(const Flow& flow) const;
    bool PlatformHasToken(const Flow& flow) const;
    void ReleaseAuthRequest();
    void StopLinking();
    // Ends the operation, then calls the kept completion once.
    void Report(bool success, const char* message, const char* detail = "");
    Orbwire::RefPtr<Orbwire::IUser> CurrentOnlineUser() const;
    // The running flow, while a sign-in runs.
    const Flow* running_ = nullptr;
    IOwuiAccounts* accounts_ = nullptr;

    Completion completion_;
    MergeHandler mergeHandler_;
    Orbwire::RefPtr<Orbwire::AuthRequest> authRequest_;
    std::unique_ptr<Tunemoor::FacebookLogin> facebookLogin_;
    std::unique_ptr<GoogleLogin> googleLogin_;
    int32_t facebookState_ = kIdle;
    int32_t googleState_ = kIdle;
    int32_t mergeStatus_ = kMergeNotAttempted;
    std::unique_ptr<AccountMerge> merge_;
    Orbwire::RefPtr<Orbwire::IUser> linkingUser_;
    bool facebookConfigured_ = false;
    bool googleConfigured_ = false;
};
