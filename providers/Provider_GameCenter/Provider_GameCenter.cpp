/*
 * Builds the Game Center services and hands them to the service manager. Init works in two passes:
 * it first creates and configures the services, and registers and enables them once all of that
 * has succeeded, so a failure leaves none registered. The provider owns them through raw pointers
 * that start as null, which lets the destructor also clean up after an Init that stopped halfway.
 */
#include "providers/Provider_GameCenter/Provider_GameCenter.h"

#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "providers/Provider_GameCenter/AchievementService_GameCenter.h"
#include "providers/Provider_GameCenter/DashboardService_GameCenter.h"
#include "providers/Provider_GameCenter/LeaderboardService_GameCenter.h"
#include "providers/Provider_GameCenter/LoginService_GameCenter.h"
#include "providers/Provider_GameCenter/UserComponent_GameCenter.h"

namespace Tunemoor {

void Provider_GameCenter::Register() {
    // Static, so that the factory outlives the call that hands it over.
    static Gantry::ProviderFactoryOf<Provider_GameCenter> factory;
    Gantry::ServiceManager::GetInstance().RegisterProviderFactory(factory);
}

const Gantry::AsciiString& Provider_GameCenter::GetStaticName() {
    static const Gantry::AsciiString name(kName);
    return name;
}

Provider_GameCenter::~Provider_GameCenter() {
    // The service manager takes the services out of its lists with the provider.
    delete achievements_;
    delete leaderboards_;
    delete dashboard_;
    // Goes last, because the dashboard service was built with a pointer to it.
    delete login_;
}

bool Provider_GameCenter::Init() {
    Gantry::ServiceManagerConfig* config = manager_->GetConfig();
    if (config == nullptr || !config->LoadProviderDocument(kName)) return false;

    login_ = new LoginService_GameCenter(this);
    // This already starts the first sign-in, while dashboard_ is still null.
    if (!login_->Configure()) return false;
    if (config->GetProviderElement(kName, Gantry::IAchievementService::kInterfaceName)) {
        achievements_ = new AchievementService_GameCenter;
        if (!achievements_->Configure()) return false;
    }
    if (config->GetProviderElement(kName, Gantry::ILeaderboardService::kInterfaceName)) {
        leaderboards_ = new LeaderboardService_GameCenter(this);
        if (!leaderboards_->Configure()) return false;
    }
    // Needs login_, so it is made after the login service.
    dashboard_ = new DashboardService_GameCenter(this, login_);
    if (!dashboard_->Configure()) return false;

    manager_->RegisterService<Gantry::ILoginService>(login_);
    login_->SetEnabled(true);
    if (achievements_ != nullptr) {
        manager_->RegisterService<Gantry::IAchievementService>(achievements_);
        achievements_->SetEnabled(true);
    }
    if (leaderboards_ != nullptr) {
        manager_->RegisterService<Gantry::ILeaderboardService>(leaderboards_);
        leaderboards_->SetEnabled(true);
    }
    manager_->RegisterService<Gantry::IDashboardService>(dashboard_);
    dashboard_->SetEnabled(true);
    return true;
}

void Provider_GameCenter::CreateUserComponent(Gantry::User* user) {
    if (user != nullptr) user->AddComponent(new UserComponent_GameCenter(this));
}

}  // namespace Tunemoor
