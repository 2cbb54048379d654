/*
 * Creates the Kontagent analytics service, configures it and files it with the service manager,
 * and takes it out again on destruction.
 */
#include "providers/Provider_Kontagent/Provider_Kontagent.h"

#include "engine/services/ServiceManager.h"
#include "providers/Provider_Kontagent/AnalyticsService_Kontagent.h"

namespace Tunemoor {

Provider_Kontagent::Provider_Kontagent(Gantry::ServiceManager& manager) : manager_(manager) {}

Provider_Kontagent::~Provider_Kontagent() {
    // Unregistered here, while service_ is still alive; the member is destroyed only after this
    // body, so the manager is not left with a dangling pointer.
    if (service_) manager_.UnregisterService<Gantry::IAnalyticsService>(service_.get());
}

void Provider_Kontagent::Register(Gantry::ServiceManager& manager) {
    // Static, because the manager is given a reference to the factory that must stay valid after
    // this call.
    static Gantry::ProviderFactoryOf<Provider_Kontagent> factory;
    manager.RegisterProviderFactory(factory);
}

const Gantry::AsciiString& Provider_Kontagent::GetStaticName() {
    static const Gantry::AsciiString name(kName);
    return name;
}

bool Provider_Kontagent::Init() {
    service_ = std::make_unique<AnalyticsService_Kontagent>();
    // A service that fails to configure is neither registered nor enabled, so others cannot find
    // it through the manager.
    if (!service_->Configure()) return false;
    manager_.RegisterService<Gantry::IAnalyticsService>(service_.get());
    service_->SetEnabled(true);
    return true;
}

}  // namespace Tunemoor
