// The catalogue readers, the bank, the inventory and achievement progress on
// an offline client: everything here works without the service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/LuaScripts.h"
#include "OrbwireAPI/Public/Store.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/User.h"
#include "support/ParsedJson.h"
#include "support/StandinProcess.h"
#include "support/TestHost.h"

namespace Orbwire {
namespace {

using OrbwireTest::Parse;

// Counts what a bank provider announces, so a test can check how often a load or a balance change
// was reported. Both tests that add one also remove it before it goes out of scope.
class BankEvents : public IBankProviderListener {
public:
    void OnCurrenciesChanged(IBankProvider*) override { ++loads; }
    void OnBankChanged(IBank*) override { ++changes; }
    int loads = 0, changes = 0;
};

// Gives each test a fresh folder, host, client and user. Start is not called here, so the
// catalogues stay empty until a test hands JSON to the load calls itself. That is why the tests
// can expect exact counts.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = OrbwireTesting::MakeTempFolder("orbwire-catalogue-");
        // The same new folder stands for both of the host's folders. ShippedCatalogueTest passes
        // the stage folder as the second one to get real files.
        host_ = new OrbwireTesting::TestHost(folder_, folder_);
        // Adopt takes over the reference that Create and the Get calls hand out, while objects
        // made with new are assigned plainly. Keep to the pattern, since mixing the two would
        // upset the reference counts.
        client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host_.Get()));
        user_ = RefPtr<User>::Adopt(client_->CreateUser());
        banks_ = RefPtr<BankProvider>::Adopt(client_->GetBankProvider());
        store_ = RefPtr<StoreProvider>::Adopt(client_->GetStoreProvider());
        bank_ = RefPtr<IBank>::Adopt(banks_->GetBank(user_.Get()));
        RefPtr<InventoryProvider> inventories =
            RefPtr<InventoryProvider>::Adopt(client_->GetInventoryProvider());
        inventory_ = RefPtr<IInventory>::Adopt(inventories->GetInventory(user_.Get()));
    }
    // Lets go in the reverse direction of SetUp: the user's views, the providers, the user, the
    // client, and then the host. The folder goes last, when the fixture no longer holds anything
    // that was given its path.
    void TearDown() override {
        inventory_.Reset();
        bank_.Reset();
        store_.Reset();
        banks_.Reset();
        user_.Reset();
        client_.Reset();
        host_.Reset();
        std::filesystem::remove_all(folder_);
    }
    // Each argument is the text of a whole catalogue file. Groups are rebuilt by every load, so
    // leaving out the third argument also clears the groups of an earlier load.
    void LoadV3Items(const std::string& items, const std::string& providers = "[]",
                     const std::string& groups = "[]") {
        store_->LoadV3(*Parse(items), *Parse(providers), *Parse(groups));
    }
    // The order differs from LoadV3Items: here the second text holds the categories and the
    // providers come third.
    void LoadV2Items(const std::string& catalogue, const std::string& categories = "[]",
                     const std::string& providers = "[]") {
        store_->LoadV2(*Parse(catalogue), *Parse(categories), *Parse(providers));
    }
    // Gives an empty pointer when nothing matches, so check it before use if the id may be absent.
    // GetItem tries more than ids: a text that is no id is looked up in the items' metadata as
    // well.
    RefPtr<IStoreItem> Item(const char* id) { return RefPtr<IStoreItem>::Adopt(store_->GetItem(id)); }
    // Gives 0 both when no group is open and when the open group is still empty, so an expected 0
    // alone does not tell the two apart.
    size_t OpenCount() {
        RefPtr<TransactionGroup> open = RefPtr<TransactionGroup>::Adopt(user_->GetOpenTransaction());
        return open ? open->GetCount() : 0;
    }

    std::string folder_;
    RefPtr<OrbwireTesting::TestHost> host_;
    RefPtr<Client> client_;
    RefPtr<User> user_;
    RefPtr<BankProvider> banks_;
    RefPtr<StoreProvider> store_;
    RefPtr<IBank> bank_;
    RefPtr<IInventory> inventory_;
};

// ---- currencies ---------------------------------------------------------------

TEST_F(CatalogueTest, CurrencyRecordsReadEachFormatsTypesOnly) {
    // The cases set the two formats against each other. The number 1 makes a currency earnable in
    // v3 but not in v2, where only true does. A v2 gift written as the text "7" reads as 0, while
    // the number 7 reads as 7. A missing name or description reads as an empty text, not as null.
    struct Case {
        const char* file;
        bool v3;
        bool earnable;
        int32_t gift;
        const char* name;
        const char* description;
    } cases[] = {
        {R"([{"referenceId":"c","currencyName":"Cash","currencyEarnable":1,"currencyInitialGiftAmount":5}])",
         true, true, 5, "Cash", ""},
        {R"([{"referenceId":"c","currencyEarnable":true,"description":"ignored in v3"}])", true, true, 0, "",
         ""},
        {R"([{"currencyId":"c","name":"Drinks","description":"cold","earnable":1,"initialGiftAmount":"7"}])",
         false, false, 0, "Drinks", "cold"},
        {R"([{"currencyId":"c","earnable":true,"initialGiftAmount":7}])", false, true, 7, "", ""},
    };
    for (const Case& c : cases) {
        // Every case uses the id "c" and a reload keeps the records it already has, so a shared
        // provider could carry values from one case into the next.
        RefPtr<BankProvider> banks = new BankProvider(client_.Get());
        banks->LoadCurrencies(*Parse(c.file), c.v3);
        RefPtr<ICurrency> currency = RefPtr<ICurrency>::Adopt(banks->GetCurrencyById("c"));
        ASSERT_TRUE(currency) << c.file;
        EXPECT_EQ(currency->IsEarnable(), c.earnable) << c.file;
        EXPECT_EQ(currency->GetInitialGiftAmount(), c.gift) << c.file;
        EXPECT_STREQ(currency->GetName(), c.name) << c.file;
        EXPECT_STREQ(currency->GetDescription(), c.description) << c.file;
    }
}

TEST_F(CatalogueTest, ReloadingCurrenciesKeepsOrderAndRecordsAndAppendsNewIds) {
    RefPtr<BankEvents> events = new BankEvents();
    banks_->AddListener(events.Get());
    // The null and the record whose id is a number are skipped, which leaves b at index 0 and a at
    // index 1.
    banks_->LoadCurrencies(*Parse(R"([null,{"referenceId":"b"},{"referenceId":5},{"referenceId":"a"}])"),
                           true);
    RefPtr<ICurrency> first = RefPtr<ICurrency>::Adopt(banks_->GetCurrency(0));
    // This file lists c, a, b, but known ids keep their places and only c is new. The order
    // therefore becomes b, a, c.
    banks_->LoadCurrencies(
        *Parse(R"([{"referenceId":"c"},{"referenceId":"a","currencyName":"A"},{"referenceId":"b"}])"), true);
    ASSERT_EQ(banks_->GetCurrencyCount(), 3);
    std::vector<std::string> order;
    for (int32_t i = 0; i < 3; ++i)
        order.push_back(RefPtr<ICurrency>::Adopt(banks_->GetCurrency(i))->GetCurrencyId());
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
    // The reload fills the existing record instead of making another, so a currency obtained
    // before a load is still the provider's own afterwards.
    EXPECT_EQ(RefPtr<ICurrency>::Adopt(banks_->GetCurrency(0)).Get(), first.Get());
    // An index on either side of the range and a null id give null. A null result carries no
    // reference, so it can be compared without Adopt.
    EXPECT_EQ(banks_->GetCurrency(-1), nullptr);
    EXPECT_EQ(banks_->GetCurrency(3), nullptr);
    EXPECT_EQ(banks_->GetCurrencyById(nullptr), nullptr);
    // Listeners hear once for each load, not once for each record: two loads that brought two and
    // three valid currencies count as 2.
    EXPECT_EQ(events->loads, 2);
    banks_->RemoveListener(events.Get());
}

// ---- bank and inventory ------------------------------------------------------

TEST_F(CatalogueTest, BankChangesGoThroughTransactionsAndReachTheProvidersListeners) {
    RefPtr<BankEvents> events = new BankEvents();
    banks_->AddListener(events.Get());
    // A user has one bank per provider: asking again gives the object SetUp already holds, and a
    // null user gives null.
    EXPECT_EQ(RefPtr<IBank>::Adopt(banks_->GetBank(user_.Get())).Get(), bank_.Get());
    EXPECT_EQ(banks_->GetBank(nullptr), nullptr);

    user_->BeginTransaction();
    // The return value is the balance as the view shows it, with the open group's changes already
    // counted: 0 + 3 = 3, then 3 + 0 = 3.
    EXPECT_EQ(bank_->ModifyCurrencyById("cash", 3), 3);
    EXPECT_EQ(bank_->ModifyCurrencyById("cash", 0), 3);
    EXPECT_EQ(OpenCount(), 2u) << "a change of 0 is still recorded";
    user_->EndTransaction();
    EXPECT_EQ(bank_->GetCurrencyById("cash"), 3);
    // Ending the transaction moves both changes to the pending list as a single group.
    EXPECT_EQ(user_->GetPendingList().GetCount(), 1u);
    // The bank keeps no balance apart from this: the view is an entry in the user's data, under
    // "bank" and then the currency's id.
    const Value* entry = user_->GetData()->FindMember("bank")->FindMember("cash");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ToJson(), R"({"currencyId":"cash","ts":0,"qty":3})");
    // The listener was added to the provider, not to the bank, and still hears of the two changes
    // made through the bank.
    EXPECT_EQ(events->changes, 2);
    banks_->RemoveListener(events.Get());
}

// The service decides with its own balance, which may allow what the view
// cannot: the change goes out, and only fails (with its group) in the view.
TEST_F(CatalogueTest, AChangeBelowZeroIsRecordedAndFailsWithItsGroupOnlyInTheView) {
    // These two calls run without an open group, so they become the first two of the six pending
    // groups checked below.
    bank_->ModifyCurrencyById("cash", 3);
    inventory_->ModifyItemCountById("guitar", 2);
    user_->BeginTransaction();
    // 3 - 5 would be -2, so the view keeps 3 and returns it. The return value alone therefore does
    // not tell whether a change was recorded; the count of the open group does.
    EXPECT_EQ(bank_->ModifyCurrencyById("cash", -5), 3);
    EXPECT_EQ(OpenCount(), 1u);
    user_->EndTransaction();
    EXPECT_EQ(bank_->GetCurrencyById("cash"), 3);
    // 2 - 3 would be -1, so the view stays at 2. For "never", which has no entry yet, it is 0 - 1
    // and the view stays at 0. Both still leave as groups of their own.
    EXPECT_EQ(inventory_->ModifyItemCountById("guitar", -3), 2);
    EXPECT_EQ(inventory_->ModifyItemCountById("never", -1), 0);
    // The entry the failed change made stays, with nothing in it.
    EXPECT_EQ(user_->GetData()->FindMember("inventory")->FindMember("never")->ToJson(),
              R"({"catalogueId":"never","ts":0,"count":0})");

    // A credit in the same group as a debit the view cannot pay is not shown
    // either, until the service answers for the whole group.
    user_->BeginTransaction();
    // The credit shows at once because nothing in the group has failed yet. The debit after it
    // would take cash from 3 to -1, and from then on the view leaves out the whole group, so amp
    // reads 0 again even before the group is closed.
    EXPECT_EQ(inventory_->ModifyItemCountById("amp", 1), 1);
    EXPECT_EQ(bank_->ModifyCurrencyById("cash", -4), 3);
    EXPECT_EQ(inventory_->GetItemCountById("amp"), 0);
    user_->EndTransaction();

    std::vector<std::string> sent;
    // The pending list keeps the order of the calls: the two opening credits, the failed cash
    // debit, the guitar, "never", and last the group with amp and cash.
    for (const RefPtr<TransactionGroup>& group : user_->GetPendingList().GetGroups()) {
        Value json;
        group->ToJSON(json);
        sent.push_back(json.FindMember("transactionals")->ToJson());
    }
    // An ASSERT, because the checks below index into the list and would read past its end if a
    // group were missing.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[2], R"([{"type":"bank","obj":"cash","op":"add","value":-5}])");
    EXPECT_EQ(sent[3], R"([{"type":"inventory","obj":"guitar","op":"add","value":-3}])");
    EXPECT_EQ(sent[4], R"([{"type":"inventory","obj":"never","op":"add","value":-1}])");
    // The credit and the debit stay together and in call order, with the values that were asked
    // for and not the ones the view ended up with.
    EXPECT_EQ(sent[5], R"([{"type":"inventory","obj":"amp","op":"add","value":1},)"
                       R"({"type":"bank","obj":"cash","op":"add","value":-4}])");
}

// Two calls outside a transaction give two pending groups, one for each, and leave no group open
// behind them.
TEST_F(CatalogueTest, AChangeWithoutAnOpenGroupGetsAGroupOfItsOwn) {
    EXPECT_EQ(bank_->ModifyCurrencyById("cash", 4), 4);
    EXPECT_EQ(inventory_->ModifyItemCountById("amp", 1), 1);
    EXPECT_EQ(user_->GetPendingList().GetCount(), 2u);
    EXPECT_EQ(bank_->GetCurrencyById("cash"), 4);
    EXPECT_EQ(OpenCount(), 0u);
}

TEST_F(CatalogueTest, InventoryReadsCountsAndEntries) {
    user_->BeginTransaction();
    // The bank records a change of 0, the inventory does not. Code that relies on a recorded entry
    // cannot treat the two alike.
    EXPECT_EQ(inventory_->ModifyItemCountById("amp", 0), 0);
    EXPECT_EQ(OpenCount(), 0u) << "a delta of 0 records nothing";
    inventory_->ModifyItemCountById("amp", 2);
    user_->EndTransaction();
    // This counts entries, not pieces: two amps are one entry.
    EXPECT_EQ(inventory_->GetInventoryCount(), 1);
    EXPECT_STREQ(inventory_->GetInventoryItem(0), "amp");
    EXPECT_EQ(inventory_->GetInventoryItem(1), nullptr);
    EXPECT_EQ(inventory_->GetInventoryItem(-1), nullptr);
    EXPECT_EQ(inventory_->GetItemCount(nullptr), 0);

    // An entry that is not an object reads as nothing.
    user_->GetData()->GetMemberByString("inventory")->GetMemberByString("odd")->SetAsInt(5);
    // The odd entry still counts as one of the 2, although its id reads as null and its count as
    // 0. A loop over the indexes has to allow for a null id.
    EXPECT_EQ(inventory_->GetInventoryCount(), 2);
    EXPECT_EQ(inventory_->GetInventoryItem(1), nullptr);
    EXPECT_EQ(inventory_->GetItemCountById("odd"), 0);
}

// ---- store catalogue ---------------------------------------------------------

TEST_F(CatalogueTest, V3PricesAndPaymentProviderTexts) {
    // Each member of a pricing object is one price: a text names a currency without an amount, and
    // a list gives amount and currency. The member with the number 7 is skipped, and the drinks
    // entry, second in its list and with a text for its amount, gives no price. That leaves "real"
    // and "cash".
    LoadV3Items(
        R"([{"referenceId":"gig","itemName":"Gig","itemPricing":[{"a":"real","b":[{"amount":50,"currency":"cash"},
                 {"amount":"9","currency":"drinks"}],"c":7}]},
                 {"referenceId":"amp","itemPricing":[{"x":[{"amount":3,"currency":"inspirado"}]}]}])",
        R"([{"paymentProviderId":"Apple","skusLookup":{"gig":"com.tunemoor.gig","amp":null},
                    "prices":{"gig":199,"amp":"5"}}])");
    RefPtr<IStoreItem> gig = Item("gig");
    ASSERT_TRUE(gig);
    ASSERT_EQ(gig->GetPriceCount(), 2);
    EXPECT_STREQ(gig->GetPriceCurrencyId(0), "real");
    EXPECT_STREQ(gig->GetPriceCurrencyId(1), "cash");
    // 0 and -1 mean different things: "real" is a price of the item but has no amount here, while
    // -1 says the item has no price in that currency.
    EXPECT_EQ(gig->GetCostInCurrency("real"), 0);
    EXPECT_EQ(gig->GetCostInCurrency("cash"), 50);
    EXPECT_EQ(gig->GetCostInCurrency("drinks"), -1);
    EXPECT_EQ(gig->GetCostInCurrency(nullptr), -1);
    // The value adds up: 1 for a price in a game currency and 2 for real money, so gig with both
    // gives 3 and amp with inspirado alone gives 1.
    EXPECT_EQ(gig->GetPaymentMethods(), 3);
    EXPECT_EQ(Item("amp")->GetPaymentMethods(), 1);
    EXPECT_EQ(gig->GetPriceCurrencyId(2), nullptr);

    // The price 199 is in hundredths and becomes "1.99". Those four characters and the closing
    // zero need exactly the 5 bytes that are offered.
    char buffer[8] = "xxxxxxx";
    EXPECT_TRUE(gig->GetDisplayCost("Apple", nullptr, buffer, 5));
    EXPECT_STREQ(buffer, "1.99");
    // One byte less is too small. The call then returns false and leaves the buffer as it was,
    // without a shortened price.
    char small[4] = "abc";
    EXPECT_FALSE(gig->GetDisplayCost("Apple", nullptr, small, 4));
    EXPECT_STREQ(small, "abc");
    EXPECT_FALSE(gig->GetDisplayCost("", nullptr, buffer, 8));
    EXPECT_FALSE(gig->GetDisplayCost("Google", nullptr, buffer, 8));
    EXPECT_STREQ(gig->GetSku("Apple"), "com.tunemoor.gig");
    EXPECT_EQ(gig->GetSku("Google"), nullptr);
    // The item gives null for a provider it does not know, whereas the provider itself answers
    // with an empty text when it has no SKU or price for an id.
    RefPtr<PaymentProvider> apple = RefPtr<PaymentProvider>::Adopt(store_->GetPaymentProvider("Apple"));
    EXPECT_STREQ(apple->GetDisplayPrice(Item("amp").Get()), "") << "a v3 price text is not used";
    EXPECT_STREQ(apple->GetSkuById("amp"), "") << "a null SKU is skipped";
    EXPECT_STREQ(apple->GetDisplayPriceById("none"), "");
}

TEST_F(CatalogueTest, ReloadingItemsAppendsTheirTagsAgainAndRebuildsGroups) {
    // Only a and b are usable. The tag 5 is dropped, the record without an id is skipped, and b's
    // tags are a text instead of a list, so b has none.
    const std::string items =
        R"([{"referenceId":"a","itemTags":["gear",5,"loud"],"itemMaxQty":3,"itemScriptData":{"k":1}},
            {"itemName":"no id"},{"referenceId":"b","itemTags":"gear"}])";
    LoadV3Items(
        items, "[]",
        R"([{"referenceId":"g1","name":"G","items":[{"referenceId":"a"},{"x":1},"b"]},{"name":"x"}])");
    // The items come a second time, which makes a's tags gear, loud, gear, loud. The groups do not
    // add up in this way: g2 replaces g1.
    LoadV3Items(items, "[]", R"([{"referenceId":"g2"}])");
    RefPtr<IStoreItem> a = Item("a");
    EXPECT_EQ(a->GetTagCount(), 4) << "a reload appends the tags again";
    EXPECT_STREQ(a->GetTag(2), "gear");
    EXPECT_TRUE(a->HasTag("loud"));
    EXPECT_FALSE(a->HasTag(nullptr));
    EXPECT_EQ(a->GetTag(4), nullptr);
    EXPECT_EQ(a->GetMaximumCount(), 3);
    // -1 stands for a quantity the file does not give.
    EXPECT_EQ(a->GetDefaultQuantity(), -1);
    // The script data is read through the concrete class, so the cast relies on the provider
    // making its items as StoreItem.
    EXPECT_EQ(static_cast<StoreItem*>(a.Get())->GetScriptData()->ToJson(), R"({"k":1})");
    EXPECT_EQ(Item("b")->GetTagCount(), 0);
    EXPECT_EQ(store_->GetItemCount(), 2);
    EXPECT_EQ(store_->GetItemGroupCount(), 1);
    EXPECT_STREQ(store_->GetItemGroupIdByIndex(0), "g2");
    EXPECT_EQ(store_->GetItemGroup("g1"), nullptr);

    // Loads g1 once more to look inside it. The member without a referenceId is left out, so the
    // group has one item.
    LoadV3Items(items, "[]", R"([{"referenceId":"g1","name":"G","items":[{"referenceId":"a"},{"x":1}]}])");
    RefPtr<IItemGroup> group = RefPtr<IItemGroup>::Adopt(store_->GetItemGroup("g1"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetItemCount(), 1);
    EXPECT_STREQ(group->GetItem(0), "a");
    EXPECT_EQ(group->GetItem(1), nullptr);

    // An empty list clears the groups as well; it does not mean that nothing has changed.
    LoadV3Items(items, "[]", "[]");
    EXPECT_EQ(store_->GetItemGroupCount(), 0);
}

TEST_F(CatalogueTest, V2ItemsPaymentMethodsCategoriesAndTheMetadataLookup) {
    // A v2 record sits inside a "value" object. The last two records have none, so three of the
    // five are read.
    LoadV2Items(R"([{"value":{"catalogueId":"b","categoryId":"amps","paymentMethod":"coinsOrRealMoneyOnly",
                      "customParameters":"BIG_AMP","isBoughtWithCurrencyId":"cash","cost":40}},
                    {"value":{"catalogueId":"c","paymentMethod":"coinsOnly","customParameters":"small",
                      "isBoughtWithCurrencyId":"cash"}},
                    {"value":{"catalogueId":"d","paymentMethod":"realMoneyOnly","customParameters":"drum"}},
                    {"catalogueId":"skipped"}, {"value":"skipped"}])",
                R"([{"categoryId":"amps","name":"Amps","position":2},null])",
                R"([{"paymentProviderId":"Apple","prices":{"b":"$0.99"},"skusLookup":{"7":"numbered"}}])");
    EXPECT_EQ(store_->GetItemCount(), 3);
    // The method names map to the same numbers as in v3: 1 for coins, 2 for real money, 3 for
    // either.
    EXPECT_EQ(Item("b")->GetPaymentMethods(), 3);
    EXPECT_EQ(Item("c")->GetPaymentMethods(), 1);
    EXPECT_EQ(Item("d")->GetPaymentMethods(), 2);
    EXPECT_EQ(Item("b")->GetCostInCurrency("cash"), 40);
    EXPECT_EQ(Item("c")->GetPriceCount(), 0) << "a price needs its cost";
    char text[16];
    EXPECT_TRUE(Item("b")->GetDisplayCost("Apple", nullptr, text, sizeof text));
    // A v2 price is a text and is handed on unchanged, where a v3 price is a number that gets
    // formatted.
    EXPECT_STREQ(text, "$0.99");
    RefPtr<PaymentProvider> apple = RefPtr<PaymentProvider>::Adopt(store_->GetPaymentProvider("Apple"));
    // No item has the id "7". The provider answers from its own table and does not ask whether the
    // item exists.
    EXPECT_STREQ(apple->GetSkuById("7"), "numbered");

    RefPtr<StoreCategory> amps = RefPtr<StoreCategory>::Adopt(store_->GetCategory("amps"));
    ASSERT_TRUE(amps);
    EXPECT_EQ(amps->GetPosition(), 2);
    ASSERT_EQ(amps->GetItemCount(), 1);
    // The category hands out the store's own item, not a copy.
    EXPECT_EQ(RefPtr<IStoreItem>::Adopt(amps->GetItemById("b")).Get(), Item("b").Get());

    // Not an id: the metadata texts, compared without case, in id order.
    EXPECT_STREQ(Item("big_amp")->GetReferenceId(), "b");
    EXPECT_STREQ(Item("DRUM")->GetReferenceId(), "d");
    EXPECT_FALSE(Item("nothing"));

    // A refill appends its category to the tags: the first tag, and so the
    // category the item is listed in, stays the one it first had.
    LoadV2Items(R"([{"value":{"catalogueId":"b","categoryId":"drums"}}])", R"([{"categoryId":"drums"}])");
    EXPECT_EQ(amps->GetItemCount(), 1);
    // An item can carry the tag of a category and still be missing from its list: b now has the
    // tags amps and drums, but only the first one places it.
    EXPECT_EQ(RefPtr<StoreCategory>::Adopt(store_->GetCategory("drums"))->GetItemCount(), 0);
    EXPECT_EQ(Item("b")->GetTagCount(), 2);
    EXPECT_TRUE(Item("b")->HasTag("drums"));
}

// The search goes through the items in id order and meets a first. Its metadata holds no text, so
// the search for "bee" ends before it gets to b. The lookup of "b" as an id is not affected.
TEST_F(CatalogueTest, TheMetadataLookupStopsAtTheFirstItemWithoutAText) {
    LoadV3Items(R"([{"referenceId":"a","itemMetaData":{"x":1}}])");
    LoadV2Items(R"([{"value":{"catalogueId":"b","customParameters":"bee"}}])");
    EXPECT_FALSE(Item("bee"));
    EXPECT_TRUE(Item("b"));
}

TEST_F(CatalogueTest, RandomItemsFollowTheWeightsAndNeverLeaveTheList) {
    struct Case {
        const char* weights;                       // of items a, b, c in that order
        std::map<std::string, int> expectedShare;  // out of 1000 draws, roughly
    };
    // Loads the same three items again with new weights. The fourth item, z, has another tag and
    // the largest weight of most loads, so it would soon turn up if the tag were ignored.
    const auto load = [this](int wa, int wb, int wc) {
        char json[512];
        // The whole text must fit in the 512 bytes. Anything longer would be cut off by snprintf
        // and no longer be valid JSON.
        std::snprintf(json, sizeof json,
                      R"([{"value":{"catalogueId":"a","categoryId":"t","bundleCategoryWeight":%d}},
                          {"value":{"catalogueId":"b","categoryId":"t","bundleCategoryWeight":%d}},
                          {"value":{"catalogueId":"c","categoryId":"t","bundleCategoryWeight":%d}},
                          {"value":{"catalogueId":"z","categoryId":"other","bundleCategoryWeight":9}}])",
                      wa, wb, wc);
        LoadV2Items(json);
    };
    // Starts rand from the same seed each time, so that the draws can be repeated, and counts how
    // often each id comes up. A draw that gives no item is counted under "none".
    const auto draw = [this](int n) {
        std::map<std::string, int> seen;
        std::srand(7);
        for (int i = 0; i < n; ++i) {
            RefPtr<IStoreItem> item = RefPtr<IStoreItem>::Adopt(store_->GetRandomItemWithTag("t"));
            seen[item ? item->GetReferenceId() : "none"]++;
        }
        return seen;
    };
    load(0, 0, 0);
    // With weights that are all 0, each item should get about 1000 of the 3000 draws. The bound of
    // 800 leaves room for chance.
    std::map<std::string, int> uniform = draw(3000);
    EXPECT_EQ(uniform.size(), 3u);
    for (const auto& [id, n] : uniform) EXPECT_GT(n, 800) << id;

    load(0, 5, 0);
    // b holds the whole sum of 5, so items with a weight of 0 are never drawn beside it.
    EXPECT_EQ(draw(200), (std::map<std::string, int>{{"b", 200}}));

    // Negative weights are summed with the others: a sum of 0 draws
    // uniformly, a sum below 0 draws nothing, and the walk never runs past
    // the last item.
    load(-2, 5, 0);
    // The sum is -2 + 5 + 0 = 3, still above 0, and b gets every draw.
    EXPECT_EQ(draw(200), (std::map<std::string, int>{{"b", 200}}));
    // Here -3 + 3 + 0 = 0, which is treated like the load with no weights at all: even a, with its
    // negative weight, gets its third.
    load(-3, 3, 0);
    std::map<std::string, int> evened = draw(3000);
    EXPECT_EQ(evened.size(), 3u);
    for (const auto& [id, n] : evened) EXPECT_GT(n, 800) << id;
    // The sum is -7, so all ten draws come back empty even though b has a weight of 3.
    load(-10, 3, 0);
    EXPECT_EQ(draw(10), (std::map<std::string, int>{{"none", 10}}));

    EXPECT_EQ(store_->GetRandomItemWithTag("missing"), nullptr);
    EXPECT_EQ(store_->GetRandomItemWithTag(nullptr), nullptr);
}

TEST_F(CatalogueTest, BundlesReachTheirItems) {
    // "pack" names its item directly. "lucky" names a category, and as drink is the only item in
    // it, the result is certain however the item is picked.
    LoadV2Items(R"([{"value":{"catalogueId":"pack","bundleOfCatalogueId":"drink","qtyInPack":6}},
                    {"value":{"catalogueId":"drink","categoryId":"drinks"}},
                    {"value":{"catalogueId":"lucky","bundleOfCategoryId":"drinks"}},
                    {"value":{"catalogueId":"plain"}}])");
    EXPECT_TRUE(Item("pack")->HasBundle());
    EXPECT_EQ(Item("pack")->GetBundleCount(), 6);
    EXPECT_STREQ(RefPtr<IStoreItem>::Adopt(Item("pack")->GetBundledItem())->GetReferenceId(), "drink");
    EXPECT_STREQ(RefPtr<IStoreItem>::Adopt(Item("lucky")->GetBundledItem())->GetReferenceId(), "drink");
    EXPECT_FALSE(Item("plain")->HasBundle());
    EXPECT_EQ(Item("plain")->GetBundledItem(), nullptr);
}

TEST_F(CatalogueTest, WrongTypesInEveryCatalogueAreSkipped) {
    // Every text goes to each reader in both formats, whatever the file is meant to hold. Only the
    // last text has an id that can be used, "x", with wrong types in the members around it.
    const char* bad[] = {"null",
                         "5",
                         "\"text\"",
                         "{}",
                         "[1,\"a\",[],null,{}]",
                         R"([{"referenceId":[],"catalogueId":{},"categoryId":3,"paymentProviderId":1}])",
                         R"([{"referenceId":"x","itemTags":{},"itemPricing":[1,{"a":[1,{"amount":"1"}]}],
                              "itemMaxQty":"3","isBundle":1,"value":5}])"};
    for (const char* json : bad) {
        LoadV3Items(json, json, json);
        LoadV2Items(json, json, json);
        banks_->LoadCurrencies(*Parse(json), true);
        banks_->LoadCurrencies(*Parse(json), false);
        // Nothing is expected of the achievements and leaderboards afterwards: for them the test
        // is that the readers get through every text.
        RefPtr<AchievementProvider> achievements =
            RefPtr<AchievementProvider>::Adopt(client_->GetAchievementProvider());
        achievements->LoadAchievements(*Parse(json), true);
        achievements->LoadAchievements(*Parse(json), false);
        RefPtr<LeaderboardProvider> boards =
            RefPtr<LeaderboardProvider>::Adopt(client_->GetLeaderboardProvider());
        boards->LoadLeaderboards(*Parse(json));
    }
    // The one item and the one currency both come from the last text, by its referenceId.
    ASSERT_EQ(store_->GetItemCount(), 1);
    RefPtr<IStoreItem> x = Item("x");
    // The text "3" is not taken for a number, so the maximum stays at -1 as if it were absent. The
    // price is dropped in the same way because its amount is a text.
    EXPECT_EQ(x->GetMaximumCount(), -1);
    EXPECT_EQ(x->GetPriceCount(), 0);
    EXPECT_EQ(x->GetTagCount(), 0);
    EXPECT_EQ(banks_->GetCurrencyCount(), 1);
}

// ---- achievements -------------------------------------------------------------

TEST_F(CatalogueTest, AchievementRecordsOfBothFormats) {
    RefPtr<AchievementProvider> provider =
        RefPtr<AchievementProvider>::Adopt(client_->GetAchievementProvider());
    // Visibility in v3 is read from a number only: 2 counts as visible, and true does not. This is
    // unlike a v3 currency's earnable, which takes either.
    provider->LoadAchievements(*Parse(R"([{"referenceId":"hit","achievementName":"Hit","achievementVisible":2,
        "achievementMaxProgress":10,"achievementMetaData":{"points":5}},{"referenceId":"v","achievementVisible":true}])"),
                               true);
    provider->LoadAchievements(
        *Parse(
            R"([{"achievementId":"gold","name":"Gold","description":"Sell a lot","visible":1,"maxProgress":3}])"),
        false);
    // The second load adds to the first, 2 + 1 = 3, and leaves "hit" at index 0.
    ASSERT_EQ(provider->GetAchievementCount(), 3);
    RefPtr<Achievement> hit = RefPtr<Achievement>::Adopt(provider->GetAchievement(0));
    EXPECT_TRUE(hit->IsVisible());
    EXPECT_EQ(hit->GetMaxProgress(), 10);
    EXPECT_EQ(hit->GetMetaData()->ToJson(), R"({"points":5})");
    EXPECT_FALSE(RefPtr<Achievement>::Adopt(provider->GetAchievementById("v"))->IsVisible());
    RefPtr<Achievement> gold = RefPtr<Achievement>::Adopt(provider->GetAchievementById("gold"));
    // A v2 record has no metadata object of its own, so its description is placed in one. Callers
    // read both formats through GetMetaData.
    EXPECT_EQ(gold->GetMetaData()->ToJson(), R"({"description":"Sell a lot"})");
    EXPECT_FALSE(gold->IsVisible()) << "a v2 visible that is a number is ignored";
    EXPECT_EQ(provider->GetAchievement(3), nullptr);
    EXPECT_EQ(provider->GetAchievement(-1), nullptr);
}

TEST_F(CatalogueTest, AchievementProgressGoesThroughTransactions) {
    RefPtr<AchievementProvider> provider =
        RefPtr<AchievementProvider>::Adopt(client_->GetAchievementProvider());
    RefPtr<UserAchievements> mine = RefPtr<UserAchievements>::Adopt(provider->GetAchievements(user_.Get()));
    EXPECT_EQ(RefPtr<UserAchievements>::Adopt(provider->GetAchievements(user_.Get())).Get(), mine.Get());
    // No group is open, so this is the first of the three pending groups; the transaction and the
    // last call make the other two.
    EXPECT_EQ(mine->ModifyProgressById("hit", 2), 2);
    user_->BeginTransaction();
    // 2 - 3 would be -1, so the view keeps 2, and the next call starts from there: 2 + 100 = 102.
    EXPECT_EQ(mine->ModifyProgressById("hit", -3), 2);
    EXPECT_EQ(OpenCount(), 1u) << "a change below 0 still goes to the service";
    user_->EndTransaction();
    EXPECT_EQ(mine->ModifyProgressById("hit", 100), 102) << "progress is not capped";
    EXPECT_EQ(mine->GetProgressById("hit"), 102);
    EXPECT_EQ(mine->GetProgress(nullptr), 0);
    ASSERT_EQ(user_->GetPendingList().GetCount(), 3u);
    EXPECT_EQ(user_->GetData()->FindMember("achievements")->FindMember("hit")->ToJson(),
              R"({"achievementId":"hit","ts":0,"progress":102})");
}

// ---- item scripts ---------------------------------------------------------------

TEST_F(CatalogueTest, AnItemScriptDecidesWhatTheInventoryCredits) {
    // The hook's return value takes the place of the amount to credit. The "user" script adds 10
    // only if it is really given a user, and "stuck" never returns by itself.
    RefPtr<Value> scripts = Parse(R"({
        "double": {"scriptClientCode": "function meta:OnAddedToInventory(user, delta) return delta * 2 end"},
        "broken": {"scriptClientCode": "function meta:OnAddedToInventory(user, delta) error('no') end"},
        "chatty": {"scriptClientCode": "function meta:OnAddedToInventory(user, delta) return 'many' end"},
        "stuck": {"scriptClientCode": "function meta:OnAddedToInventory(user, delta) while true do end end"},
        "user": {"scriptClientCode": "function meta:OnAddedToInventory(user, delta) return user and delta + 10 or 0 end"}})");
    // Items first, as the file table does: the scripts then fill the tables the items already name.
    LoadV3Items(
        R"([{"referenceId":"amp","itemScriptId":"double"},{"referenceId":"bad","itemScriptId":"broken"},
                    {"referenceId":"odd","itemScriptId":"chatty"},{"referenceId":"loop","itemScriptId":"stuck"},
                    {"referenceId":"who","itemScriptId":"user"},{"referenceId":"plain"}])");
    client_->GetScriptRegistry()->RunClientScripts(*scripts);
    // With "double", 3 becomes 6, and with "user", 1 becomes 11. A script that raises an error,
    // returns a text or does not end leaves the amount as asked: 3, 3 and 1. An item without a
    // script does the same.
    struct Case {
        const char* id;
        int32_t delta;
        int32_t count;
    } cases[] = {{"amp", 3, 6},  {"bad", 3, 3},  {"odd", 3, 3},
                 {"loop", 1, 1}, {"who", 1, 11}, {"plain", 4, 4}};
    // Script errors are written to standard output, so the capture has to start before the first
    // change.
    testing::internal::CaptureStdout();
    for (const Case& c : cases) EXPECT_EQ(inventory_->ModifyItemCountById(c.id, c.delta), c.count) << c.id;
    const std::string log = testing::internal::GetCapturedStdout();
    // The count of "bad" would also be 3 if its script had not been called. The message in the log
    // shows that a script did run and fail.
    EXPECT_NE(log.find("Runtime Error: "), std::string::npos) << log;
    // A script that doubles a removal takes it below 0: it fails in the view.
    EXPECT_EQ(inventory_->ModifyItemCountById("amp", -4), 6);
    // The amount is doubled before the check against 0. Above, -4 became -8 and 6 - 8 fails; here
    // -3 becomes -6 and 6 - 6 = 0 is allowed.
    EXPECT_EQ(inventory_->ModifyItemCountById("amp", -3), 0);
}

// ---- the shipped set ----------------------------------------------------------

TEST(ShippedCatalogueTest, TheBundlesSetFeedsEveryCatalogueArea) {
    const std::string folder = OrbwireTesting::MakeTempFolder("orbwire-shipped-catalogue-");
    {
        // The inner block ends the life of the client and the host before the folder is removed.
        // The stage folder, given second, holds the set that Start loads.
        RefPtr<OrbwireTesting::TestHost> host = new OrbwireTesting::TestHost(folder, TUNEMOOR_STAGE_DIR);
        RefPtr<Client> client =
            RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", "build-1"}, host.Get()));
        client->Start();
        RefPtr<BankProvider> bank = RefPtr<BankProvider>::Adopt(client->GetBankProvider());
        // The numbers in this test, such as 3 currencies, 4 item groups and 2 achievements, are
        // those of the shipped files and have to be changed along with them.
        ASSERT_EQ(bank->GetCurrencyCount(), 3);
        for (const char* id : {"cash", "inspirado", "drinks"})
            EXPECT_TRUE(RefPtr<ICurrency>::Adopt(bank->GetCurrencyById(id))) << id;

        RefPtr<StoreProvider> store = RefPtr<StoreProvider>::Adopt(client->GetStoreProvider());
        // Collects the currency of every price of every item. Comparing the whole set also catches
        // a misspelt currency in a single item, which a check of known items would miss.
        std::set<std::string> currencies;
        for (int32_t i = 0; i < store->GetItemCount(); ++i) {
            RefPtr<IStoreItem> item = RefPtr<IStoreItem>::Adopt(store->GetItemByIndex(i));
            for (int32_t p = 0; p < item->GetPriceCount(); ++p)
                currencies.insert(item->GetPriceCurrencyId(p));
        }
        EXPECT_EQ(currencies, (std::set<std::string>{"cash", "inspirado", "drinks", "real"}));
        RefPtr<IStoreItem> real = RefPtr<IStoreItem>::Adopt(store->GetItem("inspirado_pack"));
        ASSERT_TRUE(real);
        // 2 is real money alone: this pack cannot be bought with a game currency.
        EXPECT_EQ(real->GetPaymentMethods(), 2);
        EXPECT_STREQ(real->GetSku("Apple"), "com.tunemoor.inspirado.small");
        char price[16];
        ASSERT_TRUE(real->GetDisplayCost("Apple", nullptr, price, sizeof price));
        EXPECT_STREQ(price, "0.99");
        EXPECT_TRUE(static_cast<StoreItem*>(RefPtr<IStoreItem>::Adopt(store->GetItem("starter_bundle")).Get())
                        ->IsBundle());
        // The temporary RefPtr is gone after this statement, so the plain pointer depends on the
        // store keeping the item.
        auto* scripted =
            static_cast<StoreItem*>(RefPtr<IStoreItem>::Adopt(store->GetItem("spare_strings")).Get());
        EXPECT_EQ(scripted->GetScriptId(), "launch_bonus");
        EXPECT_EQ(store->GetItemGroupCount(), 4);

        RefPtr<AchievementProvider> achievements =
            RefPtr<AchievementProvider>::Adopt(client->GetAchievementProvider());
        EXPECT_EQ(achievements->GetAchievementCount(), 2);
        RefPtr<LeaderboardProvider> boards =
            RefPtr<LeaderboardProvider>::Adopt(client->GetLeaderboardProvider());
        EXPECT_TRUE(RefPtr<Leaderboard>::Adopt(boards->GetLeaderboard("FANS")));
        RefPtr<Value> settings =
            RefPtr<Value>::Adopt(RefPtr<Settings>::Adopt(client->GetSettings())->GetValues());
        EXPECT_STREQ(settings->GetMemberByString("maxDrinks")->AsString(""), "10");

        // The launch promotion's script counts every pack twice.
        RefPtr<User> user = RefPtr<User>::Adopt(client->CreateUser());
        RefPtr<IInventory> inventory = RefPtr<IInventory>::Adopt(
            RefPtr<InventoryProvider>::Adopt(client->GetInventoryProvider())->GetInventory(user.Get()));
        EXPECT_EQ(inventory->ModifyItemCountById("spare_strings", 1), 2);
        // The counter-check: the van's amount is credited unchanged, so the doubling comes from
        // the script of the strings and not from the inventory.
        EXPECT_EQ(inventory->ModifyItemCountById("tour_van", 1), 1);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Orbwire
