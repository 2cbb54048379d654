// The Google sign-in library, in the place it has on the phone: a sign-in
// manager made with a client id, a language and scopes, that authenticates,
// takes back the browser's redirect through an opened URL, signs out and
// tells its delegate the outcome (access token, refresh token and lifetime,
// or an error). The desktop has no such library, so this is a layer of our
// own. A sign-in opens the consent page in the browser with a fresh state
// value, kept across a restart; only the redirect carrying that value ends it. Tests script the
// outcome through a responder; the development build may answer with an
// identity from the settings (GOOGLE_SIGNIN_DEV_TOKEN). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "providers/Provider_Facebook/PendingSignInState.h"

namespace Tunemoor::Google {

// The longest token taken; anything longer is not a token of ours.
inline constexpr size_t kMaxTokenLength = 4096;
inline constexpr const char* kProfileScope = "https://www.googleapis.com/auth/plus.login";

struct Authentication {
    std::string accessToken;
    std::string refreshToken;
    int64_t expiresIn = 0;  // seconds
};

// How a scripted sign-in ends.
struct ScriptedOutcome {
    enum Kind : int32_t {
        kToken,    // the authentication below
        kNoToken,  // finished without an authentication or an error
        kError,    // finished with an error
        kPending,  // no answer yet: a redirect or a return to the game ends it
    };
    Kind kind = kPending;
    Authentication authentication;
};
using Responder = std::function<ScriptedOutcome()>;

class SignInManager {
public:
    // Null authentication: the sign-in ended without one (error text set or empty).
    using FinishedHandler =
        std::function<void(const Authentication* authentication, const std::string& error)>;

    SignInManager(std::string clientId, std::string language, std::vector<std::string> scopes,
                  std::string keychainName);

    void SetDelegate(FinishedHandler handler) { handler_ = std::move(handler); }
    void Authenticate(bool clearKeychain);
    // True when the URL is the redirect of this manager's sign-in under way,
    // carrying its state value; the delegate then hears the outcome.
    bool HandleUrl(const std::string& url, const std::string& sourceApplication);
    void SignOut();

    // "<reverse client id>:/oauth2callback"
    std::string GetRedirectUri() const;
    const std::string& GetPendingState() const { return pendingState_; }
    bool HasStoredAuthentication() const { return !stored_.accessToken.empty(); }

    // Tests: the next sign-ins answer through the responder (null: none).
    static void SetResponder(Responder responder);
    static void ResetForTests();

private:
    void Finish(const Authentication* authentication, const std::string& error);
    void SetPendingState(std::string state);

    std::string clientId_;
    std::string language_;
    std::vector<std::string> scopes_;
    std::string keychainName_;
    std::string pendingState_;
    PendingSignInState keptState_{"GoogleSignInState"};
    Authentication stored_;
    FinishedHandler handler_;
};

}  // namespace Tunemoor::Google
