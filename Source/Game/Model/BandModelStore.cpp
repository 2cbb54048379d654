// Store purchases, deliveries, royalties, the end of a chart run and the
// songs the save keeps for the model.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandModelSaveHost.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"

namespace Tunemoor {

namespace {

std::string DisplayNameOf(const std::string& itemName) {
    const StoreItemDef* item = StoreCatalogue::GetInstance().FindItem(itemName.c_str());
    return item ? item->name : std::string();
}

// The catalogue key ("keys_skin", "recspalevel") the studio's props answer
// to; empty, with a log line, for an item the catalogue no longer has. The
// item's display name is its own name ("the_leaker"), which no prop's
// statistic matches: a purchase reported under it would never glow.
std::string CatalogueKeyOf(const std::string& itemName) {
    const StoreItemDef* item = StoreCatalogue::GetInstance().FindItem(itemName.c_str());
    if (item != nullptr) return item->key;
    Gantry::WarningPrint("Purchase: \"%s\" is not in the store catalogue; no studio prop answers to it\n",
                         itemName.c_str());
    return std::string();
}

// Player data: to the console only, never to the debug log file.
void LogShopReply(const ScriptReply& reply) {
    if ((BandModel::DebugMask() & 2) == 0) return;
    std::printf("shop import callback\n%s\n", reply.text ? reply.text : "");
    std::fflush(stdout);
}

}  // namespace

namespace {

// A purchase through the platform's store is answered later, so what the
// answer needs lives here until it comes, keyed by a number of its own.
struct PendingPurchaseReply {
    virtual ~PendingPurchaseReply() = default;
};
std::map<uint64_t, std::unique_ptr<PendingPurchaseReply>>& PendingPurchaseReplies() {
    static std::map<uint64_t, std::unique_ptr<PendingPurchaseReply>> replies;
    return replies;
}

}  // namespace

void BandModel::PurchaseItem(const std::string& itemName, const PurchaseCompletion& completion) {
    static uint64_t nextKey = 0;
    struct Reply : PendingPurchaseReply {
        uint64_t key = 0;
        std::string item;
        PurchaseCompletion completion;
        void On(const ScriptReply& reply, int32_t value) {
            // Owned here from now on; freed when this answer is done.
            std::unique_ptr<PendingPurchaseReply> self = std::move(PendingPurchaseReplies()[key]);
            PendingPurchaseReplies().erase(key);
            BandModel::GetInstance()->OnPurchaseReply(item, completion, reply, value);
        }
    };
    auto reply = std::make_unique<Reply>();
    const uint64_t key = ++nextKey;
    reply->key = key;
    reply->item = itemName;
    reply->completion = completion;
    Reply* target = reply.get();
    PendingPurchaseReplies()[key] = std::move(reply);
    server_->PurchaseItem(itemName.c_str(), LocalScriptServer::ItemReplyDelegate(target, &Reply::On));
    auto waiting = PendingPurchaseReplies().find(key);
    if (waiting == PendingPurchaseReplies().end()) return;  // answered already
    // Still owed: the platform's store answers later; anything else never
    // will, and its caller hears nothing.
    if (StoreCatalogue::GetInstance().IsPurchasePending(itemName.c_str())) return;
    PendingPurchaseReplies().erase(waiting);
}

void BandModel::OnPurchaseReply(const std::string& itemName, const PurchaseCompletion& completion,
                                const ScriptReply& /*reply*/, int32_t value) {
    // Every answer is taken as the purchase's: the back end's item replies
    // carry no error.
    ApplyPendingRewards();
    // The purchase that takes in a delivered import announces it, whoever
    // asked for the delivery (the tick or the open store).
    const ImportEntry* finished = server_->GetFinishedImport();
    if (finished != nullptr && finished->item == itemName && seams_.hub &&
        !seams_.hub->IsImportNoticeSuppressed())
        seams_.hub->ShowImportArrived(itemName);
    const std::string display = DisplayNameOf(itemName);
    completion.Invoke(itemName, display, value, kModelStatusOk);
    OnItemPurchased.Raise(itemName, CatalogueKeyOf(itemName), value);
}

void BandModel::CompletePurchase(const std::string& itemName, const PurchaseCompletion& completion) {
    ScriptReplyTarget target;
    struct Reply {
        BandModel* model;
        const std::string* item;
        const PurchaseCompletion* completion;
        void On(const ScriptReply& r) {
            LogShopReply(r);
            if (r.errorFlag) {
                EventBus::GetInstance()->Post("serverError", 0);
                if (model->seams_.hub) model->seams_.hub->CloseShop();
                completion->Invoke(*item, std::string(), 0, kModelStatusFailed);
                return;
            }
            const std::string display = DisplayNameOf(*item);
            model->ApplyPendingRewards();
            completion->Invoke(*item, display, 1, kModelStatusOk);
        }
    } reply{this, &itemName, &completion};
    target.delegate.AssignMethod(&reply, &Reply::On);
    server_->CompletePurchase(itemName.c_str(), target);
}

ImportEntry* BandModel::UpdateImports(float dt, bool held) {
    return server_->UpdateImports(dt, held);
}

bool BandModel::RunDeliveries(float dt) {
    if (seams_.hub && seams_.hub->HoldsDeliveries()) return false;
    ImportEntry* done = UpdateImports(dt, server_->IsTimersHeld());
    if (!done) return false;
    // The entry may go with the purchase; keep the name.
    const std::string item = done->item;
    PurchaseItem(item, PurchaseCompletion());
    return true;
}

bool BandModel::UpdateRoyalties(float dt) {
    const RoyaltyEntry* paid = server_->UpdateRoyalties(dt);
    if (!paid) return false;
    royaltyPayment_.text = paid->songName;
    royaltyPayment_.amount = paid->amount;
    OnCurrencyChanged.Raise(2, this, 0);
    OnRoyaltiesPaid.Raise(royaltyPayment_);
    return true;
}

void BandModel::CollectRoyalties(int32_t amount) {
    server_->CollectPendingRoyalties();
    OnCurrencyChanged.Raise(2, this, 0);
    royaltyPayment_.amount = amount;
    OnRoyaltiesPaid.Raise(royaltyPayment_);
}

void BandModel::StartSolo(MusicianHandle* handle, int32_t kind) {
    if (handle) server_->StartSolo(handle->name, kind);
}

void BandModel::FinishChartRun(SongRecord& song) {
    server_->UpdateSongChart(song);
}

void BandModel::PlaceSavedChartedSong(SongRecord& song) {
    // The save keeps a song's debut, not the place the charts steer it to:
    // left at none, the song was clamped to the top and "reached number
    // one", trophy and chart promotion with it, on its next step.
    if (song.targetPosition < 1) {
        const int32_t size = std::max(ChartSizeForType(song.chartType), 1);
        const int32_t kept = song.chartDebutPosition >= 1 ? song.chartDebutPosition : song.currentPosition;
        song.targetPosition = kept >= 1 ? std::min(kept, size) : size;
    }
    if (song.currentPosition < 1) song.currentPosition = song.targetPosition;
}

void BandModel::AdoptChartedSong(SongRecord* song) {
    if (!song) return;
    PlaceSavedChartedSong(*song);
    songStore_.emplace_back(song);
    charted_.push_back(song);
}

void BandModel::AdoptSavedChartedSong(SongRecord* song) {
    if (!song) return;
    // One song, one record: a save read over a game that still holds its
    // charted songs (a second load), or a save that lists a song twice,
    // brings the song's state into the record the tickers and screens
    // already hold rather than a second one beside it.
    const auto held = std::find_if(charted_.begin(), charted_.end(),
                                   [song](const SongRecord* s) { return s->id == song->id; });
    if (held == charted_.end()) {
        AdoptChartedSong(song);
        return;
    }
    Gantry::DebugPrint("tunemoor: the save charts song %d again; its record is updated\n", song->id);
    PlaceSavedChartedSong(*song);
    **held = *song;
    delete song;
}

void BandModel::DropChartedSong(SongRecord* song) {
    charted_.erase(std::remove(charted_.begin(), charted_.end(), song), charted_.end());
    songs_.erase(std::remove(songs_.begin(), songs_.end(), song), songs_.end());
    if (currentSong_ == song) currentSong_ = nullptr;
    auto it = std::find_if(songStore_.begin(), songStore_.end(),
                           [song](const std::unique_ptr<SongRecord>& p) { return p.get() == song; });
    if (it == songStore_.end()) return;
    retiredSongs_.push_back(std::move(*it));
    songStore_.erase(it);
}

std::vector<SongRecord*>& BandModelSaveHost::GetActiveSongs() {
    return BandModel::GetInstance()->GetChartedSongs();
}

void BandModelSaveHost::AddActiveSong(SongRecord* song) {
    BandModel::GetInstance()->AdoptSavedChartedSong(song);
}

void BandModelSaveHost::ResumeAfterLoad() {
    BandModel::GetInstance()->OnGameLoadedFromStore(0);
}

const std::string& BandModelSaveHost::GetBandName() const {
    return LocalScriptServer::GetInstance()->GetPlayer().bandName;
}

void BandModelSaveHost::OnPlayerReset(void* /*context*/) {
    BandModel* model = BandModel::GetInstance();
    const std::vector<SongRecord*> charted = model->GetChartedSongs();
    for (SongRecord* song : charted) model->DropChartedSong(song);
    // An expired hire of the old game is not announced in the new one.
    model->ClearHireTimer();
}

void BandModelLink::PollEnergy() {
    BandModel::GetInstance()->PollEnergy();
}
void BandModelLink::RefreshRoster() {
    BandModel::GetInstance()->RefreshRoster();
}
void BandModelLink::RequestContentLists() {
    BandModel::GetInstance()->RequestContentLists(BandModel::ListsCompletion());
}
void BandModelLink::ReportRestoredPurchases(int32_t count) {
    BandModel::GetInstance()->OnPurchasesRestored(count);
}
void BandModelLink::RecordSolo(const std::string& musician, const char* attribute, int32_t kind,
                               int32_t points) {
    SongSolo solo;
    solo.musician = musician;
    solo.flagA = 1;
    solo.kind = kind;
    solo.amount = points;
    // The back end names its solo kinds in the opposite order ("polish" for
    // the lyrics solo); the index is the attribute the solo raised.
    (void)attribute;
    if (kind >= 0 && kind < 5) solo.attributeIndex = kind;
    BandModel::GetInstance()->RecordSolo(solo);
}
void BandModelLink::AddStudioPending(int32_t amount) {
    BandModel::GetInstance()->AddStudioPending(amount);
}
void BandModelLink::AddMusicianInspirado(int32_t musicianId, int32_t amount) {
    if (MusicianHandle* h = BandModel::GetInstance()->AddMusicianCounter(musicianId, amount))
        h->pendingPickup = 1;
}
void BandModelLink::ShowEnergyFullBark(int32_t musicianId) {
    BandModel* model = BandModel::GetInstance();
    IStudioScene* studio = model->GetSeams().studio;
    MusicianHandle* musician = model->FindBandMemberById(musicianId);
    if (studio != nullptr && musician != nullptr)
        studio->ShowBarkForMusician(musician->name, "barkEnergyFull");
}
bool BandModelLink::IsHeldInStudio(int32_t musicianId) {
    IStudioScene* studio = BandModel::GetInstance()->GetSeams().studio;
    return studio != nullptr && musicianId >= 0 && studio->GetHeldMusicianId() == musicianId;
}

void BandModelLink::AddSongEvent(const ChartEvent& event) {
    BandModel::GetInstance()->AddSongEvent(event);
}
std::vector<std::pair<int32_t, int32_t>> BandModelLink::GetChartPlaces() const {
    std::vector<std::pair<int32_t, int32_t>> places;
    for (const SongRecord* s : BandModel::GetInstance()->GetChartedSongs())
        places.push_back({s->currentPosition, s->id});
    return places;
}
bool BandModelLink::IsSongActive(int32_t id) const {
    for (const SongRecord* s : BandModel::GetInstance()->GetChartedSongs()) {
        if (s->id == id) return true;
    }
    return false;
}
uint32_t BandModelLink::GetPhase() const {
    return BandModel::GetInstance()->GetPhase();
}

}  // namespace Tunemoor
