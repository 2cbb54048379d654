/*
 * Turns price, purchase and restore requests into payment queue calls and settles them when the
 * queue later calls back. A purchase waits in pendingPurchases_ under its SKU until a transaction
 * for that SKU arrives; a successful transaction that no purchase waits for goes to a store item
 * instead. Price answers find their request by SKU and fill a cache keyed by item id. Successful
 * transactions are checked against credited_ before goods are given, and their ids are remembered
 * before the queue is told they are finished, so a repeated delivery is recognised.
 */
#include "providers/Provider_Apple/ApplePurchaseService.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_Apple/Provider_Apple.h"

namespace Tunemoor {

namespace {
constexpr const char* kPurchaseOnlineProvider = "Provider_Orbwire";

// Null and empty both mean the default currency, which is handled like "real" here.
bool IsRealOrDefault(const char* currency) {
    return currency == nullptr || currency[0] == '\0' ||
           std::strcmp(currency, ApplePurchaseService::kRealCurrency) == 0;
}
}  // namespace

// The queue's one observer for the process: the first service made is told
// of every transaction and products answer; the first one destroyed ends it.
ApplePurchaseService* ApplePurchaseService::observer_ = nullptr;

ApplePurchaseService::ApplePurchaseService() {
    // Loaded before the queue knows this observer, so that no transaction is compared with an
    // empty list.
    credited_.Load();
    if (observer_ == nullptr) {
        observer_ = this;
        PaymentQueue::GetInstance().AddObserver(this);
    }
}

ApplePurchaseService::~ApplePurchaseService() {
    if (observer_ != nullptr) {
        PaymentQueue::GetInstance().RemoveObserver(observer_);
        observer_ = nullptr;
    }
}

const Gantry::AsciiString& ApplePurchaseService::GetProviderName() const {
    return Provider_Apple::GetStaticName();
}

bool ApplePurchaseService::SupportsCurrency(const char* currency) {
    return IsRealOrDefault(currency);
}

// Stricter than SupportsCurrency: the list must hold exactly "real". An empty list, a single empty
// name, or "real" beside another currency is refused.
bool ApplePurchaseService::SupportsCurrencies(const std::vector<Gantry::AsciiString>& currencies) {
    return currencies.size() == 1 && std::strcmp(currencies[0].CStr(), kRealCurrency) == 0;
}

// The callback hears a null price when the item, the service, the currency or the SKU rules a
// request out. A cached price is answered before this method returns; otherwise the answer comes
// through OnProductsResponse during a later queue Update, so the item must live until then.
void ApplePurchaseService::RequestProductInfo(Gantry::StoreItem* item, const char* currency,
                                              const Gantry::ProductDetailsCallback& done) {
    if (item == nullptr || !IsActive() || !IsRealOrDefault(currency)) {
        done.Invoke(item, currency, nullptr);
        return;
    }
    const char* id = item->GetId();
    // An item without an id uses the empty key, as OnProductsResponse does when it stores the
    // price.
    auto cached = priceCache_.find(id != nullptr ? id : "");
    if (cached != priceCache_.end()) {
        done.Invoke(item, currency, cached->second.c_str());
        return;
    }
    const char* sku = item->GetSku(kStoreName);
    if (sku == nullptr) {
        done.Invoke(item, currency, nullptr);
        return;
    }
    auto request = std::make_unique<ItemAndCallback>();
    request->item = item;
    // This field carries the currency text, not a product id, and is what the callback gets back
    // as its second argument. A null currency therefore returns as an empty string when the answer
    // comes from the queue.
    request->productId = currency != nullptr ? currency : "";
    request->callback = done;
    // A second request for one SKU replaces the first, whose caller is not answered.
    const std::string skuText = sku;
    productRequests_[skuText] = std::move(request);
    PaymentQueue::GetInstance().StartProductsRequest({skuText}, observer_);
}

void ApplePurchaseService::OnProductsResponse(const ProductsResponse& response) {
    // Requests stay listed once answered (a later one for the SKU replaces
    // its entry). An id with no request ends the handling of the answer.
    for (const StoreProduct& product : response.products) {
        auto found = productRequests_.find(product.productId);
        if (found == productRequests_.end()) return;
        // Copied: the callback may ask again and replace the entry.
        Gantry::StoreItem* item = found->second->item;
        const Gantry::ProductDetailsCallback callback = found->second->callback;
        const std::string productId = found->second->productId;
        const char* id = item->GetId();
        std::string& price = priceCache_[id != nullptr ? id : ""];
        price = FormatPrice(product.priceHundredths, product.locale);
        // A copy of its own, so the text handed to the callback does not depend on the cache entry
        // while the callback runs.
        const std::string answer = price;
        callback.Invoke(item, productId.c_str(), answer.c_str());
    }
    // Nothing is cached for a refused SKU, so the next request for the item asks the queue again.
    for (const std::string& invalid : response.invalidProductIds) {
        auto found = productRequests_.find(invalid);
        if (found == productRequests_.end()) return;
        Gantry::StoreItem* item = found->second->item;
        const Gantry::ProductDetailsCallback callback = found->second->callback;
        const std::string productId = found->second->productId;
        callback.Invoke(item, productId.c_str(), nullptr);
    }
}

void ApplePurchaseService::FailPurchase(Gantry::IStorePurchase* purchase, const char* error) {
    // The error is set before the state, so that code reacting to kFailed can already read the
    // reason.
    purchase->SetError(error);
    purchase->SetState(Gantry::IStorePurchase::kFailed);
}

// The purchase ends as failed within this call when the service is inactive or the item has no
// usable SKU. Otherwise it stays initiated until OnTransactionsUpdated settles it, and since only
// a plain pointer is kept, the object must live until then.
void ApplePurchaseService::Purchase(Gantry::IStorePurchase* purchase) {
    if (purchase == nullptr) return;
    purchase->SetPurchaseKind(Gantry::IStorePurchase::kPlatformStorePurchase);
    purchase->SetState(Gantry::IStorePurchase::kInitiated);
    if (!IsActive()) {
        FailPurchase(purchase, kErrorOffline);
        return;
    }
    Gantry::StoreItem* item = purchase->GetItem();
    const char* sku = item != nullptr ? item->GetSku(kStoreName) : nullptr;
    if (sku == nullptr || sku[0] == '\0') {
        FailPurchase(purchase, kErrorInvalidSku);
        return;
    }
    // Listed before the payment is added, so that the transaction it leads to finds a waiting
    // purchase.
    pendingPurchases_.emplace_back(sku, purchase);
    PaymentQueue::GetInstance().AddPayment(sku, 1);
}

// Returns false when the store service is absent or knows no item with this SKU. The caller then
// leaves the id out of credited_, so a later delivery of the transaction can still be credited.
bool ApplePurchaseService::CreditUnmatchedTransaction(const PaymentTransaction& transaction) {
    Gantry::IStoreService* store =
        Gantry::ServiceManager::GetInstance().GetService<Gantry::IStoreService>(kPurchaseOnlineProvider);
    Gantry::StoreItem* item =
        store != nullptr ? store->FindItemBySku(kStoreName, transaction.productId.c_str()) : nullptr;
    if (item == nullptr) {
        Gantry::WarningPrint("apple: no store item for restored %s\n", transaction.productId.c_str());
        return false;
    }
    item->RecordPlatformPurchase(kStoreName, transaction.transactionId.c_str());
    return true;
}

void ApplePurchaseService::OnTransactionsUpdated(const std::vector<PaymentTransaction>& transactions) {
    PaymentQueue& queue = PaymentQueue::GetInstance();
    for (const PaymentTransaction& transaction : transactions) {
        // Not a final state: nothing is settled or finished yet, and a waiting purchase stays
        // listed.
        if (transaction.state == TransactionState::kPurchasing) continue;
        const std::string& id = transaction.transactionId;
        const bool succeeded = transaction.state == TransactionState::kPurchased ||
                               transaction.state == TransactionState::kRestored;
        if (succeeded && credited_.WasCredited(id)) {
            // Delivered again (a restore, or left unfinished last time): its
            // goods are held already, and a purchase waiting for this SKU
            // waits for its own transaction.
            queue.FinishTransaction(id);
            continue;
        }
        // Purchases are appended, so the first match is the oldest one waiting. With two different
        // purchases open for one SKU, the first transaction settles the earlier and the second the
        // later.
        auto pending = std::find_if(pendingPurchases_.begin(), pendingPurchases_.end(),
                                    [&](const auto& entry) { return entry.first == transaction.productId; });
        if (pending == pendingPurchases_.end()) {
            if (succeeded && CreditUnmatchedTransaction(transaction)) credited_.Remember(id);
            queue.FinishTransaction(id);
            continue;
        }
        // Copied because the removal destroys the list node that pending points to, while the
        // purchase is still needed below. The entry is gone before SetState runs, so a new
        // purchase started from there is not mistaken for this one.
        const std::pair<std::string, Gantry::IStorePurchase*> entry = *pending;
        pendingPurchases_.remove(entry);
        if (succeeded) {
            entry.second->SetState(Gantry::IStorePurchase::kSucceeded);
            credited_.Remember(id);
        } else {
            FailPurchase(entry.second, kErrorFailed);
        }
        queue.FinishTransaction(id);
    }
}

// A set restoreCallback_ is the only mark of a restore under way, so one started with an empty
// delegate does not block the next. Storing the callback after the queue call is enough because
// the queue reports the end from Update, not from within the request.
int32_t ApplePurchaseService::RestorePurchases(const Gantry::Delegate1<void, int32_t>& done) {
    if (restoreCallback_) return kRestoreRefused;
    PaymentQueue::GetInstance().RestoreCompletedTransactions();
    restoreCallback_ = done;
    return kRestoreStarted;
}

void ApplePurchaseService::FinishRestore(int32_t result) {
    // Emptied after the call: a restore asked for from the callback is refused.
    restoreCallback_.Invoke(result);
    restoreCallback_.Reset();
}

void ApplePurchaseService::OnRestoreFinished() {
    FinishRestore(1);
}

void ApplePurchaseService::OnRestoreFailed(const char* /*error*/) {
    FinishRestore(0);
}

}  // namespace Tunemoor
