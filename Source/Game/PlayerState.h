// Everything about one player's game that survives a restart: the musicians,
// the named statistics, purchases, songs, timers, names and the three active
// challenge slots. One instance lives inside the rules back end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Source/Game/GameRecords.h"

namespace Gantry {
class CloudDocument;
}
struct AccountMerge;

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
    int HasBasementMusicianWithOpenQuests() const;

    // Chart curves.
    int ChartPositionForSales(int32_t sales, int chartType) const;
    int ChartEntryPosition() const;
    void ClimbChart(int chartType, int32_t& sales, int32_t& position, int places) const;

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
    Gantry::CloudDocument* cloudDocument = nullptr;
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

private:
    void ClearMusicians();
};

// Key under which a statistic is kept in the cloud "attrs" document.
std::string ShortStatKey(const std::string& name);
// The cloud save version read at the last load; 1 selects the old key form.
void SetLoadedCloudVersion(int version);
int GetLoadedCloudVersion();

// First space, then the next first space, become "_" (two at most); lower case.
std::string NameToKey(const std::string& name);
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
