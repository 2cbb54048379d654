// The store over a formed band and the real back end: navigation between the
// category buttons and lists, the store tutorial, the list's order and row
// states, purchases through the purchase stand-in, and timed imports.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModelSaveHost.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "Source/Game/Scene/StudioRoomModel.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Store/Shop.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentRecyclingList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/FakeStore.h"
#include "tests/Source/Game/Scene/StudioSceneParts.h"
#include "tests/Source/Game/Screens/Common/HubFixture.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kStoreRoot = ".Shop";
constexpr const char* kClipper = ".Shop.CenterAnchor.FloatingContainer.Clipper";
constexpr const char* kStoreBack = ".Shop.CenterAnchor.FloatingContainer.HeaderArea.BackButton";
constexpr const char* kRows = ".Shop.CenterAnchor.FloatingContainer.Clipper.ItemListArea.ItemListRecycling";
constexpr const char* kPopup = ".Import.CenterAnchor.ShopPopup";
constexpr const char* kTitle = ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.TitleLabel";
constexpr const char* kItemName = ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.ItemName";
constexpr const char* kStoreConfirm = ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.ConfirmButton";
constexpr const char* kErrorDialog = ".Import@IAPErrorDialog";

bool InputOn(Gantry::Component* c) {
    auto* p = c != nullptr ? c->FindProperty<bool>("inputEnabled") : nullptr;
    return p != nullptr && p->GetValue();
}

std::string Row(int index, const char* part = "") {
    return std::string(kRows) + "@" + std::to_string(index) + part;
}

class StoreTest : public HubWithBand {
protected:
    StoreTest() : HubWithBand(13) {}
    void SetUp() override {
        HubWithBand::SetUp();
        if (HasFatalFailure()) return;
        shop = dynamic_cast<Shop*>(hub->GetChild(HubChild::Shop));
        ASSERT_NE(shop, nullptr);
    }
    void TearDown() override {
        if (shop != nullptr && shop->IsStoreOpen()) {
            shop->Close();
            StepFrames(60);
        }
        HubWithBand::TearDown();
    }
    // Steps until the condition holds; false at the step cap.
    template <typename Condition>
    bool StepUntil(Condition condition) {
        for (int i = 0; i < kStepCap; ++i) {
            if (condition()) return true;
            Frames(1);
        }
        return condition();
    }
    bool ListShown() {
        return StepUntil([&] { return shop->GetViewMode() == 1 && InputOn(Find(kStoreRoot)); });
    }
    bool ButtonsShown() {
        return StepUntil([&] { return shop->GetViewMode() == 0 && InputOn(Find(kStoreRoot)); });
    }
    bool OpenOn(const char* category) {
        hub->OpenShop(category, "", nullptr);
        return ListShown();
    }
    bool OpenOnButtons() {
        hub->PushChild(shop);
        return StepUntil([&] { return !IsPlaying(kStoreRoot, "slideIn") && InputOn(Find(kStoreRoot)); });
    }
    void GiveCash(int32_t cash) {
        server->SetStat("cash", cash);
        model->ApplyPendingRewards();
    }
    // The shown row of the first item the test picks; -1 when none shows.
    template <typename Pick>
    int RowWhere(Pick pick) {
        for (size_t i = 0; i < shop->GetShownItems().size(); ++i)
            if (pick(*shop->GetShownItems()[i])) return static_cast<int>(i);
        return -1;
    }
    // Presses a Buy button and confirms the announcement once it has shown;
    // false (and a failure) when a step never came.
    bool BuyWith(const std::string& buyButton) {
        return Press(buyButton) &&
               StepUntil([&] { return IsEnabled(kPopup) && !IsPlaying(kPopup, "reveal"); }) &&
               Press(kStoreConfirm) && StepUntil([&] { return !IsEnabled(kPopup); });
    }
    void GiveDrinks(int32_t drinks) {
        server->SetStat("energy_drinks", drinks);
        hub->GetCounters().OnCountersChanged(kCounterMaskAll, false);
    }

    Shop* shop = nullptr;
};

// ---------------------------------------------------------------------------
// Navigation

TEST_F(StoreTest, OpenedOnACategoryShowsItsListBackGoesToTheButtonsAndAgainCloses) {
    ASSERT_TRUE(OpenOn("drink"));
    EXPECT_EQ(shop->GetCategory(), "drink");
    EXPECT_TRUE(IsPlaying(kStoreRoot, "slideIn") || InputOn(Find(kStoreRoot)));

    ASSERT_TRUE(Press(kStoreBack));
    ASSERT_TRUE(ButtonsShown());
    EXPECT_TRUE(shop->IsStoreOpen());
    EXPECT_TRUE(shop->GetCategory().empty());

    ASSERT_TRUE(Press(".Shop.CenterAnchor.FloatingContainer.HeaderArea.ExitButton"));
    EXPECT_TRUE(StepUntilClosed(shop));
    Frames(2);
    EXPECT_FALSE(shop->IsStoreOpen());
    EXPECT_EQ(shop->CountLiveEntries(), 0u);
}

TEST_F(StoreTest, VisitingTheEightCategoriesCountsEachOnce) {
    ASSERT_TRUE(OpenOnButtons());
    const char* const buttons[] = {"ButtonSkins",  "ButtonUpgrades",  "ButtonSpecial",
                                   "ButtonDrinks", "ButtonCoinsInsp", "ButtonGear",
                                   "ButtonMusos",  "ButtonPowerups",  "ButtonSkins"};
    const char* const keys[] = {"allSkins", "furniture",  "inspirado", "drink",   "coin",
                                "upgrade",  "characters", "solo",      "allSkins"};
    GiveCash(20000);
    int visited = 0;
    for (const char* button : buttons) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(Press(std::string(kClipper) + "." + button));
        ASSERT_TRUE(ListShown());
        EXPECT_EQ(shop->GetCategory(), keys[visited]);
        // Every visit shows its rows inside the list's window, whatever list
        // Back slid away before: the first row's buy button takes a press.
        if (!shop->GetShownItems().empty()) {
            const Gantry::UIRect window = Find(kClipper)->GetWorldBounds();
            const Gantry::UIRect row = Find(Row(0))->GetWorldBounds();
            EXPECT_TRUE(row.y0 >= window.y0 && row.y1 <= window.y1)
                << "the first row lies at " << row.y0 << ".." << row.y1 << ", the list's window " << window.y0
                << ".." << window.y1;
        }
        if (std::string_view(keys[visited]) == "furniture") {
            const int spa = RowWhere([](const ShopItem& item) { return item.name == "the_leaker"; });
            ASSERT_GE(spa, 0);
            EXPECT_TRUE(BuyWith(Row(spa, "@BuyButton")));
            EXPECT_EQ(server->GetStat("cash"), 19500);
        }
        ++visited;
        EXPECT_EQ(server->GetStat("ac_shop_categories"), std::min(visited, 8));
        ASSERT_TRUE(Press(kStoreBack));
        ASSERT_TRUE(ButtonsShown());
    }
}

TEST_F(StoreTest, StoreTutorialExpandsTheFirstItemAndClosingMovesTheTutorialOn) {
    Listen("StoreOpen");
    Listen("StoreUpgradesOpen");
    Listen("StoreLeakerPurchased");
    server->SetStat("tutorial", 8);
    GiveCash(1000);
    ASSERT_TRUE(OpenOnButtons());
    EXPECT_EQ(CountPosted("StoreOpen"), 1);
    ASSERT_TRUE(Press(std::string(kClipper) + ".ButtonUpgrades"));
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(CountPosted("StoreUpgradesOpen"), 1);
    EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), 1);
    Gantry::UIManager::GetInstance().SetModalLayer(-1);
    EXPECT_NE(Find(Row(0, "@BuyButtonTutorialTarget")), nullptr);
    auto* first = dynamic_cast<ComponentVEKListItem*>(Find(Row(0)));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsExpanded());
    ASSERT_EQ(shop->GetShownItems().size() > 0, true);
    EXPECT_EQ(shop->GetShownItems()[0]->name, "the_leaker");

    ASSERT_TRUE(BuyWith(Row(0, "@BuyButtonTutorialTarget")));
    EXPECT_EQ(model->GetStat("recspalevel"), 1);
    shop->Close();
    EXPECT_EQ(CountPosted("StoreLeakerPurchased"), 1);
    EXPECT_EQ(model->GetStat("tutorial"), 9);
    EXPECT_TRUE(StepUntilClosed(shop));
}

// The tutorial's pointer is for the spa: another list opened first gets no
// expanded item and no pointer, and a store left without the spa keeps the
// tutorial at its store step (the steps after it send a musician into the
// spa). The furniture then still gets the pointer on the next visit.
TEST_F(StoreTest, StoreTutorialWaitsForTheSpaWhateverListOpensFirst) {
    Listen("StoreUpgradesOpen");
    Listen("StoreLeakerPurchased");
    server->SetStat("tutorial", 8);
    GiveCash(100000);
    for (const char* button : {"ButtonGear", "ButtonDrinks"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(OpenOnButtons());
        ASSERT_TRUE(Press(std::string(kClipper) + "." + button));
        ASSERT_TRUE(ListShown());
        EXPECT_EQ(CountPosted("StoreUpgradesOpen"), 0);
        EXPECT_EQ(Find(Row(0, "@BuyButtonTutorialTarget")), nullptr);
        auto* first = dynamic_cast<ComponentVEKListItem*>(Find(Row(0)));
        EXPECT_TRUE(first == nullptr || !first->IsExpanded());
        // Back during the tutorial closes the store at once.
        ASSERT_TRUE(Press(kStoreBack));
        ASSERT_TRUE(StepUntilClosed(shop));
        Frames(2);
        EXPECT_EQ(CountPosted("StoreLeakerPurchased"), 0);
        EXPECT_EQ(model->GetStat("tutorial"), 8);
    }
    // Leaving from the category buttons keeps the step as well.
    ASSERT_TRUE(OpenOnButtons());
    ASSERT_TRUE(Press(".Shop.CenterAnchor.FloatingContainer.HeaderArea.ExitButton"));
    ASSERT_TRUE(StepUntilClosed(shop));
    Frames(2);
    EXPECT_EQ(model->GetStat("tutorial"), 8);

    ASSERT_TRUE(OpenOnButtons());
    ASSERT_TRUE(Press(std::string(kClipper) + ".ButtonUpgrades"));
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(CountPosted("StoreUpgradesOpen"), 1);
    Gantry::UIManager::GetInstance().SetModalLayer(-1);
    ASSERT_EQ(shop->GetShownItems().at(0)->name, "the_leaker");
    ASSERT_TRUE(BuyWith(Row(0, "@BuyButtonTutorialTarget")));
    shop->Close();
    EXPECT_EQ(CountPosted("StoreLeakerPurchased"), 1);
    EXPECT_EQ(model->GetStat("tutorial"), 9);
    EXPECT_TRUE(StepUntilClosed(shop));
}

TEST_F(StoreTest, OverAnotherScreenTheStoreSlidesWithTheSecondPair) {
    UIController* other = hub->GetChild(HubChild::BandManager);
    hub->PushChild(other);
    shop->SetKeepParent(true);
    other->PushChild(shop);
    Frames(1);
    EXPECT_TRUE(IsPlaying(kStoreRoot, "slideIn2"));
    ASSERT_TRUE(StepUntil([&] { return InputOn(Find(kStoreRoot)); }));
    shop->Close();
    Frames(1);
    EXPECT_TRUE(IsPlaying(kStoreRoot, "slideOut2"));
    EXPECT_TRUE(StepUntilClosed(shop));
    Frames(2);
    EXPECT_TRUE(other->IsOpen());
    EXPECT_FALSE(shop->KeepsParentShown());
}

// Over the hub the hub's spotlights come in with the store and go with it.
TEST_F(StoreTest, OverTheHubTheSpotlightsSlideInAndOutWithTheStore) {
    constexpr const char* kLights = ".PlayerAttributes.Spotlights.SpotlightsLocator";
    hub->PushChild(shop);
    Frames(1);
    EXPECT_TRUE(IsPlaying(kStoreRoot, "slideIn"));
    EXPECT_TRUE(IsPlaying(kLights, "slideInLights"));
    ASSERT_TRUE(StepUntil([&] { return InputOn(Find(kStoreRoot)); }));
    ASSERT_TRUE(StepUntilAnimationEnded(kLights, "slideInLights"));
    shop->Close();
    Frames(1);
    EXPECT_TRUE(IsPlaying(kLights, "slideOutLights"));
    EXPECT_FALSE(hub->GetHud().IsMenuSliderOpen());
    EXPECT_TRUE(StepUntilClosed(shop));
}

// The challenge screen comes back on a musician free to solo.
TEST_F(StoreTest, ClosingAStoreOpenedFromTheChallengeScreenOpensThatScreenAgain) {
    MusicianHandle* guitarist = model->GetBand().at(1);
    guitarist->stateCode = kRoleGuitar;
    shop->SetReopenParent(true);
    ASSERT_TRUE(OpenOn("drink"));
    shop->Close();
    ASSERT_TRUE(StepUntilClosed(shop));
    Frames(2);
    auto* challenge = dynamic_cast<ChallengeScreen*>(hub->GetChild(HubChild::Challenge));
    ASSERT_NE(challenge, nullptr);
    EXPECT_TRUE(hub->IsChildOpenOrQueued(challenge));
    EXPECT_EQ(challenge->GetMusician(), guitarist);
    EXPECT_FALSE(shop->WantsParentReopened());
}

// ---------------------------------------------------------------------------
// The list

TEST(StoreOrder, CategoryThenStatisticGroupThenPriceThenLabel) {
    auto item = [](const char* category, const char* stat, int32_t price, const char* label) {
        ShopItem i;
        i.categoryKey = category;
        i.statName = stat;
        i.price = price;
        i.sortLabel = label;
        return i;
    };
    struct Case {
        ShopItem a, b;
        bool aFirst;
    } cases[] = {
        {item("allSkins", "", 9, "z"), item("upgrade", "", 1, "a"), true},
        {item("upgrade", "bass_power", 1, "a"), item("upgrade", "guitar_power", 9, "z"), false},
        {item("upgrade", "guitar_power", 500, "a"), item("upgrade", "guitar_power", 100, "z"), false},
        {item("upgrade", "guitar_power", 100, "b"), item("upgrade", "guitar_power", 100, "a"), false},
        {item("solo", "not_listed", 1, "a"), item("solo", "polish_solo", 9, "z"), false},
        {item("solo", "polish_solo", 9, "z"), item("solo", "not_listed", 1, "a"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.statName + " / " + c.b.statName);
        EXPECT_EQ(Shop::SortsBefore(c.a, c.b), c.aFirst);
        EXPECT_EQ(Shop::SortsBefore(c.b, c.a), !c.aFirst);
    }
}

// An item whose picture no sheet holds is announced without one: the
// announcement does not show the last item bought.
TEST_F(StoreTest, AnAnnouncementShowsNoPictureLeftFromTheLastPurchase) {
    constexpr const char* kIcon = ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.IconGeneric.IconForeground";
    GiveCash(1000000);
    ASSERT_TRUE(OpenOn("furniture"));
    const int spa = RowWhere([](const ShopItem& item) { return item.name == "the_leaker"; });
    ASSERT_GE(spa, 0);
    ASSERT_TRUE(BuyWith(Row(spa, "@BuyButton")));
    ASSERT_TRUE(Press(kStoreBack));
    ASSERT_TRUE(ButtonsShown());

    // The microphones' tab: a short list, every row in the list's window.
    ASSERT_TRUE(Press(std::string(kClipper) + ".ButtonSkins"));
    ASSERT_TRUE(ListShown());
    ASSERT_TRUE(Press(".Shop@Tab_5"));
    ASSERT_TRUE(ListShown());
    const int skin = RowWhere([](const ShopItem& item) {
        return !item.owned && !item.inApp &&
               !Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame((item.iconName + ".png").c_str());
    });
    ASSERT_GE(skin, 0) << "no microphone on sale lacks its picture";
    ASSERT_TRUE(Press(Row(skin, "@BuyButton")));
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kPopup) && !IsPlaying(kPopup, "reveal"); }));
    EXPECT_FALSE(IsEnabled(kIcon)) << "the announcement shows a picture of another item";
}

// Rows are pooled and handed to the next list: a row that showed a
// furniture picture and now shows a skin without one shows no picture, and
// every row with a picture shows its own item's.
TEST_F(StoreTest, AReusedRowShowsItsOwnItemsPictureOrNone) {
    // Pictures for the furniture and for one skin, each at its own place on the page.
    Gantry::SmartPtr<Gantry::Texture> page(new SizedTexture());
    int placed = 0;
    for (const char* name : {"the_leaker", "bubbletron_5000", "jet_stream", "arcade_machine",
                             "skyward_sprocket_arcade", "orchard_blade_arcade", "guitar1"}) {
        const std::string frameName = std::string(name) + ".png";
        AddSizedFrame(page.Get(), frameName, 96, 96);
        Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(frameName.c_str())->texCoords[0] =
            0.1f * ++placed;
    }
    ASSERT_TRUE(OpenOn("furniture"));
    std::set<Gantry::Component*> pictured;
    for (ShopItem* item : shop->GetShownItems())
        if (Gantry::Component* entry = shop->FindEntry(item->name))
            if (entry->FindComponent("@IconForeground")->IsEnabled()) pictured.insert(entry);
    ASSERT_FALSE(pictured.empty()) << "no furniture row shows a picture";
    ASSERT_TRUE(Press(kStoreBack));
    ASSERT_TRUE(ButtonsShown());
    ASSERT_TRUE(Press(std::string(kClipper) + ".ButtonSkins"));
    ASSERT_TRUE(ListShown());

    int reusedWithoutPicture = 0;
    for (ShopItem* item : shop->GetShownItems()) {
        Gantry::Component* entry = shop->FindEntry(item->name);
        if (entry == nullptr) continue;
        SCOPED_TRACE(item->name);
        auto* icon = dynamic_cast<Gantry::ComponentVisual*>(entry->FindComponent("@IconForeground"));
        ASSERT_NE(icon, nullptr);
        Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame((item->iconName + ".png").c_str());
        if (!frame) {
            EXPECT_FALSE(icon->IsEnabled()) << "a row shows a picture its item does not have";
            reusedWithoutPicture += pictured.count(entry) != 0 ? 1 : 0;
            continue;
        }
        EXPECT_TRUE(icon->IsEnabled());
        auto* shown = icon->FindProperty<Gantry::Vector2>("texCoordPos");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetValue().x, frame->texCoords[0]);
        EXPECT_EQ(shown->GetValue().y, frame->texCoords[1]);
    }
    EXPECT_GT(reusedWithoutPicture, 0)
        << "no row of the furniture list came back for a skin without a picture";
    Gantry::SpriteFrameCache::GetInstance().Clear();
}

TEST_F(StoreTest, ApplyItemStateShowsWhatTheItemAllows) {
    GiveCash(100000);
    ASSERT_TRUE(OpenOn("allSkins"));
    Gantry::Component* entry = Find(Row(0));
    ASSERT_NE(entry, nullptr);
    server->SetStat("guitar_skin", 3);
    struct Case {
        const char* what;
        bool owned, unique, inApp;
        int32_t price, cash, statValue;
        bool buy, equip, getCoins, equipped, price_;
    } cases[] = {
        {"affordable", false, true, false, 500, 1000, 7, true, false, false, false, true},
        {"too dear", false, true, false, 5000, 1000, 7, false, false, true, false, true},
        {"owned, not in use", true, true, false, 500, 1000, 7, false, true, false, false, false},
        {"owned and in use", true, true, false, 500, 1000, 3, false, false, false, true, false},
        {"in-app, no cash", false, false, true, 5000, 0, 7, true, false, false, false, true},
        {"owned, not unique", true, false, false, 500, 1000, 7, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShopItem item;
        item.name = "test_item";
        item.owned = c.owned;
        item.unique = c.unique;
        item.inApp = c.inApp;
        item.price = c.price;
        item.statName = "guitar_skin";
        item.statValue = c.statValue;
        shop->ApplyItemState(&item, c.cash, entry);
        EXPECT_EQ(entry->FindComponent("@BuyButton")->IsEnabled(), c.buy);
        EXPECT_EQ(entry->FindComponent("@EquipButton")->IsEnabled(), c.equip);
        EXPECT_EQ(entry->FindComponent("@GetCoinButton")->IsEnabled(), c.getCoins);
        EXPECT_EQ(entry->FindComponent("@EquippedLabel")->IsEnabled(), c.equipped);
        EXPECT_EQ(entry->FindComponent("@ItemPrice")->IsEnabled(), c.price_);
    }
    shop->ApplyItemState(nullptr, 0, entry);  // nothing to show: no crash
}

// A change reaches the first ten live rows; a row further down keeps its
// state until it is laid out again.
TEST_F(StoreTest, RefreshingStatesReachesTheFirstTenRows) {
    GiveCash(10000000);
    hub->OpenShop("allSkins", "", nullptr);
    auto* rows = dynamic_cast<Gantry::ComponentVisual*>(Find(kRows));
    ASSERT_NE(rows, nullptr);
    rows->SetProperty<float>("height", 4000.0f);
    ASSERT_TRUE(ListShown());
    ASSERT_GT(shop->CountLiveEntries(), 12u);
    ASSERT_TRUE(IsEnabled(Row(11, "@BuyButton")));

    GiveCash(0);
    model->OnPurchasesRestored(1);  // the restore reply reaches the store through the hub
    int stale = 0;
    for (size_t i = 0; i < shop->GetShownItems().size() && i < 10; ++i) {
        const ShopItem* item = shop->GetShownItems()[i];
        const int row = static_cast<int>(i);
        if (Find(Row(row)) != nullptr && item->price > 0 && !item->owned && IsEnabled(Row(row, "@BuyButton")))
            ++stale;
    }
    EXPECT_EQ(stale, 0);
    EXPECT_TRUE(IsEnabled(Row(11, "@BuyButton")));
}

TEST_F(StoreTest, ASpecialSkinShowsOnceUnlockedAndItsFirstTapMarksItSeen) {
    server->SetStat("unlock_checkmate", 1);
    ASSERT_TRUE(OpenOn("guitarBass"));
    int row = -1;
    for (size_t i = 0; i < shop->GetShownItems().size(); ++i) {
        const std::string& name = shop->GetShownItems()[i]->name;
        EXPECT_NE(name, "stinger");  // still locked: hidden
        if (name == "checkmate") row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    ASSERT_TRUE(IsEnabled(Row(row, "@NewItemArea")));

    auto* entry = dynamic_cast<ComponentVEKListItem*>(Find(Row(row)));
    ASSERT_NE(entry, nullptr);
    entry->OnTapped({0.0f, 0.0f});
    EXPECT_EQ(server->GetStat("unlock_checkmate"), 2);
    EXPECT_FALSE(IsEnabled(Row(row, "@NewItemArea")));
    EXPECT_TRUE(IsEnabled(Row(row, "@ItemDescription")));
    EXPECT_TRUE(entry->IsExpanded());
    EXPECT_EQ(audio.CountSound(78), 1);
}

// An open row shows its description; closed, the text (which lies below the
// row, over the next one) fades out with the row's collapse, and a row handed
// to the next list comes closed, without the last item's description showing.
TEST_F(StoreTest, ADescriptionShowsOnlyWhileItsRowIsOpen) {
    auto alpha = [](Gantry::Component* row) {
        auto* text = dynamic_cast<Gantry::ComponentVisual*>(row->FindComponent("@ItemDescription"));
        return text != nullptr ? static_cast<int>(text->GetColour().a) : -1;
    };
    ASSERT_TRUE(OpenOn("furniture"));
    ASSERT_GE(shop->GetShownItems().size(), 2u);
    auto* first = dynamic_cast<ComponentVEKListItem*>(Find(Row(0)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(alpha(first), 0);
    first->OnTapped({0.0f, 0.0f});
    ASSERT_TRUE(StepUntil([&] { return !first->IsAnimationPlaying("", true); }));
    EXPECT_TRUE(IsEnabled(Row(0, "@ItemDescription")));
    EXPECT_EQ(alpha(first), 255);
    first->OnTapped({0.0f, 0.0f});
    ASSERT_TRUE(StepUntil([&] { return !first->IsAnimationPlaying("", true); }));
    EXPECT_FALSE(first->IsExpanded());
    EXPECT_EQ(alpha(first), 0) << "a closed row's description lies over the next row";

    first->OnTapped({0.0f, 0.0f});
    ASSERT_TRUE(StepUntil([&] { return !first->IsAnimationPlaying("", true); }));
    ASSERT_TRUE(Press(kStoreBack));
    ASSERT_TRUE(ButtonsShown());
    ASSERT_TRUE(Press(std::string(kClipper) + ".ButtonGear"));
    ASSERT_TRUE(ListShown());
    for (ShopItem* item : shop->GetShownItems())
        if (Gantry::Component* entry = shop->FindEntry(item->name)) {
            EXPECT_EQ(alpha(entry), item->inApp ? 255 : 0) << item->name;
        }
}

// Get-coins leaves the open row closed behind it; Back comes back to the item,
// its row standing open.
TEST_F(StoreTest, GetCoinsOpensTheCoinsAndBackReturnsToTheItem) {
    GiveCash(0);
    ASSERT_TRUE(OpenOn("upgrade"));
    const std::string item = shop->GetShownItems()[0]->name;
    ASSERT_TRUE(IsEnabled(Row(0, "@GetCoinButton")));
    EXPECT_FALSE(IsEnabled(Row(0, "@BuyButton")));
    auto* open = dynamic_cast<ComponentVEKListItem*>(Find(Row(0)));
    ASSERT_NE(open, nullptr);
    open->OnTapped({0.0f, 0.0f});
    ASSERT_TRUE(StepUntil([&] { return !open->IsAnimationPlaying("", true); }));
    ASSERT_TRUE(open->IsExpanded());
    ASSERT_TRUE(Press(Row(0, "@GetCoinButton")));
    EXPECT_FALSE(open->IsExpanded()) << "the forgotten row kept its open mark";
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(shop->GetCategory(), "coin");
    ASSERT_TRUE(Press(kStoreBack));
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(shop->GetCategory(), "upgrade");
    auto* back = dynamic_cast<ComponentVEKListItem*>(shop->FindEntry(item));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsExpanded());
}

// A finger that goes down on a row's button and moves hands the touch to the
// list: the button lets go without pushing and the list takes the focus. A
// wobble under the list's drag distance leaves the press alone.
TEST_F(StoreTest, ADragStartingOnARowsButtonGoesToTheListInsteadOfPressing) {
    GiveCash(1000000);
    ASSERT_TRUE(OpenOn("upgrade"));
    auto* list = dynamic_cast<ComponentRecyclingList*>(Find(kRows));
    auto* buy = dynamic_cast<ComponentButtonPush*>(Find(Row(0, "@BuyButton")));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(IsEnabled(Row(0, "@BuyButton")));
    bool handled = false;
    const Gantry::Vector2 down{20.0f, 20.0f};
    buy->OnTouchDownEvent.Fire(buy, down, handled);
    ASSERT_TRUE(buy->IsPushed());
    buy->OnTouchDraggedEvent.Fire(buy, Gantry::Vector2{down.x, down.y + 2.0f}, handled);
    EXPECT_TRUE(buy->IsPushed());
    EXPECT_FALSE(list->HasFocus());

    buy->OnTouchDraggedEvent.Fire(buy, Gantry::Vector2{down.x, down.y - 40.0f}, handled);
    EXPECT_FALSE(buy->IsPushed());
    EXPECT_FALSE(buy->HasFocus());
    EXPECT_TRUE(list->HasFocus());
    Frames(30);
    EXPECT_FALSE(shop->HasPurchaseItem());
    EXPECT_FALSE(IsEnabled(kPopup));
}

TEST_F(StoreTest, AnOwnedUpgradeLeavesItsListAndAnEmptyListSaysMoreAreComing) {
    GiveCash(1000000);
    ASSERT_TRUE(OpenOn("furniture"));
    auto shows = [&](const char* name) {
        for (const ShopItem* i : shop->GetShownItems())
            if (i->name == name) return true;
        return false;
    };
    ASSERT_TRUE(shows("the_leaker"));
    auto boxOf = [&](const std::string& path) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
        return visual != nullptr ? visual->GetWorldBounds() : Gantry::UIRect{};
    };
    ASSERT_TRUE(Press(Row(0, "@BuyButton")));
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kPopup) && !IsPlaying(kPopup, "reveal"); }));
    EXPECT_EQ(Text(kTitle), "PURCHASE SUCCESSFUL!");
    // Behind the announcement the list has gone below the clipper's edge:
    // the bought row offers no BUY there.
    EXPECT_GE(boxOf(Row(0)).y0, boxOf(kClipper).y1) << "the bought row still shows behind the announcement";
    ASSERT_TRUE(Press(kStoreConfirm));
    ASSERT_TRUE(StepUntil([&] { return !IsEnabled(kPopup); }));
    // The list comes back without the bought furniture; the next level of
    // the spa takes its place.
    EXPECT_FALSE(shows("the_leaker"));
    EXPECT_TRUE(shows("bubbletron_5000"));
    ASSERT_TRUE(StepUntil([&] { return !IsPlaying(std::string(kClipper) + ".ItemListArea", "showList"); }));
    const Gantry::UIRect row = boxOf(Row(0)), clipper = boxOf(kClipper);
    EXPECT_TRUE(row.y0 >= clipper.y0 && row.y1 <= clipper.y1) << "the refreshed list stayed away";
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));

    ASSERT_TRUE(Press(kStoreBack));
    ASSERT_TRUE(ButtonsShown());
    ASSERT_TRUE(Press(std::string(kClipper) + ".ButtonMusos"));
    ASSERT_TRUE(ListShown());
    EXPECT_TRUE(shop->GetShownItems().empty());
    EXPECT_TRUE(IsEnabled(std::string(kClipper) + "@ComingSoonArea"));
}

// With the live studio room behind the hub, closing after a purchase has a
// band member talk about the first bought item the room has a line for.
TEST_F(StoreTest, ClosingAfterABuyHasTheLiveRoomTalkAboutIt) {
    UseTranslations();
    Gantry::SmartPtr<StudioScene> scene(new StudioScene());
    ScreenSeams seams = hub->GetSeams();
    seams.studio = scene.Get();
    hub->SetSeams(seams);
    for (MusicianHandle* member : model->GetBand()) member->stateCode = kRoleIdle;
    GiveCash(1000000);
    ASSERT_TRUE(OpenOn("upgrade"));
    const int row = RowWhere([](const ShopItem& item) { return item.statName == "guitar_power"; });
    ASSERT_GE(row, 0);
    ASSERT_TRUE(BuyWith(Row(row, "@BuyButton")));
    EXPECT_EQ(scene->GetBarkCooldown(), 0.0f);

    shop->Close();
    EXPECT_EQ(audio.CountSound(81), 1);
    EXPECT_EQ(scene->GetBarkCooldown(), 4.0f);
    EXPECT_TRUE(StepUntilClosed(shop));
    seams.studio = &studio;
    hub->SetSeams(seams);
}

// Bought items reach the room only once the store closes: the props are
// shown first, then a band member is asked for a line about each bought item,
// by the statistic it sets, in turn until one speaks.
TEST_F(StoreTest, ClosingAfterBuysShowsThePropsThenAsksForALineAboutEachItemByItsStatistic) {
    GiveCash(1000000);
    ASSERT_TRUE(OpenOn("upgrade"));
    for (const char* stat : {"guitar_power", "bass_power"}) {
        const int row = RowWhere([&](const ShopItem& item) { return item.statName == stat; });
        ASSERT_GE(row, 0) << stat;
        ASSERT_TRUE(BuyWith(Row(row, "@BuyButton"))) << stat;
    }
    EXPECT_TRUE(studio.asked.empty()) << "the room was asked while the store covered it";
    // Only the guitar has a line; the bass ("Bass lvl 1") is asked first.
    studio.purchaseBarks = {"guitar_power"};

    shop->Close();
    EXPECT_EQ(studio.asked, (std::vector<std::string>{"show purchased props", "purchase bark bass_power",
                                                      "purchase bark guitar_power"}));
    EXPECT_EQ(audio.CountSound(81), 1);
    EXPECT_TRUE(StepUntilClosed(shop));
}

// The hub's store button carries a badge while new skins or upgrades wait in
// the store.
TEST_F(StoreTest, TheStoreButtonBadgeShowsWhileNewSkinsWait) {
    const std::string badge = HubPaths::StoreNewItemArea.GetPath();
    ASSERT_NE(Find(badge), nullptr);
    Find(badge)->SetEnabled(false);
    server->SetStat("unlock_checkmate", 1);
    ASSERT_TRUE(OpenOn("guitarBass"));
    bool listed = false;
    for (const auto& item : shop->GetShownItems()) listed = listed || item->name == "checkmate";
    ASSERT_TRUE(listed);
    ASSERT_TRUE(Press(kStoreBack));
    EXPECT_TRUE(IsEnabled(badge));
}

// Bought through the store, a spa shows in the live studio at once (the
// studio hears the item's catalogue key and re-reads the props that wait on
// a statistic), and glows once the store closing uncovers the room: a glow
// under the store would have run its pulses unseen.
TEST_F(StoreTest, ABoughtSpaShowsAndGlowsInTheStudio) {
    Gantry::SmartPtr<Gantry::Texture> page(new SizedTexture());
    ResetStudioSceneTables();
    AddStudioSceneFrames(page.Get());
    for (const char* frame : {"spa_1.png", "spa_glow.png"}) AddSizedFrame(page.Get(), frame, 20, 10);
    BandModelRoomModel roomModel;
    std::unique_ptr<StudioRoom> room = StudioRoom::FromTexts(
        R"({"root_sprite_node": {"children": [
            {"id": "spa_1", "frame": "spa_1.png", "position_abs_x": 90, "position_abs_y": 90} ]}})",
        R"({"slots": {
            "idle": { "locations": [ {"x": 300, "y": 100} ], "actions": ["idle", "any"] },
            "spa":  { "is_dynamic": true, "requirement": {"id": "recspalevel", "value": "1"},
                      "locations": [ {"x": 90, "y": 90, "sprite": "spa_1"} ], "actions": ["rec_spa"] }
        }})",
        &roomModel);
    RecordingStudioHud studioHud;
    RecordingContextualMenu menu;
    RecordingHintMarkers markers;
    Gantry::SmartPtr<StudioScene> scene = MakeStudioScene(room.get(), &studioHud, &menu, &markers);
    ScreenSeams seams = hub->GetSeams();
    seams.studio = scene.Get();
    hub->SetSeams(seams);
    RoomSpriteNode* spa = room->FindNode("spa_1");
    ASSERT_NE(spa, nullptr);
    ASSERT_EQ(server->GetStat("recspalevel"), 0);
    EXPECT_FALSE(spa->IsVisible());

    GiveCash(1000000);
    ASSERT_TRUE(OpenOn("furniture"));
    const int row = RowWhere([](const ShopItem& item) { return item.name == "the_leaker"; });
    ASSERT_GE(row, 0);
    ASSERT_TRUE(BuyWith(Row(row, "@BuyButton")));

    EXPECT_EQ(server->GetStat("recspalevel"), 1);
    EXPECT_EQ(spa->GetChildByTag(kPurchaseGlowTag), nullptr) << "the spa glows under the store";
    EXPECT_TRUE(room->GetSlots().HasPurchasedItem("recspalevel"));

    shop->Close();
    EXPECT_TRUE(spa->IsVisible());
    EXPECT_NE(spa->GetChildByTag(kPurchaseGlowTag), nullptr) << "the uncovered spa does not glow";
    EXPECT_FALSE(room->GetSlots().HasPurchasedItem("recspalevel")) << "the glow is shown once";
    EXPECT_TRUE(StepUntilClosed(shop));
    EXPECT_NE(spa->GetChildByTag(kPurchaseGlowTag), nullptr) << "the glow ended with the slide-out";
    seams.studio = &studio;
    hub->SetSeams(seams);
    scene = nullptr;
    room.reset();
    ResetStudioSceneTables();
    AnimationManager::GetInstance().Clear();
    Gantry::SpriteFrameCache::GetInstance().Clear();
}

// The list is shown from the end of the store's slide, inside the UI's walk
// of its tree: every row still lies in the list's content (where scrolling
// moves it and touches reach it), once, and its buy button buys its item.
TEST_F(StoreTest, RowsShownFromAnAnimationsEndLieInTheListsContentAndTakeTheirPresses) {
    GiveCash(1000000);
    ASSERT_TRUE(OpenOn("furniture"));
    auto* list = dynamic_cast<ComponentRecyclingList*>(Find(kRows));
    ASSERT_NE(list, nullptr);
    for (Gantry::Component* c = list->GetFirstChild(); c != nullptr; c = c->GetNextSibling())
        EXPECT_LT(ParseRowIndex(c->GetId()), 0) << "a row beside the content: " << c->GetPath().CStr();
    int live = 0;
    for (ShopItem* item : shop->GetShownItems()) {
        Gantry::Component* entry = shop->FindEntry(item->name);
        if (entry == nullptr) continue;
        ++live;
        EXPECT_EQ(entry->GetParent(), list->GetScrollableSpace()) << item->name;
    }
    EXPECT_GT(live, 0);
    ASSERT_GE(RowWhere([](const ShopItem& item) { return item.name == "the_leaker"; }), 0);
    Gantry::Component* buy = shop->FindEntry("the_leaker")->FindComponent("@BuyButton");
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(BuyWith(std::string(buy->GetPath().CStr())));
    EXPECT_EQ(server->GetStat("recspalevel"), 1);
}

// A purchase report for an item the catalogue does not know (no key) lights
// nothing: an empty key would match every prop without a requirement, which
// the next refresh would set glowing.
TEST_F(StoreTest, APurchaseOfAnItemTheCatalogueLacksLightsNothing) {
    Gantry::SmartPtr<Gantry::Texture> page(new SizedTexture());
    ResetStudioSceneTables();
    AddStudioSceneFrames(page.Get());
    for (const char* frame : {"poster_1.png", "poster_glow.png"}) AddSizedFrame(page.Get(), frame, 20, 10);
    BandModelRoomModel roomModel;
    std::unique_ptr<StudioRoom> room = StudioRoom::FromTexts(
        R"({"root_sprite_node": {"children": [ {"id": "poster", "frame": "poster_1.png"} ]}})",
        R"({"slots": {"wall": { "is_dynamic": true, "locations": [ {"x": 90, "y": 90, "sprite": "poster"} ],
                                 "actions": ["idle"] }}})",
        &roomModel);
    RecordingStudioHud studioHud;
    RecordingContextualMenu menu;
    RecordingHintMarkers markers;
    Gantry::SmartPtr<StudioScene> scene = MakeStudioScene(room.get(), &studioHud, &menu, &markers);
    model->OnItemPurchased.Raise("no_such_item", "", 1);
    EXPECT_TRUE(room->GetSlots().GetPurchasedItems().empty());
    scene->ShowPurchasedProps();
    EXPECT_EQ(room->FindNode("poster")->GetChildByTag(kPurchaseGlowTag), nullptr);
    scene = nullptr;
    room.reset();
    ResetStudioSceneTables();
    AnimationManager::GetInstance().Clear();
    Gantry::SpriteFrameCache::GetInstance().Clear();
}

// ---------------------------------------------------------------------------
// Purchases through the purchase stand-in

class StorePurchaseTest : public StoreTest {
protected:
    // Counts the price requests.
    class CountingItem : public GameTesting::FakeStoreItem {
    public:
        using FakeStoreItem::FakeStoreItem;
        void RequestProductDetails(const char* productId,
                                   const Gantry::ProductDetailsCallback& done) override {
            ++priceRequests;
            FakeStoreItem::RequestProductDetails(productId, done);
        }
        int priceRequests = 0;
    };

    void SetUp() override {
        StoreTest::SetUp();
        services = std::make_unique<GameTesting::ScopedStoreServices>();
        coins = new CountingItem("coins_small", R"({"modifiers":[{"attr":"cash","add":5000}]})", 0,
                                 Gantry::StoreItem::kRealMoney);
        coins->tags = {"coins"};
        services->store.Add(coins);
    }
    void TearDown() override {
        StoreTest::TearDown();
        services.reset();
    }
    bool BuyFirstRow() {
        return Press(Row(0, "@BuyButton")) && StepUntil([&] { return coins->purchases > 0; });
    }

    std::unique_ptr<GameTesting::ScopedStoreServices> services;
    CountingItem* coins = nullptr;
};

TEST_F(StorePurchaseTest, ACoinPackAnnouncesFliesTheCoinsAndTheCounterRisesByTheAmount) {
    GiveCash(1000);
    StepFrames(120);
    const int32_t before = hub->GetCounters().Get(kCounterCash).shown;
    ASSERT_TRUE(OpenOn("coin"));
    ASSERT_EQ(shop->GetShownItems().size(), 1u);
    EXPECT_EQ(Text(Row(0, "@ItemPrice")), "$0.99");
    ASSERT_TRUE(BuyFirstRow());
    coins->Complete(Gantry::StoreItem::kPurchaseCompleted);
    EXPECT_EQ(Text(kTitle), "PURCHASE SUCCESSFUL!");
    EXPECT_EQ(server->GetStat("cash"), 6000);
    ASSERT_TRUE(StepUntil([&] { return !IsPlaying(kPopup, "reveal"); }));
    EXPECT_TRUE(IsEnabled(".Import@CoinArea"));
    // The chest waits shown with its sprite; the coins' slots, given no
    // sprite when the coins are placed at a source, stay as the screen file
    // leaves them: unseen and in place, with nothing to fly.
    auto* chest = dynamic_cast<ComponentMusicianDragDropArea*>(Find(".Import@CoinArea.CoinChest"));
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(chest->GetNode(), nullptr) << "the chest has no sprite";
    const Gantry::SmartPtr<SceneNode> chestSprite(chest->GetNode());
    EXPECT_EQ(chestSprite->GetOpacity(), 255);
    const Gantry::Vector2 chestFrom = chestSprite->GetPosition();
    auto* coin = dynamic_cast<ComponentMusicianDragDropArea*>(Find(".Import@CoinArea.Coins.Coin_0"));
    ASSERT_NE(coin, nullptr);
    const Gantry::Vector3 coinAt = coin->GetPosition();
    EXPECT_EQ(coin->GetNode(), nullptr);
    EXPECT_EQ(coin->GetWorldColour().a, 0);
    ASSERT_TRUE(Press(kStoreConfirm));
    EXPECT_TRUE(StepUntil([&] {
        const Gantry::Vector2 p = chestSprite->GetPosition();
        return chestSprite->GetOpacity() == 0 && (p.x != chestFrom.x || p.y != chestFrom.y);
    })) << "the chest never flies out";
    ASSERT_TRUE(StepUntil([&] { return hub->GetCounters().Get(kCounterCash).shown == before + 5000; }));
    ASSERT_TRUE(StepUntil([&] { return !IsEnabled(kPopup); }));
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));
    EXPECT_EQ(coin->GetNode(), nullptr);
    EXPECT_EQ(coin->GetWorldColour().a, 0);
    EXPECT_EQ(coin->GetPosition().x, coinAt.x);
    EXPECT_EQ(coin->GetPosition().y, coinAt.y);
    // Each inventory asks for the prices: the opening's and the refresh's.
    EXPECT_EQ(coins->priceRequests, 2);
}

// A focused item stands open even where a tap could not open its row (an
// in-app row).
TEST_F(StorePurchaseTest, AFocusedInAppItemStandsOpen) {
    hub->OpenShop("coin", "coins_small", nullptr);
    ASSERT_TRUE(ListShown());
    auto* entry = dynamic_cast<ComponentVEKListItem*>(shop->FindEntry("coins_small"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->IsExpandable());
    EXPECT_TRUE(entry->IsExpanded());
}

TEST_F(StorePurchaseTest, AFailedPurchaseShowsTheDialogAndTryAgainBuysAgain) {
    ASSERT_TRUE(OpenOn("coin"));
    ASSERT_TRUE(BuyFirstRow());
    coins->Complete(Gantry::StoreItem::kPurchaseCompleted + 1);
    EXPECT_TRUE(IsEnabled(kErrorDialog));
    EXPECT_FALSE(IsEnabled(kPopup));
    EXPECT_TRUE(IsEnabled(std::string(kClipper) + "@LoadingSpinner"))
        << "the spinner runs on under the dialog";

    ASSERT_TRUE(Press(std::string(kErrorDialog) + ".TryAgainButton"));
    EXPECT_EQ(coins->purchases, 2);
    EXPECT_FALSE(IsEnabled(kErrorDialog));
    coins->Complete(Gantry::StoreItem::kPurchaseCompleted);
    EXPECT_EQ(Text(kTitle), "PURCHASE SUCCESSFUL!");
}

// The store refuses a purchase with no purchase made (its item at its
// maximum): the store does not wait on it for good, and the item can be
// bought again.
TEST_F(StorePurchaseTest, ARefusedPurchaseLeavesTheItemToBeBoughtAgain) {
    ASSERT_TRUE(OpenOn("coin"));
    ASSERT_TRUE(BuyFirstRow());
    coins->Complete(Gantry::StoreItem::kPurchaseCompleted + 1, false);
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kErrorDialog); }));
    ASSERT_TRUE(Press(std::string(kErrorDialog) + ".TryAgainButton"));
    EXPECT_EQ(coins->purchases, 2);
    coins->Complete(Gantry::StoreItem::kPurchaseCompleted);
    EXPECT_EQ(Text(kTitle), "PURCHASE SUCCESSFUL!");
}

// A reply that is neither a failure nor a result of 1 buys nothing: the
// dialog offers the purchase again.
TEST_F(StorePurchaseTest, OnlyAResultOfOneIsABoughtItem) {
    ASSERT_TRUE(OpenOn("coin"));
    ASSERT_TRUE(BuyFirstRow());
    shop->OnPurchaseReply("coins_small", "", 2, kModelStatusOk);
    EXPECT_TRUE(IsEnabled(kErrorDialog));
    EXPECT_FALSE(IsEnabled(kPopup));
    EXPECT_TRUE(shop->HasPurchaseItem()) << "kept for a retry";
    coins->Complete(Gantry::StoreItem::kPurchaseCompleted + 1);
}

TEST_F(StorePurchaseTest, CancelGivesTheListBackAndClosingForgetsTheRows) {
    ASSERT_TRUE(OpenOn("coin"));
    ASSERT_TRUE(BuyFirstRow());
    coins->Complete(Gantry::StoreItem::kPurchaseCompleted + 1);
    ASSERT_TRUE(Press(std::string(kErrorDialog) + ".CancelButton"));
    EXPECT_FALSE(shop->HasPurchaseItem());
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));
    shop->Close();
    ASSERT_TRUE(StepUntilClosed(shop));
    Frames(2);
    EXPECT_EQ(shop->CountLiveEntries(), 0u);
    // A late price answer after the close lands nowhere.
    StoreCatalogue::GetInstance().RequestPrices(Gantry::ProductDetailsCallback());
}

// A restore the purchase service takes holds the store until the back end
// reports what it credited; a refused one changes nothing.
TEST_F(StorePurchaseTest, ARestoreHoldsTheStoreUntilTheBackEndReportsIt) {
    auto* pack = new GameTesting::FakeStoreItem("inap_char_critters", "{}", 1, Gantry::StoreItem::kRealMoney);
    pack->tags = {"character_pack"};
    services->store.Add(pack);
    ASSERT_TRUE(OpenOn("characters"));
    ASSERT_EQ(shop->GetShownItems().size(), 1u);
    ASSERT_TRUE(IsEnabled(Row(0, "@RestoreButton")));
    ASSERT_TRUE(IsEnabled(Row(0, "@BuyButton")));
    ASSERT_TRUE(Press(Row(0, "@RestoreButton")));
    ASSERT_EQ(services->purchases.restores, 1);

    services->purchases.lastDone(0);
    Frames(2);
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));
    EXPECT_FALSE(shop->IsRestorePending());

    services->purchases.lastDone(1);
    EXPECT_TRUE(shop->IsRestorePending());
    EXPECT_FALSE(InputOn(Find(kStoreRoot)));
    // The back end's report of what it credited comes through the hub.
    model->OnPurchasesRestored(0);
    EXPECT_FALSE(shop->IsRestorePending());
    EXPECT_TRUE(shop->IsStoreOpen());
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));
}

// Restores of a character pack on sale over the real back end, which reports
// what it credited to the game model as in the game.
class StoreRestoreTest : public StorePurchaseTest {
protected:
    void SetUp() override {
        StorePurchaseTest::SetUp();
        RulesServices rules = server->GetServices();
        rules.model = &link;
        server->SetServices(rules);
    }
    void TearDown() override {
        RulesServices rules = server->GetServices();
        rules.model = nullptr;
        server->SetServices(rules);
        StorePurchaseTest::TearDown();
    }
    // A signed-in user, and an inventory for the back end to credit from
    // when asked.
    void UseServices(bool withInventory) {
        services.reset();
        coins = nullptr;
        services = std::make_unique<GameTesting::ScopedStoreServices>(true, withInventory);
        pack = new GameTesting::FakeStoreItem("inap_char_critters", "{}", 1, Gantry::StoreItem::kRealMoney);
        pack->tags = {"character_pack"};
        services->store.Add(pack);
    }
    // Opens the packs, presses Restore and lets the purchase service answer,
    // the user having signed out meanwhile when asked.
    bool RestoreAnswered(int32_t result, bool signOut = false) {
        const int before = services->purchases.restores;
        if (!OpenOn("characters") || !Press(Row(0, "@RestoreButton")) ||
            services->purchases.restores != before + 1)
            return false;
        if (signOut)
            Gantry::ServiceManager::GetInstance().GetUserStore()->ClearSlot(0, Gantry::SaveMode::kNoSave);
        services->purchases.lastDone(result);
        return true;
    }

    BandModelLink link;
    GameTesting::FakeStoreItem* pack = nullptr;
};

// The store waits only for a restore the back end credits and reports on its
// next update; one it keeps for later, or a refused one, leaves Back working.
TEST_F(StoreRestoreTest, TheStoreWaitsOnlyForARestoreTheBackEndCanCreditNow) {
    struct Case {
        const char* name;
        bool signOut;
        bool inventory;
        int32_t result;
        bool held;
    };
    const Case cases[] = {
        {"signed in with an inventory", false, true, 1, true},
        {"signed out while restoring", true, true, 1, false},
        {"no inventory service", false, false, 1, false},
        {"refused by the purchase service", false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseServices(c.inventory);
        ASSERT_TRUE(RestoreAnswered(c.result, c.signOut));
        EXPECT_EQ(shop->IsRestorePending(), c.held);
        EXPECT_EQ(InputOn(Find(kStoreRoot)), !c.held);
        if (c.held) {
            Frames(1);  // the back end credits and reports
            EXPECT_FALSE(shop->IsRestorePending());
            EXPECT_TRUE(InputOn(Find(kStoreRoot)));
        }
        // Back takes the player from the list to the category buttons.
        EXPECT_TRUE(Press(kStoreBack));
        ASSERT_TRUE(ButtonsShown());
        shop->Close();
        ASSERT_TRUE(StepUntilClosed(shop));
        Frames(2);
    }
}

// The report of a restore kept for later (once an inventory turns up) may
// come at any time: it refreshes the rows and gives the store its input.
TEST_F(StoreRestoreTest, ALateReportGivesTheStoreItsInput) {
    UseServices(false);
    ASSERT_TRUE(RestoreAnswered(1));
    model->OnPurchasesRestored(1);
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));

    // A buy has taken the input while the list slides away.
    ASSERT_TRUE(Press(Row(0, "@BuyButton")));
    ASSERT_FALSE(InputOn(Find(kStoreRoot)));
    model->OnPurchasesRestored(1);
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));
    EXPECT_FALSE(shop->IsRestorePending());
    ASSERT_TRUE(StepUntil([&] { return pack->purchases > 0; }));
    pack->Complete(Gantry::StoreItem::kPurchaseCompleted + 1);
    ASSERT_TRUE(Press(std::string(kErrorDialog) + ".CancelButton"));
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));

    shop->Close();
    ASSERT_TRUE(StepUntilClosed(shop));
    model->OnPurchasesRestored(1);
    EXPECT_FALSE(shop->IsStoreOpen());
    EXPECT_FALSE(shop->IsRestorePending());
}

// ---------------------------------------------------------------------------
// Imports

TEST(StoreImportTime, HoursMinutesSeconds) {
    const std::pair<float, const char*> cases[] = {
        {3725.5f, "01:02:05"}, {59.9f, "00:00:59"}, {0.0f, "00:00:00"}, {86399.0f, "23:59:59"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Shop::FormatImportTime(seconds), text) << seconds;
}

TEST_F(StoreTest, TwoImportsArrivingInOneFrameAreAnnouncedInTurn) {
    server->GetImports().emplace_back("arcade_machine", 0, 4);
    server->GetImports().emplace_back("the_leaker", 0, 1);
    server->GetImports()[0].countdown = 0.5f;
    server->GetImports()[1].countdown = 0.5f;
    ASSERT_TRUE(OpenOn("drink"));
    std::vector<std::string> announced;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(StepUntil([&] { return IsEnabled(kPopup) && !IsPlaying(kPopup, "reveal"); }));
        EXPECT_EQ(Text(kTitle), "IMPORT ARRIVED!");
        announced.push_back(Text(kItemName));
        ASSERT_TRUE(Press(kStoreConfirm));
        ASSERT_TRUE(StepUntil([&] { return !IsEnabled(kPopup); }));
    }
    EXPECT_EQ(announced, (std::vector<std::string>{"arcade_machine", "the_leaker"}));
    std::set<std::string> bought;
    server->GetPurchasedItems(bought);
    EXPECT_EQ(bought.count("arcade_machine"), 1u);
    EXPECT_EQ(bought.count("the_leaker"), 1u);
}

// An ordered import shows no popup: the list comes back with the item's
// countdown, and the store takes touches again once it has.
TEST_F(StoreTest, AnOrderedImportBringsTheListBackWithItsCountdown) {
    GiveCash(1000000);
    ASSERT_TRUE(OpenOn("furniture"));
    const int row = RowWhere([](const ShopItem& item) { return item.name == "arcade_machine"; });
    ASSERT_GE(row, 0);
    ASSERT_GT(shop->GetShownItems()[static_cast<size_t>(row)]->importSeconds, 0);
    ASSERT_TRUE(Press(Row(row, "@BuyButton")));
    ASSERT_TRUE(StepUntil([&] { return shop->GetImportingNames().count("arcade_machine") != 0; }));
    EXPECT_FALSE(IsEnabled(kPopup));
    EXPECT_FALSE(shop->HasPurchaseItem());
    EXPECT_TRUE(IsPlaying(kStoreRoot, "showList"));
    EXPECT_FALSE(InputOn(Find(kStoreRoot))) << "the store takes touches before its list is back";
    ASSERT_TRUE(ListShown());
    const int ordered = RowWhere([](const ShopItem& item) { return item.name == "arcade_machine"; });
    ASSERT_GE(ordered, 0);
    EXPECT_TRUE(IsEnabled(Row(ordered, "@HurryCapsule")));
}

// Opened only to announce an arrived import, the store closes when the
// popup goes, with the studio's reveal sound, though the arrival names no
// prop to reveal.
TEST_F(StoreTest, AnAnnouncedImportClosesWithTheRevealSound) {
    hub->ShowImportArrived("arcade_machine");
    ASSERT_TRUE(shop->IsImportArrivedMode());
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kPopup) && !IsPlaying(kPopup, "reveal"); }));
    EXPECT_EQ(Text(kTitle), "IMPORT ARRIVED!");
    ASSERT_TRUE(Press(kStoreConfirm));
    ASSERT_TRUE(StepUntilClosed(shop));
    EXPECT_EQ(audio.CountSound(81), 1);
}

// An unlock's popup comes in with its own animation, which the store does
// not answer as it answers a purchase's: no purchase sound. The store opens
// over the band manager, which stays below it.
TEST_F(StoreTest, AnUnlockIsAnnouncedWithoutThePurchaseSound) {
    UIController* bandManager = hub->GetChild(HubChild::BandManager);
    hub->OpenBandManager();
    ASSERT_TRUE(bandManager->IsOpen());
    hub->OpenShopForUnlock("tut_vip");
    ASSERT_TRUE(shop->IsUnlockMode());
    EXPECT_EQ(shop->GetParent(), bandManager);
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kPopup) && !IsPlaying(kPopup, "revealVip"); }));
    EXPECT_EQ(Text(kTitle), "UNLOCK SUCCESSFUL!");
    EXPECT_EQ(audio.CountSound(80), 0);
    ASSERT_TRUE(Press(kStoreConfirm));
    ASSERT_TRUE(StepUntilClosed(shop));
    EXPECT_TRUE(bandManager->IsOpen());
}

// An equip has no reply to wait for: an import arriving later in the same
// visit is bought as any purchase (reported, owned, shown off in the studio
// at the close), and the store keeps no item the equip's refresh destroyed.
TEST_F(StoreTest, AnImportArrivingAfterAnEquipIsABuy) {
    struct Purchases {
        void On(const Gantry::NamedEvent& event) { items.push_back(event.GetString("item_name").CStr()); }
        std::vector<std::string> items;
    } purchases;
    server->GetImports().emplace_back("arcade_machine", 7200, 4);
    GiveCash(1000000);
    // The microphones' tab: a short list, every row in the list's window.
    ASSERT_TRUE(OpenOn("mics"));
    std::map<std::string, std::vector<std::string>> byStatistic;
    for (const ShopItem* item : shop->GetShownItems())
        if (!item->owned && !item->inApp && item->unique && shop->FindEntry(item->name) != nullptr)
            byStatistic[item->statName].push_back(item->name);
    std::vector<std::string> skins;
    for (const auto& [statistic, names] : byStatistic)
        if (skins.empty() && names.size() >= 2) skins = {names[0], names[1]};
    ASSERT_EQ(skins.size(), 2u) << "no two microphones set one statistic";
    for (const std::string& skin : skins) {
        const int row = RowWhere([&](const ShopItem& item) { return item.name == skin; });
        ASSERT_GE(row, 0) << skin;
        ASSERT_TRUE(BuyWith(Row(row, "@BuyButton"))) << skin;
    }
    const int first = RowWhere([&](const ShopItem& item) { return item.name == skins[0]; });
    ASSERT_GE(first, 0);
    ASSERT_TRUE(IsEnabled(Row(first, "@EquipButton")));
    ASSERT_TRUE(Press(Row(first, "@EquipButton")));
    EXPECT_FALSE(shop->HasPurchaseItem()) << "the equipped item's record went with the refresh";
    ASSERT_TRUE(ListShown());

    AnalyticsReporter::GetInstance().EnableSending();
    Gantry::EventDispatcher::GetInstance().Subscribe("virtual_purchase", &purchases, &Purchases::On);
    server->GetImports()[0].countdown = 0.1f;
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kPopup) && !IsPlaying(kPopup, "reveal"); }));
    EXPECT_EQ(Text(kTitle), "IMPORT ARRIVED!");
    Gantry::EventDispatcher::GetInstance().Unsubscribe("virtual_purchase", &purchases, &Purchases::On);
    EXPECT_EQ(purchases.items, std::vector<std::string>{"arcade_machine"});
    bool owned = false;
    for (const auto& item : shop->GetAllItems())
        owned = owned || (item->name == "arcade_machine" && item->owned);
    EXPECT_TRUE(owned);
    ASSERT_TRUE(Press(kStoreConfirm));
    ASSERT_TRUE(StepUntil([&] { return !IsEnabled(kPopup); }));

    shop->Close();
    int barks = 0;
    for (const std::string& asked : studio.asked) barks += asked.rfind("purchase bark ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(barks, 3) << "the two skins and the arrived import";
    EXPECT_TRUE(StepUntilClosed(shop));
}

class StoreHurryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        server->GetImports().emplace_back("arcade_machine", 7200, 4);
        GiveCash(0);
    }
    // The arcade machine's row in the furniture list.
    int ArcadeRow() const {
        const std::vector<ShopItem*>& shown = shop->GetShownItems();
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i]->name == "arcade_machine") return static_cast<int>(i);
        return -1;
    }
    std::string Hurry() const { return Row(ArcadeRow(), "@HurryCapsule@AddDrinksButton"); }
    float Remaining() const {
        return server->GetImports().empty() ? -1.0f : server->GetImports()[0].countdown;
    }
};

TEST_F(StoreHurryTest, TheRowCountsDownAndTooFewDrinksOpenTheDrinksThenBackReturns) {
    GiveDrinks(0);
    ASSERT_TRUE(OpenOn("furniture"));
    const int row = ArcadeRow();
    ASSERT_GE(row, 0);
    EXPECT_TRUE(IsEnabled(Row(row, "@HurryCapsule")));
    EXPECT_FALSE(IsEnabled(Row(row, "@BuyButton")));
    Frames(2);
    EXPECT_EQ(Text(Row(row, "@HurryCapsule@Time")).substr(0, 5), "01:59");
    EXPECT_EQ(Text(Row(row, "@HurryCapsule@Text")), "x4");

    ASSERT_TRUE(Press(Hurry()));
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(shop->GetCategory(), "drink");
    ASSERT_TRUE(Press(kStoreBack));
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(shop->GetCategory(), "furniture");
    EXPECT_GT(Remaining(), 7000.0f);
}

TEST_F(StoreHurryTest, AHurryBurstsThenTheImportArrives) {
    GiveDrinks(10);
    ASSERT_TRUE(OpenOn("furniture"));
    ASSERT_TRUE(Press(Hurry()));
    EXPECT_FALSE(InputOn(Find(kStoreRoot)));
    // A can jumps from the button to the end locator (-200, 0) in 0.4 s.
    SceneNode* can = nullptr;
    for (const auto& item : shop->GetShownItems())
        if (Gantry::Component* row = shop->FindEntry(item->name))
            if (auto* holder = dynamic_cast<ComponentMusicianDragDropArea*>(row->FindComponent("@DrinkTex")))
                if (holder->GetNode() != nullptr) can = holder->GetNode();
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(can->GetOpacity(), 0);
    Frames(12);
    EXPECT_GT(can->GetOpacity(), 200);
    EXPECT_LT(can->GetPosition().y, -20.0f);  // above the line, on its arc
    Frames(13);
    EXPECT_NEAR(can->GetPosition().x, -200.0f, 1.0f);
    EXPECT_NEAR(can->GetPosition().y, 0.0f, 1.0f);
    Frames(5);
    EXPECT_EQ(effects.Count("start drinkExplossion"), 1);
    EXPECT_EQ(audio.CountSound(89), 1);
    Frames(40);
    EXPECT_EQ(server->GetStat("energy_drinks"), 6);
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kPopup); }));
    EXPECT_EQ(Text(kTitle), "IMPORT ARRIVED!");
}

// A refused hurry used to leave the store without input for good. The back
// end takes the drinks whatever the balance; it refuses only an import that
// is no longer on its way.
TEST_F(StoreHurryTest, ARefusedHurryGivesTheInputBack) {
    GiveDrinks(10);
    ASSERT_TRUE(OpenOn("furniture"));
    ASSERT_TRUE(Press(Hurry()));
    server->GetImports().clear();  // gone elsewhere before the hurry lands
    Frames(70);
    EXPECT_TRUE(InputOn(Find(kStoreRoot)));
    EXPECT_EQ(server->GetStat("energy_drinks"), 10);
}

TEST_F(StoreHurryTest, ClosingDropsTheHurryStillOnItsWay) {
    GiveDrinks(10);
    ASSERT_TRUE(OpenOn("furniture"));
    ASSERT_TRUE(Press(Hurry()));
    shop->Close();
    Frames(90);
    EXPECT_EQ(effects.Count("start drinkExplossion"), 0);
    EXPECT_EQ(server->GetStat("energy_drinks"), 10);
    EXPECT_GT(Remaining(), 7000.0f);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
