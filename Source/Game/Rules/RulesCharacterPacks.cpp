// Character packs: six ready-made musicians each, credited from the
// platform's inventory after a purchase or a restore; purchase keys and the
// goal total they raise.
#include <strings.h>

#include <cstring>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

namespace {

// Credits character packs from the platform inventory. RequestCharacterPackUnlock and
// OnInventoryChanged only raise flags; UnlockCharacterPacks does the work, matching inventory keys
// against the pack table and passing each wanted pack through ApplyUnlockIfOwned to ApplyUnlock.
// The purchases record is shared by these steps: it stops a second award and feeds GetGoalTotal.
constexpr size_t kBandSize = 6;
constexpr int kQuestsPerPack = 18;

// A null matches nothing, not even another null.
bool SameNoCase(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strlen(a) == std::strlen(b) && strcasecmp(a, b) == 0;
}

Gantry::IInventoryService* InventoryService() {
    return Gantry::ServiceManager::GetInstance().GetService<Gantry::IInventoryService>();
}

}  // namespace

bool LocalScriptServer::HasPurchaseKey(const std::string& key) const {
    return player_.purchases.count(key) != 0;
}

void LocalScriptServer::GetPurchasedItems(std::set<std::string>& out) const {
    for (const auto& entry : player_.purchases) out.insert(entry.first);
}

int LocalScriptServer::GetGoalTotal() const {
    // Two owned packs raise the total by 2 * 18 = 36.
    return player_.GetQuestTotal(true) + kQuestsPerPack * CountOwnedCharacterPacks();
}

// Returns false when the pack is already in purchases, so its musicians are not handed out twice.
// It does not record the purchase itself; UnlockCharacterPacks does that on a true result.
bool LocalScriptServer::ApplyUnlockIfOwned(const CharacterPack& pack) {
    if (player_.purchases.count(pack.statistic) != 0) return false;
    ApplyUnlock(pack);
    return true;
}

void LocalScriptServer::ApplyUnlock(const CharacterPack& pack) {
    // Offset by the pack's entry in purchases, which GetVipLoungeUpgradeCost subtracts, so owning
    // a pack does not raise the price of the next upgrade.
    AddStat("basement", 1);
    SetStat("new_characters_added", 1);
    SetStat("unlock_lyrics_" + NameToKey(pack.theme), 1);
    for (int i = 0; i < kCharacterPackSize; ++i) {
        MusicianRecord* musician = NewMusicianRecord(pack.musicians[i]);
        // With four in the band, the first two of the pack join and the rest go to the front of
        // the lounge. They get no hires entry, so no countdown is started for them.
        if (player_.band.size() < kBandSize)
            player_.band.push_back(musician);
        else
            player_.vipLounge.insert(player_.vipLounge.begin(), musician);
    }
    // Slots 0 and 1 keep a quest they already hold; slot 2 is chosen anew with each pack.
    if (player_.challengeSlots[0] == nullptr) player_.ChooseQuest(0);
    if (player_.challengeSlots[1] == nullptr) player_.ChooseQuest(1);
    player_.ChooseQuest(2);
    if (services_.model) {
        services_.model->PollEnergy();
        services_.model->RefreshRoster();
        services_.model->RequestContentLists();
    }
    const char* unlock = SameNoCase(pack.statistic, "inap_char_monsters")   ? "unlock_travel_to_the_future"
                         : SameNoCase(pack.statistic, "inap_char_critters") ? "unlock_phd_in_awesomeness"
                                                                            : nullptr;
    if (unlock != nullptr) {
        SnapshotTrainingUnlocks();
        SetStat(unlock, 1);
        ReportTrainingUnlocks();
    }
}

void LocalScriptServer::RequestCharacterPackUnlock() {
    restoringPurchases_ = true;
    inventoryChanged_ = true;
}

bool LocalScriptServer::CanCreditPacksNow() {
    return Gantry::ServiceManager::GetInstance().GetPrimaryUser() != nullptr && InventoryService() != nullptr;
}

void LocalScriptServer::UnlockCharacterPacks() {
    // Leaving here keeps pendingPackName_ and restoringPurchases_ as they are, so a later call can
    // still do the work.
    if (!CanCreditPacksNow()) return;
    Gantry::User* user = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    Gantry::IInventoryService* inventory = InventoryService();

    const CharacterPack* packs = GetCharacterPackTable();
    int32_t credited = 0;
    const int32_t count = inventory->GetItemCount(user);
    for (int32_t i = 0; i < count; ++i) {
        const char* key = inventory->GetItemKey(user, i);
        if (key == nullptr || std::strncmp(key, "inap_char_", 10) != 0) continue;
        if (inventory->GetItemQuantity(user, key) <= 0) continue;
        for (int p = 0; p < GetCharacterPackCount(); ++p) {
            const CharacterPack& pack = packs[p];
            // A restore wants every pack in the table, a purchase only the one named by
            // pendingPackName_.
            const bool wanted = restoringPurchases_ || SameNoCase(pendingPackName_.c_str(), pack.statistic);
            if (!wanted || !SameNoCase(key, pack.statistic)) continue;
            if (ApplyUnlockIfOwned(pack)) {
                // Written only after the award; from here on the pack counts as owned and the next
                // pass skips it.
                player_.purchases[key] = 1;
                ++credited;
            }
        }
    }
    // A restore is reported even when it credited nothing.
    if (restoringPurchases_ && services_.model) services_.model->ReportRestoredPurchases(credited);
    if (credited > 0) {
        player_.vipListsDirty = true;
        Save(false);
    }
    pendingPackName_.clear();
    restoringPurchases_ = false;
}

void LocalScriptServer::OnInventoryChanged() {
    inventoryChanged_ = true;
}

void LocalScriptServer::SubscribeToInventory() {
    Gantry::IInventoryService* inventory = InventoryService();
    if (inventory == nullptr || inventory == inventorySubscription_) return;
    // Must run before inventorySubscription_ is overwritten, since it removes the listener from
    // the service stored there.
    UnsubscribeFromInventory();
    inventory->AddListener(Gantry::ServiceChangeListener(this, &LocalScriptServer::OnInventoryChanged));
    inventorySubscription_ = inventory;
}

void LocalScriptServer::UnsubscribeFromInventory() {
    if (inventorySubscription_ == nullptr) return;
    // Built from the same object and method as in SubscribeToInventory; change both places
    // together.
    inventorySubscription_->RemoveListener(
        Gantry::ServiceChangeListener(this, &LocalScriptServer::OnInventoryChanged));
    inventorySubscription_ = nullptr;
}

}  // namespace Tunemoor
