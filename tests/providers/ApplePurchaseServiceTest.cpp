// The App Store purchase service against the scripted payment queue.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/services/ServiceManager.h"
#include "providers/Provider_Apple/ApplePurchaseService.h"
#include "providers/Provider_Apple/PaymentQueue.h"
#include "providers/Provider_Apple/Provider_Apple.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace Tunemoor;
using Gantry::IStorePurchase;

namespace {

// Runs the purchase service against a payment queue whose products, transactions and restore
// results the tests script. Store items, purchases and callbacks are small recorders that note
// what the service tells them. A test makes its requests, scripts the queue's answers and calls
// Frame, and only then do those answers reach the service and the recorders. The manager and the
// queue are singletons, so the fixture resets both around each test, while the save outlives a
// restart within a test. Prices, purchases, crediting of transactions, restores and the single
// queue observer are covered in turn.
class SkuItem : public Gantry::StoreItem {
public:
    SkuItem(std::string id, std::string sku) : id_(std::move(id)), sku_(std::move(sku)) {}
    const char* GetId() const override { return id_.c_str(); }
    const char* GetName() const override { return id_.c_str(); }
    int32_t GetTagCount() const override { return 0; }
    const char* GetTag(int32_t) const override { return nullptr; }
    Gantry::ValueRef GetMetadata() const override { return Gantry::ValueRef(); }
    int32_t GetMaxCount() const override { return 0; }
    int32_t GetPaymentKind() const override { return kRealMoney; }
    void RequestProductDetails(const char*, const Gantry::ProductDetailsCallback&) override {}
    void Purchase(Gantry::User*, const char*, const Gantry::StorePurchaseCallback&) override {}
    // Gives a SKU for the store "Apple" alone, and null when the SKU is empty, which is how the
    // tests make an item that cannot be bought. The store name must not be null, since a string is
    // built from it.
    const char* GetSku(const char* store) const override {
        return std::string(store) == "Apple" && !sku_.empty() ? sku_.c_str() : nullptr;
    }
    // Keeps credits in order as store and id, such as "Apple:r1", so a double credit shows up as a
    // second entry.
    void RecordPlatformPurchase(const char* store, const char* transactionId) override {
        recorded.push_back(std::string(store) + ":" + transactionId);
    }
    std::vector<std::string> recorded;

private:
    std::string id_, sku_;
};

// Keeps every state in order but just the latest error and kind, so tests can check the whole path
// of a purchase or its last step.
struct RecordingPurchase : IStorePurchase {
    explicit RecordingPurchase(Gantry::StoreItem* i) : item(i) {}
    Gantry::StoreItem* GetItem() const override { return item; }
    void SetState(int32_t s) override { states.push_back(s); }
    void SetError(const char* e) override { error = e; }
    void SetPurchaseKind(int32_t k) override { kind = k; }
    Gantry::StoreItem* item;
    std::vector<int32_t> states;
    std::string error;
    int32_t kind = 0;
};

// The online service's store as the purchase service finds it.
class OnlineStore : public Gantry::IStoreService {
public:
    const Gantry::AsciiString& GetProviderName() const override {
        static const Gantry::AsciiString name("Provider_Orbwire");
        return name;
    }
    int32_t GetItemCount() override { return static_cast<int32_t>(items.size()); }
    // The index is not checked, so it must be below GetItemCount.
    Gantry::StoreItem* GetItem(int32_t index) override { return items[static_cast<size_t>(index)]; }
    // Not owned: the items are locals of the tests. While the list is empty, no item can be found
    // for a transaction that has no purchase waiting.
    std::vector<Gantry::StoreItem*> items;
};

struct PurchaseAnswers {
    // A null price means that no price could be had. It is written as "<null>" to keep it apart
    // from an empty text.
    void OnPrice(Gantry::StoreItem* item, const char* /*productId*/, const char* price) {
        prices.push_back(std::string(item != nullptr ? item->GetId() : "?") + "=" +
                         (price ? price : "<null>"));
    }
    // The tests expect 1 for a restore that finished and 0 for one that failed.
    void OnRestore(int32_t result) { restores.push_back(result); }
    std::vector<std::string> prices;
    std::vector<int32_t> restores;
};

// Differs from the default locale in both separators and in the side the symbol stands on, so
// 123456 becomes 1.234,56 followed by the symbol.
PriceLocale Euro() {
    PriceLocale l;
    l.currencySymbol = "\xE2\x82\xAC";
    l.decimalPoint = ',';
    l.groupSeparator = '.';
    l.symbolAfter = true;
    return l;
}

class AppleTest : public ServicesTesting::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        StartGame();
    }
    // A fresh start of the game: new manager, provider and payment queue; the save stays.
    void StartGame() {
        // The pointers to the old manager and service are stale from here on; both are fetched
        // again below.
        Gantry::ServiceManager::ResetForTests();
        PaymentQueue::ResetForTests();
        manager = &Start("<serviceManager/>");
        Provider_Apple::Register(*manager);
        // The online store is registered before the providers are initialised, so it is already
        // there when they start.
        manager->RegisterService<Gantry::IStoreService>(&online);
        manager->InitialiseProviders();
        service = manager->GetProvider<Provider_Apple>()->GetPurchaseService();
        // In a helper, a failed ASSERT leaves the helper alone, not the test that called it.
        ASSERT_NE(service, nullptr);
        // Amounts are in hundredths: 199 is $1.99.
        queue().SetProduct({"com.tm.coins", 199, PriceLocale()});
        queue().SetProduct({"com.tm.pack", 123456, Euro()});
    }
    void TearDown() override {
        Gantry::ServiceManager::ResetForTests();
        PaymentQueue::ResetForTests();
        ServicesTest::TearDown();
    }
    PaymentQueue& queue() { return PaymentQueue::GetInstance(); }
    // Answers from the queue arrive during this update, so nothing scripted has an effect before
    // it.
    void Frame() { manager->Update(); }
    Gantry::ProductDetailsCallback PriceTo() {
        return Gantry::ProductDetailsCallback(&answers, &PurchaseAnswers::OnPrice);
    }

    Gantry::ServiceManager* manager = nullptr;
    ApplePurchaseService* service = nullptr;
    // The store and the answers belong to the fixture, not to one start of the game, so they carry
    // over when StartGame is called again.
    OnlineStore online;
    PurchaseAnswers answers;
};

TEST(ApplePrice, FormatsWithTheBuyersLocale) {
    EXPECT_EQ(FormatPrice(199, PriceLocale()), "$1.99");
    EXPECT_EQ(FormatPrice(123456789, PriceLocale()), "$1,234,567.89");
    EXPECT_EQ(FormatPrice(123456, Euro()), "1.234,56 \xE2\x82\xAC");
    // Amounts below one unit are padded with zeros: 5 hundredths give $0.05, not $0.5 or $.05.
    EXPECT_EQ(FormatPrice(5, PriceLocale()), "$0.05");
}

// A missing or empty currency counts as real money, and the name is matched with its case, so
// "Real" is refused. A list is refused if one of its currencies is not supported, and also if it
// is empty.
TEST_F(AppleTest, RegistersAsTheStoreForRealMoney) {
    EXPECT_NE(manager->GetRegisteredServices().count("Provider_Apple/IPurchaseService"), 0u);
    auto* list = manager->GetServiceList<Gantry::IPurchaseService>();
    EXPECT_EQ(list->GetServiceForCurrency("real"), service);
    EXPECT_STREQ(service->GetStoreName(), "Apple");
    struct Case {
        const char* currency;
        bool supported;
    };
    for (Case c :
         {Case{nullptr, true}, Case{"", true}, Case{"real", true}, Case{"coins", false}, Case{"Real", false}})
        EXPECT_EQ(service->SupportsCurrency(c.currency), c.supported) << (c.currency ? c.currency : "null");
    EXPECT_TRUE(service->SupportsCurrencies({"real"}));
    EXPECT_FALSE(service->SupportsCurrencies({"real", "coins"}));
    EXPECT_FALSE(service->SupportsCurrencies({}));
}

// On the desktop the shipped configuration keeps the provider, whose queue
// is the game's own store front: it prices the products its document lists
// and sells them at once; a product it does not list fails, and a restore
// finishes with nothing restored.
TEST_F(AppleTest, TheShippedStoreFrontPricesAndSellsItsProductsAtOnce) {
    // Drops what SetUp started from an empty configuration, so that the shipped documents are read
    // from the beginning.
    Gantry::ServiceManager::ResetForTests();
    PaymentQueue::ResetForTests();
    const std::string shipped = std::string(TUNEMOOR_SOURCE_DIR) + "/data/xml/services/";
    Put("svc/Provider_Apple.xml", ServicesTesting::ReadHostFile(shipped + "Provider_Apple.xml"));
    // The provider's own document has to be in place before this start.
    manager = &Start(ServicesTesting::ReadHostFile(shipped + "ServiceManager.xml"));
    Provider_Apple::Register(*manager);
    ASSERT_TRUE(manager->HasProvider("Provider_Apple"));
    manager->InitialiseProviders();
    service = manager->GetProvider<Provider_Apple>()->GetPurchaseService();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(queue().SellsOnPayment());

    SkuItem coins("coins", "com.tunemoor.coins.small"), pack("pack", "com.tunemoor.pack.monsters"),
        unlisted("unlisted", "com.tunemoor.unlisted");
    service->RequestProductInfo(&coins, "real", PriceTo());
    service->RequestProductInfo(&pack, "real", PriceTo());
    service->RequestProductInfo(&unlisted, "real", PriceTo());
    Frame();
    // Listed products get their price and the unlisted one gets null, so every caller is answered.
    EXPECT_EQ(answers.prices, (std::vector<std::string>{"coins=$0.99", "pack=$1.99", "unlisted=<null>"}));

    RecordingPurchase bought(&coins), refused(&unlisted);
    service->Purchase(&bought);
    service->Purchase(&refused);
    EXPECT_EQ(bought.states,
              (std::vector<int32_t>{IStorePurchase::kInitiated}));  // answered by the queue, later
    // One frame settles both purchases, although no transaction was scripted: this queue makes its
    // own.
    Frame();
    EXPECT_EQ(bought.states.back(), IStorePurchase::kSucceeded);
    EXPECT_EQ(refused.states.back(), IStorePurchase::kFailed);
    EXPECT_EQ(refused.error, "apple: failed");
    EXPECT_TRUE(queue().GetUnfinishedTransactions().empty());
    EXPECT_EQ(service->GetPendingPurchaseCount(), 0u);

    Gantry::Delegate1<void, int32_t> done(&answers, &PurchaseAnswers::OnRestore);
    EXPECT_EQ(service->RestorePurchases(done), ApplePurchaseService::kRestoreStarted);
    Frame();
    EXPECT_EQ(answers.restores, (std::vector<int32_t>{1}));
}

// Requests that cannot be met are answered at once with null: an item without a SKU, and a
// currency that is not real money. The other two wait for the queue, which is why "plain" and the
// second "coins" request come first in the list.
TEST_F(AppleTest, PricesComeFromTheQueueOnceThenFromTheCache) {
    SkuItem coins("coins", "com.tm.coins"), pack("pack", "com.tm.pack"), nosku("plain", "");
    service->RequestProductInfo(&coins, "real", PriceTo());
    service->RequestProductInfo(&pack, nullptr, PriceTo());
    service->RequestProductInfo(&nosku, nullptr, PriceTo());
    service->RequestProductInfo(&coins, "coins", PriceTo());
    EXPECT_EQ(answers.prices, (std::vector<std::string>{"plain=<null>", "coins=<null>"}));
    Frame();
    EXPECT_EQ(answers.prices[2], "coins=$1.99");
    EXPECT_EQ(answers.prices[3], "pack=1.234,56 \xE2\x82\xAC");
    EXPECT_EQ(service->GetProductRequestCount(), 2u);  // answered requests stay listed

    const int32_t asked = queue().GetProductsRequestCount();
    // Answered within the call, with no Frame needed, and the queue's request count stays the
    // same.
    service->RequestProductInfo(&coins, "real", PriceTo());
    EXPECT_EQ(answers.prices.back(), "coins=$1.99");
    EXPECT_EQ(queue().GetProductsRequestCount(), asked);
}

TEST_F(AppleTest, AnAnswerNamingAProductNobodyAskedForIsHandledNoFurther) {
    SkuItem coins("coins", "com.tm.coins"), pack("pack", "com.tm.pack"), gone("gone", "com.tm.gone");
    SkuItem coinsAgain("coins2", "com.tm.coins");
    service->RequestProductInfo(&coins, "real", PriceTo());
    // The same SKU asked again: the second request takes the first one's place.
    service->RequestProductInfo(&coinsAgain, "real", PriceTo());
    // Being replaced is silent: the first caller is not told, not even with a null price.
    EXPECT_TRUE(answers.prices.empty());
    service->RequestProductInfo(&pack, "real", PriceTo());
    service->RequestProductInfo(&gone, "real", PriceTo());
    // One answer lists a product nobody asked for between two that were.
    ProductsResponse odd;
    // The prices differ from the queue's own, which shows where each answer came from: 299 gives
    // $2.99 against $1.99. Had the handling gone on past the unasked product, pack would also have
    // been reported at $5.00.
    odd.products = {{"com.tm.coins", 299, PriceLocale()},
                    {"com.tm.unasked", 100, PriceLocale()},
                    {"com.tm.pack", 500, PriceLocale()}};
    odd.invalidProductIds = {"com.tm.gone"};
    queue().ScriptProductsResponse(odd);
    Frame();
    // The scripted answer stops after coins; the three requests' own answers follow,
    // each reaching the entry listed for its SKU: the first caller of coins hears nothing.
    EXPECT_EQ(answers.prices, (std::vector<std::string>{"coins2=$2.99", "coins2=$1.99",
                                                        "pack=1.234,56 \xE2\x82\xAC", "gone=<null>"}));
    // Four requests leave three entries, because the two for the same SKU share one.
    EXPECT_EQ(service->GetProductRequestCount(), 3u);
}

TEST_F(AppleTest, PurchasesFollowTheirTransactions) {
    SkuItem coins("coins", "com.tm.coins"), nosku("plain", "");
    RecordingPurchase first(&coins), second(&coins), bad(&nosku);
    // Two purchases of one SKU wait side by side, since a transaction names its product and not
    // the purchase it belongs to.
    service->Purchase(&first);
    service->Purchase(&second);
    service->Purchase(&bad);
    EXPECT_EQ(first.kind, IStorePurchase::kPlatformStorePurchase);
    EXPECT_EQ(first.states, (std::vector<int32_t>{IStorePurchase::kInitiated}));
    // Without a SKU the purchase still passes through kInitiated, then fails within the call and
    // adds no payment to the queue.
    EXPECT_EQ(bad.states, (std::vector<int32_t>{IStorePurchase::kInitiated, IStorePurchase::kFailed}));
    EXPECT_EQ(bad.error, "apple: invalid sku");
    EXPECT_EQ(queue().GetAddedPayments(), (std::vector<std::string>{"com.tm.coins", "com.tm.coins"}));

    // The oldest purchase of the SKU takes the first transaction.
    queue().ScriptTransactions({{"com.tm.coins", "t1", TransactionState::kPurchasing},
                                {"com.tm.coins", "t1", TransactionState::kPurchased}});
    Frame();
    EXPECT_EQ(first.states.back(), IStorePurchase::kSucceeded);
    // Still just kInitiated: t1 was used up by the first purchase and did not touch this one.
    EXPECT_EQ(second.states.size(), 1u);
    queue().ScriptTransactions({{"com.tm.coins", "t2", TransactionState::kFailed}});
    Frame();
    EXPECT_EQ(second.states.back(), IStorePurchase::kFailed);
    EXPECT_EQ(second.error, "apple: failed");
    // t1 appears once although it was reported twice, because the kPurchasing report does not
    // finish a transaction.
    EXPECT_EQ(queue().GetFinishedTransactions(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(service->GetPendingPurchaseCount(), 0u);
}

// An unavailable service answers within the call: the purchase is initiated, then failed as
// offline, and the queue never hears of it.
TEST_F(AppleTest, AnInactiveServiceFailsPurchasesAsOffline) {
    SkuItem coins("coins", "com.tm.coins");
    RecordingPurchase purchase(&coins);
    service->SetAvailable(false);
    service->Purchase(&purchase);
    EXPECT_EQ(purchase.states, (std::vector<int32_t>{IStorePurchase::kInitiated, IStorePurchase::kFailed}));
    EXPECT_EQ(purchase.error, "apple: offline");
    EXPECT_TRUE(queue().GetAddedPayments().empty());
}

TEST_F(AppleTest, UnaskedTransactionsAreCreditedThroughTheOnlineStoreAndAlwaysFinished) {
    SkuItem pack("pack", "com.tm.pack");
    online.items = {&pack};
    // No purchase is waiting, so each transaction takes a different path: r1 and r4 match an item
    // and are credited, r2 names a product the store does not have, and r3 failed. All four must
    // still be finished, or they would stay in the queue's unfinished list.
    queue().ScriptTransactions({{"com.tm.pack", "r1", TransactionState::kRestored},
                                {"com.tm.unknown", "r2", TransactionState::kRestored},
                                {"com.tm.pack", "r3", TransactionState::kFailed},
                                {"com.tm.pack", "r4", TransactionState::kPurchased}});
    Frame();
    EXPECT_EQ(pack.recorded, (std::vector<std::string>{"Apple:r1", "Apple:r4"}));
    EXPECT_EQ(queue().GetFinishedTransactions(), (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
    EXPECT_TRUE(queue().GetUnfinishedTransactions().empty());
}

// A restore hands back every earlier transaction: each is credited once,
// also after the game started again.
TEST_F(AppleTest, ARestoreCreditsEachTransactionOnceAlsoAfterARestart) {
    SkuItem pack("pack", "com.tm.pack");
    online.items = {&pack};
    // Runs one whole restore: ask, hand back the transactions, report the end, and let a frame
    // deliver it. The lambda returns nothing, which ASSERT_EQ requires.
    auto restore = [&](const std::vector<PaymentTransaction>& restored) {
        ASSERT_EQ(service->RestorePurchases(
                      Gantry::Delegate1<void, int32_t>(&answers, &PurchaseAnswers::OnRestore)),
                  ApplePurchaseService::kRestoreStarted);
        queue().ScriptTransactions(restored);
        queue().ScriptRestoreFinished();
        Frame();
    };
    restore({{"com.tm.pack", "r1", TransactionState::kRestored}});
    // The same id again: the restore succeeds, but r1 adds no second credit.
    restore({{"com.tm.pack", "r1", TransactionState::kRestored}});
    EXPECT_EQ(pack.recorded, (std::vector<std::string>{"Apple:r1"}));

    // The new service knows about r1 only through the save, which StartGame leaves alone. The item
    // and its recorded credits live on in the test.
    StartGame();
    restore({{"com.tm.pack", "r1", TransactionState::kRestored},
             {"com.tm.pack", "r2", TransactionState::kRestored}});
    EXPECT_EQ(pack.recorded, (std::vector<std::string>{"Apple:r1", "Apple:r2"}));
    // Each restore reports success, whether or not it brought anything new to credit.
    EXPECT_EQ(answers.restores, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_TRUE(queue().GetUnfinishedTransactions().empty());
}

// A purchase is answered by its own transaction, never by one credited
// before; a success without a transaction id is credited like any other,
// with nothing to remember it by.
TEST_F(AppleTest, APurchaseIsNotAnsweredByAnOldTransactionAndOneWithoutAnIdIsCredited) {
    SkuItem coins("coins", "com.tm.coins");
    online.items = {&coins};
    RecordingPurchase first(&coins);
    service->Purchase(&first);
    queue().ScriptTransactions({{"com.tm.coins", "t1", TransactionState::kPurchased}});
    Frame();
    ASSERT_EQ(first.states.back(), IStorePurchase::kSucceeded);

    RecordingPurchase second(&coins);
    service->Purchase(&second);
    // t1 was already used for the first purchase, so its return is finished again but must not
    // complete the second one.
    queue().ScriptTransactions({{"com.tm.coins", "t1", TransactionState::kPurchased}});
    Frame();
    EXPECT_EQ(second.states, (std::vector<int32_t>{IStorePurchase::kInitiated}));  // still waiting
    EXPECT_EQ(service->GetPendingPurchaseCount(), 1u);
    // Of the two successes without an id, the first answers the waiting purchase. The second finds
    // none waiting and is credited through the online store, which is the single "Apple:" entry.
    queue().ScriptTransactions({{"com.tm.coins", "", TransactionState::kPurchased}});
    queue().ScriptTransactions({{"com.tm.coins", "", TransactionState::kRestored}});
    Frame();
    EXPECT_EQ(second.states.back(), IStorePurchase::kSucceeded);
    EXPECT_EQ(coins.recorded, (std::vector<std::string>{"Apple:"}));
    // Only t1 is remembered. An empty id is not stored, as it would make every later transaction
    // without an id look already credited.
    EXPECT_EQ(service->GetCreditedTransactions().GetCount(), 1u);
    EXPECT_EQ(queue().GetFinishedTransactions(), (std::vector<std::string>{"t1", "t1", "", ""}));
}

TEST_F(AppleTest, OneRestoreAtATime) {
    Gantry::Delegate1<void, int32_t> done(&answers, &PurchaseAnswers::OnRestore);
    EXPECT_EQ(service->RestorePurchases(done), ApplePurchaseService::kRestoreStarted);
    // The refusal comes from the service itself: the queue has seen one restore request, not two.
    EXPECT_EQ(service->RestorePurchases(done), ApplePurchaseService::kRestoreRefused);
    EXPECT_EQ(queue().GetRestoreRequestCount(), 1);
    queue().ScriptRestoreFinished();
    Frame();
    EXPECT_EQ(answers.restores, (std::vector<int32_t>{1}));
    EXPECT_EQ(service->RestorePurchases(done), ApplePurchaseService::kRestoreStarted);
    queue().ScriptRestoreFailed("network");
    queue().ScriptRestoreFailed("again");  // a second report finds no restore pending
    Frame();
    // The failure adds a single 0. The second report found no restore pending and called nobody.
    EXPECT_EQ(answers.restores, (std::vector<int32_t>{1, 0}));
}

// The restore's caller is told while its restore still counts as pending.
TEST_F(AppleTest, ARestoreAskedForFromTheRestoresAnswerIsRefused) {
    // Asks for another restore from inside its own answer. The delegate points at this object, so
    // it has to outlive the Frame call below.
    struct Again {
        ApplePurchaseService* service = nullptr;
        std::vector<int32_t> started;
        void OnRestore(int32_t) {
            started.push_back(
                service->RestorePurchases(Gantry::Delegate1<void, int32_t>(this, &Again::OnRestore)));
        }
    } again{service, {}};
    ASSERT_EQ(service->RestorePurchases(Gantry::Delegate1<void, int32_t>(&again, &Again::OnRestore)),
              ApplePurchaseService::kRestoreStarted);
    queue().ScriptRestoreFinished();
    Frame();
    // A single refusal: the nested request neither reached the queue nor led to a further answer.
    EXPECT_EQ(again.started, (std::vector<int32_t>{ApplePurchaseService::kRestoreRefused}));
    EXPECT_EQ(queue().GetRestoreRequestCount(), 1);
    // Once the answer has returned, the restore no longer counts as pending and a new one may
    // start.
    EXPECT_EQ(
        service->RestorePurchases(Gantry::Delegate1<void, int32_t>(&answers, &PurchaseAnswers::OnRestore)),
        ApplePurchaseService::kRestoreStarted);
}

// One observer per process: the first service made hears the queue, a later
// one does not, and the first service destroyed ends the observing.
TEST_F(AppleTest, TheFirstServiceMadeIsTheQueuesOnlyObserver) {
    SkuItem coins("coins", "com.tm.coins");
    RecordingPurchase mine(&coins), theirs(&coins);
    {
        // The fixture's service was made first and is the observer, so this one can send payments
        // but hears no transactions.
        ApplePurchaseService later;
        later.SetEnabled(true);
        // The later service buys first, so t1 would go to its purchase if the two services shared
        // one list of waiting purchases.
        later.Purchase(&theirs);
        service->Purchase(&mine);
        queue().ScriptTransactions({{"com.tm.coins", "t1", TransactionState::kPurchased},
                                    {"com.tm.coins", "t2", TransactionState::kPurchased}});
        Frame();
        EXPECT_EQ(mine.states.back(), IStorePurchase::kSucceeded);
        EXPECT_EQ(theirs.states, (std::vector<int32_t>{IStorePurchase::kInitiated}));
        // t2 does not reach the later service either, so its purchase stays pending until the
        // service is destroyed at the end of this block.
        EXPECT_EQ(later.GetPendingPurchaseCount(), 1u);
    }
    RecordingPurchase after(&coins);
    service->Purchase(&after);
    queue().ScriptTransactions({{"com.tm.coins", "t3", TransactionState::kPurchased}});
    Frame();
    // Destroying the later service ended the observing for the first one as well, so t3 goes
    // unheard and this purchase keeps waiting.
    EXPECT_EQ(after.states, (std::vector<int32_t>{IStorePurchase::kInitiated}));
}

TEST_F(AppleTest, TheProviderTakesItsServiceOutOfTheListWhenDestroyed) {
    auto* list = manager->GetServiceList<Gantry::IPurchaseService>();
    ASSERT_EQ(list->GetChildCount(), 1);
    // Removing the provider destroys its service too, so the fixture's service pointer must not be
    // used after this. The list belongs to the manager and can still be read.
    manager->RemoveProvider("Provider_Apple");
    EXPECT_EQ(list->GetChildCount(), 0);
    // The entry under the provider's name has to go as well, or a lookup would still find a
    // service that no longer exists.
    EXPECT_EQ(manager->GetRegisteredServices().count("Provider_Apple/IPurchaseService"), 0u);
}

}  // namespace
