// Game Center's own screens over the game. The dashboard manager holds the one
// view in front; the service picks the view for a screen name, sends a player
// who is not signed in to the sign-in instead, and offers to open the Game
// Center application when the provider is switched off.
#pragma once

#include <cstdint>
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
};

// Holds at most one view: attaching another removes the first at once.
class GameCenterProviderDashboardManager {
public:
    struct Transition {
        GameCenterViewKind kind;
        bool presented;  // false: dismissed
        bool animated;
    };

    static GameCenterProviderDashboardManager& GetInstance();

    void Attach(std::unique_ptr<GameCenterView> view, bool animated = true);
    void RemoveCurrent(bool animated = true);
    // The view's finish message: it goes when it is the current one.
    void OnViewFinished(const GameCenterView* view);
    const GameCenterView* GetCurrent() const { return current_.get(); }

    // What was presented and dismissed, oldest first.
    const std::vector<Transition>& GetTransitions() const { return transitions_; }
    void ResetForTests();

private:
    GameCenterProviderDashboardManager() = default;

    std::unique_ptr<GameCenterView> current_;
    std::vector<Transition> transitions_;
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

    bool IsAnyScreenShowing() const { return GameCenterProviderDashboardManager::GetInstance().GetCurrent() != nullptr; }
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
