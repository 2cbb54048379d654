// The player state's own save files and cloud documents behind the rules
// back end's store interface; the back end's default store. Holds the save
// file and the cloud sync of the back end's player state.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/EventBus.h"
#include "Source/Game/Rules/RulesServices.h"
#include "Source/Game/State/PlayerCloudSync.h"
#include "Source/Game/State/PlayerSaveFile.h"

namespace Tunemoor {

class PlayerState;

class PlayerStateStore : public IPlayerStore {
public:
    explicit PlayerStateStore(PlayerState& player)
        : player_(player), saveFile_(player), cloudSync_(player, saveFile_) {}
    ~PlayerStateStore() override;
    PlayerStateStore(const PlayerStateStore&) = delete;
    PlayerStateStore& operator=(const PlayerStateStore&) = delete;

    void Save(bool force, const char* fileName) override;
    bool SaveFileExists(const char* fileName) override;
    std::string ReadBandName(const char* fileName) override;
    std::string RefuseDamagedSave(const char* fileName) override;
    void DeleteSaveFile(const char* fileName) override;
    void StampTime() override;
    void CatchUpElapsedTime() override;
    void StartCloudSync(bool loadWhenDone) override;
    void LoadGame(const char* fileName) override;
    void RestoreTutorialState() override;
    void StartFreshGame() override;
    void SyncWithCloud() override;

    PlayerSaveFile& GetSaveFile() { return saveFile_; }
    PlayerCloudSync& GetCloudSync() { return cloudSync_; }

private:
    EventBus::DelayedDelegate SlotLoadDelegate();
    void LoadPendingSlot(intptr_t argument);

    PlayerState& player_;
    PlayerSaveFile saveFile_;
    PlayerCloudSync cloudSync_;
    // The local slot whose load waits for the next delayed step.
    std::string pendingSlotFile_;
};

}  // namespace Tunemoor
