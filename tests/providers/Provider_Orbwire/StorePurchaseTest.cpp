// The store, purchase, bank and inventory services over a signed-in user:
// catalogues are loaded straight into the client, balances and item counts
// live in the user's data view.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/Store.h"
#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/State/CloudServices.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/services/ServiceList.h"
#include "providers/Provider_Apple/ApplePurchaseService.h"
#include "providers/Provider_Apple/PaymentQueue.h"
#include "providers/Provider_Orbwire/BankService_Orbwire.h"
#include "providers/Provider_Orbwire/InventoryService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"
#include "providers/Provider_Orbwire/PurchaseService_Orbwire.h"
#include "providers/Provider_Orbwire/StoreService_Orbwire.h"
#include "support/TestHost.h"

namespace {

using Gantry::IStorePurchase;
using OrbwireProviderTesting::ProviderTest;

constexpr const char* kCurrenciesJson =
    R"([{"referenceId":"cash","currencyEarnable":true},{"referenceId":"gems","currencyEarnable":true},
        {"referenceId":"drinks","currencyEarnable":false}])";
// "amp" has two prices, "pass" takes only real money, "badge" is one-off,
// "free" has a price of -1, "mixed" costs cash or real money.
constexpr const char* kItems = R"([
  {"referenceId":"guitar","itemTags":["gear"],"itemPricing":[{"v":[{"currency":"cash","amount":50}]}],
   "itemMetaData":{"modifiers":[{"attr":"energy_drinks","add":25}],"discount":30,"icon":"axe"}},
  {"referenceId":"amp","itemTags":["gear"],
   "itemPricing":[{"v":[{"currency":"cash","amount":100},{"currency":"gems","amount":5}]}]},
  {"referenceId":"pass","itemTags":["vip"],"itemPricing":[{"r":"real"}]},
  {"referenceId":"badge","itemMaxQty":1,"itemPricing":[{"v":[{"currency":"cash","amount":1}]}]},
  {"referenceId":"free","itemPricing":[{"v":[{"currency":"cash","amount":-1}]}]},
  {"referenceId":"mixed","itemPricing":[{"v":[{"currency":"cash","amount":10}]},{"r":"real"}]}])";
constexpr const char* kPaymentProviders =
    R"([{"paymentProviderId":"Apple","prices":{"pass":199},"skusLookup":{"pass":"com.tunemoor.pass"}}])";
constexpr const char* kGroups =
    R"([{"referenceId":"shelf","items":[{"referenceId":"amp"},{"referenceId":"gone"}]}])";
// Older-format bundles: "crate" draws "pick" three times, "broken" names an
// item that does not exist, "empty" a category without items.
constexpr const char* kBundles = R"([
  {"value":{"catalogueId":"pick","categoryId":"gear","paymentMethod":"coinsOnly","isBoughtWithCurrencyId":"cash","cost":2}},
  {"value":{"catalogueId":"crate","categoryId":"boxes","paymentMethod":"coinsOnly","isBoughtWithCurrencyId":"cash",
            "cost":30,"bundleOfCatalogueId":"pick","qtyInPack":3}},
  {"value":{"catalogueId":"broken","paymentMethod":"coinsOnly","isBoughtWithCurrencyId":"cash","cost":30,
            "bundleOfCatalogueId":"missing","qtyInPack":2}},
  {"value":{"catalogueId":"empty","paymentMethod":"coinsOnly","isBoughtWithCurrencyId":"cash","cost":30,
            "bundleOfCategoryId":"nothing","qtyInPack":2}}])";
constexpr const char* kLongPrices =
    R"([{"paymentProviderId":"Shop","prices":{"pick":"0123456789012345678901234567890","crate":"$1"}}])";

Orbwire::RefPtr<Orbwire::Value> Parse(const char* json) {
    auto value = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
    EXPECT_TRUE(value->Parse(json)) << json;
    return value;
}

class StorePurchaseTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        StartOnline(1);
        provider = GetOrbwireProvider();
        ASSERT_NE(provider, nullptr);
        ASSERT_TRUE(Pump([&] { return LibraryUserOf(0) != nullptr; }));
        user = SlotUser(0);
        Orbwire::Client* client = provider->GetClient();
        auto banks = Orbwire::RefPtr<Orbwire::BankProvider>::Adopt(client->GetBankProvider());
        banks->LoadCurrencies(*Parse(kCurrenciesJson), true);
        catalogue = Orbwire::RefPtr<Orbwire::StoreProvider>::Adopt(client->GetStoreProvider());
        catalogue->LoadV3(*Parse(kItems), *Parse(kPaymentProviders), *Parse(kGroups));
        catalogue->LoadV2(*Parse(kBundles), *Parse("[]"), *Parse(kLongPrices));
        store = provider->GetStoreService();
        bank = provider->GetBankService();
        inventory = provider->GetInventoryService();
        ASSERT_NE(store, nullptr);
        ASSERT_NE(bank, nullptr);
        ASSERT_NE(inventory, nullptr);
        Gantry::EventDispatcher::GetInstance().Subscribe(kPurchaseProgressEvent, this,
                                                         &StorePurchaseTest::OnProgress);
    }
    void TearDown() override {
        catalogue.Reset();
        ProviderTest::TearDown();
    }

    void SetBalance(const char* currency, int32_t amount) {
        const int32_t now = bank->GetBalance(user, currency);
        auto banks = Orbwire::RefPtr<Orbwire::BankProvider>::Adopt(provider->GetClient()->GetBankProvider());
        auto userBank = Orbwire::RefPtr<Orbwire::IBank>::Adopt(banks->GetBank(LibraryUserOf(0)));
        user->BeginTransaction();
        userBank->ModifyCurrencyById(currency, amount - now);
        user->EndTransaction();
        ASSERT_EQ(bank->GetBalance(user, currency), amount);
    }
    StoreItem_Orbwire* Item(const char* id) {
        StoreItem_Orbwire* item = store->GetItemById(id);
        EXPECT_NE(item, nullptr) << id;
        return item;
    }

public:
    void OnProgress(const Gantry::NamedEvent& event) {
        progress.push_back(event.GetString("event").CStr() + std::string("/") +
                           event.GetString("reason").CStr());
        heldAtProgress.push_back(inventory->GetItemQuantity(user, "pass"));
    }
    void OnFinished(IStorePurchase* purchase, int32_t state) { finished.emplace_back(purchase, state); }
    void OnChange() {
        ++changes;
        if (watched != nullptr) statesAtChange.push_back(watched->GetState());
    }
    void OnPrice(Gantry::StoreItem* item, const char* product, const char* price) {
        prices.push_back(std::string(product) + " " + item->GetId() + " " +
                         (price != nullptr ? price : "<none>"));
    }
    Gantry::ProductDetailsCallback Prices() {
        return Gantry::ProductDetailsCallback(this, &StorePurchaseTest::OnPrice);
    }

protected:
    Gantry::StorePurchaseCallback Finished() {
        return Gantry::StorePurchaseCallback(this, &StorePurchaseTest::OnFinished);
    }

    Provider_Orbwire* provider = nullptr;
    Gantry::User* user = nullptr;
    Orbwire::RefPtr<Orbwire::StoreProvider> catalogue;
    StoreService_Orbwire* store = nullptr;
    BankService_Orbwire* bank = nullptr;
    InventoryService_Orbwire* inventory = nullptr;
    std::vector<std::pair<IStorePurchase*, int32_t>> finished;
    std::vector<std::string> progress;
    std::vector<int32_t> heldAtProgress;  // "pass" owned when each progress event is sent
    std::vector<std::string> prices;
    int changes = 0;
    IStorePurchase* watched = nullptr;
    std::vector<int32_t> statesAtChange;  // the watched purchase's state at each inventory change
};

// ---- the game's catalogue over the library's values ----------------------------

// The store screen reads each item's metadata through chains of engine
// handles; the handles share the library's values and must not free what the
// item owns. Read twice: a second reading meets whatever the first released.
TEST_F(StorePurchaseTest, GameCatalogueReadsItemMetadataOverTheLibraryValues) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Tunemoor::StoreListing listing;
        Tunemoor::StoreCatalogue::ReadItemAttributes(*Item("guitar"), listing);
        EXPECT_EQ(listing.level, 25);
        EXPECT_EQ(listing.discount, 30);
        EXPECT_EQ(listing.icon, "axe");
        Tunemoor::StoreListing plain;
        Tunemoor::StoreCatalogue::ReadItemAttributes(*Item("amp"), plain);
        EXPECT_EQ(plain.level, 0);
        EXPECT_EQ(plain.icon, "amp");
    }
    // A handle kept past a catalogue refill still reads the refilled item.
    Gantry::ValueRef kept = Item("guitar")->GetMetadata();
    catalogue->LoadV3(*Parse(kItems), *Parse(kPaymentProviders), *Parse(kGroups));
    EXPECT_EQ(kept.GetField("discount").AsInt(0), 30);

    std::map<std::string, int32_t> statistics;
    for (int round = 0; round < 2; ++round) {
        const std::vector<Tunemoor::StoreListing> listed =
            Tunemoor::StoreCatalogue::GetInstance().ListItems(statistics);
        int found = 0;
        for (const Tunemoor::StoreListing& entry : listed)
            if (entry.fromStoreService && entry.id == "guitar") {
                ++found;
                EXPECT_EQ(entry.level, 25);
            }
        EXPECT_EQ(found, 1);
    }
    Tunemoor::StoreCatalogue::ResetForTests();
}

// ---- bank and inventory -------------------------------------------------------

TEST_F(StorePurchaseTest, ModifyBalanceRefusesToMintCurrencyThatIsNotEarnable) {
    struct Case {
        const char* currency;
        int32_t start;
        int32_t delta;
        int32_t expected;
    };
    const Case cases[] = {
        {"drinks", 20, 10, 20}, {"drinks", 20, -10, 10}, {"drinks", 20, 0, 20},
        {"cash", 20, 10, 30},   {"cash", 20, -25, 20},  // the library refuses a balance below 0
        {"unknown", 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.delta));
        if (std::string(c.currency) != "unknown") SetBalance(c.currency, c.start);
        EXPECT_EQ(bank->ModifyBalance(user, c.currency, c.delta), c.expected);
        EXPECT_EQ(bank->GetBalance(user, c.currency), c.expected);
        EXPECT_FALSE(user->IsInTransaction());
    }
    // A change inside the caller's transaction leaves it open.
    user->BeginTransaction();
    EXPECT_EQ(bank->ModifyBalance(user, "cash", -5), 15);
    EXPECT_TRUE(user->IsInTransaction());
    user->EndTransaction();

    EXPECT_EQ(bank->GetBalance(nullptr, "cash"), 0);
    EXPECT_EQ(bank->ModifyBalance(nullptr, "cash", 5), 0);
    EXPECT_EQ(bank->GetCurrencyCount(), 3);
    EXPECT_STREQ(bank->GetCurrencyId(2), "drinks");
    EXPECT_STREQ(bank->GetCurrencyId(3), "");
    EXPECT_STREQ(bank->GetCurrencyId(-1), "");

    // The game's saves reach the same balances through their own bank view.
    Tunemoor::GameServices::BankService* game = Tunemoor::GameServices::GetBankService();
    ASSERT_NE(game, nullptr);
    int32_t balance = -1;
    EXPECT_TRUE(game->Adjust(nullptr, "cash", 5, balance));
    EXPECT_EQ(balance, 20);
    EXPECT_EQ(bank->GetBalance(user, "cash"), 20);
    EXPECT_FALSE(game->Adjust(nullptr, "unknown", 0, balance));
}

TEST_F(StorePurchaseTest, ListenersAddedTwiceHearTwiceAndOneRemoveDropsBoth) {
    const Gantry::ServiceChangeListener listener(this, &StorePurchaseTest::OnChange);
    for (Gantry::Service* service : std::vector<Gantry::Service*>{bank, inventory}) {
        changes = 0;
        const bool isBank = service == bank;
        auto change = [&] {
            if (isBank)
                bank->ModifyBalance(user, "cash", 1);
            else
                inventory->ModifyItemCount(user, "guitar", 1);
        };
        if (isBank) {
            bank->AddListener(listener);
            bank->AddListener(listener);
            bank->AddListener(Gantry::ServiceChangeListener());
        } else {
            inventory->AddListener(listener);
            inventory->AddListener(listener);
        }
        change();
        EXPECT_EQ(changes, 2) << (isBank ? "bank" : "inventory");
        if (isBank)
            bank->RemoveListener(listener);
        else
            inventory->RemoveListener(listener);
        change();
        EXPECT_EQ(changes, 2) << (isBank ? "bank" : "inventory");
    }
    EXPECT_EQ(inventory->GetItemQuantity(user, "guitar"), 2);
    EXPECT_EQ(inventory->GetItemCount(user), 1);
    EXPECT_STREQ(inventory->GetItemKey(user, 0), "guitar");
    EXPECT_EQ(inventory->GetItemKey(user, 1), nullptr);
    EXPECT_EQ(inventory->GetItemQuantity(nullptr, "guitar"), 0);
}

// ---- store adapters ---------------------------------------------------------------

TEST_F(StorePurchaseTest, ItemAdaptersAreMadeOnceAndOutliveCatalogueReloads) {
    StoreItem_Orbwire* amp = Item("amp");
    EXPECT_EQ(store->GetItemById("amp"), amp);
    EXPECT_EQ(store->GetItemByIndex(1), amp);
    EXPECT_EQ(store->FindItem("missing"), nullptr);
    EXPECT_EQ(store->GetItemByIndex(-1), nullptr);

    // A price adapter lasts until the next GetPrice of its index, which
    // replaces it (the sanitizer sees a read of the old one).
    ASSERT_NE(amp->GetPrice(0), nullptr);
    EXPECT_EQ(amp->GetPrice(2), nullptr);
    catalogue->LoadV3(*Parse(kItems), *Parse(kPaymentProviders), *Parse(kGroups));
    EXPECT_EQ(store->GetItemById("amp"), amp);
    StorePrice_Orbwire* reloaded = amp->GetPrice(0);
    int32_t amount = 0;
    EXPECT_TRUE(reloaded->GetAmount("cash", amount));
    EXPECT_EQ(amount, 100);

    EXPECT_EQ(store->GetItemGroupCount(), 1);
    EXPECT_STREQ(store->GetItemGroupIdByIndex(0), "shelf");
    EXPECT_EQ(store->GetItemGroupItemCount("shelf"), 2);
    EXPECT_EQ(store->GetItemGroupItemCount("nope"), 0);
    EXPECT_EQ(store->GetItemGroupItem("shelf", 0), amp);
    EXPECT_EQ(store->GetItemGroupItem("shelf", 1), nullptr);
    EXPECT_EQ(store->FindItemBySku("Apple", "com.tunemoor.pass"), Item("pass"));
    EXPECT_EQ(store->FindItemBySku("Apple", "com.tunemoor.none"), nullptr);

    // The bundle's pick comes back as the cached adapter.
    EXPECT_EQ(Item("crate")->GetBundledItem(), Item("pick"));
    std::string text = "unchanged";
    Item("pick")->GetDisplayCost(nullptr, "cash", text);
    EXPECT_EQ(text, "unchanged");
    Item("pick")->GetDisplayCost("Shop", "cash", text);
    EXPECT_EQ(text, "");  // 31 characters do not fit
    Item("crate")->GetDisplayCost("Shop", "cash", text);
    EXPECT_EQ(text, "$1");
}

TEST_F(StorePurchaseTest, CanAffordAndBestPrice) {
    struct Case {
        const char* item;
        int32_t cash;
        int32_t gems;
        bool affordable;
    };
    const Case cases[] = {
        {"pass", 0, 0, true}, {"guitar", 50, 0, true}, {"guitar", 49, 0, false},
        {"amp", 0, 5, true},  {"amp", 99, 4, false},   {"mixed", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SetBalance("cash", c.cash);
        SetBalance("gems", c.gems);
        EXPECT_EQ(store->CanAfford(user, Item(c.item)), c.affordable);
    }
    EXPECT_FALSE(store->CanAfford(nullptr, Item("guitar")));

    StoreItem_Orbwire* amp = Item("amp");
    struct Best {
        std::vector<const char*> ids;
        int32_t index;  // -1: none
    };
    const Best best[] = {{{"cash"}, 0}, {{"gems"}, 1}, {{"gems", "cash"}, 0}, {{"real"}, -1}, {{}, -1}};
    for (const Best& b : best) {
        Orbwire::StorePrice* expected = b.index >= 0 ? amp->GetLibraryItem()->GetPrice(b.index) : nullptr;
        StorePrice_Orbwire* found = amp->GetBestPrice(b.ids.data(), static_cast<int32_t>(b.ids.size()));
        EXPECT_EQ(found != nullptr ? found->GetLibraryPrice() : nullptr, expected);
    }
    EXPECT_EQ(amp->GetVirtualPriceCount(), 2);
    EXPECT_EQ(Item("mixed")->GetVirtualPriceCount(), 1);
    EXPECT_EQ(Item("pass")->GetPaymentKind(), StoreItem_Orbwire::kRealMoneyOnly);
}

// ---- purchases ----------------------------------------------------------------------

TEST_F(StorePurchaseTest, VirtualPurchasesDebitOnlyWhenEveryBalanceCovers) {
    struct Case {
        const char* item;
        int32_t price;  // index
        int32_t cash;
        int32_t state;
        const char* reason;
        int32_t cashAfter;
        int32_t owned;
    };
    const Case cases[] = {
        {"guitar", 0, 50, IStorePurchase::kSucceeded, "", 0, 1},
        {"guitar", 0, 49, IStorePurchase::kFailed, kPurchaseInsufficientBalance, 49, 1},
        {"free", 0, 500, IStorePurchase::kFailed, kPurchaseNoVirtualCost, 500, 0},
        {"amp", 0, 100, IStorePurchase::kSucceeded, "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.cash));
        SetBalance("cash", c.cash);
        finished.clear();
        StoreItem_Orbwire* item = Item(c.item);
        StorePurchase_Orbwire* purchase = item->PurchaseWithPrice(user, item->GetPrice(c.price), Finished());
        ASSERT_NE(purchase, nullptr);
        EXPECT_EQ(purchase->GetKind(), IStorePurchase::kVirtualCurrencyPurchase);
        EXPECT_EQ(purchase->GetState(), c.state);
        EXPECT_STREQ(purchase->GetFailureReason(), c.reason);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].second, c.state);
        EXPECT_EQ(bank->GetBalance(user, "cash"), c.cashAfter);
        EXPECT_EQ(inventory->GetItemQuantity(user, c.item), c.owned);
        EXPECT_FALSE(user->IsInTransaction());
    }
    // By currency (the game's road): the item's cost in that currency.
    SetBalance("gems", 7);
    finished.clear();
    Item("amp")->Purchase(user, "gems", Finished());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].second, IStorePurchase::kSucceeded);
    EXPECT_EQ(bank->GetBalance(user, "gems"), 2);
    EXPECT_EQ(inventory->GetItemQuantity(user, "amp"), 2);
    // Virtual-currency purchases report no progress event.
    EXPECT_TRUE(progress.empty());
    // A finished purchase ignores further states: no second callback, no second credit.
    finished[0].first->SetState(IStorePurchase::kSucceeded);
    finished[0].first->SetState(IStorePurchase::kFailed);
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(inventory->GetItemQuantity(user, "amp"), 2);
}

// A null buyer or one without the component is an invalid user; so is one
// whose component holds no library user (its bank would be read through null).
TEST_F(StorePurchaseTest, BuyersWithoutAnOnlineSessionAreInvalidUsers) {
    SetBalance("cash", 100);
    Gantry::SmartPtr<Gantry::User> noComponent(new Gantry::User());
    Gantry::SmartPtr<Gantry::User> noSession(new Gantry::User());
    noSession->AddComponent(new UserComponent_Orbwire(provider));
    for (Gantry::User* buyer : {static_cast<Gantry::User*>(nullptr), noComponent.Get(), noSession.Get()}) {
        finished.clear();
        StorePurchase_Orbwire* purchase = Item("guitar")->PurchaseWithPrice(buyer, nullptr, Finished());
        ASSERT_NE(purchase, nullptr);
        EXPECT_EQ(purchase->GetState(), IStorePurchase::kFailed);
        EXPECT_STREQ(purchase->GetFailureReason(), kPurchaseInvalidUser);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].second, IStorePurchase::kFailed);
    }
    EXPECT_EQ(bank->GetBalance(user, "cash"), 100);
}

TEST_F(StorePurchaseTest, BundlesCreditEveryDrawOrNothing) {
    SetBalance("cash", 100);
    StorePurchase_Orbwire* crate = Item("crate")->PurchaseProduct(user, Finished(), "cash");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetState(), IStorePurchase::kSucceeded);
    EXPECT_EQ(inventory->GetItemQuantity(user, "pick"), 3);
    EXPECT_EQ(inventory->GetItemQuantity(user, "crate"), 0);
    EXPECT_EQ(bank->GetBalance(user, "cash"), 70);

    // A bundle with nothing to draw fails before the debit: drawn after it,
    // the buyer would pay and get nothing, told it succeeded.
    for (const char* id : {"broken", "empty"}) {
        SCOPED_TRACE(id);
        finished.clear();
        StorePurchase_Orbwire* broken = Item(id)->PurchaseProduct(user, Finished(), "cash");
        ASSERT_NE(broken, nullptr);
        EXPECT_EQ(broken->GetState(), IStorePurchase::kFailed);
        EXPECT_STREQ(broken->GetFailureReason(), kPurchaseCannotCredit);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].second, IStorePurchase::kFailed);
        EXPECT_EQ(bank->GetBalance(user, "cash"), 70);
        EXPECT_EQ(inventory->GetItemCount(user), 1);
        EXPECT_FALSE(user->IsInTransaction());
    }
}

TEST_F(StorePurchaseTest, RefusalsAndTheMaximumCount) {
    SetBalance("cash", 10);
    // Two prices and none chosen: refused without a word.
    EXPECT_EQ(Item("amp")->PurchaseWithPrice(user, nullptr, Finished()), nullptr);
    EXPECT_TRUE(finished.empty());
    // Through the engine's item too; so is a real-money item whose product nobody sells.
    Item("amp")->Purchase(user, nullptr, Finished());
    Item("pass")->Purchase(user, "pebbles", Finished());
    EXPECT_TRUE(finished.empty());

    ASSERT_NE(Item("badge")->PurchaseWithPrice(user, nullptr, Finished()), nullptr);
    EXPECT_EQ(inventory->GetItemQuantity(user, "badge"), 1);
    finished.clear();
    EXPECT_EQ(Item("badge")->PurchaseWithPrice(user, nullptr, Finished()), nullptr);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, nullptr);
    EXPECT_EQ(finished[0].second, StoreItem_Orbwire::kMaximumReached);
    finished.clear();
    Item("badge")->Purchase(user, nullptr, Finished());
    EXPECT_EQ(finished.size(), 1u);  // answered once, not twice
    EXPECT_EQ(bank->GetBalance(user, "cash"), 9);
}

// Two details requests for one SKU out at once: the platform store keeps
// only the second, answers it, and still lists it for the second reply.
TEST_F(StorePurchaseTest, TwoDetailsRequestsForOneSkuOutAtOnceReachNoFreedRequest) {
    Tunemoor::PaymentQueue::ResetForTests();
    Tunemoor::ApplePurchaseService apple;
    Gantry::ServiceManager::GetInstance().RegisterService<Gantry::IPurchaseService>(&apple);
    apple.SetEnabled(true);
    Tunemoor::PaymentQueue::GetInstance().SetProduct({"com.tunemoor.pass", 199, {}});
    Item("pass")->RequestProductDetails("real", Prices());
    Item("pass")->RequestProductDetails("real", Prices());
    Tunemoor::PaymentQueue::GetInstance().Update();
    ASSERT_FALSE(prices.empty());
    for (const std::string& answer : prices) EXPECT_EQ(answer.rfind("real pass ", 0), 0u) << answer;
    Gantry::ServiceManager::GetInstance().GetServiceList<Gantry::IPurchaseService>()->RemoveChild(&apple);
}

TEST_F(StorePurchaseTest, RealMoneyGoesToTheAppStoreAndReportsProgress) {
    Tunemoor::PaymentQueue::ResetForTests();
    // Details go to the service that sells the product: nobody sells "real"
    // yet, so nothing answers; the online purchase service sells "cash" and
    // knows no details.
    Item("pass")->RequestProductDetails("real", Prices());
    EXPECT_TRUE(prices.empty());
    Item("pass")->RequestProductDetails("cash", Prices());
    EXPECT_EQ(prices, (std::vector<std::string>{"cash pass <none>"}));
    Tunemoor::ApplePurchaseService apple;
    Gantry::ServiceManager::GetInstance().RegisterService<Gantry::IPurchaseService>(&apple);
    apple.SetEnabled(true);
    auto* list = Gantry::ServiceManager::GetInstance().GetServiceList<Gantry::IPurchaseService>();
    EXPECT_EQ(list->GetServiceForCurrencies({Gantry::AsciiString("real")}), &apple);
    EXPECT_EQ(list->GetServiceForCurrencies({Gantry::AsciiString("cash")}), provider->GetPurchaseService());
    EXPECT_FALSE(provider->GetPurchaseService()->SupportsCurrencies({Gantry::AsciiString("real")}));
    // A price without currencies: every one of them is known.
    EXPECT_TRUE(provider->GetPurchaseService()->SupportsCurrencies({}));
    EXPECT_FALSE(provider->GetPurchaseService()->SupportsCurrency(""));

    StorePurchase_Orbwire* purchase = Item("pass")->PurchaseWithPrice(user, nullptr, Finished());
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(purchase->GetKind(), IStorePurchase::kPlatformStorePurchase);
    EXPECT_EQ(purchase->GetState(), IStorePurchase::kInitiated);
    EXPECT_EQ(apple.GetPendingPurchaseCount(), 1u);
    Tunemoor::PaymentQueue::GetInstance().SetProduct({"com.tunemoor.pass", 199, {}});
    Item("pass")->RequestProductDetails("real", Prices());
    Tunemoor::PaymentQueue::GetInstance().Update();
    ASSERT_EQ(prices.size(), 2u);
    EXPECT_EQ(prices[1].rfind("real pass ", 0), 0u) << prices[1];
    EXPECT_NE(prices[1], "real pass <none>");
    Tunemoor::PaymentQueue::GetInstance().ScriptTransactions(
        {{"com.tunemoor.pass", "t1", Tunemoor::TransactionState::kFailed}});
    Tunemoor::PaymentQueue::GetInstance().Update();
    EXPECT_EQ(purchase->GetState(), IStorePurchase::kFailed);
    EXPECT_EQ(progress, (std::vector<std::string>{"initiated/", "failed/apple: failed"}));
    EXPECT_EQ(inventory->GetItemQuantity(user, "pass"), 0);

    // Paid by a buyer without an online session: the goods would reach
    // nobody, so the purchase fails rather than succeeding with nothing.
    Gantry::SmartPtr<Gantry::User> noSession(new Gantry::User());
    noSession->AddComponent(new UserComponent_Orbwire(provider));
    StorePurchase_Orbwire* strangers = Item("pass")->PurchaseWithPrice(noSession.Get(), nullptr, Finished());
    ASSERT_NE(strangers, nullptr);
    Tunemoor::PaymentQueue::GetInstance().ScriptTransactions(
        {{"com.tunemoor.pass", "t3", Tunemoor::TransactionState::kPurchased}});
    Tunemoor::PaymentQueue::GetInstance().Update();
    EXPECT_EQ(strangers->GetState(), IStorePurchase::kFailed);
    EXPECT_STREQ(strangers->GetFailureReason(), kPurchaseCannotCredit);

    // A restored transaction no purchase asked for is credited to the
    // primary user, once however often it is reported; one without an id
    // each time, as nothing tells its repeats apart.
    Item("pass")->RecordPlatformPurchase("Apple", "t2");
    EXPECT_EQ(inventory->GetItemQuantity(user, "pass"), 1);
    Item("pass")->RecordPlatformPurchase("Apple", "t2");
    EXPECT_EQ(inventory->GetItemQuantity(user, "pass"), 1);
    Item("pass")->RecordPlatformPurchase("Apple", "");
    Item("pass")->RecordPlatformPurchase("Apple", nullptr);
    EXPECT_EQ(inventory->GetItemQuantity(user, "pass"), 3);
    // Through the store's restore, delivered twice, also once.
    Tunemoor::PaymentQueue::GetInstance().ScriptTransactions(
        {{"com.tunemoor.pass", "t4", Tunemoor::TransactionState::kRestored}});
    Tunemoor::PaymentQueue::GetInstance().ScriptTransactions(
        {{"com.tunemoor.pass", "t4", Tunemoor::TransactionState::kRestored}});
    Tunemoor::PaymentQueue::GetInstance().Update();
    EXPECT_EQ(inventory->GetItemQuantity(user, "pass"), 4);

    // A success is stored and reported before its goods are credited.
    progress.clear();
    heldAtProgress.clear();
    watched = Item("pass")->PurchaseWithPrice(user, nullptr, Finished());
    ASSERT_NE(watched, nullptr);
    const Gantry::ServiceChangeListener listener(this, &StorePurchaseTest::OnChange);
    inventory->AddListener(listener);
    Tunemoor::PaymentQueue::GetInstance().ScriptTransactions(
        {{"com.tunemoor.pass", "t5", Tunemoor::TransactionState::kPurchased}});
    Tunemoor::PaymentQueue::GetInstance().Update();
    inventory->RemoveListener(listener);
    EXPECT_EQ(watched->GetState(), IStorePurchase::kSucceeded);
    EXPECT_EQ(progress, (std::vector<std::string>{"initiated/", "succeeded/"}));
    EXPECT_EQ(heldAtProgress, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(statesAtChange, (std::vector<int32_t>{IStorePurchase::kSucceeded}));
    EXPECT_EQ(inventory->GetItemQuantity(user, "pass"), 5);
    watched = nullptr;
    Gantry::ServiceManager::GetInstance().GetServiceList<Gantry::IPurchaseService>()->RemoveChild(&apple);
}

}  // namespace

namespace {

// The service holds what a purchase on the device debited and credited once
// the game's save point has synchronised the user.
TEST_F(StorePurchaseTest, APurchaseReachesTheServiceAtTheNextSavePoint) {
    ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(1); }));
    bank->ModifyBalance(user, "cash", 60);
    ASSERT_NE(Item("guitar")->PurchaseWithPrice(user, nullptr, Finished()), nullptr);
    ASSERT_EQ(bank->GetBalance(user, "cash"), 10);
    Gantry::NamedEvent(kSyncPointEvent).Send();
    const std::string command = std::string(R"({"getAccount":")") + LibraryUserOf(0)->GetOrbwireID() + "\"}";
    auto serverHas = [&](int32_t cash, int32_t guitars) {
        auto answer = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
        if (!answer->Parse(standin->Control(command))) return false;
        Orbwire::Value& data = (*answer)["account"]["userData"];
        return data["bank"]["cash"]["qty"].AsInt(-1) == cash &&
               data["inventory"]["guitar"]["count"].AsInt(-1) == guitars;
    };
    EXPECT_TRUE(Pump([&] { return serverHas(10, 1); }));
    EXPECT_EQ(bank->GetBalance(user, "cash"), 10);
    EXPECT_EQ(inventory->GetItemQuantity(user, "guitar"), 1);
}

}  // namespace

namespace {

class SyncReports final : public Orbwire::IUserListener {
public:
    void OnSync(Orbwire::IUser*, int32_t code, const char*) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

// Two devices of one account spend the same coins before either synchronises:
// the service takes the first group, refuses the one that would overdraw, and
// both devices end up showing the service's balance.
TEST_F(StorePurchaseTest, TwoDevicesSpendingTheSameCoinsConvergeOnTheServicesBalance) {
    ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(1); }));
    Orbwire::User* deviceA = LibraryUserOf(0);
    const std::string account = deviceA->GetOrbwireID();
    auto serverCash = [&] {
        auto answer = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
        if (!answer->Parse(standin->Control(R"({"getAccount":")" + account + "\"}"))) return -1;
        return (*answer)["account"]["userData"]["bank"]["cash"]["qty"].AsInt(-1);
    };
    // A save point's sync that falls due while A's previous one is still on
    // its way is dropped: each save point waits for A's own reply, not only
    // for the service to hold the balance, before the next one is sent.
    Orbwire::RefPtr<SyncReports> reportsA = new SyncReports();
    deviceA->AddListener(reportsA.Get());
    auto savePointA = [&] {
        const size_t before = reportsA->codes.size();
        Gantry::NamedEvent(kSyncPointEvent).Send();
        return Pump([&] { return reportsA->codes.size() > before; }) && reportsA->codes.back() == 0;
    };
    bank->ModifyBalance(user, "cash", 60);
    ASSERT_TRUE(savePointA());
    ASSERT_EQ(serverCash(), 60);

    // Device B: its own client and folder, signed in to the same account.
    const std::string folder = OrbwireTesting::MakeTempFolder("orbwire-device-b-");
    Orbwire::RefPtr<OrbwireTesting::TestHost> hostB = new OrbwireTesting::TestHost(folder, folder);
    // The service binds a token to its device: B passes for A's device.
    hostB->SetDeviceString(Orbwire::DeviceString::kDeviceId, provider->GetClient()->GetDeviceId());
    auto clientB = Orbwire::RefPtr<Orbwire::Client>::Adopt(
        Orbwire::Client::Create({"tunemoor", standin->GetUniverse(), ""}, hostB.Get()));
    clientB->Start();
    auto deviceB = Orbwire::RefPtr<Orbwire::User>::Adopt(clientB->CreateUser());
    ASSERT_TRUE(deviceB->SetAuthentication(deviceA->GetAuthToken(), account.c_str(), false));
    Orbwire::RefPtr<SyncReports> reports = new SyncReports();
    deviceB->AddListener(reports.Get());
    auto syncB = [&] {
        const size_t before = reports->codes.size();
        deviceB->Sync();
        return Pump([&] {
            hostB->Update();
            clientB->Update();
            return reports->codes.size() > before;
        });
    };
    auto cashOf = [](Orbwire::User* u) { return (*u->GetData())["bank"]["cash"]["qty"].AsInt(-1); };
    ASSERT_TRUE(syncB());
    ASSERT_EQ(cashOf(deviceB.Get()), 60) << reports->codes.back() << " " << deviceB->GetData()->ToJson();

    // Both spend before either synchronises.
    ASSERT_NE(Item("guitar")->PurchaseWithPrice(user, nullptr, Finished()), nullptr);
    EXPECT_EQ(bank->GetBalance(user, "cash"), 10);
    auto banksB = Orbwire::RefPtr<Orbwire::BankProvider>::Adopt(clientB->GetBankProvider());
    auto bankB = Orbwire::RefPtr<Orbwire::IBank>::Adopt(banksB->GetBank(deviceB.Get()));
    deviceB->BeginTransaction();
    bankB->ModifyCurrencyById("cash", -40);
    deviceB->EndTransaction();
    EXPECT_EQ(cashOf(deviceB.Get()), 20);

    ASSERT_TRUE(savePointA());
    ASSERT_EQ(serverCash(), 10);
    ASSERT_TRUE(syncB());
    EXPECT_EQ(serverCash(), 10);  // B's debit was refused
    EXPECT_EQ(cashOf(deviceB.Get()), 10);
    EXPECT_EQ(bank->GetBalance(user, "cash"), 10);
    EXPECT_EQ(inventory->GetItemQuantity(user, "guitar"), 1);

    deviceA->RemoveListener(reportsA.Get());
    deviceB->RemoveListener(reports.Get());
    bankB.Reset();
    banksB.Reset();
    deviceB.Reset();
    clientB.Reset();
    hostB.Reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
