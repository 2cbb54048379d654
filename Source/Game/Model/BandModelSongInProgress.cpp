// The song being made, kept across a restart: captured into the save record
// at every save, taken up again once a loaded game's hub is ready for it.
#include <string>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/SongWorkRecord.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongInProgressRecord.h"
#include "engine/core/Warning.h"
#include "engine/core/io/XmlDocument.h"

namespace Tunemoor {

namespace {

// A solo raises one of the song's five attributes.
constexpr int32_t kSoloAttributeKinds = 5;

bool IsSongPart(uint32_t part) {
    return part != 0 && (part & ~kRoleAllParts) == 0;
}

}  // namespace

bool BandModel::CaptureSongInProgress(SongInProgressRecord& record) const {
    uint32_t phase = GetPhase();
    float elapsed = phases_.GetElapsed();
    // A solo interrupts the recording, which goes on where it stood.
    if (phase == kPhaseSolo || phase == kPhaseSoloDone) {
        phase = phases_.GetInterruptedPhase();
        elapsed = phases_.GetInterruptedElapsed();
    }
    if (!IsSavableSongPhase(phase) || currentSong_ == nullptr) return false;
    SongWorkToRecord(server_->GetSongWork(), record);
    record.phase = phase;
    record.elapsed = elapsed > 0.0f ? elapsed : 0.0f;
    record.members.clear();
    for (const MusicianHandle* h : bandView_) {
        const MusicianRecord* r = h->GetRecord();
        if (r != nullptr && r->state == 1 && IsSongPart(h->stateCode))
            record.members.push_back({h->name, h->stateCode});
    }
    return true;
}

void BandModel::KeepSongInProgress(std::string& text) const {
    SongInProgressRecord record;
    if (CaptureSongInProgress(record))
        text = PackSongInProgress(record);
    else
        text.clear();
}

bool BandModel::HasSongToTakeUp() const {
    return server_->GetPlayer().songInProgressPending;
}

bool BandModel::TakeUpSongInProgress() {
    PlayerState& player = server_->GetPlayer();
    if (!player.songInProgressPending) return false;
    player.songInProgressPending = false;
    // A song already running (a refresh under a game in play) stays, and
    // the next save writes it.
    if (GetPhase() != kPhaseIdle) return false;

    SongInProgressRecord record;
    std::string error;
    bool ok = UnpackSongInProgress(player.songInProgress, record, error) &&
              SongWorkFromRecord(record, player, server_->GetSongWork(), error);
    std::vector<MusicianHandle*> members;
    for (size_t i = 0; ok && i < record.members.size(); ++i) {
        const SavedSongMember& member = record.members[i];
        MusicianHandle* h = FindBandMember(member.musician);
        if (h == nullptr || !IsSongPart(member.part)) {
            error = "the song in progress puts \"" + member.musician +
                    "\" on a part, but the band has no such member";
            ok = false;
        }
        members.push_back(h);
    }
    if (!ok) {
        Gantry::WarningPrint(
            "tunemoor: the song in progress could not be taken up again (%s); the band goes on "
            "without it\n",
            error.c_str());
        server_->GetSongWork().Reset();
        player.songInProgress.clear();
        return false;
    }

    SongRecord* song = NewSong();
    for (const SavedSongSolo& solo : record.solos) {
        SongSolo kept;
        kept.musician = solo.musician;
        kept.flagA = 1;
        kept.kind = solo.kind;
        if (solo.kind >= 0 && solo.kind < kSoloAttributeKinds) kept.attributeIndex = solo.kind;
        kept.amount = static_cast<int32_t>(solo.points);
        song->solos.push_back(kept);
    }
    // The model's song is read from the back end's, as every song reply reads it.
    const std::string text = SongResultReply(server_->GetSongWork());
    Gantry::XmlDocument document;
    document.Parse(text.c_str());
    ScriptReply reply;
    reply.document = &document;
    reply.text = text.c_str();
    ReadSongResults(reply, *song, "song in progress");
    currentSong_ = song;
    songs_.push_back(song);

    for (size_t i = 0; i < members.size(); ++i) {
        song->phaseExtra[static_cast<int32_t>(record.members[i].part)] = members[i]->id;
        SetMusicianState(members[i], record.members[i].part);
    }
    phases_.Resume(record.phase, record.elapsed);
    phases_.TakeDuration(GetStat("tutorial") == 3);
    OnPhaseChanged.Raise(record.phase, phases_.GetPreviousPhase(), this, 0);
    return true;
}

}  // namespace Tunemoor
