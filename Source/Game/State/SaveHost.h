// What loading, saving and the cloud sync need of the game model, the game
// object and the main screen. The game plugs its implementation in at
// start-up; without one the steps that need it are skipped. Every seam is
// the game's to fill: tests carry their own stand-ins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Defined by the online providers; the game only passes it on.
struct AccountMerge;

namespace Tunemoor {

struct SongRecord;
namespace GameServices {
class CloudUser;
}

class SaveHost {
public:
    virtual ~SaveHost() = default;

    // The game model's active songs (it owns the records).
    virtual std::vector<SongRecord*>& GetActiveSongs() = 0;
    // A loaded active song for the game model to keep.
    virtual void AddActiveSong(SongRecord* song) { GetActiveSongs().push_back(song); }

    // Game model.
    virtual void ResumeAfterLoad() = 0;
    virtual void ClearWorkList() = 0;
    virtual const std::string& GetBandName() const = 0;

    // Game object: the reload flag and the remembered online-user id.
    virtual void RequestReload() = 0;
    virtual std::string& RememberedOnlineId() = 0;
    virtual std::string Translate(const char* key) = 0;
    // The save file the front end chose; the game's next update loads it
    // and closes the front end.
    virtual void SetPendingSaveName(const std::string& name) = 0;

    // Main screen and hints.
    virtual bool IsStartScreenOpen() = 0;
    virtual void RefreshStartScreen() = 0;
    virtual void ShowAccountConflict(const std::string& first, const std::string& second) = 0;
    virtual void CloseWaitingIndicator() = 0;
    virtual void ClearQueuedHints() = 0;
    // Tells the player why the save could not be loaded (it was kept aside)
    // or what was skipped (the save file's load message), or that a save
    // could not be written.
    virtual void ShowSaveProblem(const std::string& message) = 0;

    // Account merges of the online service. A merge already answered, or
    // none, is refused with a log line.
    virtual void StartMerge(AccountMerge* merge) = 0;
    virtual void DeclineMerge(AccountMerge* merge) = 0;
    // The source and target users of a merge (null when unknown or gone).
    virtual GameServices::CloudUser* MergeSourceUser(AccountMerge* merge) = 0;
    virtual GameServices::CloudUser* MergeTargetUser(AccountMerge* merge) = 0;
};

namespace GameServices {
SaveHost* GetSaveHost();
void SetSaveHost(SaveHost* host);
}  // namespace GameServices

}  // namespace Tunemoor
