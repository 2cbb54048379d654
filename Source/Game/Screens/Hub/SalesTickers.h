// The hub's sales tickers: one sliding panel per selling song in
// ".mainscreen@SongSalesTickersArea", at most three on screen and the rest
// waiting, with the chart position and its trend, units sold, event icons,
// the viral look and the drink bursts of promoted songs. Five records are
// pooled with their components for the whole run; a sixth selling song waits
// in a queue until a record is free.
//
// Delayed calls (auto-collapse, recycle, burst arrival) carry the record's
// place in the pool. Records live as long as the tickers, so a late call
// acts on whatever song the record serves by then.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Source/Game/Screens/Common/HubPartSeams.h"

#include "Source/Game/Scene/ComponentRef.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class HubPickups;
class IScreenAudio;
class IScreenEffects;
class MusicianHandle;
struct SongRecord;

enum TickerSlideState : int32_t {
    kTickerSlidOut = 0,
    kTickerCollapsing = 1,
    kTickerExpanded = 2,
    kTickerCollapsed = 3,
};

enum TickerViralLevel : int32_t {
    kTickerNotViral = 0,
    kTickerHit = 1,
    kTickerViralHit = 2,
};

struct TickerRecord {
    ComponentRef component;
    ComponentRef blueSparks;
    ComponentRef orangeSparks;
    SongRecord* song = nullptr;
    int32_t slideState = kTickerSlidOut;
    bool waiting = false;
    bool autoCollapsePending = false;
    bool trendUp = true;
    int32_t goodIcons = 0;
    int32_t badIcons = 0;
    int32_t viralLevel = kTickerNotViral;
    int32_t serial = 0;
    int32_t pendingBursts = 0;
    bool burstInFlight = false;
    bool glowing = false;
};

class SalesTickers : public IHubTickers {
public:
    static constexpr int32_t kPoolSize = 5;
    static constexpr int32_t kMaxShown = 3;
    static constexpr int32_t kIconSlots = 6;
    static constexpr float kTickerX = -25.0f;
    // Where a reset leaves the tickers it moves, off the screen's left edge.
    static constexpr float kParkedX = -400.0f;
    static constexpr float kFirstRowY = 132.0f;
    static constexpr float kRowHeight = 100.0f;
    static constexpr int32_t kRestackTag = 10101;

    SalesTickers(IScreenAudio* audio, IScreenEffects* effects);
    ~SalesTickers();
    SalesTickers(const SalesTickers&) = delete;
    SalesTickers& operator=(const SalesTickers&) = delete;

    void SetAudio(IScreenAudio* audio) { audio_ = audio; }
    void SetEffects(IScreenEffects* effects) { effects_ = effects; }
    // The drink bursts fly as the hub's drink pickups.
    void SetPickups(HubPickups* pickups) { pickups_ = pickups; }

    // ---- what the hub calls ----
    // A song entering its sales; a song already ticked or queued is ignored.
    void AddSalesTicker(SongRecord* song) override;
    // The per-frame pass.
    void UpdateSalesTickers();
    void UpdateSalesTickers(float) override { UpdateSalesTickers(); }
    // The song's sales ended: the viral look goes and the ticker leaves.
    void OnSongSalesFinished(SongRecord* song) override;
    void RemoveSalesTicker(SongRecord* song);
    // The HUD came back: every shown ticker slides in collapsed.
    void ShowTickersCollapsed() override;
    // The blackout came up: every active ticker slides out.
    void HideTickers(bool keep);
    void HideTickers() override { HideTickers(true); }
    void ForgetTickers() override { ResetTickers(); }
    // The viral bubbles follow their ticker's sparks, or wait off screen.
    void PlaceBubbles(bool hidden) override;
    // Binds the tap beside the tickers to CollapseExpandedTickers; the
    // catcher starts disabled (the hub's Build).
    void Build();
    // The press of ".mainscreen@HideTickersHack".
    void CollapseExpandedTickers();
    // The hub's reset: each active ticker's slider and the first places off
    // screen, every record free as it was made and the queue empty.
    void ResetTickers();

    // ---- what the viral events popup calls ----
    void SetTickerViralLevel(SongRecord* song, int32_t level);
    void SetTickerGlow(SongRecord* song, bool on);
    // False when the song has no ticker or its six slots of the kind are full.
    bool PrepareTickerEventSlot(SongRecord* song, bool good, Gantry::Vector3& worldPosition);
    void AddTickerEventIcon(SongRecord* song, bool good, MusicianHandle* musician);
    // A chart boost of a promoted song: one drink burst each.
    void AddTickerDrinkBursts(SongRecord* song, int32_t count);

    // ---- state, for the hub and tests ----
    const TickerRecord* FindTicker(const SongRecord* song) const;
    const std::vector<TickerRecord*>& GetActive() const { return active_; }
    size_t CountFree() const { return free_.size(); }
    size_t CountQueued() const { return queued_.size(); }

private:
    TickerRecord* Find(const SongRecord* song) const;
    // The record a delayed call was made for, null when it has moved on.
    TickerRecord* FromCall(intptr_t argument);
    intptr_t CallArgument(const TickerRecord& ticker) const;
    void TakeRecord(SongRecord* song);
    // The hub's reset: every field as at creation; the panel, the particle
    // anchors, the song and the serial stay.
    void ResetRecord(TickerRecord& ticker);
    void ParkTickers();
    bool CreateTickerComponent(TickerRecord& ticker);
    void UpdateTickerStatus(TickerRecord& ticker);
    void ShowTicker(TickerRecord& ticker);
    void ExpandTicker(TickerRecord& ticker);
    void CollapseTicker(TickerRecord& ticker);
    void ShowTickerCollapsed(TickerRecord& ticker);
    void HideTicker(TickerRecord& ticker, bool keep);
    void RecycleTicker(TickerRecord& ticker);
    void PlayTrend(TickerRecord& ticker, bool up);
    void StopParticles(const TickerRecord& ticker);
    void LaunchDrinkBurst(TickerRecord& ticker);
    Gantry::Component* EventSlot(TickerRecord& ticker, bool good, int32_t index);

    // Delayed calls from the game event bus.
    void OnAutoCollapseDue(intptr_t argument);
    void OnRecycleDue(intptr_t argument);
    void OnDrinkBurstArrived(intptr_t argument);
    // Component events.
    void OnTickerPressed(ComponentButtonPush* clicked);
    void OnHideTickersHackPressed(ComponentButtonPush*) { CollapseExpandedTickers(); }
    void OnTickerAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                   bool& handled);
    void PlaySound(int32_t id);

    IScreenAudio* audio_ = nullptr;
    IScreenEffects* effects_ = nullptr;
    HubPickups* pickups_ = nullptr;
    std::array<TickerRecord, kPoolSize> pool_;
    std::vector<TickerRecord*> free_;
    std::map<const SongRecord*, TickerRecord*> songs_;
    std::map<const Gantry::Component*, TickerRecord*> components_;
    std::vector<TickerRecord*> active_;
    std::deque<SongRecord*> queued_;
};

}  // namespace Tunemoor
