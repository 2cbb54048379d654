// Game Center's own screens over the game. The dashboard manager holds the one
// view in front; the service picks the view for a screen name, sends a player
// who is not signed in to the sign-in instead, and offers to open the Game
// Center application when the provider is switched off.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ServiceInterfaces.h"

namespace Tunemoor {

class Provider_GameCenter;
class LoginService_GameCenter;

enum GameCenterViewKind : int32_t {
    kGameCenterLeaderboardView,
    kGameCenterAchievementView,
    kGameCenterFriendRequestView,
};

struct GameCenterView {
    GameCenterViewKind kind = kGameCenterAchievementView;
    std::string category;  // leaderboard views only; empty: the network's default
    int32_t serial = 0;    // given when attached
};

// Holds at most one view: attaching another removes the first at once. An
// attached view is put up by the game network, whose finish message (on the
// main thread) removes it again.
class GameCenterProviderDashboardManager {
public:
    struct Transition {
        GameCenterViewKind kind;
        bool presented;  // false: dismissed
        bool animated;
    };
    // Only the latest transitions are kept, for inspection.
    static constexpr size_t kKeptTransitions = 16;

    static GameCenterProviderDashboardManager& GetInstance();

    void Attach(std::unique_ptr<GameCenterView> view, bool animated = true);
    void RemoveCurrent(bool animated = true);
    // The view's finish message: it goes when it is still the current one.
    void OnViewFinished(int32_t serial);
    const GameCenterView* GetCurrent() const { return current_.get(); }

    // The latest presented and dismissed views, oldest first.
    const std::deque<Transition>& GetTransitions() const { return transitions_; }
    void ResetForTests();

private:
    GameCenterProviderDashboardManager() = default;
    void Record(const Transition& transition);

    std::unique_ptr<GameCenterView> current_;
    std::deque<Transition> transitions_;
    int32_t nextSerial_ = 1;
};

class DashboardService_GameCenter : public Gantry::IDashboardService {
public:
    static constexpr const char* kAddFriendsScreen = "AddFriendsScreen";
    static constexpr const char* kDefaultScreen = "Default";
    static constexpr const char* kAccountUrl = "gamecenter:/me/account";
    static constexpr const char* kSignInAppUrl = "gamecenter://";
    static constexpr const char* kDisabledTitle = "Game Center Disabled";
    static constexpr const char* kDisabledText = "Sign in with the Game Center application to enable";

    DashboardService_GameCenter(Provider_GameCenter* provider, LoginService_GameCenter* login)
        : provider_(provider), login_(login) {}

    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override;

    void SetFirstCallback(const ScreenCallback& callback) override { first_ = callback; }
    void SetSecondCallback(const ScreenCallback& callback) override { second_ = callback; }
    bool IsScreenSupported(const char* screen) override;
    void ShowScreen(const char* screen, const char* parameter) override;
    void ShowCurrentScreen() override;
    void HideScreen() override;

    bool IsAnyScreenShowing() const {
        return GameCenterProviderDashboardManager::GetInstance().GetCurrent() != nullptr;
    }
    const std::string& GetCurrentScreen() const { return screen_; }
    const std::string& GetCurrentParameter() const { return parameter_; }

private:
    Provider_GameCenter* provider_;
    LoginService_GameCenter* login_;
    ScreenCallback first_;
    ScreenCallback second_;
    std::string screen_ = kDefaultScreen;
    std::string parameter_;
};

}  // namespace Tunemoor
