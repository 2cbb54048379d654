// The login provider's part of every local user: it follows the user's
// online user (held once the "Orbwire" component has one) so that linked
// accounts can be asked, and renews a platform token when asked to.
#pragma once

#include <cstdint>

#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/users/UserComponent.h"

class UserComponent_Owui;

inline constexpr const char* kOwuiComponentName = "Owui";
inline constexpr int32_t kOwuiComponentPriority = 0;

// Hears the online user for its component; nothing needs its reports yet.
class OwuiUserListener final : public Orbwire::IUserListener {
public:
    explicit OwuiUserListener(UserComponent_Owui* component) : component_(component) {}
    void Detach() { component_ = nullptr; }

private:
    UserComponent_Owui* component_;
};

class UserComponent_Owui final : public Gantry::IUserComponent {
public:
    UserComponent_Owui();
    ~UserComponent_Owui() override;
    UserComponent_Owui(const UserComponent_Owui&) = delete;
    UserComponent_Owui& operator=(const UserComponent_Owui&) = delete;

    void OnAttach(Gantry::User* user) override { owner_ = user; }
    int32_t OnDetach(Gantry::User* user) override;
    void OnUserInitialised() override;
    const char* GetName() const override { return kOwuiComponentName; }
    int32_t GetPriority() const override { return kOwuiComponentPriority; }
    void Update() override;
    int32_t GetStatus() const override { return 1; }
    const char* GetDisplayName() const override { return ""; }
    bool IsLinkedAccount(const char* accountType) const override;

    // Set by nothing yet: a renewal of the platform's token on the next update.
    void RequestFacebookRenewal() { pendingFacebookRenewal_ = true; }
    void RequestGoogleRenewal() { pendingGoogleRenewal_ = true; }

private:
    void DropOnlineUser();

    Gantry::User* owner_ = nullptr;
    Orbwire::RefPtr<Orbwire::IUser> onlineUser_;
    Orbwire::RefPtr<OwuiUserListener> listener_;
    bool pendingGoogleRenewal_ = false;
    bool pendingFacebookRenewal_ = false;
};
