// The player's progress as the scene, the game's widgets and the screens read
// and change it outside script calls: statistics, quests and records; the
// countdowns, their costs and the store's goods; saves and the account. The
// model hands out the rules back end's forwarding object (BandModel::Progress,
// Economy, Account).
//
// Statistic writes come in kinds that do different things; each has a name
// of its own. BandModel::SetStat and BandModel::IncrementStat are not these:
// the first keeps only the tutorial statistics, the second is a script call.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Content/GameRecords.h"
#include "engine/core/events/Delegate.h"

namespace Tunemoor {

struct AchievementRecord;
struct StoreListing;
struct SongRecord;
class PlayerCloudSync;

// Statistics, quests and the player's records.
class IPlayerProgress {
public:
    virtual ~IPlayerProgress() = default;

    // ---- statistics ----
    virtual int32_t GetStat(const std::string& name) const = 0;
    virtual int32_t GetDefaultStatValue(const std::string& name) const = 0;
    // Stores the value as it is: no quest, achievement or tutorial rule.
    virtual void SetFlagStat(const std::string& name, int32_t value) = 0;
    // Stores the value and reports an achievement on the statistic (its
    // progress, and its popup when the change reaches it).
    virtual void SetAchievementStat(const std::string& name, int32_t value) = 0;
    virtual void AddAchievementStat(const std::string& name, int32_t delta) = 0;
    // Stores the value only while an active quest counts the statistic.
    virtual void SetQuestStat(const std::string& name, int32_t value) = 0;

    // ---- quests ----
    // The quest in an active slot (0 to 2), or null.
    virtual QuestRecord* GetActiveQuest(int slot) = 0;
    // Goal statistic over target, 0 to 1.
    virtual float GetQuestProgress(const QuestRecord& quest) const = 0;
    virtual void ScaleQuestRewards(QuestRecord& quest) = 0;
    virtual int GetProgressScore() const = 0;
    virtual bool CompleteQuest(int slot) = 0;
    virtual std::string GetActiveQuestMusicianName(int slot) const = 0;
    virtual int CountRemainingCharacterQuests(bool pack) const = 0;
    virtual bool HasBasementMusicianWithOpenQuests() const = 0;
    // The first active unfinished quest whose prompt has not been shown.
    virtual const QuestRecord* ShowQuestPrompt() const = 0;
    virtual void MarkQuestPromptShown(const QuestRecord* quest) = 0;

    // ---- achievements and records ----
    // The achievement table with its progress brought up to date; `count`
    // gets its length.
    virtual AchievementRecord* UpdateAchievementProgress(int& count) = 0;
    virtual int GetGoalTotal() const = 0;
    virtual void GetPlayerRecords(PlayerInfo& info) const = 0;
    virtual int32_t GetRoyaltyLeftForSong(const std::string& songName, int32_t earnings) const = 0;
    virtual const std::vector<PlayerSong>& GetPlayerSongs() const = 0;
    // A musician of the band, the lounge or the fired list by name, or null.
    virtual const MusicianRecord* FindMusician(const std::string& name) const = 0;

    // ---- solos and training ----
    virtual void RecordSoloResult(int32_t kind, float points, int32_t bonus,
                                  const std::string& musicianName) = 0;
    // The training gains per attribute and step.
    virtual const int32_t* GetTrainingGains() const = 0;
};

// What the player's time and money buy: the countdowns (auditions, hires,
// royalties, imports, musicians' activities) and their hurry costs, the
// lounge, the store's goods and the drinks.
class IPlayerEconomy {
public:
    // (the inventory, the economy that listed it, 0).
    using InventoryDelegate =
        Gantry::Delegate<void(const std::vector<StoreListing>&, IPlayerEconomy*, int32_t)>;

    virtual ~IPlayerEconomy() = default;

    // ---- countdowns and their costs ----
    // The musician's energy after the step, or -1 for an unknown id.
    virtual float StepMusicianActivities(int32_t musicianId, float dt, bool paused) = 0;
    // True when candidates arrived in this step.
    virtual bool UpdateAudition(float dt) = 0;
    virtual float GetAuditionTimeRemaining() const = 0;
    virtual int32_t GetHurryCostInDrinks(float seconds) const = 0;
    virtual bool HasAuditionCandidates(int campaign) const = 0;
    virtual bool HasAnyAuditionCandidates() const = 0;
    virtual int CountOwnedCharacterPacks() const = 0;
    virtual int32_t GetVipLoungeUpgradeCost() const = 0;
    virtual const std::vector<HireEntry>& GetHires() const = 0;
    virtual float GetRoyaltyTimeRemaining() const = 0;
    virtual int32_t GetPendingRoyalties() const = 0;
    virtual void HurryNextRoyalty() = 0;
    virtual void SetRoyaltiesActive(bool active) = 0;
    virtual float GetNextImportTime() const = 0;
    virtual const std::vector<ImportEntry>& GetImports() const = 0;
    // False, and nothing changes, for an item with no import on its way;
    // the drinks are taken whatever the balance.
    virtual bool HurryImport(const std::string& item, float countdown) = 0;
    // Held while a screen over the hub holds the timers.
    virtual void SetTimersHeld(bool held) = 0;

    // ---- the store's goods ----
    // Answers at once.
    virtual void GetInventory(const InventoryDelegate& delegate) = 0;
    virtual void GetPurchasedItems(std::set<std::string>& out) const = 0;
    virtual void AddShopCategoryBits(int32_t bits) = 0;
    virtual void RequestCharacterPackUnlock() = 0;
    // A signed-in user and an inventory: packs asked for are credited on the
    // next update.
    virtual bool CanCreditPacksNow() const = 0;
    virtual void UnlockSpecialSale(const std::string& itemName, int32_t hours) = 0;
    // Charged whatever the drinks; false when the record names no song of
    // the player's, whose sales then stay as they were.
    virtual bool PromoteViral(SongRecord& record) = 0;
    // `source` is the change's analytics code.
    virtual void AddEnergyDrinks(int32_t amount, int source) = 0;
};

// Save slots, the save itself and the account's cloud sync.
class IPlayerAccount {
public:
    virtual ~IPlayerAccount() = default;

    virtual void SaveNow() = 0;
    // Stamps the save's clock, so the time away is caught up on return.
    virtual void StampTime() = 0;
    virtual std::string SaveSlotFileName(int slot) const = 0;
    virtual bool SaveSlotExists(int slot) const = 0;
    virtual std::string GetSaveSlotBandName(int slot) const = 0;
    virtual bool IsSaveSlotLoaded(int slot) const = 0;
    // The refusal of a slot's damaged save; empty when it holds a save or nothing.
    virtual std::string RefuseDamagedSaveSlot(int slot) const = 0;
    virtual void DeleteSaveSlot(int slot) = 0;
    virtual void StartFreshGame() = 0;
    // The next load chooses its save afresh.
    virtual void ForgetSaveFileName() = 0;
    virtual PlayerCloudSync& GetCloudSync() = 0;
    // Through the rules' save store; nothing when the game has none plugged.
    virtual void StartCloudSync(bool loadWhenDone) = 0;
};

}  // namespace Tunemoor
