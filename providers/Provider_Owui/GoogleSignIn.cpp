/*
 * Obtains a token through a redirect that carries it in its parameters. Authenticate drops any
 * earlier attempt, then takes its answer from a scripted responder, from a configured development
 * token or from the consent page in the browser. For the browser a random state value goes into
 * the URL and is kept in pendingState_ and keptState_, and HandleUrl accepts only a redirect that
 * brings the same value back. Outcomes pass through Finish, which checks the token lengths, stores
 * the authentication and calls the delegate.
 */
#include "providers/Provider_Owui/GoogleSignIn.h"

#include <sys/random.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "config/Deployment.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/text/AsciiString.h"
#include "engine/platform/net/Http.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "providers/Provider_Facebook/SocialSdk.h"

namespace Tunemoor::Google {

namespace {

constexpr int64_t kDevTokenSeconds = 3600;

// One responder shared by all managers, created at first use. While it is empty, Authenticate
// takes its ordinary path.
Responder& ScriptedResponder() {
    static Responder responder;
    return responder;
}

// Sixteen random bytes become 32 hex digits. A failed or short read gives an empty string, which
// Authenticate treats as a sign-in that cannot start.
std::string NewState() {
    uint8_t bytes[16] = {};
    if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes))) return std::string();
    std::string text;
    char hex[3];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof(hex), "%02x", b);
        text += hex;
    }
    return text;
}

std::string Encoded(const std::string& text) {
    Gantry::AsciiString out;
    Gantry::UrlEncode(text.c_str(), out, true, false);
    return out.CStr();
}

// The part after '#', else after '?'.
std::string Parameters(const std::string& url) {
    // The fragment has precedence because a token response carries its values there:
    // "a:/b?x=1#y=2" gives "y=2". With neither mark the result is empty.
    size_t at = url.find('#');
    if (at == std::string::npos) at = url.find('?');
    return at == std::string::npos ? std::string() : url.substr(at + 1);
}

}  // namespace

// Sets the value for this run and the one kept for a later run together, so they cannot disagree.
// An empty string means that no sign-in is under way.
void SignInManager::SetPendingState(std::string state) {
    pendingState_ = std::move(state);
    keptState_.Keep(pendingState_);
}

SignInManager::SignInManager(std::string clientId, std::string language, std::vector<std::string> scopes,
                             std::string keychainName)
    : clientId_(std::move(clientId)),
      language_(std::move(language)),
      scopes_(std::move(scopes)),
      keychainName_(std::move(keychainName)) {}

void SignInManager::SetResponder(Responder responder) {
    ScriptedResponder() = std::move(responder);
}

void SignInManager::ResetForTests() {
    ScriptedResponder() = nullptr;
}

std::string SignInManager::GetRedirectUri() const {
    // The client id's dot-separated labels reversed, as the library names its scheme.
    std::vector<std::string> labels;
    size_t start = 0;
    // The loop ends from inside, after the last label has been added: "12.apps.demo" gives 12,
    // apps, demo and so "demo.apps.12:/oauth2callback". An id without dots is its own scheme.
    for (size_t dot = clientId_.find('.');; dot = clientId_.find('.', start)) {
        labels.push_back(clientId_.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    std::string scheme;
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) scheme += (scheme.empty() ? "" : ".") + *it;
    return scheme + ":/oauth2callback";
}

void SignInManager::Authenticate(bool clearKeychain) {
    if (clearKeychain) stored_ = Authentication();
    // Done before any branch, so a redirect that belongs to the previous attempt no longer
    // matches.
    SetPendingState(std::string());
    if (ScriptedResponder()) {
        const ScriptedOutcome outcome = ScriptedResponder()();
        switch (outcome.kind) {
            case ScriptedOutcome::kToken:
                Finish(&outcome.authentication, std::string());
                return;
            case ScriptedOutcome::kNoToken:
                Finish(nullptr, std::string());
                return;
            case ScriptedOutcome::kError:
                Finish(nullptr, "sign-in failed");
                return;
            case ScriptedOutcome::kPending:
                // The delegate hears nothing yet; a redirect carrying this state value, passed to
                // HandleUrl, ends the sign-in.
                SetPendingState(NewState());
                return;
        }
        return;
    }
    if (clientId_.empty()) {
        Finish(nullptr, "no client id");
        return;
    }
    // With the setting "abc" the delegate gets "abc", "abc-refresh" and 3600 seconds at once, and
    // no browser opens.
    const std::string devToken = Config::Get("GOOGLE_SIGNIN_DEV_TOKEN");
    if (!devToken.empty()) {
        Authentication dev;
        dev.accessToken = devToken;
        dev.refreshToken = devToken + "-refresh";
        dev.expiresIn = kDevTokenSeconds;
        Finish(&dev, std::string());
        return;
    }
    // Kept before the browser opens, so the value is there even if the redirect reaches a later
    // run of the game.
    SetPendingState(NewState());
    std::string scope;
    for (const std::string& s : scopes_) scope += (scope.empty() ? "" : " ") + s;
    const std::string url =
        Config::Get("GOOGLE_ACCOUNTS_URL") + "o/oauth2/auth?client_id=" + Encoded(clientId_) +
        "&redirect_uri=" + Encoded(GetRedirectUri()) + "&response_type=token&scope=" + Encoded(scope) +
        "&hl=" + Encoded(language_) + "&state=" + pendingState_;
    // The empty state is tested first, so no browser opens without one. Either failure clears the
    // state again and still reports to the delegate, which would otherwise wait for a redirect.
    if (pendingState_.empty() || Gantry::OpenExternalUrl(url.c_str()) == 0) {
        SetPendingState(std::string());
        Finish(nullptr, "the browser could not be opened");
    }
}

bool SignInManager::HandleUrl(const std::string& url, const std::string& /*sourceApplication*/) {
    const std::string redirect = GetRedirectUri();
    // Only the beginning is compared, because the parameters follow the redirect address. Another
    // URL leaves the pending state as it was.
    if (url.compare(0, redirect.size(), redirect) != 0) return false;
    const std::map<std::string, std::string> values = Social::SplitPairs(Parameters(url));
    // No sign-in in this run: the redirect may be that of one an earlier run
    // started, which reopened the game.
    if (pendingState_.empty()) pendingState_ = keptState_.Recall();
    auto state = values.find("state");
    // The test for an empty pending state matters by itself: a redirect with an empty "state"
    // would otherwise be equal to it.
    if (pendingState_.empty() || state == values.end() || state->second != pendingState_) {
        // Nobody here asked for it: a forged or stale redirect signs nobody in.
        Gantry::WarningPrint(
            "Google sign-in: a redirect without the state value of its sign-in was ignored\n");
        return false;
    }
    // Cleared before the delegate runs, so the same redirect is refused a second time and a
    // sign-in started from the delegate keeps its own new state.
    SetPendingState(std::string());
    auto token = values.find("access_token");
    // A missing, empty or overlong token still ends the sign-in, so the URL counts as handled and
    // the delegate hears the "error" parameter, or "no token".
    if (token == values.end() || token->second.empty() || token->second.size() > kMaxTokenLength) {
        Finish(nullptr, values.count("error") != 0 ? values.at("error") : std::string("no token"));
        return true;
    }
    Authentication authentication;
    authentication.accessToken = token->second;
    // An overlong refresh token is left out without failing the sign-in; the access token alone is
    // enough.
    if (auto refresh = values.find("refresh_token");
        refresh != values.end() && refresh->second.size() <= kMaxTokenLength)
        authentication.refreshToken = refresh->second;
    if (auto expires = values.find("expires_in"); expires != values.end())
        authentication.expiresIn = std::strtoll(expires->second.c_str(), nullptr, 10);
    Finish(&authentication, std::string());
    return true;
}

// Without its state value a redirect still on its way is refused. The delegate is not called.
void SignInManager::SignOut() {
    SetPendingState(std::string());
    stored_ = Authentication();
}

// Applies the length limits to scripted and development tokens too: a token that breaks them turns
// the outcome into one without authentication. stored_ changes only on success, and before the
// delegate is called, so the delegate already sees the new authentication there.
void SignInManager::Finish(const Authentication* authentication, const std::string& error) {
    if (authentication != nullptr &&
        (authentication->accessToken.empty() || authentication->accessToken.size() > kMaxTokenLength ||
         authentication->refreshToken.size() > kMaxTokenLength)) {
        authentication = nullptr;
    }
    if (authentication != nullptr) stored_ = *authentication;
    if (handler_) handler_(authentication, authentication != nullptr ? std::string() : error);
}

}  // namespace Tunemoor::Google
