// The rules back end. Every player action reaches it as a named script call
// with a JSON argument text and is answered synchronously with an XML reply
// ("<reply><scripts><run status="ok">...") after the rules have been applied
// to the player state, which it owns. It also offers direct operations
// (statistics, quests, save slots, timers) to the game model and screens.
//
// The handlers live in units of their own (RulesHandlers.h), each over a
// RulesContext; the constructor has every unit add its scripts to the
// name -> handler table with AddHandler.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Rules/PlayerStateStore.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/Rules/RulesServices.h"
#include "Source/Game/Rules/ScriptArgs.h"
#include "Source/Game/Rules/ScriptReply.h"
#include "Source/Game/Rules/SongWork.h"
#include "Source/Game/State/PlayerRulesLink.h"
#include "Source/Game/State/PlayerState.h"

namespace Gantry {
class IInventoryService;
}

namespace Tunemoor {

struct AchievementRecord;
struct CharacterPack;
struct SongRecord;
struct StoreListing;

class LocalScriptServer;

// One script call in progress: its arguments and the reply it owes.
class ScriptCall {
public:
    // `parseBuffer` (kept by the caller, may be null) is where the reply is
    // parsed in place, so a reply needs no buffer of its own.
    ScriptCall(const char* name, const ScriptReplyTarget& target, std::string* parseBuffer = nullptr)
        : name_(name), target_(target), parseBuffer_(parseBuffer) {}

    const char* GetName() const { return name_; }
    ScriptArgs& Args() { return args_; }

    // Parses and delivers a reply text once, with no error object and flag
    // 0; later calls are ignored.
    void Reply(const std::string& text);
    bool HasReplied() const { return replied_; }

private:
    const char* name_;
    ScriptReplyTarget target_;
    std::string* parseBuffer_;
    ScriptArgs args_;
    bool replied_ = false;
};

class LocalScriptServer : public IPlayerRulesLink {
public:
    using Handler = void (*)(RulesContext& context, ScriptCall& call);
    enum HandlerFlags : uint32_t {
        kNoArgs = 0,
        kTakesArgs = 1,
        kNoReply = 2,          // accepted without a reply
        kWithoutDelegate = 4,  // the handler runs, but never gets the reply delegate
    };

    static LocalScriptServer* GetInstance();
    // Replaces the instance by a fresh one; for tests only.
    static void ResetForTests();

    LocalScriptServer();
    ~LocalScriptServer();
    LocalScriptServer(const LocalScriptServer&) = delete;
    LocalScriptServer& operator=(const LocalScriptServer&) = delete;

    // A null store keeps the player state's own files and cloud documents.
    void SetServices(const RulesServices& services);
    const RulesServices& GetServices() const { return services_; }

    // ---- object, dispatch and timers ----
    void Initialise();
    // Before the providers go: lets go of the inventory service it listens to.
    void ReleaseOnlineServices();
    void Update(float dt);
    const std::string& GetExtraText() const { return extraText_; }
    bool IsAvailable() const { return true; }
    std::string GetBlankText() const { return std::string(); }
    int32_t* GetReservedCounters() { return reservedCounters_; }

    // Names match ignoring case, only at their exact length. An unknown name
    // gets no reply: a line on standard output and false.
    bool RunScript(const char* name, const char* argumentText, const ScriptReplyTarget& reply);
    void AddHandler(const char* name, Handler handler, uint32_t flags);
    bool HasHandler(const char* name) const;

    void LoadGame(const char* fileName);
    using UserValues = std::map<std::string, std::map<std::string, std::string>>;
    using UserValuesDelegate = Gantry::Delegate1<void, const UserValues&>;
    void GetUserValues(const UserValuesDelegate& delegate);
    using SetUserValueDelegate = Gantry::Delegate1<void, bool>;
    void SetUserValue(const char* key, const char* value, const SetUserValueDelegate& delegate);
    using FireDelegate = Gantry::Delegate2<void, bool, const char*>;
    void FireMusician(const char* idText, const FireDelegate& delegate);
    void RegisterTimedStats();
    void ApplyTimedRules(float dt);

    // ---- save slots and the state as a whole ----
    static std::string SaveSlotFileName(int slot);
    std::string GetSaveSlotBandName(int slot) const;
    bool SaveSlotExists(int slot) const;
    // The refusal of a slot's damaged save (kept aside as a load would);
    // empty when the slot holds a save or nothing.
    std::string RefuseDamagedSaveSlot(int slot) const;
    bool IsSaveSlotLoaded(int slot) const;
    bool IsAnySaveSlotLoaded() const;
    int FindLoadedSaveSlot() const;
    // Deleting the loaded slot also drops the state read from it.
    void DeleteSaveSlot(int slot);
    bool IsStateDropped() const { return stateDropped_; }
    void SaveNow();
    void SaveAs(const char* fileName);
    void Save(bool force);
    void StampTime();
    void CatchUpElapsedTime();
    void StartFreshGame();
    void SyncWithCloud();
    std::vector<SongListEntry>& GetSongs() { return player_.songs; }

    // ---- statistics and currencies ----
    int32_t GetStat(const std::string& name) const { return player_.GetStat(name); }
    void SetStat(const std::string& name, int32_t value) override;
    void AddStat(const std::string& name, int32_t delta);
    bool HasStat(const std::string& name) const;
    int32_t GetDefaultStatValue(const std::string& name) const;
    void IncrementStat(const std::string& name, int32_t delta) override;
    void SetStatIfHigher(const std::string& name, int32_t value);
    void SetAchievementStat(const std::string& name, int32_t value);
    void AddAchievementStat(const std::string& name, int32_t delta);
    bool IsQuestActive(const std::string& name) const;
    void SetQuestStat(const std::string& name, int32_t value);
    void AddQuestStat(const std::string& name, int32_t delta) override;
    void SetQuestStatIfBelow(const std::string& name, int32_t value, int32_t limit);
    void AddCash(int32_t amount, int source);
    void SpendCash(int32_t amount);
    void AddEarnedCash(int32_t amount, int source);
    void AddInspirado(int32_t amount, int source);
    void AddEnergyDrinks(int32_t amount, int source);
    void TakePendingRewards(std::map<std::string, int32_t>& out);
    const std::map<std::string, int32_t>& GetPendingRewards() const { return pending_; }

    // ---- quests ----
    QuestRecord** GetActiveQuests() { return player_.challengeSlots; }
    int GetProgressScore() const;
    // The first active unfinished quest whose prompt has not been shown yet.
    const QuestRecord* ShowQuestPrompt() const;
    // Marks an active quest's prompt as shown, so the next quest's may follow;
    // kept in the save.
    void MarkQuestPromptShown(const QuestRecord* quest);
    int32_t GetActiveQuestMusicianId(int slot) const;
    std::string GetActiveQuestMusicianName(int slot) const;
    bool CompleteQuest(int slot);
    float AverageRecentSongQuality() const;
    void CountOwnedMusicians();
    void AddShopCategoryBits(int32_t bits);
    AchievementRecord* UpdateAchievementProgress(int& count);
    void UnlockSpecialSale(const std::string& itemName, int32_t hours);
    const std::vector<std::string>& GetTimedSaleNames() const { return timedStats_; }
    int CountRemainingCharacterQuests(bool pack) const { return player_.CountRemainingCharacterQuests(pack); }
    bool HasBasementMusicianWithOpenQuests() const { return player_.HasBasementMusicianWithOpenQuests(); }

    // ---- royalties and timers held by the object ----
    void SetRoyaltiesActive(bool active) override { royaltiesActive_ = active; }
    bool IsRoyaltiesActive() const override { return royaltiesActive_; }
    void SetTimersHeld(bool held) { timersHeld_ = held; }
    bool IsTimersHeld() const { return timersHeld_; }
    void SetPendingRoyalties(int32_t amount) override { pendingRoyalties_ = amount; }
    int32_t GetPendingRoyalties() const override { return pendingRoyalties_; }
    // The live royalty step: the payout record of a payment made now (valid
    // until the royalty list next changes), or null.
    RoyaltyEntry* UpdateRoyalties(float dt);
    void CollectPendingRoyalties();
    float GetRoyaltyTimeRemaining() const;
    float GetNextImportTime() const;
    std::vector<ImportEntry>& GetImports() { return player_.imports; }
    // The import due now (valid until the next call), or null; nothing is
    // delivered while `hold` is set.
    ImportEntry* UpdateImports(float dt, bool hold);
    // The import the last update delivered, until the next update or a reset
    // of the player's state; null when none.
    const ImportEntry* GetFinishedImport() const { return finishedImport_; }
    // False, and nothing changes, for an item with no import on its way;
    // the drinks are taken whatever the balance.
    bool HurryImport(const std::string& item, float countdown);
    void HurryNextRoyalty();
    int32_t GetRoyaltyLeftForSong(const std::string& songName, int32_t earnings) const;
    float GetClock() const { return clock_; }
    float GetResumeMark() const { return resumeMark_; }

    PlayerState& GetPlayer() { return player_; }
    const PlayerState& GetPlayer() const { return player_; }
    // The player state's own cloud sync, whichever store the services name.
    PlayerCloudSync& GetCloudSync() { return ownStore_.GetCloudSync(); }
    SongWork& GetSongWork() { return song_; }
    const std::string& GetSoloist() const { return soloist_; }
    void SetSoloist(const std::string& name) { soloist_ = name; }

    // ---- song rules: genres, labels and song results ----
    bool IsSuperGenreUnlocked(const char* superGenre) const;
    // Debut, best and current place of the song in progress for its units.
    void SetSongChartEntry(int32_t units, int32_t chartType);
    bool IsGenreStyleRepeated() const;
    void UpdateSongChart(const SongRecord& record);
    // Charged whatever the drinks; false when the record names no song of
    // the player's, whose sales then stay as they were.
    bool PromoteViral(SongRecord& record);
    void GetPlayerRecords(PlayerInfo& info) const;
    // The start energy of the song slot the musician plays; 0 when none.
    int32_t GetSongPartValue(const MusicianRecord* musician) const override;
    void ForgetMusician(const MusicianRecord* musician) override { song_.ForgetMusician(musician); }
    void ForgetFinishedImport() override { finishedImport_ = nullptr; }
    std::ptrdiff_t GetFinishedImportIndex() const override;
    void SetFinishedImportIndex(std::ptrdiff_t index) override;
    // ---- musician rules: auditions, the VIP lounge, hiring ----
    // Audition countdown and costs; true when candidates arrived in this call.
    bool UpdateAudition(float dt);
    float GetAuditionTimeRemaining() const;
    int32_t GetHurryCostInDrinks(float seconds) const;
    // A campaign's candidates in its order, without those in the band or the
    // lounge (fired musicians may audition again).
    std::vector<std::string> GetAuditionCandidates(int campaign) const;
    bool HasAuditionCandidates(int campaign) const;
    bool HasAnyAuditionCandidates() const;
    int CountOwnedCharacterPacks() const;
    int32_t GetVipLoungeUpgradeCost() const;
    // Hiring and the lounge. UpdateHires returns the entry to announce, valid
    // until the hire list next changes, or null.
    std::vector<HireEntry>& GetHires() { return player_.hires; }
    HireEntry* UpdateHires(float dt);
    bool HireMusician(const std::string& name);
    void MoveToVipLounge(int32_t musicianId);
    void SwapBandMember(int32_t bandId, int32_t loungeId);
    // Around every write of a training-unlock statistic.
    void SnapshotTrainingUnlocks();
    void ReportTrainingUnlocks();

    // ---- store purchases and character packs ----
    // (the inventory, the back end, 0).
    using InventoryDelegate =
        Gantry::Delegate<void(const std::vector<StoreListing>&, LocalScriptServer*, int32_t)>;
    // (the reply, the purchase result: 1 when the item was bought).
    using ItemReplyDelegate = Gantry::Delegate2<void, const ScriptReply&, int32_t>;
    void GetInventory(const InventoryDelegate& delegate);
    // Every item charges its price once: an owned item and an arriving import
    // are free. The price is charged whatever the cash. An unknown item gets
    // an empty document and result 0.
    void PurchaseItem(const char* name, const ItemReplyDelegate& delegate);
    void PurchaseCompleted(const char* name, bool success);
    void GrantItem(const char* name, int32_t result, const ItemReplyDelegate& delegate);
    // False when the pack is already recorded as bought, else applies it.
    bool ApplyUnlockIfOwned(const CharacterPack& pack);
    void ApplyUnlock(const CharacterPack& pack);
    // Orders an import: charged here, free when it arrives.
    void CompletePurchase(const char* name, const ScriptReplyTarget& reply);
    void RequestCharacterPackUnlock();
    // A signed-in user and an inventory: packs asked for are credited on the
    // next update, otherwise they wait for the next change.
    static bool CanCreditPacksNow();
    void UnlockCharacterPacks();
    bool HasPurchaseKey(const std::string& key) const;
    void GetPurchasedItems(std::set<std::string>& out) const;
    int GetGoalTotal() const;

    // ---- musician activities and solos ----
    // The musician's energy after the step, or -1 for an unknown id.
    float StepMusicianActivities(int32_t musicianId, float dt, bool paused);
    void SetMusicianActivity(MusicianRecord& musician, int32_t code);
    void GainEnergyPoint(MusicianRecord& musician);
    static float TrainingSuccessChance(int32_t attributeTotal, int32_t gainTotal);
    // False (and nothing changes) for a level outside 1-4 or a name that is
    // not an owned musician.
    bool StartSolo(const std::string& musicianName, int32_t level);
    void RecordSoloResult(int32_t kind, float points, int32_t bonus, const std::string& musicianName);
    static constexpr int kTrainingGainCount = 30;
    const int32_t* GetTrainingGains() const { return trainingGains_; }
    int32_t* GetTrainingGains() { return trainingGains_; }
    // "unpause_game": the clock the game resumed at.
    void MarkResumeTime() { resumeMark_ = clock_; }

private:
    struct HandlerEntry {
        std::string name;
        Handler handler;
        uint32_t flags;
    };

    const HandlerEntry* FindHandler(const char* name) const;
    bool IsAuditionCandidateTaken(const char* name) const;

    // Training gains per attribute and step (training rules).
    int32_t trainingGains_[kTrainingGainCount] = {};
    PlayerState player_;
    std::map<std::string, int32_t> pending_;
    SongWork song_;
    float clock_ = 0.0f;
    float resumeMark_ = 0.0f;
    std::vector<std::string> timedStats_;
    std::string extraText_;
    int32_t reservedCounters_[3] = {0, 0, 0};
    std::string soloist_;
    bool royaltiesActive_ = false;
    bool timersHeld_ = false;
    // The loaded slot's file was deleted: its state is gone and nothing is
    // saved until the next load or new game.
    bool stateDropped_ = false;
    int32_t pendingRoyalties_ = 0;
    std::map<std::string, int32_t> trainingUnlockSnapshot_;
    std::set<int32_t> warnedHires_;
    ImportEntry* finishedImport_ = nullptr;
    bool inventoryChanged_ = false;
    bool restoringPurchases_ = false;
    std::string pendingPackName_;
    // Store: replies owed per real-money item, the inventory we listen to.
    void SubscribeToInventory();
    void UnsubscribeFromInventory();
    void OnInventoryChanged();
    void ReplyItem(const ItemReplyDelegate& delegate, const std::string& text, int32_t result);
    std::map<std::string, ItemReplyDelegate> purchaseReplies_;
    Gantry::IInventoryService* inventorySubscription_ = nullptr;

    std::vector<HandlerEntry> handlers_;
    // One reply buffer per nesting level of script calls (a reply delegate
    // may call again); a deque, so a deeper level never moves an outer one.
    std::deque<std::string> replyBuffers_;
    size_t callDepth_ = 0;
    PlayerStateStore ownStore_{player_};
    RulesServices services_;
    RulesContext context_{*this, player_, song_, services_};
};

}  // namespace Tunemoor
