#include "providers/Provider_Apple/Provider_Apple.h"

#include "engine/services/ServiceManager.h"
#include "providers/Provider_Apple/ApplePurchaseService.h"

namespace Tunemoor {

Provider_Apple::Provider_Apple(Gantry::ServiceManager& manager) : manager_(manager) {}

Provider_Apple::~Provider_Apple() {
    if (purchaseService_) manager_.UnregisterService<Gantry::IPurchaseService>(purchaseService_.get());
}

void Provider_Apple::Register(Gantry::ServiceManager& manager) {
    static Gantry::ProviderFactoryOf<Provider_Apple> factory;
    manager.RegisterProviderFactory(factory);
}

const Gantry::AsciiString& Provider_Apple::GetStaticName() {
    static const Gantry::AsciiString name(kName);
    return name;
}

bool Provider_Apple::Init() {
    purchaseService_ = std::make_unique<ApplePurchaseService>();
    if (!purchaseService_->Configure()) return false;
    manager_.RegisterService<Gantry::IPurchaseService>(purchaseService_.get());
    purchaseService_->SetEnabled(true);
    return true;
}

void Provider_Apple::Update() {
    PaymentQueue::GetInstance().Update();
}

}  // namespace Tunemoor
