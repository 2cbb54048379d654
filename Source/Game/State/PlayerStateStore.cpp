#include "Source/Game/State/PlayerStateStore.h"

#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

void PlayerStateStore::Save(int force, const char* fileName) {
    player_.Save(force, fileName);
}

bool PlayerStateStore::SaveFileExists(const char* fileName) {
    return PlayerState::SaveFileExists(fileName);
}

std::string PlayerStateStore::ReadBandName(const char* fileName) {
    std::string name;
    PlayerState::ReadBandNameFromFile(name, fileName);
    return name;
}

void PlayerStateStore::DeleteSaveFile(const char* fileName) {
    player_.DeleteSaveFile(fileName ? fileName : "");
}

void PlayerStateStore::StampTime() {
    player_.StampTime();
}

void PlayerStateStore::CatchUpElapsedTime() {
    player_.CatchUpElapsedTime();
}

void PlayerStateStore::StartCloudSync(bool loadWhenDone) {
    player_.StartCloudSync(loadWhenDone);
}

void PlayerStateStore::RestoreTutorialState() {
    player_.RestoreTutorialState();
}

void PlayerStateStore::StartFreshGame() {
    player_.StartFreshGame();
}

void PlayerStateStore::SyncWithCloud() {
    player_.SyncWithCloud();
}

}  // namespace Tunemoor
