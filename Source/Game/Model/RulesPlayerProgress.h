// The player's progress read and changed in the rules back end: every
// operation forwards to the back end's instance of the moment, so a back end
// replaced under a living model (tests do) is the one that answers.
#pragma once

#include "Source/Game/Model/PlayerProgress.h"

namespace Tunemoor {

class LocalScriptServer;

// Implements all three interfaces in one object, and the inventory listener is the only data it
// keeps. Records, songs, hires and imports handed out by pointer or reference belong to the back
// end's player state, so they must not be kept once that back end has been replaced.
class RulesPlayerProgress final : public IPlayerProgress, public IPlayerEconomy, public IPlayerAccount {
public:
    // ---- statistics ----
    int32_t GetStat(const std::string& name) const override;
    int32_t GetDefaultStatValue(const std::string& name) const override;
    void SetFlagStat(const std::string& name, int32_t value) override;
    void SetAchievementStat(const std::string& name, int32_t value) override;
    void AddAchievementStat(const std::string& name, int32_t delta) override;
    void SetQuestStat(const std::string& name, int32_t value) override;

    // ---- quests ----
    QuestRecord* GetActiveQuest(int slot) override;
    float GetQuestProgress(const QuestRecord& quest) const override;
    void ScaleQuestRewards(QuestRecord& quest) override;
    int GetProgressScore() const override;
    bool CompleteQuest(int slot) override;
    // The slot runs from 0 to 2, matching the three challenge slots. The back end compares this
    // name with a musician being fired to decide which slots need a new quest.
    std::string GetActiveQuestMusicianName(int slot) const override;
    int CountRemainingCharacterQuests(bool pack) const override;
    bool HasBasementMusicianWithOpenQuests() const override;
    const QuestRecord* ShowQuestPrompt() const override;
    // Goes with ShowQuestPrompt, which changes nothing itself: until the quest is marked here, the
    // same quest is offered again and a later one has to wait.
    void MarkQuestPromptShown(const QuestRecord* quest) override;

    // ---- achievements and records ----
    AchievementRecord* UpdateAchievementProgress(int& count) override;
    int GetGoalTotal() const override;
    void GetPlayerRecords(PlayerInfo& info) const override;
    int32_t GetRoyaltyLeftForSong(const std::string& songName, int32_t earnings) const override;
    const std::vector<PlayerSong>& GetPlayerSongs() const override;
    const MusicianRecord* FindMusician(const std::string& name) const override;

    // ---- solos and training ----
    void RecordSoloResult(int32_t kind, float points, int32_t bonus,
                          const std::string& musicianName) override;
    // Points at the back end's own array of 30 gains (kTrainingGainCount). The pointer carries no
    // length, so the caller has to keep its index below that.
    const int32_t* GetTrainingGains() const override;

    // ---- countdowns and their costs ----
    float StepMusicianActivities(int32_t musicianId, float dt, bool paused) override;
    // Steps the countdown by dt and returns true just in the call in which candidates arrive, so a
    // caller that drops the result misses the arrival.
    bool UpdateAudition(float dt) override;
    float GetAuditionTimeRemaining() const override;
    int32_t GetHurryCostInDrinks(float seconds) const override;
    bool HasAuditionCandidates(int campaign) const override;
    bool HasAnyAuditionCandidates() const override;
    int CountOwnedCharacterPacks() const override;
    int32_t GetVipLoungeUpgradeCost() const override;
    const std::vector<HireEntry>& GetHires() const override;
    float GetRoyaltyTimeRemaining() const override;
    int32_t GetPendingRoyalties() const override;
    void HurryNextRoyalty() override;
    void SetRoyaltiesActive(bool active) override;
    float GetNextImportTime() const override;
    const std::vector<ImportEntry>& GetImports() const override;
    // Returns false and charges nothing when no import of that item is on its way. Otherwise the
    // drinks are taken whatever the balance, so the caller checks it beforehand.
    bool HurryImport(const std::string& item, float countdown) override;
    void SetTimersHeld(bool held) override;

    // ---- the store's goods ----
    void GetInventory(const InventoryDelegate& delegate) override;
    void GetPurchasedItems(std::set<std::string>& out) const override;
    void AddShopCategoryBits(int32_t bits) override;
    void RequestCharacterPackUnlock() override;
    bool CanCreditPacksNow() const override;
    void UnlockSpecialSale(const std::string& itemName, int32_t hours) override;
    // A false result doesn't mean nothing was spent: the charge is made even when the record
    // matches none of the player's songs.
    bool PromoteViral(SongRecord& record) override;
    void AddEnergyDrinks(int32_t amount, int source) override;

    // ---- saves and the account ----
    void SaveNow() override;
    void StampTime() override;
    std::string SaveSlotFileName(int slot) const override;
    bool SaveSlotExists(int slot) const override;
    std::string GetSaveSlotBandName(int slot) const override;
    bool IsSaveSlotLoaded(int slot) const override;
    std::string RefuseDamagedSaveSlot(int slot) const override;
    // Deleting the loaded slot also resets the game in memory and blocks saving until a load, a
    // save under a given name or a fresh game.
    void DeleteSaveSlot(int slot) override;
    void StartFreshGame() override;
    void ForgetSaveFileName() override;
    PlayerCloudSync& GetCloudSync() override;
    void StartCloudSync(bool loadWhenDone) override;

private:
    // The back end hands its own pointer to the inventory's listener; the
    // screen's listener hears this object instead.
    void OnInventory(const std::vector<StoreListing>& inventory, LocalScriptServer*, int32_t code);
    // The screen's listener waits here because the back end's delegate has a different signature;
    // OnInventory stands between the two.
    InventoryDelegate inventoryListener_;
};

}  // namespace Tunemoor
