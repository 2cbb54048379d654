// The Game Center sign-in of the local player. The login service keeps the
// state; the sign-in steps themselves (ProviderGameCenterMainDelegate) talk to
// the game network, whose answers arrive on its own thread and are moved to
// the main thread before they touch the service or any user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/services/ServiceInterfaces.h"
#include "engine/services/users/User.h"
#include "providers/Provider_GameCenter/GameNetwork.h"

namespace Tunemoor {

class Provider_GameCenter;
class ProviderGameCenterMainDelegate;

// Compares dotted version texts number by number ("4.10" is above "4.9");
// negative, 0 or positive as a is below, equal to or above b.
int32_t CompareVersionNumbers(const std::string& a, const std::string& b);
// The system version from which sign-ins go through a lasting handler and
// achievements are reported in one call.
inline constexpr const char* kHandlerSystemVersion = "6.0";

enum GameCenterLoginState : int32_t {
    kGameCenterNotSignedIn = 0,
    kGameCenterSigningIn = 1,
    kGameCenterSignedIn = 2,
    kGameCenterCancelled = 3,
};

class LoginService_GameCenter : public Gantry::ILoginService {
public:
    // The user value holding the signed-in player's id.
    static constexpr const char* kUserIdValue = "GCUserID";
    // More cancelled sign-ins than this and the game stops asking by itself.
    static constexpr int32_t kMaxQuietCancels = 2;
    // The Game Center application's address.
    static constexpr const char* kGameCenterAppUrl = "gamecenter:";

    explicit LoginService_GameCenter(Provider_GameCenter* provider);
    ~LoginService_GameCenter() override;

    // Starts a sign-in of the primary user (who may not exist yet).
    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override;

    bool IsLoggedIn();
    bool IsLoggingIn() const { return state_ == kGameCenterSigningIn; }
    bool HasLoginFailed() const { return state_ == kGameCenterCancelled; }
    // The user may be null; a forced sign-in may open the Game Center application.
    void Login(Gantry::User* user, bool force);

    // Leaving the signing-in state drops the frame hold.
    void SetState(int32_t state);
    int32_t GetState() const { return state_; }
    void SetUiShowing(bool showing) { uiShowing_ = showing; }
    bool IsUiShowing() const { return uiShowing_; }
    // The sign-in view or a dashboard view is in front of the game.
    bool IsGameCenterUiShowing() const;
    // Skips the game's update in every frame a Game Center view is in front;
    // the hold lets go by itself once none is and the sign-in is over.
    void HoldUpdates();
    Provider_GameCenter* GetProvider() const { return provider_; }

    // Whether the machine offers the sign-in at all (class, model, version).
    static bool IsSignInAvailable();
    // "hw.machine"; tests may pretend to be another device (null: the real one).
    static std::string GetDeviceModel();
    static void SetDeviceModelForTests(const char* model);

private:
    void OnPreUpdate(float dt);
    void ReleaseHold();

    Provider_GameCenter* provider_;
    bool uiShowing_ = false;
    int32_t state_ = kGameCenterNotSignedIn;
    bool holdingUpdates_ = false;
    std::shared_ptr<ProviderGameCenterMainDelegate> delegate_;
    // Shared with every sign-in attempt; emptied when the service goes.
    std::shared_ptr<LoginService_GameCenter*> token_;
};

// The sign-in steps. A new one is made for every attempt; completions of an
// older attempt still reach the service as long as it exists.
class ProviderGameCenterMainDelegate : public std::enable_shared_from_this<ProviderGameCenterMainDelegate> {
public:
    using ServiceToken = std::shared_ptr<LoginService_GameCenter*>;

    explicit ProviderGameCenterMainDelegate(ServiceToken service) : service_(std::move(service)) {}

    void AuthenticateLocalUser(Gantry::User* user, bool force);
    // Main thread: the outcome of an authentication.
    void ProcessGameCenterAuth(const GameNetwork::MaybeError& error);
    // Fills the primary user's friend list with the given players.
    void LoadPlayerData(const std::vector<std::string>& ids, Gantry::SmartPtr<Gantry::User> user);

private:
    // Main thread only: the service, or null once it has gone.
    LoginService_GameCenter* Service() const { return *service_; }
    void OnSignInView();
    void LoadFriends();

    ServiceToken service_;
};

}  // namespace Tunemoor
