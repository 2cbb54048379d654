// Plain records of the player state and the content tables: quests, musicians,
// songs and the timers of imports, hires and royalties.
#pragma once

#include <cstdint>
#include <string>

namespace Tunemoor {

class LocalScriptServer;
class PlayerState;
struct MusicianRecord;

// One challenge or quest goal. The 54 general challenges and the three
// challenges of every musician row share this record.
struct QuestRecord {
    std::string key;
    std::string statistic;
    int32_t target = -1;
    std::string unlock;
    int32_t cashReward = 0;  // current cash factor; scaled when the quest is given out
    int32_t cashBase = 0;    // the factor the scaling starts from
    int32_t fame = 0;
    int32_t inspirado = 0;
    int32_t energyDrinks = 0;
    std::string prerequisite;  // empty: no prerequisite
    int32_t prerequisiteValue = 0;
    const MusicianRecord* owner = nullptr;  // musician row carrying it; null for general challenges
    uint8_t flags = 0;                      // bit 0: done
    bool promptShown = false;               // its "_prompt1" was shown in this run

    QuestRecord() = default;
    QuestRecord(const char* key, const char* statistic, int32_t target, const char* unlock, int32_t cash,
                int32_t fame, int32_t inspirado, int32_t energyDrinks, const char* prerequisite,
                int32_t prerequisiteValue);

    // Goal statistic / target as a float clamped to 0..1; 0 without a goal.
    float GetProgress(const PlayerState& player) const;
    bool IsTrainingQuest() const;
    // Cash and fame scaled to the square of the back end's recent song quality.
    void ScaleRewards(const LocalScriptServer& server);
    // Unlock, cash, fame, inspirado and drinks, each only when set.
    void GrantRewards(LocalScriptServer& server) const;
    // No prerequisite, or its statistic holds the required value.
    bool PrerequisiteHolds(const PlayerState& player) const;
};

// Indices of the per-role counters of a musician.
enum MusicianRoleCounter {
    kRoleCountSinger,
    kRoleCountRapper,
    kRoleCountKeys,
    kRoleCountWriting,
    kRoleCountPolish,
    kRoleCountHorns,
    kRoleCountDrums,
    kRoleCountDj,
    kRoleCountGuitar,
    kRoleCountBass,
    kRoleCountNum
};

// A musician's energy runs from empty (0) to full.
constexpr float kFullEnergy = 7.0f;

struct MusicianRecord {
    std::string name;
    int32_t creativity = 0;
    int32_t rhythm = 0;
    int32_t melody = 0;
    int32_t lyrics = 0;
    int32_t polish = 0;
    std::string sprite;  // "_001" .. "_136"
    std::string genre;
    std::string gender = "M";  // "M" or "F"
    float energy = 0.0f;
    int32_t state = 0;  // activity code
    int32_t roleCounts[kRoleCountNum] = {};
    int32_t spriteId = -1;
    int32_t cost = 0;
    float spaTime = 0.0f;
    // Activity timers of the back end; never saved.
    float activityTimer = 0.0f;
    float jamTime = 0.0f;
    uint8_t viewed = 0;
    int32_t challengesDone = 0;
    QuestRecord challenges[3];

    void Assign(const MusicianRecord& other) { *this = other; }
    // Resting at the spa or the arcade machine (a forced activity): the
    // energy comes back point by point.
    bool IsRecharging() const { return (static_cast<uint32_t>(state) & kForcedActivityBit) != 0; }

    static constexpr uint32_t kForcedActivityBit = 0x80000;
};

struct PlayerSong {
    std::string name;
    int32_t chartHighest = 100;
    int32_t chartCurrent = 100;
    int32_t chartDebut = -1;
    int32_t chartType = 0;
    int32_t genreThemeRating = 0;
    std::string label;
    std::string genre;
    std::string style;
    int32_t sales = 0;
    int32_t quality = 0;
    uint8_t critical = 0;
    uint8_t trophy = 0;
    int32_t timeAtHighest = 0;
    int32_t id = 0;
    int32_t cash = 0;
    int32_t fame = 0;
};

// The player's favourites and best results, for the band information screen.
struct PlayerInfo {
    std::string favouriteLabel;
    std::string favouriteGenre;
    std::string favouriteStyle;
    int32_t bestChartType = 0;
    int32_t bestChartPosition = 1000;
    std::string bestChartSong;
    int32_t highestSales = 1000;
    std::string highestSalesSong;
};

struct ImportEntry {
    std::string item;
    float countdown = 0.0f;
    int32_t drinksHurry = 0;

    ImportEntry() = default;
    ImportEntry(const std::string& item, int32_t seconds, int32_t drinksHurry)
        : item(item), countdown(static_cast<float>(seconds)), drinksHurry(drinksHurry) {}
};

struct HireEntry {
    int32_t musicianId = 0;
    float countdown = 0.0f;

    HireEntry() = default;
    HireEntry(int32_t musicianId, int32_t seconds)
        : musicianId(musicianId), countdown(static_cast<float>(seconds)) {}
};

struct RoyaltyEntry {
    std::string songName;
    int32_t paymentsLeft = 0;
    int32_t amount = 0;
    float countdown = 0.0f;

    RoyaltyEntry() = default;
    // Payments and interval come from the balance settings.
    RoyaltyEntry(const std::string& songName, int32_t amount);
};

}  // namespace Tunemoor
