// The store catalogue: items with tags, quantities, script hooks and prices,
// the item groups that arrange them, the categories of the older format, and
// per payment provider each item's price text and product code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

// Turns the store's static data into shared objects that scripts and the game can query.
// StoreProvider takes parsed files through LoadV3 or LoadV2 and holds the items, item groups,
// categories and payment providers by id, next to lists that give an index its order. Items are
// reference-counted and shared: a category holds the same StoreItem objects as the provider, so an
// item lives until the last holder lets go. Prices sit on the item as amounts per currency, while
// display text and product codes sit in a PaymentProvider under the item id. Callers work through
// the abstract interfaces and must mind which getters add a reference.
class Client;
class IStoreProvider;
class PaymentProvider;
class StoreCategory;

// The set a listener is added to holds one reference on it, so the listener stays alive until it
// is removed or the set goes. The empty body lets a listener skip the event.
class IStoreProviderListener : public RefCounted {
public:
    virtual void OnStoreChanged(IStoreProvider*) {}
};

class IStoreItemListener : public RefCounted {};

// One price: an amount per currency id (every price read here has one).
class StorePrice : public RefCounted {
public:
    StorePrice(const std::string& currency, int32_t amount);
    virtual int32_t GetCurrencyCount() const { return static_cast<int32_t>(currencies_.size()); }
    virtual const char* GetCurrencyId(int32_t index) const;
    // The result tells a missing currency from an amount of 0, which the number alone could not.
    virtual bool GetAmount(const char* currency, int32_t* amount) const;

private:
    // Private, so the object cannot live on the stack or be deleted by a holder: it must come from
    // new and go through Release, which deletes it when the count falls to 0.
    ~StorePrice() override = default;
    // Gives the index its currency id; the map below then finds the amount. An id present in only
    // one of the two would be listed without an amount or be unreachable by index.
    std::vector<std::string> currencies_;
    std::map<std::string, int32_t> amounts_;
};

// The text getters return pointers into strings the item owns. They stay valid only while the item
// lives and the string is unchanged, so copy the text before a catalogue reload.
class IStoreItem : public RefCounted {
public:
    virtual void AddListener(IStoreItemListener* l) = 0;
    virtual void RemoveListener(IStoreItemListener* l) = 0;
    virtual const char* GetReferenceId() const = 0;
    virtual const char* GetName() const = 0;
    virtual const char* GetDescription() const = 0;
    virtual int32_t GetTagCount() const = 0;
    virtual const char* GetTag(int32_t index) const = 0;
    virtual bool HasTag(const char* tag) const = 0;
    virtual Value* GetMetaData() = 0;  // no reference added
    virtual int32_t GetMaximumCount() const = 0;
    virtual int32_t GetDefaultQuantity() const = 0;
    virtual bool HasBundle() const = 0;
    // The caller owns the added reference. Take it over with RefPtr::Adopt; the plain RefPtr
    // constructor would add a second one, and the item would never be freed.
    virtual IStoreItem* GetBundledItem() = 0;  // reference added
    virtual int32_t GetBundleCount() const = 0;
    // Copies the payment provider's price text, terminating zero included,
    // when it fits the buffer.
    virtual bool GetDisplayCost(const char* paymentProviderId, const char* currencyId, char* buffer,
                                size_t bufferSize) = 0;
    virtual const char* GetSku(const char* paymentProviderId) = 0;
    // 0 none, 1 virtual currency only, 2 real money only, 3 both.
    virtual int32_t GetPaymentMethods() const = 0;
    virtual int32_t GetPriceCount() const = 0;
    // Borrowed from the item: put it in a RefPtr to keep it beyond the item's next refill.
    virtual StorePrice* GetPrice(int32_t index) = 0;  // no reference added
    virtual const char* GetPriceCurrencyId(int32_t index) const = 0;
    // -1 when no price names the currency.
    virtual int32_t GetCostInCurrency(const char* currencyId) const = 0;
    virtual int32_t GetBundleWeight() const = 0;
};

class IItemGroup : public RefCounted {
public:
    virtual const char* GetReferenceId() const = 0;
    virtual const char* GetName() const = 0;
    virtual int32_t GetItemCount() const = 0;
    virtual const char* GetItem(int32_t index) const = 0;
};

// Lookups that add a reference leave the caller to release it, also when the result is used for a
// moment only. The two count getters bound the indexes for items and for groups separately.
class IStoreProvider : public RefCounted {
public:
    virtual void AddListener(IStoreProviderListener* l) = 0;
    virtual void RemoveListener(IStoreProviderListener* l) = 0;
    virtual void Update() = 0;
    virtual int32_t GetItemCount() const = 0;
    virtual IStoreItem* GetItemByIndex(int32_t index) = 0;  // reference added
    virtual IItemGroup* GetItemGroup(const char* id) = 0;   // reference added
    // An exact id, else (see the catalogue rules) an item whose metadata text
    // names it; reference added.
    virtual IStoreItem* GetItem(const char* id) = 0;
    virtual IStoreItem* GetRandomItemWithTag(const char* tag) = 0;  // reference added
    virtual StoreCategory* GetCategory(const char* id) = 0;         // reference added
    virtual int32_t GetItemGroupCount() const = 0;
    virtual const char* GetItemGroupIdByIndex(int32_t index) const = 0;
    virtual PaymentProvider* GetPaymentProvider(const char* id) = 0;  // reference added
    virtual void Initialise() = 0;
};

// Records of the two forms differ in their members, so the format is passed along with each item
// or payment provider record to choose how it is read.
enum class CatalogueFormat : int32_t { kV2 = 0, kV3 = 1 };

class StoreItem final : public IStoreItem {
public:
    explicit StoreItem(Client* client);
    void AddListener(IStoreItemListener* l) override { listeners_.Add(l); }
    void RemoveListener(IStoreItemListener* l) override { listeners_.Remove(l); }
    const char* GetReferenceId() const override { return referenceId_.c_str(); }
    const char* GetName() const override { return name_.c_str(); }
    const char* GetDescription() const override { return description_.c_str(); }
    int32_t GetTagCount() const override { return static_cast<int32_t>(tags_.size()); }
    // Reads the list, which keeps the tags in order, whereas HasTag needs only membership.
    const char* GetTag(int32_t index) const override;
    bool HasTag(const char* tag) const override;
    Value* GetMetaData() override { return metadata_.Get(); }
    int32_t GetMaximumCount() const override { return maximumCount_; }
    int32_t GetDefaultQuantity() const override { return defaultQuantity_; }
    // Either id is enough. This is separate from the flag behind IsBundle, so the two answers need
    // not agree.
    bool HasBundle() const override { return !bundleOfCatalogueId_.empty() || !bundleOfCategoryId_.empty(); }
    IStoreItem* GetBundledItem() override;
    // Whether a draw of the bundle finds an item; nothing is drawn.
    bool CanDrawBundledItem();
    // Stays -1 until a record supplies a quantity, so check for a negative value before
    // multiplying by it.
    int32_t GetBundleCount() const override { return qtyInPack_; }
    // The zero counts towards the size: the text "4.99" has 4 characters and needs a bufferSize of
    // at least 5.
    bool GetDisplayCost(const char* paymentProviderId, const char* currencyId, char* buffer,
                        size_t bufferSize) override;
    const char* GetSku(const char* paymentProviderId) override;
    // Follows the interface's coding, where virtual currency counts 1 and real money 2, so an item
    // sold both ways gives 1 + 2 = 3.
    int32_t GetPaymentMethods() const override;
    int32_t GetPriceCount() const override { return static_cast<int32_t>(prices_.size()); }
    StorePrice* GetPrice(int32_t index) override;
    const char* GetPriceCurrencyId(int32_t index) const override;
    // Since -1 means no price, test for a negative result before comparing with a balance;
    // otherwise the item would look affordable to everyone.
    int32_t GetCostInCurrency(const char* currencyId) const override;
    int32_t GetBundleWeight() const override { return bundleCategoryWeight_; }
    // Null when the catalogue gave none.
    Value* GetScriptData() { return scriptData_; }
    const std::string& GetScriptId() const { return scriptId_; }
    bool IsPurchasedWithVirtualCurrency() const { return purchasedWithVirtualCurrency_; }
    bool IsBundle() const { return isBundle_; }
    // Per-object data of the scripts; a named script's table is its "__data".
    LuaReference* GetScriptTable() const { return scriptTable_.Get(); }

    // Refills from one record; members of the wrong type keep the old value.
    void Fill(const Value& record, CatalogueFormat format);

private:
    ~StoreItem() override;
    void FillV3(const Value& record);
    void FillV2(const Value& record);
    // The list and the set of tags must change together, or HasTag and the indexed getters would
    // disagree.
    void AddTag(const std::string& tag);
    void AddPrice(const std::string& currency, int32_t amount);

    ListenerSet<IStoreItemListener> listeners_;
    RefPtr<LuaReference> scriptTable_;
    // A plain pointer without a reference: the item does not keep the client alive, so the client
    // has to outlast any use made of it here.
    Client* client_;
    std::string referenceId_;
    // Kept in order for access by index; the set beside it holds the same tags for quick lookup.
    std::vector<std::string> tags_;
    std::set<std::string> tagSet_;
    std::string name_;
    std::string description_;
    std::string scriptId_;
    Value* scriptData_ = nullptr;  // shared with the static data: one reference
    // On the heap: a caller may keep its own reference past the item's refill.
    RefPtr<Value> metadata_ = RefPtr<Value>::Adopt(Value::Create());
    CatalogueFormat format_ = CatalogueFormat::kV3;
    bool purchasedWithVirtualCurrency_ = false;
    bool isBundle_ = false;
    // The -1 defaults here and below mark values no record has given. As a refill keeps the old
    // value for a member of the wrong type, a new item with such a member still shows -1.
    int32_t maximumCount_ = -1;
    int32_t defaultQuantity_ = -1;
    std::string bundleOfCatalogueId_;
    std::string bundleOfCategoryId_;
    int32_t qtyInPack_ = -1;
    int32_t bundleCategoryWeight_ = 0;
    bool realMoney_ = false;
    bool virtualCurrency_ = false;
    // Each price is a counted object, so one that a caller holds in a RefPtr survives when this
    // list is rebuilt.
    std::vector<RefPtr<StorePrice>> prices_;
};

class ItemGroup final : public IItemGroup {
public:
    explicit ItemGroup(Client* client);
    const char* GetReferenceId() const override { return referenceId_.c_str(); }
    const char* GetName() const override { return name_.c_str(); }
    int32_t GetItemCount() const override { return static_cast<int32_t>(items_.size()); }
    const char* GetItem(int32_t index) const override;
    void Fill(const Value& record);
    LuaReference* GetScriptTable() const { return scriptTable_.Get(); }

private:
    ~ItemGroup() override = default;
    RefPtr<LuaReference> scriptTable_;
    Client* client_;
    std::string referenceId_;
    std::string name_;
    // Item ids rather than item pointers: a group keeps no item alive, and an id must be looked up
    // in the provider, where it may find nothing.
    std::vector<std::string> items_;
};

class IStoreCategoryListener : public RefCounted {};

class StoreCategory : public RefCounted {
public:
    explicit StoreCategory(Client* client) : client_(client) {}
    virtual void AddListener(IStoreCategoryListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IStoreCategoryListener* l) { listeners_.Remove(l); }
    virtual int32_t GetItemCount() const { return static_cast<int32_t>(order_.size()); }
    virtual IStoreItem* GetItem(int32_t index);       // reference added
    virtual IStoreItem* GetItemById(const char* id);  // reference added
    virtual const char* GetCategoryId() const { return categoryId_.c_str(); }
    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }
    int32_t GetPosition() const { return position_; }

    void Fill(const Value& record);
    // The category takes its own references, so the item can outlast its entry in the provider
    // until RemoveItem is called or the category goes.
    void AddItem(StoreItem* item);
    void RemoveItem(StoreItem* item);

private:
    ~StoreCategory() override = default;
    ListenerSet<IStoreCategoryListener> listeners_;
    Client* client_;
    // Finds an item by id, while the vector below gives the order and the count. Both hold a
    // reference, so an item must leave both to be let go.
    std::map<std::string, RefPtr<StoreItem>> items_;
    std::vector<RefPtr<StoreItem>> order_;
    std::string categoryId_;
    std::string name_;
    std::string description_;
    int32_t position_ = -1;
};

class IPaymentProviderListener : public RefCounted {};

class PaymentProvider : public RefCounted {
public:
    explicit PaymentProvider(Client* client) : client_(client) {}
    virtual void AddListener(IPaymentProviderListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IPaymentProviderListener* l) { listeners_.Remove(l); }
    // The entry's text, or "" without one.
    virtual const char* GetDisplayPriceById(const char* itemId) const;
    // The entries are keyed by item id, so an item serves here only through its reference id.
    virtual const char* GetDisplayPrice(IStoreItem* item) const;
    virtual const char* GetSkuById(const char* itemId) const;
    virtual const char* GetSku(IStoreItem* item) const;

    void Fill(const Value& record, CatalogueFormat format);

private:
    struct Entry {
        std::string displayPrice;
        std::string sku;
        int32_t cents = 0;
    };
    ~PaymentProvider() override = default;
    // Points into the map, so the entry is valid until it is erased or the provider goes; null
    // stands for an unknown id.
    const Entry* Find(const char* itemId) const;
    ListenerSet<IPaymentProviderListener> listeners_;
    Client* client_;
    std::map<std::string, Entry> entries_;
};

class StoreProvider final : public IStoreProvider {
public:
    explicit StoreProvider(Client* client);
    void AddListener(IStoreProviderListener* l) override { listeners_.Add(l); }
    void RemoveListener(IStoreProviderListener* l) override { listeners_.Remove(l); }
    void Update() override {}
    int32_t GetItemCount() const override { return static_cast<int32_t>(order_.size()); }
    IStoreItem* GetItemByIndex(int32_t index) override;
    IItemGroup* GetItemGroup(const char* id) override;
    IStoreItem* GetItem(const char* id) override;
    IStoreItem* GetRandomItemWithTag(const char* tag) override;
    StoreCategory* GetCategory(const char* id) override;
    int32_t GetItemGroupCount() const override { return static_cast<int32_t>(groupIds_.size()); }
    // Takes its index from the id list, whose size GetItemGroupCount reports; the map of groups is
    // sorted by id and may have another order.
    const char* GetItemGroupIdByIndex(int32_t index) const override;
    PaymentProvider* GetPaymentProvider(const char* id) override;
    void Initialise() override {}

    // The exact id only; no reference added.
    StoreItem* FindItem(const std::string& id) const;
    // Whether GetRandomItemWithTag finds an item; nothing is drawn.
    bool HasItemToDrawWithTag(const char* tag) const;
    // "v3": items, payment providers, item groups.
    void LoadV3(const Value& items, const Value& paymentProviders, const Value& itemGroups);
    // "v2": catalogue, categories, payment providers.
    void LoadV2(const Value& catalogue, const Value& categories, const Value& paymentProviders);

private:
    ~StoreProvider() override;
    void ReadItems(const Value& file, CatalogueFormat format);
    void ReadCategories(const Value& file);
    void ReadPaymentProviders(const Value& file, CatalogueFormat format);
    void RebuildItemGroups(const Value& file);
    // The flag tells an item that had no tag from one whose old tag was an empty text. The old tag
    // is passed by reference, so it has to be a copy made before the item is refilled, not a
    // string inside the item.
    void MoveBetweenCategories(StoreItem* item, const std::string& oldTag, bool hadOldTag);
    // The items a draw with the tag chooses from; their summed weight.
    int64_t TaggedForDraw(const char* tag, std::vector<StoreItem*>& tagged) const;

    ListenerSet<IStoreProviderListener> listeners_;
    Client* client_;
    // Holds the same items as the vector below, by id and in index order, with a reference in
    // each. Code that adds or drops an item must treat both, or GetItemCount and FindItem would
    // tell different stories.
    std::map<std::string, RefPtr<StoreItem>> items_;
    std::vector<RefPtr<StoreItem>> order_;
    std::map<std::string, RefPtr<ItemGroup>> groups_;
    std::vector<std::string> groupIds_;
    // Supplied by LoadV2 only, as LoadV3 takes no categories file; item groups in turn come only
    // with LoadV3.
    std::map<std::string, RefPtr<StoreCategory>> categories_;
    std::map<std::string, RefPtr<PaymentProvider>> paymentProviders_;
};

}  // namespace Orbwire
