// What the analytics reporter reads of the running game, answered by the
// rules back end and the game model.
#pragma once

#include "Source/Game/AnalyticsReporter.h"

namespace Tunemoor {

class GameAnalyticsInfo : public AnalyticsGameInfo {
public:
    int32_t GetBestChartType() const override;
    int32_t GetBestChartPosition() const override;
    int32_t GetChallengeCount() const override;
    int32_t GetRecordedSongCount() const override;
    int32_t GetSongListSize() const override;
    uint32_t GetStateFlags() const override;
    int32_t GetActiveSongCount() const override;
    float GetNextImportTime() const override;
    float GetRoyaltyTimeRemaining() const override;
    float GetAuditionTimeRemaining() const override;
};

}  // namespace Tunemoor
