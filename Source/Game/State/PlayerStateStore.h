// The player state's own save files and cloud documents behind the rules
// back end's store interface; the back end's default store.
#pragma once

#include "Source/Game/Rules/RulesServices.h"

namespace Tunemoor {

class PlayerState;

class PlayerStateStore : public IPlayerStore {
public:
    explicit PlayerStateStore(PlayerState& player) : player_(player) {}

    void Save(int force, const char* fileName) override;
    bool SaveFileExists(const char* fileName) override;
    std::string ReadBandName(const char* fileName) override;
    void DeleteSaveFile(const char* fileName) override;
    void StampTime() override;
    void CatchUpElapsedTime() override;
    void StartCloudSync(bool loadWhenDone) override;
    void RestoreTutorialState() override;
    void StartFreshGame() override;
    void SyncWithCloud() override;

private:
    PlayerState& player_;
};

}  // namespace Tunemoor
