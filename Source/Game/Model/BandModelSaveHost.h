// The game model's part of what the player state's loading and saving asks
// of the game: the songs on the charts, the set-up after a load and the band
// name. The game object derives from it for the rest.
#pragma once

#include <string>
#include <vector>

#include "Source/Game/Rules/RulesServices.h"
#include "Source/Game/State/SaveHost.h"

namespace Tunemoor {

class BandModelSaveHost : public SaveHost {
public:
    std::vector<SongRecord*>& GetActiveSongs() override;
    void AddActiveSong(SongRecord* song) override;
    void ResumeAfterLoad() override;
    // The model queues no work between frames (its tick reads the back end
    // afresh), so a fresh game has nothing of the old one to drop here.
    void ClearWorkList() override {}
    const std::string& GetBandName() const override;

    // The player state's reset hook: a new or loaded game starts without the
    // old game's songs on the charts or its hire notice.
    static void OnPlayerReset(void* context);
};

// What the rules back end tells the game model outside script replies; the
// game plugs it into the back end's services.
class BandModelLink : public IGameModelLink {
public:
    void PollEnergy() override;
    void RefreshRoster() override;
    void RequestContentLists() override;
    void ReportRestoredPurchases(int32_t count) override;
    void RecordSolo(const std::string& musician, const char* attribute, int32_t kind,
                    int32_t points) override;
    void AddStudioPending(int32_t amount) override;
    void AddMusicianInspirado(int32_t musicianId, int32_t amount) override;
    // Both reach the studio scene through the model's studio seam.
    void ShowEnergyFullBark(int32_t musicianId) override;
    bool IsHeldInStudio(int32_t musicianId) override;
    void AddSongEvent(const ChartEvent& event) override;
    std::vector<std::pair<int32_t, int32_t>> GetChartPlaces() const override;
    bool IsSongActive(int32_t id) const override;
    uint32_t GetPhase() const override;
};

}  // namespace Tunemoor
