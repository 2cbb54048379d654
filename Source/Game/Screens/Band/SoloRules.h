// The rules of the solo tap game, apart from any screen: fourteen seconds in
// which the musician earns points for one song attribute at a rate set by
// the musician and the solo's level, and taps (each costing one inspirado)
// push the intensity up. High intensity sets the musician on fire (bonus
// points in bursts) and makes the time run twice as fast. Single-precision
// arithmetic on a fixed step, as the game has always done it; the screen
// feeds the frames in and turns the events into stage effects.
#pragma once

#include <cstdint>
#include <vector>

namespace Tunemoor {

enum class SoloPointKind : int32_t {
    Standard,
    Bonus,
};

// What happens inside a frame, in the order the rules meet it. Every method
// has an empty default so that a listener takes only what it shows.
class ISoloRulesEvents {
public:
    virtual ~ISoloRulesEvents() = default;
    // Three seconds of low intensity with inspirado in the balance: the
    // game pushes by itself.
    virtual void OnIdleNudge() {}
    // A point leaves the musician; it lands kPointFlightSeconds later.
    virtual void OnSpawnPoint(SoloPointKind) {}
    // The fire's bonus points leave in a burst, one every kBurstSpacing s.
    virtual void OnBonusBurst(int32_t /*count*/) {}
    // Time runs double (or normal again).
    virtual void OnDoubleTime(bool /*doubled*/) {}
    virtual void OnTimeUp() {}
    // An inspirado flight: `slot` the sprite 0-4, `order` its number within
    // the frame (it starts order x 0.1 s late).
    virtual void OnLaunchFlight(int32_t /*slot*/, int32_t /*order*/) {}
    virtual void OnFireStart() {}
    virtual void OnFireEnd() {}
    // The intensity fell back below the top band while still on fire.
    virtual void OnFlamesOn() {}
};

struct SoloFrame {
    float dt = 0.0f;
    // The assistant's hint is up: nothing moves.
    bool hintShown = false;
    // The store is open over the game: nothing moves.
    bool shopOpen = false;
    bool fastMode = false;
    // The balance the idle nudge asks about.
    int32_t inspirado = 0;
};

enum class SoloTap : int32_t {
    Ignored,  // the game is not running
    Taken,
    Refused,  // no inspirado left to spend
};

class SoloRules {
public:
    static constexpr float kGameLength = 14.0f;
    static constexpr int32_t kMaxFlights = 5;
    static constexpr float kPointFlightSeconds = 0.54f;
    static constexpr float kBurstSpacing = 0.24f;
    static constexpr int32_t kFlyingSprites = 6;
    static constexpr float kTallyStep = 0.022f;
    static constexpr float kTallyLanding = 0.12f;
    static constexpr int32_t kBarEmpty = 10;
    static constexpr int32_t kBarFull = 285;

    // Standard points per second for an attribute value at a solo level.
    static float PointRate(int32_t attributeValue, int32_t level);
    // How many of n points flying sprite i (of six) carries at the tally.
    static int32_t FlightRepeats(int32_t points, int32_t sprite);
    // Seconds from the tally to the end of the solo.
    static float TallyDuration(int32_t standardPoints, int32_t bonusPoints);

    // A new solo game for the musician's rate with `taps` inspirado to spend.
    // The flights already under way keep their sprites and timers.
    void Reset(float pointRate, int32_t taps);
    void Start() { active_ = true; }
    void Stop() { active_ = false; }
    bool IsActive() const { return active_; }

    void Step(const SoloFrame& frame, ISoloRulesEvents& events);
    SoloTap Tap();
    // A point reached its counter; returns that counter's new count.
    int32_t LandPoint(SoloPointKind kind);
    // The store added inspirado during the game: what can be spent now.
    void SetTapsLeft(int32_t taps) { tapsLeft_ = taps; }
    // The fire went out outside the rules (the collection ended it).
    void PutOutFire() { onFire_ = false; }

    float GetIntensity() const { return intensity_; }
    float GetPendingBoost() const { return pendingBoost_; }
    float GetTimeLeft() const { return timeLeft_; }
    float GetPointRate() const { return pointRate_; }
    int32_t GetBarWidth() const { return barWidth_; }
    bool IsOnFire() const { return onFire_; }
    float GetFireCountdown() const { return fireCountdown_; }
    float GetBurstTimer() const { return burstTimer_; }
    int32_t GetTapsLeft() const { return tapsLeft_; }
    int32_t GetTapsUsed() const { return tapsUsed_; }
    int32_t GetPendingTaps() const { return pendingTaps_; }
    int32_t GetActiveFlights() const { return activeFlights_; }
    int32_t GetPointsInFlight() const { return pointsInFlight_; }
    int32_t GetStandardPoints() const { return standardPoints_; }
    int32_t GetBonusPoints() const { return bonusPoints_; }
    int32_t GetTotalPoints() const { return totalPoints_; }

private:
    void UpdateIdleNudge(const SoloFrame& frame, ISoloRulesEvents& events);
    void UpdateFlights(double x, float dt, ISoloRulesEvents& events);

    bool active_ = false;
    bool onFire_ = false;
    int32_t activeFlights_ = 0;
    int32_t flightSlot_ = 0;
    int32_t pendingTaps_ = 0;
    std::vector<float> flightTimers_;
    float intensity_ = 1.0f;
    float pendingBoost_ = 0.0f;
    float gameLength_ = kGameLength;
    float timeLeft_ = kGameLength;
    float pointRate_ = 0.0f;
    int32_t totalPoints_ = 0;
    int32_t standardPoints_ = 0;
    int32_t bonusPoints_ = 0;
    float standardAccumulator_ = 0.0f;
    float bonusAccumulator_ = 0.0f;
    float fireCountdown_ = -1.0f;
    float burstTimer_ = 0.0f;
    int32_t pointsInFlight_ = 0;
    float idleTimer_ = 3.0f;
    int32_t tapsLeft_ = 0;
    int32_t tapsUsed_ = 0;
    int32_t barWidth_ = kBarFull;
};

}  // namespace Tunemoor
