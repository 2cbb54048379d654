// The game model's part of what the player state's loading and saving asks
// of the game: the songs on the charts, the set-up after a load and the band
// name. The game object derives from it for the rest.
#pragma once

#include <string>
#include <vector>

#include "Source/Game/SaveHost.h"

class BandModelSaveHost : public SaveHost {
public:
    std::vector<SongRecord*>& GetActiveSongs() override;
    void AddActiveSong(SongRecord* song) override;
    void DropActiveSong(SongRecord* song) override;
    void ResumeAfterLoad() override;
    const std::string& GetBandName() const override;
};
