// Store, inventory and purchase services held in memory, with items whose
// metadata is written as JSON text. Purchases and price requests wait until
// the test answers them.
#pragma once

#include <json/json.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/UserStore.h"
#include "tests/engine/core/FakeServiceValue.h"

namespace Tunemoor {

namespace GameTesting {

inline TestDoubles::FakeServiceValue* ToFakeValue(const Json::Value& json) {
    auto* v = new TestDoubles::FakeServiceValue;
    if (json.isBool()) {
        v->SetAsBool(json.asBool());
    } else if (json.isIntegral()) {
        v->SetAsInt(json.asInt());
    } else if (json.isNumeric()) {
        v->SetAsFloat(json.asFloat());
    } else if (json.isString()) {
        v->SetAsString(json.asCString());
    } else if (json.isArray()) {
        for (const Json::Value& e : json) v->Push(ToFakeValue(e));
    } else if (json.isObject()) {
        for (const std::string& name : json.getMemberNames()) v->Add(name, ToFakeValue(json[name]));
    }
    return v;
}

// A value from JSON text; an empty text gives an empty handle.
inline Gantry::ValueRef JsonValue(const std::string& text) {
    if (text.empty()) return Gantry::ValueRef();
    Json::Value json;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &json, &errors);
    return Gantry::ValueRef(ToFakeValue(json));
}

class FakeStorePurchase : public Gantry::IStorePurchase {
public:
    explicit FakeStorePurchase(Gantry::StoreItem* i) : item(i) {}
    Gantry::StoreItem* GetItem() const override { return item; }
    Gantry::StoreItem* item;
};

class FakeStoreItem : public Gantry::StoreItem {
public:
    FakeStoreItem(std::string id_, std::string meta, int32_t maxCount_ = 0, int32_t paymentKind_ = 0)
        : id(std::move(id_)),
          name(id + " name"),
          metadata(JsonValue(meta)),
          maxCount(maxCount_),
          paymentKind(paymentKind_) {}

    const char* GetId() const override { return id.c_str(); }
    const char* GetName() const override { return name.c_str(); }
    int32_t GetTagCount() const override { return static_cast<int32_t>(tags.size()); }
    const char* GetTag(int32_t index) const override { return tags[static_cast<size_t>(index)].c_str(); }
    Gantry::ValueRef GetMetadata() const override { return metadata; }
    int32_t GetMaxCount() const override { return maxCount; }
    int32_t GetPaymentKind() const override { return paymentKind; }
    void RequestProductDetails(const char* productId, const Gantry::ProductDetailsCallback& done) override {
        if (done) done(this, productId, "$0.99");
    }
    void Purchase(Gantry::User* user, const char* currency,
                  const Gantry::StorePurchaseCallback& done) override {
        purchaseUser = user;
        purchaseCurrency = currency;
        pendingPurchase = done;
        ++purchases;
    }
    // Answers the last purchase request.
    void Complete(int32_t status, bool withResult = true) {
        Gantry::StorePurchaseCallback done = pendingPurchase;
        pendingPurchase.Reset();
        FakeStorePurchase result(this);
        if (done) done(withResult ? &result : nullptr, status);
    }

    std::string id;
    std::string name;
    std::vector<std::string> tags;
    Gantry::ValueRef metadata;
    int32_t maxCount;
    int32_t paymentKind;
    Gantry::StorePurchaseCallback pendingPurchase;
    Gantry::User* purchaseUser = nullptr;
    const char* purchaseCurrency = "unset";
    int purchases = 0;
};

class FakeStoreService : public Gantry::IStoreService {
public:
    int32_t GetItemCount() override { return static_cast<int32_t>(items.size()); }
    Gantry::StoreItem* GetItem(int32_t index) override {
        return index >= 0 && index < GetItemCount() ? items[static_cast<size_t>(index)].Get() : nullptr;
    }
    Gantry::StoreItem* FindItem(const char* name) override {
        for (auto& item : items)
            if (item->id == name) return item.Get();
        return nullptr;
    }
    FakeStoreItem* Add(FakeStoreItem* item) {
        items.emplace_back(item);
        return item;
    }
    std::vector<Gantry::SmartPtr<FakeStoreItem>> items;
};

class FakeInventoryService : public Gantry::IInventoryService {
public:
    void AddListener(const Gantry::ServiceChangeListener& listener) override {
        listeners.push_back(listener);
    }
    void RemoveListener(const Gantry::ServiceChangeListener& listener) override {
        for (auto it = listeners.begin(); it != listeners.end(); ++it)
            if (*it == listener) {
                listeners.erase(it);
                return;
            }
    }
    void NotifyChanged() {
        for (auto& listener : std::vector<Gantry::ServiceChangeListener>(listeners)) listener();
    }
    // Keys in name order, as the quantities hold them.
    int32_t GetItemCount(Gantry::User*) override { return static_cast<int32_t>(quantities.size()); }
    const char* GetItemKey(Gantry::User*, int32_t index) override {
        if (index < 0 || index >= GetItemCount(nullptr)) return nullptr;
        auto it = quantities.begin();
        std::advance(it, index);
        return it->first.c_str();
    }
    int32_t GetItemQuantity(Gantry::User*, const char* key) override {
        auto it = quantities.find(key);
        return it == quantities.end() ? 0 : it->second;
    }
    void UpdateInventory() override { ++updates; }
    std::map<std::string, int32_t> quantities;
    std::vector<Gantry::ServiceChangeListener> listeners;
    int updates = 0;
};

class FakePurchaseService : public Gantry::IPurchaseService {
public:
    const Gantry::AsciiString& GetProviderName() const override { return provider; }
    bool SupportsCurrency(const char* name) override { return name != nullptr && currency == name; }
    int32_t RestorePurchases(const Gantry::Delegate1<void, int32_t>& done) override {
        lastDone = done;
        ++restores;
        return answer;
    }
    Gantry::Delegate1<void, int32_t> lastDone;
    Gantry::AsciiString provider;
    std::string currency = "real";
    int32_t answer = 7;
    int restores = 0;
};

// Registers the store services and a signed-in primary user (either of the
// user and the inventory can be left out); the manager is reset afterwards.
class ScopedStoreServices {
public:
    explicit ScopedStoreServices(bool withUser = true, bool withInventory = true) {
        Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
        if (withUser) {
            manager.Initialise("no-such-folder/", "1.0");
            manager.GetUserStore()->Start();
        }
        manager.RegisterService<Gantry::IStoreService>(&store);
        if (withInventory) manager.RegisterService<Gantry::IInventoryService>(&inventory);
        manager.RegisterService<Gantry::IPurchaseService>(&purchases);
    }
    ~ScopedStoreServices() { Gantry::ServiceManager::ResetForTests(); }

    FakeStoreService store;
    FakeInventoryService inventory;
    FakePurchaseService purchases;
};

}  // namespace GameTesting

}  // namespace Tunemoor
