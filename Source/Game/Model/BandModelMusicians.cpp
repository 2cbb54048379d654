// Musicians, energy, training and auditions in the game model.
#include <algorithm>
#include <cstdlib>

#include <json/value.h>
#include <pugixml.hpp>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandModelReplies.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/ScriptNames.h"
#include "engine/core/Debug.h"
#include "engine/core/io/XmlDocument.h"

namespace Tunemoor {

namespace {

using namespace BandModelReplies;

// Second half of the tutorial's drink step: GiveEnergyDrink schedules it while the "tutorial" stat
// is 11, and it moves that stat on to 12, which SetStat also reports to the analytics.
void DrinkDone(intptr_t) {
    EventBus::GetInstance()->Post("DrinkDone", 0);
    BandModel::GetInstance()->SetStat("tutorial", 12);
}

// A spriteId of zero or more is the id. Otherwise the id is the number after the first character
// of the sprite name, so "m12" gives 12, and a name of one character or none gives 0.
int32_t IdOfTemplate(const MusicianRecord& row) {
    if (row.spriteId >= 0) return row.spriteId;
    return row.sprite.size() > 1 ? std::atoi(row.sprite.c_str() + 1) : 0;
}

}  // namespace

// The owner keeps each handle behind a unique_ptr, so the returned address stays good while the
// vectors grow. The view may be sorted or trimmed separately; it never owns anything.
MusicianHandle* BandModel::NewHandle(std::vector<std::unique_ptr<MusicianHandle>>& owner,
                                     std::vector<MusicianHandle*>& view) {
    owner.push_back(std::make_unique<MusicianHandle>());
    view.push_back(owner.back().get());
    return view.back();
}

// The view goes first, so it never holds pointers to destroyed handles. Pointers kept elsewhere,
// as in bandById_, must be dropped by the caller.
void BandModel::ClearHandles(std::vector<std::unique_ptr<MusicianHandle>>& owner,
                             std::vector<MusicianHandle*>& view) {
    view.clear();
    owner.clear();
}

// Needed whenever handles have taken new ids in bulk. If two handles share an id, the later one in
// bandView_ wins.
void BandModel::RebuildBandById() {
    bandById_.clear();
    for (MusicianHandle* h : bandView_) bandById_[h->id] = h;
}

MusicianHandle* BandModel::FindBandMemberById(int32_t id) const {
    auto it = bandById_.find(id);
    return it == bandById_.end() ? nullptr : it->second;
}

void BandModel::Train(MusicianHandle* handle, const std::string& action, const TrainCompletion& completion) {
    Json::Value args(Json::objectValue);
    // Ids travel as text; a null handle is sent as "0".
    args["musician_id"] = std::to_string(handle ? handle->id : 0);
    args["action"] = action;
    // A failure is heard through "serverError" alone; no reply, no completion.
    Call(ScriptNames::kTrain, WriteScriptArguments(args), [&](const ScriptReply& reply) {
        LogReply(2, "XXX Train musician callback", reply);
        if (reply.errorFlag) {
            PostServerError();
            return;
        }
        ApplyPendingRewards();
        completion.Invoke(1, handle, this, kModelStatusOk);
    });
}

void BandModel::GiveEnergyDrink(MusicianHandle* handle) {
    Json::Value args(Json::objectValue);
    // With no current song the index goes out as 0.
    args["index"] = currentSong_ ? currentSong_->id : 0;
    args["musician_id"] = std::to_string(handle ? handle->id : 0);
    args["phase"] = RoleName(handle ? handle->stateCode : 0);
    Call(ScriptNames::kEnergyDrink, WriteScriptArguments(args), [this](const ScriptReply& reply) {
        LogReply(8, "", reply);
        if (reply.errorFlag) return;
        ApplyPendingRewards();
        const pugi::xml_node r = ResultOf(reply);
        if (!r) return;
        // Only elements carrying both the state and the drink attribute report a drink given; text
        // nodes and other elements are passed over.
        for (pugi::xml_node e = r.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element || !e.attribute(ReplyFields::kState) ||
                !e.attribute(ReplyFields::kDrink))
                continue;
            // Some replies write the id attribute as "id " (with a blank).
            const int32_t id = e.attribute(ReplyFields::kId) ? Int(e, ReplyFields::kId)
                                                             : std::atoi(e.attribute("id ").as_string("0"));
            if (MusicianHandle* h = FindBandMemberById(id)) OnEnergyDrinkGiven.Raise(h);
        }
        // Played once per reply that has a result, however many members drank.
        if (seams_.audio) seams_.audio->PlaySound(24, -1);
    });
    if (GetStat("tutorial") == 11)
        EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(&DrinkDone), 2.0f, 0);
}

// Pairs handles with the player's band by position: handle i stands for record i, whatever it
// stood for before. States are noted first, the energy poll is sent, and the noted states are then
// put back through SetMusicianState.
void BandModel::PollEnergy() {
    PlayerState& player = server_->GetPlayer();
    std::vector<uint32_t> remembered;
    for (size_t i = 0; i < player.band.size(); ++i) {
        // One new handle per pass is enough, because earlier passes have already filled the places
        // below i.
        if (bandView_.size() < i + 1) NewHandle(bandStore_, bandView_);
        MusicianHandle* h = bandView_[i];
        MusicianRecord* r = player.band[i];
        h->inBand = 1;
        h->name = r->name;
        h->id = r->spriteId;
        // The handle may now stand for another musician, so the old picture must not stay with it.
        h->texture = nullptr;
        // When the two sides differ the record decides. Its activity is then rewritten from the
        // code just chosen, so both agree even for an activity that does not convert back to
        // itself.
        if (MusicianStateToActivity(h->stateCode) != r->state) {
            h->stateCode = ActivityToMusicianState(r->state);
            r->state = MusicianStateToActivity(h->stateCode);
        }
        // Kept apart from the handles because the first SetMusicianState call below brings every
        // handle into line with its record, which would lose the codes still to be restored.
        remembered.push_back(h->stateCode);
    }
    // The ids were just rewritten, so the index must be renewed before listeners hear of the
    // change and look members up by id.
    RebuildBandById();
    NotifyBandChanged();
    SendRewardsOnly(ScriptNames::kEnergyPoll, std::string(), 0, false);
    // The second bound matters if the band became shorter while listeners and the poll ran.
    for (size_t i = 0; i < remembered.size() && i < bandView_.size(); ++i) {
        SetMusicianState(bandView_[i], remembered[i]);
        NotifyMusicianChanged(bandView_[i]);
    }
}

// Writes the activity to the player's record first, then the code to the handle, then lets all
// handles follow their records. Ends by opening or closing the practice transaction and applying
// rewards.
void BandModel::SetMusicianState(MusicianHandle* handle, uint32_t state) {
    if (!handle) return;
    // Only the player's own record takes the activity, never a content row.
    if (MusicianRecord* record = server_->GetPlayer().FindMusician(handle->name))
        server_->SetMusicianActivity(*record, MusicianStateToActivity(state));
    if (state != handle->stateCode) {
        handle->stateCode = state;
        NotifyMusicianChanged(handle);
    }
    // Covers the whole band, the given handle included: where a record holds another activity than
    // its handle shows, the record wins and listeners are told.
    for (MusicianHandle* h : bandView_) {
        const MusicianRecord* r = h->GetRecord();
        if (!r) continue;
        if (MusicianStateToActivity(h->stateCode) != r->state) {
            h->stateCode = ActivityToMusicianState(r->state);
            NotifyMusicianChanged(h);
        }
    }
    // One transaction spans the time in which at least one member practises. If two practise and
    // one stops it stays open; when the second stops it is flushed.
    bool practising = false;
    for (const MusicianHandle* h : bandView_) {
        if (h->stateCode & kRolePractice) practising = true;
    }
    AnalyticsReporter& analytics = AnalyticsReporter::GetInstance();
    if (practising && !analytics.IsInspiradoTransactionOpen(1)) {
        analytics.BeginInspiradoTransaction(GetStat("inspirado"), 1);
    } else if (!practising && analytics.IsInspiradoTransactionOpen(1)) {
        analytics.FlushInspiradoTransaction(1);
    }
    ApplyPendingRewards();
}

// A player who already has a band gets an energy poll instead of the choice.
void BandModel::RequestStarterCandidates() {
    if (GetStat("default_band") != 0) {
        PollEnergy();
        return;
    }
    Call(ScriptNames::kGetStarterCandidates, std::string(), [this](const ScriptReply& reply) {
        LogReply(2, "Starter candidates", reply);
        const pugi::xml_node r = ResultOf(reply);
        if (!r) return;
        // Cleared only once a result is there, so a reply without one leaves the earlier
        // candidates in place.
        ClearHandles(starterStore_, starterView_);
        for (pugi::xml_node e = r.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element) continue;
            MusicianHandle* h = NewHandle(starterStore_, starterView_);
            // A name without a template still leaves its handle in the list, with the default name
            // and id.
            if (const MusicianRecord* row = FindMusicianTemplate(Text(e, ReplyFields::kName).c_str())) {
                h->name = row->name;
                h->id = IdOfTemplate(*row);
            }
        }
        if (seams_.hub) seams_.hub->ShowStarterBandChoice(starterView_);
    });
    // Stands outside the reply, so the choice is shown even when the reply brings no result, with
    // the list as it is at that point.
    if (seams_.hub) seams_.hub->ShowStarterBandChoice(starterView_);
}

void BandModel::StartAudition(int32_t campaign, const AuditionCompletion& completion) {
    Json::Value args(Json::objectValue);
    args["index"] = campaign;
    Call(ScriptNames::kStartAudition, WriteScriptArguments(args), [&](const ScriptReply& reply) {
        LogReply(2, "XXX Audition Callback", reply);
        // Done before the error check, so a failed audition does not leave the previous candidates
        // behind.
        ClearHandles(auditionStore_, auditionView_);
        // A failure is heard through "serverError" alone.
        if (reply.errorFlag) {
            PostServerError();
            return;
        }
        ApplyPendingRewards();
        if (const pugi::xml_node r = ResultOf(reply)) {
            for (pugi::xml_node e = r.first_child(); e; e = e.next_sibling()) {
                if (e.type() != pugi::node_element) continue;
                // The viewed flag is all that is read from each element; any nonzero value becomes
                // 1.
                NewHandle(auditionStore_, auditionView_)->viewed = Int(e, "viewed") != 0 ? 1 : 0;
            }
        }
        // Also reached when a reply without error has no result; the list is then empty.
        completion.Invoke(auditionView_, this, kModelStatusOk);
    });
}

void BandModel::HurryAudition() {
    SendRewardsOnly(ScriptNames::kHurryAudition, std::string(), 2, false);
}

void BandModel::SetBasementViewed(const std::string& name) {
    Json::Value args(Json::objectValue);
    args["name"] = name;
    SendRewardsOnly(ScriptNames::kSetBasementViewed, WriteScriptArguments(args), 2, false);
}

void BandModel::UpgradeVipLounge() {
    SendRewardsOnly(ScriptNames::kUpgradeVipLounge, std::string(), 2, false);
}

// The server decides whether the hire succeeds; only then does the band gain a handle, at the end
// of bandView_. Rewards, the roster refresh and the energy poll follow in either case.
void BandModel::HireMusician(const std::string& name) {
    const bool hired = server_->HireMusician(name);
    ApplyPendingRewards();
    if (hired) {
        MusicianHandle* h = NewHandle(bandStore_, bandView_);
        h->inBand = 1;
        if (const MusicianRecord* r = server_->GetPlayer().FindMusician(name)) {
            h->name = r->name;
            h->id = r->spriteId;
        }
        // Indexed before the band change is announced, so listeners can already find the new
        // member by id.
        bandById_[h->id] = h;
        NotifyBandChanged();
        h->stateCode = 0;
        NotifyMusicianChanged(h);
    }
    RefreshRoster();
    SendRewardsOnly(ScriptNames::kEnergyPoll, std::string(), 0, false);
}

// Shared by removal and swap. It only marks the handle and releases its textures; the handle stays
// alive, in bandView_ and in the index, for the caller to deal with. The handle must not be null.
void BandModel::TakeOutOfBand(MusicianHandle* handle) {
    handle->inBand = 0;
    NotifyMusicianChanged(handle);
    if (seams_.studio) seams_.studio->ReleaseMusicianTextures(handle);
}

// Takes the member out, tells everyone, and destroys its handle.
void BandModel::RemoveFromBand(MusicianHandle* handle) {
    TakeOutOfBand(handle);
    // The handle must be in bandView_, since erasing the end iterator is undefined. Callers pass
    // what FindBandMemberById returned, so the index and the view have to stay in step.
    bandView_.erase(std::find(bandView_.begin(), bandView_.end(), handle));
    bandById_.erase(handle->id);
    OnMusicianRemoved.Raise(handle, this);
    NotifyBandChanged();
    if (seams_.studio) seams_.studio->RemoveMusician(handle);
    // Destruction comes last because the listeners, the studio and the index erase above still use
    // the handle. After this line the caller's pointer is dead.
    auto it = std::find_if(bandStore_.begin(), bandStore_.end(),
                           [handle](const std::unique_ptr<MusicianHandle>& p) { return p.get() == handle; });
    if (it != bandStore_.end()) bandStore_.erase(it);
}

void BandModel::FireMusician(MusicianHandle* handle) {
    if (!handle) return;
    const std::string idText = std::to_string(handle->id);
    struct Reply {
        BandModel* model;
        void On(bool ok, const char* id) {
            if (!ok) return;
            // The member is looked up afresh from the id in the reply, not taken from the handle
            // passed in. A null id reads as 0, and an id no longer in the band does nothing.
            if (MusicianHandle* h = model->FindBandMemberById(std::atoi(id ? id : "")))
                model->RemoveFromBand(h);
        }
    } reply{this};
    server_->FireMusician(idText.c_str(), LocalScriptServer::FireDelegate(&reply, &Reply::On));
}

void BandModel::RemoveBandMember(int32_t id) {
    // The server moves the record first, so that the roster rebuilt from the lounge at the end
    // reflects the move.
    server_->MoveToVipLounge(id);
    if (MusicianHandle* h = FindBandMemberById(id)) RemoveFromBand(h);
    RefreshRoster();
}

// Reuses the outgoing member's handle for the incoming one, which keeps its place in bandView_.
// Swapping 12 for 30 removes key 12 and files the same handle under 30. If bandId is not in the
// band, only the server call, the roster refresh and the poll take effect.
void BandModel::SwapBandMember(int32_t bandId, int32_t rosterId) {
    server_->SwapBandMember(bandId, rosterId);
    ApplyPendingRewards();
    if (MusicianHandle* h = FindBandMemberById(bandId)) {
        TakeOutOfBand(h);
        // Raised while the handle still carries the old name and id, so listeners know who left.
        OnMusicianRemoved.Raise(h, this);
        bandById_.erase(bandId);
        if (seams_.studio) seams_.studio->RemoveMusician(h);
        h->inBand = 1;
        if (const MusicianRecord* r = server_->GetPlayer().FindMusicianById(rosterId)) {
            h->name = r->name;
            h->id = r->spriteId;
        }
        // The handle now stands for another musician: its look goes too.
        h->texture = nullptr;
        h->LoadTexture();
        bandById_[rosterId] = h;
        NotifyBandChanged();
        h->stateCode = 0;
        NotifyMusicianChanged(h);
    }
    RefreshRoster();
    SendRewardsOnly(ScriptNames::kEnergyPoll, std::string(), 0, false);
}

void BandModel::AddSoloInspirado(int32_t amount) {
    server_->AddInspirado(amount, 5);
    ApplyPendingRewards();
}

// Destroys all roster handles and builds new ones, so pointers taken from rosterView_ earlier are
// invalid after this call. Sorting touches the view only; the store keeps the lounge's order.
void BandModel::RefreshRoster() {
    ClearHandles(rosterStore_, rosterView_);
    for (const MusicianRecord* r : server_->GetPlayer().vipLounge) {
        MusicianHandle* h = NewHandle(rosterStore_, rosterView_);
        h->name = r->name;
        h->id = r->spriteId;
        h->LoadTexture();
    }
    auto cost = [](const MusicianHandle* h) {
        const MusicianRecord* r = h->GetRecord();
        return r ? r->cost : 0;
    };
    // Cheapest first, and musicians of equal cost keep their lounge order: costs 50, 0, 50 become
    // 0, 50, 50 with the two fifties in their old sequence. A handle without a record counts as 0.
    std::stable_sort(rosterView_.begin(), rosterView_.end(),
                     [&](const MusicianHandle* a, const MusicianHandle* b) { return cost(a) < cost(b); });
}

// Compares the record's name, not the handle's, and exactly, including case. Members without a
// record are skipped.
MusicianHandle* BandModel::FindBandMember(const std::string& name) const {
    for (MusicianHandle* h : bandView_) {
        const MusicianRecord* r = h->GetRecord();
        if (r && r->name == name) return h;
    }
    return nullptr;
}

MusicianHandle* BandModel::FindRosterMusician(const std::string& name) const {
    for (MusicianHandle* h : rosterView_) {
        const MusicianRecord* r = h->GetRecord();
        if (r && r->name == name) return h;
    }
    return nullptr;
}

// Never full while the band has fewer than six members. After that only roster musicians of cost 0
// take up room, six per level of the "basement" stat: at level 2 the twelfth free one fills it,
// and at level 0 it counts as full at once.
bool BandModel::IsBasementFull() const {
    if (bandView_.size() < 6) return false;
    int32_t free = 0;
    for (const MusicianHandle* h : rosterView_) {
        const MusicianRecord* r = h->GetRecord();
        if (r && r->cost == 0) ++free;
    }
    return free >= 6 * GetStat("basement");
}

// An id with no hire entry gives 0, the same as a countdown that has reached zero.
float BandModel::GetHireTimeRemaining(int32_t id) const {
    for (const HireEntry& e : server_->GetPlayer().hires) {
        if (e.musicianId == id) return e.countdown;
    }
    return 0.0f;
}

float BandModel::GetImportTimeRemaining(const std::string& itemName) const {
    for (const ImportEntry& e : server_->GetPlayer().imports) {
        if (e.item == itemName) return e.countdown;
    }
    return 0.0f;
}

// Lists band members with at least one whole second of recovery left; the others are left out. The
// two recovery states take their rate from the level of the matching stat, and any other state
// uses the passive rate.
void BandModel::GetRecoveryTimes(std::vector<RecoveryEntry>& out) const {
    out.clear();
    const BalanceSettings& b = *BalanceSettings::GetInstance();
    const float spa[3] = {b.spaRecTime0, b.spaRecTime1, b.spaRecTime2};
    const float game[3] = {b.gameRecTime0, b.gameRecTime1, b.gameRecTime2};
    for (MusicianHandle* h : bandView_) {
        const MusicianRecord* r = h->GetRecord();
        if (!r) continue;
        const float gap = GetMaxMusicianEnergy() - r->energy;
        if (r->state == 0x480000 || r->state == 0x280000) {
            const int32_t level = GetStat(r->state == 0x480000 ? "recspalevel" : "recgamelevel");
            // Levels outside 1..3 name no setting.
            if (level < 1 || level > 3) continue;
            // The setting is a time per missing energy point: a gap of 20 at 30 per point gives
            // 600.
            const float perPoint = (r->state == 0x480000 ? spa : game)[level - 1];
            const float seconds = gap * perPoint;
            // Energy above the maximum makes the gap negative, and converting a negative float to
            // unsigned is undefined, so it is turned into 0 first.
            const uint32_t s = seconds > 0.0f ? static_cast<uint32_t>(seconds) : 0u;
            if (s != 0) out.push_back({h, static_cast<int32_t>(s)});
        } else {
            // Here the cast is signed, so a negative gap simply fails the test below, as does a
            // fraction under 1.
            const int32_t s = static_cast<int32_t>(gap * static_cast<float>(b.passiveEnergyRegen));
            if (s >= 1) out.push_back({h, s});
        }
    }
}

void BandModel::GetAuditionCampaigns(std::vector<AuditionCampaignEntry>& out) const {
    out.clear();
    const AuditionCampaign* table = GetAuditionCampaignTable();
    for (int i = 0; i < GetAuditionCampaignCount(); ++i)
        out.push_back({table[i].name, table[i].cost, table[i].duration});
}

// Returns the member so the caller can go on with it, or null when the id is not in the band.
// Listeners are not told of the new count here.
MusicianHandle* BandModel::AddMusicianCounter(int32_t id, int32_t delta) {
    MusicianHandle* h = FindBandMemberById(id);
    if (h) h->counter += delta;
    return h;
}

void BandModel::AddStudioPending(int32_t amount) {
    if (seams_.studio) seams_.studio->AddPendingCount(amount);
}

void BandModel::ReadTrainingTypes(const ScriptReply& reply) {
    LogReply(2, "", reply);
    if (reply.errorFlag) return;
    const pugi::xml_node r = ResultOf(reply);
    if (!r) return;
    // Only a reply with a result replaces the list; after an error the earlier types remain.
    trainingTypes_.clear();
    for (pugi::xml_node e = r.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        TrainingType t;
        t.id = Text(e, ReplyFields::kId);
        t.name = Text(e, ReplyFields::kName);
        t.animation = Text(e, "animation");
        t.cost = Int(e, "cost");
        t.energyCost = Int(e, "energy_cost");
        t.creativity = Int(e, ReplyFields::kCreativity);
        t.lyrics = Int(e, ReplyFields::kLyrics);
        t.polish = Int(e, ReplyFields::kPolish);
        t.melody = Int(e, ReplyFields::kMelody);
        t.rhythm = Int(e, ReplyFields::kRhythm);
        // Polish is the highest bit, lyrics the lowest.
        t.attributeMask = (t.polish > 0 ? 16u : 0u) | (t.rhythm > 0 ? 8u : 0u) | (t.melody > 0 ? 4u : 0u) |
                          (t.creativity > 0 ? 2u : 0u) | (t.lyrics > 0 ? 1u : 0u);
        // For example, a type that raises only polish and melody has the mask 16 + 4 = 20. An
        // attribute at zero or below leaves its bit clear.
        trainingTypes_.push_back(t);
    }
}

// Appends to out without clearing it, unlike GetRecoveryTimes and GetAuditionCampaigns, so a
// caller reusing a vector must empty it first.
void BandModel::CopyTrainingTypes(std::vector<TrainingType>& out) const {
    out.insert(out.end(), trainingTypes_.begin(), trainingTypes_.end());
}

}  // namespace Tunemoor
