/*
 * Runs one Google sign-in at a time through a SignInManager and keeps its outcome as text for a
 * caller that polls. Login clears the last result and starts the manager, whose delegate calls
 * OnFinished, sometimes before Login has returned; OnFinished stores the tokens and raises
 * finished_. An opened URL is handed to the manager and may end the sign-in, while a return to the
 * foreground only marks it as interrupted. The delegate reaches this object through a shared cell
 * that the destructor empties.
 */
#include "providers/Provider_Owui/GoogleLogin.h"

#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Notifications.h"
#include "engine/platform/os/DeviceInfo.h"
#include "providers/Provider_Owui/GoogleSignIn.h"
#include "providers/Provider_Owui/OwuiLoginService.h"

GoogleLogin::GoogleLogin() : token_(std::make_shared<GoogleLogin*>(this)) {}

GoogleLogin::~GoogleLogin() {
    *token_ = nullptr;
    // Initialise adds both listeners and sets the flag last, so the flag tells whether there is
    // anything to remove.
    if (initialised_) {
        Gantry::RemoveOpenedUrlListener(Gantry::OpenedUrlListener(this, &GoogleLogin::HandleOpenURL));
        Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.RemoveListener(
            this, &GoogleLogin::OnEnterForeground);
    }
    if (manager_) manager_->SetDelegate(nullptr);
}

void GoogleLogin::Initialise(const char* clientId, const char* urlScheme) {
    if (initialised_) return;
    if (urlScheme != nullptr) urlScheme_ = urlScheme;
    Gantry::AddOpenedUrlListener(Gantry::OpenedUrlListener(this, &GoogleLogin::HandleOpenURL));
    Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.AddListener(
        this, &GoogleLogin::OnEnterForeground);
    const char* language = Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kLanguage);
    manager_ = std::make_unique<Tunemoor::Google::SignInManager>(
        clientId != nullptr ? clientId : "", language != nullptr ? language : "",
        std::vector<std::string>{Tunemoor::Google::kProfileScope}, std::string());
    std::shared_ptr<GoogleLogin*> token = token_;
    // The delegate holds a copy of the cell instead of this: if it outlives the object, it reads
    // null and does nothing.
    manager_->SetDelegate(
        [token](const Tunemoor::Google::Authentication* authentication, const std::string& error) {
            if (GoogleLogin* self = *token) self->OnFinished(authentication, error);
        });
    initialised_ = true;
}

void GoogleLogin::Login() {
    requested_ = true;
    finished_ = false;
    accessToken_.clear();
    refreshToken_.clear();
    expiresIn_.clear();
    interrupted_ = false;
    // Set before Authenticate, which can report its outcome at once; OnFinished drops a result
    // that arrives while waiting_ is false.
    waiting_ = true;
    if (!manager_) {
        // Never initialised: there is no library to ask.
        OnFinished(nullptr, "not initialised");
        return;
    }
    manager_->Authenticate(true);
}

void GoogleLogin::Logout() {
    if (manager_) manager_->SignOut();
    accessToken_.clear();
    refreshToken_.clear();
    // A result that still arrives after this is dropped by OnFinished as stale, since requested_
    // stays true.
    waiting_ = false;
}

void GoogleLogin::HandleOpenURL(const char* url) {
    if (url == nullptr || !manager_) return;
    // Takes back an interruption noted on the way into the game, so that IsFinished follows the
    // manager's result and not the bare return.
    interrupted_ = false;
    manager_->HandleUrl(url, Gantry::GetOpenUrlSourceApplication());
}

void GoogleLogin::OnEnterForeground() {
    // waiting_ stays true, so a result that comes after the interruption is still accepted.
    if (waiting_) interrupted_ = true;
}

void GoogleLogin::OnFinished(const Tunemoor::Google::Authentication* authentication,
                             const std::string& error) {
    if (!requested_) {
        // No sign-in asked for in this run: the library took its own redirect
        // of one an earlier run started, which reopened the game. With a
        // token, the login flow goes on from its auth request.
        if (authentication == nullptr) return;
        TakeTokens(*authentication);
        finished_ = true;
        if (OwuiLoginService* service = OwuiLoginService::FindInstance()) service->ResumeGoogleLogin();
        return;
    }
    if (!waiting_) {
        // The sign-in of this run already ended: a later result is stale.
        Gantry::WarningPrint("GoogleLogin: a sign-in result nobody asked for was ignored\n");
        return;
    }
    waiting_ = false;
    if (authentication != nullptr) {
        TakeTokens(*authentication);
    } else if (!error.empty()) {
        Gantry::WarningPrint("GoogleLogin: sign-in ended without a token (%s)\n", error.c_str());
    }
    // Raised with or without a token; HasAccessToken tells the two apart.
    finished_ = true;
}

void GoogleLogin::TakeTokens(const Tunemoor::Google::Authentication& authentication) {
    accessToken_ = authentication.accessToken;
    refreshToken_ = authentication.refreshToken;
    // The longest 64-bit value has 20 characters with its sign, so 24 bytes also hold the
    // terminating null.
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(authentication.expiresIn));
    expiresIn_ = text;
}
