/*
 * Answers the progress, economy and account calls by passing them to the local rules back end, so
 * callers need not know that class. No copy of the back end's data is kept here; what a method
 * returns by reference or pointer comes from the back end or its player. Two paths do more than
 * forward: GetInventory routes the reply through OnInventory, which names this object as the
 * sender, and StartCloudSync goes through a service that can be absent. The inventory listener is
 * the only state the methods here share.
 */
#include "Source/Game/Model/RulesPlayerProgress.h"

#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Rules/LocalScriptServer.h"

namespace Tunemoor {

namespace {

// The back end has to exist before a call comes through here. CanCreditPacksNow and
// SaveSlotFileName are static and do without an instance.
LocalScriptServer& RulesBackEnd() {
    return *LocalScriptServer::GetInstance();
}

}  // namespace

// ---- statistics ----

int32_t RulesPlayerProgress::GetStat(const std::string& name) const {
    return RulesBackEnd().GetStat(name);
}

int32_t RulesPlayerProgress::GetDefaultStatValue(const std::string& name) const {
    return RulesBackEnd().GetDefaultStatValue(name);
}

void RulesPlayerProgress::SetFlagStat(const std::string& name, int32_t value) {
    // The names do not line up: a flag write is the back end's SetStat, while its
    // SetAchievementStat and SetQuestStat are separate writes with their own rules.
    RulesBackEnd().SetStat(name, value);
}

void RulesPlayerProgress::SetAchievementStat(const std::string& name, int32_t value) {
    RulesBackEnd().SetAchievementStat(name, value);
}

void RulesPlayerProgress::AddAchievementStat(const std::string& name, int32_t delta) {
    // The back end's IncrementStat takes the change, not the new total, so a caller must not pass
    // a sum here.
    RulesBackEnd().IncrementStat(name, delta);
}

void RulesPlayerProgress::SetQuestStat(const std::string& name, int32_t value) {
    RulesBackEnd().SetQuestStat(name, value);
}

// ---- quests ----

QuestRecord* RulesPlayerProgress::GetActiveQuest(int slot) {
    // The slot is used as an index as it stands, so callers have to keep it within 0 to 2.
    return RulesBackEnd().GetActiveQuests()[slot];
}

float RulesPlayerProgress::GetQuestProgress(const QuestRecord& quest) const {
    return quest.GetProgress(RulesBackEnd().GetPlayer());
}

void RulesPlayerProgress::ScaleQuestRewards(QuestRecord& quest) {
    // The quest scales itself in place; no copy is made, so the caller's record carries the new
    // rewards.
    quest.ScaleRewards(RulesBackEnd());
}

int RulesPlayerProgress::GetProgressScore() const {
    return RulesBackEnd().GetProgressScore();
}

bool RulesPlayerProgress::CompleteQuest(int slot) {
    return RulesBackEnd().CompleteQuest(slot);
}

std::string RulesPlayerProgress::GetActiveQuestMusicianName(int slot) const {
    return RulesBackEnd().GetActiveQuestMusicianName(slot);
}

int RulesPlayerProgress::CountRemainingCharacterQuests(bool pack) const {
    return RulesBackEnd().CountRemainingCharacterQuests(pack);
}

bool RulesPlayerProgress::HasBasementMusicianWithOpenQuests() const {
    return RulesBackEnd().HasBasementMusicianWithOpenQuests();
}

const QuestRecord* RulesPlayerProgress::ShowQuestPrompt() const {
    // Hand the quest returned here to MarkQuestPromptShown once its prompt is up, or the next call
    // can offer the same one again.
    return RulesBackEnd().ShowQuestPrompt();
}

void RulesPlayerProgress::MarkQuestPromptShown(const QuestRecord* quest) {
    RulesBackEnd().MarkQuestPromptShown(quest);
}

// ---- achievements and records ----

AchievementRecord* RulesPlayerProgress::UpdateAchievementProgress(int& count) {
    return RulesBackEnd().UpdateAchievementProgress(count);
}

int RulesPlayerProgress::GetGoalTotal() const {
    return RulesBackEnd().GetGoalTotal();
}

void RulesPlayerProgress::GetPlayerRecords(PlayerInfo& info) const {
    RulesBackEnd().GetPlayerRecords(info);
}

int32_t RulesPlayerProgress::GetRoyaltyLeftForSong(const std::string& songName, int32_t earnings) const {
    return RulesBackEnd().GetRoyaltyLeftForSong(songName, earnings);
}

const std::vector<PlayerSong>& RulesPlayerProgress::GetPlayerSongs() const {
    // The player's own list, not a copy: the reference shows later changes, and iterators into it
    // do not survive an insertion that makes the vector grow.
    return RulesBackEnd().GetPlayer().songs;
}

const MusicianRecord* RulesPlayerProgress::FindMusician(const std::string& name) const {
    // Searches the player's records only. MusicianHandle::GetRecord falls back to the content
    // table after such a search, so a name that finds a record there can give null here.
    return RulesBackEnd().GetPlayer().FindMusician(name);
}

// ---- solos and training ----

void RulesPlayerProgress::RecordSoloResult(int32_t kind, float points, int32_t bonus,
                                           const std::string& musicianName) {
    RulesBackEnd().RecordSoloResult(kind, points, bonus, musicianName);
}

const int32_t* RulesPlayerProgress::GetTrainingGains() const {
    return RulesBackEnd().GetTrainingGains();
}

// ---- countdowns and their costs ----

float RulesPlayerProgress::StepMusicianActivities(int32_t musicianId, float dt, bool paused) {
    return RulesBackEnd().StepMusicianActivities(musicianId, dt, paused);
}

bool RulesPlayerProgress::UpdateAudition(float dt) {
    return RulesBackEnd().UpdateAudition(dt);
}

float RulesPlayerProgress::GetAuditionTimeRemaining() const {
    return RulesBackEnd().GetAuditionTimeRemaining();
}

int32_t RulesPlayerProgress::GetHurryCostInDrinks(float seconds) const {
    return RulesBackEnd().GetHurryCostInDrinks(seconds);
}

bool RulesPlayerProgress::HasAuditionCandidates(int campaign) const {
    return RulesBackEnd().HasAuditionCandidates(campaign);
}

bool RulesPlayerProgress::HasAnyAuditionCandidates() const {
    return RulesBackEnd().HasAnyAuditionCandidates();
}

int RulesPlayerProgress::CountOwnedCharacterPacks() const {
    return RulesBackEnd().CountOwnedCharacterPacks();
}

int32_t RulesPlayerProgress::GetVipLoungeUpgradeCost() const {
    return RulesBackEnd().GetVipLoungeUpgradeCost();
}

const std::vector<HireEntry>& RulesPlayerProgress::GetHires() const {
    // Passed on by reference, like GetImports, so a caller that needs the list to stay as it is
    // must copy it.
    return RulesBackEnd().GetHires();
}

float RulesPlayerProgress::GetRoyaltyTimeRemaining() const {
    return RulesBackEnd().GetRoyaltyTimeRemaining();
}

int32_t RulesPlayerProgress::GetPendingRoyalties() const {
    return RulesBackEnd().GetPendingRoyalties();
}

void RulesPlayerProgress::HurryNextRoyalty() {
    RulesBackEnd().HurryNextRoyalty();
}

void RulesPlayerProgress::SetRoyaltiesActive(bool active) {
    RulesBackEnd().SetRoyaltiesActive(active);
}

float RulesPlayerProgress::GetNextImportTime() const {
    return RulesBackEnd().GetNextImportTime();
}

const std::vector<ImportEntry>& RulesPlayerProgress::GetImports() const {
    return RulesBackEnd().GetImports();
}

bool RulesPlayerProgress::HurryImport(const std::string& item, float countdown) {
    return RulesBackEnd().HurryImport(item, countdown);
}

void RulesPlayerProgress::SetTimersHeld(bool held) {
    RulesBackEnd().SetTimersHeld(held);
}

// ---- the store's goods ----

void RulesPlayerProgress::GetInventory(const InventoryDelegate& delegate) {
    // A listener that asks again from inside its reply gets its own answer.
    const InventoryDelegate outer = inventoryListener_;
    // OnInventory has no argument for the listener, so it is parked in this member for the length
    // of the call.
    inventoryListener_ = delegate;
    RulesBackEnd().GetInventory(
        LocalScriptServer::InventoryDelegate(this, &RulesPlayerProgress::OnInventory));
    // Restoring works because the back end answers before its GetInventory returns. If listener A
    // asks again for B inside its reply, the member goes A, B, A, and then back to what it held
    // before A.
    inventoryListener_ = outer;
}

// Passes this object on in place of the back end, because listeners expect an IPlayerEconomy. With
// an empty listener the reply is dropped.
void RulesPlayerProgress::OnInventory(const std::vector<StoreListing>& inventory, LocalScriptServer*,
                                      int32_t code) {
    if (inventoryListener_) inventoryListener_(inventory, this, code);
}

void RulesPlayerProgress::GetPurchasedItems(std::set<std::string>& out) const {
    RulesBackEnd().GetPurchasedItems(out);
}

void RulesPlayerProgress::AddShopCategoryBits(int32_t bits) {
    RulesBackEnd().AddShopCategoryBits(bits);
}

void RulesPlayerProgress::RequestCharacterPackUnlock() {
    RulesBackEnd().RequestCharacterPackUnlock();
}

bool RulesPlayerProgress::CanCreditPacksNow() const {
    return LocalScriptServer::CanCreditPacksNow();
}

void RulesPlayerProgress::UnlockSpecialSale(const std::string& itemName, int32_t hours) {
    RulesBackEnd().UnlockSpecialSale(itemName, hours);
}

bool RulesPlayerProgress::PromoteViral(SongRecord& record) {
    return RulesBackEnd().PromoteViral(record);
}

void RulesPlayerProgress::AddEnergyDrinks(int32_t amount, int source) {
    RulesBackEnd().AddEnergyDrinks(amount, source);
}

// ---- saves and the account ----

void RulesPlayerProgress::SaveNow() {
    RulesBackEnd().SaveNow();
}

void RulesPlayerProgress::StampTime() {
    RulesBackEnd().StampTime();
}

std::string RulesPlayerProgress::SaveSlotFileName(int slot) const {
    return LocalScriptServer::SaveSlotFileName(slot);
}

bool RulesPlayerProgress::SaveSlotExists(int slot) const {
    return RulesBackEnd().SaveSlotExists(slot);
}

std::string RulesPlayerProgress::GetSaveSlotBandName(int slot) const {
    return RulesBackEnd().GetSaveSlotBandName(slot);
}

bool RulesPlayerProgress::IsSaveSlotLoaded(int slot) const {
    return RulesBackEnd().IsSaveSlotLoaded(slot);
}

std::string RulesPlayerProgress::RefuseDamagedSaveSlot(int slot) const {
    return RulesBackEnd().RefuseDamagedSaveSlot(slot);
}

void RulesPlayerProgress::DeleteSaveSlot(int slot) {
    RulesBackEnd().DeleteSaveSlot(slot);
}

void RulesPlayerProgress::StartFreshGame() {
    RulesBackEnd().StartFreshGame();
}

void RulesPlayerProgress::ForgetSaveFileName() {
    // Only the name held in memory goes; no save file is deleted here.
    RulesBackEnd().GetPlayer().saveFileName.clear();
}

PlayerCloudSync& RulesPlayerProgress::GetCloudSync() {
    return RulesBackEnd().GetCloudSync();
}

void RulesPlayerProgress::StartCloudSync(bool loadWhenDone) {
    // The store is an optional service. Without one loadWhenDone is dropped along with the sync,
    // so a caller cannot count on a load to follow.
    IPlayerStore* store = RulesBackEnd().GetServices().store;
    if (store != nullptr) store->StartCloudSync(loadWhenDone);
}

}  // namespace Tunemoor
