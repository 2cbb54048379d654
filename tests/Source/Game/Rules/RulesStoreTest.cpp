#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "engine/core/Warning.h"
#include "tests/Source/Game/FakeStore.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

namespace {

using GameTesting::FakeStoreItem;
using GameTesting::ScopedStoreServices;
using RulesTesting::RulesFixture;

struct ItemReplies {
    struct Reply {
        int32_t result;
        int errorFlag;
        std::string text;
    };
    void OnReply(const ScriptReply& reply, int32_t result) {
        replies.push_back({result, reply.errorFlag, reply.text});
    }
    LocalScriptServer::ItemReplyDelegate Delegate() {
        return LocalScriptServer::ItemReplyDelegate(this, &ItemReplies::OnReply);
    }
    std::vector<Reply> replies;
};

class RecordingModel : public RulesTesting::NullModelLink {
public:
    void PollEnergy() override { ++polls; }
    void RefreshRoster() override { ++rosters; }
    void RequestContentLists() override { ++lists; }
    void ReportRestoredPurchases(int32_t count) override { restored.push_back(count); }
    int polls = 0, rosters = 0, lists = 0;
    std::vector<int32_t> restored;
};

class RulesStoreTest : public ::testing::Test {
protected:
    RulesStoreTest() {
        StoreCatalogue::ResetForTests();
        RulesServices s = f.server->GetServices();
        s.model = &model;
        f.server->SetServices(s);
        f.server->Initialise();
        server.SetStat("cash", 1000000);
    }
    ~RulesStoreTest() override { StoreCatalogue::ResetForTests(); }

    int32_t Stat(const char* name) { return server.GetStat(name); }
    void Buy(const char* name) { server.PurchaseItem(name, replies.Delegate()); }
    // A store-service item paid on the platform, granting `add` of `attr`.
    FakeStoreItem* PlatformItem(const char* id, const char* attr, int add) {
        std::string meta =
            std::string(R"({"modifiers":[{"attr":")") + attr + R"(","add":)" + std::to_string(add) + "}]}";
        return services.store.Add(new FakeStoreItem(id, meta, 0, Gantry::StoreItem::kRealMoney));
    }

    // Declared first: the back end listens to these services and goes first.
    ScopedStoreServices services;
    RecordingModel model;
    RulesFixture f;
    LocalScriptServer& server = *f.server;
    ItemReplies replies;
};

TEST_F(RulesStoreTest, EveryItemIsChargedOnceAndOwnedSkinsAreEquippedFree) {
    Buy("the_leaker");  // spa level 1, 500
    ASSERT_EQ(replies.replies.size(), 1u);
    EXPECT_EQ(replies.replies[0].result, 1);
    EXPECT_EQ(replies.replies[0].errorFlag, 0);
    EXPECT_EQ(Stat("cash"), 999500);
    EXPECT_EQ(Stat("recspalevel"), 1);
    EXPECT_EQ(Stat("cash_spent"), 500);
    // Bought twice, charged once; the second grant still applies the item.
    server.SetStat("recspalevel", 0);
    Buy("the_leaker");
    EXPECT_EQ(Stat("cash"), 999500);
    EXPECT_EQ(Stat("recspalevel"), 1);
    EXPECT_EQ(replies.replies.back().result, 1);

    Buy("astroblaster");  // guitar skin 2, 10,000
    EXPECT_EQ(Stat("cash"), 989500);
    EXPECT_EQ(Stat("guitar_skin"), 2);
    EXPECT_EQ(Stat("ac_instrument"), 1);
    EXPECT_EQ(server.GetPlayer().purchases.count("astroblaster"), 1u);
    Buy("guitar1");  // the starting skin: owned, selecting it costs nothing
    Buy("astroblaster");
    EXPECT_EQ(Stat("cash"), 989500);
    EXPECT_EQ(Stat("guitar_skin"), 2);
    EXPECT_EQ(replies.replies.back().result, 1);
    EXPECT_FALSE(f.store.saves.empty());
}

// An unknown item is answered with an empty document and result 0 and
// changes nothing.
TEST_F(RulesStoreTest, UnknownItemsBuyNothing) {
    server.SetStat("cash", 400);
    for (const char* name : {"no_such_item", "", static_cast<const char*>(nullptr)}) {
        const std::string what = name ? name : "(null)";
        replies.replies.clear();
        server.PurchaseItem(name, replies.Delegate());
        ASSERT_EQ(replies.replies.size(), 1u) << what;
        EXPECT_EQ(replies.replies[0].result, 0) << what;
        EXPECT_EQ(replies.replies[0].errorFlag, 0) << what;
        EXPECT_EQ(replies.replies[0].text, "") << what;
    }
    EXPECT_EQ(Stat("cash"), 400);
    // Granting an item nobody sells buys nothing either.
    replies.replies.clear();
    server.GrantItem("no_such_item", 1, replies.Delegate());
    ASSERT_EQ(replies.replies.size(), 1u);
    EXPECT_EQ(replies.replies[0].result, 0);
    EXPECT_EQ(replies.replies[0].errorFlag, 0);
    EXPECT_TRUE(f.store.saves.empty());
    server.PurchaseItem("the_leaker", LocalScriptServer::ItemReplyDelegate());  // no delegate: no crash
}

// The price is charged whatever the cash: the store screens check it before
// they buy.
TEST_F(RulesStoreTest, ItemsAreChargedWhateverTheCash) {
    server.SetStat("cash", 400);
    Buy("astroblaster");  // guitar skin 2, 10,000
    ASSERT_EQ(replies.replies.size(), 1u);
    EXPECT_EQ(replies.replies[0].result, 1);
    EXPECT_EQ(replies.replies[0].errorFlag, 0);
    EXPECT_EQ(replies.replies[0].text,
              "<reply><scripts><run status=\"ok\"><result></result></run></scripts></reply>");
    EXPECT_EQ(Stat("cash"), -9600);
    EXPECT_EQ(Stat("cash_spent"), 10000);
    EXPECT_EQ(Stat("guitar_skin"), 2);
    EXPECT_EQ(server.GetPlayer().purchases.count("astroblaster"), 1u);
    EXPECT_EQ(f.store.saves.size(), 1u);
}

TEST_F(RulesStoreTest, GoldItemsAndAchievements) {
    for (const char* gold :
         {"gold_strike", "deep_gold", "golden_wheels", "golden_grand", "golden_primals", "hummingbird"})
        server.GetPlayer().purchases[gold] = 1;
    Buy("golden_horn");
    EXPECT_EQ(Stat("ac_gold"), 7);
    server.SetStat("cash", 2000000);
    Buy("orchard_blade_arcade");
    EXPECT_EQ(Stat("ac_orchard_blade"), 1);
    EXPECT_EQ(Stat("recgamelevel"), 3);
}

TEST_F(RulesStoreTest, PlatformPurchasesAreCreditedWhenThePlatformAnswers) {
    FakeStoreItem* drinks = PlatformItem("inap_drinks_01_sale", "energy_drinks", 10);
    FakeStoreItem* coins = PlatformItem("inap_coins_01", "cash", 5000);
    server.SetStat("inap_drinks_01_sale", 3600000);

    Buy("inap_drinks_01_sale");
    ItemReplies second;
    // Bought again while under way: handed on, and the latest reply is answered.
    server.PurchaseItem("inap_drinks_01_sale", second.Delegate());
    EXPECT_TRUE(second.replies.empty());
    Buy("inap_coins_01");

    drinks->Complete(Gantry::StoreItem::kPurchaseCompleted);
    ASSERT_EQ(second.replies.size(), 1u);
    EXPECT_EQ(second.replies[0].result, 1);
    EXPECT_TRUE(replies.replies.empty());
    EXPECT_EQ(Stat("energy_drinks"), 10);
    EXPECT_EQ(Stat("drinks_earned"), 0);        // bought, not earned
    EXPECT_EQ(Stat("inap_drinks_01_sale"), 0);  // the sale is used up
    EXPECT_EQ(Stat("cash"), 1000000);           // paid on the platform

    coins->Complete(5);  // the platform refused
    ASSERT_EQ(replies.replies.size(), 1u);
    EXPECT_EQ(replies.replies[0].result, 0);
    EXPECT_EQ(Stat("cash"), 1000000);
    EXPECT_EQ(server.GetPlayer().purchases.count("inap_coins_01"), 0u);
}

// A success is credited for a purchase this back end started, once: a
// second report, or one nobody asked for, grants nothing.
TEST_F(RulesStoreTest, OnlyAnAwaitedPurchaseIsCreditedAndOnlyOnce) {
    FakeStoreItem* coins = PlatformItem("inap_coins_01", "cash", 5000);
    server.PurchaseCompleted("inap_coins_01", true);
    EXPECT_EQ(Stat("cash"), 1000000);
    EXPECT_EQ(server.GetPlayer().purchases.count("inap_coins_01"), 0u);

    Buy("inap_coins_01");
    coins->Complete(Gantry::StoreItem::kPurchaseCompleted);
    EXPECT_EQ(Stat("cash"), 1005000);
    server.PurchaseCompleted("inap_coins_01", true);
    EXPECT_EQ(Stat("cash"), 1005000);
    ASSERT_EQ(replies.replies.size(), 1u);
    EXPECT_EQ(replies.replies[0].result, 1);
}

// An order is paid whether or not the item is already on its way; the
// list keeps one entry per item.
TEST_F(RulesStoreTest, ImportsArePaidAtEveryOrderAndListedOnce) {
    struct Replies {
        void On(const ScriptReply& r) { flags.push_back(r.errorFlag); }
        std::vector<int> flags;
    } r;
    ScriptReplyTarget target;
    target.delegate.AssignMethod(&r, &Replies::On);
    server.CompletePurchase("skyward_sprocket_arcade", target);
    server.CompletePurchase("skyward_sprocket_arcade", target);
    EXPECT_EQ(r.flags, (std::vector<int>{0, 0}));
    EXPECT_EQ(Stat("cash"), 500000);
    ASSERT_EQ(server.GetPlayer().imports.size(), 1u);
    EXPECT_EQ(server.GetPlayer().imports[0].item, "skyward_sprocket_arcade");
    EXPECT_EQ(server.GetPlayer().imports[0].countdown, 28800.0f);
    EXPECT_EQ(server.GetPlayer().imports[0].drinksHurry, 16);

    // Ordered whatever the cash; an item nobody sells is not ordered and
    // not answered.
    server.SetStat("cash", 100);
    server.CompletePurchase("jet_stream", target);
    server.CompletePurchase("nothing", target);
    EXPECT_EQ(r.flags, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Stat("cash"), 100 - 1500000);
    ASSERT_EQ(server.GetPlayer().imports.size(), 2u);
    EXPECT_EQ(server.GetPlayer().imports[1].item, "jet_stream");
}

// A delivered import is free only under the name it was ordered by: the
// catalogue finds the row whatever the case, but a name in other letters is
// neither the import that arrived nor the item already owned.
TEST_F(RulesStoreTest, OnlyTheOrderedNameOfADeliveredImportIsFree) {
    ScriptReplyTarget none;
    server.CompletePurchase("skyward_sprocket_arcade", none);  // 250,000
    ASSERT_NE(server.UpdateImports(28801.0f, false), nullptr);
    EXPECT_EQ(Stat("cash"), 750000);

    server.GrantItem("Skyward_Sprocket_Arcade", 1, replies.Delegate());
    EXPECT_EQ(Stat("cash"), 500000);
    EXPECT_EQ(server.GetPlayer().purchases.count("Skyward_Sprocket_Arcade"), 1u);
    EXPECT_EQ(server.GetPlayer().purchases.count("skyward_sprocket_arcade"), 0u);

    server.GrantItem("skyward_sprocket_arcade", 1, replies.Delegate());
    EXPECT_EQ(Stat("cash"), 500000);
    EXPECT_EQ(server.GetPlayer().purchases.count("skyward_sprocket_arcade"), 1u);
    ASSERT_EQ(replies.replies.size(), 2u);
    EXPECT_EQ(replies.replies[0].result, 1);
    EXPECT_EQ(replies.replies[1].result, 1);
}

// The catalogue finds a row whatever the case; a purchase and an order go on
// under the name they were asked for, so an import ordered in other letters
// is free when it arrives under those letters.
TEST_F(RulesStoreTest, AnItemAskedForInOtherLettersGoesOnUnderThatName) {
    Buy("The_Leaker");  // 500
    EXPECT_EQ(Stat("recspalevel"), 1);
    EXPECT_EQ(server.GetPlayer().purchases.count("The_Leaker"), 1u);
    EXPECT_EQ(server.GetPlayer().purchases.count("the_leaker"), 0u);

    ScriptReplyTarget none;
    server.CompletePurchase("Skyward_Sprocket_Arcade", none);  // 250,000
    ASSERT_EQ(server.GetPlayer().imports.size(), 1u);
    EXPECT_EQ(server.GetPlayer().imports[0].item, "Skyward_Sprocket_Arcade");
    ASSERT_NE(server.UpdateImports(28801.0f, false), nullptr);
    server.GrantItem("Skyward_Sprocket_Arcade", 1, replies.Delegate());
    EXPECT_EQ(Stat("cash"), 1000000 - 500 - 250000);
    EXPECT_EQ(server.GetPlayer().purchases.count("Skyward_Sprocket_Arcade"), 1u);
}

// The delivery the back end took from the import list stays the same entry
// when an order makes the list grow and move.
TEST_F(RulesStoreTest, AnOrderThatMovesTheImportListKeepsTheDelivery) {
    ScriptReplyTarget none;
    std::vector<ImportEntry>& imports = server.GetPlayer().imports;
    server.CompletePurchase("skyward_sprocket_arcade", none);
    ASSERT_NE(server.UpdateImports(28801.0f, false), nullptr);
    bool moved = false;
    // Orders, then direct additions of the player state (one already listed
    // adds nothing).
    for (const char* item : {"jet_stream", "the_leaker", "skyward_sprocket_arcade"}) {
        const ImportEntry* was = imports.data();
        server.CompletePurchase(item, none);
        moved = moved || imports.data() != was;
        ASSERT_EQ(server.GetFinishedImport(), &imports[0]) << item;
    }
    const std::pair<const char*, int> additions[] = {
        {"golden_horn", 1}, {"deep_gold", 1}, {"skyward_sprocket_arcade", 0}};
    for (const auto& [item, added] : additions) {
        const ImportEntry* was = imports.data();
        EXPECT_EQ(server.GetPlayer().AddImport(ImportEntry(item, 5, 0)), added) << item;
        moved = moved || imports.data() != was;
        ASSERT_EQ(server.GetFinishedImport(), &imports[0]) << item;
    }
    EXPECT_TRUE(moved) << "the list never moved";
    ASSERT_EQ(imports.size(), 5u);
    // Granting the delivery reads it: free.
    const int32_t cash = Stat("cash");
    server.GrantItem("skyward_sprocket_arcade", 1, replies.Delegate());
    EXPECT_EQ(Stat("cash"), cash);
}

// The listing adds the statistics it reads and the player lacks, as 0.
TEST_F(RulesStoreTest, InventoryListsTheCatalogueAddingMissingStatistics) {
    struct Seen {
        void On(const std::vector<StoreListing>& items, LocalScriptServer* s, int32_t r) {
            count = items.size();
            sender = s;
            result = r;
        }
        size_t count = 0;
        LocalScriptServer* sender = nullptr;
        int32_t result = -1;
    } seen;
    server.GetPlayer().stats.erase("guitar_skin");
    const size_t stats = server.GetPlayer().stats.size();
    server.GetInventory(LocalScriptServer::InventoryDelegate(&seen, &Seen::On));
    EXPECT_GT(seen.count, 0u);
    EXPECT_EQ(seen.sender, &server);
    EXPECT_EQ(seen.result, 0);
    EXPECT_GT(server.GetPlayer().stats.size(), stats);
    EXPECT_EQ(server.GetPlayer().stats.at("guitar_skin"), 0);
    server.GetInventory(LocalScriptServer::InventoryDelegate());
}

// The script applies what the screens ask; they check the balance first.
TEST_F(RulesStoreTest, IncrementStatAppliesACurrencyChangeEvenBelowZero) {
    server.SetStat("energy_drinks", 2);
    EXPECT_EQ(f.Run("increment_stat", R"({"stat":"energy_drinks","delta":-3})").status, "ok");
    EXPECT_EQ(Stat("energy_drinks"), -1);
    EXPECT_EQ(f.Run("increment_stat", R"({"stat":"cash","delta":-2147483648})").status, "ok");
    EXPECT_EQ(Stat("cash"), 1000000 - 2147483647 - 1);
}

// ---------------------------------------------------------------------------
// Character packs

TEST_F(RulesStoreTest, BoughtPacksAreCreditedFromTheInventoryOnce) {
    FakeStoreItem* pack = services.store.Add(new FakeStoreItem("inap_char_monsters", "{}", 1, 2));
    Buy("inap_char_monsters");
    pack->Complete(Gantry::StoreItem::kPurchaseCompleted);
    ASSERT_EQ(replies.replies.size(), 1u);
    EXPECT_EQ(replies.replies[0].result, 1);
    // Recorded only once the pack is applied.
    EXPECT_EQ(server.GetPlayer().purchases.count("inap_char_monsters"), 0u);
    EXPECT_EQ(server.GetPlayer().band.size(), 0u);

    services.inventory.quantities["inap_char_monsters"] = 1;
    services.inventory.quantities["inap_char_critters"] = 1;  // not bought here: left alone
    services.inventory.NotifyChanged();
    server.Update(0.0f);
    EXPECT_TRUE(server.HasPurchaseKey("inap_char_monsters"));
    EXPECT_FALSE(server.HasPurchaseKey("inap_char_critters"));
    EXPECT_EQ(server.GetPlayer().band.size(), 6u);
    EXPECT_EQ(server.GetPlayer().band[0]->name, "Funky Funkenstein");
    EXPECT_EQ(Stat("basement"), 1);
    EXPECT_EQ(Stat("new_characters_added"), 1);
    EXPECT_EQ(Stat("unlock_lyrics_scaring"), 1);
    EXPECT_EQ(Stat("unlock_travel_to_the_future"), 1);
    EXPECT_EQ(model.polls, 1);
    EXPECT_EQ(model.rosters, 1);
    EXPECT_EQ(model.lists, 1);
    EXPECT_TRUE(model.restored.empty());
    EXPECT_EQ(server.GetGoalTotal(), 186);
    ASSERT_FALSE(f.store.saves.empty());
    EXPECT_EQ(f.store.saves.back().first, 0);  // the credit saves unforced

    services.inventory.NotifyChanged();  // an ordinary refresh credits nothing
    server.Update(0.0f);
    EXPECT_EQ(server.GetPlayer().band.size() + server.GetPlayer().vipLounge.size(), 6u);
}

TEST_F(RulesStoreTest, RestoreCreditsEveryOwnedPackAndReportsTheCount) {
    services.inventory.quantities["INAP_CHAR_MONSTERS"] = 1;  // the prefix is case-sensitive
    services.inventory.quantities["inap_char_critters"] = 1;
    services.inventory.quantities["inap_char_unknown"] = 1;
    server.RequestCharacterPackUnlock();
    server.Update(0.0f);
    EXPECT_TRUE(server.HasPurchaseKey("inap_char_critters"));
    EXPECT_FALSE(server.HasPurchaseKey("inap_char_monsters"));
    EXPECT_EQ(model.restored, (std::vector<int32_t>{1}));
    EXPECT_EQ(Stat("unlock_phd_in_awesomeness"), 1);
    std::set<std::string> keys;
    server.GetPurchasedItems(keys);
    EXPECT_EQ(keys.count("inap_char_critters"), 1u);
    EXPECT_EQ(keys.size(), server.GetPlayer().purchases.size());

    services.inventory.quantities["inap_char_critters"] = 0;
    services.inventory.quantities["inap_char_monsters"] = 1;
    server.RequestCharacterPackUnlock();
    server.Update(0.0f);
    EXPECT_EQ(model.restored, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(server.GetGoalTotal(), 204);
    EXPECT_EQ(server.CountOwnedCharacterPacks(), 2);
}

TEST_F(RulesStoreTest, APackFillsTheBandThenTheFrontOfTheLounge) {
    for (const char* name : {"Zeke Zodiac", "Con Kwest", "Cass Single", "Kiki Steelcap"})
        server.GetPlayer().band.push_back(NewMusicianRecord(name));
    const CharacterPack& critters = GetCharacterPackTable()[1];
    EXPECT_EQ(server.ApplyUnlockIfOwned(critters), 1);
    const auto& band = server.GetPlayer().band;
    const auto& lounge = server.GetPlayer().vipLounge;
    ASSERT_EQ(band.size(), 6u);
    EXPECT_EQ(band[4]->name, critters.musicians[0]);
    EXPECT_EQ(band[5]->name, critters.musicians[1]);
    ASSERT_EQ(lounge.size(), 4u);
    EXPECT_EQ(lounge[0]->name, critters.musicians[5]);
    EXPECT_EQ(lounge[3]->name, critters.musicians[2]);
    EXPECT_NE(server.GetPlayer().challengeSlots[2], nullptr);

    server.GetPlayer().purchases[critters.statistic] = 1;
    EXPECT_EQ(server.ApplyUnlockIfOwned(critters), 0);
    EXPECT_EQ(lounge.size(), 4u);
}

TEST_F(RulesStoreTest, WithoutAUserAPendingRestoreWaits) {
    Gantry::ServiceManager::ResetForTests();
    ScopedStoreServices noUser(false);
    noUser.inventory.quantities["inap_char_critters"] = 1;
    server.RequestCharacterPackUnlock();
    server.Update(0.0f);
    EXPECT_FALSE(server.HasPurchaseKey("inap_char_critters"));
    EXPECT_TRUE(model.restored.empty());
}

// ---------------------------------------------------------------------------
// Gift codes

// No reply, ever; the code goes to the gift-code service as it came, the
// state is saved once it is handed over, and every update polls the service.
TEST_F(RulesStoreTest, GiftCodesGoToTheServiceWithoutReplyAndSaveOnSending) {
    struct Case {
        const char* args;
        const char* code;
    } cases[] = {
        {R"({"id":"AB 1&x=y"})", "AB 1&x=y"},
        {R"({"id":""})", ""},
        {R"({"id":7})", "7"},
    };
    for (const Case& c : cases) {
        const size_t saves = f.store.saves.size();
        const size_t sent = f.giftCodes.codes.size();
        RulesFixture::Result r = f.Run("use_gift_code", c.args);
        EXPECT_TRUE(r.handled) << c.args;
        EXPECT_EQ(r.replies, 0) << c.args;
        EXPECT_EQ(f.store.saves.size(), saves + 1) << c.args;
        ASSERT_EQ(f.giftCodes.codes.size(), sent + 1) << c.args;
        EXPECT_EQ(f.giftCodes.codes.back(), c.code) << c.args;
    }
    const int polls = f.giftCodes.polls;
    server.Update(0.0f);
    EXPECT_EQ(f.giftCodes.polls, polls + 1);
}

// With no gift-code service the code is refused aloud, not dropped silently;
// the state is still saved and nothing answers.
TEST_F(RulesStoreTest, WithoutAGiftCodeServiceTheCodeIsRefusedWithAnError) {
    RulesServices s = server.GetServices();
    s.giftCodes = nullptr;
    server.SetServices(s);
    static std::string printed;
    printed.clear();
    Gantry::DebugSink previous = Gantry::SetWarningSink([](const char* text) { printed += text; });
    RulesFixture::Result r = f.Run("use_gift_code", R"({"id":"CODE"})");
    server.Update(0.0f);
    Gantry::SetWarningSink(previous);
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.replies, 0);
    EXPECT_NE(printed.find("error: no gift-code service"), std::string::npos) << printed;
    EXPECT_EQ(f.store.saves.size(), 1u);
    EXPECT_TRUE(f.giftCodes.codes.empty());
}

}  // namespace

}  // namespace Tunemoor
