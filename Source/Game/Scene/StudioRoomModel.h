// What the studio room reads of the game model and asks of the studio scene.
// The room only needs these few answers; the game plugs in the band model and
// the scene's appearance code, tests plug in fakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/Model/MusicianHandle.h"

namespace Tunemoor {

class IStudioRoomModel {
public:
    virtual ~IStudioRoomModel() = default;
    // The running band phase (a single bit), 0 when none runs.
    virtual uint32_t GetPhase() const = 0;
    // A player statistic; 0 when the player has none of that name.
    virtual int32_t GetStat(const std::string& name) const = 0;
    // The band members in band order.
    virtual std::vector<MusicianHandle*> GetBand() const = 0;
    // The activity index recorded for the member's state (8..14 practice).
    virtual int32_t GetRecordedActivity(const MusicianHandle& member) const = 0;
    // The current song's five rating totals (lyrics, creativity, melody,
    // rhythm, polish); false when no song is being made.
    virtual bool GetSongRatings(int32_t ratings[5]) const = 0;
};

// Redraws a member's actor for an activity (the musicians' appearance code
// of the studio scene). Without one, the room changes props only.
class IMusicianDresser {
public:
    virtual ~IMusicianDresser() = default;
    virtual void DressForActivity(MusicianHandle* member, uint32_t activity) = 0;
};

// The game's own model: the band model singleton.
class BandModelRoomModel : public IStudioRoomModel {
public:
    uint32_t GetPhase() const override;
    int32_t GetStat(const std::string& name) const override;
    std::vector<MusicianHandle*> GetBand() const override;
    int32_t GetRecordedActivity(const MusicianHandle& member) const override;
    bool GetSongRatings(int32_t ratings[5]) const override;
};

}  // namespace Tunemoor
