// The collectibles that fly along a curve into the hub's counters: coins out
// of a shaking chest into the cash counter (or the store's header), and the
// drink cans of the sales tickers' bursts. The flights run as scene actions
// on the sprite nodes the slot components of ".PlayerAttributes.Collectibles"
// show (each Spawn gives a slot a new one, so a flight never reaches the next
// pickup); the counters are credited through HubCounters' delayed updates as
// the pickups land.
#pragma once

#include "Source/Game/Screens/Common/HubPartSeams.h"

#include <cstdint>
#include <string>

#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/math/Vector.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class HubCounters;

// The single-sprite pickups, each with its area, slots and counter.
enum class PickupKind : int32_t {
    Fame,
    Drinks,
    Inspirado,
};

// A cubic curve relative to its start, as BezierMove reads it: the end, then
// the two control points.
struct FlightCurve {
    float points[6] = {};
};

class HubPickups : public IHubPickups {
public:
    static constexpr int32_t kCoinSprites = 10;
    static constexpr int32_t kCoinsPerFlight = 5000;
    static constexpr int32_t kMaxCoinFlights = 50;

    explicit HubPickups(HubCounters& counters) : counters_(&counters) {}
    ~HubPickups();
    HubPickups(const HubPickups&) = delete;
    HubPickups& operator=(const HubPickups&) = delete;

    // The hub's counters-shown flag: while set, the counter buttons stay in.
    void SetCountersShown(bool shown) { countersShown_ = shown; }
    // After a reset: every kind placed once with no source, and every
    // collectible hidden.
    void ClearPickups() override;

    // Swings to one side and back, differently each time.
    static FlightCurve MakeFlightCurve(const Gantry::Vector2& start, const Gantry::Vector2& end);

    // No source: the ten coin sprites are made, unseen. A source: the chest
    // and the coins move there. Either way the chest gets its sprite, unseen.
    void SpawnCoinPickups(Gantry::Component* source, ComponentPath* area);
    void SetupCoinChest(ComponentPath* area);
    // Credits the amount in up to fifty steps as the coins land; returns how
    // long the whole show takes, in seconds.
    float FlyCoinsToChest(int32_t amount, bool toShop, ComponentPath* area);
    // Fame, drinks and inspirado: one sprite and its shadow placed at the
    // sources (null: the area's origin), flown into the counter, which rolls
    // as it lands. Fly returns how long the show takes.
    void SpawnPickup(PickupKind kind, Gantry::Component* source, Gantry::Component* shadowSource,
                     ComponentPath* area);
    // The animated look after Spawn: the drink can turns, inspirado and its
    // shadow pulse; fame has none. Without the animation the still sprite stays.
    void SetupPickupAnimation(PickupKind kind, ComponentPath* area);
    float FlyPickupToCounter(PickupKind kind, int32_t amount, ComponentPath* area);
    // An item's sprite (the frame) placed beside the source at half size;
    // Fly takes it to the record button, which jiggles and pulses.
    void SpawnItemPickup(Gantry::Component* source, ComponentPath* area, const std::string& frame);
    void FlyItemToRecordButton(ComponentPath* area);

    // The turning can from the drink counter to the target (a ticker's icon).
    void FlyDrinkBurst(Gantry::Component* target, float seconds);

    // How the coin show credits and times an amount.
    struct CoinPlan {
        int32_t flights = 0;
        int32_t perCoin = 0;
        int32_t firstCredit = 0;
        float duration = 0.0f;
    };
    static CoinPlan PlanCoins(int32_t amount);

private:
    void OnSlideCashButtonOut(intptr_t);
    // The argument is the PickupKind whose counter button slides out.
    void OnSlideCounterOut(intptr_t kind);

    HubCounters* counters_;
    bool countersShown_ = false;
};

}  // namespace Tunemoor
