/*
 * Sets up the desktop store front and puts one purchase service on offer. Init fills the payment
 * queue from the provider document before it creates and configures the service, and registers the
 * service only once Configure has succeeded. Update then passes control to the shared queue, which
 * hands its waiting answers to its observers.
 */
#include "providers/Provider_Apple/Provider_Apple.h"

#include "engine/core/Warning.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "providers/Provider_Apple/ApplePurchaseService.h"
#include "providers/Provider_Apple/PaymentQueue.h"

namespace Tunemoor {

namespace {

// The platform's store front as the provider document describes it: the
// products it lists (SKU and price in hundredths of its currency) and
// whether it sells without a payment sheet. Without the element the queue
// is left as it is.
void ConfigureStoreFront(Gantry::ServiceManager& manager) {
    // With no manager configuration an empty node stands in, which tests false just like a missing
    // element.
    Gantry::ServiceManagerConfig* config = manager.GetConfig();
    pugi::xml_node front = config != nullptr ? config->GetProviderElement(Provider_Apple::kName, "storeFront")
                                             : pugi::xml_node();
    if (!front) return;
    PaymentQueue& queue = PaymentQueue::GetInstance();
    PriceLocale locale;
    locale.currencySymbol = front.attribute("currencySymbol").as_string("$");
    for (pugi::xml_node row : front.children("product")) {
        StoreProduct product;
        product.productId = row.attribute("id").as_string();
        product.priceHundredths = row.attribute("price").as_llong(0);
        product.locale = locale;
        // The price is a whole number of hundredths, so 199 means 1.99. A missing price reads as
        // 0; such a row is skipped with a warning and the rows after it are still listed.
        if (product.productId.empty() || product.priceHundredths <= 0) {
            Gantry::WarningPrint("Provider_Apple: store front product \"%s\" without a price is not listed\n",
                                 product.productId.c_str());
            continue;
        }
        queue.SetProduct(product);
    }
    queue.SetSellsOnPayment(front.attribute("sellsOnPayment").as_bool(false));
}

}  // namespace

Provider_Apple::Provider_Apple(Gantry::ServiceManager& manager) : manager_(manager) {}

Provider_Apple::~Provider_Apple() {
    // Runs before the members are destroyed, so the manager drops its pointer while the service
    // still exists.
    if (purchaseService_) manager_.UnregisterService<Gantry::IPurchaseService>(purchaseService_.get());
}

void Provider_Apple::Register(Gantry::ServiceManager& manager) {
    // Static, so the factory outlives this call; a second call hands over the same object.
    static Gantry::ProviderFactoryOf<Provider_Apple> factory;
    manager.RegisterProviderFactory(factory);
}

const Gantry::AsciiString& Provider_Apple::GetStaticName() {
    static const Gantry::AsciiString name(kName);
    return name;
}

bool Provider_Apple::Init() {
    ConfigureStoreFront(manager_);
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
