/*
 * Runs the solo tap game frame by frame and reports what happens through events. Reset() prepares
 * a game and leaves it stopped, Start() lets Step() run, and Tap() and LandPoint() are called
 * between frames. A tap waits in pendingTaps_ until a flight is free, the flight adds to
 * pendingBoost_, and Step() turns that boost into intensity over several frames. The intensity in
 * turn sets the bonus rate, the speed of the clock and the fire.
 */
#include "Source/Game/Screens/Band/SoloRules.h"

#include <algorithm>
#include <cmath>

namespace Tunemoor {

namespace {

constexpr float kMaxIntensity = 2.0f;
constexpr float kMinIntensity = 1.0f;
constexpr float kIdleSeconds = 3.0f;
constexpr float kIdleBelow = 1.05f;
constexpr float kIdleBoost = 0.25f;
constexpr float kBurstPeriod = 3.0f;
constexpr float kFirstBurst = 0.1f;
constexpr float kFireDelay = 0.6f;
// Intensity bands, compared in double precision as the game did.
constexpr double kFireFrom = 1.55;
constexpr double kFireBelow = 1.5;
constexpr double kTopBand = 1.9;
constexpr double kBonusFrom = 1.5;
constexpr double kDoubleTimeAbove = 0.95;
constexpr float kBonusFactor = 1.1f;
constexpr float kFastModeExtra = 10.0f;

}  // namespace

float SoloRules::PointRate(int32_t attributeValue, int32_t level) {
    const float value = static_cast<float>(attributeValue);
    const float levelFactor = 1.0f + 0.25f * static_cast<float>(level - 1);
    // Value 100 at level 1 gives 200 x 1.6 / 10 / 14, about 2.29; level 3 multiplies that by 1.5,
    // about 3.43.
    return (value + 100.0f) * levelFactor * 1.6f / 10.0f / 14.0f;
}

int32_t SoloRules::FlightRepeats(int32_t points, int32_t sprite) {
    if (points <= 0) return 0;
    // The remainder goes to the first sprites: 14 points give sprites 0 and 1 three each and the
    // other four two each.
    return points / kFlyingSprites + (sprite < points % kFlyingSprites ? 1 : 0);
}

float SoloRules::TallyDuration(int32_t standardPoints, int32_t bonusPoints) {
    // The larger count sets the length: 30 standard and 12 bonus points take 30 x 0.022 + 0.12 =
    // 0.78 s.
    return static_cast<float>(std::max(standardPoints, bonusPoints)) * kTallyStep + kTallyLanding;
}

void SoloRules::Reset(float pointRate, int32_t taps) {
    active_ = false;
    onFire_ = false;
    pendingTaps_ = 0;
    intensity_ = 1.0f;
    pendingBoost_ = 0.0f;
    gameLength_ = kGameLength;
    timeLeft_ = kGameLength;
    pointRate_ = pointRate;
    totalPoints_ = standardPoints_ = bonusPoints_ = 0;
    standardAccumulator_ = bonusAccumulator_ = 0.0f;
    // A negative countdown and a zero burst timer both mean switched off.
    fireCountdown_ = -1.0f;
    burstTimer_ = 0.0f;
    pointsInFlight_ = 0;
    idleTimer_ = kIdleSeconds;
    tapsLeft_ = taps;
    tapsUsed_ = 0;
    barWidth_ = kBarFull;
}

void SoloRules::UpdateIdleNudge(const SoloFrame& frame, ISoloRulesEvents& events) {
    // Higher intensity pauses this countdown without restarting it; a tap during the game does
    // restart it.
    if (!(intensity_ < kIdleBelow) || idleTimer_ == 0.0f) return;
    idleTimer_ -= frame.dt;
    if (idleTimer_ >= 0.0f) return;
    idleTimer_ = kIdleSeconds;
    if (frame.inspirado > 0) {
        events.OnIdleNudge();
        pendingBoost_ += kIdleBoost;
    }
}

void SoloRules::UpdateFlights(double x, float dt, ISoloRulesEvents& events) {
    for (float& timer : flightTimers_) timer -= dt;
    const auto landed =
        std::remove_if(flightTimers_.begin(), flightTimers_.end(), [](float t) { return t < 0.0f; });
    // The landed flights are counted before the erase, which invalidates both iterators. Their
    // places are free for this frame's launches.
    activeFlights_ -= static_cast<int32_t>(flightTimers_.end() - landed);
    flightTimers_.erase(landed, flightTimers_.end());

    // With three flights out and four taps waiting, two launch now and two wait for a landing.
    const int32_t n = std::min(kMaxFlights - activeFlights_, pendingTaps_);
    for (int32_t i = 0; i < n; ++i) {
        ++activeFlights_;
        flightSlot_ = (flightSlot_ + 1) % kMaxFlights;
        // The timer includes the late start: the first flight lands after 0.3 s, the second after
        // 0.4 s.
        flightTimers_.push_back(static_cast<float>(i) * 0.1f + 0.3f);
        --pendingTaps_;
        // Each tap pushes less the higher the intensity already is.
        pendingBoost_ += x < 0.31 ? 0.33f : (x < 0.76 ? 0.16f : 0.09f);
        events.OnLaunchFlight(flightSlot_, i);
    }
}

void SoloRules::Step(const SoloFrame& frame, ISoloRulesEvents& events) {
    // A pause freezes the flights and the fire timers along with the clock.
    if (frame.hintShown || frame.shopOpen || !active_) return;
    const float dt = frame.dt;
    UpdateIdleNudge(frame, events);

    if (burstTimer_ != 0.0f) {
        burstTimer_ -= dt;
        if (burstTimer_ <= 0.0f) {
            burstTimer_ = kBurstPeriod;
            // Only whole points leave: from 2.7 two go and 0.7 waits for the next burst.
            const int32_t n = static_cast<int32_t>(bonusAccumulator_);
            pointsInFlight_ += n;
            events.OnBonusBurst(n);
            bonusAccumulator_ -= static_cast<float>(n);
        }
    }

    const float m0 = intensity_;
    const float factor = static_cast<double>(m0) > kBonusFrom ? kBonusFactor : 0.0f;
    standardAccumulator_ += pointRate_ * dt;
    bonusAccumulator_ += pointRate_ * factor * dt;
    if (standardAccumulator_ > 1.0f) {
        // The excess is dropped, as the game always did.
        standardAccumulator_ = 0.0f;
        ++pointsInFlight_;
        events.OnSpawnPoint(SoloPointKind::Standard);
    }

    timeLeft_ -= dt;
    const double x = static_cast<double>(m0) - 1.0;
    const bool doubled = x > kDoubleTimeAbove;
    if (doubled) timeLeft_ -= dt;
    // Raised on each running frame, not just on a change.
    events.OnDoubleTime(doubled);
    if (frame.fastMode) timeLeft_ -= kFastModeExtra * dt;
    // The rest of this frame still runs after the time is up; the next Step() returns at once.
    if (timeLeft_ < 0.0f) {
        active_ = false;
        events.OnTimeUp();
    }

    double f = timeLeft_ > gameLength_ ? 1.0 : static_cast<double>(timeLeft_ / gameLength_);
    if (f < 0.0) f = 0.0;
    // Half the time left gives 137 + 10 = 147.
    barWidth_ = static_cast<int32_t>(f * 275.0) + kBarEmpty;

    UpdateFlights(x, dt, events);

    const float w = intensity_;
    if (pendingBoost_ > 0.0f) {
        const float rate = onFire_ ? 1.0f : 2.0f;
        // The boost is paid out as intensity at the same rate, so 0.33 takes about 0.165 s, or
        // twice that on fire. What would pass the maximum is lost.
        pendingBoost_ -= rate * dt;
        intensity_ = std::min(kMaxIntensity, intensity_ + rate * dt);
    } else {
        const float slow = onFire_ ? 0.65f : 1.0f;
        // The fall slows towards the top: off fire it is about 1.68 per second at intensity 1, but
        // only 0.1 at intensity 2.
        intensity_ += dt * slow * (2.2f - intensity_) * std::pow(5.0f / intensity_, 1.5f) * -0.125f;
        intensity_ = std::max(kMinIntensity, intensity_);
    }

    if (fireCountdown_ > 0.0f) {
        fireCountdown_ -= dt;
        if (fireCountdown_ < 0.0f) {
            onFire_ = true;
            events.OnFireStart();
            burstTimer_ = kFirstBurst;
        }
    }

    const double before = w;
    const double m = intensity_;
    // Rising through 1.55 arms the fire and falling to 1.5 ends it, so a value wavering between
    // the two does not switch it off. The fall also cancels a countdown still running, so a short
    // peak never ignites.
    if (before < kFireFrom && m >= kFireFrom) {
        fireCountdown_ = kFireDelay;
    } else if (before > kFireBelow && m <= kFireBelow) {
        fireCountdown_ = -1.0f;
        burstTimer_ = 0.0f;
        onFire_ = false;
        events.OnFireEnd();
    } else if (before > kTopBand && m <= kTopBand) {
        events.OnFlamesOn();
    }
}

SoloTap SoloRules::Tap() {
    if (!active_) return SoloTap::Ignored;
    idleTimer_ = kIdleSeconds;
    // A refused tap has still reset the idle timer above.
    if (tapsLeft_ < 1) return SoloTap::Refused;
    --tapsLeft_;
    ++tapsUsed_;
    ++pendingTaps_;
    return SoloTap::Taken;
}

int32_t SoloRules::LandPoint(SoloPointKind kind) {
    // The reference picks the counter, so the total and the returned count both include this
    // point.
    int32_t& count = kind == SoloPointKind::Standard ? standardPoints_ : bonusPoints_;
    ++count;
    totalPoints_ = standardPoints_ + bonusPoints_;
    --pointsInFlight_;
    return count;
}

}  // namespace Tunemoor
