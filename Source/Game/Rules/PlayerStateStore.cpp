#include "Source/Game/Rules/PlayerStateStore.h"

#include <string>

#include "Source/Game/EventBus.h"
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

PlayerStateStore::~PlayerStateStore() {
    EventBus::GetInstance()->CancelScheduled(SlotLoadDelegate());
}

EventBus::DelayedDelegate PlayerStateStore::SlotLoadDelegate() {
    return EventBus::DelayedDelegate(this, &PlayerStateStore::LoadPendingSlot);
}

// A local slot is read from its own file, on the next step of the game's
// delayed calls: the load ends after the call that started it, as a cloud
// refresh does, but waits for no online user, which does not exist offline
// (the new game's first save would then replace the slot's file unread).
void PlayerStateStore::LoadGame(const char* fileName) {
    const std::string name = fileName != nullptr ? fileName : "";
    if (SaveBackends::LoadBackend() != SaveBackends::kLocal || name.empty()) {
        pendingSlotFile_.clear();
        cloudSync_.StartCloudSync(true);
        return;
    }
    // A second slot chosen before the first was read replaces it.
    pendingSlotFile_ = name;
    EventBus::GetInstance()->CancelScheduled(SlotLoadDelegate());
    EventBus::GetInstance()->Schedule(SlotLoadDelegate(), 0.0f, 0);
}

void PlayerStateStore::LoadPendingSlot(intptr_t /*argument*/) {
    const std::string name = pendingSlotFile_;
    pendingSlotFile_.clear();
    if (name.empty()) return;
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
