/*
 * Signs the local player in to Game Center and holds the game's update back while one of its views
 * is in front. Login makes a new delegate for the attempt; the delegate asks the network, posts
 * the answers to the main thread, and there settles the state, stores the player's id and goes on
 * to load the friends. Service and delegates share token_, a pointer the destructor empties, so a
 * late answer finds null instead of a dead service. The stored count of cancelled sign-ins decides
 * whether a new attempt stays quiet or leads to the Game Center application.
 */
#include "providers/Provider_GameCenter/LoginService_GameCenter.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/os/MainThreadQueue.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_GameCenter/DashboardService_GameCenter.h"
#include "providers/Provider_GameCenter/GameCenterDefaults.h"
#include "providers/Provider_GameCenter/Provider_GameCenter.h"
#include "providers/Provider_GameCenter/UserComponent_GameCenter.h"

namespace Tunemoor {

namespace {
// Devices the network never supported, and the oldest system it runs on.
constexpr const char* kUnsupportedModels[] = {"iPhone1,1", "iPhone1,2", "iPod1,1"};
constexpr const char* kMinimumSystemVersion = "4.1";

std::string g_modelOverride;
// Kept apart from the text, so that an empty model name can be an override too.
bool g_hasModelOverride = false;

GameNetwork::Network& Net() {
    return GameNetwork::Network::GetInstance();
}
}  // namespace

// Reads one number from both texts per round and stops at the first difference: "4.10" against
// "4.9" gives 4 = 4, then 10 > 9, so 1. A text that has ended keeps giving 0, which makes "6"
// equal to "6.0".
int32_t CompareVersionNumbers(const std::string& a, const std::string& b) {
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    while (*pa != '\0' || *pb != '\0') {
        char* ea = nullptr;
        char* eb = nullptr;
        long na = std::strtol(pa, &ea, 10);
        long nb = std::strtol(pb, &eb, 10);
        if (na != nb) return na < nb ? -1 : 1;
        // Steps over a dot, or stays where the number ended. If no digit was read, one character
        // is skipped so that the loop comes to an end, but never past the terminator: "5b" against
        // "5" skips the "b" and gives 0.
        pa = *ea == '.' ? ea + 1 : (ea == pa ? pa + (*pa != '\0') : ea);
        pb = *eb == '.' ? eb + 1 : (eb == pb ? pb + (*pb != '\0') : eb);
    }
    return 0;
}

LoginService_GameCenter::LoginService_GameCenter(Provider_GameCenter* provider)
    : provider_(provider), token_(std::make_shared<LoginService_GameCenter*>(this)) {}

LoginService_GameCenter::~LoginService_GameCenter() {
    // The event must not keep a listener on a destroyed object. Emptying the token afterwards
    // turns answers still waiting for the main thread into no-ops.
    ReleaseHold();
    *token_ = nullptr;
}

const Gantry::AsciiString& LoginService_GameCenter::GetProviderName() const {
    return Provider_GameCenter::GetStaticName();
}

bool LoginService_GameCenter::Configure() {
    // The provider calls this before its dashboard service exists. The result is true even where
    // sign-in is not available, so the provider still sets up its other services.
    Login(Gantry::ServiceManager::GetInstance().GetPrimaryUser(), false);
    return true;
}

// Not a plain getter: it copies the network's present answer into the state, so a sign-out made
// outside the game is noticed. A running or cancelled sign-in is left as it is and counts as not
// logged in.
bool LoginService_GameCenter::IsLoggedIn() {
    if (state_ == kGameCenterSigningIn || state_ == kGameCenterCancelled) return false;
    const bool authenticated = Net().IsAuthenticated();
    SetState(authenticated ? kGameCenterSignedIn : kGameCenterNotSignedIn);
    return authenticated;
}

std::string LoginService_GameCenter::GetDeviceModel() {
    if (g_hasModelOverride) return g_modelOverride;
    utsname name{};
    // An empty model matches no unsupported device, so a failed query does not rule the sign-in
    // out.
    if (uname(&name) != 0) return std::string();
    return name.machine;
}

void LoginService_GameCenter::SetDeviceModelForTests(const char* model) {
    g_hasModelOverride = model != nullptr;
    g_modelOverride = model != nullptr ? model : "";
}

bool LoginService_GameCenter::IsSignInAvailable() {
    if (!Net().HasLocalPlayerClass()) return false;
    const std::string model = GetDeviceModel();
    for (const char* unsupported : kUnsupportedModels)
        if (model == unsupported) return false;
    // Compared as numbers: "4.0.2" fails against "4.1" because 0 < 1 in the second place, while
    // "10.0" passes although it sorts lower as text.
    return CompareVersionNumbers(Net().GetSystemVersion(), kMinimumSystemVersion) >= 0;
}

void LoginService_GameCenter::Login(Gantry::User* user, bool force) {
    GANTRY_ASSERT_MAIN_THREAD();
    if (!IsSignInAvailable()) return;
    // Replacing the delegate does not end an older attempt, as its completions hold that delegate
    // themselves.
    delegate_ = std::make_shared<ProviderGameCenterMainDelegate>(token_);
    // Has to come before the call below, which may settle the state at once; set afterwards, it
    // would overwrite that result with signing in.
    SetState(kGameCenterSigningIn);
    delegate_->AuthenticateLocalUser(user, force);
}

void LoginService_GameCenter::SetState(int32_t state) {
    GANTRY_ASSERT_MAIN_THREAD();
    // Cleared before the check below, which reads it; otherwise the finished sign-in view would
    // keep the hold alive.
    if (state != kGameCenterSigningIn) uiShowing_ = false;
    state_ = state;
    // One hold while signing in, let go when the sign-in ends (unless a
    // dashboard view still needs it).
    if (state == kGameCenterSigningIn) {
        HoldUpdates();
    } else if (!IsGameCenterUiShowing()) {
        ReleaseHold();
    }
}

void LoginService_GameCenter::HoldUpdates() {
    // Signing in can be entered again while the hold is on, for example when the sign-in view
    // appears, and must not add a second listener.
    if (holdingUpdates_) return;
    Gantry::ApplicationEvents::GetInstance().OnPreUpdate.AddListener(this,
                                                                     &LoginService_GameCenter::OnPreUpdate);
    holdingUpdates_ = true;
}

void LoginService_GameCenter::ReleaseHold() {
    if (!holdingUpdates_) return;
    Gantry::ApplicationEvents::GetInstance().OnPreUpdate.RemoveListener(
        this, &LoginService_GameCenter::OnPreUpdate);
    holdingUpdates_ = false;
}

bool LoginService_GameCenter::IsGameCenterUiShowing() const {
    DashboardService_GameCenter* dashboard =
        provider_ != nullptr ? provider_->GetDashboardService() : nullptr;
    // The first sign-in starts before the provider has made its dashboard service; until then
    // nothing counts as showing.
    if (dashboard == nullptr) return false;
    return dashboard->IsAnyScreenShowing() || uiShowing_;
}

// Called in each frame of the hold. While a sign-in runs without a view in front, the game goes on
// updating and the hold just stays ready.
void LoginService_GameCenter::OnPreUpdate(float /*dt*/) {
    if (IsGameCenterUiShowing()) {
        Gantry::ApplicationEvents::GetInstance().skipUpdate = true;
    } else if (state_ != kGameCenterSigningIn) {
        ReleaseHold();  // removal during the firing is deferred by the event
    }
}

// ---- sign-in steps ----------------------------------------------------------

void ProviderGameCenterMainDelegate::AuthenticateLocalUser(Gantry::User* /*user*/, bool force) {
    LoginService_GameCenter* service = Service();
    if (service == nullptr) return;
    if (Net().IsAuthenticated()) {
        // Already signed in (the lasting handler did it): finish here rather
        // than waiting in the signing-in state for an answer that never comes.
        ProcessGameCenterAuth(std::nullopt);
        return;
    }
    // Read before the network is asked, so a cancel in this attempt is not included. With
    // kMaxQuietCancels at 2, stored counts of 0, 1 and 2 still ask quietly and 3 is over the
    // limit.
    const int32_t cancels = GameCenterDefaults::GetInteger(GameCenterDefaults::kCancelCount);
    std::shared_ptr<ProviderGameCenterMainDelegate> self = shared_from_this();

    // Older systems answer this one attempt through a completion; from kHandlerSystemVersion on, a
    // handler is installed that stays and hears later changes too.
    if (CompareVersionNumbers(Net().GetSystemVersion(), kHandlerSystemVersion) < 0) {
        Net().Authenticate([self, cancels, force](const GameNetwork::MaybeError& error) {
            // Needs a forced attempt that was cancelled with at least 3 cancels stored before it.
            // The third cancel itself sees a count of 2, so it is recorded in the normal way, and
            // a forced attempt after it can open the application.
            const bool openApp = error && error->code == GameNetwork::kErrorCancelled &&
                                 cancels > LoginService_GameCenter::kMaxQuietCancels && force;
            // The answer arrives on the network's thread, where the service must not be touched;
            // the captured delegate keeps the attempt alive until the main thread gets to it.
            Gantry::MainThreadQueue::GetInstance().Post([self, error, openApp] {
                LoginService_GameCenter* s = self->Service();
                if (s == nullptr) return;
                if (openApp) {
                    // The player signs in there; the attempt stays open.
                    Net().OpenApplicationUrl(LoginService_GameCenter::kGameCenterAppUrl);
                    return;
                }
                self->ProcessGameCenterAuth(error);
            });
        });
        return;
    }

    // Must be read before the handler is set below, after which there is always one.
    const bool hadHandler = Net().HasAuthenticateHandler();
    Net().SetAuthenticateHandler(
        [self](const GameNetwork::SignInView* view, const GameNetwork::MaybeError& error) {
            // Just the presence of the view crosses to the main thread; the pointer is not kept
            // beyond this call.
            const bool hasView = view != nullptr;
            Gantry::MainThreadQueue::GetInstance().Post([self, hasView, error] {
                if (hasView) {
                    self->OnSignInView();
                } else {
                    self->ProcessGameCenterAuth(error);
                }
            });
        });
    // Past the quiet limit, or when an earlier attempt already installed a handler, an unforced
    // sign-in ends as cancelled right here. The new handler stays in place, so a later answer can
    // still change that state.
    if (cancels > LoginService_GameCenter::kMaxQuietCancels || hadHandler) {
        if (force) {
            // Signing in goes on there; the lasting handler hears how it ends.
            Net().OpenApplicationUrl(LoginService_GameCenter::kGameCenterAppUrl);
        } else {
            service->SetState(kGameCenterCancelled);
        }
    }
}

void ProviderGameCenterMainDelegate::OnSignInView() {
    GANTRY_ASSERT_MAIN_THREAD();
    LoginService_GameCenter* service = Service();
    if (service == nullptr) return;
    // The sign-in view replaces any dashboard view in front.
    if (service->IsGameCenterUiShowing())
        GameCenterProviderDashboardManager::GetInstance().RemoveCurrent(false);
    // The lasting handler may bring the view after the state has become cancelled. Going back to
    // signing in takes the hold again, and with the view marked as showing, OnPreUpdate skips the
    // game's frames.
    service->SetState(kGameCenterSigningIn);
    service->SetUiShowing(true);
}

void ProviderGameCenterMainDelegate::ProcessGameCenterAuth(const GameNetwork::MaybeError& error) {
    GANTRY_ASSERT_MAIN_THREAD();
    LoginService_GameCenter* service = Service();
    if (service == nullptr) return;
    const std::string playerId = Net().GetPlayerId();
    // The id is stored and compared below, so a player without one does not count as signed in.
    const bool signedIn = Net().IsAuthenticated() && !playerId.empty();
    service->SetUiShowing(false);
    if (error) {
        Gantry::WarningPrint("Game Center sign-in ended with error %d\n", error->code);
        // An error need not mean that the player is gone: if the network still has one, the state
        // stays signed in, but neither the stored id nor the friends are touched.
        if (signedIn) {
            service->SetState(kGameCenterSignedIn);
        } else if (error->code == GameNetwork::kErrorCancelled) {
            const int32_t cancels = GameCenterDefaults::GetInteger(GameCenterDefaults::kCancelCount);
            GameCenterDefaults::SetInteger(GameCenterDefaults::kCancelCount, cancels + 1);
            service->SetState(kGameCenterCancelled);
        } else {
            service->SetState(kGameCenterNotSignedIn);
        }
        return;
    }

    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    Gantry::User* primary = manager.GetPrimaryUser();
    if (!signedIn) {
        service->SetState(kGameCenterNotSignedIn);
        // An answer without an error and without a player means a sign-out, so the stored id goes;
        // after an error it is kept.
        if (primary != nullptr)
            primary->RemoveValue(LoginService_GameCenter::kUserIdValue, Gantry::SaveMode::kSave);
        return;
    }

    GameCenterDefaults::SetInteger(GameCenterDefaults::kCancelCount, 0);
    service->SetState(kGameCenterSignedIn);
    if (primary == nullptr) return;
    const char* stored = primary->GetValue(LoginService_GameCenter::kUserIdValue);
    // playerId is not empty here, so a user with no stored id counts as a change as well.
    if (playerId != (stored != nullptr ? stored : "")) {
        // Another player: the progress held for the old one is spread anew.
        if (auto* achievements = manager.GetServiceList<Gantry::IAchievementService>())
            achievements->SyncAchievements(primary);
    }
    // Follows the comparison above, because it overwrites the id compared with.
    primary->SetValue(LoginService_GameCenter::kUserIdValue, playerId.c_str(), Gantry::SaveMode::kSave);
    if (UserComponent_GameCenter* component = UserComponent_GameCenter::Find(primary)) {
        component->SetDisplayName(Net().GetDisplayName());
        // AddFriend does not look for duplicates, so a repeated sign-in would otherwise list the
        // friends twice.
        component->ClearFriends();
    }
    LoadFriends();
}

void ProviderGameCenterMainDelegate::LoadFriends() {
    std::shared_ptr<ProviderGameCenterMainDelegate> self = shared_from_this();
    Net().LoadFriends([self](const std::vector<std::string>& ids, const GameNetwork::MaybeError& error) {
        Gantry::MainThreadQueue::GetInstance().Post([self, ids, failed = error.has_value()] {
            GANTRY_ASSERT_MAIN_THREAD();
            if (self->Service() == nullptr) return;
            // Holds the user through the second request, whose answer comes later.
            Gantry::SmartPtr<Gantry::User> primary(Gantry::ServiceManager::GetInstance().GetPrimaryUser());
            // The flag goes up once the id list has been answered, on a failure too and before the
            // players' names have come.
            if (UserComponent_GameCenter* component = UserComponent_GameCenter::Find(primary.Get()))
                component->SetFriendsLoaded(true);
            if (!failed && primary) self->LoadPlayerData(ids, primary);
        });
    });
}

void ProviderGameCenterMainDelegate::LoadPlayerData(const std::vector<std::string>& ids,
                                                    Gantry::SmartPtr<Gantry::User> user) {
    std::shared_ptr<ProviderGameCenterMainDelegate> self = shared_from_this();
    Net().LoadPlayers(ids, [self, user](const std::vector<GameNetwork::Player>& players,
                                        const GameNetwork::MaybeError& error) {
        // Posted also on an error, so the user is let go on the main thread.
        Gantry::MainThreadQueue::GetInstance().Post([self, user, players, failed = error.has_value()] {
            GANTRY_ASSERT_MAIN_THREAD();
            if (failed || self->Service() == nullptr) return;
            // Looked up again rather than carried along, since the component may have left the
            // user while the request was under way.
            UserComponent_GameCenter* component = UserComponent_GameCenter::Find(user.Get());
            if (component == nullptr) return;
            for (const GameNetwork::Player& player : players) {
                Gantry::User* buddy = new Gantry::User;
                // A friend belongs to no store: nothing of it is saved.
                buddy->SetName(player.displayName.c_str());
                buddy->SetValue(UserComponent_GameCenter::kNameValue, player.displayName.c_str(),
                                Gantry::SaveMode::kNoSave);
                buddy->SetValue(LoginService_GameCenter::kUserIdValue, player.playerId.c_str(),
                                Gantry::SaveMode::kNoSave);
                // The component's smart pointer takes ownership of the new user here; until then
                // nothing holds it.
                component->AddFriend(buddy);
            }
        });
    });
}

}  // namespace Tunemoor
