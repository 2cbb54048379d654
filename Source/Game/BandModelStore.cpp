// Store purchases, deliveries, royalties, the end of a chart run and the
// songs the save keeps for the model.
#include <algorithm>

#include "Source/Game/BandModel.h"
#include "Source/Game/BandModelSaveHost.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/LocalScriptServer.h"
#include "Source/Game/StoreCatalogue.h"

void BandModel::PurchaseItem(const std::string& itemName, const PurchaseCompletion& completion) {
    // The store rules answer through the purchase operation of the back end;
    // until it is there the purchase is refused, never left hanging.
    completion.Invoke(itemName, std::string(), 0, kModelStatusFailed);
}

void BandModel::CompletePurchase(const std::string& itemName, const PurchaseCompletion& completion) {
    completion.Invoke(itemName, std::string(), 0, kModelStatusFailed);
}

void BandModel::RunDeliveries(float /*dt*/) {}

void BandModel::UpdateRoyalties(float /*dt*/) {}

// Tells listeners in two steps, the currency event first and the payment second. The amount is
// stored in the member payment before OnRoyaltiesPaid passes that on.
void BandModel::CollectRoyalties(int32_t amount) {
    OnCurrencyChanged.Raise(2, this, 0);
    royaltyPayment_.amount = amount;
    OnRoyaltiesPaid.Raise(royaltyPayment_);
}

void BandModel::FinishChartRun(SongRecord& song) {
    std::vector<PlayerSong>& songs = server_->GetPlayer().songs;
    // The song's id is its index in the player's list, so a negative or too large id leaves the
    // list untouched.
    if (song.id < 0 || static_cast<size_t>(song.id) >= songs.size()) return;
    PlayerSong& entry = songs[static_cast<size_t>(song.id)];
    entry.chartCurrent = song.currentPosition;
    entry.chartHighest = song.chartHighestPosition;
    entry.timeAtHighest = static_cast<int32_t>(song.timeAtHighestPosition);
}

// Takes ownership: songStore_ will delete the record, while charted_ only borrows the pointer. The
// caller must not delete it, nor pass a song the store already owns.
void BandModel::AdoptChartedSong(SongRecord* song) {
    if (!song) return;
    songStore_.emplace_back(song);
    charted_.push_back(song);
}

// Clears the borrowed pointers first and destroys the owner last, so none of these members is left
// pointing at a freed record. The caller's pointer is dangling afterwards if the store owned the
// song; a song not in the store is only unlisted.
void BandModel::DropChartedSong(SongRecord* song) {
    charted_.erase(std::remove(charted_.begin(), charted_.end(), song), charted_.end());
    songs_.erase(std::remove(songs_.begin(), songs_.end(), song), songs_.end());
    if (currentSong_ == song) currentSong_ = nullptr;
    auto it = std::find_if(songStore_.begin(), songStore_.end(),
                           [song](const std::unique_ptr<SongRecord>& p) { return p.get() == song; });
    if (it != songStore_.end()) songStore_.erase(it);
}

std::vector<SongRecord*>& BandModelSaveHost::GetActiveSongs() {
    return BandModel::GetInstance()->GetChartedSongs();
}

void BandModelSaveHost::AddActiveSong(SongRecord* song) {
    BandModel::GetInstance()->AdoptChartedSong(song);
}

void BandModelSaveHost::DropActiveSong(SongRecord* song) {
    BandModel::GetInstance()->DropChartedSong(song);
}

void BandModelSaveHost::ResumeAfterLoad() {
    BandModel::GetInstance()->OnGameLoadedFromStore(0);
}

// The name comes from the script server's player, while the other calls here go to the band model.
const std::string& BandModelSaveHost::GetBandName() const {
    return LocalScriptServer::GetInstance()->GetPlayer().bandName;
}
