// Noticing cloud changes made elsewhere, reloading after a refresh, and the
// decisions when a sign-in brings another account's progress.
#include <cstring>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveHost.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/platform/DeviceInfo.h"

namespace Tunemoor {

namespace {

// Counts over the whole run and is not reset by a load, so OnCloudRefreshedLoad refreshes the
// start screen at most twice.
int g_startScreenRefreshes = 0;

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && EqualsNoCaseSameLength(a.c_str(), b.c_str());
}

// Built anew for each add and remove, so both must name the same object and method for a removal
// to find its listener.
GameServices::UserChangeListener ConflictListener(PlayerState* player) {
    return GameServices::UserChangeListener(player, &PlayerState::CheckCloudConflict);
}

GameServices::UserChangeListener RefreshListener(PlayerState* player) {
    return GameServices::UserChangeListener(player, &PlayerState::OnCloudRefreshedLoad);
}

// An empty result covers a missing user, service or document as well as an unnamed band;
// OnAccountConflict treats them all as no band.
std::string BandNameOf(GameServices::CloudUser* user) {
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    if (!user || !cloud) return std::string();
    GameServices::CloudDocument* doc = cloud->GetDocument(user, "save2");
    return doc ? doc->GetString("bandname") : std::string();
}

}  // namespace

// Does nothing unless the load backend is "orbwire". The listener it adds serves one notification,
// because CheckCloudConflict removes it again.
void PlayerState::SyncWithCloud() {
    if (BalanceSettings::GetInstance()->loadBackend != "orbwire") return;
    Gantry::NamedEvent("syncpoint").Send();
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    if (!user) return;
    // A second sync before the notification must not add a second listener.
    user->RemoveChangeListener(ConflictListener(this));
    user->AddChangeListener(ConflictListener(this));
}

// Makes two separate checks, each able to request a reload: whether the "save" document names
// another device, and whether the online id differs from the remembered one. The second runs even
// when there is no document.
void PlayerState::CheckCloudConflict() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    if (!user) return;
    user->RemoveChangeListener(ConflictListener(this));
    SaveHost* host = GameServices::GetSaveHost();
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    // Must be set before GetCloudString, which is passed no document. The member keeps pointing at
    // this document afterwards.
    cloudDocument = cloud ? cloud->GetDocument(user, "save") : nullptr;
    if (cloudDocument) {
        std::string device = GetCloudString("device");
        const char* id = Gantry::DeviceInfo::Has(Gantry::DeviceInfo::kDeviceId)
                             ? Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kDeviceId)
                             : nullptr;
        // An unknown device id on either side proves nothing, so it causes no reload.
        if (id && !device.empty() && !EqualsIgnoringCase(device, id) && host) host->RequestReload();
    }
    if (!host) return;
    // A reference into the host, so the clear below empties the host's own copy. With it empty,
    // the next notification cannot request the same reload again.
    std::string& remembered = host->RememberedOnlineId();
    const char* owid = user->GetValue("owid");
    // Both ids are needed to tell a change of account.
    if (!remembered.empty() && owid && !EqualsIgnoringCase(remembered, owid)) {
        host->RequestReload();
        remembered.clear();
    }
}

// The argument is kept in cloudSyncPending because the answer comes later, in
// OnCloudRefreshedLoad, which resumes the game only when it was true.
void PlayerState::StartCloudSync(bool resumeAfterLoad) {
    Gantry::NamedEvent("syncpoint").Send();
    cloudSyncPending = resumeAfterLoad ? 1 : 0;
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    if (!user) return;
    user->RemoveChangeListener(RefreshListener(this));
    user->AddChangeListener(RefreshListener(this));
}

void PlayerState::OnCloudRefreshedLoad() {
    if (GameServices::CloudUser* user = GameServices::GetPrimaryUser())
        user->RemoveChangeListener(RefreshListener(this));
    Load("tunemoor0.xml");
    saveFileName.clear();
    SaveHost* host = GameServices::GetSaveHost();
    if (cloudSyncPending) {
        if (host) host->ResumeAfterLoad();
        // Cleared so that a later refresh does not resume again without a new
        // StartCloudSync(true).
        cloudSyncPending = 0;
    }
    if (host && host->IsStartScreenOpen() && g_startScreenRefreshes < 2) {
        ++g_startScreenRefreshes;
        host->RefreshStartScreen();
    }
}

// Settles the merge by which side has a band name. No name at the source declines it, even when
// the target has none either; a name only at the source accepts it; names on both sides leave the
// choice to the player. The merge pointer is stored first because both outcomes pass it back to
// the host.
void PlayerState::OnAccountConflict(AccountMerge* merge) {
    pendingAccountMerge = merge;
    SaveHost* host = GameServices::GetSaveHost();
    if (!host) return;
    GameServices::CloudUser* source = host->MergeSourceUser(merge);
    GameServices::CloudUser* target = host->MergeTargetUser(merge);
    std::string first = BandNameOf(source);
    std::string second = BandNameOf(target);

    GameServices::CloudService* cloud = GameServices::GetCloudService();
    cloudDocument = cloud && target ? cloud->GetDocument(target, "attrs") : nullptr;
    // The target's earned amounts are noted before any merge starts; ApplyCloudBalances takes them
    // off the bank balances later.
    earnedDrinks = GetCloudInt(ShortStatKeyOfVersion("drinks_earned", 4).c_str());
    earnedCoins = GetCloudInt(ShortStatKeyOfVersion("coin_earned", 4).c_str());
    earnedInspirado = GetCloudInt(ShortStatKeyOfVersion("insp_earned", 4).c_str());

    if (first.empty()) {
        ResolveAccountConflict();
    } else if (second.empty()) {
        AcceptAccountMerge();
    } else {
        host->ShowAccountConflict(first, second);
    }
}

void PlayerState::ResolveAccountConflict() {
    SaveHost* host = GameServices::GetSaveHost();
    if (host) host->DeclineMerge(pendingAccountMerge);
    saveFileName.clear();
    if (host) host->RequestReload();
}

void PlayerState::AcceptAccountMerge() {
    if (SaveHost* host = GameServices::GetSaveHost()) host->StartMerge(pendingAccountMerge);
}

// Only result 1 touches the balances; the waiting indicator closes whatever the result.
void PlayerState::OnAccountMergeFinished(void* /*sender*/, int result) {
    if (SaveHost* host = GameServices::GetSaveHost()) host->CloseWaitingIndicator();
    if (result == 1) ApplyCloudBalances();
}

// Takes each noted earned amount off its bank currency and stores the resulting balance as the
// player's statistic. With 30 coins earned and 100 in the bank, Adjust gets -30, the "cash"
// statistic becomes 70 and earnedCoins becomes 0. An earned amount of 0 only reads the balance.
void PlayerState::ApplyCloudBalances() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    GameServices::BankService* bank = GameServices::GetBankService();
    // Without a user or a bank there is no balance to take; the statistics
    // and the earned amounts stay for a later try.
    if (!user || !bank) return;
    user->BeginTransaction();
    struct Row {
        const char* currency;
        const char* stat;
        int32_t* earned;
    };
    const Row rows[] = {{"drinks", "energy_drinks", &earnedDrinks},
                        {"cash", "cash", &earnedCoins},
                        {"inspirado", "inspirado", &earnedInspirado}};
    for (const Row& row : rows) {
        int32_t balance = 0;
        // A refused currency keeps its statistic and its earned amount, while the other rows still
        // go through.
        if (!bank->Adjust(user, row.currency, -*row.earned, balance)) continue;
        stats[row.stat] = balance;
        *row.earned = 0;
    }
    user->EndTransaction();
    Gantry::NamedEvent("syncpoint").Send();
}

// Everything is cleared before the final Save, so that the save holds the fresh state and not
// remains of the last game.
void PlayerState::StartFreshGame() {
    Reset();
    for (std::string& key : challengeKeys) key.clear();
    saveFileName.clear();
    // Taken by reference to the pointer, so the slot itself becomes null and not a copy.
    for (QuestRecord*& slot : challengeSlots) slot = nullptr;
    if (SaveHost* host = GameServices::GetSaveHost()) host->ClearWorkList();
    vipListsDirty = 1;
    savedSongCount = 0;
    Save(1, nullptr);
}

// Gives 2 for a signed-in user who is not a guest, 1 for a guest whose "default_band" value is
// above zero, and 0 otherwise, also without a user or document. For a guest it also points
// cloudDocument at "attrs", so a caller using another document must fetch it again.
int PlayerState::GetDefaultBandState() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    if (!user) return 0;
    if (!user->IsGuest()) return 2;
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    cloudDocument = cloud ? cloud->GetDocument(user, "attrs") : nullptr;
    if (!cloudDocument) return 0;
    return GetCloudInt(ShortStatKeyOfVersion("default_band", 4).c_str()) > 0 ? 1 : 0;
}

}  // namespace Tunemoor
