// What the rules back end tells the rest of the game: achievement progress,
// currency reports for analytics, the hint controller's sale offers, the
// save store of the player state and the gift-code service. The game plugs
// in every one at start-up (tests plug in recording fakes); the back end has
// no stand-in of its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tunemoor {

struct AchievementRecord;
struct ChartEvent;

// The achievement services of the primary user, and the game model's popup.
class IAchievementReporter {
public:
    virtual ~IAchievementReporter() = default;
    // Every change of an achievement's statistic, with its new value.
    virtual void SetAchievementProgress(const char* achievementId, int32_t value) = 0;
    // The achievement the change reached.
    virtual void ShowAchievementPopup(const AchievementRecord& row) = 0;
};

enum class Currency { Coin, Inspirado, EnergyDrinks };

// The analytics reporter's currency reports ("virtualTransaction"). The
// source is the change's code, which analytics names as its transaction type.
class IAnalyticsReporter {
public:
    virtual ~IAnalyticsReporter() = default;
    virtual void ReportCurrencyChange(Currency currency, int32_t oldBalance, int32_t change, int source) = 0;
};

// The hint controller's timed-sale offer.
class IHintController {
public:
    virtual ~IHintController() = default;
    // A sale of the item ends in less than ten minutes.
    virtual void SetOfferWarning(const std::string& itemName) = 0;
    // A sale of the item started for the given hours.
    virtual void SetSpecialOffer(const std::string& itemName, int32_t hours) = 0;
    // Whether a translated text exists under the key (quest prompts).
    virtual bool HasTranslation(const std::string& key) = 0;
};

// Loading and saving of the player state (files and cloud documents).
class IPlayerStore {
public:
    virtual ~IPlayerStore() = default;
    // fileName null: the current or default file.
    virtual void Save(bool force, const char* fileName) = 0;
    virtual bool SaveFileExists(const char* fileName) = 0;
    virtual std::string ReadBandName(const char* fileName) = 0;
    // A save file that shows no band is checked as a load of it would:
    // a damaged one is refused the same way (kept aside) and the refusal
    // answered; empty when there is nothing to refuse.
    virtual std::string RefuseDamagedSave(const char* fileName) = 0;
    virtual void DeleteSaveFile(const char* fileName) = 0;
    virtual void StampTime() = 0;
    virtual void CatchUpElapsedTime() = 0;
    virtual void StartCloudSync(bool loadWhenDone) = 0;
    // Loads the named save (a local slot's file, or the online save through
    // a cloud refresh), then the game model resumes.
    virtual void LoadGame(const char* fileName) = 0;
    virtual void RestoreTutorialState() = 0;
    virtual void StartFreshGame() = 0;
    virtual void SyncWithCloud() = 0;
};

// What the back end tells the game model and the studio scene outside script
// replies. The game's model link fills every one.
class IGameModelLink {
public:
    virtual ~IGameModelLink() = default;
    // After a character pack joined: refresh energy, roster and content lists.
    virtual void PollEnergy() = 0;
    virtual void RefreshRoster() = 0;
    virtual void RequestContentLists() = 0;
    // The packs a restore credited; the model announces success or failure.
    virtual void ReportRestoredPurchases(int32_t count) = 0;
    // Inspirado earned by a musician's practice.
    virtual void AddMusicianInspirado(int32_t musicianId, int32_t amount) = 0;
    // A finished solo of the current song.
    virtual void RecordSolo(const std::string& musician, const char* attribute, int32_t kind,
                            int32_t points) = 0;
    // The studio's "barkEnergyFull" speech bubble over the musician.
    virtual void ShowEnergyFullBark(int32_t musicianId) = 0;
    // Whether the studio scene holds the musician (being dragged).
    virtual bool IsHeldInStudio(int32_t musicianId) = 0;
    // Inspirado a recording earned, for the studio's pending counter.
    virtual void AddStudioPending(int32_t amount) = 0;
    // A chart event for the current song; ignored when there is none.
    virtual void AddSongEvent(const ChartEvent& event) = 0;
    // (current chart position, id) of every song on the model's charts.
    virtual std::vector<std::pair<int32_t, int32_t>> GetChartPlaces() const = 0;
    // True while the song with this id is still selling or charting.
    virtual bool IsSongActive(int32_t id) const = 0;
    // The model's phase word; 0 when no model tells it.
    virtual uint32_t GetPhase() const = 0;
};

// Sends a player's gift code to the outside gift-code service. What a code
// grants is decided outside the game: the service's answer is not read.
class IGiftCodeRedeemer {
public:
    virtual ~IGiftCodeRedeemer() = default;
    // The code is at most the rules' gift-code limit long (it may be empty).
    virtual void Redeem(const std::string& code) = 0;
    // Polled on every back-end update, so a request in flight can finish.
    virtual void Update() = 0;
};

struct RulesServices {
    IAchievementReporter* achievements = nullptr;
    IAnalyticsReporter* analytics = nullptr;
    IHintController* hints = nullptr;
    IPlayerStore* store = nullptr;
    IGameModelLink* model = nullptr;
    IGiftCodeRedeemer* giftCodes = nullptr;
};

}  // namespace Tunemoor
