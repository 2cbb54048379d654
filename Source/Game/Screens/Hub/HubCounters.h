// The hub's four currency counters and five song-attribute counters. An
// increase waits as "pending" until its pickups arrive (a collect) or a
// delayed update falls due; a decrease shows at once with a wobble.
#pragma once

#include <cstdint>
#include <vector>

#include "Source/Game/UI/ComponentPath.h"

namespace Tunemoor {

class BandModel;
class IHubStudio;
class IScreenAudio;
class UIController;

enum HubCounter : int32_t {
    kCounterCash = 0,
    kCounterInspirado = 1,
    kCounterFame = 2,
    kCounterDrinks = 3,
    kHubCounterCount = 4,
};

// Bits of the game model's counters-changed event; 0 means all (a reset).
enum CounterMask : uint32_t {
    kCounterMaskAll = 0,
    kCounterMaskFame = 1,
    kCounterMaskCash = 2,
    kCounterMaskInspirado = 4,
    kCounterMaskDrinks = 8,
};

constexpr int32_t kSongAttributeCount = 5;

class HubCounters {
public:
    struct Value {
        int32_t last = 0;
        int32_t shown = 0;
        int32_t pending = 0;
    };

    // `challenge` is the solo screen: while it is open an inspirado spend
    // does not wobble the button.
    HubCounters(IScreenAudio* audio, IHubStudio* studio, const UIController* challenge);

    void SetAudio(IScreenAudio* audio) { audio_ = audio; }
    void SetStudio(IHubStudio* studio) { studio_ = studio; }

    // The rolling texts' roll sounds; once the hub's screens are up.
    void SetRollSounds();

    void OnCountersChanged(uint32_t mask, bool silent);
    void OnRoyaltyPayment(int32_t amount);

    void AddCash(int32_t amount, bool alsoShop, float delay);
    void AddFame(int32_t amount, float delay);
    void AddDrinks(int32_t amount, float delay);
    void RefreshInspiradoCounter(float delay);
    void ShowInspiradoValue(int32_t value);
    void RefreshDrinksCounter(int32_t value);
    // The store's ways in from the cash and inspirado counters (their plus
    // signs and taps) open once the tutorial is over; the counters themselves
    // always show.
    void ApplyStoreShortcuts();
    int32_t GetSpendableInspirado() const;
    void ResetCounterRays();

    void SetSongAttribute(int32_t index, int32_t value, bool pop);
    void AddHudCounter(int32_t index, int32_t amount);
    void AddToSongAttribute(int32_t index, int32_t amount);
    void ClearSongAttributes();

    // Update step 6: the fame roll, once the game is not paused.
    void RunFameRoll();
    // Update step 7.
    void RunDelayedUpdates(float dt);

    const Value& Get(HubCounter counter) const { return values_[counter]; }
    int32_t GetSongAttribute(int32_t index) const { return songAttributeShown_[index]; }
    size_t CountDelayedUpdates() const { return delayed_.size(); }
    bool IsFameRollPending() const { return fameRollPending_; }

private:
    struct DelayedUpdate {
        HubCounter kind = kCounterCash;
        ComponentPath* button = nullptr;
        ComponentPath* text = nullptr;
        int32_t value = 0;
        float remaining = 0.0f;
    };

    static const char* StatName(HubCounter counter);
    static ComponentPath& ButtonOf(HubCounter counter);
    static ComponentPath& TextOf(HubCounter counter);
    bool TakePending(HubCounter counter, int32_t amount);
    void ShowNow(HubCounter counter);
    void ShowText(ComponentPath& text, int32_t value, bool roll);
    void Wobble(ComponentPath& button);
    void ResetRays(ComponentPath& button);
    bool IsChallengeOpen() const;
    // Inspirado taps of a solo the store has paused, not yet taken by the model.
    int32_t SoloTapsHeldByStore() const;
    int32_t TutorialStep() const;

    IScreenAudio* audio_ = nullptr;
    IHubStudio* studio_ = nullptr;
    const UIController* challenge_ = nullptr;
    Value values_[kHubCounterCount];
    int32_t songAttributeShown_[kSongAttributeCount] = {};
    std::vector<DelayedUpdate> delayed_;
    bool fameRollPending_ = false;
};

}  // namespace Tunemoor
