/*
 * Answers the room's questions by passing them on to the BandModel singleton, except for a
 * member's activity, which is read from the handle given.
 */
#include "Source/Game/Scene/StudioRoomModel.h"

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

uint32_t BandModelRoomModel::GetPhase() const {
    return BandModel::GetInstance()->GetPhase();
}

int32_t BandModelRoomModel::GetStat(const std::string& name) const {
    return BandModel::GetInstance()->GetStat(name);
}

std::vector<MusicianHandle*> BandModelRoomModel::GetBand() const {
    return BandModel::GetInstance()->GetBand();
}

int32_t BandModelRoomModel::GetRecordedActivity(const MusicianHandle& member) const {
    const MusicianRecord* record = member.GetRecord();
    // A handle without a record falls back on its state code, so callers get an index either way.
    return record != nullptr ? record->state : MusicianStateToActivity(member.stateCode);
}

bool BandModelRoomModel::GetSongRatings(int32_t ratings[5]) const {
    const SongRecord* song = BandModel::GetInstance()->GetCurrentSong();
    // Without a song the caller's array is left untouched.
    if (song == nullptr) return false;
    for (int i = 0; i < 5; ++i) ratings[i] = song->attributeTotals[i];
    return true;
}

}  // namespace Tunemoor
