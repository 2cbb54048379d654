// Keeps a player state in step with the online account: notices a save made
// on another device or under another account, reloads once the cloud has
// refreshed, and carries an account merge through to the balances. Listens on
// the primary user, so it lives as long as the game's player state.
#pragma once

#include <cstdint>

#include "engine/services/users/AccountMerge.h"

namespace Tunemoor {

class PlayerState;
class PlayerSaveFile;

class PlayerCloudSync {
public:
    // What the other account of a merge earned, paid out once the merge is
    // through.
    struct Earnings {
        int32_t drinks = 0;
        int32_t coins = 0;
        int32_t inspirado = 0;
    };

    PlayerCloudSync(PlayerState& player, PlayerSaveFile& saveFile) : player_(player), saveFile_(saveFile) {}
    PlayerCloudSync(const PlayerCloudSync&) = delete;
    PlayerCloudSync& operator=(const PlayerCloudSync&) = delete;

    // Cloud changes made elsewhere.
    void SyncWithCloud();
    void CheckCloudConflict();
    // Loads the cloud save once the user has refreshed; the game model then
    // resumes when resumeAfterLoad.
    void StartCloudSync(bool resumeAfterLoad);
    void OnCloudRefreshedLoad();
    bool IsResumePending() const { return resumePending_; }

    // Account conflicts and merges.
    void OnAccountConflict(AccountMerge* merge);
    void ResolveAccountConflict();
    void AcceptAccountMerge();
    void OnAccountMergeFinished(void* sender, int result);
    void ApplyCloudBalances();
    AccountMerge* GetPendingAccountMerge() const { return pendingMerge_.Get(); }
    const Earnings& GetEarnings() const { return earnings_; }
    void SetEarnings(const Earnings& earnings) { earnings_ = earnings; }

    // A new game, saved everywhere at once.
    void StartFreshGame();
    // 2 for a signed-in account, 1 for a guest whose cloud save asks for the
    // default band, else 0.
    int GetDefaultBandState();

private:
    PlayerState& player_;
    PlayerSaveFile& saveFile_;
    bool resumePending_ = false;
    Earnings earnings_;
    // The offered merge an answer is for (null: none waits).
    AccountMerge* PendingMergeFor(const char* answer);

    // Its owner may free it while the conflict screen is up.
    AccountMergeRef pendingMerge_;
};

}  // namespace Tunemoor
