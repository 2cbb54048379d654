// Noticing cloud changes made elsewhere, reloading after a refresh, and the
// decisions when a sign-in brings another account's progress.
#include "Source/Game/State/PlayerCloudSync.h"

#include <cstring>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveHost.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/platform/os/DeviceInfo.h"

namespace Tunemoor {

namespace {

int g_startScreenRefreshes = 0;

GameServices::UserChangeListener ConflictListener(PlayerCloudSync* sync) {
    return GameServices::UserChangeListener(sync, &PlayerCloudSync::CheckCloudConflict);
}

GameServices::UserChangeListener RefreshListener(PlayerCloudSync* sync) {
    return GameServices::UserChangeListener(sync, &PlayerCloudSync::OnCloudRefreshedLoad);
}

// An absent document or member reads as 0.
int32_t IntOf(GameServices::CloudDocument* document, const char* key) {
    return document ? document->GetInt(key, 0) : 0;
}

std::string BandNameOf(GameServices::CloudUser* user) {
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    if (!user || !cloud) return std::string();
    GameServices::CloudDocument* doc = cloud->GetDocument(user, "save2");
    return doc ? doc->GetString("bandname") : std::string();
}

}  // namespace

void PlayerCloudSync::SyncWithCloud() {
    if (BalanceSettings::GetInstance()->loadBackend != "orbwire") return;
    Gantry::NamedEvent("syncpoint").Send();
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    if (!user) return;
    // A second sync before the notification adds the listener again; the
    // first call removes every copy.
    user->AddChangeListener(ConflictListener(this));
}

void PlayerCloudSync::CheckCloudConflict() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    if (!user) return;
    user->RemoveChangeListener(ConflictListener(this));
    SaveHost* host = GameServices::GetSaveHost();
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    GameServices::CloudDocument* save = cloud ? cloud->GetDocument(user, "save") : nullptr;
    if (save) {
        std::string device = save->GetString("device");
        const char* id = Gantry::DeviceInfo::Has(Gantry::DeviceInfo::kDeviceId)
                             ? Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kDeviceId)
                             : nullptr;
        if (id && !device.empty() && !EqualsNoCaseSameLength(device.c_str(), id) && host)
            host->RequestReload();
    }
    if (!host) return;
    std::string& remembered = host->RememberedOnlineId();
    const char* owid = user->GetValue("owid");
    // Both ids are needed to tell a change of account.
    if (!remembered.empty() && owid && !EqualsNoCaseSameLength(remembered.c_str(), owid)) {
        host->RequestReload();
        remembered.clear();
    }
}

void PlayerCloudSync::StartCloudSync(bool resumeAfterLoad) {
    Gantry::NamedEvent("syncpoint").Send();
    resumePending_ = resumeAfterLoad;
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    if (!user) return;
    // One load per refresh: a copy added by an earlier call would still run
    // from the notification's snapshot after the first took them all off,
    // and load again behind the resumed game model, which keeps playing the
    // songs the first load charted while the new load replaced their records.
    user->RemoveChangeListener(RefreshListener(this));
    user->AddChangeListener(RefreshListener(this));
}

void PlayerCloudSync::OnCloudRefreshedLoad() {
    if (GameServices::CloudUser* user = GameServices::GetPrimaryUser())
        user->RemoveChangeListener(RefreshListener(this));
    saveFile_.Load("tunemoor0.xml");
    player_.saveFileName.clear();
    SaveHost* host = GameServices::GetSaveHost();
    if (resumePending_) {
        if (host) host->ResumeAfterLoad();
        resumePending_ = false;
    }
    if (host && host->IsStartScreenOpen() && g_startScreenRefreshes < 2) {
        ++g_startScreenRefreshes;
        host->RefreshStartScreen();
    }
}

void PlayerCloudSync::OnAccountConflict(AccountMerge* merge) {
    if (merge == nullptr) {
        Gantry::WarningPrint("tunemoor: an account conflict came without its merge; nothing to answer\n");
        return;
    }
    pendingMerge_ = AccountMergeRef(merge);
    SaveHost* host = GameServices::GetSaveHost();
    if (!host) return;
    GameServices::CloudUser* source = host->MergeSourceUser(merge);
    GameServices::CloudUser* target = host->MergeTargetUser(merge);
    std::string first = BandNameOf(source);
    std::string second = BandNameOf(target);

    GameServices::CloudService* cloud = GameServices::GetCloudService();
    GameServices::CloudDocument* attrs = cloud && target ? cloud->GetDocument(target, "attrs") : nullptr;
    earnings_.drinks = IntOf(attrs, ShortStatKeyOfVersion("drinks_earned", 4).c_str());
    earnings_.coins = IntOf(attrs, ShortStatKeyOfVersion("coin_earned", 4).c_str());
    earnings_.inspirado = IntOf(attrs, ShortStatKeyOfVersion("insp_earned", 4).c_str());

    if (first.empty()) {
        ResolveAccountConflict();
    } else if (second.empty()) {
        AcceptAccountMerge();
    } else {
        host->ShowAccountConflict(first, second);
    }
}

// Each offered merge takes one answer: a second tap on the conflict screen,
// an answer with no offer, or one to an offer its owner withdrew meanwhile,
// changes nothing.
AccountMerge* PlayerCloudSync::TakePendingMerge(const char* answer) {
    AccountMerge* merge = pendingMerge_.Get();
    pendingMerge_.Reset();
    if (merge == nullptr)
        Gantry::WarningPrint("tunemoor: no account merge waits for an answer; the %s is ignored\n", answer);
    return merge;
}

void PlayerCloudSync::ResolveAccountConflict() {
    AccountMerge* merge = TakePendingMerge("decline");
    if (merge == nullptr) return;
    SaveHost* host = GameServices::GetSaveHost();
    if (host) host->DeclineMerge(merge);
    player_.saveFileName.clear();
    if (host) host->RequestReload();
}

void PlayerCloudSync::AcceptAccountMerge() {
    AccountMerge* merge = TakePendingMerge("merge");
    if (merge == nullptr) return;
    SaveHost* host = GameServices::GetSaveHost();
    if (host == nullptr) return;
    WriteDeviceGameInto(host->MergeTargetUser(merge));
    host->StartMerge(merge);
}

// The player kept the device's band, and was told the account's band is lost:
// the service's merge adds up counts but keeps the account's own save
// documents, so the device's game is written into the account first.
void PlayerCloudSync::WriteDeviceGameInto(GameServices::CloudUser* target) {
    GameServices::CloudUser* primary = GameServices::GetPrimaryUser();
    const char* targetId = target != nullptr ? target->GetValue("owid") : nullptr;
    const char* primaryId = primary != nullptr ? primary->GetValue("owid") : nullptr;
    if (targetId == nullptr || primaryId == nullptr || std::strcmp(targetId, primaryId) != 0) {
        Gantry::DebugPrint(
            "tunemoor: the merge's account is not the signed-in one; the device's band is not "
            "written into it\n");
        return;
    }
    saveFile_.Save(true, nullptr);
    Gantry::NamedEvent("syncpoint").Send();
}

void PlayerCloudSync::OnAccountMergeFinished(void* /*sender*/, int result) {
    if (SaveHost* host = GameServices::GetSaveHost()) host->CloseWaitingIndicator();
    if (result == 1) ApplyCloudBalances();
}

void PlayerCloudSync::ApplyCloudBalances() {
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
    const Row rows[] = {{"drinks", "energy_drinks", &earnings_.drinks},
                        {"cash", "cash", &earnings_.coins},
                        {"inspirado", "inspirado", &earnings_.inspirado}};
    for (const Row& row : rows) {
        int32_t balance = 0;
        if (!bank->Adjust(user, row.currency, -*row.earned, balance)) continue;
        player_.stats[row.stat] = balance;
        *row.earned = 0;
    }
    user->EndTransaction();
    Gantry::NamedEvent("syncpoint").Send();
}

void PlayerCloudSync::StartFreshGame() {
    player_.Reset();
    if (player_.rules != nullptr) {
        player_.rules->SetPendingRoyalties(0);
        player_.rules->SetRoyaltiesActive(true);
    }
    for (std::string& key : player_.challengeKeys) key.clear();
    player_.saveFileName.clear();
    for (QuestRecord*& slot : player_.challengeSlots) slot = nullptr;
    if (SaveHost* host = GameServices::GetSaveHost()) host->ClearWorkList();
    player_.vipListsDirty = true;
    player_.savedSongCount = 0;
    saveFile_.Save(true, nullptr);
}

int PlayerCloudSync::GetDefaultBandState() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    if (!user) return 0;
    if (!user->IsGuest()) return 2;
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    GameServices::CloudDocument* attrs = cloud ? cloud->GetDocument(user, "attrs") : nullptr;
    if (!attrs) return 0;
    return IntOf(attrs, ShortStatKeyOfVersion("default_band", 4).c_str()) > 0 ? 1 : 0;
}

}  // namespace Tunemoor
