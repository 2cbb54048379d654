// A Google access token for the online service's login, through the Google
// sign-in library. Login starts a sign-in; the login service polls
// IsFinished every frame and then reads the tokens. A return to the game
// while the sign-in is under way counts as finished without a token. A
// result counts only for a sign-in the library started: it takes only the
// redirect carrying its own state value, which it keeps across a restart.
// A result with a token that comes with no sign-in requested in this run
// (the game was reopened by the redirect) resumes the login service's flow.
#pragma once

#include <memory>
#include <string>

namespace Tunemoor::Google {
struct Authentication;
class SignInManager;
}  // namespace Tunemoor::Google

class GoogleLogin {
public:
    GoogleLogin();
    ~GoogleLogin();
    GoogleLogin(const GoogleLogin&) = delete;
    GoogleLogin& operator=(const GoogleLogin&) = delete;

    // Once; later calls change nothing. The URL scheme is only kept.
    void Initialise(const char* clientId, const char* urlScheme);
    void Login();
    bool IsFinished() const { return finished_ || interrupted_; }
    bool HasAccessToken() const { return !accessToken_.empty(); }
    const std::string& GetAccessToken() const { return accessToken_; }
    const std::string& GetRefreshToken() const { return refreshToken_; }
    // Seconds, in decimal.
    const std::string& GetExpiresIn() const { return expiresIn_; }
    void Logout();
    void HandleOpenURL(const char* url);
    void OnEnterForeground();

    bool IsInitialised() const { return initialised_; }
    const std::string& GetUrlScheme() const { return urlScheme_; }
    Tunemoor::Google::SignInManager* GetManager() const { return manager_.get(); }

private:
    void OnFinished(const Tunemoor::Google::Authentication* authentication, const std::string& error);
    void TakeTokens(const Tunemoor::Google::Authentication& authentication);

    bool initialised_ = false;
    std::string accessToken_;
    std::string urlScheme_;
    std::string refreshToken_;
    std::string expiresIn_;
    bool interrupted_ = false;
    bool finished_ = false;
    bool requested_ = false;
    // The sign-in under way has not reported yet.
    bool waiting_ = false;
    std::unique_ptr<Tunemoor::Google::SignInManager> manager_;
    std::shared_ptr<GoogleLogin*> token_;
};
