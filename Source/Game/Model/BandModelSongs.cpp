// Songs, charts and content lists in the game model.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <json/value.h>
#include <pugixml.hpp>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandModelReplies.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/ScriptNames.h"
#include "engine/core/Debug.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/core/text/Format.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

namespace {

using namespace BandModelReplies;

// Keeps the model's songs from creation to the end of their chart run, and the genre, style and
// label lists they draw on. Each step of making a song sends a script call, reads the reply into
// the song through ReadSongResults, applies rewards and moves the phase on. ReleaseSong puts the
// song into charted_, where StepCharts moves it, fires its events and takes it off. The reply
// handlers mostly capture by reference, so Call must run them before it returns. songs_, charted_
// and currentSong_ share plain pointers to records owned by songStore_.
int32_t g_goodEventCounter = 0;
int32_t g_badEventCounter = 0;

// Rounds up, so 3.2 gives 4. The range test is written as a negation so that NaN fails it too; NaN
// and values outside the range give 0, where Whole would hold large values at the limit.
int32_t Ceiling(const pugi::xml_node& e, const char* name) {
    const double v = std::ceil(Float(e, name));
    if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
    return static_cast<int32_t>(v);
}

// Kuhn's augmenting path over songs and their (at most two) positions.
bool Augment(size_t song, const std::vector<std::vector<int32_t>>& options, std::map<int32_t, size_t>& owner,
             std::vector<char>& seen, std::map<int32_t, size_t>& slotIndex) {
    for (int32_t position : options[song]) {
        size_t s = slotIndex[position];
        // A position is tried once per search; without the mark, two songs wanting the same two
        // positions would send the recursion round for ever.
        if (seen[s]) continue;
        seen[s] = 1;
        auto it = owner.find(position);
        if (it == owner.end() || Augment(it->second, options, owner, seen, slotIndex)) {
            owner[position] = song;
            return true;
        }
    }
    return false;
}

bool CanAssign(const std::vector<std::vector<int32_t>>& options) {
    std::map<int32_t, size_t> slotIndex;
    for (const auto& o : options) {
        // Numbers the distinct positions 0, 1, 2 and so on for the seen table. A repeated position
        // keeps its first number, since emplace does not overwrite.
        for (int32_t p : o) slotIndex.emplace(p, slotIndex.size());
    }
    std::map<int32_t, size_t> owner;
    for (size_t k = 0; k < options.size(); ++k) {
        // Cleared for each song: a position ruled out in one search may be reachable in the next,
        // once owners have moved.
        std::vector<char> seen(slotIndex.size(), 0);
        if (!Augment(k, options, owner, seen, slotIndex)) return false;
    }
    return true;
}

}  // namespace

// Each song keeps its shown position or falls back to its current one, and
// no two songs may share a position. Among the working choices the chart takes
// the one that keeps the shown positions of the later songs first, so the same
// chart always settles the same way: read as a binary number with song k's
// choice as bit k (1 = current), the smallest. Fixing the bits from the highest
// down, each time keeping "shown" when the rest can still be completed,
// finds it with a matching test per song instead of trying every number.
std::vector<int32_t> ChooseDistinctChartPositions(const std::vector<int32_t>& shown,
                                                  const std::vector<int32_t>& current,
                                                  const std::vector<int32_t>& chartSizes) {
    const size_t n = shown.size();
    std::vector<std::vector<int32_t>> options(n);
    for (size_t k = 0; k < n; ++k) {
        options[k] = {shown[k]};
        if (current[k] != shown[k]) options[k].push_back(current[k]);
    }
    std::vector<int32_t> result(n, 0);
    if (CanAssign(options)) {
        for (size_t k = n; k-- > 0;) {
            // With shown {3, 3} and current {4, 5}, song 1 is settled first: it can keep 3 because
            // song 0 can still go to 4. Song 0 then fails with 3 and takes 4, which gives {4, 3}.
            options[k] = {shown[k]};
            // The fallback needs no test of its own: the choices were workable before this step,
            // so if the shown position fails, the current one must work.
            if (!CanAssign(options)) options[k] = {current[k]};
            result[k] = options[k][0];
        }
        return result;
    }
    // No choice works: keep positions unique all the same, each song as near
    // its shown position as its chart allows.
    std::set<int32_t> taken;
    // Here earlier songs choose first, the reverse of the exact search above.
    for (size_t k = 0; k < n; ++k) {
        const int32_t size = std::max(chartSizes[k], 1);
        int32_t chosen = shown[k];
        if (taken.count(chosen)) chosen = current[k];
        // Looks outwards from the shown position, lower number first. With 2 taken and a chart of
        // 5, a song shown at 2 tries 1 and then 3.
        for (int32_t d = 1; taken.count(chosen) && d <= size; ++d) {
            for (int32_t p : {shown[k] - d, shown[k] + d}) {
                if (p >= 1 && p <= size && !taken.count(p)) {
                    chosen = p;
                    break;
                }
            }
        }
        taken.insert(chosen);
        result[k] = chosen;
    }
    return result;
}

// Each record is allocated on its own, so pointers to it stay valid while the store grows. The
// caller has to put the song into songs_ or make it current.
SongRecord* BandModel::NewSong() {
    songStore_.push_back(std::make_unique<SongRecord>());
    return songStore_.back().get();
}

// Refreshes a song from a reply and can be repeated without harm to the totals, which are rebuilt
// from the stored parts and solos each time. A reply without a result leaves the song untouched.
void BandModel::ReadSongResults(const ScriptReply& reply, SongRecord& song, const char* title) {
    LogReply(4, title, reply);
    const pugi::xml_node r = ResultOf(reply);
    if (!r) return;
    const std::string label = Text(r, "label");
    song.genreStyleMatch = r.attribute(ReplyFields::kGenreStyleMatch)
                               ? static_cast<float>(Float(r, ReplyFields::kGenreStyleMatch) / 3.0)
                               : 0.0f;
    if (label != song.recordLabel) {
        // A label is taken over only if the label list knows it; otherwise the song keeps the one
        // it had.
        for (const LabelEntry& l : labels_) {
            if (l.name == label) {
                song.recordLabel = label;
                break;
            }
        }
    }
    song.name = Text(r, ReplyFields::kName);
    song.genre = Text(r, "genre");
    song.style = Text(r, "style");
    song.totalUnitsSold = Ceiling(r, "units_sold");
    song.fans = Int(r, ReplyFields::kFame);
    song.labelBonusAwarded = Int(r, "label_bonus_awarded");
    song.critCount = Int(r, ReplyFields::kCritical);
    // Must come before the new target is read: the old target becomes the place the song stands
    // at, and the new debut the place it heads for.
    song.currentPosition = song.targetPosition;
    song.chartHighestPosition = Ceiling(r, "chart_highest");
    song.targetPosition = Ceiling(r, "chart_debut");
    // The charts land on the debut and the sales results measure the climb
    // from it; a song not yet placed (-1) keeps the one it has.
    if (song.targetPosition >= 1) song.chartDebutPosition = song.targetPosition;
    // Only the first character counts; a missing attribute gives 0.
    song.chartType = r.attribute(ReplyFields::kChartType) ? Text(r, ReplyFields::kChartType).c_str()[0] : 0;
    song.id = Int(r, ReplyFields::kId);
    song.attributeBoost = Int(r, "attributeBoost");
    song.repeat = Text(r, "repeat") == "1" ? 1 : 0;

    for (int32_t& total : song.attributeTotals) total = 0;
    if (pugi::xml_node phases = r.child("phases")) {
        for (pugi::xml_node p = phases.first_child(); p; p = p.next_sibling()) {
            if (p.type() != pugi::node_element) continue;
            const std::string name = Text(p, ReplyFields::kName);
            // song.roles collects the recording parts that GetPhaseRoles later offers, so writing
            // and polishing are left out. The set is added to, not cleared.
            if (name != "writing" && name != "polish") MusicianRoleFlags::ParseList(name, song.roles);
            const uint32_t role = MusicianRoleFlags::Parse(name);
            // A part without a start energy counts as exhausted, the same as one that started at 0
            // or below.
            song.phaseExhausted[static_cast<int32_t>(role)] =
                (!p.attribute(ReplyFields::kStartEnergy) || Float(p, ReplyFields::kStartEnergy) <= 0.0) ? 1
                                                                                                        : 0;
            song.phaseAttributes[static_cast<int32_t>(role)] = {
                Whole(p, ReplyFields::kLyrics), Whole(p, ReplyFields::kCreativity),
                Whole(p, ReplyFields::kMelody), Whole(p, ReplyFields::kRhythm),
                Whole(p, ReplyFields::kPolish)};
        }
    }
    // Totals stay in range however large the parts are.
    auto add = [](int32_t& total, int32_t amount) {
        // The sum is made in 64 bits and then held to the 32-bit range: 2147483647 plus 1 stays
        // 2147483647 instead of overflowing.
        total = static_cast<int32_t>(std::clamp<int64_t>(int64_t{total} + amount, INT32_MIN, INT32_MAX));
    };
    // Runs over the stored map, not just this reply, so parts read from earlier replies still
    // count. A role read again replaces its old entry and is not counted twice.
    for (const auto& [role, gains] : song.phaseAttributes) {
        for (int i = 0; i < 5; ++i) add(song.attributeTotals[i], gains[i]);
    }
    for (const SongSolo& solo : song.solos) {
        // A solo whose attribute lies outside 0 to 4 stays in the list but adds to no total.
        if (solo.attributeIndex >= 0 && solo.attributeIndex < 5)
            add(song.attributeTotals[solo.attributeIndex], solo.amount);
    }
    song.isCritical = Int(r, "isCritical") != 0 ? 1 : 0;
}

void BandModel::AddSong(const SongCompletion& completion, intptr_t context) {
    Call(ScriptNames::kAddSong, std::string(), [&](const ScriptReply& reply) {
        LogReply(4, "", reply);
        if (reply.errorFlag) {
            PostServerError();
            ReturnToHub();
            completion.Invoke(context, nullptr, this, kModelStatusFailed);
            return;
        }
        const pugi::xml_node r = ResultOf(reply);
        if (r && Text(r, ReplyFields::kError) == "maintenance") {
            EventBus::GetInstance()->Post("serverMaintenance", 0);
            ReturnToHub();
            return;
        }
        SongRecord* song = NewSong();
        if (r) song->id = Int(r, ReplyFields::kId);
        // The song becomes current before the phase changes, so listeners to OnPhaseChanged
        // already find it.
        currentSong_ = song;
        songs_.push_back(song);
        SetPhase(kPhaseSongSettings);
        completion.Invoke(context, song, this, kModelStatusOk);
    });
}

void BandModel::SetSongSettings(const std::string& name, const std::string& recordLabel,
                                const std::string& genre, const std::string& lyricalStyle,
                                const SongCompletion& completion, intptr_t context) {
    // In another phase nothing is sent; the caller only gets the wrong-phase status. Past this
    // point a current song is required.
    if (GetPhase() != kPhaseSongSettings) {
        completion.Invoke(context, nullptr, this, kModelStatusWrongPhase);
        return;
    }
    Json::Value args(Json::objectValue);
    args["index"] = currentSong_->id;
    args["name"] = name;
    args["board"] = "4-track";
    args["genre"] = genre;
    args["lyrical_style"] = lyricalStyle;
    args["record_label"] = recordLabel;
    Call(ScriptNames::kSetSongSettings, WriteScriptArguments(args), [&](const ScriptReply& reply) {
        ReadSongResults(reply, *currentSong_, "Song Complete");
        SetPhase(kPhaseAdvance);
        ApplyPendingRewards();
        completion.Invoke(context, nullptr, this, kModelStatusOk);
    });
}

// Takes the list by value because it removes entries while sorting. Apart from the script call, it
// stores who plays what in the song and sets each musician's part.
void BandModel::RecordSongPhases(std::vector<Assignment> assignments, const SongCompletion& completion,
                                 intptr_t context) {
    if (!IsAssignPhase(GetPhase())) {
        completion.Invoke(context, nullptr, this, kModelStatusWrongPhase);
        return;
    }
    // Cleared for the whole band first, so that only musicians assigned now, with energy above 0,
    // carry the mark.
    for (MusicianHandle* h : bandView_) h->hasEnergy = 0;
    for (const Assignment& a : assignments) {
        const MusicianRecord* r = a.second ? a.second->GetRecord() : nullptr;
        if (r && r->energy > 0.0f) a.second->hasEnergy = 1;
    }
    std::vector<Assignment> ordered;
    // Puts the first assignment of each of these roles in this order and leaves the others behind
    // them as given: roles 4, 16, 4 become 16, 4, 4.
    for (uint32_t role : {16u, 8u, 32u, 4u, 256u}) {
        auto it = std::find_if(assignments.begin(), assignments.end(),
                               [role](const Assignment& a) { return a.first == role; });
        if (it == assignments.end()) continue;
        ordered.push_back(*it);
        assignments.erase(it);
    }
    ordered.insert(ordered.end(), assignments.begin(), assignments.end());

    Json::Value args(Json::objectValue);
    args["index"] = currentSong_->id;
    int n = 0;
    for (const Assignment& a : ordered) {
        MusicianHandle* h = a.second;
        // An entry without a musician takes no number, so the argument names stay consecutive.
        if (!h) continue;
        ++n;
        const MusicianRecord* r = h->GetRecord();
        const int32_t role = static_cast<int32_t>(a.first);
        currentSong_->phaseExtra[role] = h->id;
        currentSong_->phaseExhausted[role] = (!r || r->energy <= 0.0f) ? 1 : 0;
        args["musician_id_" + std::to_string(n)] = std::to_string(h->id);
        h->stateCode = a.first;
        NotifyMusicianChanged(h);
        args["phase_" + std::to_string(n)] = RoleName(a.first);
    }
    Call(ScriptNames::kSongRecordPhases, WriteScriptArguments(args), [&](const ScriptReply& reply) {
        // "Insufficient energy" is the one error that does not stop the song: its reply is read
        // like a success. Other errors send the player back to the hub.
        if (reply.errorFlag && !(reply.error && reply.error->message == "Insufficient energy")) {
            PostServerError();
            ReturnToHub();
            completion.Invoke(context, nullptr, this, kModelStatusFailed);
            return;
        }
        ReadSongResults(reply, *currentSong_, "SONG RESULTS");
        ApplyPendingRewards();
        completion.Invoke(context, currentSong_, this, kModelStatusOk);
        // Comes after the completion, so the caller's code still runs in the assign phase;
        // SetSongSettings advances before it calls back.
        SetPhase(kPhaseAdvance);
    });
}

void BandModel::CompleteSongPost(const SongCompletion& completion, intptr_t context) {
    // The hub's call falls due 1.5 s after the song ends; a reload in between
    // has let go of the song.
    if (!currentSong_) {
        completion.Invoke(context, nullptr, this, kModelStatusFailed);
        return;
    }
    Json::Value args(Json::objectValue);
    args["index"] = currentSong_->id;
    Call(ScriptNames::kSongCompletePost, WriteScriptArguments(args), [&](const ScriptReply& reply) {
        // On an error the phase stays where it is and the musicians keep their parts; the caller
        // gets the song with the failed status.
        if (reply.errorFlag) {
            completion.Invoke(context, currentSong_, this, kModelStatusFailed);
            return;
        }
        ReadSongResults(reply, *currentSong_, "SONG RESULTS");
        ApplyPendingRewards();
        for (MusicianHandle* h : bandView_) {
            const MusicianRecord* r = h->GetRecord();
            if (r && (r->state == 0 || r->state == 1)) SetMusicianState(h, 0);
        }
        SetPhase(kPhaseAdvance);
        completion.Invoke(context, currentSong_, this, kModelStatusOk);
    });
}

void BandModel::ReleaseSong(const SongCompletion& completion, intptr_t context) {
    // Held in a local so the handler works on the same song throughout, even if something it calls
    // changes currentSong_.
    SongRecord* song = currentSong_;
    // The charts close after a reload has let go of the song they showed.
    if (!song) {
        completion.Invoke(context, nullptr, this, kModelStatusFailed);
        return;
    }
    Json::Value args(Json::objectValue);
    args["index"] = song->id;
    Call(ScriptNames::kSongReleased, WriteScriptArguments(args), [&](const ScriptReply& reply) {
        ReadSongResults(reply, *song, "SONG RESULTS");
        // Needs the chart type and highest position that ReadSongResults has just stored.
        PostChartScore(*song);
        if (const pugi::xml_node r = ResultOf(reply)) {
            song->secret1 = Int(r, "secret1");
            song->secret2 = Int(r, "secret2");
            song->secret3 = Int(r, "secret3");
        }
        // The completion runs before the song joins charted_, so IsSongCharting is still false for
        // it there. OnSongsCharted listeners, called later, find it in the list.
        completion.Invoke(context, song, this, kModelStatusOk);
        // The starting length of the chart run; StepCharts lengthens it by the bonus of each event
        // that fires.
        song->releaseTime = static_cast<float>(BalanceSettings::GetInstance()->songReleaseTime);
        charted_.push_back(song);
        OnSongsCharted.Raise(std::vector<SongRecord*>{song}, this, 0);
        ApplyPendingRewards();
        // Needs at least 8 songs and all seven power stats at exactly 1; a single other value
        // prevents the prompt. The bit tested, 0x400, is the 1024 written after it.
        if (songs_.size() >= 8 && !(GetStat("tutorial2") & 0x400)) {
            bool allOne = true;
            for (const char* s : {"mic_power", "guitar_power", "bass_power", "drums_power", "keys_power",
                                  "decks_power", "horns_power"})
                allOne = allOne && GetStat(s) == 1;
            if (allOne) {
                EventBus::GetInstance()->Post("nagUpgrade", 0);
                SetStat("tutorial2", 1024);
            }
        }
        ShowLabelUnlockPrompt(*song);
    });
    RequestContentLists(ListsCompletion());
}

// Takes an id, not the current song, as the song whose sales end need not be the one being made.
// The reply itself is not read, only the rewards it leaves pending.
void BandModel::FinishSongSales(int32_t songId) {
    Json::Value args(Json::objectValue);
    args["index"] = songId;
    Call(ScriptNames::kSongSalesFinished, WriteScriptArguments(args),
         [&](const ScriptReply&) { ApplyPendingRewards(); });
}

// Needs a current song. The completion's first argument is 1 for success and 0 for failure, and on
// failure the song keeps its old name.
void BandModel::SetSongName(const std::string& name, const NameCompletion& completion) {
    Json::Value args(Json::objectValue);
    args["index"] = currentSong_->id;
    args["name"] = name;
    Call(ScriptNames::kSetSongName, WriteScriptArguments(args), [&](const ScriptReply& reply) {
        if (reply.errorFlag) {
            completion.Invoke(0, this, kModelStatusFailed);
            return;
        }
        ReadSongResults(reply, *currentSong_, "SONG RESULTS");
        completion.Invoke(1, this, kModelStatusOk);
    });
}

void BandModel::RequestSongList() {
    Call(ScriptNames::kListSongs, std::string(), [this](const ScriptReply& reply) {
        if (reply.errorFlag) return;
        const pugi::xml_node r = ResultOf(reply);
        if (r) ReadSongList(r);
    });
}

// Appends to songs_ without clearing it, so reading the same list twice would enter its songs
// twice.
void BandModel::ReadSongList(const pugi::xml_node& r) {
    for (pugi::xml_node e = r.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        // Without an id a song takes the current list length: in an empty list the first gets 0
        // and the second 1.
        const int32_t id =
            e.attribute(ReplyFields::kId) ? Int(e, ReplyFields::kId) : static_cast<int32_t>(songs_.size());
        SongRecord* charted = nullptr;
        // A song on the charts keeps its record, so songs_ and charted_ go on pointing at the same
        // object. Its live position and highest place are also left alone below; only a fresh
        // record takes them from the reply.
        for (SongRecord* c : charted_) {
            if (c->id == id) charted = c;
        }
        const bool fresh = charted == nullptr;
        SongRecord* song = fresh ? NewSong() : charted;
        song->id = id;
        song->name = Text(e, ReplyFields::kName);
        song->recordLabel = Text(e, "record_label");
        song->style = Text(e, "lyrical_style");
        song->genre = Text(e, "genre");
        song->genreStyleMatch = static_cast<float>(Int(e, "genre_lyrics_mult"));
        song->totalUnitsSold = Int(e, "units_sold");
        song->chartType =
            e.attribute(ReplyFields::kChartType) ? Text(e, ReplyFields::kChartType).c_str()[0] : 'U';
        song->fans = Int(e, ReplyFields::kFame);
        song->critCount = Int(e, ReplyFields::kCritical);
        song->isCritical = song->critCount != 0 ? 1 : 0;
        if (fresh) {
            song->currentPosition = Int(e, "chart_current");
            song->chartHighestPosition = Int(e, "chart_highest");
        }
        songs_.push_back(song);
    }
}

void BandModel::ReadRecordLabels(const pugi::xml_node& result) {
    labels_.clear();
    for (pugi::xml_node e = result.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        LabelEntry l;
        l.name = Text(e, ReplyFields::kName);
        l.unlocked = Int(e, "is_unlocked") == 1;
        l.unlockProgress = static_cast<float>(Float(e, "unlock_progress"));
        l.superGenre = Text(e, "supergenre");
        labels_.push_back(l);
    }
    // Unlocked labels move to the front, and the stable sort keeps the reply's order within both
    // groups.
    std::stable_sort(labels_.begin(), labels_.end(),
                     [](const LabelEntry& a, const LabelEntry& b) { return a.unlocked && !b.unlocked; });
}

void BandModel::ReadLyricalStyles(const pugi::xml_node& result) {
    styles_.clear();
    for (pugi::xml_node e = result.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element || !e.attribute(ReplyFields::kName)) continue;
        styles_.push_back({Text(e, ReplyFields::kName), 0});
    }
}

void BandModel::ReadGenres(const pugi::xml_node& result) {
    genres_.clear();
    for (pugi::xml_node e = result.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        genres_.push_back({Int(e, "idx"), Text(e, ReplyFields::kName), Text(e, "group"), 0});
    }
    // Sorted by group first, so genres of one group stand next to each other, and by name within
    // it.
    std::stable_sort(genres_.begin(), genres_.end(), [](const GenreEntry& a, const GenreEntry& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.name < b.name;
    });
}

void BandModel::RequestContentLists(const ListsCompletion& completion, intptr_t context) {
    contentReplies_ = 0;
    struct List {
        const char* script;
        int32_t bit;
        void (BandModel::*read)(const pugi::xml_node&);
    };
    // The bits are 1, 2 and 4, so contentReplies_ reaches 7 when all three lists have replied.
    // They are added, not or-ed, which relies on one reply per list for each request.
    static const List kLists[] = {{ScriptNames::kListGenres, 1, &BandModel::ReadGenres},
                                  {ScriptNames::kListLyricalStyles, 2, &BandModel::ReadLyricalStyles},
                                  {ScriptNames::kListRecordLabels, 4, &BandModel::ReadRecordLabels}};
    for (const List& list : kLists) {
        Call(list.script, std::string(), [&](const ScriptReply& reply) {
            contentReplies_ += list.bit;
            if (reply.errorFlag) {
                PostServerError();
                ReturnToHub();
                completion.Invoke(context, this, kModelStatusFailed);
                return;
            }
            if (const pugi::xml_node r = ResultOf(reply)) (this->*list.read)(r);
            if (contentReplies_ == 7) completion.Invoke(context, this, kModelStatusOk);
        });
    }
}

// In phases that assign nobody the caller's set is left as it was, not emptied. While assigning
// the recording without a song, it comes back empty.
void BandModel::GetPhaseRoles(std::set<uint32_t>& roles) const {
    if (GetPhase() == kPhaseAssignWriters) {
        roles.clear();
        roles.insert(MusicianRoleFlags::Parse("write"));
    } else if (GetPhase() == kPhaseAssignPolisher) {
        roles.clear();
        roles.insert(MusicianRoleFlags::Parse("polish"));
    } else if (GetPhase() == kPhaseAssignRecording) {
        roles.clear();
        if (currentSong_) roles = currentSong_->roles;
    }
}

// A musician may solo once per song, matched by name, and only while recording on a performing
// part. Solos restored with a saved song have flagA set, so the limit survives a restart.
bool BandModel::CanSolo(const MusicianHandle& handle) const {
    if (GetPhase() != kPhaseRecording || handle.stateCode == kRoleIdle) return false;
    if (currentSong_) {
        for (const SongSolo& s : currentSong_->solos) {
            if (s.flagA && s.musician == handle.name) return false;
        }
    }
    return (handle.stateCode & kRolePerformerParts) != 0;
}

// Both texts must match exactly. A song under way counts too, since AddSong enters it into songs_
// at once.
int32_t BandModel::CountSongsMatching(const std::string& genre, const std::string& lyricalStyle) const {
    int32_t n = 0;
    for (const SongRecord* s : songs_) {
        if (s != nullptr && s->genre == genre && s->style == lyricalStyle) ++n;
    }
    return n;
}

// Compares pointers, so a copy of a charting song does not count.
bool IsSongCharting(const SongRecord* song) {
    const std::vector<SongRecord*>& charted = BandModel::GetInstance()->GetChartedSongs();
    return song != nullptr && std::find(charted.begin(), charted.end(), song) != charted.end();
}

// Smaller numbers come first, so the top place leads. Both pointers must be set.
bool CompareSongsByCurrentChart(const SongRecord* a, const SongRecord* b) {
    return a->currentPosition < b->currentPosition;
}

// Gives an empty entry for an unknown name, never a dangling reference. A found entry lives in
// labels_, so don't keep the reference past the next ReadRecordLabels, which clears the list.
const BandModel::LabelEntry& BandModel::FindLabel(const std::string& name) const {
    static const LabelEntry kEmpty;
    for (const LabelEntry& l : labels_) {
        if (l.name == name) return l;
    }
    return kEmpty;
}

void BandModel::AddSongEvent(const ChartEvent& event) {
    if (currentSong_) currentSong_->events.push_back(event);
}

// Without a current song only lastSolo_ is kept. The song's totals don't change here; they take
// the solo in at the next ReadSongResults.
void BandModel::RecordSolo(const SongSolo& solo) {
    if (currentSong_) currentSong_->solos.push_back(solo);
    lastSolo_ = solo;
}

void BandModel::FastForwardChartSong() {
    if (charted_.empty()) return;
    SongRecord* s = charted_.front();
    s->week = s->releaseTime - 1.0f;
    for (const ChartEvent& e : s->events) {
        if (!e.triggered) s->week += static_cast<float>(e.releaseBonus);
    }
}

// Sends the highest position reached, not the present one, and only for chart type 'I'. With no
// leaderboard service registered, nothing happens.
void BandModel::PostChartScore(const SongRecord& song) {
    if (song.chartType != 'I') return;
    Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
    // The first registered leaderboard service only, as the fame score.
    if (auto* board = services.GetService<Gantry::ILeaderboardService>()) {
        board->SubmitScore(services.GetPrimaryUser(), "INTERNATIONAL_CHARTS",
                           static_cast<int64_t>(song.chartHighestPosition), Gantry::ScoreCallback());
    }
}

void BandModel::ShowRandomEvent(ChartEvent& event, SongRecord& song) {
    std::string key;
    switch (event.type) {
        case 6: {
            // Moves the counter on by 1 to 7 and wraps it within 1 to 21, so the same text does
            // not come twice running. From 18 with a draw of 5, c is 23 and the next number is 3.
            int32_t c = g_goodEventCounter + RulesRand() % 7;
            g_goodEventCounter = c + 1 > 21 ? c - 20 : c + 1;
            Gantry::FormatString(key, "good_event_{0}", g_goodEventCounter);
            break;
        }
        case 7: {
            // The same walk over 14 texts in steps of 1 to 5: from 12 with a draw of 4, c is 16
            // and the next number is 3.
            int32_t c = g_badEventCounter + RulesRand() % 5;
            g_badEventCounter = c + 1 > 14 ? c - 13 : c + 1;
            Gantry::FormatString(key, "bad_event_{0}", g_badEventCounter);
            break;
        }
        case 0:
            break;
        // Needs no panel: it counts on the hub and is applied at once, so its climb takes effect
        // in the same StepCharts pass.
        case 8:
            if (seams_.hub) seams_.hub->AddPendingCounterAmount(&song, 1);
            event.applied = 1;
            return;
        default:
            event.applied = 1;
            return;
    }
    // An empty band has nobody to name in the event.
    MusicianHandle* musician = nullptr;
    if (!bandView_.empty()) musician = bandView_[static_cast<size_t>(RulesRand()) % bandView_.size()];
    // The name is stored in the event only when the translated text has a place for it; the hints
    // get the musician in either case.
    if (musician && seams_.texts && seams_.texts->Translate(key).find("[MUSO]") != std::string::npos)
        event.musician = musician->name;
    if (seams_.hints) seams_.hints->PrepareEventText(key, musician, song.genre, song.name);
    // The hub receives a pointer into song.events, which is valid only as long as that list does
    // not grow. The event is not marked applied here, and until it is, StepCharts leaves its climb
    // out.
    if (seams_.hub) seams_.hub->ShowChartEvent(key, &song, musician, &event);
}

// Works in two passes: first each song's wished position is computed, then the positions are made
// distinct and applied, with records, scores and departures handled per song.
void BandModel::StepCharts(float dt) {
    bool moved = false;
    for (SongRecord* song : charted_) {
        if (song->week < song->releaseTime) {
            song->EaseTowardTarget(dt);
            // Starts from the target on each tick, so the climbs below are not taken off again and
            // again. A target of 20 with applied climbs of 3 and 5 shows 12.
            song->shownPosition = song->targetPosition;
            for (ChartEvent& e : song->events) {
                // Such an event neither fires nor counts its climb until the song is promoted.
                if (e.type == 8 && song->promoted != 1) continue;
                if (!e.triggered && song->week >= static_cast<float>(e.time)) {
                    e.triggered = 1;
                    // Lengthens the run while it is going on, so the test of week against
                    // releaseTime on the next tick uses the later end.
                    song->releaseTime += static_cast<float>(e.releaseBonus);
                    ShowRandomEvent(e, *song);
                }
                if (e.triggered && e.applied) song->shownPosition -= e.climb;
            }
            if (song->shownPosition != song->currentPosition) moved = true;
        }
        // The inner max keeps the upper bound at 1 or more; std::clamp is undefined when the upper
        // bound lies below the lower.
        song->shownPosition =
            std::clamp(song->shownPosition, 1, std::max(ChartSizeForType(song->chartType), 1));
    }

    std::vector<int32_t> positions;
    if (moved) {
        std::vector<int32_t> shown, current, sizes;
        for (const SongRecord* s : charted_) {
            shown.push_back(s->shownPosition);
            current.push_back(s->currentPosition);
            sizes.push_back(ChartSizeForType(s->chartType));
        }
        positions = ChooseDistinctChartPositions(shown, current, sizes);
    }

    // Outside the idle phase or before tutorial step 7, a finished song stays on the chart and
    // leaves on a later tick.
    const bool mayLeave = GetPhase() == kPhaseIdle && GetStat("tutorial") >= 7;
    // A copy, because songs are erased from charted_ inside the loop while positions[k] still
    // follows the order from before.
    std::vector<SongRecord*> walk = charted_;
    for (size_t k = 0; k < walk.size(); ++k) {
        SongRecord* song = walk[k];
        const int32_t before = song->currentPosition;
        if (moved) song->currentPosition = positions[k];
        // A lower number is a better place. A new best restarts the time spent at the top mark,
        // and staying level with it adds to that time.
        if (song->currentPosition < song->chartHighestPosition) {
            song->chartHighestPosition = song->currentPosition;
            song->timeAtHighestPosition = 0.0f;
        } else if (song->currentPosition == song->chartHighestPosition) {
            song->timeAtHighestPosition += dt;
        }
        // Comes after the highest position is updated, since that is the number PostChartScore
        // sends.
        if (song->currentPosition != before) PostChartScore(*song);
        if (song->week >= song->releaseTime && mayLeave) {
            // The song is still in charted_ during this call and the event after it. Listeners
            // must not remove it themselves: the erase below expects to find it.
            FinishChartRun(*song);
            OnSongLeftCharts.Raise(song, this, 0);
            charted_.erase(std::find(charted_.begin(), charted_.end(), song));
        }
    }
}

}  // namespace Tunemoor
