/*
 * Runs a sign-in and reduces its outcome to a token, its lifetime and a finished flag that a
 * caller can poll. Login opens a session whose handler reports to OnSessionState, which retries
 * once or lets TakeOutcome read the result. Opened URLs are the second way in: they go to the
 * session first, and are examined here only if it declines them. Both ways share pendingState_,
 * which is mirrored in the key store so that a redirect can still be matched after a restart.
 */
#include "providers/Provider_Facebook/FacebookLogin.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"

namespace Tunemoor {

// Changes the value in memory and the stored one together; an empty string means that no redirect
// is awaited.
void FacebookLogin::KeepPendingState(std::string state) {
    pendingState_ = std::move(state);
    keptState_.Keep(pendingState_);
}

FacebookLogin::FacebookLogin(std::string appId, std::string urlSchemeSuffix)
    : appId_(std::move(appId)),
      suffix_(std::move(urlSchemeSuffix)),
      token_(std::make_shared<FacebookLogin*>(this)) {
    Gantry::AddOpenedUrlListener(Gantry::OpenedUrlListener(this, &FacebookLogin::HandleOpenURL));
    Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.AddListener(
        this, &FacebookLogin::OnWillEnterForeground);
}

// Session handlers hold copies of token_, so setting the shared pointer to null turns a late
// callback into a no-op instead of a call on a destroyed object.
FacebookLogin::~FacebookLogin() {
    Gantry::RemoveOpenedUrlListener(Gantry::OpenedUrlListener(this, &FacebookLogin::HandleOpenURL));
    Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.RemoveListener(
        this, &FacebookLogin::OnWillEnterForeground);
    *token_ = nullptr;
    if (session_) session_->ClearHandler();
}

// Lets IsFinished turn true when the player returns without any outcome. A URL arriving afterwards
// clears the flag again in HandleOpenURL.
void FacebookLogin::OnWillEnterForeground() {
    interrupted_ = true;
}

// The flags are reset before the session opens, so an outcome reported during Open is not
// overwritten.
void FacebookLogin::Login() {
    loginStarted_ = true;
    accessToken_.clear();
    finished_ = false;
    interrupted_ = false;
    StartSession(false);
}

void FacebookLogin::StartSession(bool allowLoginUi) {
    if (session_) session_->ClearHandler();
    // The retry runs inside the old session's own handler, so that session must stay alive until
    // the call unwinds.
    retired_ = std::move(session_);
    session_ = std::make_shared<Social::Session>(appId_, suffix_);
    Social::Sdk::GetInstance().SetActiveSession(session_);
    std::shared_ptr<FacebookLogin*> token = token_;
    // Only the attempt without login UI counts as first. The retry passes false here, so a second
    // refusal ends the sign-in instead of looping.
    const bool first = !allowLoginUi;
    session_->Open(allowLoginUi, [token, first](Social::Session& session, Social::SessionState state,
                                                const std::optional<Social::SessionError>& error) {
        if (FacebookLogin* self = *token) self->OnSessionState(session, state, error, first);
    });
    KeepPendingState(session_->GetPendingLoginState());
}

void FacebookLogin::OnSessionState(Social::Session& session, Social::SessionState state,
                                   const std::optional<Social::SessionError>& error, bool firstAttempt) {
    // Progress reports, not outcomes: the sign-in stays pending.
    if (state == Social::kSessionCreated || state == Social::kSessionOpening) return;
    if (firstAttempt && state == Social::kSessionClosedLoginFailed && error &&
        error->reason == Social::kReasonSystemLoginDisallowedWithoutError) {
        // The system account refused us: one more try through the browser.
        StartSession(true);
        return;
    }
    TakeOutcome(session);
}

void FacebookLogin::TakeOutcome(Social::Session& session) {
    KeepPendingState(std::string());
    if (session.IsOpen()) {
        accessToken_ = session.GetAccessToken();
        // Turns the absolute expiry date into whole seconds from now, held between 0 and
        // 4294967295: 3600.7 seconds left gives "3600", a date already past gives "0".
        const double left =
            session.GetExpirationDate() - static_cast<double>(Gantry::GetClock().WallSeconds());
        const double whole = left > 0.0 ? std::floor(left) : 0.0;
        char text[24];
        std::snprintf(text, sizeof(text), "%u",
                      whole > 4294967295.0 ? 4294967295u : static_cast<unsigned>(whole));
        expiresIn_ = text;
    } else {
        accessToken_.clear();
    }
    // Set after a failure too; HasAccessToken tells the two apart.
    finished_ = true;
}

void FacebookLogin::Logout() {
    KeepPendingState(std::string());
    if (session_) {
        // Detached first, so that closing the session is not reported back as a sign-in outcome.
        session_->ClearHandler();
        session_->Close(true);
    }
    if (Social::Sdk::GetInstance().GetActiveSession() == session_.get())
        Social::Sdk::GetInstance().SetActiveSession(nullptr);
    session_.reset();
}

void FacebookLogin::HandleOpenURL(const char* url) {
    if (url == nullptr) return;
    interrupted_ = false;
    const std::string text(url);
    if (session_ && session_->HandleOpenUrl(text)) return;  // the session's handler took the outcome
    if (!loginStarted_) {
        TakeReopenedRedirect(text);
        return;
    }

    // Any URL the session did not take ends the sign-in; only this sign-in's
    // own redirect (its state value) brings a token.
    TakeRedirect(text);
    finished_ = true;
}

// Needs a pending state, the session's redirect address at the start and an equal state value
// after the "#". With "abc" pending, "#state=abc&access_token=T&expires_in=60" yields token T and
// lifetime "60". A match without a token still uses up the state.
void FacebookLogin::TakeRedirect(const std::string& text) {
    if (pendingState_.empty() || !session_) return;
    if (text.compare(0, session_->GetRedirectUri().size(), session_->GetRedirectUri()) != 0) return;
    const size_t hash = text.find('#');
    std::map<std::string, std::string> values =
        Social::SplitPairs(hash == std::string::npos ? std::string() : text.substr(hash + 1));
    auto state = values.find("state");
    if (state == values.end() || state->second != pendingState_) return;
    auto token = values.find("access_token");
    if (token != values.end()) {
        accessToken_ = token->second;
        auto expires = values.find("expires_in");
        expiresIn_ = expires != values.end() ? expires->second : std::string();
    }
    KeepPendingState(std::string());
}

// Only the redirect carrying the state value of the sign-in an earlier run
// started counts, and only once.
void FacebookLogin::TakeReopenedRedirect(const std::string& url) {
    // No session was started in this run, so a temporary one serves just to work out the redirect
    // address. Other URLs leave here before the key store is read.
    const std::string redirect = Social::Session(appId_, suffix_).GetRedirectUri();
    if (url.compare(0, redirect.size(), redirect) != 0) return;
    const std::string kept = keptState_.Recall();
    if (kept.empty()) return;
    const size_t hash = url.find('#');
    std::map<std::string, std::string> values =
        Social::SplitPairs(hash == std::string::npos ? std::string() : url.substr(hash + 1));
    auto state = values.find("state");
    if (state == values.end() || state->second != kept) return;
    // Cleared before the token is looked for, so a redirect without one also uses up the kept
    // value.
    KeepPendingState(std::string());
    auto token = values.find("access_token");
    if (token == values.end()) return;
    accessToken_ = token->second;
    auto expires = values.find("expires_in");
    expiresIn_ = expires != values.end() ? expires->second : std::string();
    // Token and lifetime are already in place, so the handler can read them.
    if (unrequested_) unrequested_();
    finished_ = true;
}

}  // namespace Tunemoor
