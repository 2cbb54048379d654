// Everything about one player's game that survives a restart: the musicians,
// the named statistics, purchases, songs, timers, names and the three active
// challenge slots. One instance lives inside the rules back end. Saving it is
// PlayerSaveFile's and PlayerCloudSave's job, the cloud account's
// PlayerCloudSync's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/State/PlayerRulesLink.h"

namespace Tunemoor {

struct AchievementRecord;
struct SongRecord;

class PlayerState {
public:
    PlayerState();
    ~PlayerState();
    PlayerState(const PlayerState&) = delete;
    PlayerState& operator=(const PlayerState&) = delete;

    // The player state the game runs on; set by its owner (the rules back end).
    static PlayerState* GetActive();
    static void SetActive(PlayerState* player);

    // Called at the end of every Reset, so that the owner and the game model
    // can clear their own parts of a game (pending royalties, active songs).
    using ResetHook = void (*)(void* context);
    static void SetResetHook(ResetHook hook, void* context);

    // Once, at back-end construction: ratings, musician challenges, defaults,
    // the log-in day and the random seed.
    void Initialise();
    // The new-game state.
    void Reset();
    void UpdateDailyLogin();

    void BuildTrackedStatNames();
    void AddTrackedStat(const std::string& name);

    // Statistics; a missing name reads as 0.
    int32_t GetStat(const std::string& name) const;
    void SetStat(const std::string& name, int32_t value) { stats[name] = value; }

    MusicianRecord* FindMusician(const std::string& name) const;
    // Band, then VIP lounge, then fired musicians.
    MusicianRecord* FindMusicianById(int32_t id) const;

    // Whether the state came from that save file (PlayerSaveFile sets it).
    bool IsLoadedFrom(const std::string& fileName) const;

    // Challenge slots.
    void RestoreChallengeSlots(const std::string& key1, const std::string& key2, const std::string& key3);
    void ChooseQuest(int slot);
    void ChooseCharacterQuest(int restriction, int slot);
    int CountCompletedGoals() const;
    int GetQuestTotal(bool withoutPacks) const;
    int CountRemainingCharacterQuests(bool pack) const;
    bool HasBasementMusicianWithOpenQuests() const;

    // The uncollected offline royalty payout, carried in the save as the
    // statistic kPendingRoyaltiesStat.
    void KeepPendingRoyalties();
    void RestorePendingRoyalties();
    static constexpr const char* kPendingRoyaltiesStat = "pending_royalties";
    // After a load: applies the time since "timestamp" once; the stamp moves
    // on to now.
    void CatchUpElapsedTime();
    // Elapsed time, clamped to a week, applied in one step.
    void ApplyElapsedTime(uint64_t elapsedSeconds);
    void StampTime();
    void AccrueOfflineRoyalties(int32_t elapsedSeconds);
    void AdvanceImports(int32_t elapsedSeconds);
    void AdvanceHires(int32_t elapsedSeconds);
    // 0 when an import of the item is already there.
    int AddImport(const ImportEntry& entry);
    // 0 when no hire of the musician is there.
    int RemoveHire(int32_t musicianId);
    // The tutorial step a restart cut short, taken again or moved on.
    void RestoreTutorialState();

    // Chart curves.
    int ChartPositionForSales(int32_t sales, int chartType) const;
    int ChartEntryPosition() const;
    void ClimbChart(int chartType, int32_t& sales, int32_t& position, int places) const;
    // The climb on the song's own chart, its units sold and position updated.
    void ClimbSongChart(SongRecord& song, int places) const;

    // Fields.
    std::vector<MusicianRecord*> band;
    std::vector<MusicianRecord*> vipLounge;
    std::vector<MusicianRecord*> firedMusicians;
    std::map<std::string, int32_t> purchases;
    std::map<std::string, int32_t> stats;
    std::vector<PlayerSong> songs;
    std::vector<ImportEntry> imports;
    std::vector<HireEntry> hires;
    std::string nickname;
    std::string bandName;
    QuestRecord* challengeSlots[3] = {nullptr, nullptr, nullptr};
    std::vector<RoyaltyEntry> royalties;
    // The file the state was loaded from or last saved to; empty for none.
    std::string saveFileName;
    // The challenge slots' keys as a load read them, before the slots are
    // restored from them.
    std::string challengeKeys[3];
    // Cloud key -> statistic name of every statistic the cloud save keeps.
    std::map<std::string, std::string> trackedStats;
    // Set whenever the VIP lounge or the fired musicians change; the cloud
    // save writes those lists only then.
    bool vipListsDirty = true;
    // How many songs the cloud already holds; the cloud save writes only the
    // songs after them. A reset starts from none.
    int32_t savedSongCount = 0;
    // The online user the state was last loaded for.
    std::string onlineId;
    // The back end that owns this state; null for a bare state, which keeps
    // its statistics itself and leaves royalties for later.
    IPlayerRulesLink* rules = nullptr;

private:
    void ClearMusicians();
};

// Recomputes an achievement's progress from the player's statistic; true
// when it is not 0.
bool RefreshAchievementProgress(const PlayerState& player, AchievementRecord& row);

// Key under which a statistic is kept in the cloud "attrs" document.
std::string ShortStatKey(const std::string& name);
// The key in the form a save of that version used.
std::string ShortStatKeyOfVersion(const std::string& name, int version);
// The cloud save version read at the last load; 1 selects the old key form.
void SetLoadedCloudVersion(int version);
int GetLoadedCloudVersion();

// The statistics counting the released songs of each genre, lyrical theme
// and record label, in table order ("unlock_genre_" and the genre's key ...),
// built once.
const std::string& GenreUnlockStat(int genreIndex);
const std::string& ThemeUnlockStat(int themeIndex);
const std::string& LabelUnlockStat(int labelIndex);
// Every space becomes "_" and every letter lower case; changes and returns text.
std::string& SpacesToUnderscoresLower(std::string& text);
int32_t DefaultStatValue(const std::string& name);
// The time service's time when it is ready, else 0.
int64_t GetServerTime();
// A new owned musician from its template ("Tiny Huge" when unknown).
MusicianRecord* NewMusicianRecord(const char* name);

// Musician challenges and general challenges.
void BuildChallengeTable();
const QuestRecord* LastGeneralChallenge(int slot);
inline int LyricalThemeCount() {
    return 28;
}

// Statistic names counting down timed sales ("inap_drinks_01_sale"); the rules
// back end fills the list, the cloud save reads these statistics back.
std::vector<std::string>& GetTimedSaleStats();

// The default statistics table.
struct StatDefault {
    const char* name;
    int32_t value;
};
const StatDefault* GetStatDefaults();
int GetStatDefaultCount();

}  // namespace Tunemoor
