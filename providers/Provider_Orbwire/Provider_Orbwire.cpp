/*
 * Builds the online client and its services for the engine, drives them and takes them down again.
 * Init reads the provider document, makes the host, the client and then the services; once all of
 * these are configured it registers them and subscribes to the sync event. Update re-reads the
 * service address, runs the host's HTTP work and advances the client. The destructor goes the
 * other way: event, user components, services, client, host. The service objects are held by raw
 * pointers that this class owns, and a pointer stays null when its service was never made.
 */
#include "providers/Provider_Orbwire/Provider_Orbwire.h"

#include <json/value.h>

#include <cstring>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "config/Deployment.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Orbwire/AchievementService_Orbwire.h"
#include "providers/Provider_Orbwire/AsyncService_Orbwire.h"
#include "providers/Provider_Orbwire/AuthenticationService_Orbwire.h"
#include "providers/Provider_Orbwire/BankService_Orbwire.h"
#include "providers/Provider_Orbwire/CloudService_Orbwire.h"
#include "providers/Provider_Orbwire/FriendsService_Orbwire.h"
#include "providers/Provider_Orbwire/InventoryService_Orbwire.h"
#include "providers/Provider_Orbwire/LeaderboardService_Orbwire.h"
#include "providers/Provider_Orbwire/LeaguesService_Orbwire.h"
#include "providers/Provider_Orbwire/NewsService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireHost.h"
#include "providers/Provider_Orbwire/PurchaseService_Orbwire.h"
#include "providers/Provider_Orbwire/SettingService_Orbwire.h"
#include "providers/Provider_Orbwire/StoreService_Orbwire.h"
#include "providers/Provider_Orbwire/TimeService_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"
#include "providers/Provider_Orbwire/VersionService_Orbwire.h"

namespace {

// Null means that the element or its "value" attribute is missing; an attribute that is present
// but empty gives "" instead. The text belongs to the loaded document, so callers compare it at
// once or copy it.
const char* ElementValue(pugi::xml_node root, const char* name) {
    pugi::xml_node element = root.child(name);
    if (!element) return nullptr;
    pugi::xml_attribute value = element.attribute("value");
    return value ? value.value() : nullptr;
}

}  // namespace

Provider_Orbwire* GetOrbwireProvider() {
    return Gantry::ServiceManager::GetInstance().GetProvider<Provider_Orbwire>();
}

Provider_Orbwire::Provider_Orbwire(Gantry::ServiceManager& owner) : owner_(owner) {}

void Provider_Orbwire::Register(Gantry::ServiceManager& manager) {
    // A function-local static is built on the first call and lives until the program ends, so the
    // reference handed to the manager does not dangle when this function returns.
    static Gantry::ProviderFactoryOf<Provider_Orbwire> factory;
    manager.RegisterProviderFactory(factory);
}

// The order matters: what refers to the provider or the client goes before them. The two
// references are also reset by hand because client_ is declared before host_, so plain member
// destruction would release the host first, while the client was created with a raw pointer to it.
Provider_Orbwire::~Provider_Orbwire() {
    // The flag is set at the very end of Init, so a provider whose Init failed has nothing to
    // unsubscribe.
    if (subscribed_) {
        Gantry::EventDispatcher::GetInstance().Unsubscribe(kSyncPointEvent, this,
                                                           &Provider_Orbwire::OnSyncPoint);
    }
    // CreateUserComponent gave each component a pointer to this provider, and ReleaseUserComponent
    // does nothing, so the components are collected here. Each is taken off its user before it is
    // deleted, which keeps the user from holding a dead pointer.
    if (Gantry::UserStore* store = owner_.GetUserStore()) {
        for (int32_t i = 0; i < store->GetUserCount(); ++i) {
            Gantry::User* user = store->GetUserAt(i);
            Gantry::IUserComponent* component = user->GetComponent(kOrbwireComponentName);
            if (component == nullptr) continue;
            user->RemoveComponent(component);
            delete component;
        }
    }
    DestroyServices();
    client_.Reset();
    host_.Reset();
}

// Works after a partial Init as well, since deleting a null pointer does nothing. Setting each
// pointer to null makes a second call harmless and lets the getters answer null.
void Provider_Orbwire::DestroyServices() {
    delete bankService_;
    bankService_ = nullptr;
    delete storeService_;
    storeService_ = nullptr;
    delete newsService_;
    newsService_ = nullptr;
    delete inventoryService_;
    inventoryService_ = nullptr;
    delete leaguesService_;
    leaguesService_ = nullptr;
    delete timeService_;
    timeService_ = nullptr;
    delete purchaseService_;
    purchaseService_ = nullptr;
    delete versionService_;
    versionService_ = nullptr;
    delete settingService_;
    settingService_ = nullptr;
    delete achievementService_;
    achievementService_ = nullptr;
    delete friendsService_;
    friendsService_ = nullptr;
    delete leaderboardService_;
    leaderboardService_ = nullptr;
    delete asyncService_;
    asyncService_ = nullptr;
    delete cloudService_;
    cloudService_ = nullptr;
    delete authenticationService_;
    authenticationService_ = nullptr;
}

// A false return cleans up nothing itself: whatever was made by then stays in the members until
// the destructor frees it. Nothing is registered or subscribed on those paths.
bool Provider_Orbwire::Init() {
    Gantry::ServiceManagerConfig* config = owner_.GetConfig();
    if (config == nullptr) return false;
    pugi::xml_node root = config->LoadProviderDocument(kName);
    if (!root) return false;

    Orbwire::ClientConfig clientConfig;
    if (const char* family = ElementValue(root, kOrbwireGameFamilyElement)) clientConfig.gameFamily = family;
    // The client cannot build its services without a game family.
    if (clientConfig.gameFamily.empty()) {
        Gantry::WarningPrint("Provider_Orbwire: no \"%s\" in the provider document\n",
                             kOrbwireGameFamilyElement);
        return false;
    }

    // The host must exist first because the client is created with a pointer to it. This also
    // gives the rule Update relies on: a client that is set implies a host that is set.
    host_ = Orbwire::RefPtr<OrbwireHost>(new OrbwireHost(config));
    client_ = Orbwire::RefPtr<Orbwire::Client>::Adopt(Orbwire::Client::Create(clientConfig, host_.Get()));
    if (!client_) return false;
    client_->Start();
    // Called before the services are built. Remote configuration that is not there yet is picked
    // up by a later call from Update.
    ApplyUniverse();

    if (const char* email = ElementValue(root, kOrbwireSupportEmailElement)) supportEmail_ = email;
    const char* leaguesEnabled = ElementValue(root, kOrbwireLeaguesEnabledElement);
    const char* leagues = ElementValue(root, kOrbwireLeaguesElement);
    // Leagues are off by default: the value must be exactly "true" and the leagues element must
    // have text. "True" or "1" leaves them off, and so does "true" with an empty league list.
    leaguesEnabled_ = leaguesEnabled != nullptr && std::strcmp(leaguesEnabled, "true") == 0 &&
                      leagues != nullptr && leagues[0] != '\0';
    const char* achievements = ElementValue(root, kOrbwireAchievementsEnabledElement);
    // Achievements work the other way round and are on by default: a missing element, "" or "no"
    // keeps them on, and exactly "false" turns them off.
    achievementsEnabled_ = achievements == nullptr || std::strcmp(achievements, "false") != 0;

    if (leaguesEnabled_) {
        // Here and below, the pointer is stored before Configure is called, so a service that
        // fails to configure is still found and deleted by DestroyServices.
        leaguesService_ = new LeaguesService_Orbwire(client_.Get());
        if (!leaguesService_->Configure()) return false;
    }
    if (achievementsEnabled_) {
        achievementService_ = new AchievementService_Orbwire(client_.Get());
        if (!achievementService_->Configure()) return false;
    }
    asyncService_ = new AsyncService_Orbwire(client_.Get());
    if (!asyncService_->Configure()) return false;
    storeService_ = new StoreService_Orbwire(client_.Get());
    if (!storeService_->Configure()) return false;
    inventoryService_ = new InventoryService_Orbwire(client_.Get());
    if (!inventoryService_->Configure()) return false;
    newsService_ = new NewsService_Orbwire(client_.Get());
    if (!newsService_->Configure()) return false;
    timeService_ = new TimeService_Orbwire(client_.Get());
    if (!timeService_->Configure()) return false;
    bankService_ = new BankService_Orbwire(client_.Get());
    if (!bankService_->Configure()) return false;
    purchaseService_ = new PurchaseService_Orbwire(client_.Get());
    if (!purchaseService_->Configure()) return false;
    versionService_ = new VersionService_Orbwire(client_.Get());
    if (!versionService_->Configure()) return false;
    friendsService_ = new FriendsService_Orbwire(client_.Get());
    if (!friendsService_->Configure()) return false;
    leaderboardService_ = new LeaderboardService_Orbwire(client_.Get());
    if (!leaderboardService_->Configure()) return false;
    settingService_ = new SettingService_Orbwire(client_.Get());
    if (!settingService_->Configure()) return false;
    cloudService_ = new CloudService_Orbwire(client_.Get());
    if (!cloudService_->Configure()) return false;
    authenticationService_ = new AuthenticationService_Orbwire(client_.Get());
    if (!authenticationService_->Configure()) return false;

    // Comes after the last Configure, so the manager is not given services from a set that is only
    // half set up.
    RegisterServices();
    Gantry::EventDispatcher::GetInstance().Subscribe(kSyncPointEvent, this, &Provider_Orbwire::OnSyncPoint);
    subscribed_ = true;
    return true;
}

// Init must have created the services first. The two optional ones are tested for null because
// Init makes them only when the document enables them. Ownership stays here: DestroyServices
// deletes the same pointers.
void Provider_Orbwire::RegisterServices() {
    // The registration order of the provider's interfaces.
    owner_.RegisterService<Gantry::IStoreService>(storeService_);
    storeService_->SetEnabled(true);
    owner_.RegisterService<Gantry::IInventoryService>(inventoryService_);
    inventoryService_->SetEnabled(true);
    owner_.RegisterService<Gantry::INewsService>(newsService_);
    newsService_->SetEnabled(true);
    owner_.RegisterService<Gantry::ITimeService>(timeService_);
    timeService_->SetEnabled(true);
    owner_.RegisterService<Gantry::IBankService>(bankService_);
    bankService_->SetEnabled(true);
    owner_.RegisterService<Gantry::IPurchaseService>(purchaseService_);
    purchaseService_->SetEnabled(true);
    owner_.RegisterService<Gantry::IVersionService>(versionService_);
    versionService_->SetEnabled(true);
    owner_.RegisterService<Gantry::IFriendsService>(friendsService_);
    friendsService_->SetEnabled(true);
    owner_.RegisterService<Gantry::ILeaderboardService>(leaderboardService_);
    leaderboardService_->SetEnabled(true);
    owner_.RegisterService<Gantry::ISettingService>(settingService_);
    settingService_->SetEnabled(true);
    owner_.RegisterService<Gantry::IAsyncService>(asyncService_);
    asyncService_->SetEnabled(true);
    owner_.RegisterService<Gantry::ICloudService>(cloudService_);
    cloudService_->SetEnabled(true);
    owner_.RegisterService<Gantry::IAuthenticationService>(authenticationService_);
    authenticationService_->SetEnabled(true);
    if (achievementService_ != nullptr) {
        owner_.RegisterService<Gantry::IAchievementService>(achievementService_);
        achievementService_->SetEnabled(true);
    }
    if (leaguesService_ != nullptr) {
        owner_.RegisterService<Gantry::ILeaguesService>(leaguesService_);
        leaguesService_->SetEnabled(true);
    }
}

// Runs once in Init and then every frame, so a changed setting or newly arrived remote
// configuration takes effect without a restart. The address and the build id are chosen
// separately: when the setting names one address and a complete remote pair names another, the
// client gets the setting's address with the remote build id. Without a usable remote pair the
// client's own build id is passed back to it.
void Provider_Orbwire::ApplyUniverse() {
    if (!client_) return;
    std::string universe = Tunemoor::Config::Get("ORBWIRE_UNIVERSE");
    // Kept apart from the text itself: a remote universe that is an empty string still counts as
    // given and goes on to the check below, whereas no source at all ends the call quietly.
    bool given = !universe.empty();
    std::string buildId = client_->GetBuildId();
    Gantry::ServiceManagerConfig* config = owner_.GetConfig();
    if (config != nullptr && config->HasRemoteConfig()) {
        const Json::Value* orbwire = config->GetRemoteValue("orbwire");
        const Json::Value* build = config->GetRemoteValue("buildId");
        // Both halves must be present with the right type, or the remote pair is ignored as a
        // whole. The object test also has to come before the lookup by key, which JsonCpp does not
        // allow on a string or a number.
        const bool remoteComplete =
            orbwire != nullptr && orbwire->isObject() && build != nullptr && build->isString();
        if (remoteComplete) {
            // For a missing key the const lookup returns a null value rather than adding one, so
            // the isString tests below simply fail and nothing is taken over.
            const Json::Value& remoteUniverse = (*orbwire)["universe"];
            if (remoteUniverse.isString() && universe.empty()) {
                buildId = build->asString();
                universe = remoteUniverse.asString();
                given = true;
            } else if (remoteUniverse.isString()) {
                buildId = build->asString();
            }
        }
    }
    if (!given) return;
    if (!Orbwire::Client::IsAcceptableUniverse(universe)) {
        // Outside input: only https, or http to this machine. Said once per text.
        if (universe != refusedUniverse_) {
            Gantry::WarningPrint("Provider_Orbwire: service address refused (https or loopback http only)\n");
            // Remembered because this method runs every frame; otherwise the same refused address
            // would print a warning each time.
            refusedUniverse_ = universe;
        }
        return;
    }
    client_->SetUniverse(universe, buildId);
}

void Provider_Orbwire::CreateUserComponent(Gantry::User* user) {
    // The user holds the component, but this provider's destructor is what removes and deletes it.
    if (user != nullptr) user->AddComponent(new UserComponent_Orbwire(this));
}

// HTTP work goes on even while the provider is inactive; only the client's own update waits for
// IsActive.
void Provider_Orbwire::Update() {
    ApplyUniverse();
    if (!client_) return;
    host_->UpdateHttp();
    if (IsActive()) client_->Update();
}

// The account id is the key, so a second sign-in with the same account finds the same user and
// just replaces its token. Null also comes back for a null account id.
Gantry::User* Provider_Orbwire::GetOrCreateUser(const char* authToken, const char* accountId) {
    Gantry::UserStore* store = owner_.GetUserStore();
    if (store == nullptr || accountId == nullptr) return nullptr;
    Gantry::User* user = store->FindUserByValue(Gantry::kUserValueOrbwireId, accountId);
    if (user == nullptr) {
        user = store->CreateUser();
        user->SetValue(Gantry::kUserValueOrbwireId, accountId, Gantry::SaveMode::kNoSave);
    }
    // Neither value is saved. Both are in place before Initialise, which runs for a found user as
    // well as for a new one.
    user->SetValue(Gantry::kUserValueAuthToken, authToken, Gantry::SaveMode::kNoSave);
    user->Initialise();
    return user;
}

void Provider_Orbwire::SendLoggedOut(const char* to, const char* from) {
    Gantry::NamedEvent event("logged_out");
    event.SetString("to", to);
    event.SetString("from", from);
    event.Send();
}

void Provider_Orbwire::OnSyncPoint(const Gantry::NamedEvent& /*event*/) {
    Gantry::UserStore* store = owner_.GetUserStore();
    if (!IsActive() || store == nullptr) return;
    // Walks slots rather than users because the slot number doubles as the delay. An empty slot is
    // skipped but keeps its number, so a lone user in slot 1 is still scheduled with 1.
    for (int32_t i = 0; i < store->GetSlotCount(); ++i) {
        Gantry::SmartPtr<Gantry::UserSlot> slot = store->GetSlot(i);
        if (!slot || !slot->user) continue;
        auto* component =
            static_cast<UserComponent_Orbwire*>(slot->user->GetComponent(kOrbwireComponentName));
        // Slot 0 now, slot 1 a second later: the service is not asked twice at once.
        if (component != nullptr && component->GetLibraryUser() != nullptr)
            component->GetLibraryUser()->ScheduleSync(i);
    }
}
