// The online service's store catalogue as the engine sees it: one adapter per
// catalogue item, category and price, made on first request and kept until
// the service goes, so a pointer handed out stays valid across catalogue
// reloads. Items start purchases: the purchase object goes to the first
// purchase service that takes its price or product, and the store service
// keeps every purchase it started.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Store.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace Orbwire {
class Client;
}

class StoreService_Orbwire;
class StorePurchase_Orbwire;

// The currency of real-money prices; those go to the platform store.
inline constexpr const char* kRealMoneyCurrency = "real";
// A price text longer than this is not shown.
inline constexpr size_t kDisplayCostCapacity = 32;

class StorePrice_Orbwire final : public Gantry::IStorePrice {
public:
    explicit StorePrice_Orbwire(Orbwire::StorePrice* price) : price_(price) {}
    int32_t GetCurrencyCount() const override { return price_->GetCurrencyCount(); }
    const char* GetCurrencyId(int32_t index) const override { return price_->GetCurrencyId(index); }
    bool GetAmount(const char* currency, int32_t& amount) const override;
    Orbwire::StorePrice* GetLibraryPrice() const { return price_.Get(); }

private:
    Orbwire::RefPtr<Orbwire::StorePrice> price_;
};

class StoreItem_Orbwire final : public Gantry::StoreItem {
public:
    // The payment methods of a catalogue item.
    enum PaymentMethods : int32_t {
        kNoPayment = 0,
        kVirtualCurrency = 1,
        kRealMoneyOnly = 2,
        kBothPayments = 3
    };
    static constexpr int32_t kNoMaximum = -1;
    // The status a purchase refused for a maximum already held is answered with.
    static constexpr int32_t kMaximumReached = 4;

    StoreItem_Orbwire(StoreService_Orbwire* service, Orbwire::IStoreItem* item);

    // The engine's store item.
    const char* GetId() const override { return item_->GetReferenceId(); }
    const char* GetName() const override { return item_->GetName(); }
    int32_t GetTagCount() const override { return item_->GetTagCount(); }
    const char* GetTag(int32_t index) const override { return item_->GetTag(index); }
    Gantry::ValueRef GetMetadata() const override;
    int32_t GetMaxCount() const override { return item_->GetMaximumCount(); }
    int32_t GetPaymentKind() const override;
    // Through the first purchase service that sells the product, which
    // answers the caller; nothing happens when none does.
    void RequestProductDetails(const char* productId, const Gantry::ProductDetailsCallback& done) override;
    // A null currency buys with the item's only price. Only a maximum count
    // already held is answered (null, maximum reached); other refusals are silent.
    void Purchase(Gantry::User* user, const char* currency,
                  const Gantry::StorePurchaseCallback& done) override;
    const char* GetSku(const char* store) const override { return item_->GetSku(store); }
    int32_t GetCostInCurrency(const char* currency) const override {
        return item_->GetCostInCurrency(currency);
    }
    // Credits the primary user with a purchase the platform store made
    // without our asking (a restore): once per transaction id, and never
    // without one.
    void RecordPlatformPurchase(const char* store, const char* transactionId) override;

    // The first tag, or null.
    const char* GetCategory() const { return item_->GetTag(0); }
    const char* GetReferenceId() const { return item_->GetReferenceId(); }
    bool HasTag(const char* tag) const { return item_->HasTag(tag); }
    int32_t GetDefaultQuantity() const { return item_->GetDefaultQuantity(); }
    bool HasBundle() const { return item_->HasBundle(); }
    // This service's adapter of the catalogue's pick, or null.
    StoreItem_Orbwire* GetBundledItem();
    // Whether a draw of the bundle finds an item; nothing is drawn.
    bool CanDrawBundledItem() const;
    int32_t GetBundleCount() const { return item_->GetBundleCount(); }
    int32_t GetPriceCount() const { return item_->GetPriceCount(); }
    // A fresh adapter, valid until the next GetPrice of the same index.
    StorePrice_Orbwire* GetPrice(int32_t index);
    // The prices less the real-money one.
    int32_t GetVirtualPriceCount() const;
    const char* GetPriceCurrencyId(int32_t index) const { return item_->GetPriceCurrencyId(index); }
    // The first price with the longest leading run of currencies among ids.
    StorePrice_Orbwire* GetBestPrice(const char* const* ids, int32_t count);
    // Unchanged for a null provider id; empty when the text does not fit.
    void GetDisplayCost(const char* paymentProviderId, const char* currencyId, std::string& text);
    // Null when no purchase service sells the product or any of the item's currencies.
    StorePurchase_Orbwire* PurchaseProduct(Gantry::User* user, const Gantry::StorePurchaseCallback& done,
                                           const char* productId);
    // Null when refused; only a maximum count already held calls done (null, failed).
    StorePurchase_Orbwire* PurchaseWithPrice(Gantry::User* user, StorePrice_Orbwire* price,
                                             const Gantry::StorePurchaseCallback& done);
    Orbwire::IStoreItem* GetLibraryItem() const { return item_.Get(); }

private:
    StoreService_Orbwire* service_;
    Orbwire::RefPtr<Orbwire::IStoreItem> item_;
    // The adapter last handed out for each price index.
    std::map<int32_t, std::unique_ptr<StorePrice_Orbwire>> prices_;
};

class StoreCategory_Orbwire final : public Gantry::IStoreCategory {
public:
    StoreCategory_Orbwire(StoreService_Orbwire* service, Orbwire::StoreCategory* category)
        : service_(service), category_(category) {}
    int32_t GetItemCount() override { return category_->GetItemCount(); }
    Gantry::StoreItem* GetItem(int32_t index) override;
    Gantry::StoreItem* GetItemById(const char* id) override;
    const char* GetCategoryId() const override { return category_->GetCategoryId(); }

private:
    StoreService_Orbwire* service_;
    Orbwire::RefPtr<Orbwire::StoreCategory> category_;
};

// The catalogue's (re)load notice reaches every engine callback.
class StoreRelay final : public Orbwire::IStoreProviderListener {
public:
    void OnStoreChanged(Orbwire::IStoreProvider*) override { callbacks.CallAll(); }
    ChangeCallbacks callbacks;
};

class StoreService_Orbwire final : public Gantry::IStoreService {
public:
    explicit StoreService_Orbwire(Orbwire::Client* client);
    ~StoreService_Orbwire() override;

    const Gantry::AsciiString& GetProviderName() const override { return OrbwireServiceProviderName(); }
    void AddListener(const Gantry::ServiceChangeListener& listener) override;
    void RemoveListener(const Gantry::ServiceChangeListener& listener) override;
    int32_t GetItemCount() override;
    Gantry::StoreItem* GetItem(int32_t index) override { return GetItemByIndex(index); }
    // By id, with the catalogue's metadata fallback.
    Gantry::StoreItem* FindItem(const char* id) override { return GetItemById(id); }
    Gantry::IStoreCategory* GetCategory(const char* id) override;
    int32_t GetItemGroupCount() override;
    const char* GetItemGroupIdByIndex(int32_t index) override;
    int32_t GetItemGroupItemCount(const char* group) override;
    Gantry::StoreItem* GetItemGroupItem(const char* group, int32_t index) override;
    bool CanAfford(Gantry::User* user, Gantry::StoreItem* item) override;

    StoreItem_Orbwire* GetItemByIndex(int32_t index);
    StoreItem_Orbwire* GetItemById(const char* id);
    // The cached adapter of a library item (made when missing); takes over
    // the reference the caller's lookup added.
    StoreItem_Orbwire* AdoptItem(Orbwire::IStoreItem* item);
    // Keeps a purchase this service's items started.
    void KeepPurchase(StorePurchase_Orbwire* purchase);
    // False for a transaction id of that store already recorded; an empty id
    // is never recorded and always true.
    bool NoteRecordedTransaction(const char* store, const char* transactionId);
    Orbwire::Client* GetClient() const { return client_; }
    size_t GetPurchaseCount() const { return purchases_.size(); }

private:
    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::StoreProvider> store_;
    std::map<Orbwire::IStoreItem*, Gantry::SmartPtr<StoreItem_Orbwire>> itemAdapters_;
    std::map<Orbwire::StoreCategory*, std::unique_ptr<StoreCategory_Orbwire>> categoryAdapters_;
    std::vector<std::unique_ptr<StorePurchase_Orbwire>> purchases_;
    // (store name, transaction id) of platform purchases already recorded.
    std::set<std::pair<std::string, std::string>> recordedTransactions_;
    Orbwire::RefPtr<StoreRelay> relay_;
};
