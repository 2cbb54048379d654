/*
 * Puts the client's store catalogue behind engine adapters, answers price and affordability
 * questions, and starts purchases. Item lookups through the service, a category, a group or a
 * bundle end in AdoptItem, so a library item keeps one adapter while the service lives. An item
 * turns a request into a purchase object, gives it to the service to own, and only then hands it
 * to the purchase service that sells the product or currency. Without a client the store is empty
 * and lookups answer zero or null.
 */
#include "providers/Provider_Orbwire/StoreService_Orbwire.h"

#include <cstring>

#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/services/ServiceList.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/User.h"
#include "providers/Provider_Orbwire/PurchaseService_Orbwire.h"
#include "providers/Provider_Orbwire/Value_Orbwire.h"

namespace {

Gantry::ServiceList<Gantry::IPurchaseService>* PurchaseServices() {
    return Gantry::ServiceManager::GetInstance().GetServiceList<Gantry::IPurchaseService>();
}

std::vector<Gantry::AsciiString> CurrenciesOf(const Gantry::IStorePrice& price) {
    std::vector<Gantry::AsciiString> currencies;
    for (int32_t i = 0; i < price.GetCurrencyCount(); ++i) {
        const char* id = price.GetCurrencyId(i);
        // A null id becomes an empty one, so the list keeps one entry per currency of the price,
        // in the same order.
        currencies.emplace_back(id != nullptr ? id : "");
    }
    return currencies;
}

bool Contains(const char* const* ids, int32_t count, const char* id) {
    if (id == nullptr) return false;
    for (int32_t i = 0; i < count; ++i)
        if (ids[i] != nullptr && std::strcmp(ids[i], id) == 0) return true;
    return false;
}

}  // namespace

// ---- price ------------------------------------------------------------------------

bool StorePrice_Orbwire::GetAmount(const char* currency, int32_t& amount) const {
    return price_->GetAmount(currency, &amount);
}

// ---- item -------------------------------------------------------------------------

StoreItem_Orbwire::StoreItem_Orbwire(StoreService_Orbwire* service, Orbwire::IStoreItem* item)
    : service_(service), item_(item) {}

Gantry::ValueRef StoreItem_Orbwire::GetMetadata() const {
    return Gantry::ValueRef(Value_Orbwire::Wrap(item_->GetMetaData(), Value_Orbwire::Hold::kShare));
}

int32_t StoreItem_Orbwire::GetPaymentKind() const {
    const int32_t methods = item_->GetPaymentMethods();
    // Values outside 0 to 3 count as no payment: a 7 from the catalogue reads as kNoPayment, so
    // callers can test the bits.
    return methods >= kNoPayment && methods <= kBothPayments ? methods : kNoPayment;
}

StoreItem_Orbwire* StoreItem_Orbwire::GetBundledItem() {
    Orbwire::IStoreItem* drawn = item_->GetBundledItem();
    return drawn != nullptr ? service_->AdoptItem(drawn) : nullptr;
}

bool StoreItem_Orbwire::CanDrawBundledItem() const {
    auto* item = dynamic_cast<Orbwire::StoreItem*>(item_.Get());
    return item != nullptr && item->CanDrawBundledItem();
}

StorePrice_Orbwire* StoreItem_Orbwire::GetPrice(int32_t index) {
    Orbwire::StorePrice* price = item_->GetPrice(index);
    if (price == nullptr) return nullptr;
    // Replacing the entry destroys the adapter handed out earlier for this index, including one
    // that came through GetBestPrice or PurchaseWithPrice.
    std::unique_ptr<StorePrice_Orbwire>& adapter = prices_[index];
    adapter = std::make_unique<StorePrice_Orbwire>(price);
    return adapter.get();
}

int32_t StoreItem_Orbwire::GetVirtualPriceCount() const {
    const int32_t methods = GetPaymentKind();
    const bool realMoney = methods == kRealMoneyOnly || methods == kBothPayments;
    // With both payments and three prices the answer is 2; with real money only and one price it
    // is 0.
    return item_->GetPriceCount() - (realMoney ? 1 : 0);
}

StorePrice_Orbwire* StoreItem_Orbwire::GetBestPrice(const char* const* ids, int32_t count) {
    // Counts, for each price, how many currencies from its first onward are among ids, stopping at
    // the first that is not. With ids gold and gems, a price in gold and wood scores 1 and a price
    // in gold and gems scores 2, so the second wins. The strict comparison keeps the earlier price
    // on a tie, and no match at all gives null.
    int32_t bestIndex = -1;
    int32_t bestLength = 0;
    for (int32_t i = 0; i < item_->GetPriceCount(); ++i) {
        Orbwire::StorePrice* price = item_->GetPrice(i);
        if (price == nullptr || price->GetCurrencyCount() <= bestLength) continue;
        int32_t length = 0;
        while (length < price->GetCurrencyCount() && Contains(ids, count, price->GetCurrencyId(length)))
            ++length;
        if (length > bestLength) {
            bestLength = length;
            bestIndex = i;
        }
    }
    return bestIndex >= 0 ? GetPrice(bestIndex) : nullptr;
}

void StoreItem_Orbwire::GetDisplayCost(const char* paymentProviderId, const char* currencyId,
                                       std::string& text) {
    if (paymentProviderId == nullptr) return;
    // The array starts as zeros and the call is offered one byte less than its size, which leaves
    // room for the terminator.
    char buffer[kDisplayCostCapacity] = {};
    item_->GetDisplayCost(paymentProviderId, currencyId, buffer, kDisplayCostCapacity - 1);
    text = buffer;
}

void StoreItem_Orbwire::RequestProductDetails(const char* productId,
                                              const Gantry::ProductDetailsCallback& done) {
    Gantry::ServiceList<Gantry::IPurchaseService>* list = PurchaseServices();
    Gantry::IPurchaseService* seller = list != nullptr ? list->GetServiceForCurrency(productId) : nullptr;
    if (seller != nullptr) seller->RequestProductInfo(this, productId, done);
}

StorePurchase_Orbwire* StoreItem_Orbwire::PurchaseProduct(Gantry::User* user,
                                                          const Gantry::StorePurchaseCallback& done,
                                                          const char* productId) {
    Gantry::ServiceList<Gantry::IPurchaseService>* list = PurchaseServices();
    if (list == nullptr) return nullptr;
    Gantry::IPurchaseService* seller = list->GetServiceForCurrency(productId);
    if (seller == nullptr) {
        // No seller for the product itself: the purchase is made with the first virtual price
        // currency that has one. If the currencies are gold and gems and only gems has a seller,
        // the purchase carries gems as its product id.
        productId = nullptr;
        for (int32_t i = 0; i < GetVirtualPriceCount() && seller == nullptr; ++i) {
            const char* currency = GetPriceCurrencyId(i);
            if (currency == nullptr) continue;
            seller = list->GetServiceForCurrency(currency);
            if (seller != nullptr) productId = currency;
        }
        if (seller == nullptr) return nullptr;
    }
    auto* purchase = new StorePurchase_Orbwire(user, this, productId, nullptr, done);
    // The service takes ownership before the seller sees the purchase, so the object is already
    // held if the seller completes it during the call, and the returned pointer stays valid as
    // long as the service.
    service_->KeepPurchase(purchase);
    seller->Purchase(purchase);
    return purchase;
}

StorePurchase_Orbwire* StoreItem_Orbwire::PurchaseWithPrice(Gantry::User* user, StorePrice_Orbwire* price,
                                                            const Gantry::StorePurchaseCallback& done) {
    // Checked before a purchase object exists. With a maximum of 1 and one already held, done gets
    // null and status 4. Without an inventory service the check is skipped.
    if (GetMaxCount() != kNoMaximum) {
        Gantry::IInventoryService* inventory =
            Gantry::ServiceManager::GetInstance().GetService<Gantry::IInventoryService>();
        if (inventory != nullptr && inventory->GetItemQuantity(user, GetReferenceId()) >= GetMaxCount()) {
            if (done) done(nullptr, kMaximumReached);
            return nullptr;
        }
    }
    if (price == nullptr) {
        // Without a given price the choice must be unambiguous: with none or several prices the
        // purchase is refused.
        if (GetPriceCount() != 1) return nullptr;
        price = GetPrice(0);
    }
    Gantry::ServiceList<Gantry::IPurchaseService>* list = PurchaseServices();
    Gantry::IPurchaseService* seller =
        list != nullptr ? list->GetServiceForCurrencies(CurrenciesOf(*price)) : nullptr;
    if (seller == nullptr) return nullptr;
    auto* purchase = new StorePurchase_Orbwire(user, this, nullptr, price, done);
    service_->KeepPurchase(purchase);
    seller->Purchase(purchase);
    return purchase;
}

void StoreItem_Orbwire::Purchase(Gantry::User* user, const char* currency,
                                 const Gantry::StorePurchaseCallback& done) {
    if (currency == nullptr)
        PurchaseWithPrice(user, nullptr, done);
    else
        PurchaseProduct(user, done, currency);
}

void StoreItem_Orbwire::RecordPlatformPurchase(const char* store, const char* transactionId) {
    if (!service_->NoteRecordedTransaction(store, transactionId)) return;
    Gantry::User* user = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    // No purchase service takes part, and there is no caller to answer, hence the empty callback.
    // The store name goes where PurchaseProduct passes the product id.
    auto* purchase = new StorePurchase_Orbwire(user, this, store, nullptr, Gantry::StorePurchaseCallback());
    service_->KeepPurchase(purchase);
    // Set before the first state change, so whatever reacts to a state already sees a platform
    // purchase.
    purchase->SetPurchaseKind(Gantry::IStorePurchase::kPlatformStorePurchase);
    purchase->SetState(Gantry::IStorePurchase::kInitiated);
    purchase->SetState(Gantry::IStorePurchase::kSucceeded);
}

// ---- category ---------------------------------------------------------------------

Gantry::StoreItem* StoreCategory_Orbwire::GetItem(int32_t index) {
    Orbwire::IStoreItem* item = category_->GetItem(index);
    // AdoptItem gives the same adapter as a lookup through the service, so one item has the same
    // pointer on both ways.
    return item != nullptr ? service_->AdoptItem(item) : nullptr;
}

Gantry::StoreItem* StoreCategory_Orbwire::GetItemById(const char* id) {
    Orbwire::IStoreItem* item = id != nullptr ? category_->GetItemById(id) : nullptr;
    return item != nullptr ? service_->AdoptItem(item) : nullptr;
}

// ---- service ----------------------------------------------------------------------

StoreService_Orbwire::StoreService_Orbwire(Orbwire::Client* client) : client_(client) {
    if (client_ != nullptr)
        store_ = Orbwire::RefPtr<Orbwire::StoreProvider>::Adopt(client_->GetStoreProvider());
}

StoreService_Orbwire::~StoreService_Orbwire() {
    if (relay_ && store_) store_->RemoveListener(relay_.Get());
    relay_.Reset();
    // A purchase's destruction reads neither its item nor its price.
    categoryAdapters_.clear();
    itemAdapters_.clear();
    purchases_.clear();
}

void StoreService_Orbwire::AddListener(const Gantry::ServiceChangeListener& listener) {
    // Created with the first listener. RemoveListener only edits the relay's list; the relay
    // itself stays with the store until the destructor.
    if (!relay_) relay_ = new StoreRelay();
    if (store_) store_->AddListener(relay_.Get());
    relay_->callbacks.Add(listener);
}

void StoreService_Orbwire::RemoveListener(const Gantry::ServiceChangeListener& listener) {
    if (!listener || !relay_) return;
    relay_->callbacks.Remove(listener);
}

int32_t StoreService_Orbwire::GetItemCount() {
    return store_ ? store_->GetItemCount() : 0;
}

StoreItem_Orbwire* StoreService_Orbwire::AdoptItem(Orbwire::IStoreItem* item) {
    // Takes over the lookup's reference and releases it on return; the adapter keeps its own. A
    // null item leaves before the map is touched, so no null key is stored.
    auto lookup = Orbwire::RefPtr<Orbwire::IStoreItem>::Adopt(item);
    if (!lookup) return nullptr;
    // The raw address works as a key because the adapter holds the item: while the entry exists,
    // the address cannot pass to another item.
    Gantry::SmartPtr<StoreItem_Orbwire>& adapter = itemAdapters_[item];
    if (!adapter) adapter = Gantry::SmartPtr<StoreItem_Orbwire>(new StoreItem_Orbwire(this, item));
    return adapter.Get();
}

StoreItem_Orbwire* StoreService_Orbwire::GetItemByIndex(int32_t index) {
    return store_ ? AdoptItem(store_->GetItemByIndex(index)) : nullptr;
}

StoreItem_Orbwire* StoreService_Orbwire::GetItemById(const char* id) {
    return store_ && id != nullptr ? AdoptItem(store_->GetItem(id)) : nullptr;
}

Gantry::IStoreCategory* StoreService_Orbwire::GetCategory(const char* id) {
    if (!store_ || id == nullptr) return nullptr;
    auto category = Orbwire::RefPtr<Orbwire::StoreCategory>::Adopt(store_->GetCategory(id));
    if (!category) return nullptr;
    std::unique_ptr<StoreCategory_Orbwire>& adapter = categoryAdapters_[category.Get()];
    if (!adapter) adapter = std::make_unique<StoreCategory_Orbwire>(this, category.Get());
    return adapter.get();
}

int32_t StoreService_Orbwire::GetItemGroupCount() {
    return store_ ? store_->GetItemGroupCount() : 0;
}

const char* StoreService_Orbwire::GetItemGroupIdByIndex(int32_t index) {
    return store_ ? store_->GetItemGroupIdByIndex(index) : nullptr;
}

int32_t StoreService_Orbwire::GetItemGroupItemCount(const char* group) {
    if (!store_ || group == nullptr) return 0;
    auto found = Orbwire::RefPtr<Orbwire::IItemGroup>::Adopt(store_->GetItemGroup(group));
    return found ? found->GetItemCount() : 0;
}

Gantry::StoreItem* StoreService_Orbwire::GetItemGroupItem(const char* group, int32_t index) {
    if (!store_ || group == nullptr) return nullptr;
    auto found = Orbwire::RefPtr<Orbwire::IItemGroup>::Adopt(store_->GetItemGroup(group));
    // The id may point into the group, so found has to live until GetItemById has run.
    const char* id = found ? found->GetItem(index) : nullptr;
    return id != nullptr ? GetItemById(id) : nullptr;
}

bool StoreService_Orbwire::CanAfford(Gantry::User* user, Gantry::StoreItem* item) {
    auto* ours = dynamic_cast<StoreItem_Orbwire*>(item);
    if (ours == nullptr) return false;
    const int32_t methods = ours->GetPaymentKind();
    // The bit test catches real money alone (2) and both payments (3), which no bank balance
    // decides; virtual currency (1) goes on to the bank.
    if (methods == StoreItem_Orbwire::kNoPayment || (methods & StoreItem_Orbwire::kRealMoneyOnly) != 0)
        return true;
    const int32_t prices = ours->GetVirtualPriceCount();
    if (prices <= 0) return false;
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    if (libraryUser == nullptr || client_ == nullptr) return false;
    auto banks = Orbwire::RefPtr<Orbwire::BankProvider>::Adopt(client_->GetBankProvider());
    auto bank = banks ? Orbwire::RefPtr<Orbwire::IBank>::Adopt(banks->GetBank(libraryUser))
                      : Orbwire::RefPtr<Orbwire::IBank>();
    if (!bank) return false;
    // One affordable currency is enough: with 50 gold and 3 gems in the bank, costs of 80 gold or
    // 2 gems give true through the gems.
    for (int32_t i = 0; i < prices; ++i) {
        const char* currency = ours->GetPriceCurrencyId(i);
        if (currency != nullptr && bank->GetCurrencyById(currency) >= ours->GetCostInCurrency(currency))
            return true;
    }
    return false;
}

void StoreService_Orbwire::KeepPurchase(StorePurchase_Orbwire* purchase) {
    purchases_.emplace_back(purchase);
}

bool StoreService_Orbwire::NoteRecordedTransaction(const char* store, const char* transactionId) {
    // Without an id there is nothing to tell a repeat by: credited each time.
    if (transactionId == nullptr || transactionId[0] == '\0') return true;
    // emplace reports whether the pair was new, so the first call records it and answers true, and
    // repeats answer false. The store name is part of the key, so two stores may use the same id.
    // The set lasts only as long as the service.
    return recordedTransactions_.emplace(store != nullptr ? store : "", transactionId).second;
}
