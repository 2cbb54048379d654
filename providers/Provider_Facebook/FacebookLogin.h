// A Facebook access token for the online service's login. Login starts a
// sign-in in the social library's session, which goes through the browser
// and comes back through an opened URL; the login provider polls IsFinished
// every frame and then reads the token and its lifetime. A token is taken only
// from the sign-in this object started, carrying the state value it sent (in
// this run, or in the run the redirect reopened the game after).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "providers/Provider_Facebook/PendingSignInState.h"
#include "providers/Provider_Facebook/SocialSdk.h"

namespace Tunemoor {

class FacebookLogin {
public:
    // The application bundle's key of the URL-scheme suffix (none by default).
    static constexpr const char* kUrlSuffixKey = "FacebookURISuffix";

    explicit FacebookLogin(std::string appId, std::string urlSchemeSuffix = std::string());
    ~FacebookLogin();
    FacebookLogin(const FacebookLogin&) = delete;
    FacebookLogin& operator=(const FacebookLogin&) = delete;

    void Login();
    // The attempt ended, or the game came back to the foreground meanwhile.
    bool IsFinished() const { return finished_ || interrupted_; }
    bool HasAccessToken() const { return !accessToken_.empty(); }
    const std::string& GetAccessToken() const { return accessToken_; }
    // Whole seconds the token stays valid, in decimal.
    const std::string& GetExpiresIn() const { return expiresIn_; }
    // Closes the session and forgets its token.
    void Logout();
    // Every URL the game is opened with.
    void HandleOpenURL(const char* url);
    // Told when a token arrives with no sign-in started in this run: the
    // game was reopened by the redirect of a sign-in an earlier run started.
    void SetUnrequestedSignInHandler(std::function<void()> handler) { unrequested_ = std::move(handler); }

private:
    void StartSession(bool allowLoginUi);
    void OnSessionState(Social::Session& session, Social::SessionState state,
                        const std::optional<Social::SessionError>& error, bool firstAttempt);
    void TakeOutcome(Social::Session& session);
    void OnWillEnterForeground();
    void KeepPendingState(std::string state);
    void TakeRedirect(const std::string& text);
    void TakeReopenedRedirect(const std::string& url);

    std::string appId_;
    std::string suffix_;
    std::string accessToken_;
    std::string expiresIn_;
    bool finished_ = true;
    bool interrupted_ = false;
    bool loginStarted_ = false;
    std::shared_ptr<Social::Session> session_;
    // The session replaced last: it may still be reporting when replaced.
    std::shared_ptr<Social::Session> retired_;
    // The state value of this object's sign-in under way; empty when none.
    // Kept across a restart, so that only that sign-in's redirect counts
    // when it reopens the game.
    std::string pendingState_;
    PendingSignInState keptState_{"FacebookSignInState"};
    std::function<void()> unrequested_;
    std::shared_ptr<FacebookLogin*> token_;
};

}  // namespace Tunemoor
