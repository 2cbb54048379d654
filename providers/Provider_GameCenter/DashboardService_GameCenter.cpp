/*
 * Puts Game Center's screens over the game and keeps track of the one in front. ShowScreen turns a
 * screen name into a view and hands it to the dashboard manager, which owns it, shows it through
 * the network and drops it when the matching finish message arrives. A player who is not signed in
 * goes to the sign-in, and an inactive provider leads to a dialog. The manager is one shared
 * instance, so what counts as showing is the same for all callers.
 */
#include "providers/Provider_GameCenter/DashboardService_GameCenter.h"

#include <cstring>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/platform/events/Dialog.h"
#include "engine/platform/input/TouchInput.h"
#include "engine/platform/os/MainThreadQueue.h"
#include "providers/Provider_GameCenter/GameNetwork.h"
#include "providers/Provider_GameCenter/LeaderboardService_GameCenter.h"
#include "providers/Provider_GameCenter/LoginService_GameCenter.h"
#include "providers/Provider_GameCenter/Provider_GameCenter.h"

namespace Tunemoor {

namespace {
// The names IsScreenSupported accepts. ShowScreen takes more than these: "Default" and unknown
// names end at the achievement view.
constexpr const char* kSupportedScreens[] = {
    Gantry::IDashboardService::kLeaderboardScreen, Gantry::IDashboardService::kAchievementScreen,
    DashboardService_GameCenter::kAddFriendsScreen, Gantry::IDashboardService::kAccountScreen,
    Gantry::IDashboardService::kMatchMakerScreen};

// The "Sign In" button of the disabled dialog. The Game Center application is
// not a web address, so it goes to the network rather than the browser.
void OpenGameCenterApp(int32_t /*button*/) {
    GameNetwork::Network::GetInstance().OpenApplicationUrl(DashboardService_GameCenter::kSignInAppUrl);
}

// Compares the text, case included. Neither argument may be null, so callers deal with null first.
bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}
}  // namespace

// ---- dashboard manager --------------------------------------------------------

GameCenterProviderDashboardManager& GameCenterProviderDashboardManager::GetInstance() {
    static GameCenterProviderDashboardManager manager;
    return manager;
}

// A null view only removes the current one. When one view replaces another, both changes are
// recorded without animation, whatever the caller asked for.
void GameCenterProviderDashboardManager::Attach(std::unique_ptr<GameCenterView> view, bool animated) {
    if (current_) {
        RemoveCurrent(false);
        animated = false;
    }
    if (!view) return;
    Gantry::DebugPrint("attach gamecentre dashboard\n");
    Record({view->kind, true, animated});
    // The serial ties a finish message to its view. If view 1 is replaced by view 2 and the
    // message for 1 comes late, 1 does not match 2 and the new view stays. The callbacks carry
    // only this number, no pointer to a view.
    const int32_t serial = nextSerial_++;
    view->serial = serial;
    current_ = std::move(view);
    // The network answers on its own thread.
    GameNetwork::Network::GetInstance().ShowView([serial] {
        Gantry::MainThreadQueue::GetInstance().Post(
            [serial] { GameCenterProviderDashboardManager::GetInstance().OnViewFinished(serial); });
    });
}

void GameCenterProviderDashboardManager::RemoveCurrent(bool animated) {
    if (!current_) return;
    // Recorded before the reset, as the kind is read from the view that is about to go.
    Record({current_->kind, false, animated});
    current_.reset();
}

void GameCenterProviderDashboardManager::OnViewFinished(int32_t serial) {
    if (current_ && current_->serial == serial) RemoveCurrent(true);
}

void GameCenterProviderDashboardManager::Record(const Transition& transition) {
    transitions_.push_back(transition);
    while (transitions_.size() > kKeptTransitions) transitions_.pop_front();
}

// The serial counter runs on, so a finish message from before the reset cannot match a view
// attached after it.
void GameCenterProviderDashboardManager::ResetForTests() {
    current_.reset();
    transitions_.clear();
}

// ---- service --------------------------------------------------------------------

bool DashboardService_GameCenter::Configure() {
    // Back to the state after construction, without the two callbacks. A view already in front
    // stays there.
    first_.Reset();
    second_.Reset();
    parameter_.clear();
    screen_ = kDefaultScreen;
    return true;
}

const Gantry::AsciiString& DashboardService_GameCenter::GetProviderName() const {
    return Provider_GameCenter::GetStaticName();
}

bool DashboardService_GameCenter::IsScreenSupported(const char* screen) {
    if (screen == nullptr) return false;
    for (const char* supported : kSupportedScreens)
        if (Is(screen, supported)) return true;
    return false;
}

// A null screen means "Default" and a null parameter an empty one. Without a login service the
// sign-in check is skipped.
void DashboardService_GameCenter::ShowScreen(const char* screen, const char* parameter) {
    if (provider_ == nullptr) return;
    if (screen == nullptr) screen = kDefaultScreen;
    if (parameter == nullptr) parameter = "";
    if (login_ != nullptr && !login_->IsLoggedIn()) {
        // The player signs in first; the screen is not shown.
        login_->Login(nullptr, true);
        // Leaves before screen_ and parameter_ are set, so ShowCurrentScreen still repeats the
        // last screen that got past the sign-in.
        return;
    }
    Gantry::TouchInputDevice* touches = Gantry::TouchInputDevice::GetCurrentDevice();
    screen_ = screen;
    parameter_ = parameter;

    GameCenterProviderDashboardManager& manager = GameCenterProviderDashboardManager::GetInstance();
    if (provider_->IsActive()) {
        auto view = std::make_unique<GameCenterView>();
        if (Is(screen, kLeaderboardScreen)) {
            view->kind = kGameCenterLeaderboardView;
            LeaderboardService_GameCenter* boards = provider_->GetLeaderboardService();
            // The parameter is the game's own leaderboard id, swapped here for Game Center's. With
            // an empty or unknown id the category stays empty.
            if (*parameter != '\0' && boards != nullptr) {
                if (const GameCenterLeaderboard* board = boards->FindLeaderboard(parameter))
                    view->category = board->GetProviderId();
            }
            manager.Attach(std::move(view));
        } else if (Is(screen, kAddFriendsScreen)) {
            view->kind = kGameCenterFriendRequestView;
            manager.Attach(std::move(view));
        } else if (Is(screen, kMatchMakerScreen)) {
            // Nothing to show: there is no match making.
        } else if (Is(screen, kAccountScreen)) {
            // Opens outside the game, so no view is attached and the one made above is simply
            // dropped.
            GameNetwork::Network::GetInstance().OpenApplicationUrl(kAccountUrl);
        } else {
            view->kind = kGameCenterAchievementView;  // also "Default" and unknown names
            manager.Attach(std::move(view));
        }
    } else {
        Gantry::DialogManager::GetInstance().ShowDialog2(kDisabledTitle, kDisabledText, "Cancel",
                                                         Gantry::DialogCallback(), "Sign In",
                                                         Gantry::DialogCallback(&OpenGameCenterApp), true);
    }
    // Asks the manager rather than the branch taken, so a view left from an earlier call holds the
    // updates too.
    if (login_ != nullptr && IsAnyScreenShowing()) login_->HoldUpdates();
    // No touch may stay down under the new view.
    if (touches != nullptr) touches->Reset();
}

void DashboardService_GameCenter::ShowCurrentScreen() {
    // Copies, because ShowScreen assigns to both members while it still reads its arguments.
    const std::string screen = screen_;
    const std::string parameter = parameter_;
    ShowScreen(screen.c_str(), parameter.c_str());
}

void DashboardService_GameCenter::HideScreen() {
    GameCenterProviderDashboardManager::GetInstance().RemoveCurrent(true);
}

}  // namespace Tunemoor
