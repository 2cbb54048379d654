/*
 * Owns the providers, the per-interface lists, the configuration and the user store, and drives
 * them each frame. Initialise builds the configuration and the user store and then registers the
 * default provider; further factories add theirs, InitialiseProviders runs them, and Update
 * follows once per frame. Services are found through two structures that must agree: the lists by
 * interface and the map of registration keys. RemoveProvider and the destructor take care that no
 * list outlives its use of a provider's services.
 */
#include "engine/services/ServiceManager.h"

#include <algorithm>
#include <cstring>

#include "engine/services/ServiceManagerConfig.h"
#include "engine/services/UpdateCheck.h"
#include "engine/services/users/UserStore.h"

namespace Gantry {

namespace {
ServiceManager* g_manager = nullptr;
}

// The flag changes before the hook runs, so the hook already sees the new state. Setting the same
// value again calls no hook.
void Provider::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (enabled) {
        OnEnabled();
    } else {
        OnDisabled();
    }
}

// Works on change only, as for providers. The two flags are separate: this code does not touch the
// provider's.
void Service::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (enabled) {
        OnEnabled();
    } else {
        OnDisabled();
    }
}

const std::vector<Service*>& Service::GetChildren() const {
    // A reference is returned, so the empty vector has to outlive the call. All services without
    // children share it and nobody may write to it.
    static const std::vector<Service*> none;
    return none;
}

const AsciiString ILeaderboardService::kAscendingOrder("AscendingOrder");
const AsciiString ILeaderboardService::kTimeSpan("TimeSpan");
const AsciiString ILeaderboardService::kFriendsOnly("FriendsOnly");
const AsciiString ILeaderboardService::kIncludeFriendsWithNoScore("IncludeFriendsWithNoScore");

ServiceManager& ServiceManager::GetInstance() {
    if (g_manager == nullptr) g_manager = new ServiceManager;
    return *g_manager;
}

void ServiceManager::ResetForTests() {
    delete g_manager;
    // Cleared only after the delete, so that a GetInstance call made during destruction finds the
    // same manager instead of creating a second one.
    g_manager = nullptr;
}

// Providers go in reverse order, so one added later is deleted before those it may build on. The
// lists and the registration map still exist at that point, so a provider can unregister its
// services while it is destroyed.
ServiceManager::~ServiceManager() {
    // Providers first: their services may still be listed, and lists hold
    // plain pointers only.
    for (auto it = m_providers.rbegin(); it != m_providers.rend(); ++it) delete *it;
    // The store's last save may reload users; they must not reach a freed provider.
    m_providers.clear();
    m_providersByName.clear();
    for (auto& [name, list] : m_serviceLists) delete list;
    m_serviceLists.clear();
    // Users release their components while the providers are gone; the
    // store is torn down without calling them.
    delete m_userStore;
    // Last, so the configuration is still there while providers and user store are torn down.
    delete m_config;
}

void ServiceManager::Initialise(const char* basePath, const char* versionText, const DefineMap* defines) {
    m_versionText = versionText;
    AsciiString path(basePath);
    // "xml/services" becomes "xml/services/". The empty test comes first because the index would
    // otherwise be below zero.
    if (path.IsEmpty() || path[path.Length() - 1] != '/') path.AppendChar('/');
    delete m_config;
    m_config = new ServiceManagerConfig(path.CStr(), defines);
    delete m_userStore;
    m_userStore = new UserStore("UserStore/");
    // Comes after the configuration is in place, since RegisterProviderFactory reads the disabled
    // names from it.
    Provider_Default::Register(*this);
}

void ServiceManager::RegisterProviderFactory(ProviderFactory& factory) {
    if (m_config != nullptr) {
        pugi::xml_node root = m_config->GetRootElement();
        for (pugi::xml_node e = root.child("disableProvider"); e; e = e.next_sibling("disableProvider")) {
            pugi::xml_attribute provider = e.attribute("provider");
            // Returns before Create, so a disabled provider is never built at all.
            if (provider && std::strcmp(provider.value(), factory.GetName()) == 0) return;
        }
    }
    AddProvider(factory.Create(*this));
}

void ServiceManager::AddProvider(Provider* provider) {
    if (provider == nullptr) return;
    AsciiString name(provider->GetName());
    auto found = m_providersByName.find(name);
    if (found != m_providersByName.end()) {
        // Adding the same object twice must stop here, or the replacement below would delete the
        // provider being added.
        if (found->second == provider) return;
        RemoveProvider(name);
    }
    // A replacement joins at the end and does not inherit the old one's place in the Init and
    // Update order.
    m_providers.push_back(provider);
    m_providersByName[name] = provider;
}

void ServiceManager::RemoveProvider(const AsciiString& name) {
    auto found = m_providersByName.find(name);
    if (found == m_providersByName.end()) return;
    Provider* provider = found->second;
    m_providersByName.erase(found);
    m_providers.erase(std::remove(m_providers.begin(), m_providers.end(), provider), m_providers.end());
    // Its services go with it: keep no dangling pointers in the lists.
    for (auto it = m_registeredServices.begin(); it != m_registeredServices.end();) {
        // Matched by provider name, and before the provider is deleted, because the services must
        // still be alive to be asked.
        if (it->second->GetProviderName() == name) {
            Service* gone = it->second;
            for (auto& [listName, list] : m_serviceLists) {
                // The manager owns the lists and their vectors are not const objects, so the cast
                // is allowed. It lets one loop handle lists of all interfaces without knowing
                // their types.
                auto& children = const_cast<std::vector<Service*>&>(list->GetChildren());
                children.erase(std::remove(children.begin(), children.end(), gone), children.end());
            }
            it = m_registeredServices.erase(it);
        } else {
            ++it;
        }
    }
    delete provider;
}

bool ServiceManager::HasProvider(const AsciiString& name) const {
    return m_providersByName.find(name) != m_providersByName.end();
}

Provider* ServiceManager::FindProvider(const AsciiString& name) const {
    auto found = m_providersByName.find(name);
    return found != m_providersByName.end() ? found->second : nullptr;
}

void ServiceManager::InitialiseProviders() {
    // Indexing lets an Init add further providers; they are initialised in this same pass.
    for (size_t i = 0; i < m_providers.size(); ++i) {
        Provider* provider = m_providers[i];
        provider->SetEnabled(provider->Init());
    }
    if (m_userStore != nullptr) m_userStore->Start();
}

void ServiceManager::Update() {
    // Does nothing until Initialise has run.
    if (m_config == nullptr || m_userStore == nullptr) return;
    m_config->Update();
    m_userStore->Update();
    for (size_t i = 0; i < m_providers.size(); ++i)
        if (m_providers[i]->IsEnabled()) m_providers[i]->Update();
    // Each list updates its enabled services. The provider's own flag is not consulted, so an
    // enabled service of a disabled provider is still updated.
    for (auto& [name, list] : m_serviceLists) list->Update();
}

void ServiceManager::CreateUserComponents(User* user) {
    // Disabled providers are included here and in ReleaseUserComponents, so the two calls stay
    // paired even if a provider is switched in between.
    for (size_t i = 0; i < m_providers.size(); ++i) m_providers[i]->CreateUserComponent(user);
}

void ServiceManager::ReleaseUserComponents(User* user) {
    for (size_t i = 0; i < m_providers.size(); ++i) m_providers[i]->ReleaseUserComponent(user);
}

// The user in slot 0, or null without a store or slot. The caller gets a plain pointer with no
// hold on the user.
User* ServiceManager::GetPrimaryUser() const {
    if (m_userStore == nullptr) return nullptr;
    SmartPtr<UserSlot> slot = m_userStore->GetSlot(0);
    return slot ? slot->user.Get() : nullptr;
}

// Null until a first service of the interface is registered. GetServiceList casts the result,
// relying on RegisterService storing each list under its own interface name.
Service* ServiceManager::FindList(const AsciiString& interfaceName) const {
    auto found = m_serviceLists.find(interfaceName);
    return found != m_serviceLists.end() ? found->second : nullptr;
}

// Provider "P" with IStoreService and instance "eu" gives "P/IStoreService/eu"; without an
// instance name it is "P/IStoreService". Two services of one provider and interface therefore need
// different instance names, or the second is refused and stays unlisted.
bool ServiceManager::AddRegistration(Service* service, const AsciiString& interfaceName) {
    AsciiString key(service->GetProviderName());
    key.AppendChar('/');
    key.Append(interfaceName);
    if (!service->GetInstanceName().IsEmpty()) {
        key.AppendChar('/');
        key.Append(service->GetInstanceName());
    }
    if (m_registeredServices.find(key) != m_registeredServices.end()) return false;
    m_registeredServices[key] = service;
    return true;
}

}  // namespace Gantry
