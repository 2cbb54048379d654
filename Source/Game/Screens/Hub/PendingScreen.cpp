/*
 * Loads, unloads and counts openings for a screen that may have no file. With an empty file name,
 * Build only counts and Unload returns at once, leaving the built state as it was.
 */
#include "Source/Game/Screens/Hub/PendingScreen.h"

#include "engine/ui/UIManager.h"

namespace Tunemoor {

PendingScreen::PendingScreen(uint32_t screenId, std::string controllerName, std::string screenFile)
    : UIController(screenId),
      controllerName_(std::move(controllerName)),
      screenFile_(std::move(screenFile)) {}

void PendingScreen::Unload() {
    if (screenFile_.empty()) return;
    Gantry::UIManager::GetInstance().QueueScreenRemoval(screenFile_.c_str());
    SetBuilt(false);
    AdvanceOpeningGeneration();
}

int PendingScreen::OnOpened() {
    ++opens_;
    return 0;
}

bool PendingScreen::Close() {
    UIController::Close();
    // Closing finishes in the same call because no slide-out is awaited here.
    FinishClose();
    Unload();
    return true;
}

void PendingScreen::Build() {
    ++builds_;
    if (!screenFile_.empty()) Gantry::UIManager::GetInstance().DisplayScreen(screenFile_.c_str());
}

}  // namespace Tunemoor
