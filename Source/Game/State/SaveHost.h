// What loading, saving and the cloud sync need of the game model, the game
// object and the main screen. The game plugs its implementation in at
// start-up; without one the steps that need it are skipped.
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
    // An active song the save has no finished song for any more.
    virtual void DropActiveSong(SongRecord* song);

    // Game model.
    virtual void ResumeAfterLoad() {}
    virtual void ClearWorkList() {}
    virtual const std::string& GetBandName() const {
        static const std::string empty;
        return empty;
    }

    // Game object: the reload flag and the remembered online-user id.
    virtual void RequestReload() {}
    virtual std::string& RememberedOnlineId() { return m_rememberedOnlineId; }
    virtual std::string Translate(const char* key) { return key ? key : ""; }
    // The save file the front end chose; the game's next update loads it
    // and closes the front end.
    virtual void SetPendingSaveName(const std::string& /*name*/) {}

    // Main screen and hints.
    virtual bool IsStartScreenOpen() { return false; }
    virtual void RefreshStartScreen() {}
    virtual void ShowAccountConflict(const std::string& /*first*/, const std::string& /*second*/) {}
    virtual void CloseWaitingIndicator() {}
    virtual void ClearQueuedHints() {}
    // Tells the player why the save could not be loaded (it was kept aside)
    // or what was skipped; the text is the save file's load message.
    virtual void ShowSaveProblem(const std::string& /*message*/) {}

    // Account merges of the online service.
    virtual void StartMerge(AccountMerge* /*merge*/) {}
    virtual void DeclineMerge(AccountMerge* /*merge*/) {}
    // The source and target users of a merge (null when unknown).
    virtual GameServices::CloudUser* MergeSourceUser(AccountMerge* /*merge*/) { return nullptr; }
    virtual GameServices::CloudUser* MergeTargetUser(AccountMerge* /*merge*/) { return nullptr; }

    // Told of the time passed since the last stamp, after the player state
    // has applied it.
    virtual void ApplyElapsedTime(int64_t /*seconds*/) {}

protected:
    std::string m_rememberedOnlineId;
};

namespace GameServices {
SaveHost* GetSaveHost();
void SetSaveHost(SaveHost* host);
}  // namespace GameServices

}  // namespace Tunemoor
