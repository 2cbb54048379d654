// The instruments nobody plays stand in the room as props in their bought
// skin; the ones in use go to their players, who are redrawn for the
// activity. Also the room's reaction to the end of a band phase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/Model/MusicianHandle.h"

namespace Tunemoor {

class StudioRoom;

class InstrumentProps {
public:
    explicit InstrumentProps(StudioRoom& room) : room_(room) {}

    // `excluded` (may be null) is never dressed and never counts as a user.
    void UpdateInstrumentProps(MusicianHandle* excluded);
    void OnPhaseFinished(uint32_t phase);

    // Members playing at the instrument whose activity name holds `word`
    // (only while recording or soloing).
    std::vector<MusicianHandle*> MembersAtInstrument(const char* word, MusicianHandle* excluded) const;
    std::vector<MusicianHandle*> MembersWithActivityIndex(int32_t index, MusicianHandle* excluded) const;
    // Members whose activity is exactly `flags` (only in the working phases).
    std::vector<MusicianHandle*> MembersWithActivity(uint32_t flags, MusicianHandle* excluded) const;

private:
    // Shows frame F on a room node; false when the node or the frame is missing.
    bool ShowProp(const char* nodeId, const std::string& frame, bool makeVisible, bool stopAnimation,
                  const char* purchaseKey, const char* glowFrame);
    void Dress(MusicianHandle* member, uint32_t defaultActivity);
    void SetNodeVisible(const char* nodeId, bool visible);

    StudioRoom& room_;
};

}  // namespace Tunemoor
