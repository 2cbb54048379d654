// The live countdowns of royalties and imports, the royalty payout the main
// hub collects, and hurrying imports with energy drinks.
#include <algorithm>
#include <climits>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Rules/LocalScriptServer.h"

namespace Tunemoor {

// Advances the royalty clock and returns the payout entry when one falls due, otherwise null. The
// pointer refers into player_.royalties, so it holds only until that list is next changed.
RoyaltyEntry* LocalScriptServer::UpdateRoyalties(float dt) {
    if (!royaltiesActive_) return nullptr;
    std::vector<RoyaltyEntry>& royalties = player_.royalties;
    for (size_t i = 0; i < royalties.size();) {
        if (royalties[i].paymentsLeft <= 0) {
            // The last entry fills the gap, so i stays put and the moved entry is checked next.
            // This does not keep the list's order.
            royalties[i] = royalties.back();
            royalties.pop_back();
        } else {
            ++i;
        }
    }
    if (royalties.empty()) return nullptr;
    // Only the front entry's countdown runs, and it times the payments of the whole list.
    royalties.front().countdown -= dt;
    // Exactly 0 is not yet due; the countdown has to fall below it.
    if (royalties.front().countdown >= 0.0f) return nullptr;
    royalties.front().countdown = static_cast<float>(BalanceSettings::GetInstance()->royaltyInterval);
    // Summed in 64 bits so that many large entries cannot overflow before the clamp.
    int64_t sum = 0;
    for (RoyaltyEntry& entry : royalties) {
        entry.paymentsLeft -= 1;
        sum += entry.amount;
    }
    const int32_t amount = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    AddEarnedCash(amount, 1);
    // Kept in the list with no payments left, so the next step removes it.
    RoyaltyEntry payout;
    payout.amount = amount;
    payout.countdown = -1.0f;
    royalties.push_back(payout);
    Save(false);
    // Taken after push_back, which may have moved the entries.
    return &royalties.back();
}

void LocalScriptServer::CollectPendingRoyalties() {
    if (pendingRoyalties_ > 0) AddEarnedCash(pendingRoyalties_, 1);
    // Cleared after paying, so a second call adds nothing. Royalties are activated even when
    // nothing was pending, which lets UpdateRoyalties start counting.
    SetPendingRoyalties(0);
    SetRoyaltiesActive(true);
    Save(false);
}

float LocalScriptServer::GetRoyaltyTimeRemaining() const {
    if (player_.royalties.empty()) return -1.0f;
    const float interval = static_cast<float>(BalanceSettings::GetInstance()->royaltyInterval);
    float total = 0.0f;
    for (const RoyaltyEntry& entry : player_.royalties)
        total += static_cast<float>(entry.paymentsLeft) * interval;
    return total;
}

// Returns the shortest countdown among the imports, or -1 when there are none.
float LocalScriptServer::GetNextImportTime() const {
    if (player_.imports.empty()) return -1.0f;
    float next = player_.imports.front().countdown;
    for (const ImportEntry& entry : player_.imports) next = std::min(next, entry.countdown);
    return next;
}

// An index outlives a reallocation of the imports list, while the pointer does not. Take it before
// the list changes and hand it to SetFinishedImportIndex afterwards; -1 means no finished import.
std::ptrdiff_t LocalScriptServer::GetFinishedImportIndex() const {
    return finishedImport_ != nullptr ? finishedImport_ - player_.imports.data() : -1;
}

void LocalScriptServer::SetFinishedImportIndex(std::ptrdiff_t index) {
    const bool inList = index >= 0 && static_cast<size_t>(index) < player_.imports.size();
    finishedImport_ = inList ? &player_.imports[static_cast<size_t>(index)] : nullptr;
}

ImportEntry* LocalScriptServer::UpdateImports(float dt, bool hold) {
    // Cleared first because the erase below can remove or shift the entry it points to. A
    // delivered import stays in the list at 0 until the next call, so the returned pointer is
    // usable until then.
    finishedImport_ = nullptr;
    std::vector<ImportEntry>& imports = player_.imports;
    imports.erase(std::remove_if(imports.begin(), imports.end(),
                                 [](const ImportEntry& entry) { return entry.countdown <= 0.0f; }),
                  imports.end());
    int32_t wait = 1;
    for (ImportEntry& entry : imports) {
        entry.countdown -= dt;
        if (entry.countdown > 0.0f) continue;
        entry.countdown = 0.0f;
        // One delivery per call, none while the hub is covered; the others
        // follow a second apart.
        if (hold || finishedImport_ != nullptr)
            entry.countdown = static_cast<float>(wait++);
        else
            finishedImport_ = &entry;
    }
    return finishedImport_;
}

bool LocalScriptServer::HurryImport(const std::string& item, float countdown) {
    // The drinks are taken whatever the balance: the shop checks it first.
    bool found = false;
    for (ImportEntry& entry : player_.imports) {
        if (entry.item != item) continue;
        found = true;
        // Priced from the time still left, so it must be worked out before the countdown is
        // overwritten. Every import of this item is hurried and charged separately.
        const int32_t cost = GetHurryCostInDrinks(entry.countdown);
        entry.countdown = countdown;
        AddEnergyDrinks(-cost, 6);
        AnalyticsReporter::GetInstance().TrackStoreHurry(item.c_str());
    }
    return found;
}

void LocalScriptServer::HurryNextRoyalty() {
    // The front entry is the clock for all royalties, so setting it to 0 makes the next step with
    // a positive dt pay the whole list.
    if (!player_.royalties.empty()) player_.royalties.front().countdown = 0.0f;
}

int32_t LocalScriptServer::GetRoyaltyLeftForSong(const std::string& songName, int32_t earnings) const {
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    if (balance->royaltyNumPayments <= 0) return 0;
    const int32_t payment = static_cast<int32_t>(static_cast<float>(earnings) *
                                                 (static_cast<float>(balance->royaltyPercentage) / 100.0f) /
                                                 static_cast<float>(balance->royaltyNumPayments));
    int64_t left = 0;
    for (const RoyaltyEntry& entry : player_.royalties) {
        // Both name and payment size must match, which tells apart songs that share a name.
        // Earnings of 1000 at 25 percent over five payments give 50, so an entry with three
        // payments left adds 150.
        if (entry.songName == songName && entry.amount == payment)
            left += static_cast<int64_t>(entry.paymentsLeft) * payment;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
}

}  // namespace Tunemoor
