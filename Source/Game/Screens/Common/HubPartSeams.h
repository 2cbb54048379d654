// What the hub asks of the parts built beside it: the sales tickers, the
// pickups, the hint controller and the children of the song flow. Each is
// found by interface: the hub holds the ticker and pickup parts, and asks
// its children by casting them to the interface they implement. A part that
// is missing (a stub child, a part not installed) is skipped, so the hub
// runs the flow with whatever is there.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tunemoor {

class MusicianHandle;
struct SongRecord;

// The sales tickers along the hub's left edge.
class IHubTickers {
public:
    virtual ~IHubTickers() = default;
    // The per-frame pass: at most three shown while no screen is open.
    virtual void UpdateSalesTickers(float dt) = 0;
    virtual void AddSalesTicker(SongRecord* song) = 0;
    // The song's sales are over: its ticker loses its viral look and goes.
    virtual void OnSongSalesFinished(SongRecord* song) = 0;
    // Slides every live ticker out (a full screen opens).
    virtual void HideTickers() = 0;
    // Lays every shown ticker down collapsed (the HUD comes back).
    virtual void ShowTickersCollapsed() = 0;
    // The hub reset: every ticker off screen and forgotten, every pending
    // ticker call dropped.
    virtual void ForgetTickers() = 0;
    // Places the viral bubbles; hidden moves them out of sight.
    virtual void PlaceBubbles(bool hidden) = 0;
};

// The collectibles that fly into the counters.
class IHubPickups {
public:
    virtual ~IHubPickups() = default;
    // Spawns none of each kind and hides the collectibles.
    virtual void ClearPickups() = 0;
};

// What the hub reads of the song settings screen when it closes.
struct SongSettingsChoice {
    std::string name;
    std::string genre;
    std::string lyricalStyle;
    std::string recordLabel;
};
class ISongSettingsScreen {
public:
    virtual ~ISongSettingsScreen() = default;
    virtual bool WasCancelled() const = 0;
    virtual SongSettingsChoice GetChoice() const = 0;
};

// The musicians the assign screen put on the phase's roles.
class IAssignScreen {
public:
    virtual ~IAssignScreen() = default;
    virtual std::vector<std::pair<uint32_t, MusicianHandle*>> GetAssignments() const = 0;
    virtual void ResetSelection() = 0;
    // The hand hint shows at once (the studio's assign hint).
    virtual void ShowHandHintNow() = 0;
    // A touch on the slots is under way.
    virtual bool IsTouchActive() const = 0;
};

// A screen that shows one song (results, charts, sales).
class ISongScreen {
public:
    virtual ~ISongScreen() = default;
    virtual void SetSong(SongRecord* song) = 0;
    // The release results of a record label (sales screen only).
    virtual void SetRelease(const std::string& labelKey, const std::string& text) = 0;
    // 1 while the screen is still busy with earlier results.
    virtual int32_t GetState() const = 0;
    // The payout of the sales reached the hub's counters (sales screen only).
    virtual void CollectEarnings() = 0;
};

class IAwardScreen {
public:
    virtual ~IAwardScreen() = default;
    virtual void SetAward(const std::string& name, int32_t value1, int32_t value2) = 0;
};

class IRoyaltiesScreen {
public:
    virtual ~IRoyaltiesScreen() = default;
    // Its panel is present, active and enabled.
    virtual bool IsShowing() const = 0;
    virtual void PrepareCollection(int32_t amount) = 0;
    virtual void SetIntroMode(bool intro) = 0;
};

}  // namespace Tunemoor

namespace Tunemoor {

class IInfoScreen {
public:
    virtual ~IInfoScreen() = default;
    virtual void SetPage(int32_t page) = 0;
};

}  // namespace Tunemoor
