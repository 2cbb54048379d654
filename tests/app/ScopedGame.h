// The game object over a temporary documents folder, with the given parts and
// UI and dialogs answered by `responder`; what it changes in the engine's
// singletons is put back when it goes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/SaveBackends.h"
#include "app/GameParts.h"
#include "app/TunemoorGame.h"
#include "engine/core/io/FileSystem.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog_Linux.h"

namespace Tunemoor {

namespace AppTest {

class ScopedGame {
public:
    ScopedGame(GameParts& parts, GameUI& ui, Gantry::DialogResponder responder, const char* folderPrefix) {
        previousResponder_ = Gantry::Dialog_Linux::SetResponder(responder);
        Gantry::ApplicationEvents::ResetForTests();
        folder = std::filesystem::temp_directory_path() /
                 (std::string(folderPrefix) + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "Tunemoor");
        BoolSettingsStore::GetInstance()->ResetForTests();
        game = TunemoorGame::GetInstance();
        game->SetParts(&parts);
        game->SetUI(&ui);
        game->MountFileSystems("/nonexistent-bundle", folder.c_str(), nullptr);
        // What the engine's start-up would have the game install before Start.
        TunemoorGame::InstallKeyBindings();
    }
    ~ScopedGame() {
        TunemoorGame::DestroyForTests();
        BandModel::SetKeyBindings(nullptr);
        BoolSettingsStore::GetInstance()->ResetForTests();
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::DialogManager::GetInstance().Clear();
        Gantry::Dialog_Linux::SetResponder(previousResponder_);
        Gantry::ApplicationEvents::ResetForTests();
        std::filesystem::remove_all(folder);
    }
    ScopedGame(const ScopedGame&) = delete;
    ScopedGame& operator=(const ScopedGame&) = delete;

    std::filesystem::path folder;
    TunemoorGame* game = nullptr;

private:
    Gantry::DialogResponder previousResponder_ = nullptr;
};

}  // namespace AppTest

}  // namespace Tunemoor
