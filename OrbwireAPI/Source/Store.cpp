/*
 * Builds the store's items, categories, payment providers and item groups from catalogue records
 * in two formats, and finds them by id, index, tag or weighted draw. LoadV2 and LoadV3 fill
 * objects already held under the same id in place; the item groups alone are rebuilt from nothing.
 * ReadItems files an item under the category named by its first tag, so categories have to be read
 * earlier. Items hold no price text or SKU: they reach the provider through the client and ask a
 * payment provider, which keeps both by item id.
 */
#include "OrbwireAPI/Public/Store.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/LuaScripts.h"
#include "OrbwireAPI/Public/LuaVM.h"
#include "OrbwireAPI/Source/CatalogueRead.h"
#include "OrbwireAPI/Source/HandOut.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

using namespace CatalogueRead;

constexpr const char* kRealMoney = "real";

// NewScriptTable's result is adopted, so no second reference is added. Without a client or a Lua
// VM the result is empty, which FillV3 tests for before using the table.
RefPtr<LuaReference> NewStoreScriptTable(Client* client) {
    LuaVM* vm = client != nullptr ? client->GetLuaVM() : nullptr;
    return vm != nullptr ? RefPtr<LuaReference>::Adopt(vm->NewScriptTable()) : RefPtr<LuaReference>();
}

}  // namespace

// ---- prices -----------------------------------------------------------------

StorePrice::StorePrice(const std::string& currency, int32_t amount) {
    currencies_.push_back(currency);
    amounts_[currency] = amount;
}

const char* StorePrice::GetCurrencyId(int32_t index) const {
    if (index < 0 || index >= GetCurrencyCount()) return nullptr;
    return currencies_[static_cast<size_t>(index)].c_str();
}

bool StorePrice::GetAmount(const char* currency, int32_t* amount) const {
    auto it = amounts_.find(Text(currency));
    // A null currency is refused even if a price is stored under the empty name. amount may be
    // null when the caller just wants to know whether the currency is there.
    if (currency == nullptr || it == amounts_.end()) return false;
    if (amount != nullptr) *amount = it->second;
    return true;
}

// ---- items ------------------------------------------------------------------

StoreItem::StoreItem(Client* client) : scriptTable_(NewStoreScriptTable(client)), client_(client) {}

StoreItem::~StoreItem() {
    // scriptData_ is a plain pointer with a reference of its own, taken in FillV3, so it has to be
    // given back by hand.
    if (scriptData_ != nullptr) scriptData_->Release();
}

const char* StoreItem::GetTag(int32_t index) const {
    if (index < 0 || index >= GetTagCount()) return nullptr;
    return tags_[static_cast<size_t>(index)].c_str();
}

bool StoreItem::HasTag(const char* tag) const {
    return tag != nullptr && tagSet_.count(tag) != 0;
}

// tags_ keeps the order, which matters because the first tag selects the category, while tagSet_
// answers HasTag without a walk. Both must be changed together.
void StoreItem::AddTag(const std::string& tag) {
    tags_.push_back(tag);
    tagSet_.insert(tag);
}

void StoreItem::AddPrice(const std::string& currency, int32_t amount) {
    prices_.push_back(RefPtr<StorePrice>(new StorePrice(currency, amount)));
}

// A category takes precedence over a single catalogue item. Its id is used as a tag and drawn from
// afresh on each call, so two calls can give different items. The caller owns the reference that
// comes back.
IStoreItem* StoreItem::GetBundledItem() {
    if (!HasBundle()) return nullptr;
    RefPtr<StoreProvider> store = RefPtr<StoreProvider>::Adopt(client_->GetStoreProvider());
    if (!bundleOfCategoryId_.empty()) return store->GetRandomItemWithTag(bundleOfCategoryId_.c_str());
    return store->GetItem(bundleOfCatalogueId_.c_str());
}

// Tells whether GetBundledItem would find something, without making a draw, so the sequence of
// std::rand is not advanced.
bool StoreItem::CanDrawBundledItem() {
    if (!HasBundle()) return false;
    RefPtr<StoreProvider> store = RefPtr<StoreProvider>::Adopt(client_->GetStoreProvider());
    if (!bundleOfCategoryId_.empty()) return store->HasItemToDrawWithTag(bundleOfCategoryId_.c_str());
    // The found item arrives with a reference; adopting it gives that back as soon as the test is
    // done.
    return RefPtr<IStoreItem>::Adopt(store->GetItem(bundleOfCatalogueId_.c_str())).Get() != nullptr;
}

// Copies the provider's price text into the caller's buffer. An item the provider has no entry for
// still gives true, with an empty text.
bool StoreItem::GetDisplayCost(const char* paymentProviderId, const char*, char* buffer, size_t bufferSize) {
    if (paymentProviderId == nullptr || paymentProviderId[0] == '\0' || buffer == nullptr) return false;
    RefPtr<StoreProvider> store = RefPtr<StoreProvider>::Adopt(client_->GetStoreProvider());
    RefPtr<PaymentProvider> provider =
        RefPtr<PaymentProvider>::Adopt(store->GetPaymentProvider(paymentProviderId));
    if (!provider) return false;
    const char* text = provider->GetDisplayPrice(this);
    const size_t length = std::strlen(text);
    // The terminator needs room too: "9.99" takes a bufferSize of at least 5. A text that doesn't
    // fit is not cut short, and the buffer stays as it was.
    if (length >= bufferSize) return false;
    std::memcpy(buffer, text, length + 1);
    return true;
}

// Null means that the provider is unknown; an item without an entry gives an empty text. The
// pointer leads into the provider's own entry, so copy it if it must outlast a reload of the
// store.
const char* StoreItem::GetSku(const char* paymentProviderId) {
    RefPtr<StoreProvider> store = RefPtr<StoreProvider>::Adopt(client_->GetStoreProvider());
    RefPtr<PaymentProvider> provider =
        RefPtr<PaymentProvider>::Adopt(store->GetPaymentProvider(paymentProviderId));
    return provider ? provider->GetSku(this) : nullptr;
}

int32_t StoreItem::GetPaymentMethods() const {
    // A bit set: 1 for virtual currency, 2 for real money, 3 when both are accepted.
    return (virtualCurrency_ ? 1 : 0) | (realMoney_ ? 2 : 0);
}

// The price is lent, not handed over: no reference is added, and the next Fill drops the item's
// prices.
StorePrice* StoreItem::GetPrice(int32_t index) {
    if (index < 0 || index >= GetPriceCount()) return nullptr;
    return prices_[static_cast<size_t>(index)].Get();
}

const char* StoreItem::GetPriceCurrencyId(int32_t index) const {
    if (index < 0 || index >= GetPriceCount()) return nullptr;
    // AddPrice gives every StorePrice exactly one currency, so index 0 is the one to ask for.
    return prices_[static_cast<size_t>(index)]->GetCurrencyId(0);
}

// The first price holding the currency decides. -1 means not sold for it, which differs from 0: a
// V3 item sold for real money has an entry "real" with the amount 0.
int32_t StoreItem::GetCostInCurrency(const char* currencyId) const {
    if (currencyId == nullptr) return -1;
    for (const RefPtr<StorePrice>& price : prices_) {
        int32_t amount = 0;
        if (price->GetAmount(currencyId, &amount)) return amount;
    }
    return -1;
}

void StoreItem::Fill(const Value& record, CatalogueFormat format) {
    // Fill runs again on the same object when a catalogue is reloaded, and both formats append
    // their prices; without this the old ones would stay in front.
    prices_.clear();
    format_ = format;
    if (format == CatalogueFormat::kV3)
        FillV3(record);
    else
        FillV2(record);
}

void StoreItem::FillV3(const Value& record) {
    // The V3 format has no source for these four, so they are reset in case the item was filled
    // from a V2 record earlier.
    qtyInPack_ = 0;
    bundleOfCatalogueId_.clear();
    bundleOfCategoryId_.clear();
    bundleCategoryWeight_ = 0;
    String(record, "referenceId", referenceId_);
    String(record, "itemName", name_);
    if (const Value* tags = Array(record, "itemTags")) {
        for (int32_t i = 0; i < tags->GetMemberCount(); ++i) {
            const Value* tag = At(*tags, i);
            if (tag->IsString()) AddTag(tag->AsString(""));
        }
    }
    Int(record, "itemDefaultQty", defaultQuantity_);
    Int(record, "itemMaxQty", maximumCount_);
    // The id is read first, so scriptId_ is kept even where there is no script table or registry
    // to link it to.
    if (String(record, "itemScriptId", scriptId_) && scriptTable_ &&
        client_->GetScriptRegistry() != nullptr) {
        // The item's methods are found through the named script's table.
        if (LuaReference* shared = client_->GetScriptRegistry()->GetScriptTable(scriptId_))
            scriptTable_->SetFieldReference("__data", shared);
    }
    if (const Value* data = Object(record, "itemScriptData")) {
        auto* shared = const_cast<Value*>(data);
        // The record's object is shared, not copied. The new reference is taken before the old one
        // is released, because both may be the same object, which could otherwise be destroyed in
        // between.
        shared->AddRef();
        if (scriptData_ != nullptr) scriptData_->Release();
        scriptData_ = shared;
    }
    if (const Value* meta = Object(record, "itemMetaData")) metadata_->SetAsValue(meta);
    Bool(record, "itemPurchasedWithVirtualCurrency", purchasedWithVirtualCurrency_);
    Bool(record, "isBundle", isBundle_);
    // Pricing is an array of objects whose members are either the text "real" or an array of
    // costs; the member names are not looked at. A member holding [{"amount": 50, "currency":
    // "gems"}] adds a price of 50 gems, and a member "real" beside it adds a real-money entry.
    const Value* pricing = Array(record, "itemPricing");
    if (pricing == nullptr) return;
    for (int32_t i = 0; i < pricing->GetMemberCount(); ++i) {
        const Value* entry = At(*pricing, i);
        if (!entry->IsObject()) continue;
        for (int32_t m = 0; m < entry->GetMemberCount(); ++m) {
            const Value* member = At(*entry, m);
            if (member->IsString() && std::strcmp(member->AsString(""), kRealMoney) == 0) {
                realMoney_ = true;
                // The 0 is no price: what a real-money item costs comes from the payment
                // provider's entry.
                AddPrice(kRealMoney, 0);
                continue;
            }
            if (!member->IsArray()) continue;
            for (int32_t k = 0; k < member->GetMemberCount(); ++k) {
                const Value* cost = At(*member, k);
                int32_t amount = 0;
                std::string currency;
                // A cost needs both its amount and its currency; one without the other is skipped,
                // and the rest of the list is still read.
                if (!Int(*cost, "amount", amount) || !String(*cost, "currency", currency)) continue;
                virtualCurrency_ = true;
                AddPrice(currency, amount);
            }
        }
    }
}

void StoreItem::FillV2(const Value& record) {
    String(record, "catalogueId", referenceId_);
    std::string category;
    // The V2 category becomes a tag, so that filing into categories and drawing for
    // bundleOfCategoryId_ work the same way for both formats.
    if (String(record, "categoryId", category)) AddTag(category);
    String(record, "name", name_);
    String(record, "description", description_);
    std::string method;
    if (String(record, "paymentMethod", method)) {
        // "coinsOrRealMoneyOnly" sets both flags, and a method not named here clears both.
        realMoney_ = method == "realMoneyOnly" || method == "coinsOrRealMoneyOnly";
        virtualCurrency_ = method == "coinsOnly" || method == "coinsOrRealMoneyOnly";
    }
    // Kept as text, since StoreProvider::GetItem compares an unknown id with it.
    if (const Value* custom = Find(&record, "customParameters"); custom != nullptr && custom->IsString())
        metadata_->SetAsValue(custom);
    Int(record, "qtyInPack", qtyInPack_);
    Int(record, "maximumCount", maximumCount_);
    Int(record, "minimumCount", defaultQuantity_);
    std::string currency;
    int32_t cost = 0;
    // A V2 item has at most one price, and gets it when currency and cost are both present.
    if (String(record, "isBoughtWithCurrencyId", currency) && Int(record, "cost", cost))
        AddPrice(currency, cost);
    String(record, "bundleOfCatalogueId", bundleOfCatalogueId_);
    String(record, "bundleOfCategoryId", bundleOfCategoryId_);
    Int(record, "bundleCategoryWeight", bundleCategoryWeight_);
}

// ---- item groups ------------------------------------------------------------

ItemGroup::ItemGroup(Client* client) : scriptTable_(NewStoreScriptTable(client)), client_(client) {}

const char* ItemGroup::GetItem(int32_t index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return items_[static_cast<size_t>(index)].c_str();
}

// Stores the ids as they come, without checking that the store has such items. Ids are appended,
// so a second record with the same group id in one file extends the group.
void ItemGroup::Fill(const Value& record) {
    String(record, "referenceId", referenceId_);
    String(record, "name", name_);
    const Value* items = Array(record, "items");
    if (items == nullptr) return;
    for (int32_t i = 0; i < items->GetMemberCount(); ++i) {
        std::string id;
        if (String(*At(*items, i), "referenceId", id)) items_.push_back(id);
    }
}

// ---- categories -------------------------------------------------------------

IStoreItem* StoreCategory::GetItem(int32_t index) {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return Hand(order_[static_cast<size_t>(index)]);
}

IStoreItem* StoreCategory::GetItemById(const char* id) {
    auto it = items_.find(Text(id));
    return id != nullptr && it != items_.end() ? Hand(it->second) : nullptr;
}

void StoreCategory::Fill(const Value& record) {
    String(record, "categoryId", categoryId_);
    String(record, "name", name_);
    String(record, "description", description_);
    Int(record, "position", position_);
}

// Keeps the map by id and the ordered list in step: an item already held is left in place, and a
// different object under the same id is taken out of both before the new one goes to the end.
void StoreCategory::AddItem(StoreItem* item) {
    RefPtr<StoreItem>& slot = items_[item->GetReferenceId()];
    if (slot.Get() == item) return;
    if (slot) RemoveItem(slot.Get());
    // Looked up again on purpose: RemoveItem may have erased the map entry that slot refers to,
    // which leaves slot dangling.
    items_[item->GetReferenceId()] = item;
    order_.push_back(RefPtr<StoreItem>(item));
}

void StoreCategory::RemoveItem(StoreItem* item) {
    // The two erasures below can drop the last references held on the item, and its id is still
    // needed between them.
    RefPtr<StoreItem> keep = item;
    for (auto it = order_.begin(); it != order_.end(); ++it) {
        if (it->Get() == item) {
            order_.erase(it);
            break;
        }
    }
    auto found = items_.find(item->GetReferenceId());
    // The id may by now belong to another object, whose entry must stay.
    if (found != items_.end() && found->second.Get() == item) items_.erase(found);
}

// ---- payment providers ------------------------------------------------------

const PaymentProvider::Entry* PaymentProvider::Find(const char* itemId) const {
    auto it = entries_.find(Text(itemId));
    return itemId != nullptr && it != entries_.end() ? &it->second : nullptr;
}

// Gives an empty text rather than null for an unknown id, which GetDisplayCost relies on when it
// measures the result.
const char* PaymentProvider::GetDisplayPriceById(const char* itemId) const {
    const Entry* e = Find(itemId);
    return e != nullptr ? e->displayPrice.c_str() : "";
}

const char* PaymentProvider::GetDisplayPrice(IStoreItem* item) const {
    return item != nullptr ? GetDisplayPriceById(item->GetReferenceId()) : "";
}

const char* PaymentProvider::GetSkuById(const char* itemId) const {
    const Entry* e = Find(itemId);
    return e != nullptr ? e->sku.c_str() : "";
}

const char* PaymentProvider::GetSku(IStoreItem* item) const {
    return item != nullptr ? GetSkuById(item->GetReferenceId()) : "";
}

// SKUs and prices come from separate tables and meet in one entry by item id; an id found in just
// one of them leaves the other text empty. Entries from an earlier record are not cleared, so ids
// missing from this one keep their values.
void PaymentProvider::Fill(const Value& record, CatalogueFormat format) {
    if (const Value* skus = Object(record, "skusLookup")) {
        for (int32_t i = 0; i < skus->GetMemberCount(); ++i) {
            Value* name = const_cast<Value*>(skus)->GetMemberName(i);
            const Value* value = At(*skus, i);
            if (value->IsNull() || !(name->IsString() || name->IsNumber())) continue;
            entries_[name->AsString("")].sku = value->AsString("");
        }
    }
    const Value* prices = Object(record, "prices");
    if (prices == nullptr) return;
    for (int32_t i = 0; i < prices->GetMemberCount(); ++i) {
        Value* name = const_cast<Value*>(prices)->GetMemberName(i);
        const Value* value = At(*prices, i);
        if (value->IsNull() || !(name->IsString() || name->IsNumber())) continue;
        if (format == CatalogueFormat::kV3) {
            // Tested before the entry is looked up, so a price that is no number doesn't create an
            // empty entry.
            if (!value->IsNumber()) continue;
            Entry& entry = entries_[name->AsString("")];
            entry.cents = value->AsInt(0);
            char text[32];
            // V3 prices are whole cents: 499 becomes "4.99" and 5 becomes "0.05". The longest
            // result, for the lowest int32_t, has 12 characters and fits the buffer easily.
            std::snprintf(text, sizeof text, "%.02f", entry.cents / 100.0);
            entry.displayPrice = text;
        } else {
            const std::string key = name->AsString("");
            entries_[key].displayPrice = value->AsString("");
        }
    }
}

// ---- provider ---------------------------------------------------------------

StoreProvider::StoreProvider(Client* client) : client_(client) {}
StoreProvider::~StoreProvider() = default;

// The index follows the order in which ids were first read; a reload keeps the positions of known
// items and puts new ones at the end.
IStoreItem* StoreProvider::GetItemByIndex(int32_t index) {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return Hand(order_[static_cast<size_t>(index)]);
}

IItemGroup* StoreProvider::GetItemGroup(const char* id) {
    if (id == nullptr) return nullptr;
    auto it = groups_.find(id);
    return it != groups_.end() ? Hand(it->second) : nullptr;
}

// Returns a borrowed pointer, without a reference; GetItem adds one before it passes the item on.
StoreItem* StoreProvider::FindItem(const std::string& id) const {
    auto it = items_.find(id);
    return it != items_.end() ? it->second.Get() : nullptr;
}

IStoreItem* StoreProvider::GetItem(const char* id) {
    if (id == nullptr) return nullptr;
    // An exact id wins over the custom parameters, which are compared without regard to case.
    if (StoreItem* exact = FindItem(id)) {
        exact->AddRef();
        return exact;
    }
    // Older catalogues name an item by its custom parameters; the walk ends
    // at the first item whose metadata is not such a text.
    for (const auto& [key, item] : items_) {
        const Value* meta = item->GetMetaData();
        if (!meta->IsString()) return nullptr;
        if (strcasecmp(meta->AsString(""), id) == 0) return Hand(item);
    }
    return nullptr;
}

// Appends the items carrying the tag, as borrowed pointers, and returns the sum of their weights.
// Both draw methods use it, so they judge the same list.
int64_t StoreProvider::TaggedForDraw(const char* tag, std::vector<StoreItem*>& tagged) const {
    int64_t total = 0;
    for (const auto& [key, item] : items_) {
        if (!item->HasTag(tag)) continue;
        tagged.push_back(item.Get());
        total += item->GetBundleWeight();
    }
    return total;
}

bool StoreProvider::HasItemToDrawWithTag(const char* tag) const {
    if (tag == nullptr) return false;
    std::vector<StoreItem*> tagged;
    // Must match the conditions under which GetRandomItemWithTag draws: at least one tagged item
    // and a sum of weights not below 0.
    return TaggedForDraw(tag, tagged) >= 0 && !tagged.empty();
}

IStoreItem* StoreProvider::GetRandomItemWithTag(const char* tag) {
    if (tag == nullptr) return nullptr;
    std::vector<StoreItem*> tagged;
    int64_t total = TaggedForDraw(tag, tagged);
    if (tagged.empty()) return nullptr;
    // Weights summing to 0: every item counts 1. Below 0 there is nothing
    // to draw from.
    const bool uniform = total == 0;
    if (total < 0) return nullptr;
    if (uniform) total = static_cast<int64_t>(tagged.size());
    // Picks a point in 0 to total - 1, and the first item whose running sum lies above it wins.
    // With weights 1 and 3, r = 0 takes the first item and r = 1, 2 or 3 the second. In a weighted
    // draw an item of weight 0 can't be chosen, and since the last sum equals total, a draw finds
    // an item.
    const int64_t r = std::rand() % total;
    int64_t running = 0;
    for (StoreItem* item : tagged) {
        running += uniform ? 1 : item->GetBundleWeight();
        if (r < running) {
            item->AddRef();
            return item;
        }
    }
    return nullptr;
}

StoreCategory* StoreProvider::GetCategory(const char* id) {
    if (id == nullptr) return nullptr;
    auto it = categories_.find(id);
    return it != categories_.end() ? Hand(it->second) : nullptr;
}

const char* StoreProvider::GetItemGroupIdByIndex(int32_t index) const {
    if (index < 0 || index >= GetItemGroupCount()) return nullptr;
    return groupIds_[static_cast<size_t>(index)].c_str();
}

// The provider comes with a reference that the caller must give back; StoreItem does so by
// adopting it.
PaymentProvider* StoreProvider::GetPaymentProvider(const char* id) {
    if (id == nullptr) return nullptr;
    auto it = paymentProviders_.find(id);
    return it != paymentProviders_.end() ? Hand(it->second) : nullptr;
}

void StoreProvider::LoadV3(const Value& items, const Value& paymentProviders, const Value& itemGroups) {
    ReadItems(items, CatalogueFormat::kV3);
    ReadPaymentProviders(paymentProviders, CatalogueFormat::kV3);
    RebuildItemGroups(itemGroups);
    // Sent once, after the last table is read, so that listeners don't see new items beside old
    // groups or prices.
    listeners_.Notify([this](IStoreProviderListener* l) { l->OnStoreChanged(this); });
}

void StoreProvider::LoadV2(const Value& catalogue, const Value& categories, const Value& paymentProviders) {
    // Has to come before ReadItems: an item whose category does not exist yet is not filed, and
    // nothing files it later in this load.
    ReadCategories(categories);
    ReadItems(catalogue, CatalogueFormat::kV2);
    ReadPaymentProviders(paymentProviders, CatalogueFormat::kV2);
    listeners_.Notify([this](IStoreProviderListener* l) { l->OnStoreChanged(this); });
}

// Compares the first tag from before a Fill with the present one. From "a" to "b" the item leaves
// category a and joins b; an unchanged tag does nothing. A tag with no category of that name is
// passed over, though the item keeps the tag.
void StoreProvider::MoveBetweenCategories(StoreItem* item, const std::string& oldTag, bool hadOldTag) {
    const char* first = item->GetTag(0);
    const std::string newTag = Text(first);
    if (hadOldTag && (first == nullptr || newTag != oldTag)) {
        if (auto it = categories_.find(oldTag); it != categories_.end()) it->second->RemoveItem(item);
    }
    if (!newTag.empty() && (!hadOldTag || newTag != oldTag)) {
        if (auto it = categories_.find(newTag); it != categories_.end()) it->second->AddItem(item);
    }
}

void StoreProvider::ReadItems(const Value& file, CatalogueFormat format) {
    if (!file.IsArray()) return;
    for (int32_t i = 0; i < file.GetMemberCount(); ++i) {
        const Value* element = At(file, i);
        if (!element->IsObject()) continue;
        const Value* record = element;
        if (format == CatalogueFormat::kV2) {
            // V2 wraps the record in a "value" object, while a V3 element is the record itself.
            record = Object(*element, "value");
            if (record == nullptr) continue;
        }
        std::string id;
        // The id is checked before the map is touched, so a record without one leaves no empty
        // slot behind.
        if (!String(*record, format == CatalogueFormat::kV3 ? "referenceId" : "catalogueId", id)) continue;
        // Indexing creates an empty slot for a new id. It must be filled at once, because the
        // walks over items_ use their entries without a null test.
        RefPtr<StoreItem>& item = items_[id];
        bool hadOldTag = false;
        std::string oldTag;
        if (!item) {
            item = new StoreItem(client_);
            order_.push_back(item);
        } else if (const char* tag = item->GetTag(0)) {
            hadOldTag = true;
            // Copied, because Fill may add tags and move the texts that tag points into.
            oldTag = tag;
        }
        item->Fill(*record, format);
        // Comes after Fill, which sets both the first tag and the reference id that the category
        // uses as its key.
        MoveBetweenCategories(item.Get(), oldTag, hadOldTag);
    }
}

void StoreProvider::ReadCategories(const Value& file) {
    if (!file.IsArray()) return;
    for (int32_t i = 0; i < file.GetMemberCount(); ++i) {
        const Value* record = At(file, i);
        std::string id;
        if (record->IsNull() || !String(*record, "categoryId", id)) continue;
        RefPtr<StoreCategory>& category = categories_[id];
        // A known category object is kept, and with it the items already filed there; Fill just
        // reads its descriptive fields again.
        if (!category) category = new StoreCategory(client_);
        category->Fill(*record);
    }
}

void StoreProvider::ReadPaymentProviders(const Value& file, CatalogueFormat format) {
    if (!file.IsArray()) return;
    for (int32_t i = 0; i < file.GetMemberCount(); ++i) {
        const Value* record = At(file, i);
        std::string id;
        if (!record->IsObject() || !String(*record, "paymentProviderId", id)) continue;
        RefPtr<PaymentProvider>& provider = paymentProviders_[id];
        // Reusing the object means that a reference handed out earlier sees the new prices and
        // SKUs too.
        if (!provider) provider = new PaymentProvider(client_);
        provider->Fill(*record, format);
    }
}

void StoreProvider::RebuildItemGroups(const Value& file) {
    // Cleared before the type is checked, so a file that is not an array leaves the store without
    // groups.
    groups_.clear();
    groupIds_.clear();
    if (!file.IsArray()) return;
    for (int32_t i = 0; i < file.GetMemberCount(); ++i) {
        const Value* record = At(file, i);
        std::string id;
        if (!record->IsObject() || !String(*record, "referenceId", id)) continue;
        RefPtr<ItemGroup>& group = groups_[id];
        if (!group) {
            group = new ItemGroup(client_);
            // Added for a new group alone, so a repeated id appears once and GetItemGroupIdByIndex
            // follows the order of first appearance.
            groupIds_.push_back(id);
        }
        group->Fill(*record);
    }
}

}  // namespace Orbwire
