/*
 * Answers the analytics getters by asking the rules back end, the band model or the save host at
 * the moment of the call; nothing is cached here. The rules back end and the band model are used
 * without a null check, so both must exist before a getter that needs them is called. Only the
 * save host may be absent.
 */
#include "app/GameAnalyticsInfo.h"

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/State/SaveHost.h"

namespace Tunemoor {

namespace {
const LocalScriptServer& Rules() {
    return *LocalScriptServer::GetInstance();
}

// Fills a whole new PlayerInfo at each call, though each caller uses a single field.
PlayerInfo Records() {
    PlayerInfo info;
    Rules().GetPlayerRecords(info);
    return info;
}
}  // namespace

int32_t GameAnalyticsInfo::GetBestChartType() const {
    return Records().bestChartType;
}
int32_t GameAnalyticsInfo::GetBestChartPosition() const {
    return Records().bestChartPosition;
}
int32_t GameAnalyticsInfo::GetChallengeCount() const {
    // The challenge count reported is the rules' progress score.
    return Rules().GetProgressScore();
}

int32_t GameAnalyticsInfo::GetRecordedSongCount() const {
    return static_cast<int32_t>(Rules().GetPlayer().songs.size());
}

int32_t GameAnalyticsInfo::GetSongListSize() const {
    return static_cast<int32_t>(BandModel::GetInstance()->GetSongs().size());
}

uint32_t GameAnalyticsInfo::GetStateFlags() const {
    // The phase value goes out unchanged as the flags.
    return BandModel::GetInstance()->GetPhase();
}

int32_t GameAnalyticsInfo::GetActiveSongCount() const {
    SaveHost* host = GameServices::GetSaveHost();
    // Without a save host the count is 0, the same as with no active songs.
    return host != nullptr ? static_cast<int32_t>(host->GetActiveSongs().size()) : 0;
}

float GameAnalyticsInfo::GetNextImportTime() const {
    return Rules().GetNextImportTime();
}
float GameAnalyticsInfo::GetRoyaltyTimeRemaining() const {
    return Rules().GetRoyaltyTimeRemaining();
}
float GameAnalyticsInfo::GetAuditionTimeRemaining() const {
    return Rules().GetAuditionTimeRemaining();
}

}  // namespace Tunemoor
