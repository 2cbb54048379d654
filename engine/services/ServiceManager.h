// The one place through which the engine and the game reach outside services.
// Providers are plugged in by factories; each registers its services under
// "Provider/IInterface[/instance]" and into one list per interface. The
// manager also owns the service configuration and the local users, and
// drives all of them once per frame. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "engine/core/text/AsciiString.h"
#include "engine/services/Service.h"
#include "engine/services/ServiceList.h"

namespace Gantry {

class ServiceManagerConfig;
class UserStore;
class User;

class ServiceManager {
public:
    using DefineMap = std::map<AsciiString, AsciiString, AsciiStringLess>;

    static ServiceManager& GetInstance();
    // Tests only: destroys the manager with its providers, lists,
    // configuration and users; the next GetInstance starts afresh.
    static void ResetForTests();

    // Loads the configuration from basePath ("xml/services/"), creates the
    // user store and registers Provider_Default first.
    void Initialise(const char* basePath, const char* versionText, const DefineMap* defines = nullptr);

    // Skipped when a "disableProvider" element names the factory (exact case).
    void RegisterProviderFactory(ProviderFactory& factory);
    // Takes ownership; a different provider of the same name is replaced.
    void AddProvider(Provider* provider);
    void RemoveProvider(const AsciiString& name);
    bool HasProvider(const AsciiString& name) const;
    Provider* FindProvider(const AsciiString& name) const;
    // The provider registered under P::kName, enabled or not.
    template <typename P>
    P* GetProvider() {
        static const AsciiString name(P::kName);
        return static_cast<P*>(FindProvider(name));
    }

    // Runs every provider's Init in registration order, enables it by the
    // result, then starts the user store.
    void InitialiseProviders();
    void Update();

    void CreateUserComponents(User* user);
    void ReleaseUserComponents(User* user);
    User* GetPrimaryUser() const;

    ServiceManagerConfig* GetConfig() const { return m_config; }
    UserStore* GetUserStore() const { return m_userStore; }
    const AsciiString& GetVersionText() const { return m_versionText; }

    // The first registration of a key wins; registering neither configures
    // nor enables the service.
    template <typename I>
    void RegisterService(I* service);
    // Takes the service out of I's list and the registration map, so that
    // nothing keeps its pointer once its provider deletes it.
    template <typename I>
    void UnregisterService(I* service);
    template <typename I>
    ServiceList<I>* GetServiceList() const {
        return static_cast<ServiceList<I>*>(FindList(ServiceTypeName<I>()));
    }
    // The named provider's service of I, or the first registered one when
    // the name is null. Flags are not consulted.
    template <typename I>
    I* GetService(const char* providerName = nullptr) const;
    template <typename I>
    I* GetServiceAt(int32_t index) const {
        ServiceList<I>* list = GetServiceList<I>();
        return list != nullptr ? list->GetTypedChild(index) : nullptr;
    }

    // Every list by interface name, in the map's order.
    const std::map<AsciiString, Service*, AsciiStringLess>& GetServiceLists() const { return m_serviceLists; }
    const std::map<AsciiString, Provider*, AsciiStringLess>& GetProvidersByName() const {
        return m_providersByName;
    }
    const std::vector<Provider*>& GetProviders() const { return m_providers; }
    const std::map<AsciiString, Service*, AsciiStringLess>& GetRegisteredServices() const {
        return m_registeredServices;
    }

private:
    ServiceManager() = default;
    ~ServiceManager();

    Service* FindList(const AsciiString& interfaceName) const;
    // Stores the service under its key; false when the key is taken.
    bool AddRegistration(Service* service, const AsciiString& interfaceName);

    ServiceManager* m_self = this;
    std::map<AsciiString, Provider*, AsciiStringLess> m_providersByName;
    std::vector<Provider*> m_providers;
    std::map<AsciiString, Service*, AsciiStringLess> m_serviceLists;
    std::map<AsciiString, Service*, AsciiStringLess> m_registeredServices;
    ServiceManagerConfig* m_config = nullptr;
    UserStore* m_userStore = nullptr;
    AsciiString m_versionText;
};

template <typename I>
void ServiceManager::RegisterService(I* service) {
    if (service == nullptr) return;
    const AsciiString& name = ServiceTypeName<I>();
    ServiceList<I>* list = GetServiceList<I>();
    if (list == nullptr) {
        list = new ServiceList<I>;
        m_self->m_serviceLists[name] = list;
    }
    if (list->HasChild(service)) return;
    if (AddRegistration(service, name)) list->AddChild(service);
}

template <typename I>
void ServiceManager::UnregisterService(I* service) {
    if (service == nullptr) return;
    if (ServiceList<I>* list = GetServiceList<I>()) list->RemoveChild(service);
    for (auto it = m_registeredServices.begin(); it != m_registeredServices.end();) {
        if (it->second == service)
            it = m_registeredServices.erase(it);
        else
            ++it;
    }
}

template <typename I>
I* ServiceManager::GetService(const char* providerName) const {
    ServiceList<I>* list = GetServiceList<I>();
    if (list == nullptr) return nullptr;
    if (providerName == nullptr) return list->GetTypedChild(0);
    AsciiString wanted(providerName);
    for (int32_t i = 0; i < list->GetChildCount(); ++i) {
        I* service = list->GetTypedChild(i);
        if (AsciiString::Compare(service->GetProviderName(), wanted) == 0) return service;
    }
    return nullptr;
}

}  // namespace Gantry
