// The App Store purchase service: sells items priced in the currency "real"
// through the platform payment queue, answers their localised prices and
// restores earlier purchases. Purchase objects and store items belong to the
// online-service provider, which credits goods once a purchase is marked
// succeeded; a transaction no purchase asked for (a restore) is credited
// through the store item with its SKU. Each transaction is credited once,
// also across restarts; one without an id is never credited. Nothing here
// checks a receipt: on this platform the queue is our own stand-in and
// gives none. Main thread only.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Apple/CreditedTransactions.h"
#include "providers/Provider_Apple/PaymentQueue.h"

namespace Tunemoor {

class ApplePurchaseService final : public Gantry::IPurchaseService, public PaymentQueueObserver {
public:
    static constexpr const char* kStoreName = "Apple";
    static constexpr const char* kRealCurrency = "real";
    static constexpr const char* kErrorOffline = "apple: offline";
    static constexpr const char* kErrorInvalidSku = "apple: invalid sku";
    static constexpr const char* kErrorFailed = "apple: failed";
    static constexpr int32_t kRestoreRefused = 0;
    static constexpr int32_t kRestoreStarted = 1;

    ApplePurchaseService();
    ~ApplePurchaseService() override;

    const Gantry::AsciiString& GetProviderName() const override;

    bool SupportsCurrency(const char* currency) override;
    bool SupportsCurrencies(const std::vector<Gantry::AsciiString>& currencies) override;
    const char* GetStoreName() override { return kStoreName; }
    void RequestProductInfo(Gantry::StoreItem* item, const char* currency,
                            const Gantry::ProductDetailsCallback& done) override;
    void Purchase(Gantry::IStorePurchase* purchase) override;
    // kRestoreStarted, or kRestoreRefused while a restore with a callback is
    // under way. The callback hears 1 when the restore finished and 0 when it failed.
    int32_t RestorePurchases(const Gantry::Delegate1<void, int32_t>& done) override;

    void OnProductsResponse(const ProductsResponse& response) override;
    void OnTransactionsUpdated(const std::vector<PaymentTransaction>& transactions) override;
    void OnRestoreFinished() override;
    void OnRestoreFailed(const char* error) override;

    size_t GetProductRequestCount() const { return productRequests_.size(); }
    size_t GetPendingPurchaseCount() const { return pendingPurchases_.size(); }
    const CreditedTransactions& GetCreditedTransactions() const { return credited_; }

private:
    struct ItemAndCallback {
        Gantry::StoreItem* item = nullptr;  // not owned
        std::string productId;              // as asked, handed back with the answer
        Gantry::ProductDetailsCallback callback;
    };

    void FailPurchase(Gantry::IStorePurchase* purchase, const char* error);
    // True when a store item took the goods.
    bool CreditUnmatchedTransaction(const PaymentTransaction& transaction);
    void FinishRestore(int32_t result);

    std::list<std::pair<std::string, Gantry::IStorePurchase*>> pendingPurchases_;
    std::map<std::string, std::unique_ptr<ItemAndCallback>> productRequests_;
    std::map<std::string, std::string> priceCache_;
    Gantry::Delegate1<void, int32_t> restoreCallback_;
    CreditedTransactions credited_;

    static ApplePurchaseService* observer_;
};

}  // namespace Tunemoor
