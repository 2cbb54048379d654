/*
 * Plays the flights of coins into a cash counter and of a drink from its counter to a target. For
 * coins the order is SpawnCoinPickups, which places the chest unseen, SetupCoinChest, which
 * reveals it, then FlyCoinsToChest, which starts the motion and books the cash in steps timed to
 * match. PlanCoins fixes the number of flights and credits, and MakeFlightCurve gives the path
 * shared by coins and chest. Positions are converted into the area's own coordinates before the
 * sprites are placed there.
 */
#include "Source/Game/Screens/HubPickups.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Source/Game/EventBus.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Screens/HubCounters.h"
#include "Source/Game/Screens/HubPaths.h"
#include "Source/Game/Screens/RequiredComponent.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

constexpr float kCoinFlightSeconds = 0.6f;
constexpr float kCoinStagger = 0.1f;
// Equal to one coin's flight, so the counter first moves when the first coin arrives.
constexpr float kCreditDelay = 0.6f;
// The same as one shake of the chest, two turns of 0.035 seconds, so shakes and credits keep one
// rhythm.
constexpr float kCreditStep = 0.07f;
constexpr float kButtonStaysSeconds = 1.5f;
constexpr float kEaseRate = 2.0f;
constexpr float kCounterIconY = -10.0f;
constexpr int32_t kRaisedLayer = 1;
constexpr int32_t kCurveSwing = 100;
constexpr int32_t kCurveSwingRange = 50;

ComponentPath gShopCashIcon(".Shop@HeaderArea@AvailableCashArea@Icon");

float Sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

Gantry::Vector2 WorldOf(Gantry::Component* c) {
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c);
    if (visual == nullptr) return {};
    const Gantry::Vector3& p = visual->GetWorldPosition();
    return {p.x, p.y};
}

// A component's place in the area's own coordinates.
Gantry::Vector2 InArea(Gantry::Component* area, Gantry::Component* c) {
    // Either one missing gives a default vector, so callers need not check before asking for a
    // place.
    if (area == nullptr || c == nullptr) return {};
    return area->WorldToLocal(WorldOf(c));
}

Gantry::Component* SlotOf(Gantry::Component* area, const std::string& name) {
    if (area == nullptr) return nullptr;
    Gantry::Component* slot = area->FindComponent(name.c_str());
    // The full path goes through RequireComponent on a miss, but its result is dropped: the caller
    // still gets null and must handle it.
    if (slot == nullptr) RequireComponent(std::string(area->GetPath().CStr()) + name);
    return slot;
}

TimedAction* EasedFlight(float seconds, const FlightCurve& curve) {
    return EaseIn::Create(BezierMove::Create(seconds, curve.points), kEaseRate);
}

}  // namespace

HubPickups::~HubPickups() {
    // The slide-out may still be waiting on the bus; cancelling it keeps the bus from calling a
    // destroyed object. The delegate must name the same method as the one scheduled.
    EventBus::GetInstance()->CancelScheduled(EventBus::DelayedDelegate(this, &HubPickups::OnSlideCashButtonOut));
}

// Returns offsets from the start, not places: the end first, then two control points near one and
// two thirds of the way, pushed to opposite sides for an S shape. For d = (300, 400) the direction
// is (0.6, 0.8) and the side (-0.8, 0.6). With both swings at 100 the control points are (19, 192)
// and (278, 204).
FlightCurve HubPickups::MakeFlightCurve(const Gantry::Vector2& start, const Gantry::Vector2& end) {
    const Gantry::Vector2 d{end.x - start.x, end.y - start.y};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Start and end may coincide; the length check avoids dividing by zero.
    const Gantry::Vector2 n = length > 0.0f ? Gantry::Vector2{d.x / length, d.y / length} : Gantry::Vector2{};
    // Choosing the normal by the signs mirrors the curve with the direction: the side leans
    // against d.x and along d.y, so flights to the left and right bend alike.
    const Gantry::Vector2 side = Sign(d.x) != Sign(d.y) ? Gantry::Vector2{n.y, -n.x} : Gantry::Vector2{-n.y, n.x};
    const float r1 = static_cast<float>(kCurveSwing + SceneRand() % kCurveSwingRange);
    const float r2 = static_cast<float>(kCurveSwing + SceneRand() % kCurveSwingRange);
    FlightCurve curve;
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
    // At least one coin flies, however small the amount, which also keeps the division below from
    // dividing by zero.
    plan.flights = std::clamp(amount / kCoinsPerFlight, 1, kMaxCoinFlights);
    // With 103 cash and 10 flights, perCoin is 10 and the first credit is 103 - 100 + 10 = 13;
    // nine more of 10 make 103. The duration is 0.07 * 9 + 1.5 = 2.13 seconds.
    plan.perCoin = amount / plan.flights;
    // The first credit carries the rounding remainder, so the counter ends
    // exactly the amount higher.
    plan.firstCredit = amount - plan.flights * plan.perCoin + plan.perCoin;
    plan.duration = kCreditStep * static_cast<float>(plan.flights - 1) + kButtonStaysSeconds;
    return plan;
}

// A null area means the hub's own coin area. With a source, chest and coins move to it; without
// one they stay in place and the coin sprites are enabled but clear, so that each can fade in as
// it flies.
void HubPickups::SpawnCoinPickups(Gantry::Component* source, ComponentPath* area) {
    Gantry::Component* coinArea = RequireComponent(area != nullptr ? *area : HubPaths::CoinArea);
    if (coinArea == nullptr) return;
    Gantry::Component* chest = SlotOf(coinArea, ".CoinChest");
    if (source != nullptr) {
        const Gantry::Vector2 p = InArea(coinArea, source);
        if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(chest)) visual->SetPosition({p.x, p.y, 0.0f});
        if (auto* coins = dynamic_cast<Gantry::ComponentVisual*>(SlotOf(coinArea, ".Coins")))
            coins->SetPosition({p.x + 15.0f, p.y + 15.0f, 0.0f});
    } else {
        for (int32_t i = 0; i < kCoinSprites; ++i) {
            Gantry::Component* coin = SlotOf(coinArea, ".Coins.Coin_" + std::to_string(i));
            if (coin == nullptr) continue;
            coin->SetEnabled(true);
            if (auto node = ComponentNodeAdapter::GetForComponent(coin)) node->SetOpacity(0);
        }
    }
    if (chest == nullptr) return;
    chest->SetEnabled(true);
    // Enabled yet fully transparent: SetupCoinChest raises the opacity when the chest is to be
    // seen.
    if (auto node = ComponentNodeAdapter::GetForComponent(chest)) node->SetOpacity(0);
}

void HubPickups::SetupCoinChest(ComponentPath* area) {
    Gantry::Component* coinArea = RequireComponent(area != nullptr ? *area : HubPaths::CoinArea);
    Gantry::Component* chest = SlotOf(coinArea, ".CoinChest");
    if (chest == nullptr) return;
    chest->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString("0"));
    if (auto node = ComponentNodeAdapter::GetForComponent(chest)) node->SetOpacity(255);
}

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
        // Only x comes from the icon. The height is fixed in the area's coordinates, so it does
        // not matter where the button stands before its slide-in further down.
        target = {InArea(coinArea, cash != nullptr ? cash->FindComponent("@Icon") : nullptr).x, kCounterIconY};
    }
    const Gantry::Vector2 start = InArea(coinArea, coins);
    const FlightCurve curve = MakeFlightCurve(start, target);

    const int32_t sprites = std::min(plan.flights, kCoinSprites);
    // Flights beyond the number of sprites reuse them. If there were 5 sprites and 13 flights,
    // rounds would be 2 and extra 3: three coins fly three times and two fly twice, 13 in all.
    const int32_t rounds = plan.flights / kCoinSprites;
    const int32_t extra = plan.flights % kCoinSprites;
    for (int32_t i = 0; i < sprites && coins != nullptr; ++i) {
        Gantry::Component* coin = coins->FindComponent((".Coin_" + std::to_string(i)).c_str());
        Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(coin);
        if (!node) continue;
        const int32_t times = rounds + (i < extra ? 1 : 0);
        node->SetScale(0.2f);
        // One lap flies, fades and shrinks, then returns to the origin. The return is needed
        // because the curve is relative: a repeated lap would otherwise start where the last one
        // ended.
        TimedAction* flight = Sequence::Create(
            Spawn::Create(Spawn::Create(FadeIn::Create(0.1f), EasedFlight(kCoinFlightSeconds, curve), nullptr),
                          ScaleTo::Create(0.3f, 1.0f), nullptr),
            Spawn::Create(FadeOut::Create(0.01f), ScaleTo::Create(0.01f, 0.2f), nullptr),
            MoveTo::Create(0.01f, {0.0f, 0.0f}), nullptr);
        node->RunAction(Sequence::Create(DelayTime::Create(kCoinStagger * static_cast<float>(i)),
                                         Repeat::Create(flight, times), nullptr));
    }

    if (Gantry::Component* chest = SlotOf(coinArea, ".CoinChest")) {
        chest->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString("1"));
        if (auto node = ComponentNodeAdapter::GetForComponent(chest)) {
            // One shake per further coin; a single coin only tips.
            TimedAction* shakes = nullptr;
            if (plan.flights > 1) {
                shakes = Repeat::Create(
                    Sequence::Create(RotateTo::Create(0.035f, 10.0f), RotateTo::Create(0.035f, -10.0f), nullptr),
                    plan.flights - 1);
            } else {
                // Stands in as an empty step. Sequence::Create reads its arguments up to the first
                // null, so a null here would end the list early and the chest would never take
                // off.
                shakes = DelayTime::Create(0.0f);
            }
            node->RunAction(Sequence::Create(
                Spawn::Create(RotateTo::Create(0.08f, -5.0f), MoveBy::Create(0.08f, {0.0f, -4.0f}), nullptr),
                shakes,
                Spawn::Create(EasedFlight(kCoinFlightSeconds, curve), FadeOut::Create(0.7f), nullptr), nullptr));
        }
    }

    // Credits run on their own timers and not from the animation, so the whole amount is booked
    // even when no coin or chest was found.
    counters_->AddCash(plan.firstCredit, toShop, kCreditDelay);
    for (int32_t i = 1; i < plan.flights; ++i)
        counters_->AddCash(plan.perCoin, toShop, kCreditDelay + kCreditStep * static_cast<float>(i));

    if (!toShop) {
        if (Gantry::Component* cash = RequireComponent(HubPaths::CashButton)) {
            cash->PlayAnimation("slideIn", true);
            cash->SetLayer(kRaisedLayer);
        }
        // The button leaves 0.9 seconds after the last credit: for ten flights that credit comes
        // at 0.6 + 0.63 = 1.23 and the slide-out at 2.13.
        EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &HubPickups::OnSlideCashButtonOut),
                                          plan.duration, 0);
    }
    return plan.duration;
}

void HubPickups::OnSlideCashButtonOut(intptr_t) {
    // Checked when the delay ends, not when it was scheduled, so the button stays if the counters
    // are being shown by then.
    if (countersShown_) return;
    if (Gantry::Component* cash = HubPaths::CashButton.Resolve()) cash->PlayAnimation("slideOut", true);
}

void HubPickups::FlyDrinkBurst(Gantry::Component* target, float seconds) {
    Gantry::Component* counter = RequireComponent(HubPaths::DrinkCounter);
    Gantry::Component* hudIcon = counter != nullptr ? counter->FindComponent("@Icon") : nullptr;
    Gantry::Component* area = RequireComponent(HubPaths::DrinksArea);
    Gantry::Component* can = SlotOf(area, ".Drinks");
    if (hudIcon == nullptr || target == nullptr || can == nullptr) return;
    const Gantry::Vector2 start = InArea(area, hudIcon);
    // Put back on the counter's icon each time, since the last flight left it at its target.
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(can)) visual->SetPosition({start.x, start.y, 0.0f});
    can->SetEnabled(true);
    const Gantry::Vector2 from = WorldOf(hudIcon);
    const Gantry::Vector2 to = WorldOf(target);
    // Starting from (0, 0) is enough, as the curve depends only on the difference between start
    // and end.
    const FlightCurve curve = MakeFlightCurve({0.0f, 0.0f}, {to.x - from.x, to.y - from.y});
    Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(can);
    if (!node) return;
    // The last burst ended in a fade-out, so the can must be made visible again before it flies.
    node->SetOpacity(255);
    // The fade waits out the whole flight and then takes 0.05 seconds, so the can disappears on
    // the target and not on its way.
    node->RunAction(Spawn::Create(EasedFlight(seconds, curve),
                                  Sequence::Create(DelayTime::Create(seconds), FadeOut::Create(0.05f), nullptr),
                                  nullptr));
    if (auto shadow = ComponentNodeAdapter::GetForComponent(SlotOf(area, ".DrinksShadow")))
        shadow->RunAction(FadeOut::Create(0.2f));
}

}  // namespace Tunemoor
