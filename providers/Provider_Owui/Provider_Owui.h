// The provider through which the game reaches the online service's sign-in:
// Facebook and Google sign-in, logout, the current online user and the
// support mail. It fills the game's login seam (Tunemoor::ILoginProvider)
// while it exists, creates the login service when it initialises, polls the
// one running sign-in or logout every frame and gives every local user an
// "Owui" component. Its settings live in Provider_Orbwire's document.
#pragma once

#include <string>

#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "Source/Game/LoginProvider.h"
#include "engine/services/Service.h"
#include "providers/Provider_Owui/OwuiLoginService.h"

namespace Gantry {
class ServiceManager;
class User;
}  // namespace Gantry

// The game's view of the signed-in online user.
class OwuiLoginUser final : public Tunemoor::ILoginUser {
public:
    bool HasLinkedAccount(const char* kind) const override;
};

class Provider_Owui final : public Gantry::Provider, public Tunemoor::ILoginProvider, public IOwuiAccounts {
public:
    static constexpr const char* kName = "Provider_Owui";

    explicit Provider_Owui(Gantry::ServiceManager& owner);
    ~Provider_Owui() override;
    Provider_Owui(const Provider_Owui&) = delete;
    Provider_Owui& operator=(const Provider_Owui&) = delete;

    // Registers the provider's factory (skipped when the configuration disables it).
    static void Register(Gantry::ServiceManager& manager);

    bool Init() override;
    const char* GetName() const override { return kName; }
    void CreateUserComponent(Gantry::User* user) override;
    void ReleaseUserComponent(Gantry::User* /*user*/) override {}
    void Update() override;

    // The game's login seam. Each login and Logout reports exactly once; at
    // once with flag 0 and empty texts while the provider is not active.
    Tunemoor::ILoginUser* GetOrbwireUser() override;
    // Facebook needs its provider switched on and an app id; Google a client id.
    bool IsLoginAvailable(Tunemoor::LoginNetwork network) const override;
    void LoginWithFacebook(const Tunemoor::LoginResultDelegate& result,
                           const Tunemoor::AccountConflictDelegate& conflict) override;
    void LoginWithGoogle(const Tunemoor::LoginResultDelegate& result,
                         const Tunemoor::AccountConflictDelegate& conflict) override;
    void Logout(const Tunemoor::LoginResultDelegate& result) override;

    // ---- IOwuiAccounts ----
    Orbwire::RefPtr<Orbwire::IUser> GetOnlineUser() const override;
    void ActivateAccount(const char* authToken, const char* accountId) override;
    // Opens the mail composer with the support mail; nothing without a
    // support address or an online-service provider.
    void ContactSupport() override;
    // The support mail's subject and body.
    static std::string BuildSupportSubject();
    static std::string BuildSupportBody();

private:
    Gantry::ServiceManager& owner_;
    OwuiLoginUser loginUser_;
};

// The provider registered under "Provider_Owui", or null.
Provider_Owui* FindOwuiProvider();
