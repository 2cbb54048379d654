// Game Center in the service manager: the sign-in, achievements, leaderboards
// and dashboards of the game network (GameNetwork.h), one service each. The
// provider document "Provider_GameCenter" decides which of the achievement
// and leaderboard services exist; the login and dashboard services always do.
#pragma once

#include "engine/core/text/AsciiString.h"
#include "engine/services/Service.h"

namespace Tunemoor {

class LoginService_GameCenter;
class AchievementService_GameCenter;
class LeaderboardService_GameCenter;
class DashboardService_GameCenter;

class Provider_GameCenter : public Gantry::Provider {
public:
    static constexpr const char* kName = "Provider_GameCenter";

    explicit Provider_GameCenter(Gantry::ServiceManager& manager) : manager_(&manager) {}
    ~Provider_GameCenter() override;

    // Hands the factory to the service manager (skipped there when the
    // configuration disables the provider).
    static void Register();
    // The provider name every service of this provider answers.
    static const Gantry::AsciiString& GetStaticName();

    bool Init() override;
    const char* GetName() const override { return kName; }
    void CreateUserComponent(Gantry::User* user) override;

    Gantry::ServiceManager* GetManager() const { return manager_; }
    LoginService_GameCenter* GetLoginService() const { return login_; }
    AchievementService_GameCenter* GetAchievementService() const { return achievements_; }
    LeaderboardService_GameCenter* GetLeaderboardService() const { return leaderboards_; }
    DashboardService_GameCenter* GetDashboardService() const { return dashboard_; }

private:
    Gantry::ServiceManager* manager_;
    AchievementService_GameCenter* achievements_ = nullptr;
    LeaderboardService_GameCenter* leaderboards_ = nullptr;
    DashboardService_GameCenter* dashboard_ = nullptr;
    LoginService_GameCenter* login_ = nullptr;
};

}  // namespace Tunemoor
