/*
 * Follows one online user for a local user and passes renewed platform tokens on to it. Update
 * does the work in order: it attaches to the online user once there is one, then serves pending
 * renewals from the login service's finished logins. OnDetach and the destructor both let the
 * online user go.
 */
#include "providers/Provider_Owui/UserComponent_Owui.h"

#include "OrbwireAPI/Public/User.h"
#include "engine/services/users/User.h"
#include "providers/Provider_Facebook/FacebookLogin.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"
#include "providers/Provider_Owui/GoogleLogin.h"
#include "providers/Provider_Owui/OwuiLoginService.h"

UserComponent_Owui::UserComponent_Owui() : listener_(new OwuiUserListener(this)) {}

UserComponent_Owui::~UserComponent_Owui() {
    DropOnlineUser();
    // The listener is reference counted and may outlive this component, so its way back is cut
    // here.
    listener_->Detach();
}

// Can run twice, as when OnDetach is followed by the destructor: the second time there is no user
// left to leave.
void UserComponent_Owui::DropOnlineUser() {
    if (onlineUser_) onlineUser_->RemoveListener(listener_.Get());
    onlineUser_.Reset();
}

int32_t UserComponent_Owui::OnDetach(Gantry::User* /*user*/) {
    DropOnlineUser();
    // Without an owner Update finds no "Orbwire" component, so it cannot attach again.
    owner_ = nullptr;
    return 0;
}

void UserComponent_Owui::OnUserInitialised() {
    // Requests made before the user was initialised are dropped; the update that follows attaches
    // without waiting for the next frame.
    pendingGoogleRenewal_ = false;
    pendingFacebookRenewal_ = false;
    Update();
}

bool UserComponent_Owui::IsLinkedAccount(const char* accountType) const {
    return onlineUser_ && onlineUser_->IsLinkedAccount(accountType);
}

void UserComponent_Owui::Update() {
    auto* component = owner_ != nullptr
                          ? static_cast<UserComponent_Orbwire*>(owner_->GetComponent(kOrbwireComponentName))
                          : nullptr;
    // Attached once, to the first online user the "Orbwire" component holds.
    if (!onlineUser_ && component != nullptr && component->GetLibraryUser() != nullptr) {
        onlineUser_ = component->GetLibraryUser();
        onlineUser_->AddListener(listener_.Get());
    }
    if (!onlineUser_) return;
    OwuiLoginService* service = OwuiLoginService::FindInstance();
    if (service == nullptr) return;
    // The request stays pending until the login is finished. It is then cleared before the token
    // is looked at, so a login that ended without a token is not tried again.
    if (pendingFacebookRenewal_ && service->GetFacebookLogin() != nullptr &&
        service->GetFacebookLogin()->IsFinished()) {
        pendingFacebookRenewal_ = false;
        const Tunemoor::FacebookLogin& facebook = *service->GetFacebookLogin();
        if (facebook.HasAccessToken())
            onlineUser_->RenewToken("facebook", facebook.GetAccessToken().c_str(), "",
                                    facebook.GetExpiresIn().c_str());
    }
    if (pendingGoogleRenewal_ && service->GetGoogleLogin() != nullptr &&
        service->GetGoogleLogin()->IsFinished()) {
        pendingGoogleRenewal_ = false;
        const GoogleLogin& google = *service->GetGoogleLogin();
        if (google.HasAccessToken())
            onlineUser_->RenewToken("google", google.GetAccessToken().c_str(),
                                    google.GetRefreshToken().c_str(), google.GetExpiresIn().c_str());
    }
}
