// The engine's provider for the maker's online service. It creates the
// online client over the engine's host bridge, registers its services with
// the service manager, gives every local user an "Orbwire" component and
// drives the client every frame. The game saves, then sends "syncpoint":
// the provider then schedules each slot user's synchronisation.
#pragma once

#include <string>

#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/Service.h"

namespace Gantry {
class NamedEvent;
class ServiceManager;
class User;
}  // namespace Gantry
namespace Orbwire {
class Client;
}

class OrbwireHost;
class AchievementService_Orbwire;
class AuthenticationService_Orbwire;
class SettingService_Orbwire;
class VersionService_Orbwire;
class LeaguesService_Orbwire;
class TimeService_Orbwire;
class CloudService_Orbwire;
class FriendsService_Orbwire;
class StoreService_Orbwire;
class InventoryService_Orbwire;
class BankService_Orbwire;
class PurchaseService_Orbwire;
class NewsService_Orbwire;
class LeaderboardService_Orbwire;
class AsyncService_Orbwire;

// Elements of "Provider_Orbwire.xml" the provider reads.
inline constexpr const char* kOrbwireGameFamilyElement = "gameFamily";
inline constexpr const char* kOrbwireSupportEmailElement = "supportEmail";
inline constexpr const char* kOrbwireLeaguesEnabledElement = "leaguesEnabled";
inline constexpr const char* kOrbwireLeaguesElement = "leagues";
inline constexpr const char* kOrbwireAchievementsEnabledElement = "achievementsEnabled";
// The named event after which every slot user synchronises.
inline constexpr const char* kSyncPointEvent = "syncpoint";

class Provider_Orbwire final : public Gantry::Provider {
public:
    static constexpr const char* kName = "Provider_Orbwire";

    explicit Provider_Orbwire(Gantry::ServiceManager& owner);
    ~Provider_Orbwire() override;

    // Registers the provider's factory with the manager (once per manager).
    static void Register(Gantry::ServiceManager& manager);

    bool Init() override;
    const char* GetName() const override { return kName; }
    void CreateUserComponent(Gantry::User* user) override;
    void ReleaseUserComponent(Gantry::User* /*user*/) override {}
    void Update() override;

    // The local user of that account (made when missing) with the new token;
    // null without a user store.
    Gantry::User* GetOrCreateUser(const char* authToken, const char* accountId);
    // The named event "logged_out" with "to" and "from".
    void SendLoggedOut(const char* to, const char* from);
    void OnSyncPoint(const Gantry::NamedEvent& event);

    Orbwire::Client* GetClient() const { return client_.Get(); }
    OrbwireHost* GetHost() const { return host_.Get(); }
    const std::string& GetSupportEmail() const { return supportEmail_; }
    SettingService_Orbwire* GetSettingService() const { return settingService_; }
    TimeService_Orbwire* GetTimeService() const { return timeService_; }
    // Null when the provider document turns achievements off.
    AchievementService_Orbwire* GetAchievementService() const { return achievementService_; }
    AuthenticationService_Orbwire* GetAuthenticationService() const { return authenticationService_; }
    VersionService_Orbwire* GetVersionService() const { return versionService_; }
    CloudService_Orbwire* GetCloudService() const { return cloudService_; }
    FriendsService_Orbwire* GetFriendsService() const { return friendsService_; }
    StoreService_Orbwire* GetStoreService() const { return storeService_; }
    InventoryService_Orbwire* GetInventoryService() const { return inventoryService_; }
    BankService_Orbwire* GetBankService() const { return bankService_; }
    PurchaseService_Orbwire* GetPurchaseService() const { return purchaseService_; }
    NewsService_Orbwire* GetNewsService() const { return newsService_; }
    LeaderboardService_Orbwire* GetLeaderboardService() const { return leaderboardService_; }
    AsyncService_Orbwire* GetAsyncService() const { return asyncService_; }
    // Null unless the provider document turns leagues on.
    LeaguesService_Orbwire* GetLeaguesService() const { return leaguesService_; }
    bool HasLeaguesEnabled() const { return leaguesEnabled_; }
    bool HasAchievementsEnabled() const { return achievementsEnabled_; }

private:
    // The service address: the ORBWIRE_UNIVERSE setting when set, else the
    // remote configuration's "orbwire"/"buildId" pair.
    void ApplyUniverse();
    void RegisterServices();
    void DestroyServices();

    Gantry::ServiceManager& owner_;
    Orbwire::RefPtr<Orbwire::Client> client_;
    Orbwire::RefPtr<OrbwireHost> host_;
    AchievementService_Orbwire* achievementService_ = nullptr;
    TimeService_Orbwire* timeService_ = nullptr;
    SettingService_Orbwire* settingService_ = nullptr;
    AuthenticationService_Orbwire* authenticationService_ = nullptr;
    VersionService_Orbwire* versionService_ = nullptr;
    FriendsService_Orbwire* friendsService_ = nullptr;
    CloudService_Orbwire* cloudService_ = nullptr;
    StoreService_Orbwire* storeService_ = nullptr;
    InventoryService_Orbwire* inventoryService_ = nullptr;
    BankService_Orbwire* bankService_ = nullptr;
    PurchaseService_Orbwire* purchaseService_ = nullptr;
    NewsService_Orbwire* newsService_ = nullptr;
    LeaderboardService_Orbwire* leaderboardService_ = nullptr;
    AsyncService_Orbwire* asyncService_ = nullptr;
    LeaguesService_Orbwire* leaguesService_ = nullptr;
    std::string supportEmail_;
    std::string refusedUniverse_;
    bool leaguesEnabled_ = false;
    bool achievementsEnabled_ = true;
    bool subscribed_ = false;
};

// The provider registered under "Provider_Orbwire", or null.
Provider_Orbwire* GetOrbwireProvider();
