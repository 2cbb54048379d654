#include "Source/Game/Rules/PlayerStateStore.h"

#include <string>

#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveBackends.h"
#include "Source/Game/State/SaveHost.h"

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

std::string PlayerStateStore::RefuseDamagedSave(const char* fileName) {
    return PlayerSaveFile::RefuseDamagedSave(fileName ? fileName : "");
}

void PlayerStateStore::DeleteSaveFile(const char* fileName) {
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

// A local slot is read from its own file at once: waiting for a cloud
// refresh there would wait for a user that does not exist offline, and the
// new game's first save would then replace the slot's file unread.
void PlayerStateStore::LoadGame(const char* fileName) {
    const std::string name = fileName != nullptr ? fileName : "";
    if (SaveBackends::LoadBackend() != SaveBackends::kLocal || name.empty()) {
        cloudSync_.StartCloudSync(true);
        return;
    }
    saveFile_.Load(name);
    if (SaveHost* host = GameServices::GetSaveHost()) host->ResumeAfterLoad();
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
