/*
 * Places collectible sprites in the hub, flies them along curved paths to a counter or button, and
 * credits the counters in time with the flights. A pickup normally goes through three calls: Spawn
 * places the sprite, Setup gives it its final look, and Fly starts the movement and the delayed
 * credit. The sprites live in named slots under an area component, and the slots keep them between
 * the calls. Fly also slides the counter in and schedules its slide out through the EventBus,
 * which countersShown_ can veto.
 */
#include "Source/Game/Screens/Hub/HubPickups.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Source/Game/EventBus.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

constexpr float kCoinFlightSeconds = 0.6f;
constexpr float kCoinStagger = 0.1f;
// Equal to the coin flight time, so the first credit arrives as the first coin lands. Later
// credits follow one kCreditStep apart.
constexpr float kCreditDelay = 0.6f;
constexpr float kCreditStep = 0.07f;
constexpr float kButtonStaysSeconds = 1.5f;
constexpr float kEaseRate = 2.0f;
constexpr float kCounterIconY = -10.0f;
constexpr int32_t kRaisedLayer = 1;
constexpr int32_t kCurveSwing = 100;
constexpr int32_t kCurveSwingRange = 50;

ComponentPath gShopCashIcon(".Shop@HeaderArea@AvailableCashArea@Icon");

constexpr float kPickupFlightSeconds = 1.5f;
constexpr float kPickupShowSeconds = 4.0f;
constexpr float kItemFlightSeconds = 0.6f;
constexpr float kItemFadeDelay = 0.5f;
constexpr float kItemJiggleDelay = 0.5f;

constexpr const char* kCoinFrame = "coinsmall.png";
constexpr const char* kChestFrame = "3dcoin_large.png";

// What differs between the pickup kinds. Area and button point at the HubPaths globals and are
// resolved at use, so the table holds no component pointers that could go stale.
struct PickupInfo {
    ComponentPath* area;
    const char* slot;
    const char* shadow;
    ComponentPath* button;
    // Seconds from the start of the 1.5-second flight until the sprite begins its 0.15-second
    // fade.
    float fadeDelay;
    float creditDelay;
    // The still look Spawn gives, and the animated one Setup gives (null: none).
    const char* frame;
    const char* shadowFrame;
    const char* animation;
    const char* shadowAnimation;
};

// The kind's numeric value is the row index, so the rows must stay in the order of the PickupKind
// values. There is no range check here; callers must pass a real kind.
const PickupInfo& InfoOf(PickupKind kind) {
    static const PickupInfo kInfo[] = {
        {&HubPaths::FameArea, ".Fame", ".FameShadow", &HubPaths::FameButton, 1.4f, 1.5f, "3dfame_large.png",
         nullptr, nullptr, nullptr},
        {&HubPaths::DrinksArea, ".Drinks", ".DrinksShadow", &HubPaths::DrinkCounter, 1.5f, 1.5f,
         "can_pickup0000.png", "can_pickup_shadow.png", "energydrink_pickup", nullptr},
        {&HubPaths::InspiradoArea, ".Inspirado", ".InspiradoShadow", &HubPaths::InspiradoButton, 1.4f, 1.4f,
         "Inspirado_00000.png", "Inspirado_Shadow_00000.png", "Inspirado", "InspiradoShadow"},
    };
    return kInfo[static_cast<size_t>(kind)];
}

std::string PathOf(Gantry::Component* c) {
    return c != nullptr ? std::string(c->GetPath().CStr()) : std::string("(none)");
}

// Gives a slot a new sprite node, in place of the one it showed: a still
// frame, or an animation. A slot that cannot host a sprite, a frame missing
// from the loaded sheets or an unknown animation is reported; the slot then
// keeps what it showed. Returns the new sprite, or null.
SpriteNode* ShowSprite(Gantry::Component* slot, const char* frame, const char* animation,
                       uint8_t opacity = 255) {
    if (slot == nullptr) return nullptr;
    // Only this component type can hold a scene node, so the cast decides whether a slot can host
    // a sprite at all.
    auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(slot);
    if (host == nullptr) {
        Gantry::WarningPrint("Pickups: %s cannot show a sprite; the screen file must make it a sprite slot\n",
                             PathOf(slot).c_str());
        return nullptr;
    }
    Gantry::SmartPtr<SpriteNode> sprite(new SpriteNode());
    if (animation != nullptr) {
        sprite->SetAnimationByName(animation);
        // Leaving before SetNode is what lets the slot keep its still sprite when the animation is
        // unknown.
        if (sprite->GetAnimation() == nullptr) {
            Gantry::WarningPrint("Pickups: no animation \"%s\" for %s; its still look stays\n", animation,
                                 PathOf(slot).c_str());
            return nullptr;
        }
    } else {
        sprite->SetSpriteFrameByName(frame);
        if (sprite->GetSpriteFrame() == nullptr)
            Gantry::WarningPrint("Pickups: no sprite frame \"%s\" for %s\n", frame, PathOf(slot).c_str());
    }
    // Anchored at its middle, so that the scaling and rotation in the flights turn around the
    // sprite's centre.
    sprite->SetAnchor(Gantry::Vector2{0.5f, 0.5f});
    sprite->SetOpacity(opacity);
    host->SetNode(sprite.Get());
    host->InvalidateLayout();
    return sprite.Get();
}

// The sprite node a slot shows (its flights move and fade it), or null.
Gantry::SmartPtr<SceneNode> SpriteOf(Gantry::Component* slot) {
    auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(slot);
    return host != nullptr ? Gantry::SmartPtr<SceneNode>(host->GetNode()) : Gantry::SmartPtr<SceneNode>();
}

// Zero gives 0, not 1, so MakeFlightCurve sees a straight horizontal or vertical flight as having
// differing signs.
float Sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

Gantry::Vector2 WorldOf(Gantry::Component* c) {
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c);
    // A component that is missing or not visual reads as the world origin, so callers need no
    // check of their own but get a position that means nothing.
    if (visual == nullptr) return {};
    const Gantry::Vector3& p = visual->GetWorldPosition();
    return {p.x, p.y};
}

// A component's place in the area's own coordinates.
Gantry::Vector2 InArea(Gantry::Component* area, Gantry::Component* c) {
    if (area == nullptr || c == nullptr) return {};
    // Flights and slot positions are set in the area's own space, hence the conversion from world
    // coordinates.
    return area->WorldToLocal(WorldOf(c));
}

// The source's place in the area as the coins take it: its world position
// scaled by how much larger the area is drawn than the source, then in the
// area's coordinates. A source drawn at no size keeps its world position.
Gantry::Vector2 ScaledInArea(Gantry::Component* area, Gantry::Component* source) {
    auto* areaVisual = dynamic_cast<Gantry::ComponentVisual*>(area);
    auto* sourceVisual = dynamic_cast<Gantry::ComponentVisual*>(source);
    if (areaVisual == nullptr || sourceVisual == nullptr) return InArea(area, source);
    const float sourceScale = sourceVisual->GetWorldScale().x;
    // For example, an area drawn at scale 2 and a source at scale 1 give a ratio of 2, so a source
    // at world (100, 50) is treated as (200, 100) before the conversion.
    const float ratio = sourceScale != 0.0f ? areaVisual->GetWorldScale().x / sourceScale : 1.0f;
    const Gantry::Vector2 world = WorldOf(source);
    return area->WorldToLocal({world.x * ratio, world.y * ratio});
}

Gantry::Component* SlotOf(Gantry::Component* area, const std::string& name) {
    if (area == nullptr) return nullptr;
    Gantry::Component* slot = area->FindComponent(name.c_str());
    // The lookup is repeated with the full path through RequireComponent, whose result is not
    // used; the caller still gets null and must handle it.
    if (slot == nullptr) RequireComponent(std::string(area->GetPath().CStr()) + name);
    return slot;
}

// Eases in, so a sprite leaves slowly and gathers speed. The curve's points are offsets from where
// the node stands, not absolute positions.
TimedAction* EasedFlight(float seconds, const FlightCurve& curve) {
    return EaseIn::Create(BezierMove::Create(seconds, curve.points), kEaseRate);
}

}  // namespace

// Both delayed slide-outs are bound to this object, so they are cancelled here; otherwise the
// EventBus could call into it after it is gone.
HubPickups::~HubPickups() {
    EventBus::GetInstance()->CancelScheduled(
        EventBus::DelayedDelegate(this, &HubPickups::OnSlideCashButtonOut));
    EventBus::GetInstance()->CancelScheduled(EventBus::DelayedDelegate(this, &HubPickups::OnSlideCounterOut));
}

// Builds an S-shaped path relative to the start. From (0, 0) to (100, 0) the side vector is (0,
// -1); with swings of 120 and 130 the control points become (33, -120) and (66, 130), bending
// first to one side and then to the other.
FlightCurve HubPickups::MakeFlightCurve(const Gantry::Vector2& start, const Gantry::Vector2& end) {
    const Gantry::Vector2 d{end.x - start.x, end.y - start.y};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Equal start and end would divide by zero. The zero vector used instead makes side zero too,
    // so all the points are zero and the sprite stays put.
    const Gantry::Vector2 n = length > 0.0f ? Gantry::Vector2{d.x / length, d.y / length} : Gantry::Vector2{};
    // Both choices are perpendicular to the flight; the signs of the two distances decide which
    // side it swings to first.
    const Gantry::Vector2 side =
        Sign(d.x) != Sign(d.y) ? Gantry::Vector2{n.y, -n.x} : Gantry::Vector2{-n.y, n.x};
    const float r1 = static_cast<float>(kCurveSwing + SceneRand() % kCurveSwingRange);
    const float r2 = static_cast<float>(kCurveSwing + SceneRand() % kCurveSwingRange);
    FlightCurve curve;
    // The end point comes first in the array, followed by the two control points at about one and
    // two thirds of the way.
    curve.points[0] = d.x;
    curve.points[1] = d.y;
    curve.points[2] = 0.33f * d.x + r1 * side.x;
    curve.points[3] = 0.33f * d.y + r1 * side.y;
    curve.points[4] = 0.66f * d.x - r2 * side.x;
    curve.points[5] = 0.66f * d.y - r2 * side.y;
    return curve;
}

HubPickups::CoinPlan HubPickups::PlanCoins(int32_t amount) {
    CoinPlan plan;
    // The lower bound of 1 keeps the division below valid for amounts smaller than one flight's
    // worth, and the upper bound limits how long a large amount takes.
    plan.flights = std::clamp(amount / kCoinsPerFlight, 1, kMaxCoinFlights);
    // Whole-number division: 10 over 4 flights gives 2 per coin and a first credit of 10 - 8 + 2 =
    // 4, and 4 + 2 + 2 + 2 is 10 again.
    plan.perCoin = amount / plan.flights;
    // The first credit carries the rounding remainder, so the counter ends
    // exactly the amount higher.
    plan.firstCredit = amount - plan.flights * plan.perCoin + plan.perCoin;
    // The last credit falls at 0.6 + 0.07 * (flights - 1), so the button stays 0.9 seconds beyond
    // it. Four flights give 1.71 seconds.
    plan.duration = kCreditStep * static_cast<float>(plan.flights - 1) + kButtonStaysSeconds;
    return plan;
}

// With a source, this moves the chest and the coin group to it; without one, it creates the coin
// sprites instead. The call without a source therefore has to come first, as ClearPickups does, or
// FlyCoinsToChest finds no coins to move.
void HubPickups::SpawnCoinPickups(Gantry::Component* source, ComponentPath* area) {
    Gantry::Component* coinArea = RequireComponent(area != nullptr ? *area : HubPaths::CoinArea);
    if (coinArea == nullptr) return;
    Gantry::Component* chest = SlotOf(coinArea, ".CoinChest");
    if (source != nullptr) {
        const Gantry::Vector2 p = ScaledInArea(coinArea, source);
        if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(chest))
            visual->SetPosition({p.x, p.y, 0.0f});
        if (auto* coins = dynamic_cast<Gantry::ComponentVisual*>(SlotOf(coinArea, ".Coins")))
            coins->SetPosition({p.x + 15.0f, p.y + 15.0f, 0.0f});
    } else {
        for (int32_t i = 0; i < kCoinSprites; ++i) {
            Gantry::Component* coin = SlotOf(coinArea, ".Coins.Coin_" + std::to_string(i));
            if (coin == nullptr) continue;
            // Created clear, so the coins stay unseen until the flight fades them in.
            ShowSprite(coin, kCoinFrame, nullptr, 0);
        }
    }
    if (chest == nullptr) return;
    // The chest gets a fresh, clear sprite on each spawn; SetupCoinChest makes it visible.
    ShowSprite(chest, kChestFrame, nullptr, 0);
}

void HubPickups::SetupCoinChest(ComponentPath* area) {
    Gantry::Component* coinArea = RequireComponent(area != nullptr ? *area : HubPaths::CoinArea);
    Gantry::Component* chest = SlotOf(coinArea, ".CoinChest");
    if (chest == nullptr) return;
    chest->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString("0"));
    if (auto node = SpriteOf(chest)) node->SetOpacity(255);
}

// Starts the coin flights, the chest's own flight and the staggered credits, all timed from now,
// and returns how long the cash button stays. Every coin and the chest share one curve, so they
// follow the same path at different times.
float HubPickups::FlyCoinsToChest(int32_t amount, bool toShop, ComponentPath* area) {
    const CoinPlan plan = PlanCoins(amount);
    Gantry::Component* coinArea = RequireComponent(area != nullptr ? *area : HubPaths::CoinArea);
    Gantry::Component* coins = SlotOf(coinArea, ".Coins");

    Gantry::Vector2 target{};
    if (toShop) {
        Gantry::Component* icon = RequireComponent(gShopCashIcon);
        target = InArea(coinArea, icon);
        if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(icon)) {
            target.x -= 0.5f * visual->GetWidth();
            target.y += 0.5f * visual->GetHeight();
        }
    } else {
        Gantry::Component* cash = RequireComponent(HubPaths::CashButton);
        // Only x is read from the icon. The fixed y keeps the aim independent of how far the
        // button has slid when this runs.
        target = {InArea(coinArea, cash != nullptr ? cash->FindComponent("@Icon") : nullptr).x,
                  kCounterIconY};
    }
    const Gantry::Vector2 start = InArea(coinArea, coins);
    const FlightCurve curve = MakeFlightCurve(start, target);

    // There can be more flights than sprites, so sprites fly repeatedly. If there were 5 sprites,
    // 12 flights would give 2 rounds and 2 extra: the first two sprites fly three times and the
    // others twice, 12 in all.
    const int32_t sprites = std::min(plan.flights, kCoinSprites);
    const int32_t rounds = plan.flights / kCoinSprites;
    const int32_t extra = plan.flights % kCoinSprites;
    for (int32_t i = 0; i < sprites && coins != nullptr; ++i) {
        Gantry::Component* coin = coins->FindComponent((".Coin_" + std::to_string(i)).c_str());
        Gantry::SmartPtr<SceneNode> node = SpriteOf(coin);
        // A coin without a sprite is skipped, but the credits below do not depend on it, so the
        // full amount is still added.
        if (!node) continue;
        const int32_t times = rounds + (i < extra ? 1 : 0);
        node->SetScale(0.2f);
        // One round trip: fade in, grow and fly, then vanish and shrink, then jump back to the
        // slot's origin. The jump matters because the curve is relative; without it each repeat
        // would start where the last one ended.
        TimedAction* flight = Sequence::Create(
            Spawn::Create(
                Spawn::Create(FadeIn::Create(0.1f), EasedFlight(kCoinFlightSeconds, curve), nullptr),
                ScaleTo::Create(0.3f, 1.0f), nullptr),
            Spawn::Create(FadeOut::Create(0.01f), ScaleTo::Create(0.01f, 0.2f), nullptr),
            MoveTo::Create(0.01f, {0.0f, 0.0f}), nullptr);
        // The delay sits outside the repeat, so the sprites stay 0.1 seconds apart and only wait
        // once.
        node->RunAction(Sequence::Create(DelayTime::Create(kCoinStagger * static_cast<float>(i)),
                                         Repeat::Create(flight, times), nullptr));
    }

    if (Gantry::Component* chest = SlotOf(coinArea, ".CoinChest")) {
        chest->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString("1"));
        if (auto node = SpriteOf(chest)) {
            // One shake per further coin; a single coin only tips.
            TimedAction* shakes = nullptr;
            if (plan.flights > 1) {
                shakes = Repeat::Create(Sequence::Create(RotateTo::Create(0.035f, 10.0f),
                                                         RotateTo::Create(0.035f, -10.0f), nullptr),
                                        plan.flights - 1);
            } else {
                shakes = DelayTime::Create(0.0f);
            }
            // The chest tips for 0.08 seconds, shakes, then flies off and fades. One shake is two
            // turns of 0.035 seconds, which equals kCreditStep, so the shaking lasts as long as
            // the credits are spread out.
            node->RunAction(Sequence::Create(
                Spawn::Create(RotateTo::Create(0.08f, -5.0f), MoveBy::Create(0.08f, {0.0f, -4.0f}), nullptr),
                shakes, Spawn::Create(EasedFlight(kCoinFlightSeconds, curve), FadeOut::Create(0.7f), nullptr),
                nullptr));
        }
    }

    // The first credit carries the remainder, and the loop adds the rest at 0.67, 0.74 seconds and
    // so on. With a single flight the loop does nothing.
    counters_->AddCash(plan.firstCredit, toShop, kCreditDelay);
    for (int32_t i = 1; i < plan.flights; ++i)
        counters_->AddCash(plan.perCoin, toShop, kCreditDelay + kCreditStep * static_cast<float>(i));

    // The shop shows its own cash icon, so the hub's button is raised and slid in only for flights
    // that go to the hub's counter.
    if (!toShop) {
        if (Gantry::Component* cash = RequireComponent(HubPaths::CashButton)) {
            cash->PlayAnimation("slideIn", true);
            cash->SetLayer(kRaisedLayer);
        }
        EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &HubPickups::OnSlideCashButtonOut),
                                          plan.duration, 0);
    }
    return plan.duration;
}

void HubPickups::OnSlideCashButtonOut(intptr_t) {
    // Checked when the delay ends, not when it was scheduled, so counters shown in the meantime
    // are not slid away.
    if (countersShown_) return;
    if (Gantry::Component* cash = HubPaths::CashButton.Resolve()) cash->PlayAnimation("slideOut", true);
}

// Puts the still sprite and its shadow where their sources stand. Without a source, both go to the
// area's origin, and a shadow source given alone is ignored.
void HubPickups::SpawnPickup(PickupKind kind, Gantry::Component* source, Gantry::Component* shadowSource,
                             ComponentPath* area) {
    const PickupInfo& info = InfoOf(kind);
    Gantry::Component* pickupArea = RequireComponent(area != nullptr ? *area : *info.area);
    const Gantry::Vector2 p1 = InArea(pickupArea, source);
    const Gantry::Vector2 p2 = source != nullptr ? InArea(pickupArea, shadowSource) : Gantry::Vector2{};
    struct Part {
        const char* slot;
        const char* frame;
        Gantry::Vector2 at;
    };
    for (const Part& part : {Part{info.slot, info.frame, p1}, Part{info.shadow, info.shadowFrame, p2}}) {
        // Fame has no shadow slot.
        Gantry::Component* slot = pickupArea != nullptr ? pickupArea->FindComponent(part.slot) : nullptr;
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(slot);
        // Looked up directly and skipped quietly, because SlotOf would pass fame's absent shadow
        // on to RequireComponent.
        if (visual == nullptr) continue;
        visual->SetPosition({part.at.x, part.at.y, 0.0f});
        if (part.frame != nullptr) ShowSprite(visual, part.frame, nullptr);
    }
}

// Replaces the still sprites with animated ones, so it has to follow SpawnPickup, which would put
// the still frames back. The slots keep the positions that Spawn gave them.
void HubPickups::SetupPickupAnimation(PickupKind kind, ComponentPath* area) {
    const PickupInfo& info = InfoOf(kind);
    if (info.animation == nullptr) return;  // fame keeps its still sprite
    Gantry::Component* pickupArea = RequireComponent(area != nullptr ? *area : *info.area);
    ShowSprite(SlotOf(pickupArea, info.slot), nullptr, info.animation);
    if (info.shadowAnimation != nullptr)
        ShowSprite(SlotOf(pickupArea, info.shadow), nullptr, info.shadowAnimation);
}

// Flies the sprite to its counter and credits it near the end of the flight. The return value is
// the 4 seconds the counter stays in view, not the flight's length.
float HubPickups::FlyPickupToCounter(PickupKind kind, int32_t amount, ComponentPath* area) {
    const PickupInfo& info = InfoOf(kind);
    Gantry::Component* pickupArea = RequireComponent(area != nullptr ? *area : *info.area);
    Gantry::Component* button = RequireComponent(*info.button);
    Gantry::Component* sprite = SlotOf(pickupArea, info.slot);
    const Gantry::Vector2 target{
        InArea(pickupArea, button != nullptr ? button->FindComponent("@Icon") : nullptr).x, kCounterIconY};
    if (Gantry::SmartPtr<SceneNode> node = SpriteOf(sprite)) {
        const FlightCurve curve = MakeFlightCurve(InArea(pickupArea, sprite), target);
        // Flight and fade run side by side. Drinks start fading as the 1.5-second flight ends;
        // fame and inspirado start 0.1 seconds before that.
        node->RunAction(Spawn::Create(
            EasedFlight(kPickupFlightSeconds, curve),
            Sequence::Create(DelayTime::Create(info.fadeDelay), FadeOut::Create(0.15f), nullptr), nullptr));
    }
    if (kind != PickupKind::Fame) {
        Gantry::Component* shadow = pickupArea != nullptr ? pickupArea->FindComponent(info.shadow) : nullptr;
        // The shadow does not fly along; it fades out where it lies.
        if (auto node = SpriteOf(shadow)) node->RunAction(FadeOut::Create(0.2f));
    }
    switch (kind) {
        case PickupKind::Fame:
            counters_->AddFame(amount, info.creditDelay);
            break;
        case PickupKind::Drinks:
            counters_->AddDrinks(amount, info.creditDelay);
            break;
        // The counter rolls to what can be spent, whatever the amount.
        case PickupKind::Inspirado:
            counters_->RefreshInspiradoCounter(info.creditDelay);
            break;
    }
    if (button != nullptr) {
        button->PlayAnimation("slideIn", true);
        button->SetLayer(kRaisedLayer);
    }
    // The kind travels as the event's argument, so one handler can find the right button for all
    // three counters.
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &HubPickups::OnSlideCounterOut),
                                      kPickupShowSeconds, static_cast<intptr_t>(kind));
    return kPickupShowSeconds;
}

void HubPickups::OnSlideCounterOut(intptr_t kind) {
    // The range test comes before the cast because InfoOf uses the kind as an array index. It
    // relies on Inspirado being the highest kind.
    if (countersShown_ || kind < 0 || kind > static_cast<intptr_t>(PickupKind::Inspirado)) return;
    if (Gantry::Component* button = InfoOf(static_cast<PickupKind>(kind)).button->Resolve())
        button->PlayAnimation("slideOut", true);
}

// Unlike the other spawns, this has no default area: a null area leaves the slot null and nothing
// happens. Without a source the item is placed at the area's origin.
void HubPickups::SpawnItemPickup(Gantry::Component* source, ComponentPath* area, const std::string& frame) {
    Gantry::Component* itemArea = area != nullptr ? RequireComponent(*area) : nullptr;
    auto* node = dynamic_cast<Gantry::ComponentVisual*>(SlotOf(itemArea, ".Node"));
    if (node == nullptr) return;
    Gantry::Vector2 at{};
    if (source != nullptr) {
        const Gantry::Vector2 world = WorldOf(source);
        // The offset is added in world coordinates before the conversion, so its size inside the
        // area depends on the area's scale. itemArea cannot be null here, since the slot was found
        // in it.
        at = itemArea->WorldToLocal({world.x + 26.0f, world.y + 13.0f});
    }
    node->SetPosition({at.x, at.y, 0.0f});
    node->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{0.5f, 0.5f, 0.5f});
    ShowSprite(node, frame.c_str(), nullptr);
}

// Flies the item to the record button and makes the button react. Nothing is credited and no
// counter slides in; a missing sprite skips the flight but not the button's animations.
void HubPickups::FlyItemToRecordButton(ComponentPath* area) {
    Gantry::Component* itemArea = area != nullptr ? RequireComponent(*area) : nullptr;
    Gantry::Component* node = SlotOf(itemArea, ".Node");
    Gantry::Component* record = RequireComponent(HubPaths::RecordButton);
    if (node == nullptr || record == nullptr) return;
    if (auto sprite = SpriteOf(node)) {
        const FlightCurve curve = MakeFlightCurve(InArea(itemArea, node), InArea(itemArea, record));
        sprite->RunAction(Spawn::Create(
            EasedFlight(kItemFlightSeconds, curve),
            Sequence::Create(DelayTime::Create(kItemFadeDelay), FadeOut::Create(0.15f), nullptr), nullptr));
    }
    // Half a second is just before the 0.6-second flight ends and is also when the item starts to
    // fade, so the jiggle meets its arrival. The pulse below starts at once.
    AnimateComponentJiggle(record, kItemJiggleDelay);
    record->PlayAnimation("pulse", true);
}

// Runs the drink pickup backwards, from the drink counter to a target, without changing the count
// or sliding the counter. It uses the shared drinks slot, so it replaces any drink sprite already
// there.
void HubPickups::FlyDrinkBurst(Gantry::Component* target, float seconds) {
    Gantry::Component* counter = RequireComponent(HubPaths::DrinkCounter);
    Gantry::Component* hudIcon = counter != nullptr ? counter->FindComponent("@Icon") : nullptr;
    if (hudIcon == nullptr || target == nullptr) return;
    // The turning can, placed on the drink counter.
    SpawnPickup(PickupKind::Drinks, hudIcon, hudIcon, nullptr);
    SetupPickupAnimation(PickupKind::Drinks, nullptr);
    Gantry::Component* area = RequireComponent(HubPaths::DrinksArea);
    Gantry::SmartPtr<SceneNode> node = SpriteOf(SlotOf(area, ".Drinks"));
    if (!node) return;
    // The flight runs in design units; a UI drawn smaller than designed
    // shortens the world distance by its scale.
    float scale = std::min(1.0f, Gantry::UIManager::GetInstance().GetUniformScale());
    if (scale <= 0.0f) scale = 1.0f;  // no viewport yet
    const Gantry::Vector2 from = WorldOf(hudIcon);
    const Gantry::Vector2 to = WorldOf(target);
    // Only the difference between the points counts, so the start can be zero. At a UI scale of
    // 0.5, a world distance of 300 becomes 600 design units.
    const FlightCurve curve =
        MakeFlightCurve({0.0f, 0.0f}, {(to.x - from.x) / scale, (to.y - from.y) / scale});
    node->SetOpacity(255);
    // The fade waits for the whole flight, so the can stays solid until it reaches the target.
    node->RunAction(Spawn::Create(
        EasedFlight(seconds, curve),
        Sequence::Create(DelayTime::Create(seconds), FadeOut::Create(0.05f), nullptr), nullptr));
    if (auto shadow = SpriteOf(SlotOf(area, ".DrinksShadow"))) shadow->RunAction(FadeOut::Create(0.2f));
}

void HubPickups::ClearPickups() {
    // Every kind placed once with no source (the coins' sprites made), then
    // each collectible hidden: a sprite slot's sprite turns clear (the next
    // Spawn gives a new one), a plain component turns clear itself.
    SpawnCoinPickups(nullptr, nullptr);
    // These sprites are created fully visible, unlike the coins and chest, which is why the hiding
    // below has to follow.
    for (PickupKind kind : {PickupKind::Fame, PickupKind::Drinks, PickupKind::Inspirado})
        SpawnPickup(kind, nullptr, nullptr, nullptr);
    // Uses a plain lookup, so names an area does not have, such as fame's shadow, are passed over.
    const auto hide = [](Gantry::Component* area, const char* name) {
        Gantry::Component* c = area != nullptr ? area->FindComponent(name) : nullptr;
        if (c == nullptr) return;
        // A sprite slot is never made clear itself, only its current sprite; a clear slot could
        // leave the next spawned sprite unseen.
        if (dynamic_cast<ComponentMusicianDragDropArea*>(c) != nullptr) {
            if (auto sprite = SpriteOf(c)) sprite->SetOpacity(0);
        } else if (auto node = ComponentNodeAdapter::GetForComponent(c)) {
            node->SetOpacity(0);
        }
    };
    Gantry::Component* coinArea = HubPaths::CoinArea.Resolve();
    for (const char* name : {".CoinChest", ".CoinChestShadow"}) hide(coinArea, name);
    for (PickupKind kind : {PickupKind::Fame, PickupKind::Drinks, PickupKind::Inspirado}) {
        const PickupInfo& info = InfoOf(kind);
        Gantry::Component* area = info.area->Resolve();
        for (const char* name : {info.slot, info.shadow}) hide(area, name);
    }
}

}  // namespace Tunemoor
