// The App Store provider: one purchase service, filed as the second
// "IPurchaseService" (after the online service's own) under the store name
// "Apple". On the desktop its payment queue is the game's own store front,
// set up from the provider document's "storeFront" element.
#pragma once

#include <memory>

#include "engine/services/Service.h"

namespace Gantry {
class ServiceManager;
}

namespace Tunemoor {

class ApplePurchaseService;

class Provider_Apple final : public Gantry::Provider {
public:
    static constexpr const char* kName = "Provider_Apple";

    explicit Provider_Apple(Gantry::ServiceManager& manager);
    ~Provider_Apple() override;

    // Hands the factory to the service manager.
    static void Register(Gantry::ServiceManager& manager);
    static const Gantry::AsciiString& GetStaticName();

    bool Init() override;
    const char* GetName() const override { return kName; }
    // Delivers the payment queue's answers on the main thread.
    void Update() override;

    ApplePurchaseService* GetPurchaseService() const { return purchaseService_.get(); }

private:
    Gantry::ServiceManager& manager_;
    std::unique_ptr<ApplePurchaseService> purchaseService_;
};

}  // namespace Tunemoor
