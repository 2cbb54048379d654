// Everything about one player's game that survives a restart: the musicians,
// the named statistics, purchases, songs, timers, names and the three active
// challenge slots. One instance lives inside the rules back end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Source/Game/Content/GameRecords.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

// Defined by the online providers; the game only passes it on.
struct AccountMerge;

namespace Tunemoor {

namespace GameServices {
class CloudDocument;
}
struct SongRecord;
class LocalScriptServer;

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

    bool IsLoadedFrom(const std::string& fileName) const;
    // Replaces an existing save file by an empty one (which counts as no save)
    // and forgets it when it is the current file.
    void DeleteSaveFile(const std::string& fileName);

    // Challenge slots.
    void RestoreChallengeSlots(const std::string& key1, const std::string& key2, const std::string& key3);
    void ChooseQuest(int slot);
    void ChooseCharacterQuest(int restriction, int slot);
    int CountCompletedGoals() const;
    int GetQuestTotal(bool withoutPacks) const;
    int CountRemainingCharacterQuests(bool pack) const;
    bool HasBasementMusicianWithOpenQuests() const;

    // Loading and saving. A file name may be empty (the default file).
    void Load(const std::string& fileName);
    void LoadFromCloud();
    void LoadFromXml(const pugi::xml_document& document);
    void Save(int force, const char* fileName);
    void SaveToCloud(int force);
    void SaveToXml(pugi::xml_document& document);
    // Applies the time since "timestamp" once: the stamp moves on to now.
    // The uncollected offline royalty payout, carried in the save as the
    // statistic kPendingRoyaltiesStat.
    void KeepPendingRoyalties();
    void RestorePendingRoyalties();
    static constexpr const char* kPendingRoyaltiesStat = "pending_royalties";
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
    void RestoreTutorialState();
    // Why the last load fell back to a new game; empty when it did not.
    const std::string& GetLoadMessage() const { return loadMessage; }
    // While set, Save writes nothing: another running copy of the game owns
    // the save folder (SaveFolderLock).
    static void SetSavesBlocked(bool blocked);
    static bool AreSavesBlocked();

    // Accessors on cloudDocument; an absent member reads as "" or 0.
    std::string GetCloudString(const char* key) const;
    int32_t GetCloudInt(const char* key) const;
    bool GetCloudIntIfPresent(const char* key, int32_t& value) const;
    void SetCloudString(const char* key, const std::string& text);
    void SetCloudInt(const char* key, int32_t value);
    void SetCloudInt(const char* key, int32_t value, int32_t defaultValue);
    void SetCloudMusician(const MusicianRecord& musician, const char* key);
    // A new musician from the current document's key (packed, or field by
    // field in version-0 saves).
    MusicianRecord* UnpackMusicianRecord(const char* key) const;

    // Save-slot probes.
    static bool SaveFileExists(const char* path);
    static void ReadBandNameFromFile(std::string& bandName, const char* path);

    // Cloud sync and account conflicts.
    void SyncWithCloud();
    void CheckCloudConflict();
    void StartCloudSync(bool resumeAfterLoad);
    void OnCloudRefreshedLoad();
    void OnAccountConflict(AccountMerge* merge);
    void ResolveAccountConflict();
    void AcceptAccountMerge();
    void OnAccountMergeFinished(void* sender, int result);
    void ApplyCloudBalances();
    void StartFreshGame();
    int GetDefaultBandState();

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
    std::string saveFileName;
    std::string challengeKeys[3];
    GameServices::CloudDocument* cloudDocument = nullptr;
    std::map<std::string, std::string> trackedStats;
    uint8_t vipListsDirty = 1;
    int32_t savedSongCount = 0;
    uint8_t forceCloudWrite = 0;
    std::string onlineId;
    uint8_t cloudSyncPending = 0;
    int32_t earnedDrinks = 0;
    int32_t earnedInspirado = 0;
    int32_t earnedCoins = 0;
    AccountMerge* pendingAccountMerge = nullptr;
    // The back end that owns this state; null for a bare state, which keeps
    // its statistics itself and leaves royalties for later.
    LocalScriptServer* rules = nullptr;

private:
    void LoadXmlFile(const std::string& path);
    void RefuseSaveFile(const std::string& path, const std::string& reason);
    void ClearMusicians();
    void ReadMusicians(std::vector<MusicianRecord*>& list, const char* countKey, const char* keyFormat,
                       int version);
    std::string loadMessage;
    // A refused save that could not be copied aside: never written over.
    std::string refusedSaveFile;
};

// Key under which a statistic is kept in the cloud "attrs" document.
std::string ShortStatKey(const std::string& name);
// The key in the form a save of that version used.
std::string ShortStatKeyOfVersion(const std::string& name, int version);
// The cloud save version read at the last load; 1 selects the old key form.
void SetLoadedCloudVersion(int version);
int GetLoadedCloudVersion();

// First space, then the next first space, become "_" (two at most); lower case.
std::string NameToKey(const std::string& name);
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
