#include "app/AppGameUIStartup.h"

#include "Source/Game/UI/GameComponents.h"
#include "app/TunemoorGame.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UISettings.h"

namespace Tunemoor {

void RegisterAppComponentTypes() {
    // The game object registers through its own hook when there is one.
    if (TunemoorGame* game = TunemoorGame::GetCurrent()) {
        game->RegisterComponentTypes();
    } else {
        RegisterGameComponents();
    }
}

void AppGameUIStartup::InitUIManager(const Gantry::UISettings& settings, const char* activeSku) {
    // The manager registers component types as it starts: the game's hook must be in first.
    Gantry::UIManager::GetInstance().SetGameComponentRegistration(
        Gantry::Delegate<void()>(&RegisterAppComponentTypes));
    Gantry::UISettings appSettings = settings;
    appSettings.fallbackLanguage = kFallbackLanguage;
    appSettings.languageNames[appSettings.defaultLanguageCode] = kFallbackLanguage;
    GameUIStartupSteps::InitUIManager(appSettings, activeSku);
}

void AppGameUIStartup::SetScreenSize(int32_t width, int32_t height) {
    if (TunemoorGame* game = TunemoorGame::GetCurrent()) {
        game->SetUIScreenSize(width, height);
    } else {
        GameUIStartupSteps::SetScreenSize(width, height);
    }
}

}  // namespace Tunemoor
