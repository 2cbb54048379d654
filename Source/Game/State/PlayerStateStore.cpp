/*
 * Forwards each call of the store interface to the object that does the work: save-file calls to
 * saveFile_ or PlayerSaveFile's static functions, time and tutorial calls to the PlayerState,
 * cloud calls to cloudSync_.
 */
#include "Source/Game/State/PlayerStateStore.h"

#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

void PlayerStateStore::Save(bool force, const char* fileName) {
    saveFile_.Save(force, fileName);
}

bool PlayerStateStore::SaveFileExists(const char* fileName) {
    return PlayerSaveFile::SaveFileExists(fileName);
}

std::string PlayerStateStore::ReadBandName(const char* fileName) {
    std::string name;
    PlayerSaveFile::ReadBandNameFromFile(name, fileName);
    return name;
}

void PlayerStateStore::DeleteSaveFile(const char* fileName) {
    // A null name goes on as an empty string, unlike in Save, which passes its pointer through
    // unchanged.
    saveFile_.DeleteSaveFile(fileName ? fileName : "");
}

void PlayerStateStore::StampTime() {
    player_.StampTime();
}

void PlayerStateStore::CatchUpElapsedTime() {
    player_.CatchUpElapsedTime();
}

void PlayerStateStore::StartCloudSync(bool loadWhenDone) {
    cloudSync_.StartCloudSync(loadWhenDone);
}

void PlayerStateStore::RestoreTutorialState() {
    player_.RestoreTutorialState();
}

void PlayerStateStore::StartFreshGame() {
    cloudSync_.StartFreshGame();
}

void PlayerStateStore::SyncWithCloud() {
    cloudSync_.SyncWithCloud();
}

}  // namespace Tunemoor
