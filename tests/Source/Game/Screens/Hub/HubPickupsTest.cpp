// Coins flying into the hub's cash counter: how an amount is split into
// flights and credits, and when the counter takes each credit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Hub/HubPickups.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Scene/StudioSceneParts.h"
#include "tests/Source/Game/Screens/Common/HubFixture.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

TEST(HubPickupsPlan, AnAmountSplitsIntoFlightsWithTheRemainderFirst) {
    struct Case {
        int32_t amount;
        int32_t flights, perCoin, firstCredit;
        float duration;
    };
    const Case cases[] = {
        {12000, 2, 6000, 6000, 1.57f},   {12345, 2, 6172, 6173, 1.57f},
        {4999, 1, 4999, 4999, 1.5f},     {123456, 24, 5144, 5144, 3.11f},
        {250000, 50, 5000, 5000, 4.93f}, {9000000, 50, 180000, 180000, 4.93f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const HubPickups::CoinPlan plan = HubPickups::PlanCoins(c.amount);
        EXPECT_EQ(plan.flights, c.flights);
        EXPECT_EQ(plan.perCoin, c.perCoin);
        EXPECT_EQ(plan.firstCredit, c.firstCredit);
        EXPECT_EQ(plan.firstCredit + (plan.flights - 1) * plan.perCoin, c.amount) << "the counter ends exact";
        EXPECT_NEAR(plan.duration, c.duration, 1e-4f);
    }
}

TEST(HubPickupsPlan, TheCurveSwingsToOneSideOfTheLine) {
    std::srand(7);
    for (const auto& [end, sameSigns] : {std::pair{Gantry::Vector2{100.0f, 50.0f}, true},
                                         std::pair{Gantry::Vector2{100.0f, -50.0f}, false}}) {
        const FlightCurve curve = HubPickups::MakeFlightCurve({10.0f, 10.0f}, end);
        const float dx = end.x - 10.0f, dy = end.y - 10.0f;
        EXPECT_EQ(curve.points[0], dx);
        EXPECT_EQ(curve.points[1], dy);
        // The first control point lies 100 to 149 units off the line, on the
        // side the signs choose; the second on the other side.
        const float length = std::sqrt(dx * dx + dy * dy);
        const float off1 =
            ((curve.points[2] - 0.33f * dx) * -dy + (curve.points[3] - 0.33f * dy) * dx) / length;
        const float off2 =
            ((curve.points[4] - 0.66f * dx) * -dy + (curve.points[5] - 0.66f * dy) * dx) / length;
        EXPECT_GE(std::fabs(off1), 100.0f);
        EXPECT_LT(std::fabs(off1), 150.0f);
        EXPECT_EQ(off1 > 0.0f, sameSigns);
        EXPECT_EQ(off2 > 0.0f, !sameSigns);
    }
}

class HubPickupsTest : public HubWithBand {
protected:
    HubPickupsTest() : HubWithBand(13) {}  // the counter buttons are live
    void SetUp() override {
        HubWithBand::SetUp();
        if (HasFatalFailure()) return;
        server->SetStat("cash", 1000);
        model->OnCurrencyChanged.Raise(kCounterMaskAll, model, 0);
        StepFrames(2);
    }
    int32_t Shown() { return hub->GetCounters().Get(kCounterCash).shown; }
    double CashTarget() {
        auto* text = dynamic_cast<ComponentRollingText*>(
            Find(".PlayerAttributes.BucketsContainer.CashButton.CashText"));
        return text ? text->GetTargetValue() : -1.0;
    }
};

// Coins earned under a screen that hid the counters: the cash button slides
// in for the flight and out after it.
TEST_F(HubPickupsTest, CoinsCreditTheCounterAsTheyLand) {
    hub->HideMenuButtons();
    Frames(60);
    model->IncrementStat("cash", 12345, false, false);
    ASSERT_EQ(hub->GetCounters().Get(kCounterCash).pending, 12345);
    hub->GetPickups().SpawnCoinPickups(nullptr, nullptr);
    hub->GetPickups().SetupCoinChest(nullptr);
    EXPECT_NEAR(hub->GetPickups().FlyCoinsToChest(12345, false, nullptr), 1.57f, 1e-4f);
    EXPECT_EQ(hub->GetCounters().Get(kCounterCash).pending, 0);
    Frames(35);  // 0.583 s
    EXPECT_EQ(CashTarget(), 1000.0);
    Frames(4);  // 0.65 s
    EXPECT_EQ(CashTarget(), 1000.0 + 6173);
    Frames(3);  // 0.70 s
    EXPECT_EQ(CashTarget(), 1000.0 + 12345);
    Frames(51);  // 1.55 s
    EXPECT_FALSE(IsPlaying(".PlayerAttributes.BucketsContainer.CashButton", "slideOut"));
    Frames(3);  // 1.60 s
    EXPECT_TRUE(IsPlaying(".PlayerAttributes.BucketsContainer.CashButton", "slideOut"));
}

// Counters slid back in by the hub stay in after a flight.
TEST_F(HubPickupsTest, CountersShownKeepTheCashButtonIn) {
    hub->HideMenuButtons();
    hub->ShowEnergyDrinkCounter();
    model->IncrementStat("cash", 5000, false, false);
    hub->GetPickups().FlyCoinsToChest(5000, false, nullptr);
    Frames(120);
    EXPECT_FALSE(IsPlaying(".PlayerAttributes.BucketsContainer.CashButton", "slideOut"));
    EXPECT_EQ(Shown(), 6000);
}

TEST_F(HubPickupsTest, FameAndDrinksCreditTheirCounterAsTheSpriteLands) {
    struct Case {
        PickupKind kind;
        const char* stat;
        HubCounter counter;
    };
    for (const Case& c : {Case{PickupKind::Fame, "fame", kCounterFame},
                          Case{PickupKind::Drinks, "energy_drinks", kCounterDrinks}}) {
        SCOPED_TRACE(c.stat);
        model->IncrementStat(c.stat, 3, false, false);
        ASSERT_EQ(hub->GetCounters().Get(c.counter).pending, 3);
        hub->GetPickups().SpawnPickup(c.kind, nullptr, nullptr, nullptr);
        EXPECT_EQ(hub->GetPickups().FlyPickupToCounter(c.kind, 3, nullptr), 4.0f);
        EXPECT_EQ(hub->GetCounters().Get(c.counter).pending, 0);
        EXPECT_EQ(hub->GetCounters().CountDelayedUpdates(), 1u);
        Frames(88);  // 1.47 s
        EXPECT_EQ(hub->GetCounters().CountDelayedUpdates(), 1u) << "still flying";
        Frames(3);
        EXPECT_EQ(hub->GetCounters().CountDelayedUpdates(), 0u);
        Frames(160);
    }
}

// The sprite a pickup slot shows: its frame's name, or what is missing.
std::string ShownFrame(Gantry::Component* slot) {
    auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(slot);
    if (host == nullptr) return "(not a sprite slot)";
    auto* sprite = dynamic_cast<SpriteNode*>(host->GetNode());
    if (sprite == nullptr) return "(no sprite)";
    return sprite->GetSpriteFrame() != nullptr ? sprite->GetSpriteFrame()->name.CStr() : "(no frame)";
}

SpriteNode* SpriteIn(Gantry::Component* slot) {
    auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(slot);
    return host != nullptr ? dynamic_cast<SpriteNode*>(host->GetNode()) : nullptr;
}

float RotationOf(Gantry::Component* c) {
    auto* rotation = c->FindProperty<Gantry::Rotation>("rotation");
    return rotation != nullptr ? rotation->GetValue().z : 0.0f;
}

class HubPickupSpritesTest : public HubPickupsTest {
protected:
    void SetUp() override {
        HubPickupsTest::SetUp();
        // The frames come from the loading-stage sheet the game reads (a
        // screen of the hub may have loaded it already); a stand-in page
        // spares the test a render device.
        Gantry::SpriteFrameCache& cache = Gantry::SpriteFrameCache::GetInstance();
        cache.AddSpriteFramesWithFile("spritesheets/ui_generic_ios_hd.plist", page_.Get(), "");
        ASSERT_TRUE(cache.GetSpriteFrame("coinsmall.png"));
    }
    void TearDown() override {
        AnimationManager::GetInstance().Clear();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        HubPickupsTest::TearDown();
    }
    std::string FrameAt(const std::string& slot) {
        return ShownFrame(Find(".PlayerAttributes.Collectibles" + slot));
    }

private:
    Gantry::SmartPtr<Gantry::Texture> page_{new SizedTexture()};
};

TEST_F(HubPickupSpritesTest, FlownPickupsShowTheirSprites) {
    struct Case {
        PickupKind kind;
        const char* slot;
        const char* frame;
        const char* shadow;
        const char* shadowFrame;
    };
    const Case cases[] = {
        {PickupKind::Fame, ".FameArea.Fame", "3dfame_large.png", nullptr, nullptr},
        {PickupKind::Drinks, ".DrinksArea.Drinks", "can_pickup0000.png", ".DrinksArea.DrinksShadow",
         "can_pickup_shadow.png"},
        {PickupKind::Inspirado, ".InspiradoArea.Inspirado", "Inspirado_00000.png",
         ".InspiradoArea.InspiradoShadow", "Inspirado_Shadow_00000.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        hub->GetPickups().SpawnPickup(c.kind, nullptr, nullptr, nullptr);
        hub->GetPickups().FlyPickupToCounter(c.kind, 1, nullptr);
        Frames(30);  // mid-flight
        EXPECT_EQ(FrameAt(c.slot), c.frame);
        if (c.shadow != nullptr) {
            EXPECT_EQ(FrameAt(c.shadow), c.shadowFrame);
        }
    }

    hub->GetPickups().SpawnCoinPickups(nullptr, nullptr);
    hub->GetPickups().SetupCoinChest(nullptr);
    hub->GetPickups().FlyCoinsToChest(12000, false, nullptr);
    Frames(10);
    for (int i = 0; i < HubPickups::kCoinSprites; ++i)
        EXPECT_EQ(FrameAt(".CoinArea.Coins.Coin_" + std::to_string(i)), "coinsmall.png") << i;
    EXPECT_EQ(FrameAt(".CoinArea.CoinChest"), "3dcoin_large.png");
}

// A game reset leaves every collectible hidden, a flight under way included:
// the coins get their sprites, unseen; the chest, the pickups and their
// shadows turn clear; the next Spawn shows its kind again.
TEST_F(HubPickupSpritesTest, AGameResetHidesEveryCollectibleUntilTheNextSpawn) {
    hub->GetPickups().SpawnPickup(PickupKind::Fame, nullptr, nullptr, nullptr);
    hub->GetPickups().FlyPickupToCounter(PickupKind::Fame, 1, nullptr);
    hub->GetPickups().SpawnCoinPickups(nullptr, nullptr);
    hub->GetPickups().SetupCoinChest(nullptr);
    Frames(10);
    model->OnGameReset.Raise(model, 0);

    for (int i = 0; i < HubPickups::kCoinSprites; ++i) {
        SCOPED_TRACE(i);
        const std::string coin = ".CoinArea.Coins.Coin_" + std::to_string(i);
        EXPECT_EQ(FrameAt(coin), "coinsmall.png");
        if (SpriteNode* sprite = SpriteIn(Find(".PlayerAttributes.Collectibles" + coin)))
            EXPECT_EQ(sprite->GetOpacity(), 0);
    }
    // A sprite slot's sprite, or a plain component's own colour.
    const auto opacity = [&](const char* slot) -> int {
        Gantry::Component* c = Find(std::string(".PlayerAttributes.Collectibles") + slot);
        if (c == nullptr) return -1;
        if (dynamic_cast<ComponentMusicianDragDropArea*>(c) != nullptr) {
            SpriteNode* sprite = SpriteIn(c);
            return sprite != nullptr ? sprite->GetOpacity() : -2;
        }
        auto* colour = c->FindProperty<Gantry::Colour>("colour");
        return colour != nullptr ? colour->GetValue().a : -3;
    };
    const char* hidden[] = {".CoinArea.CoinChest",
                            ".CoinArea.CoinChestShadow",
                            ".FameArea.Fame",
                            ".DrinksArea.Drinks",
                            ".DrinksArea.DrinksShadow",
                            ".InspiradoArea.Inspirado",
                            ".InspiradoArea.InspiradoShadow"};
    for (const char* slot : hidden) EXPECT_EQ(opacity(slot), 0) << slot;
    Frames(90);
    for (const char* slot : hidden) EXPECT_EQ(opacity(slot), 0) << slot << " shows again by itself";

    for (PickupKind kind : {PickupKind::Fame, PickupKind::Drinks, PickupKind::Inspirado})
        hub->GetPickups().SpawnPickup(kind, nullptr, nullptr, nullptr);
    hub->GetPickups().SpawnCoinPickups(nullptr, nullptr);
    hub->GetPickups().SetupCoinChest(nullptr);
    for (const char* slot :
         {".CoinArea.CoinChest", ".FameArea.Fame", ".DrinksArea.Drinks", ".DrinksArea.DrinksShadow",
          ".InspiradoArea.Inspirado", ".InspiradoArea.InspiradoShadow"})
        EXPECT_EQ(opacity(slot), 255) << slot;
}

// A reward spawned while the last one of its kind still flies, or after it
// landed, waits whole and upright where it was placed: the flights move,
// turn and fade the sprite each Spawn replaces, never the slot, so neither
// the last flight's curve, shakes and fade nor its end pose reach the next.
TEST_F(HubPickupSpritesTest, ARewardSpawnedDuringOrAfterAFlightWaitsWholeWhereItWasPlaced) {
    auto* source = dynamic_cast<Gantry::ComponentVisual*>(
        Find(".PlayerAttributes.BucketsContainer.FameButton")->FindComponent("@Icon"));
    ASSERT_NE(source, nullptr);
    HubPickups& pickups = hub->GetPickups();
    struct Case {
        bool coins;
        int framesFlown;
    };
    for (const Case& c : {Case{true, 20}, Case{true, 150}, Case{false, 30}, Case{false, 150}}) {
        SCOPED_TRACE(testing::Message() << (c.coins ? "coins" : "fame") << " after " << c.framesFlown);
        auto* slot = dynamic_cast<Gantry::ComponentVisual*>(
            Find(c.coins ? ".PlayerAttributes.Collectibles.CoinArea.CoinChest"
                         : ".PlayerAttributes.Collectibles.FameArea.Fame"));
        ASSERT_NE(slot, nullptr);
        const auto spawn = [&] {
            if (c.coins) {
                pickups.SpawnCoinPickups(source, nullptr);
                pickups.SetupCoinChest(nullptr);
            } else {
                pickups.SpawnPickup(PickupKind::Fame, source, source, nullptr);
            }
        };
        spawn();
        const Gantry::Vector3 placed = slot->GetPosition();
        SpriteNode* first = SpriteIn(slot);
        ASSERT_NE(first, nullptr);
        if (c.coins)
            pickups.FlyCoinsToChest(12000, false, nullptr);
        else
            pickups.FlyPickupToCounter(PickupKind::Fame, 1, nullptr);
        Frames(c.framesFlown);
        if (c.framesFlown < 60) {
            EXPECT_NE(first->GetPosition().y, 0.0f) << "the first reward's sprite flies";
        }
        spawn();
        SpriteNode* second = SpriteIn(slot);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second, first);
        Frames(150);  // past every flight's end
        EXPECT_EQ(slot->GetPosition().x, placed.x);
        EXPECT_EQ(slot->GetPosition().y, placed.y);
        EXPECT_EQ(RotationOf(slot), 0.0f);
        EXPECT_EQ(slot->GetColour().a, 255);
        EXPECT_EQ(second->GetPosition().x, 0.0f);
        EXPECT_EQ(second->GetPosition().y, 0.0f);
        EXPECT_EQ(second->GetRotation(), 0.0f);
        EXPECT_EQ(second->GetOpacity(), 255);
    }
}

// The song-sales coins as the game flies them after a load: the ten coin
// sprites come from the hub's answer to the model's game reset, which the
// model raises as it takes the loaded game (the store reports the finished
// load); nothing here spawns them without a source.
TEST_F(HubPickupSpritesTest, SalesCoinsAfterALoadShowTheirSprites) {
    model->OnGameLoadedFromStore(0);
    Frames(30);
    Gantry::Component* source = Find(".PlayerAttributes.BucketsContainer.CashButton")->FindComponent("@Icon");
    hub->GetPickups().SpawnCoinPickups(source, nullptr);
    hub->GetPickups().SetupCoinChest(nullptr);
    hub->GetPickups().FlyCoinsToChest(12000, false, nullptr);
    Frames(10);
    for (int i = 0; i < HubPickups::kCoinSprites; ++i)
        EXPECT_EQ(FrameAt(".CoinArea.Coins.Coin_" + std::to_string(i)), "coinsmall.png") << i;
}

// An unlock's item pickup (the quests screen's lyrics area): the given
// frame as a new sprite, half size, beside its source; the flight takes it
// to the record button, fading, and the button jiggles.
TEST_F(HubPickupSpritesTest, AnItemPickupShowsItsFrameBesideItsSourceAndFliesToTheRecordButton) {
    UIController* quests = hub->GetChild(HubChild::Quests);
    hub->PushChild(quests);
    ASSERT_TRUE(quests->IsOpen());
    Frames(2);
    ComponentPath lyrics(".QuestsScreen@Collectibles.LyricsArea");
    Gantry::Component* area = lyrics.Resolve();
    ASSERT_NE(area, nullptr);
    auto* node = dynamic_cast<Gantry::ComponentVisual*>(area->FindComponent(".Node"));
    ASSERT_NE(node, nullptr);
    auto* source = dynamic_cast<Gantry::ComponentVisual*>(
        Find(".PlayerAttributes.BucketsContainer.CashButton")->FindComponent("@Icon"));
    ASSERT_NE(source, nullptr);

    HubPickups& pickups = hub->GetPickups();
    pickups.SpawnItemPickup(source, &lyrics, "lyrics_icon.png");
    EXPECT_EQ(ShownFrame(node), "lyrics_icon.png");
    const Gantry::Vector3 world = source->GetWorldPosition();
    const Gantry::Vector2 at = area->WorldToLocal({world.x + 26.0f, world.y + 13.0f});
    EXPECT_NEAR(node->GetPosition().x, at.x, 0.01f);
    EXPECT_NEAR(node->GetPosition().y, at.y, 0.01f);
    EXPECT_EQ(node->FindProperty<Gantry::Vector3>("scale")->GetValue().x, 0.5f);

    Frames(1);  // laid out where it was placed, as the reward shows before it is collected
    auto* record = dynamic_cast<Gantry::ComponentVisual*>(
        Find(".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton"));
    ASSERT_NE(record, nullptr);
    const Gantry::Vector2 target =
        area->WorldToLocal({record->GetWorldPosition().x, record->GetWorldPosition().y});
    const Gantry::Vector3 placed = node->GetPosition();
    SpriteNode* item = SpriteIn(node);
    ASSERT_NE(item, nullptr);
    pickups.FlyItemToRecordButton(&lyrics);
    EXPECT_TRUE(IsPlaying(".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton", "pulse"));
    Frames(40);  // 0.67 s: landed and faded
    // The sprite flew the curve from the slot to the record button; the slot stayed.
    EXPECT_NEAR(item->GetPosition().x, target.x - placed.x, 0.5f);
    EXPECT_NEAR(item->GetPosition().y, target.y - placed.y, 0.5f);
    EXPECT_EQ(item->GetOpacity(), 0);
    EXPECT_EQ(node->GetPosition().x, placed.x);
    EXPECT_EQ(node->GetColour().a, 255);

    // The next unlock shows whole again, with its own frame, at its place.
    pickups.SpawnItemPickup(nullptr, &lyrics, "coinsmall.png");
    EXPECT_EQ(ShownFrame(node), "coinsmall.png");
    EXPECT_EQ(SpriteIn(node)->GetOpacity(), 255);
    EXPECT_EQ(SpriteIn(node)->GetPosition().x, 0.0f);
    EXPECT_EQ(node->GetPosition().x, 0.0f);
    quests->Close();
}

// Setup turns the still sprites into the animated looks; without the
// animations loaded the still ones stay.
TEST_F(HubPickupSpritesTest, SetupGivesTheAnimatedLooks) {
    HubPickups& pickups = hub->GetPickups();
    pickups.SpawnPickup(PickupKind::Drinks, nullptr, nullptr, nullptr);
    pickups.SetupPickupAnimation(PickupKind::Drinks, nullptr);
    EXPECT_EQ(FrameAt(".DrinksArea.Drinks"), "can_pickup0000.png");

    for (const char* file : {"effects/energydrink_pickup.xml", "effects/famepickup.xml"})
        ASSERT_NE(AnimationManager::GetInstance().LoadFile(file, ""), 0u) << file;
    struct Case {
        PickupKind kind;
        const char* slot;
        const char* animation;
    };
    const Case cases[] = {
        {PickupKind::Drinks, ".DrinksArea.Drinks", "energydrink_pickup"},
        {PickupKind::Inspirado, ".InspiradoArea.Inspirado", "Inspirado"},
        {PickupKind::Inspirado, ".InspiradoArea.InspiradoShadow", "InspiradoShadow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        pickups.SpawnPickup(c.kind, nullptr, nullptr, nullptr);
        pickups.SetupPickupAnimation(c.kind, nullptr);
        auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(
            Find(std::string(".PlayerAttributes.Collectibles") + c.slot));
        ASSERT_NE(host, nullptr);
        auto* sprite = dynamic_cast<SpriteNode*>(host->GetNode());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetAnimation(), AnimationManager::GetInstance().FindAnimation(c.animation).Get());
    }
    // Fame has no animated look: its still sprite stays.
    pickups.SpawnPickup(PickupKind::Fame, nullptr, nullptr, nullptr);
    pickups.SetupPickupAnimation(PickupKind::Fame, nullptr);
    EXPECT_EQ(FrameAt(".FameArea.Fame"), "3dfame_large.png");
}

// A sales ticker's drink burst flies the turning can from the drink counter
// to the ticker; on a UI drawn smaller than designed the flight covers the
// world distance divided by the UI's scale (a larger one is not divided).
TEST_F(HubPickupSpritesTest, ADrinkBurstFliesTheTurningCanAcrossTheScaledDistance) {
    ASSERT_NE(AnimationManager::GetInstance().LoadFile("effects/energydrink_pickup.xml", ""), 0u);
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    const Gantry::Vector2 viewport = ui.GetViewportSize();
    const Gantry::Vector2 design = ui.GetDesignSize();
    auto* drinks =
        dynamic_cast<Gantry::ComponentVisual*>(Find(".PlayerAttributes.Collectibles.DrinksArea.Drinks"));
    auto* counterIcon = dynamic_cast<Gantry::ComponentVisual*>(
        Find(".PlayerAttributes.BucketsContainer.EnergyDrinkCounter")->FindComponent("@Icon"));
    auto* target = dynamic_cast<Gantry::ComponentVisual*>(
        Find(".PlayerAttributes.BucketsContainer.CashButton")->FindComponent("@Icon"));
    ASSERT_NE(drinks, nullptr);
    ASSERT_NE(counterIcon, nullptr);
    ASSERT_NE(target, nullptr);
    for (float uiScale : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(uiScale);
        // The viewport as the window gives it (each UI frame reads it anew).
        const Gantry::Vector3 from = counterIcon->GetWorldPosition(), to = target->GetWorldPosition();
        ui.SetViewportSize(design.x * uiScale, design.y * uiScale);
        hub->GetPickups().FlyDrinkBurst(target, 0.5f);
        ui.SetViewportSize(viewport.x, viewport.y);
        auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(drinks);
        auto* can = host != nullptr ? dynamic_cast<SpriteNode*>(host->GetNode()) : nullptr;
        ASSERT_NE(can, nullptr);
        EXPECT_EQ(can->GetAnimation(),
                  AnimationManager::GetInstance().FindAnimation("energydrink_pickup").Get())
            << "the can turns as it flies";
        Frames(31);
        const float divide = std::min(1.0f, uiScale);
        EXPECT_NEAR(can->GetPosition().x, (to.x - from.x) / divide, 0.5f);
        EXPECT_NEAR(can->GetPosition().y, (to.y - from.y) / divide, 0.5f);
        Frames(10);
        EXPECT_EQ(can->GetOpacity(), 0) << "the can fades as it lands";
    }
}

// Coins leave their source's world position scaled by how much larger the
// coin area is drawn than the source.
TEST_F(HubPickupsTest, CoinsStartAtTheSourceScaledToTheArea) {
    auto* source = dynamic_cast<Gantry::ComponentVisual*>(
        Find(".PlayerAttributes.BucketsContainer.CashButton")->FindComponent("@Icon"));
    auto* area = dynamic_cast<Gantry::ComponentVisual*>(Find(".PlayerAttributes.Collectibles.CoinArea"));
    auto* chest =
        dynamic_cast<Gantry::ComponentVisual*>(Find(".PlayerAttributes.Collectibles.CoinArea.CoinChest"));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(chest, nullptr);
    const Gantry::Vector3 scale = source->FindProperty<Gantry::Vector3>("scale")->GetValue();
    source->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{scale.x * 0.5f, scale.y * 0.5f, scale.z});
    Frames(2);
    const float ratio = area->GetWorldScale().x / source->GetWorldScale().x;
    ASSERT_GT(std::fabs(ratio - 1.0f), 0.1f) << "the source is drawn at the area's size";
    const Gantry::Vector3 world = source->GetWorldPosition();
    hub->GetPickups().SpawnCoinPickups(source, nullptr);
    const Gantry::Vector2 expected = area->WorldToLocal({world.x * ratio, world.y * ratio});
    EXPECT_NEAR(chest->GetPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(chest->GetPosition().y, expected.y, 1e-3f);
    const Gantry::Vector2 unscaled = area->WorldToLocal({world.x, world.y});
    EXPECT_GT(std::fabs(chest->GetPosition().x - unscaled.x) + std::fabs(chest->GetPosition().y - unscaled.y),
              1.0f);
    source->SetProperty<Gantry::Vector3>("scale", scale);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
