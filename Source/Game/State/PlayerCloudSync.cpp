// Noticing cloud changes made elsewhere, reloading after a refresh, and the
// decisions when a sign-in brings another account's progress.
#include "Source/Game/State/PlayerCloudSync.h"

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveHost.h"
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
        // The host refuses a null merge; the device's game is reloaded all the same.
        host->DeclineMerge(merge);
        player_.saveFileName.clear();
        host->RequestReload();
    } else if (second.empty()) {
        AcceptAccountMerge();
    } else {
        host->ShowAccountConflict(first, second);
    }
}

// The offered merge stays until the next conflict replaces it; an answer
// with no offer, or to one its owner freed meanwhile, changes nothing.
AccountMerge* PlayerCloudSync::PendingMergeFor(const char* answer) {
    AccountMerge* merge = pendingMerge_.Get();
    if (merge == nullptr)
        Gantry::WarningPrint("tunemoor: no account merge waits for an answer; the %s is ignored\n", answer);
    return merge;
}

void PlayerCloudSync::ResolveAccountConflict() {
    AccountMerge* merge = PendingMergeFor("decline");
    if (merge == nullptr) return;
    SaveHost* host = GameServices::GetSaveHost();
    if (host) host->DeclineMerge(merge);
    player_.saveFileName.clear();
    if (host) host->RequestReload();
}

void PlayerCloudSync::AcceptAccountMerge() {
    AccountMerge* merge = PendingMergeFor("merge");
    if (merge == nullptr) return;
    if (SaveHost* host = GameServices::GetSaveHost()) host->StartMerge(merge);
}

void PlayerCloudSync::OnAccountMergeFinished(void* /*sender*/, int result) {
    if (SaveHost* host = GameServices::GetSaveHost()) host->CloseWaitingIndicator();
    if (result == 1) ApplyCloudBalances();
}

void PlayerCloudSync::ApplyCloudBalances() {
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    GameServices::BankService* bank = GameServices::GetBankService();
    // Without a user or a bank there is nothing to call.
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
        // An unknown user or currency answers 0, and 0 is the balance taken.
        int32_t balance = 0;
        if (!bank->Adjust(user, row.currency, -*row.earned, balance)) balance = 0;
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
