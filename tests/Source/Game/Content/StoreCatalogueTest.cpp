/*
 * Checks the store catalogue: its compiled rows, the listing it builds from a player's statistics,
 * the items a store service adds, and the purchase, price and restore calls. The catalogue is one
 * shared object, so the fixture resets it after each test. ScopedStoreServices puts fake services
 * in place, and a fake purchase stays open until the test completes it, which lets a test choose
 * the order of completions. Purchase answers arrive through callbacks that a Recorder notes down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/State/PlayerState.h"
#include "tests/Source/Game/FakeStore.h"

namespace Tunemoor {

namespace {

using GameTesting::FakeStoreItem;
using GameTesting::ScopedStoreServices;

// The pointer leads into the caller's vector and holds as long as that vector is not changed or
// destroyed. Ids are compared exactly, and an absent id gives null.
const StoreListing* Find(const std::vector<StoreListing>& listing, const std::string& id) {
    for (const StoreListing& entry : listing)
        if (entry.id == id) return &entry;
    return nullptr;
}

class StoreCatalogueTest : public ::testing::Test {
protected:
    void TearDown() override { StoreCatalogue::ResetForTests(); }

    // The callbacks are given the address of a Recorder, so it has to outlive the purchase it
    // waits for. An empty list means no answer came, which differs from an entry with false.
    struct Recorder {
        std::vector<std::pair<std::string, bool>> calls;
        void Done(const char* name, bool success) { calls.emplace_back(name, success); }
    };
};

TEST_F(StoreCatalogueTest, CompiledTableHasItsRowsInOrder) {
    // ASSERT stops the test when the count differs, because the fixed indices up to 90 below could
    // otherwise read past the table.
    ASSERT_EQ(StoreCatalogue::GetItemCount(), 91);
    const StoreItemDef* rows = StoreCatalogue::GetItemTable();
    EXPECT_EQ(rows[0].name, "guitar1");
    EXPECT_EQ(rows[7].name, "arcade_machine");
    EXPECT_EQ(rows[7].delay, 7200);
    EXPECT_EQ(rows[7].drinkshurry, 4);
    EXPECT_TRUE(rows[7].levelled);
    EXPECT_EQ(rows[90].name, "melody_solo_lvl_4");
    EXPECT_EQ(rows[90].key, "melody_solo");
    EXPECT_EQ(rows[90].cost, 1000000);

    int skins = 0, levelled = 0;
    for (int i = 0; i < 91; ++i) {
        skins += rows[i].skin;
        levelled += rows[i].levelled;
        EXPECT_EQ(rows[i].fromStoreService, 0u);
    }
    EXPECT_EQ(skins, 42);
    EXPECT_EQ(levelled, 6 + 28 + 15);

    const StoreItemDef* g3 = StoreCatalogue::GetInstance().FindItem("Guitar lvl 3");
    ASSERT_NE(g3, nullptr);
    EXPECT_EQ(g3->level, 4);
    EXPECT_EQ(g3->cost, 250000);
    // Categories are bits joined in one mask here; the listing hands them out as a set of names.
    EXPECT_EQ(g3->categories, StoreCategory::Studio | StoreCategory::Upgrades | StoreCategory::GuitarStrings);
    EXPECT_TRUE(StoreItemRecKey(rows[10]));
    EXPECT_TRUE(StoreItemSkinName(rows[0]));
    EXPECT_FALSE(StoreItemSkinName(*g3));
    EXPECT_TRUE(IsLevelledKey("mixingdesk"));
    EXPECT_TRUE(IsLevelledKey("MixingDesk"));
    EXPECT_FALSE(IsLevelledKey("Recgamelevel"));

    // The balance settings see every row's cells.
    const auto& cells = BalanceSettings::GetInstance()->storeItems;
    auto found = std::find_if(cells.begin(), cells.end(),
                              [](const StoreItemCells& c) { return c.name == "jet_stream"; });
    ASSERT_NE(found, cells.end());
    EXPECT_EQ(*found->cost, 1500000);
}

TEST_F(StoreCatalogueTest, ListingWithNoStatistics) {
    std::map<std::string, int32_t> stats;
    std::vector<StoreListing> listing = StoreCatalogue::GetInstance().ListItems(stats);
    ASSERT_EQ(listing.size(), 44u);
    EXPECT_EQ(listing[0].id, "guitar1");
    EXPECT_EQ(listing[7].id, "arcade_machine");
    EXPECT_EQ(listing[8].id, "the_leaker");
    EXPECT_EQ(listing[9].id, "astroblaster");
    for (const StoreListing& entry : listing) EXPECT_EQ(entry.owned, 0) << entry.id;
    EXPECT_EQ(listing[0].icon, "guitar1");
    EXPECT_EQ(listing[0].categories, (std::set<std::string>{"studio", "instruments", "guitar"}));
    EXPECT_EQ(listing[7].categories, (std::set<std::string>{"studio", "energy_items", "arcade_machine"}));
    EXPECT_EQ(listing[7].delay, 7200);
    EXPECT_TRUE(listing[7].visibility->Evaluate());

    // Every key read was added as 0; listing again adds nothing new.
    EXPECT_EQ(stats.count("guitar_power"), 1u);
    EXPECT_EQ(stats["recgamelevel"], 0);
    const size_t keys = stats.size();
    StoreCatalogue::GetInstance().ListItems(stats);
    EXPECT_EQ(stats.size(), keys);
}

TEST_F(StoreCatalogueTest, LevelledRowsOfferOnlyTheNextLevelAndSkinsShowTheOneInUse) {
    // Power 3 puts level 4 next, and that row is named Guitar lvl 3, one behind its level. Skin 5
    // marks a single guitar skin as owned, and spa level 3 is already the highest.
    std::map<std::string, int32_t> stats{{"guitar_power", 3}, {"guitar_skin", 5}, {"recspalevel", 3}};
    std::vector<StoreListing> listing = StoreCatalogue::GetInstance().ListItems(stats);
    std::vector<std::string> guitarPower;
    for (const StoreListing& e : listing)
        if (e.key == "guitar_power") guitarPower.push_back(e.id);
    EXPECT_EQ(guitarPower, (std::vector<std::string>{"Guitar lvl 3"}));
    EXPECT_EQ(Find(listing, "Guitar lvl 3")->level, 4);

    std::vector<std::string> ownedGuitar;
    int guitarSkins = 0;
    for (const StoreListing& e : listing) {
        if (e.key != "guitar_skin") continue;
        ++guitarSkins;
        if (e.owned) ownedGuitar.push_back(e.id);
    }
    // Skins are not narrowed down like levelled rows: all eight are listed, and owned marks the
    // one in use.
    EXPECT_EQ(guitarSkins, 8);
    EXPECT_EQ(ownedGuitar, (std::vector<std::string>{"psyche"}));
    // The top spa is bought: no spa row is offered.
    for (const StoreListing& e : listing) EXPECT_NE(e.key, "recspalevel") << e.id;
}

TEST_F(StoreCatalogueTest, FindItemIsCaselessAtEqualLength) {
    StoreCatalogue& catalogue = StoreCatalogue::GetInstance();
    ASSERT_NE(catalogue.FindItem("GUITAR1"), nullptr);
    EXPECT_EQ(catalogue.FindItem("GUITAR1")->name, "guitar1");
    // A name that is merely the start of another must miss: guitar is one character short of
    // guitar1.
    EXPECT_EQ(catalogue.FindItem("guitar"), nullptr);
    EXPECT_EQ(catalogue.FindItem(""), nullptr);
    EXPECT_EQ(catalogue.FindItem(nullptr), nullptr);
    EXPECT_EQ(catalogue.FindItem("no_such_item"), nullptr);
}

TEST_F(StoreCatalogueTest, StoreServiceItemsJoinTheListingAndLookups) {
    ScopedStoreServices services;
    FakeStoreItem* pack = services.store.Add(new FakeStoreItem(
        "drinks_pack_sale",
        R"({"modifiers":[{"attr":"energy_drinks","add":25}],"discount":30,"icon":"drinks","visibility":{"attr":"tutorial","op":">=","val":18}})",
        0, 2));
    pack->tags = {"energy_items", "drinks"};
    FakeStoreItem* vip = services.store.Add(new FakeStoreItem("vip_pass", "{}", 1));
    services.store.Add(new FakeStoreItem("char_pack", R"({"modifiers":null})", 1));
    // The inventory quantity is what makes vip_pass owned below; char_pack has none and stays at
    // 0.
    services.inventory.quantities["vip_pass"] = 1;

    PlayerState player;
    PlayerState* previous = PlayerState::GetActive();
    // The visibility rule reads the active player's statistics, so this player has to be active
    // before Evaluate runs.
    PlayerState::SetActive(&player);

    std::map<std::string, int32_t> stats;
    std::vector<StoreListing> listing = StoreCatalogue::GetInstance().ListItems(stats);
    ASSERT_EQ(listing.size(), 47u);
    const StoreListing* p = Find(listing, "drinks_pack_sale");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->displayName, "drinks_pack_sale name");
    EXPECT_EQ(p->fromStoreService, 1);
    // The level of a store item is the amount its modifier adds, 25 here; vip_pass has no modifier
    // and gets 0.
    EXPECT_EQ(p->level, 25);
    EXPECT_EQ(p->discount, 30);
    EXPECT_EQ(p->icon, "drinks");
    EXPECT_EQ(p->onSale, 1);
    EXPECT_EQ(p->singleCount, 0);
    EXPECT_EQ(p->categories, (std::set<std::string>{"energy_items", "drinks"}));
    EXPECT_FALSE(p->visibility->Evaluate());
    player.stats["tutorial"] = 18;
    // The rule is evaluated afresh on each call: the same listing entry turns visible once
    // tutorial reaches 18, as 18 >= 18 holds.
    EXPECT_TRUE(p->visibility->Evaluate());

    const StoreListing* v = Find(listing, "vip_pass");
    ASSERT_NE(v, nullptr);
    // Without an icon in its data the item falls back to its id.
    EXPECT_EQ(v->icon, "vip_pass");
    EXPECT_EQ(v->level, 0);
    EXPECT_EQ(v->owned, 1);
    EXPECT_EQ(v->onSale, 0);
    EXPECT_EQ(Find(listing, "char_pack")->owned, 0);

    StoreCatalogue& catalogue = StoreCatalogue::GetInstance();
    StoreItemDef* row = catalogue.FindItem("drinks_pack_sale");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->key, "energy_drinks");
    EXPECT_EQ(row->level, 25);
    EXPECT_EQ(row->fromStoreService, 1u);
    EXPECT_EQ(catalogue.FindItem("drinks_pack_sale"), row);  // rows are kept
    StoreItemDef* bare = catalogue.FindItem("char_pack");
    ASSERT_NE(bare, nullptr);
    // A null modifiers value is taken as none: the row is still made, but with an empty key and no
    // store service mark.
    EXPECT_EQ(bare->fromStoreService, 0u);
    EXPECT_EQ(bare->key, "");
    (void)vip;
    // player is local to this test, so the previous pointer goes back before it is destroyed.
    PlayerState::SetActive(previous);
}

// A store item bought without a user is answered at once: unanswered, the
// store would wait for it for good.
TEST_F(StoreCatalogueTest, WithoutAUserTheStoreServiceIsLeftOut) {
    ScopedStoreServices services(false);
    services.store.Add(new FakeStoreItem("vip_pass", "{}", 1));
    std::map<std::string, int32_t> stats;
    EXPECT_EQ(StoreCatalogue::GetInstance().ListItems(stats).size(), 44u);
    EXPECT_EQ(StoreCatalogue::GetInstance().FindItem("vip_pass"), nullptr);

    // Nothing to buy from: nobody is answered.
    Recorder recorder;
    // The callback is not called at all in this case, not even with a failure, so a caller cannot
    // count on an answer.
    StoreCatalogue::GetInstance().PurchaseFromStoreService(
        "vip_pass", StoreCatalogue::PurchaseCallback(&recorder, &Recorder::Done));
    EXPECT_TRUE(recorder.calls.empty());
}

// Two purchases under way at once are each credited: with one callback kept
// for the catalogue, the first completion would answer the second caller,
// and the second item, paid on the platform, would reach nobody.
TEST_F(StoreCatalogueTest, PurchasesAreAnsweredToTheirOwnCallers) {
    ScopedStoreServices services;
    FakeStoreItem* a = services.store.Add(new FakeStoreItem("pack_a", "{}"));
    FakeStoreItem* b = services.store.Add(new FakeStoreItem("pack_b", "{}"));
    StoreCatalogue& catalogue = StoreCatalogue::GetInstance();
    using Calls = std::vector<std::pair<std::string, bool>>;
    Recorder first, second, third;
    catalogue.PurchaseFromStoreService("pack_a", StoreCatalogue::PurchaseCallback(&first, &Recorder::Done));
    catalogue.PurchaseFromStoreService("pack_b", StoreCatalogue::PurchaseCallback(&second, &Recorder::Done));
    EXPECT_EQ(a->purchaseUser, Gantry::ServiceManager::GetInstance().GetPrimaryUser());
    EXPECT_EQ(a->purchaseCurrency, nullptr);
    EXPECT_TRUE(catalogue.IsPurchasePending("pack_a"));

    // Saved now because the second purchase of pack_a replaces pendingPurchase on the item, and
    // the old completion is still needed further down.
    const Gantry::StorePurchaseCallback firstCompletion = a->pendingPurchase;
    // A second purchase of the same item is made and takes over its caller:
    // the next completion answers it, the first caller hears nothing.
    catalogue.PurchaseFromStoreService("pack_a", StoreCatalogue::PurchaseCallback(&third, &Recorder::Done));
    EXPECT_EQ(a->purchases, 2);
    // Completion code 2 is answered with true and 5 with false, and each answer goes to the caller
    // waiting for that item id.
    a->Complete(2);
    b->Complete(5);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(third.calls, (Calls{{"pack_a", true}}));
    EXPECT_EQ(second.calls, (Calls{{"pack_b", false}}));
    // The failed purchase updates the inventory too. A completion that carries a result does so
    // even when nobody waits for it, which is why the late one below raises the count from 2 to 3.
    EXPECT_EQ(services.inventory.updates, 2);
    EXPECT_FALSE(catalogue.IsPurchasePending("pack_a"));
    // The first purchase's own completion comes later and finds nobody waiting.
    GameTesting::FakeStorePurchase late(a);
    firstCompletion(&late, 2);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(third.calls.size(), 1u);
    EXPECT_EQ(services.inventory.updates, 3);

    // A completion without a result (the store refused to start it) answers
    // a failure and ends the wait, with no inventory update.
    Recorder fourth;
    catalogue.PurchaseFromStoreService("pack_a", StoreCatalogue::PurchaseCallback(&fourth, &Recorder::Done));
    // This is the same code 2 as in a success, but with no result behind it; the missing result
    // outweighs the code.
    a->Complete(2, false);
    EXPECT_EQ(fourth.calls, (Calls{{"pack_a", false}}));
    EXPECT_EQ(services.inventory.updates, 3);
    EXPECT_FALSE(catalogue.IsPurchasePending("pack_a"));

    // An item the store does not have: nothing happens, nobody is answered.
    Recorder unknown;
    catalogue.PurchaseFromStoreService("nothing",
                                       StoreCatalogue::PurchaseCallback(&unknown, &Recorder::Done));
    EXPECT_TRUE(unknown.calls.empty());
    EXPECT_FALSE(catalogue.IsPurchasePending("nothing"));
}

TEST_F(StoreCatalogueTest, PricesAndRestore) {
    StoreCatalogue& catalogue = StoreCatalogue::GetInstance();
    // This call has to come before the fake services are set up, since it checks the answer given
    // without any.
    EXPECT_EQ(catalogue.RestorePurchases({}), 0);  // no purchase service

    ScopedStoreServices services;
    services.store.Add(new FakeStoreItem("coins", "{}", 0, 2));
    services.store.Add(new FakeStoreItem("hat", "{}", 0, 1));
    struct Prices {
        std::vector<std::string> seen;
        void On(Gantry::StoreItem* item, const char* product, const char* text) {
            seen.push_back(std::string(product) + " " + item->GetId() + ":" + text);
        }
    } prices;
    catalogue.RequestPrices(Gantry::ProductDetailsCallback(&prices, &Prices::On));
    // An item without a price is answered as well: hat comes with an empty product name and a
    // dash, which is why its text begins with a blank.
    EXPECT_EQ(prices.seen, (std::vector<std::string>{"real coins:$0.99", " hat:-"}));
    EXPECT_EQ(catalogue.RestorePurchases({}), 7);
    EXPECT_EQ(services.purchases.restores, 1);
}

// The game's first purchase service sells for coins; sent there, a restore
// restores nothing (PlayThroughRestore.ARestoredPackIsCreditedOnceAlsoAfterARestart).
TEST_F(StoreCatalogueTest, RestoreGoesToTheRealMoneyStoreNotTheFirstService) {
    StoreCatalogue& catalogue = StoreCatalogue::GetInstance();
    GameTesting::FakePurchaseService coins;
    coins.provider = "Provider_Orbwire";
    coins.currency = "coins";
    GameTesting::FakePurchaseService store;
    store.provider = "Provider_Apple";
    store.answer = 1;
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    manager.RegisterService<Gantry::IPurchaseService>(&coins);
    // The coin service is registered but passed over; the check on coins.restores further down
    // shows that it was not even asked.
    EXPECT_EQ(catalogue.RestorePurchases({}), 0);  // nobody sells for real money
    manager.RegisterService<Gantry::IPurchaseService>(&store);

    EXPECT_EQ(catalogue.RestorePurchases({}), 1);
    EXPECT_EQ(store.restores, 1);
    EXPECT_EQ(coins.restores, 0);
    // The manager was given the addresses of two local services, so it is cleared before they go
    // out of scope; the fixture's TearDown resets just the catalogue.
    Gantry::ServiceManager::ResetForTests();
}

}  // namespace

}  // namespace Tunemoor
